// The list file: exact bytes written, every layout read back, damaged files, file errors.
#include "FailDevice.h"
#include "SmallFileSystem.h"
#include "Unprivileged.h"

#include "list/AnsiText.h"
#include "list/ListFileFormat.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// TAMBERLINK_TEST_DATA is a string set when the tests are built. The trailing slash lets fixture
// names be appended directly.
const QByteArray FixtureDir = QByteArrayLiteral(TAMBERLINK_TEST_DATA "/listfile/");

// Header and the two field descriptors exactly as the program writes them.
const QByteArray WrittenHeader =
        QByteArray::fromHex("56 65 72  8F C2 F5 28 5C 8F FE 3F  02 00 00 00"
                            "00 04 00 00  01 00  09 00  46 69 6C 65 4E 61 6D 65 00"
                            "04 00 00 00  03 00  0B 00  41 74 74 72 69 62 75 74 65 73 00");

// Little-endian file content, built up piece by piece.
class Bytes
{
public:
    // Each builder appends to m_data and returns *this, so a chain of calls lays the bytes out in
    // the order written.
    Bytes &raw(QByteArrayView bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    Bytes &u8(quint8 value)
    {
        // Appends the one byte of value through its address.
        return raw(QByteArrayView(reinterpret_cast<const char *>(&value), 1));
    }
    template<typename T>
    Bytes &number(T value)
    {
        // Writes value in little-endian order whatever the host's byte order, using sizeof(T)
        // bytes, for example 8 for i64.
        char buffer[sizeof(T)];
        qToLittleEndian<T>(value, buffer);
        return raw(QByteArrayView(buffer, sizeof(T)));
    }
    Bytes &i16(qint16 value) { return number(value); }
    Bytes &i32(qint32 value) { return number(value); }
    Bytes &i64(qint64 value) { return number(value); }
    // A double is written as its IEEE bit pattern, taken with bit_cast and then stored
    // little-endian like an integer.
    Bytes &f64(double value) { return number(std::bit_cast<quint64>(value)); }

    // The three signature bytes "Ver" followed by the version as an 8-byte double: 11 bytes in
    // all.
    Bytes &version(double value) { return raw("Ver").f64(value); }
    // The header and descriptors the program writes.
    Bytes &standard() { return raw(WrittenHeader); }
    // A flagged text: flag byte 1, then a 32-bit length and the bytes, with no terminator. "/a"
    // takes 1 + 4 + 2 = 7 bytes.
    Bytes &text(QByteArrayView value) { return u8(1).counted(value); }
    // A null text is the flag byte 0 alone, with no length after it.
    Bytes &nullText() { return u8(0); }
    // Length and bytes with no flag, as used by texts without a signature or below 1.85, and by
    // long data fields.
    Bytes &counted(QByteArrayView value) { return i32(qint32(value.size())).raw(value); }
    // A flagged fixed value: flag 1 and four value bytes, 5 bytes in all.
    Bytes &fixed(qint32 value) { return u8(1).i32(value); }
    // A null fixed value is still followed by four zero bytes, so every 4-byte fixed value takes 5
    // bytes, null or not.
    Bytes &nullFixed() { return u8(0).i32(0); }

    qsizetype size() const { return m_data.size(); }
    // Lets a builder chain go wherever a QByteArray is expected, as in test data rows and
    // concatenations.
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// A descriptor with the size, type code and name as given, name length counting the 0.
QByteArray descriptor(qint32 size, qint16 type, QByteArrayView name)
{
    // Size (4 bytes), type code (2) and name length (2), then the name and its 0. For "FileName"
    // the name length is 9 and the descriptor is 17 bytes.
    return Bytes().i32(size).i16(type).i16(qint16(name.size() + 1)).raw(name).u8(0);
}

// Rows in a compact notation: 'text'|attributes, with - for no value.
QString describe(const ListRow *row)
{
    // A null FileName prints as - and an empty one as '', so comparisons keep them apart.
    const QString text = row->hasFileName
            ? QLatin1Char('\'') + AnsiText::fromStored(row->fileName) + QLatin1Char('\'')
            : QStringLiteral("-");
    const QString attributes =
            row->hasAttributes ? QString::number(row->attributes) : QStringLiteral("-");
    return text + QLatin1Char('|') + attributes;
}

QStringList describe(const TdxMemData &table)
{
    QStringList rows;
    // forEach walks the rows in table order, so the compared lists check order as well as content.
    table.rows().forEach([&rows](const ListRow *row) { rows.append(describe(row)); });
    return rows;
}

QList<qint32> recIds(const TdxMemData &table)
{
    QList<qint32> ids;
    table.rows().forEach([&ids](const ListRow *row) { ids.append(row->recId); });
    return ids;
}

// Fills an active table with rows in the notation of describe(), in table order.
void fill(TdxMemData &table, const QStringList &rows)
{
    // The rows are appended between beginLoad and endLoad in the given order, and not put in one
    // by one with insertRecord.
    table.beginLoad();
    for (const QString &line : rows) {
        // The last bar is the separator, because a path may contain '|' but an attributes value
        // never does.
        const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
        const QString text = line.left(bar);
        const QString attributes = line.mid(bar + 1);
        ListRow *row = table.appendLoaded();
        if (text != QLatin1String("-")) {
            // mid(1, size - 2) strips the quotes. "''" therefore sets an empty name, which stays
            // distinct from "-".
            table.setStoredName(row, AnsiText::toStored(QStringView(text).mid(1, text.size() - 2)));
        }
        if (attributes != QLatin1String("-")) {
            // toInt also takes the extremes, such as "-2147483648" and "-1". Only "-" leaves the
            // attributes null.
            row->attributes = attributes.toInt();
            row->hasAttributes = true;
        }
    }
    table.endLoad();
}

// A path of exactly the given number of bytes: folders of 200 characters below "/", the last
// character a two-byte one where the count allows, so that a cut inside it would show.
QString pathOfBytes(qsizetype bytes)
{
    QString path;
    // Builds ASCII characters up to bytes - 2, with '/' at sizes 0, 201, 402 and so on. For 1025
    // the loop stops at 1023 characters and é brings the total to 1025 bytes. For bytes of 0 or 1
    // the loop never runs and the result is the single "p".
    while (path.size() < bytes - 2)
        path += path.size() % 201 == 0 ? QLatin1Char('/') : QLatin1Char('p');
    if (path.size() == bytes - 2)
        return path + QChar(0x00E9);
    return path + QLatin1Char('p');
}

// The header the program writes, with FileName's declared size set to size.
QByteArray headerDeclaring(qint32 size)
{
    QByteArray header = WrittenHeader;
    // 15 is 3 signature bytes plus the 8-byte version plus the 4-byte field count, which puts
    // FileName's declared size right after them.
    qToLittleEndian<qint32>(size, header.data() + 15);
    return header;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A marker text rather than an empty result, so a failed read shows up plainly in a QCOMPARE.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool writeFile(const QString &path, QByteArrayView content)
{
    QFile file(path);
    // A short write counts as a failure, as does a failed open.
    return file.open(QIODevice::WriteOnly)
            && file.write(content.data(), content.size()) == content.size();
}

// Only AppError is caught, so any other exception still fails the test. An action that throws
// nothing gives an empty string.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

// Loads bytes through the file, the way the program does.
QString loadBytes(TdxMemData &table, const QTemporaryDir &dir, const QByteArray &content)
{
    // Each call overwrites the same name in the given folder, so a test can load several contents
    // one after another.
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    if (!writeFile(path, content))
        return QStringLiteral("<fixture not written>");
    // The AppError message of the load, or empty when it succeeded.
    return errorOf([&] { table.LoadFromBinaryFile(path); });
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are listed too, so a temporary file left beside the list file
    // would show in the comparison.
    return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Needed so that ReadEnd can be a column type in QTest data tables, as in readEnds.
Q_DECLARE_METATYPE(ListFileFormat::ReadEnd)

class TestListFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeBytes_data();
    void writeBytes();
    void saveInactiveWritesNothing();
    void roundTripKeepsTableOrder();
    void roundTrip_data();
    void roundTrip();
    void shortPathsAreWrittenAsBefore();
    void declaredSizeFollowsTheLongestPath_data();
    void declaredSizeFollowsTheLongestPath();

    void readVersions_data();
    void readVersions();
    void versionBoundaries_data();
    void versionBoundaries();
    void descriptorNames_data();
    void descriptorNames();
    void descriptorsNotMatchingTable_data();
    void descriptorsNotMatchingTable();
    void fixedValueMismatch_data();
    void fixedValueMismatch();
    void textLength_data();
    void textLength();
    void declaredSizeFromElsewhere_data();
    void declaredSizeFromElsewhere();
    void cutRecordsAreLeftOut();
    void shortFiles_data();
    void shortFiles();
    void readEnds_data();
    void readEnds();
    void nameLength_data();
    void nameLength();
    void badLengths_data();
    void badLengths();
    void randomInputIsSurvived();
    void fieldsOfNoBytesCostNothingPerRecord();

    void loadErrors_data();
    void loadErrors();
    void loadReadFailureKeepsTable();
    void saveErrors_data();
    void saveErrors();
    void saveRefusedByPermissions_data();
    void saveRefusedByPermissions();
    void failingDeviceGivesStreamWriteError_data();
    void failingDeviceGivesStreamWriteError();
    void failedWriteKeepsPreviousFile();
    void fullDiskKeepsPreviousList();
    void fullDiskInPlaceLeavesAnUnfinishedList();
    void permissionsOfSavedFile();
    void symlinkedListFileStaysLink();
    void largeListIsFast();
};

void TestListFile::writeBytes_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("records"); // everything after header and descriptors

    QTest::newRow("empty list: header alone") << QStringList() << QByteArray();
    // Flag 1, length 7, the seven bytes of C:\Temp, then flag 1 and 16 as four little-endian
    // bytes: 17 bytes after the header.
    QTest::newRow("one folder C:\\Temp")
            << QStringList {QStringLiteral("'C:\\Temp'|16")}
            << QByteArray::fromHex("01 07000000 433A5C54656D70 01 10000000");
    QTest::newRow("null FileName: flag 0 only")
            << QStringList {QStringLiteral("-|32")} << QByteArray::fromHex("00 01 20000000");
    QTest::newRow("empty FileName: flag 1, length 0")
            << QStringList {QStringLiteral("''|32")}
            << QByteArray::fromHex("01 00000000 01 20000000");
    // A null Attributes still takes five bytes: flag 0 and four zeros.
    QTest::newRow("null Attributes: flag 0 and four zero bytes")
            << QStringList {QStringLiteral("'a'|-")}
            << QByteArray::fromHex("01 01000000 61 00 00000000");
    QTest::newRow("row added by the navigator: nothing set")
            << QStringList {QStringLiteral("-|-")} << QByteArray::fromHex("00 00 00000000");
    // -1 is written in two's complement, all four bytes FF.
    QTest::newRow("unreadable attributes -1") << QStringList {QStringLiteral("'b'|-1")}
                                              << QByteArray::fromHex("01 01000000 62 01 FFFFFFFF");
    // "/é" is three bytes in UTF-8, so its length field is 3. The rows follow one another with no
    // separator.
    QTest::newRow("rows in table order, 8-bit UTF-8 text")
            << QStringList {QStringLiteral("'C'|1"), QString::fromUtf8("'/é'|2")}
            << QByteArray::fromHex("01 01000000 43 01 01000000  01 03000000 2FC3A9 01 02000000");
}

void TestListFile::writeBytes()
{
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, records);

    TdxMemData table;
    fill(table, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    table.SaveToBinaryFile(path);

    const QByteArray expected = WrittenHeader + records;
    // Compared as spaced hex, so a mismatch shows readable bytes.
    QCOMPARE(readFile(path).toHex(' '), expected.toHex(' '));
    // encode gives the same bytes as a save to disk, so the other tests can check bytes without
    // files.
    QCOMPARE(ListFileFormat::encode(table), expected);
    // The header and its two descriptors alone are 51 bytes: 15 header bytes plus descriptors of
    // 17 and 19 bytes.
    if (rows.isEmpty())
        QCOMPARE(expected.size(), 51);
    // 51 + 17 bytes for the one row = 68.
    if (rows.size() == 1 && rows.first() == QStringLiteral("'C:\\Temp'|16"))
        QCOMPARE(expected.size(), 68);
}

void TestListFile::saveInactiveWritesNothing()
{
    TdxMemData table;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.dat"));
    // The table was never opened, and the save creates no file.
    table.SaveToBinaryFile(missing);
    QVERIFY(!QFileInfo::exists(missing));

    const QString existing = dir.filePath(QStringLiteral("Tamberlink.dat"));
    QVERIFY(writeFile(existing, "previous content"));
    table.SaveToBinaryFile(existing);
    // An existing file keeps its content, and no temporary file is left beside it.
    QCOMPARE(readFile(existing), QByteArray("previous content"));
    QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("Tamberlink.dat")});
}

void TestListFile::roundTripKeepsTableOrder()
{
    TdxMemData source;
    source.open();
    // With no RecId given, each insert goes in front, so the expected order below is C, B, A.
    source.insertRecord(std::nullopt, QStringLiteral("/data/A"), 32);
    source.insertRecord(std::nullopt, QStringLiteral("/data/B"), 16);
    source.insertRecord(std::nullopt, QStringLiteral("/data/C"), 32);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    source.SaveToBinaryFile(path);

    const QStringList expected {QStringLiteral("'/data/C'|32"), QStringLiteral("'/data/B'|16"),
                                QStringLiteral("'/data/A'|32")};

    // Inactive before, and active with other rows (and a high RecId) before: loading replaces.
    TdxMemData fresh;
    fresh.LoadFromBinaryFile(path);
    TdxMemData used;
    fill(used,
         {QStringLiteral("'x'|1"), QStringLiteral("'y'|2"), QStringLiteral("'z'|3"),
          QStringLiteral("'w'|4")});
    // Four rows and the last one current, so the checks below show that loading replaces the rows,
    // the numbering and the current row.
    used.setCurrentIndex(3);
    used.LoadFromBinaryFile(path);

    for (TdxMemData *table : {&fresh, &used}) {
        QVERIFY(table->active());
        QCOMPARE(describe(*table), expected);
        // RecIds run 1..n in load order and are not carried over from the table's earlier rows.
        QCOMPARE(recIds(*table), (QList<qint32> {1, 2, 3}));
        QCOMPARE(table->currentIndex(), 0);
        // New rows continue the numbering from the loaded ones.
        table->insertRecord(std::nullopt, QStringLiteral("/data/D"), 32);
        // After three loaded rows the next RecId is 4, not one past the used table's old highest.
        QCOMPARE(table->currentRow()->recId, 4);
    }
}

void TestListFile::roundTrip_data()
{
    QTest::addColumn<QStringList>("rows");

    // A null FileName writes flag 0 and an empty one flag 1 with length 0, so a read must keep
    // them apart.
    QTest::newRow("null and empty FileName stay apart") << QStringList {
            QStringLiteral("-|16"), QStringLiteral("''|16"), QStringLiteral("'x'|-")};
    // The extremes of a signed 32-bit value, written as flagged fixed values.
    QTest::newRow("extreme attributes")
            << QStringList {QStringLiteral("'a'|-1"), QStringLiteral("'b'|-2147483648"),
                            QStringLiteral("'c'|2147483647"), QStringLiteral("'d'|0")};
    QTest::newRow("non-ASCII path")
            << QStringList {QString::fromUtf8("'/home/ann/日本語/été.txt'|32")};
    QTest::newRow("full 1024-byte path") << QStringList {
            QLatin1Char('\'') + QString(1024, QLatin1Char('p')) + QStringLiteral("'|32")};
    // pathOfBytes(1025) ends in a two-byte character at bytes 1024 and 1025, so a cut at 1024
    // would break it. The short rows check that the long one does not disturb them.
    QTest::newRow("1025-byte path and short ones") << QStringList {
            QStringLiteral("'/a'|16"),
            QLatin1Char('\'') + pathOfBytes(1025) + QStringLiteral("'|32"), QStringLiteral("-|-")};
    // 4095 bytes is the longest name the reader keeps (see textLength).
    QTest::newRow("4095-byte path, the system's longest")
            << QStringList {QLatin1Char('\'') + pathOfBytes(4095) + QStringLiteral("'|32")};
    // Rows with every value null still make records of six bytes each: a flag for the text plus
    // five bytes for the fixed value.
    QTest::newRow("rows of nothing") << QStringList {QStringLiteral("-|-"), QStringLiteral("-|-")};
}

void TestListFile::roundTrip()
{
    QFETCH(QStringList, rows);
    TdxMemData source;
    fill(source, rows);
    // Checks that fill and describe agree before the file is involved.
    QCOMPARE(describe(source), rows);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    source.SaveToBinaryFile(path);
    TdxMemData loaded;
    loaded.LoadFromBinaryFile(path);
    QCOMPARE(describe(loaded), rows);
    // Written again, the file is the same to the byte.
    QCOMPARE(ListFileFormat::encode(loaded), readFile(path));
}

void TestListFile::shortPathsAreWrittenAsBefore()
{
    // Lists whose paths all fit in 1024 bytes are written as they always were: FileName's
    // descriptor declares 1024, and the fixture of the written layout, read and written
    // again, is the same to the byte.
    const QByteArray before = readFile(QString::fromUtf8(FixtureDir) + QStringLiteral("v1_91.dat"));
    TdxMemData table;
    // The 1.91 fixture is read straight from its bytes, without a file.
    ListFileFormat::decode(before, table);
    QCOMPARE(ListFileFormat::encode(table), before);

    // Up to a path of exactly 1024 bytes.
    table.insertRecord(std::nullopt, pathOfBytes(1024), 32);
    // A 1024-byte path keeps the declared size at 1024, so the header is unchanged.
    QVERIFY(ListFileFormat::encode(table).startsWith(WrittenHeader));
}

void TestListFile::declaredSizeFollowsTheLongestPath_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<qint32>("declared");

    // A row in describe's notation whose path is exactly bytes long.
    const auto row = [](qsizetype bytes) {
        return QLatin1Char('\'') + pathOfBytes(bytes) + QStringLiteral("'|32");
    };
    // With no name at all, the declared size is at least 1024.
    QTest::newRow("no rows") << QStringList() << 1024;
    QTest::newRow("only null FileNames") << QStringList {QStringLiteral("-|1")} << 1024;
    QTest::newRow("1024 bytes") << QStringList {row(1024)} << 1024;
    QTest::newRow("1025 bytes") << QStringList {row(1025)} << 1025;
    // The largest stored name decides, whatever its position and whatever null rows lie between.
    QTest::newRow("the longest of several decides, wherever it stands")
            << QStringList {row(30), row(3000), QStringLiteral("-|-"), row(1100)} << 3000;
    QTest::newRow("4095 bytes") << QStringList {row(4095), row(10)} << 4095;
}

void TestListFile::declaredSizeFollowsTheLongestPath()
{
    QFETCH(QStringList, rows);
    QFETCH(qint32, declared);

    TdxMemData table;
    fill(table, rows);
    QByteArray records;
    // The expected records are built here from the row data with the Bytes helpers, independently
    // of encode.
    table.rows().forEach([&records](const ListRow *row) {
        records += row->hasFileName ? QByteArray(Bytes().text(row->fileName))
                                    : QByteArray(Bytes().nullText());
        records += row->hasAttributes ? QByteArray(Bytes().fixed(row->attributes))
                                      : QByteArray(Bytes().nullFixed());
    });
    // Only the declared size differs from the written header. Everything else stays as it was.
    const QByteArray expected = headerDeclaring(declared) + records;
    QCOMPARE(ListFileFormat::encode(table).toHex(' '), expected.toHex(' '));

    // Written to a device in small pieces, the same bytes.
    QBuffer device;
    QVERIFY(device.open(QIODevice::WriteOnly));
    ListFileFormat::writeTable(device, table);
    QCOMPARE(device.data(), expected);
}

void TestListFile::readVersions_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("rows");

    // The rows expected from the 1.0 and 1.5 fixtures, which hold the same list.
    const QStringList unflagged {QStringLiteral("'/tmp/ab'|32"), QStringLiteral("-|-"),
                                 QStringLiteral("-|-1"), QStringLiteral("'xyz'|-")};
    QTest::newRow("no signature: counted texts, 0 or 1 byte is null; no flags")
            << QStringLiteral("nosig.dat")
            << QStringList {QStringLiteral("'C:\\Temp'|16"), QStringLiteral("-|-1"),
                            QStringLiteral("-|32"), QStringLiteral("'/home/ann/notes.txt'|33")};
    QTest::newRow("1.0: counted texts, flagged fixed values")
            << QStringLiteral("v1_0.dat") << unflagged;
    QTest::newRow("1.5: as 1.0") << QStringLiteral("v1_5.dat") << unflagged;
    QTest::newRow("1.9: flagged texts, size counting a terminator")
            << QStringLiteral("v1_9.dat")
            << QStringList {QStringLiteral("'hello'|16"), QStringLiteral("-|7"),
                            QStringLiteral("''|-"), QStringLiteral("'/srv/x'|-1")};
    QTest::newRow("1.91: the written layout")
            << QStringLiteral("v1_91.dat")
            << QStringList {QStringLiteral("'C:\\Temp'|16"), QStringLiteral("-|-"),
                            QStringLiteral("''|32"), QString::fromUtf8("'/home/ann/été.txt'|-1")};
}

void TestListFile::readVersions()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, rows);

    TdxMemData table;
    table.LoadFromBinaryFile(QString::fromUtf8(FixtureDir) + fixture);
    QVERIFY(table.active());
    QCOMPARE(describe(table), rows);
    // One RecId per row, and the last one equals the count, so they run from 1 without gaps.
    QCOMPARE(recIds(table).size(), rows.size());
    QCOMPARE(recIds(table).constLast(), qint32(rows.size()));
    QCOMPARE(table.currentIndex(), 0);
}

void TestListFile::versionBoundaries_data()
{
    QTest::addColumn<double>("version");
    QTest::addColumn<bool>("flaggedText");

    QTest::newRow("0.5 counts as 1.0") << 0.5 << false;
    QTest::newRow("negative counts as 1.0") << -3.0 << false;
    QTest::newRow("NaN counts as 1.0") << std::nan("") << false;
    QTest::newRow("1.0") << 1.0 << false;
    QTest::newRow("just below 1.85") << 1.8499999 << false;
    QTest::newRow("1.85") << 1.85 << true;
    QTest::newRow("just below 1.905") << 1.9049999 << true;
    QTest::newRow("1.905") << 1.905 << true;
    QTest::newRow("1.91") << 1.91 << true;
    QTest::newRow("a later version") << 7.25 << true;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true;
}

void TestListFile::versionBoundaries()
{
    QFETCH(double, version);
    QFETCH(bool, flaggedText);

    // FileName is declared with size 1025 and type 1, Attributes with size 4 and type 3, followed
    // by two records.
    Bytes file;
    file.version(version)
            .i32(2)
            .raw(descriptor(1025, 1, "FileName"))
            .raw(descriptor(4, 3, "Attributes"));
    for (int i = 0; i < 2; ++i) {
        // From 1.85 on, texts are flagged. Below that they are counted and end in a 0, which the
        // four-byte view includes and the reader drops.
        if (flaggedText)
            file.text("abc");
        else
            file.counted(QByteArrayView("abc\0", 4));
        // Fixed values carry a flag below 1.85 too, so only the text layout depends on the
        // version.
        file.fixed(5);
    }
    TdxMemData table;
    table.open();
    ListFileFormat::decode(QByteArray(file), table);
    // Two identical rows show that the layout was chosen correctly. The wrong one would misread
    // the first length and shift the second record.
    QCOMPARE(describe(table), (QStringList {QStringLiteral("'abc'|5"), QStringLiteral("'abc'|5")}));
}

void TestListFile::descriptorNames_data()
{
    QTest::addColumn<QByteArray>("descriptors");
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("rows");

    const QByteArray standardRecords = Bytes().text("/a").fixed(16).text("/b").nullFixed();
    const QStringList standardRows {QStringLiteral("'/a'|16"), QStringLiteral("'/b'|-")};

    // Field names match without regard to case.
    QTest::newRow("capitals") << QByteArray(
            Bytes().i32(2).raw(descriptor(1024, 1, "FILENAME")).raw(descriptor(4, 3, "ATTRIBUTES")))
                              << standardRecords << standardRows;
    QTest::newRow("lower case") << QByteArray(
            Bytes().i32(2).raw(descriptor(1024, 1, "filename")).raw(descriptor(4, 3, "attributes")))
                                << standardRecords << standardRows;
    // The name length of 14 covers the 0 and the junk, and only the bytes before the first 0 form
    // the name.
    QTest::newRow("name bytes after the 0 do not count")
            << QByteArray(Bytes().i32(2)
                                  .raw(descriptor(1024, 1, QByteArrayView("FileName\0junk", 13)))
                                  .raw(descriptor(4, 3, "Attributes")))
            << standardRecords << standardRows;
    // Fields are matched by name, not by position, so the record bytes follow the order of the
    // descriptors.
    QTest::newRow("fields in the other order")
            << QByteArray(Bytes().i32(2)
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .raw(descriptor(1024, 1, "FileName")))
            << QByteArray(Bytes().fixed(16).text("/a").nullFixed().text("/b")) << standardRows;
    // "FileNames" is a different field: its texts are read and dropped, so the rows have no
    // FileName.
    QTest::newRow("a longer name is another field")
            << QByteArray(Bytes().i32(2)
                                  .raw(descriptor(1024, 1, "FileNames"))
                                  .raw(descriptor(4, 3, "Attributes")))
            << standardRecords << QStringList {QStringLiteral("-|16"), QStringLiteral("-|-")};
}

void TestListFile::descriptorNames()
{
    QFETCH(QByteArray, descriptors);
    QFETCH(QByteArray, records);
    QFETCH(QStringList, rows);

    TdxMemData table;
    QTemporaryDir dir;
    // The descriptors and records follow a 1.91 signature, going through a file as a load does.
    QCOMPARE(loadBytes(table, dir, Bytes().version(1.91).raw(descriptors).raw(records)), QString());
    QCOMPARE(describe(table), rows);
}

void TestListFile::descriptorsNotMatchingTable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");

    const QStringList both {QStringLiteral("'/a'|16"), QStringLiteral("-|-1")};
    // An unknown 8-byte fixed field, flag included, must be skipped by its declared size for the
    // two known fields after it to line up.
    QTest::newRow("extra fixed field first")
            << QByteArray(Bytes().version(1.91)
                                  .i32(3)
                                  .raw(descriptor(8, 21, "Size"))
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .u8(1)
                                  .i64(99)
                                  .text("/a")
                                  .fixed(16)
                                  .u8(0)
                                  .i64(0)
                                  .nullText()
                                  .fixed(-1))
            << both;
    // An extra text field between the two is read by its own length and dropped.
    QTest::newRow("extra text field between")
            << QByteArray(Bytes().version(1.91)
                                  .i32(3)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(255, 1, "Note"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .text("/a")
                                  .text("some note")
                                  .fixed(16)
                                  .nullText()
                                  .nullText()
                                  .fixed(-1))
            << both;
    // Type 15 with size 0 is read as length and bytes with no flag. The empty value in the second
    // row takes only its four length bytes.
    QTest::newRow("extra long data field last, empty in the second row")
            << QByteArray(Bytes().version(1.91)
                                  .i32(3)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .raw(descriptor(0, 15, "Icon"))
                                  .text("/a")
                                  .fixed(16)
                                  .counted("\x89PNG....")
                                  .nullText()
                                  .fixed(-1)
                                  .counted(""))
            << both;
    // An unknown type code takes its declared 3 bytes after the flag, whatever those bytes are.
    QTest::newRow("unknown type code, read as fixed size")
            << QByteArray(Bytes().version(1.91)
                                  .i32(3)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(3, 99, "Odd"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .text("/a")
                                  .u8(1)
                                  .raw("xyz")
                                  .fixed(16)
                                  .nullText()
                                  .u8(0)
                                  .raw(QByteArrayView("\0\0\0", 3))
                                  .fixed(-1))
            << both;
    // RecId values in the file are read over and ignored. The rows are numbered 1 and 2 as in a
    // list without them.
    QTest::newRow("stored RecId is not taken")
            << QByteArray(Bytes().version(1.91)
                                  .i32(3)
                                  .raw(descriptor(4, 3, "RecId"))
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .fixed(77)
                                  .text("/a")
                                  .fixed(16)
                                  .fixed(88)
                                  .nullText()
                                  .fixed(-1))
            << both;
    QTest::newRow("no Attributes descriptor: no values") << QByteArray(
            Bytes().version(1.91).i32(1).raw(descriptor(1024, 1, "FileName")).text("/a").text("/b"))
                                                         << QStringList {QStringLiteral("'/a'|-"),
                                                                         QStringLiteral("'/b'|-")};
    QTest::newRow("no FileName descriptor: no values") << QByteArray(
            Bytes().version(1.91).i32(1).raw(descriptor(4, 3, "Attributes")).fixed(16).fixed(-1))
                                                       << QStringList {QStringLiteral("-|16"),
                                                                       QStringLiteral("-|-1")};
    QTest::newRow("no descriptor matches: empty rows") << QByteArray(
            Bytes().version(1.91).i32(1).raw(descriptor(4, 3, "Other")).fixed(1).fixed(2))
                                                       << QStringList {QStringLiteral("-|-"),
                                                                       QStringLiteral("-|-")};
    // The third descriptor is also FileName, written in another case. Its "/second" replaces the
    // "/first" read for the first descriptor in the same record.
    QTest::newRow("the later of two descriptors of a field wins")
            << QByteArray(Bytes().version(1.91)
                                  .i32(3)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .raw(descriptor(1024, 1, "filename"))
                                  .text("/first")
                                  .fixed(16)
                                  .text("/second"))
            << QStringList {QStringLiteral("'/second'|16")};
    // Without signature a fixed field of size 0 has no value: it clears its field.
    QTest::newRow("without signature, fields of size 0 clear their target, again and again")
            << QByteArray(Bytes().i32(5)
                                  .raw(descriptor(1025, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .raw(descriptor(0, 3, "Attributes"))
                                  .raw(descriptor(0, 2, "Other"))
                                  .raw(descriptor(0, 3, "attributes"))
                                  .counted(QByteArrayView("/a\0", 3))
                                  .i32(16)
                                  .counted(QByteArrayView("/b\0", 3))
                                  .i32(-1))
            << QStringList {QStringLiteral("'/a'|-"), QStringLiteral("'/b'|-")};
    // The size-0 descriptors take no bytes, so each record is "/a" for the 1025 FileName and 16
    // for Attributes. The last FileName descriptor has size 0 and clears the name, while
    // Attributes' last descriptor is the 4-byte one and keeps 16.
    QTest::newRow("without signature, the last field of a name decides, with bytes or without")
            << QByteArray(Bytes().i32(7)
                                  .raw(descriptor(0, 3, "FileName"))
                                  .raw(descriptor(0, 3, "Attributes"))
                                  .raw(descriptor(0, 3, "FileName"))
                                  .raw(descriptor(1025, 1, "FileName"))
                                  .raw(descriptor(0, 2, "Other"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .raw(descriptor(0, 3, "FileName"))
                                  .counted(QByteArrayView("/a\0", 3))
                                  .i32(16))
            << QStringList {QStringLiteral("-|16")};
}

void TestListFile::descriptorsNotMatchingTable()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);

    TdxMemData table;
    QTemporaryDir dir;
    // Through a file, as the program loads, and with no error expected for any of these layouts.
    QCOMPARE(loadBytes(table, dir, file), QString());
    QCOMPARE(describe(table), rows);
    QList<qint32> expectedIds;
    for (int i = 1; i <= rows.size(); ++i)
        expectedIds.append(i);
    // RecIds are numbered 1..n whatever fields the file held, a stored RecId included.
    QCOMPARE(recIds(table), expectedIds);
}

void TestListFile::fixedValueMismatch_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");

    // Attributes first, then FileName: a wrongly sized value would shift the text after it.
    auto attributesAs = [](qint32 size, qint16 type) {
        // Attributes comes first, so a value read with the wrong size would move the start of the
        // FileName text after it and garble the name.
        return Bytes()
                .version(1.91)
                .i32(2)
                .raw(descriptor(size, type, "Attributes"))
                .raw(descriptor(1024, 1, "FileName"));
    };

    // 16-bit values are widened with their sign: FFFF stays -1.
    QTest::newRow("size 2, 16-bit values kept")
            << QByteArray(attributesAs(2, 3).u8(1).i16(16).text("/a").u8(1).i16(-1).text("/b"))
            << QStringList {QStringLiteral("'/a'|16"), QStringLiteral("'/b'|-1")};
    // A 64-bit value is kept only when it fits in 32 bits. 1 << 32 does not fit and leaves the row
    // without attributes, while -5 does fit.
    QTest::newRow("size 8, kept only when it fits 32 bits")
            << QByteArray(attributesAs(8, 3)
                                  .u8(1)
                                  .i64(16)
                                  .text("/a")
                                  .u8(1)
                                  .i64(qint64(1) << 32)
                                  .text("/b")
                                  .u8(1)
                                  .i64(-5)
                                  .text("/c"))
            << QStringList {QStringLiteral("'/a'|16"), QStringLiteral("'/b'|-"),
                            QStringLiteral("'/c'|-5")};
    // Type 26 reads FFFFFFFF as 4294967295, above the signed maximum, so there is no value. 5
    // fits.
    QTest::newRow("unsigned 32-bit above the signed range")
            << QByteArray(attributesAs(4, 26).u8(1).i32(-1).text("/a").u8(1).i32(5).text("/b"))
            << QStringList {QStringLiteral("'/a'|-"), QStringLiteral("'/b'|5")};
    // Type 4 reads FFFF as unsigned, 65535, which fits in 32 bits.
    QTest::newRow("unsigned 16-bit") << QByteArray(attributesAs(2, 4).u8(1).i16(-1).text("/a"))
                                     << QStringList {QStringLiteral("'/a'|65535")};
    // Size 3 is none of the integer widths. The three bytes are skipped and the row gets no
    // attributes.
    QTest::newRow("size 3 is no integer")
            << QByteArray(attributesAs(3, 3).u8(1).raw(QByteArrayView("\x10\0\0", 3)).text("/a"))
            << QStringList {QStringLiteral("'/a'|-")};
    // Size 0 takes only the flag byte, and the value is null even though the flag is set.
    QTest::newRow("size 0") << QByteArray(attributesAs(0, 3).u8(1).text("/a").u8(1).text("/b"))
                            << QStringList {QStringLiteral("'/a'|-"), QStringLiteral("'/b'|-")};
    // A double type is not taken as an integer, even when its value is whole.
    QTest::newRow("a double is no integer")
            << QByteArray(attributesAs(8, 6).u8(1).f64(16.0).text("/a"))
            << QStringList {QStringLiteral("'/a'|-")};
    // Declared as text, "16" is read as text and skipped, not parsed into a number.
    QTest::newRow("Attributes as text") << QByteArray(attributesAs(20, 1).text("16").text("/a"))
                                        << QStringList {QStringLiteral("'/a'|-")};
    // FileName declared as an integer: its four bytes are skipped and the row has no name.
    QTest::newRow("FileName as 32-bit integer")
            << QByteArray(Bytes().version(1.91)
                                  .i32(2)
                                  .raw(descriptor(4, 3, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .fixed(0x41414141)
                                  .fixed(16))
            << QStringList {QStringLiteral("-|16")};
    // A FileName of type 20 is treated as UTF-16 text and not taken as an 8-bit name.
    QTest::newRow("FileName as UTF-16 text")
            << QByteArray(Bytes().version(1.91)
                                  .i32(2)
                                  .raw(descriptor(1024, 20, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .text(QByteArrayView("/\0a\0", 4))
                                  .fixed(16))
            << QStringList {QStringLiteral("-|16")};
    // Type 14 is taken as 8-bit text in the counted layout, with no flag. An empty value leaves
    // the row with no name, not an empty one.
    QTest::newRow("FileName as memo: 8-bit text, kept")
            << QByteArray(Bytes().version(1.91)
                                  .i32(2)
                                  .raw(descriptor(0, 14, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .counted("/memo")
                                  .fixed(16)
                                  .counted("")
                                  .fixed(32))
            << QStringList {QStringLiteral("'/memo'|16"), QStringLiteral("-|32")};
}

void TestListFile::fixedValueMismatch()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);

    TdxMemData table;
    table.open();
    ListFileFormat::decode(file, table);
    QCOMPARE(describe(table), rows);
}

void TestListFile::textLength_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("hasFileName");
    QTest::addColumn<QByteArray>("stored");

    // Only the bytes before the first 0 are kept.
    QTest::newRow("cut at the first 0") << QByteArray("ab\0cd", 5) << true << QByteArray("ab");
    QTest::newRow("0 first: empty text") << QByteArray("\0cd", 3) << true << QByteArray("");
    QTest::newRow("1024 bytes kept whole")
            << QByteArray(1024, 'x') << true << QByteArray(1024, 'x');
    // The descriptor declares 1024; the text's own length decides.
    QTest::newRow("1025 bytes kept whole")
            << QByteArray(1025, 'x') << true << QByteArray(1025, 'x');
    // A multi-byte character across byte 1024 is kept whole, together with the bytes after it.
    QTest::newRow("a character across byte 1024, whole")
            << QByteArray(1023, 'z') + QByteArray("\xC3\xA9tail") << true
            << QByteArray(1023, 'z') + QByteArray("\xC3\xA9tail");
    QTest::newRow("0 after 1030 bytes")
            << QByteArray(1030, 'w') + QByteArray("\0", 1) << true << QByteArray(1030, 'w');
    QTest::newRow("4095 bytes kept whole")
            << QByteArray(4095, 'x') << true << QByteArray(4095, 'x');
    // Longer than any path: cut, it would name another file; the row has no FileName.
    QTest::newRow("4096 bytes: no FileName") << QByteArray(4096, 'y') << false << QByteArray();
    QTest::newRow("long text: no FileName") << QByteArray(70000, 'y') << false << QByteArray();
    // The 0 comes after 4095 bytes, so those bytes are the name and the 9000 after the 0 are
    // skipped.
    QTest::newRow("long text with a 0 after 4095 bytes")
            << QByteArray(4095, 'v') + QByteArray("\0", 1) + QByteArray(9000, 'v') << true
            << QByteArray(4095, 'v');
}

void TestListFile::textLength()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, hasFileName);
    QFETCH(QByteArray, stored);

    // The row after it must still be read where it starts.
    const QByteArray file = Bytes().standard().text(text).fixed(1).text("/next").fixed(2);
    TdxMemData table;
    table.open();
    ListFileFormat::decode(file, table);
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.rowAt(0)->hasFileName, hasFileName);
    // Compared as bytes, because a refused name leaves fileName empty.
    QCOMPARE(table.rowAt(0)->fileName.toByteArray(), stored);
    QCOMPARE(table.rowAt(0)->attributes, 1);
    QCOMPARE(describe(table.rowAt(1)), QStringLiteral("'/next'|2"));
}

void TestListFile::declaredSizeFromElsewhere_data()
{
    QTest::addColumn<double>("version"); // below 1.905 the declared size counts a terminator
    QTest::addColumn<qint32>("declared");
    QTest::addColumn<int>("length"); // of the stored path
    QTest::addColumn<bool>("kept"); // whole, or the row has no FileName

    // Each text carries its length: the declared size is neither a limit nor a promise.
    QTest::newRow("declares 2048, path of 1500") << 1.91 << 2048 << 1500 << true;
    QTest::newRow("declares 2048, path of 2048") << 1.91 << 2048 << 2048 << true;
    QTest::newRow("declares 4095, path of 4095") << 1.91 << 4095 << 4095 << true;
    QTest::newRow("declares 1024, path of 1500") << 1.91 << 1024 << 1500 << true;
    QTest::newRow("declares 100, path of 1500") << 1.91 << 100 << 1500 << true;
    QTest::newRow("declares -1, path of 1500") << 1.91 << -1 << 1500 << true;
    // Below 1.905 the declared size counts a terminator, so 4096 here matches a 4095-byte path.
    QTest::newRow("1.5, declares 4096 with the terminator, path of 4095")
            << 1.5 << 4096 << 4095 << true;
    // Above the system's limit.
    QTest::newRow("declares 4096, path of 4095") << 1.91 << 4096 << 4095 << true;
    QTest::newRow("declares 4096, text of 4096") << 1.91 << 4096 << 4096 << false;
    QTest::newRow("declares 8192, path of 3000") << 1.91 << 8192 << 3000 << true;
    QTest::newRow("declares 8192, text of 8192") << 1.91 << 8192 << 8192 << false;
    QTest::newRow("declares 2^31-1, text of 100000")
            << 1.91 << std::numeric_limits<qint32>::max() << 100000 << false;
    QTest::newRow("1.5, declares 8192, text of 5000") << 1.5 << 8192 << 5000 << false;
}

void TestListFile::declaredSizeFromElsewhere()
{
    QFETCH(double, version);
    QFETCH(qint32, declared);
    QFETCH(int, length);
    QFETCH(bool, kept);

    // 1.85 is where flagged texts begin (see versionBoundaries).
    const bool flagged = version >= 1.85;
    const QByteArray path = AnsiText::toStored(pathOfBytes(length));
    // The path must be exactly length bytes, or the boundary rows would test the wrong case.
    QCOMPARE(path.size(), length);
    Bytes file;
    file.version(version)
            .i32(2)
            .raw(descriptor(declared, 1, "FileName"))
            .raw(descriptor(4, 3, "Attributes"));
    const auto text = [&](const QByteArray &value) -> Bytes & {
        // Below 1.85 texts are counted and end in a 0, so the terminator is added here.
        return flagged ? file.text(value) : file.counted(value + QByteArray(1, '\0'));
    };
    text("/before").fixed(1);
    text(path).fixed(2);
    text("/after").fixed(3);

    TdxMemData table;
    QTemporaryDir dir;
    QCOMPARE(loadBytes(table, dir, file), QString());
    QCOMPARE(table.recordCount(), 3);
    QCOMPARE(describe(table.rowAt(0)), QStringLiteral("'/before'|1"));
    // Kept or not, the row's attributes and the row after it are read correctly, so a refused text
    // is still skipped by its own length.
    QCOMPARE(table.rowAt(1)->hasFileName, kept);
    QCOMPARE(table.rowAt(1)->fileName.toByteArray(), kept ? path : QByteArray());
    QCOMPARE(table.rowAt(1)->attributes, 2);
    QCOMPARE(describe(table.rowAt(2)), QStringLiteral("'/after'|3"));

    // Saved again, FileName declares what its longest path needs.
    QCOMPARE(ListFileFormat::encode(table).first(WrittenHeader.size()),
             headerDeclaring(kept ? qMax(length, 1024) : 1024));
}

void TestListFile::cutRecordsAreLeftOut()
{
    TdxMemData source;
    fill(source,
         {QStringLiteral("'/one'|16"), QStringLiteral("-|-"), QStringLiteral("''|-1"),
          QStringLiteral("'/four/path'|32")});
    const QByteArray full = ListFileFormat::encode(source);
    // In describe's notation, for comparing each prefix's rows with the first ones of the source.
    const QStringList all = describe(source);
    // Where each record ends, as the program writes them.
    const QList<qsizetype> ends {51 + 4 + 5 + 5, 51 + 14 + 6, 51 + 20 + 10, full.size()};

    // Every length from the header alone to the whole file. complete counts the records ending
    // within the prefix: at length 70 only the first record (ending at 65) is whole, since the
    // second ends at 71.
    for (qsizetype length = 51; length <= full.size(); ++length) {
        const qsizetype complete = std::count_if(ends.cbegin(), ends.cend(),
                                                 [&](qsizetype end) { return end <= length; });
        TdxMemData table;
        table.open();
        const ListFileFormat::ReadEnd end = ListFileFormat::decode(full.first(length), table);
        // A cut file still leaves the table active. The message names the length that failed.
        QVERIFY2(table.active(), qPrintable(QString::number(length)));
        QCOMPARE(describe(table), all.first(complete));
        // Whole only where the file ends with a record.
        QCOMPARE(end,
                 length == 51 || ends.contains(length) ? ListFileFormat::ReadEnd::Whole
                                                       : ListFileFormat::ReadEnd::Cut);
    }

    // Bytes after the last record that do not make a whole record are left out, and said so.
    TdxMemData table;
    table.open();
    // Two more bytes, a text flag and one byte of a length, are not a record.
    QCOMPARE(ListFileFormat::decode(full + QByteArray::fromHex("01 FF"), table),
             ListFileFormat::ReadEnd::Cut);
    QCOMPARE(describe(table), all);
}

void TestListFile::shortFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    // No error: a file that ends early is read as far as it goes, and here that gives no rows.
    const QString none;
    QTest::newRow("empty file") << QByteArray() << none;
    QTest::newRow("2 bytes") << QByteArray("Ve") << none;
    QTest::newRow("signature alone") << QByteArray("Ver") << none;
    QTest::newRow("version cut") << QByteArray("Ver\x8F\xC2\xF5") << none;
    QTest::newRow("no field count") << QByteArray(Bytes().version(1.91)) << none;
    QTest::newRow("field count cut") << QByteArray(Bytes().version(1.91).i16(2)) << none;
    QTest::newRow("no descriptors")
            << QByteArray(Bytes().version(1.91).i32(0).text("/a").fixed(1)) << none;
    // The descriptors start at byte 15. The first is 17 bytes, ending at 32, and the second's name
    // begins at 40, so 45 lies inside it.
    QTest::newRow("descriptor cut in its name") << WrittenHeader.first(45) << none;
    // 32 bytes end right after the first descriptor.
    QTest::newRow("second descriptor missing") << WrittenHeader.first(32) << none;
    QTest::newRow("header and descriptors only") << WrittenHeader << none;
    // Read without signature: "hell" is the field count, "d\r" a name length of 3428.
    QTest::newRow("a text file") << QByteArray("hello world\r\nsecond line\r\n")
                                 << QStringLiteral("The data is incorrect");
    // Four bytes make only a field count, and the file ends before any descriptor, so there is no
    // error.
    QTest::newRow("a short text file") << QByteArray("hi\r\n") << none;
}

void TestListFile::shortFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);

    TdxMemData table;
    fill(table, {QStringLiteral("'/kept'|16")});
    QTemporaryDir dir;
    // Loading replaces the rows even when the file gives none: '/kept' is gone, and with no rows
    // no row is current.
    QCOMPARE(loadBytes(table, dir, file), error);
    QVERIFY(table.active());
    QCOMPARE(table.recordCount(), 0);
    QCOMPARE(table.currentIndex(), -1);
}

void TestListFile::readEnds_data()
{
    // How the read of a file ended, and the rows it gave: a file that a save in place did not
    // finish begins with the mark instead of the signature and is read as far as it goes.
    QTest::addColumn<QByteArray>("file");
    // The custom column type is why ReadEnd is declared as a metatype above.
    QTest::addColumn<ListFileFormat::ReadEnd>("end");
    QTest::addColumn<QStringList>("rows");
    using End = ListFileFormat::ReadEnd;
    const QByteArray records = Bytes().text("/a").fixed(16).text("/b/c").fixed(32);
    const QStringList both {QStringLiteral("'/a'|16"), QStringLiteral("'/b/c'|32")};
    const QStringList first {QStringLiteral("'/a'|16")};
    QByteArray marked = WrittenHeader + records;
    // The mark takes the signature's place. The bytes after it stay as written.
    marked.replace(0, 3, ListFileFormat::UnfinishedMark);
    const QByteArray markedHeader =
            QByteArray(ListFileFormat::UnfinishedMark) + WrittenHeader.sliced(3);

    QTest::newRow("whole") << WrittenHeader + records << End::Whole << both;
    QTest::newRow("empty file") << QByteArray() << End::Whole << QStringList();
    QTest::newRow("header alone") << WrittenHeader << End::Whole << QStringList();
    QTest::newRow("last record cut") << (WrittenHeader + records).chopped(2) << End::Cut << first;
    QTest::newRow("cut in the header") << WrittenHeader.first(20) << End::Cut << QStringList();
    QTest::newRow("cut in the signature") << QByteArray("Ve") << End::Cut << QStringList();
    // A negative length after one good record gives Damaged. The record before it stays, and those
    // after it are not read.
    QTest::newRow("a negative text length")
            << WrittenHeader + Bytes().text("/a").fixed(16).u8(1).i32(-5) + records << End::Damaged
            << first;
    QTest::newRow("marked, every record there") << marked << End::Unfinished << both;
    // A marked file counts as Unfinished even where its last record is cut.
    QTest::newRow("marked, last record cut") << marked.chopped(3) << End::Unfinished << first;
    QTest::newRow("marked, no record") << markedHeader << End::Unfinished << QStringList();
    QTest::newRow("marked, cut in the header")
            << markedHeader.first(10) << End::Unfinished << QStringList();
    QTest::newRow("the mark alone")
            << QByteArray(ListFileFormat::UnfinishedMark) << End::Unfinished << QStringList();
    // After the mark, the file is still read by the version that follows: here the 1.5 layout,
    // with one Attributes field.
    QTest::newRow("marked, an older version")
            << QByteArray(ListFileFormat::UnfinishedMark)
                    + QByteArray(
                            Bytes().f64(1.5).i32(1).raw(descriptor(4, 3, "Attributes")).fixed(7))
            << End::Unfinished << QStringList {QStringLiteral("-|7")};
    // The first two bytes of the mark are not the mark.
    QTest::newRow("two bytes of the mark") << QByteArray("\xFF\xFF") << End::Cut << QStringList();
}

void TestListFile::readEnds()
{
    QFETCH(QByteArray, file);
    QFETCH(ListFileFormat::ReadEnd, end);
    QFETCH(QStringList, rows);

    // In memory, and from the file in pieces smaller than a record.
    TdxMemData table;
    table.open();
    QCOMPARE(ListFileFormat::decode(file, table), end);
    QCOMPARE(describe(table), rows);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    QVERIFY(writeFile(path, file));
    QFile device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    TdxMemData fromFile;
    // Pieces of four bytes, smaller than any record, must give the same end and rows as decoding
    // the whole buffer.
    QCOMPARE(ListFileFormat::read(device, fromFile, 4), end);
    QCOMPARE(describe(fromFile), rows);
}

void TestListFile::nameLength_data()
{
    QTest::addColumn<qint16>("nameLength");
    QTest::addColumn<QString>("error");

    // The limit lies between 255 and 256. Longer and negative lengths give the data error.
    QTest::newRow("255 is read") << qint16(255) << QString();
    QTest::newRow("256") << qint16(256) << QStringLiteral("The data is incorrect");
    QTest::newRow("32767") << qint16(32767) << QStringLiteral("The data is incorrect");
    QTest::newRow("negative") << qint16(-1) << QStringLiteral("The data is incorrect");
}

void TestListFile::nameLength()
{
    QFETCH(qint16, nameLength);
    QFETCH(QString, error);

    // "FileName" padded with 0 bytes to the declared length.
    QByteArray name("FileName");
    // Padded with zeros to the declared length, which still reads as "FileName" since only bytes
    // before the first 0 count. For -1 qMax leaves the name unpadded.
    name.append(QByteArray(qMax<qsizetype>(0, nameLength - name.size()), '\0'));
    const QByteArray file = Bytes().version(1.91)
                                    .i32(2)
                                    .i32(1024)
                                    .i16(1)
                                    .i16(nameLength)
                                    .raw(name)
                                    .raw(descriptor(4, 3, "Attributes"))
                                    .text("/a")
                                    .fixed(16);

    TdxMemData table;
    fill(table, {QStringLiteral("'/old'|1"), QStringLiteral("'/older'|2")});
    // Counts the reset signals the table sends during the load.
    QSignalSpy resets(&table, &TdxMemData::reset);
    QTemporaryDir dir;
    QCOMPARE(loadBytes(table, dir, file), error);
    QVERIFY(table.active());
    QCOMPARE(resets.size(), 1); // views that saw the reset coming see it done
    // After a failed load the old rows are gone too: the table is active and empty.
    QCOMPARE(describe(table),
             error.isEmpty() ? QStringList {QStringLiteral("'/a'|16")} : QStringList());
}

void TestListFile::badLengths_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");

    const QStringList firstOnly {QStringLiteral("'/good'|16")};
    // One good record first, so each case shows that it is kept and that reading stops at the bad
    // record after it.
    auto goodThen = [] { return Bytes().standard().text("/good").fixed(16); };

    // The read stops at the negative length. "/after" is not read, although it is a valid record.
    QTest::newRow("negative text length")
            << QByteArray(goodThen().u8(1).i32(-1).raw("/bad").fixed(1).text("/after").fixed(2))
            << firstOnly;
    QTest::newRow("most negative text length")
            << QByteArray(goodThen().u8(1).i32(std::numeric_limits<qint32>::min()).fixed(1))
            << firstOnly;
    // A length near 2 GB lies far beyond the end of the file, so the record is left out.
    QTest::newRow("text length of 2 GB") << QByteArray(
            goodThen().u8(1).i32(std::numeric_limits<qint32>::max()).raw("/bad").fixed(1))
                                         << firstOnly;
    // The length 6 takes "/bad" and two bytes of the fixed value that follows. Only 3 of the 5
    // bytes Attributes needs are left, so the record is cut.
    QTest::newRow("text length one beyond the end")
            << QByteArray(goodThen().u8(1).i32(6).raw("/bad").fixed(1)) << firstOnly;
    // Without signature, texts are counted with no flag and fixed values take four bytes. -7 is
    // read as the second record's text length.
    QTest::newRow("negative text length without signature")
            << QByteArray(Bytes().i32(2)
                                  .raw(descriptor(1025, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .counted(QByteArrayView("/good\0", 6))
                                  .i32(16)
                                  .i32(-7)
                                  .i32(1))
            << firstOnly;
    // Type 13 is read as length and bytes. The second record's length is negative, so only the
    // first record stays.
    QTest::newRow("negative long data length")
            << QByteArray(Bytes().version(1.91)
                                  .i32(3)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .raw(descriptor(0, 13, "Blob"))
                                  .text("/good")
                                  .fixed(16)
                                  .counted("blob")
                                  .text("/bad")
                                  .fixed(1)
                                  .i32(-4)
                                  .raw("blob"))
            << firstOnly;
    // A negative size for a field leaves the whole file unreadable, even the first record.
    QTest::newRow("negative fixed size: no record can be read")
            << QByteArray(Bytes().version(1.91)
                                  .i32(2)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(-4, 3, "Attributes"))
                                  .text("/a")
                                  .fixed(16))
            << QStringList();
    QTest::newRow("fixed size of 2 GB") << QByteArray(
            Bytes().version(1.91)
                    .i32(2)
                    .raw(descriptor(1024, 1, "FileName"))
                    .raw(descriptor(std::numeric_limits<qint32>::max(), 3, "Attributes"))
                    .text("/a")
                    .fixed(16)) << QStringList();
    // A field count of two billion cannot be met by the bytes that follow, so there are no rows.
    QTest::newRow("field count of 2 billion")
            << QByteArray(Bytes().version(1.91)
                                  .i32(2000000000)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes")))
            << QStringList();
    // A negative field count gives no rows either, and no error.
    QTest::newRow("negative field count")
            << QByteArray(Bytes().version(1.91)
                                  .i32(-2)
                                  .raw(descriptor(1024, 1, "FileName"))
                                  .raw(descriptor(4, 3, "Attributes"))
                                  .text("/a")
                                  .fixed(1))
            << QStringList();
    // Without signature fixed values have no flag; size 0 records would take no bytes at all.
    QTest::newRow("records of no bytes")
            << QByteArray(Bytes().i32(1).raw(descriptor(0, 3, "Attributes")).raw("trailing bytes"))
            << QStringList();
}

void TestListFile::badLengths()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);

    TdxMemData table;
    QTemporaryDir dir;
    // None of these give an error: bad lengths end the read quietly, with the rows read before
    // them.
    QCOMPARE(loadBytes(table, dir, file), QString());
    QVERIFY(table.active());
    QCOMPARE(describe(table), rows);
}

void TestListFile::randomInputIsSurvived()
{
    TdxMemData source;
    fill(source,
         {QStringLiteral("'/one'|16"), QStringLiteral("-|-"), QStringLiteral("''|-1"),
          QStringLiteral("'/four/path/name.txt'|32"), QStringLiteral("'x'|-")});
    // A valid file of five varied rows, the starting point for the mutations.
    const QByteArray valid = ListFileFormat::encode(source);
    // Boundary values written over four random bytes, so lengths, counts and sizes take extreme or
    // just-over-limit values.
    const qint32 nasty[] = {0, -1, 1, 255, 256, 0x7FFFFFFF, qint32(0x80000000), 0x10000, 1025};

    // Decoding must end with no error or with the one data error, leave the table active, and
    // never give more records than the file has bytes.
    auto check = [](const QByteArray &file, const char *what, quint32 seed, int round) {
        TdxMemData table;
        const QString error = errorOf([&] { ListFileFormat::decode(file, table); });
        const QByteArray where = QByteArray(what) + " seed " + QByteArray::number(seed) + " round "
                + QByteArray::number(round);
        // Any other message, or an exception other than AppError, fails the check.
        QVERIFY2(error.isEmpty() || error == QStringLiteral("The data is incorrect"),
                 where.constData());
        QVERIFY2(table.active(), where.constData());
        // Every record takes at least one byte of the file.
        QVERIFY2(table.recordCount() <= file.size(), where.constData());

        // Read from a device in pieces of any size, the same file gives the same table.
        for (const qsizetype piece : {1, 5, 64}) {
            QBuffer device;
            device.setData(file);
            QVERIFY(device.open(QIODevice::ReadOnly));
            TdxMemData pieces;
            // The error must match as well as the rows, for every piece size.
            QCOMPARE(errorOf([&] { ListFileFormat::read(device, pieces, piece); }), error);
            QVERIFY2(describe(pieces) == describe(table),
                     (where + " in pieces of " + QByteArray::number(piece)).constData());
        }
    };

    // Fixed seeds make every run the same. A failure names the seed and round to reproduce it.
    for (quint32 seed : {1u, 2u, 3u, 20240611u}) {
        QRandomGenerator random(seed);
        for (int round = 0; round < 400; ++round) {
            // Random bytes, with and without a signature in front.
            QByteArray noise(random.bounded(0, 300), Qt::Uninitialized);
            for (char &c : noise)
                c = char(random.bounded(256));
            check(noise, "noise", seed, round);
            check(QByteArray("Ver") + noise, "signed noise", seed, round);
            // Stops at the first failure, instead of repeating it for the remaining rounds.
            if (QTest::currentTestFailed())
                return;

            // A valid file with bytes changed, numbers made extreme, and cut anywhere.
            QByteArray mutated = valid;
            // One to five random bytes changed.
            const int flips = random.bounded(1, 6);
            for (int i = 0; i < flips; ++i)
                mutated[random.bounded(int(mutated.size()))] = char(random.bounded(256));
            if (random.bounded(2)) {
                // The upper bound keeps the four written bytes inside the file: at + 4 never
                // passes the end.
                const int at = random.bounded(int(mutated.size()) - 4);
                qToLittleEndian<qint32>(nasty[random.bounded(int(std::size(nasty)))],
                                        mutated.data() + at);
            }
            // Cut in a third of the rounds, anywhere from empty to whole.
            if (random.bounded(3) == 0)
                mutated.truncate(random.bounded(int(mutated.size()) + 1));
            check(mutated, "mutated", seed, round);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestListFile::fieldsOfNoBytesCostNothingPerRecord()
{
    // Without signature, 100,000 fixed fields of size 0 and one of 1 byte: records of one byte
    // each. Reading them must not walk every field again for every record (that took minutes).
    constexpr int FieldCount = 100000;
    // One record per byte of the 50,000 bytes after the descriptors.
    constexpr int RecordCount = 50000;
    const char *const names[] = {"Other", "FileName", "Attributes"};
    Bytes file;
    file.i32(FieldCount + 1);
    // The names cycle, so FileName and Attributes each get about 33,000 fields of size 0, each
    // clearing its target.
    for (int i = 0; i < FieldCount; ++i)
        file.raw(descriptor(0, 3, names[i % 3]));
    // The last field is the last one named Attributes, so it decides. Each 'x' byte is one record.
    file.raw(descriptor(1, 28, "Attributes")).raw(QByteArray(RecordCount, 'x'));

    TdxMemData table;
    QElapsedTimer timer;
    timer.start();
    ListFileFormat::decode(QByteArray(file), table);
    const qint64 ms = timer.elapsed();
    QCOMPARE(table.recordCount(), RecordCount);
    // 'x' reads as 120. FileName's last descriptor has size 0, so there is no name.
    QCOMPARE(describe(table.rowAt(0)), QStringLiteral("-|120"));
    QCOMPARE(describe(table.rowAt(RecordCount - 1)), QStringLiteral("-|120"));
    // The bound is loose. Work that scans every field again for each record would far exceed it.
    QVERIFY2(ms < 2000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
}

void TestListFile::loadErrors_data()
{
    QTest::addColumn<QString>("name"); // below the temporary folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << QStringLiteral("Tamberlink.dat")
                                  << QStringLiteral("No such file or directory");
    QTest::newRow("missing folder")
            << QStringLiteral("gone/Tamberlink.dat") << QStringLiteral("No such file or directory");
    // The error text is the system's reason for the failed open, after the file name.
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("below a file") << QStringLiteral("file/Tamberlink.dat")
                                  << QStringLiteral("Not a directory");
}

void TestListFile::loadErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    // A folder and a file, so that paths running into them give those reasons.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    const QString path = dir.filePath(name);

    TdxMemData table;
    fill(table, {QStringLiteral("'/a'|1"), QStringLiteral("'/b'|2")});
    table.setCurrentIndex(1);
    // The message names the path and then the system's reason.
    QCOMPARE(errorOf([&] { table.LoadFromBinaryFile(path); }),
             QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ") + reason);
    // A failed open leaves rows, order and the current row as they were.
    QCOMPARE(describe(table), (QStringList {QStringLiteral("'/a'|1"), QStringLiteral("'/b'|2")}));
    QCOMPARE(table.currentIndex(), 1);

    TdxMemData inactive;
    // An inactive table gets the error as well and stays inactive.
    QVERIFY(!errorOf([&] { inactive.LoadFromBinaryFile(path); }).isEmpty());
    QVERIFY(!inactive.active());
}

namespace {
// Holds a list file and fails every read from a given position on.
class BrokenAtDevice : public QBuffer
{
public:
    // The whole file is in the buffer, and reads succeed until the position reaches brokenAt.
    BrokenAtDevice(const QByteArray &content, qint64 brokenAt)
        : m_brokenAt(brokenAt)
    {
        setData(content);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // From brokenAt on, every read fails with -1.
        if (pos() >= m_brokenAt)
            return -1;
        // A read that starts before brokenAt stops at it, so the failure comes at exactly that
        // position.
        return QBuffer::readData(data, qMin(maxSize, m_brokenAt - pos()));
    }

private:
    qint64 m_brokenAt;
};
} // namespace

void TestListFile::loadReadFailureKeepsTable()
{
    // Reads that fail from the start, or part-way through a file read in small pieces (the
    // rows before the failure already in the table): the table is as it was, rows, order,
    // current row and RecIds.
    TdxMemData source;
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many.append(QStringLiteral("'/list/entry %1'|%2").arg(i).arg(i));
    fill(source, many);
    const QByteArray file = ListFileFormat::encode(source);
    const QStringList before {QStringLiteral("'/a'|1"), QStringLiteral("'/b'|2"),
                              QStringLiteral("'/c'|3")};
    // Failures at the first byte, right after the 51-byte header, in the middle, and at the last
    // byte.
    for (const qint64 brokenAt : {qint64(0), qint64(51), file.size() / 2, file.size() - 1}) {
        BrokenAtDevice device(file, brokenAt);
        QVERIFY(device.open(QIODevice::ReadOnly));
        TdxMemData table;
        fill(table, before);
        table.setCurrentIndex(1);
        // Pieces of 64 bytes, so at the later break points rows have been read before the failure.
        QCOMPARE(errorOf([&] { ListFileFormat::read(device, table, 64); }),
                 QStringLiteral("Stream read error"));
        QCOMPARE(describe(table), before);
        QCOMPARE(table.currentIndex(), 1);
        // The third row keeps its RecId, so the numbering is kept as well as the rows.
        QCOMPARE(table.rowAt(2)->recId, 3);
        // Loading afterwards works as on any table.
        QBuffer whole;
        whole.setData(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // After a failed read the same table loads normally, and the first row becomes current.
        ListFileFormat::read(whole, table, 64);
        QCOMPARE(describe(table), describe(source));
        QCOMPARE(table.currentIndex(), 0);
    }

    TdxMemData inactive;
    BrokenAtDevice device(file, 0);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // The default piece size. An inactive table stays inactive after the error.
    QCOMPARE(errorOf([&] { ListFileFormat::read(device, inactive); }),
             QStringLiteral("Stream read error"));
    QVERIFY(!inactive.active());

    // A file that opens but whose first read fails (EIO): the table keeps its rows.
    TdxMemData table;
    fill(table, {QStringLiteral("'/a'|1")});
    QCOMPARE(errorOf([&] { table.LoadFromBinaryFile(QStringLiteral("/proc/self/mem")); }),
             QStringLiteral("Stream read error"));
    QCOMPARE(describe(table), QStringList {QStringLiteral("'/a'|1")});
}

void TestListFile::saveErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("below a file") << QStringLiteral("file/Tamberlink.dat")
                                  << QStringLiteral("Not a directory");
    QTest::newRow("a folder in its place")
            << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("missing folder")
            << QStringLiteral("gone/Tamberlink.dat") << QStringLiteral("No such file or directory");
}

void TestListFile::saveErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    const QStringList before = entriesOf(dir.path());
    const QString path = dir.filePath(name);

    TdxMemData table;
    fill(table, {QStringLiteral("'/a'|1")});
    QCOMPARE(errorOf([&] { table.SaveToBinaryFile(path); }),
             QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". ") + reason);
    // The folder holds the same entries as before, with no temporary file left.
    QCOMPARE(entriesOf(dir.path()), before);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("file"))), QByteArray("x"));
    // Nothing was created inside the folder that stood in the file's place.
    QVERIFY(entriesOf(dir.filePath(QStringLiteral("folder"))).isEmpty());
    // A failed save leaves the table's rows as they were.
    QCOMPARE(table.recordCount(), 1);
}

void TestListFile::saveRefusedByPermissions_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // -1: no file yet
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<bool>("saved");

    QTest::newRow("read-only list file") << 0777 << 0444 << false << false;
    // Root may write anything; the owner's write bit still makes the list read-only.
    QTest::newRow("read-only list file, as root") << 0777 << 0444 << true << false;
    QTest::newRow("write-protected folder, new file") << 0555 << -1 << false << false;
    // No temporary file can be made beside it: the file is written in place.
    QTest::newRow("write-protected folder, writable file") << 0555 << 0666 << false << true;
}

void TestListFile::saveRefusedByPermissions()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, asRoot);
    QFETCH(bool, saved);

    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("program"));
    QVERIFY(QDir(top.path()).mkdir(QStringLiteral("program")));
    const QString path = folder + QStringLiteral("/Tamberlink.dat");
    // -1 means there is no list file before the save.
    if (fileMode >= 0) {
        QVERIFY(writeFile(path, "previous list"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
    }
    // The top folder is opened to others, so that a user without the owner's rights can reach the
    // folder inside.
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    const QStringList before = entriesOf(folder);

    TdxMemData table;
    fill(table, {QStringLiteral("'/a'|1")});
    QString error;
    // Skipped unless running as root. Otherwise the save runs with dropped rights, and the test is
    // skipped when they cannot be dropped.
    if (asRoot) {
        if (::geteuid() != 0)
            QSKIP("needs root");
        error = errorOf([&] { table.SaveToBinaryFile(path); });
    } else {
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot drop root rights to test permissions");
        error = errorOf([&] { table.SaveToBinaryFile(path); });
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // A refused save names the path and the system's reason.
    QCOMPARE(error,
             saved ? QString()
                   : QStringLiteral("Cannot create file \"") + path
                             + QStringLiteral("\". Permission denied"));
    // The folder holds the same entries, so no temporary file is left behind.
    QCOMPARE(entriesOf(folder), before);
    if (saved)
        QCOMPARE(readFile(path), ListFileFormat::encode(table));
    else if (fileMode >= 0)
        QCOMPARE(readFile(path), QByteArray("previous list"));
    if (fileMode >= 0) {
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The file keeps its mode, including when it was written in place.
        QCOMPARE(int(info.st_mode & 07777), fileMode);
    }
    QCOMPARE(table.recordCount(), 1);
}

void TestListFile::failingDeviceGivesStreamWriteError_data()
{
    QTest::addColumn<qint64>("capacity");

    QTest::newRow("refuses the first byte") << qint64(0);
    QTest::newRow("takes one byte") << qint64(1);
    QTest::newRow("takes the header") << qint64(51);
    // 67 is one byte short of the 68-byte content, so even the last byte missing must give the
    // error.
    QTest::newRow("takes all but the last byte") << qint64(67);
}

void TestListFile::failingDeviceGivesStreamWriteError()
{
    QFETCH(qint64, capacity);

    TdxMemData table;
    fill(table, {QStringLiteral("'C:\\Temp'|16")});
    const QByteArray content = ListFileFormat::encode(table);
    // The one-row list is 68 bytes, so every capacity in the data table falls short of it.
    QCOMPARE(content.size(), 68);

    FailDevice device(capacity);
    QVERIFY(device.open(QIODevice::WriteOnly));
    QCOMPARE(errorOf([&] { ListFileFormat::write(device, content); }),
             QStringLiteral("Stream write error"));

    // With room for exactly the content, the write succeeds and stores the same bytes.
    FailDevice roomy(content.size());
    QVERIFY(roomy.open(QIODevice::WriteOnly));
    ListFileFormat::write(roomy, content);
    QCOMPARE(roomy.data(), content);
}

void TestListFile::failedWriteKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    TdxMemData table;
    fill(table, {QStringLiteral("'C:\\Temp'|16")});
    table.SaveToBinaryFile(path);
    const QByteArray previous = readFile(path);
    QCOMPARE(previous.size(), 68);

    // A list far larger than the files this process may write now: the write fails midway.
    QStringList rows;
    // Each record takes at least 1 + 4 + 32 + 5 = 42 bytes, so 5000 rows are far beyond 4096.
    for (int i = 0; i < 5000; ++i)
        rows.append(QStringLiteral("'/some/long/folder/name/file%1.txt'|32").arg(i));
    fill(table, rows);

    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tight = saved;
    // Files this process writes may not grow beyond 4096 bytes.
    tight.rlim_cur = 4096;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const QString error = errorOf([&] { table.SaveToBinaryFile(path); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The previous 68-byte file is unchanged, and no temporary file is left beside it.
    QCOMPARE(error, QStringLiteral("Stream write error"));
    QCOMPARE(readFile(path), previous);
    QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("Tamberlink.dat")});

    // The next save writes the whole list.
    table.SaveToBinaryFile(path);
    // With the limit lifted, the whole list is written.
    QCOMPARE(readFile(path), ListFileFormat::encode(table));
}

void TestListFile::fullDiskKeepsPreviousList()
{
    // A 256 KiB file system, so a large enough list fills it.
    SmallFileSystem disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(QStringLiteral("Tamberlink.dat"));
    TdxMemData table;
    fill(table, {QStringLiteral("'/first/list'|16")});
    table.SaveToBinaryFile(path);
    const QByteArray previous = readFile(path);

    QStringList rows;
    // 8000 rows of about 45 bytes each, more than the 256 KiB disk holds.
    for (int i = 0; i < 8000; ++i)
        rows.append(QStringLiteral("'/some/long/folder/name/file%1.txt'|32").arg(i));
    fill(table, rows);
    QCOMPARE(errorOf([&] { table.SaveToBinaryFile(path); }), QStringLiteral("Stream write error"));
    // The old list stays whole even though the new one did not fit.
    QCOMPARE(readFile(path), previous);
    QCOMPARE(entriesOf(disk.path()), QStringList {QStringLiteral("Tamberlink.dat")});
}

void TestListFile::fullDiskInPlaceLeavesAnUnfinishedList()
{
    // A program folder that takes no new file: the list file is written in place, and a disk
    // that fills up stops the save after the change began, as a kill would.
    SmallFileSystem disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    const QString folder = disk.filePath(QStringLiteral("program"));
    QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("program")));
    const QString path = folder + QStringLiteral("/Tamberlink.dat");
    QStringList listA;
    // A first list of 1000 rows that fits on the disk.
    for (int i = 0; i < 1000; ++i)
        listA.append(QStringLiteral("'/home/anna/Pictures/IMG_%1.jpg'|32").arg(i));
    TdxMemData table;
    fill(table, listA);
    table.SaveToBinaryFile(path);
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    // The folder takes no new file, so the save can only write in place.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // Gives the folder back its mode when the test ends, even if a check fails first.
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

    // New rows put in after the first row, as a drop after a click on the second row: nearly
    // the whole file changes, and the new list does not fit.
    QStringList listB = listA.first(1);
    // 8000 long rows after the first row, so nearly every byte after it changes and the new list
    // overflows the disk.
    for (int i = 0; i < 8000; ++i)
        listB.append(QStringLiteral("'/home/ben/Nextcloud/some/folder/file%1.txt'|32").arg(i));
    listB.append(listA.sliced(1));
    fill(table, listB);
    QString error;
    {
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot drop root rights to test permissions");
        error = errorOf([&] { table.SaveToBinaryFile(path); });
    }
    // The disk ran full during the write in place.
    QCOMPARE(error, QStringLiteral("Stream write error"));
    // No other file was left in the folder.
    QCOMPARE(entriesOf(folder), QStringList {QStringLiteral("Tamberlink.dat")});

    // Read as far as whole records go, and never as a whole list.
    TdxMemData loaded;
    // LoadFromBinaryFile returns how the read ended, here the mark of a save in place that did not
    // finish.
    QCOMPARE(loaded.LoadFromBinaryFile(path), ListFileFormat::ReadEnd::Unfinished);
    const QStringList rows = describe(loaded);
    QVERIFY(rows.size() > 1);
    QVERIFY(rows.size() < listB.size());
    // The rows read are the first ones of the new list, as far as the write got.
    QCOMPARE(rows, listB.first(rows.size()));

    // A save that fits writes the file whole again.
    fill(table, listA);
    {
        Unprivileged user;
        table.SaveToBinaryFile(path);
    }
    // After a save that fits, the mark is gone and the file reads as Whole.
    QCOMPARE(loaded.LoadFromBinaryFile(path), ListFileFormat::ReadEnd::Whole);
    QCOMPARE(describe(loaded), listA);
}

void TestListFile::permissionsOfSavedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    TdxMemData table;
    fill(table, {QStringLiteral("'/a'|1")});

    // With umask 027 a new file gets 0640, which is 0666 with the masked bits removed.
    const mode_t oldMask = ::umask(027);
    table.SaveToBinaryFile(path);
    ::umask(oldMask);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // 0640 shows the file was created with 0666 before the umask.
    QCOMPARE(int(info.st_mode & 07777), 0640);

    // An existing file's mode is kept across a save, whatever the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0604), 0);
    table.SaveToBinaryFile(path);
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0604);
    // Only the list file remains, with no temporary file beside it.
    QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("Tamberlink.dat")});

    // A list shared by a group keeps its owner and group where the process may set them.
    if (::geteuid() == 0) {
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0664), 0);
        table.SaveToBinaryFile(path);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Owner and group are kept across the save.
        QCOMPARE(info.st_uid, uid_t(65534));
        QCOMPARE(info.st_gid, gid_t(65534));
        QCOMPARE(int(info.st_mode & 07777), 0664);
    }
}

void TestListFile::symlinkedListFileStaysLink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.dat"));
    const QString link = dir.filePath(QStringLiteral("Tamberlink.dat"));
    QVERIFY(writeFile(target, "old"));
    // Skipped where the file system cannot make symbolic links.
    if (!QFile::link(target, link))
        QSKIP("no symbolic links here");

    TdxMemData table;
    fill(table, {QStringLiteral("'/a'|1")});
    table.SaveToBinaryFile(link);
    // The link is still a link, and the new content went to its target.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), ListFileFormat::encode(table));
}

void TestListFile::largeListIsFast()
{
    constexpr int RowCount = 100000;
    TdxMemData table;
    // Rows are appended directly, as fill does, and not inserted one by one.
    table.beginLoad();
    for (int i = 0; i < RowCount; ++i) {
        ListRow *row = table.appendLoaded();
        table.setStoredName(
                row,
                QStringLiteral("/home/someone/Documents/projects/collection/folder%1/file-%2.txt")
                        .arg(i % 97)
                        .arg(i)
                        .toUtf8());
        // 16 for every third row and 32 for the others.
        row->attributes = i % 3 ? 32 : 16;
        row->hasAttributes = true;
    }
    table.endLoad();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamberlink.dat"));
    QElapsedTimer timer;
    timer.start();
    table.SaveToBinaryFile(path);
    // restart returns the save's time and starts over, so the load is timed on its own.
    const qint64 saveMs = timer.restart();
    TdxMemData loaded;
    loaded.LoadFromBinaryFile(path);
    const qint64 loadMs = timer.elapsed();
    qInfo("100000 rows, %lld bytes: save %lld ms, load %lld ms", QFileInfo(path).size(), saveMs,
          loadMs);

    QCOMPARE(loaded.recordCount(), RowCount);
    QCOMPARE(describe(loaded.rowAt(0)), describe(table.rowAt(0)));
    QCOMPARE(describe(loaded.rowAt(RowCount - 1)), describe(table.rowAt(RowCount - 1)));
    // The loaded rows are numbered 1..100000, so the last RecId equals the row count.
    QCOMPARE(loaded.rowAt(RowCount - 1)->recId, RowCount);
    // Far above the few tens of milliseconds it takes; only work per row that grows with the
    // list (copying it again and again) gets near this.
    QVERIFY2(saveMs < 2000 && loadMs < 2000, "list file handling is no longer linear");
}

QTEST_MAIN(TestListFile)
#include "tst_listfile.moc"
