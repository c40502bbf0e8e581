// The settings file's rules: reading with defaults, the integer forms, writes that change one
// line and keep every other byte, the memory they take on a large file, and the files that
// cannot be written.
#include "ResidentGrowth.h"
#include "TestFiles.h"
#include "Unprivileged.h"
#include "ops/TIniFile.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

// A folder that takes no new file while this lives: readable and searchable, not writable.
class ClosedFolder
{
public:
    // Reads the old permissions in the initializer list, which relies on m_folder being declared
    // before m_before, so that the destructor can put them back.
    explicit ClosedFolder(QString folder)
        : m_folder(std::move(folder))
        , m_before(QFileInfo(m_folder).permissions())
    {
        // Only read and search bits are set for owner and others; no write bit and no group bits
        // remain, so no entry can be created in the folder. closed() reports whether the change
        // took effect.
        m_closed = QFile::setPermissions(m_folder,
                                         QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    // Restores the saved permissions, so later tests, and the removal of the temporary folder, can
    // again create and delete entries in it.
    ~ClosedFolder() { QFile::setPermissions(m_folder, m_before); }
    // Copying is disabled so that only one object restores the permissions, and only once.
    ClosedFolder(const ClosedFolder &) = delete;
    ClosedFolder &operator=(const ClosedFolder &) = delete;

    bool closed() const { return m_closed; }

private:
    QString m_folder;
    QFileDevice::Permissions m_before;
    bool m_closed = false;
};

} // namespace

// Each private slot is a QtTest case. The slots ending in _data fill the rows that the slot of the
// same name fetches.
class TestTIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void write_data();
    void write();
    void readSeesEveryEarlierWrite();
    void writesReachTheFileTogetherAtUpdateFile();
    void objectFreedWithoutUpdateFileStillWrites();
    void memoryFollowsTheContentNotItsLines_data();
    void memoryFollowsTheContentNotItsLines();
    void readOnlyFileRefusesAndStaysAsItWas();
    void folderWithoutRightsStillTakesTheFileItself();
    void noFileInAFolderWithoutRights();
    void modeOfTheFileIsKept();

private:
    // All tests share this one file inside the single temporary folder.
    QString path() const { return m_dir.filePath(QStringLiteral("Tamberlink.ini")); }
    QTemporaryDir m_dir;
};

// Runs before every test slot. Every test uses the same file name, so removing it here means each
// row starts with no file, and the "(none)" rows depend on that.
void TestTIniFile::init()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(path());
}

void TestTIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("content"); // "(none)": no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // the default is "dflt"

    // Two sections with CR LF line ends. Top has an empty value, which must return "" rather than
    // the default.
    const QByteArray file =
            "[WinPos]\r\nLeft=10\r\nTop=\r\n[Export]\r\nFileName=/home/ann/list.txt\r\n";
    QTest::newRow("no file") << QByteArray("(none)") << u"WinPos"_s << u"Left"_s << u"dflt"_s;
    QTest::newRow("present") << file << u"Export"_s << u"FileName"_s << u"/home/ann/list.txt"_s;
    // Section and key names match without regard to case.
    QTest::newRow("other case") << file << u"EXPORT"_s << u"filename"_s << u"/home/ann/list.txt"_s;
    QTest::newRow("empty value") << file << u"WinPos"_s << u"Top"_s << u""_s;
    QTest::newRow("missing key") << file << u"WinPos"_s << u"Width"_s << u"dflt"_s;
    QTest::newRow("missing section") << file << u"Other"_s << u"Left"_s << u"dflt"_s;
    // A key is looked up only inside its own section, so Left under Export gives the default.
    QTest::newRow("key of another section") << file << u"Export"_s << u"Left"_s << u"dflt"_s;
    QTest::newRow("line feeds only") << QByteArray("[a]\nk=v\n") << u"a"_s << u"k"_s << u"v"_s;
    // Blanks around the section name, the key and the value are trimmed, while the inner blank of
    // "v w" is kept.
    QTest::newRow("blanks around names and value")
            << QByteArray("[ a ]\r\n  k  =  v w  \r\n") << u"a"_s << u"k"_s << u"v w"_s;
    // When a section or a key occurs twice, the first one wins.
    QTest::newRow("first of two sections")
            << QByteArray("[a]\r\nk=1\r\n[a]\r\nk=2\r\n") << u"a"_s << u"k"_s << u"1"_s;
    QTest::newRow("first of two keys")
            << QByteArray("[a]\r\nk=1\r\nk=2\r\n") << u"a"_s << u"k"_s << u"1"_s;
    // Only the first "=" splits the key from the value.
    QTest::newRow("value holds =")
            << QByteArray("[a]\r\nk=x=y\r\n") << u"a"_s << u"k"_s << u"x=y"_s;
    // A line starting with ";" is skipped, so the key is not found and the default comes back.
    QTest::newRow("comment line") << QByteArray("[a]\r\n;k=1\r\n") << u"a"_s << u"k"_s << u"dflt"_s;
    QTest::newRow("no line end at the end")
            << QByteArray("[a]\r\nk=end") << u"a"_s << u"k"_s << u"end"_s;
    // The raw bytes are compared with fromUtf8 of the same bytes, so the file is read as UTF-8.
    QTest::newRow("UTF-8 text") << QByteArray("[a]\r\nk=/home/\xC3\xA9t\xC3\xA9\r\n") << u"a"_s
                                << u"k"_s << QString::fromUtf8("/home/\xC3\xA9t\xC3\xA9");
    // As the row name says, Unicode blanks before the bracket and before the key are skipped the
    // way ASCII blanks are.
    QTest::newRow("blanks of Unicode before the section and the key")
            << QByteArray("\xC2\xA0[a]\r\n\xE3\x80\x80k=v\r\n") << u"a"_s << u"k"_s << u"v"_s;
    QTest::newRow("carriage returns only")
            << QByteArray("[a]\rk=v\r") << u"a"_s << u"k"_s << u"v"_s;
    QTest::newRow("a line without = is no key")
            << QByteArray("[a]\r\nk\r\nk=v\r\n") << u"a"_s << u"k"_s << u"v"_s;
    // The ";" after leading blanks and a tab still marks a comment, so k=1 is skipped. The last
    // line has no line end and is still read, giving 2.
    QTest::newRow("comment line after blanks")
            << QByteArray("[a]\r\n \t;k=1\r\nk=2") << u"a"_s << u"k"_s << u"2"_s;
    // A 3000-character value comes back cut to TIniFile::MaxTextLength characters. The row holds
    // only while that limit is below 3000.
    QTest::newRow("long value cut")
            << QByteArray("[a]\r\nk=" + QByteArray(3000, 'x') + "\r\n") << u"a"_s << u"k"_s
            << QString(TIniFile::MaxTextLength, QLatin1Char('x'));
}

// The file is written unless the row holds the "(none)" marker. A fresh object then reads it.
void TestTIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (content != "(none)")
        writeContent(path(), content);
    QCOMPARE(TIniFile(path()).ReadString(section, key, QStringLiteral("dflt")), expected);
}

void TestTIniFile::readInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint32>("expected"); // the default is 77
    QTest::newRow("decimal") << u"12"_s << 12;
    QTest::newRow("negative") << u"-7"_s << -7;
    QTest::newRow("plus") << u"+5"_s << 5;
    // Blanks around a number are allowed, for example " 42 " gives 42.
    QTest::newRow("blanks") << u" 42 "_s << 42;
    QTest::newRow("0x") << u"0x20"_s << 32;
    QTest::newRow("0X any case") << u"0X1f"_s << 31;
    QTest::newRow("$") << u"$20"_s << 32;
    QTest::newRow("negative hex") << u"-$10"_s << -16;
    // Eight hex digits wrap into 32 bits, so $FFFFFFFF gives -1. Nine digits fall back to the
    // default.
    QTest::newRow("eight hex digits") << u"$FFFFFFFF"_s << -1;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    QTest::newRow("smallest") << u"-2147483648"_s << qint32(-2147483647 - 1);
    QTest::newRow("largest") << u"2147483647"_s << 2147483647;
    // One more than the qint32 maximum is rejected, and the default 77 comes back.
    QTest::newRow("beyond 32 bits") << u"2147483648"_s << 77;
    QTest::newRow("nine hex digits") << u"$100000000"_s << 77;
    QTest::newRow("empty") << u""_s << 77;
    QTest::newRow("text") << u"abc"_s << 77;
    QTest::newRow("trailing letters") << u"12abc"_s << 77;
    QTest::newRow("prefix alone") << u"0x"_s << 77;
    QTest::newRow("sign alone") << u"-"_s << 77;
    QTest::newRow("two signs") << u"--3"_s << 77;
    QTest::newRow("fraction") << u"1.5"_s << 77;
}

// The value is placed into a Left line. The lookup then uses other letter cases for both section
// and key.
void TestTIniFile::readInteger()
{
    QFETCH(QString, value);
    QFETCH(qint32, expected);
    writeContent(path(), "[WinPos]\r\nLeft=" + value.toUtf8() + "\r\n");
    QCOMPARE(TIniFile(path()).ReadInteger(QStringLiteral("winpos"), QStringLiteral("LEFT"), 77),
             expected);
}

void TestTIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before"); // "(none)": no file
    // A flat list read in threes. Each triple is written through its own object.
    QTest::addColumn<QStringList>("writes"); // section, key, value, ...
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray("(none)")
                              << QStringList {u"WinPos"_s, u"Left"_s, u"10"_s,
                                              u"WinPos"_s, u"Top"_s,  u"-20"_s}
                              << QByteArray("[WinPos]\r\nLeft=10\r\nTop=-20\r\n");
    // Only the text after "=" is replaced: "Left = 1" becomes "Left =300". The comment line, the
    // LF-only line ends and the blank line all stay byte for byte.
    QTest::newRow("value replaced where it stands, other bytes kept")
            << QByteArray("; mine\n[WinPos]\nLeft = 1\r\nTop=2\r\n\r\n[Export]\r\nFileName=x\r\n")
            << QStringList {u"winpos"_s, u"LEFT"_s, u"300"_s}
            << QByteArray("; mine\n[WinPos]\nLeft =300\r\nTop=2\r\n\r\n[Export]\r\nFileName=x\r\n");
    // A new key goes right after the last key line of its section, ahead of the blank line that
    // ends it.
    QTest::newRow("key added at the end of its section, before a blank line")
            << QByteArray("[WinPos]\r\nLeft=1\r\n\r\n[Export]\r\nFileName=x\r\n")
            << QStringList {u"WinPos"_s, u"State"_s, u"2"_s}
            << QByteArray("[WinPos]\r\nLeft=1\r\nState=2\r\n\r\n[Export]\r\nFileName=x\r\n");
    // An empty section directly followed by another section still takes the key on the line after
    // its header.
    QTest::newRow("key added to an empty section")
            << QByteArray("[Export]\r\n[WinPos]\r\nLeft=1\r\n")
            << QStringList {u"Export"_s, u"FileName"_s, u"/a b"_s}
            << QByteArray("[Export]\r\nFileName=/a b\r\n[WinPos]\r\nLeft=1\r\n");
    // A file that lacks a final line break first gets CR LF, and then the new section follows.
    QTest::newRow("section added at the end")
            << QByteArray("[WinPos]\r\nLeft=1")
            << QStringList {u"Export"_s, u"InitialDir"_s, u"/home/ann/"_s}
            << QByteArray("[WinPos]\r\nLeft=1\r\n[Export]\r\nInitialDir=/home/ann/\r\n");
    QTest::newRow("key added after a last line without line break")
            << QByteArray("[a]\r\nk=1") << QStringList {u"a"_s, u"j"_s, u"2"_s}
            << QByteArray("[a]\r\nk=1\r\nj=2\r\n");
    // The key goes into the first section of that name, and k=2 in the second one is left alone.
    QTest::newRow("key added to the first of two sections of the name")
            << QByteArray("[a]\r\nx=1\r\n[a]\r\nk=2\r\n") << QStringList {u"a"_s, u"k"_s, u"3"_s}
            << QByteArray("[a]\r\nx=1\r\nk=3\r\n[a]\r\nk=2\r\n");
    // The insertion point is after the last key line, not after the comment or the line without
    // "=".
    QTest::newRow("key added after the last key, before a comment and a line without =")
            << QByteArray("[a]\r\nk=1\r\n; note\r\njunk\r\n[b]\r\n")
            << QStringList {u"a"_s, u"j"_s, u"2"_s}
            << QByteArray("[a]\r\nk=1\r\nj=2\r\n; note\r\njunk\r\n[b]\r\n");
    // The inserted line ends with CR LF, while the CR-only endings around it stay as they were.
    QTest::newRow("key added among lines ending in CR")
            << QByteArray("[a]\rk=1\r\r\n[b]\n") << QStringList {u"a"_s, u"j"_s, u"2"_s}
            << QByteArray("[a]\rk=1\rj=2\r\n\r\n[b]\n");
    QTest::newRow("empty value") << QByteArray("[a]\r\nk=v\r\n")
                                 << QStringList {u"a"_s, u"k"_s, u""_s}
                                 << QByteArray("[a]\r\nk=\r\n");
    // A written value stops at its first CR or LF. The text after it can add no section or key, so
    // only "one" and "two" are stored.
    QTest::newRow("a line break ends the value")
            << QByteArray("(none)")
            << QStringList {u"a"_s, u"k"_s, u"one\r\n[b]\r\nx=y"_s, u"a"_s, u"j"_s, u"two\nthree"_s}
            << QByteArray("[a]\r\nk=one\r\nj=two\r\n");
    // Non-ASCII text is stored as UTF-8 bytes.
    QTest::newRow("non-ASCII text")
            << QByteArray("(none)")
            << QStringList {u"Export"_s, u"FileName"_s,
                            QString::fromUtf8("/home/\xC3\xA9t\xC3\xA9")}
            << QByteArray("[Export]\r\nFileName=/home/\xC3\xA9t\xC3\xA9\r\n");
}

void TestTIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);
    if (before != "(none)")
        writeContent(path(), before);
    // The i + 2 bound skips a trailing incomplete triple.
    for (qsizetype i = 0; i + 2 < writes.size(); i += 3) {
        // Each object is destroyed at the end of its iteration, which puts its write in the file
        // before the next object reads it.
        TIniFile ini(path());
        ini.WriteString(writes[i], writes[i + 1], writes[i + 2]);
        // Read back the way it was written.
        QCOMPARE(ini.ReadString(writes[i], writes[i + 1], QStringLiteral("(missing)")),
                 writes[i + 2].section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0));
    }
    // No UpdateFile is called, so the final content relies on the write that happens when an
    // object is destroyed.
    QCOMPARE(contentOf(path()), after);
}

void TestTIniFile::readSeesEveryEarlierWrite()
{
    // The writer sees its own writes at once; another object sees them once they are in the
    // file.
    TIniFile writer(path());
    // Created before any file exists. Later reads through it still see the file's new value, so
    // reads go to the file each time rather than to a copy made at construction.
    TIniFile reader(path());
    QCOMPARE(reader.ReadInteger(QStringLiteral("WinPos"), QStringLiteral("Width"), 595), 595);
    writer.WriteInteger(QStringLiteral("WinPos"), QStringLiteral("Width"), 800);
    QCOMPARE(writer.ReadInteger(QStringLiteral("WinPos"), QStringLiteral("Width"), 595), 800);
    QCOMPARE(reader.ReadInteger(QStringLiteral("WinPos"), QStringLiteral("Width"), 595), 595);
    // A second pending write of the same key replaces the first, so the file ends up holding -3
    // alone.
    writer.WriteInteger(QStringLiteral("WinPos"), QStringLiteral("Width"), -3);
    QCOMPARE(writer.ReadInteger(QStringLiteral("WinPos"), QStringLiteral("Width"), 595), -3);
    writer.UpdateFile();
    QCOMPARE(reader.ReadInteger(QStringLiteral("WinPos"), QStringLiteral("Width"), 595), -3);
    // A new file gets its section and key with CR LF line ends.
    QCOMPARE(contentOf(path()), QByteArray("[WinPos]\r\nWidth=-3\r\n"));
}

// Written keys wait, seen by the writer's reads, until UpdateFile puts them in the file in one
// replace, applied in their order to the content as it is then.
void TestTIniFile::writesReachTheFileTogetherAtUpdateFile()
{
    const QByteArray before("; placement\r\n[WinPos]\r\nLeft=1\r\n[Export]\r\nFileName=/x\r\n");
    writeContent(path(), before);
    // Returns 0 when stat fails, so a missing file compares as inode 0.
    const auto inode = [this] {
        struct stat status
        { };
        return ::stat(QFile::encodeName(path()).constData(), &status) == 0 ? status.st_ino
                                                                           : ino_t(0);
    };
    const auto inodeBefore = inode();
    TIniFile writer(path());
    writer.WriteInteger(u"WinPos"_s, u"Left"_s, 10);
    writer.WriteInteger(u"WinPos"_s, u"Top"_s, 20);
    // The same key in other letter cases replaces the pending Left=10 instead of adding a second
    // entry.
    writer.WriteInteger(u"winpos"_s, u"LEFT"_s, 30);
    writer.WriteString(u"Export"_s, u"InitialDir"_s, u"/y"_s);
    // Before UpdateFile, the file's bytes, its inode and the folder listing are all unchanged, so
    // no side file is left standing.
    QCOMPARE(contentOf(path()), before);
    QCOMPARE(inode(), inodeBefore);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList {u"Tamberlink.ini"_s});
    QCOMPARE(writer.ReadInteger(u"WinPos"_s, u"Left"_s, -1), 30);
    QCOMPARE(writer.ReadInteger(u"WinPos"_s, u"Top"_s, -1), 20);
    QCOMPARE(writer.ReadString(u"Export"_s, u"FileName"_s, QString()), u"/x"_s);
    // A fresh object reads only the file, so the pending Top is not visible to it.
    QCOMPARE(TIniFile(path()).ReadInteger(u"WinPos"_s, u"Top"_s, -1), -1);

    // Changed by another program meanwhile: the writes go on what the file holds then.
    const QByteArray changed = before + "[Other]\r\nk=v\r\n";
    writeContent(path(), changed);
    const auto inodeChanged = inode();
    // The pending writes are applied to the changed content. Left is replaced in place, Top
    // follows Left, InitialDir follows FileName, and the new [Other] section survives.
    writer.UpdateFile();
    QCOMPARE(
            contentOf(path()),
            QByteArray("; placement\r\n[WinPos]\r\nLeft=30\r\nTop=20\r\n[Export]\r\nFileName=/x\r\n"
                       "InitialDir=/y\r\n[Other]\r\nk=v\r\n"));
    // A new inode shows the file was replaced by a newly written one, not rewritten in place.
    QVERIFY(inode() != inodeChanged);

    // Nothing waits now: another UpdateFile, or the object's end, leaves the file alone.
    const auto inodeAfter = inode();
    // With nothing pending, UpdateFile does not touch the file, so the inode stays the same.
    writer.UpdateFile();
    QCOMPARE(inode(), inodeAfter);
}

void TestTIniFile::objectFreedWithoutUpdateFileStillWrites()
{
    {
        TIniFile ini(path());
        ini.WriteInteger(u"WinPos"_s, u"State"_s, 2);
        // Until the object is destroyed, the write exists only in memory, so no file has been
        // created yet.
        QVERIFY(!QFile::exists(path()));
    }
    QCOMPARE(contentOf(path()), QByteArray("[WinPos]\r\nState=2\r\n"));
}

void TestTIniFile::memoryFollowsTheContentNotItsLines_data()
{
    QTest::addColumn<QByteArray>("start"); // the content begins with it
    QTest::addColumn<QByteArray>("line"); // and goes on with this line again and again
    QTest::addColumn<bool>("write"); // else read
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty lines, section added")
            << QByteArray() << QByteArray("\n") << true << u"WinPos"_s << u"Left"_s;
    QTest::newRow("CR LF lines, read")
            << QByteArray() << QByteArray("\r\n") << false << u"WinPos"_s << u"Left"_s;
    QTest::newRow("key lines of the section, key added at its end")
            << QByteArray("[WinPos]\r\n") << QByteArray("k=v\r\n") << true << u"WinPos"_s
            << u"Left"_s;
    QTest::newRow("comments in the section, read")
            << QByteArray("[WinPos]\n") << QByteArray(";\n") << false << u"WinPos"_s << u"Left"_s;
    QTest::newRow("section lines, section added")
            << QByteArray() << QByteArray("[a]\n") << true << u"WinPos"_s << u"Left"_s;
    QTest::newRow("one long value, read") << QByteArray("[WinPos]\r\nLeft=") << QByteArray("x")
                                          << false << u"WinPos"_s << u"Left"_s;
    QTest::newRow("one long value, replaced") << QByteArray("[WinPos]\r\nLeft=") << QByteArray("x")
                                              << true << u"WinPos"_s << u"Left"_s;
}

// A content of 4 MiB in millions of short lines: reading or writing it takes memory for the
// content, the result and a line at a time, not a record or a copy of every line.
void TestTIniFile::memoryFollowsTheContentNotItsLines()
{
    if (!ResidentGrowth::Measurable)
        QSKIP("AddressSanitizer keeps freed memory aside; the fuzz harness watches the heap there");
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, line);
    QFETCH(bool, write);
    QFETCH(QString, section);
    QFETCH(QString, key);
    // 4 << 20 is 4194304 bytes.
    constexpr qsizetype size = 4 << 20;
    // Enough whole repeats to stay within the size. For a 10-byte start and the 5-byte "k=v\r\n",
    // (4194304 - 10) / 5 = 838858 lines, giving 4194300 bytes.
    const QByteArray content = start + line.repeated((size - start.size()) / line.size());

    qsizetype resultSize = -1;
    const qint64 growth = ResidentGrowth::of(
            [&] {
                // withValue and valueIn work on content in memory, so no file reading is measured.
                resultSize = write ? TIniFile::withValue(content, section, key, u"12"_s).size()
                                   : TIniFile::valueIn(content, section, key, u"dflt"_s).size();
                // Seen by the parent only through the pipe; here it keeps the call from being
                // dropped.
                if (resultSize < 0)
                    ::_exit(2);
            },
            qint64(1) << 30);
    // A negative growth means the child reported no measure.
    QVERIFY2(growth >= 0, "no measure from the child process");
    // The result (a copy of the content for a write, a value of at most MaxTextLength characters
    // for a read, or the long value decoded on its way) and a margin for the pages of code and
    // data the child touches first; a record per line takes tens of bytes per byte.
    const qint64 allowed = 4 * qint64(content.size()) + (16 << 20);
    QVERIFY2(
            growth <= allowed,
            qPrintable(
                    u"%1 MB for a content of %2 MB"_s.arg(growth >> 20).arg(content.size() >> 20)));
}

void TestTIniFile::readOnlyFileRefusesAndStaysAsItWas()
{
    const QByteArray before("[WinPos]\r\nLeft=1\r\n");
    writeContent(path(), before);
    // Read for owner and group only, so no write bit is set.
    QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Also as root, whom the system would let write.
    try {
        TIniFile ini(path());
        ini.WriteInteger(QStringLiteral("WinPos"), QStringLiteral("Left"), 2);
        // UpdateFile must throw AppError. Reaching QFAIL means the write went through.
        ini.UpdateFile();
        QFAIL("a read-only settings file was written");
    } catch (const AppError &error) {
        // The message shows the path with native separators.
        QCOMPARE(error.message(),
                 QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path()));
    }
    QCOMPARE(contentOf(path()), before);
    // The write bit is still off, so the refusal did not alter the permissions.
    QCOMPARE(QFileInfo(path()).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
    QCOMPARE(TIniFile(path()).ReadInteger(QStringLiteral("WinPos"), QStringLiteral("Left"), 0), 1);
}

void TestTIniFile::folderWithoutRightsStillTakesTheFileItself()
{
    writeContent(path(), "[WinPos]\r\nLeft=1\r\n");
    // Others may write the file itself, so the unprivileged user can change its bytes.
    QVERIFY(QFile::setPermissions(path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther));
    {
        // With the folder closed, no new file can be made beside the settings file, yet the value
        // still reaches the file.
        ClosedFolder folder(m_dir.path());
        QVERIFY(folder.closed());
        // Declared after the folder, so it is destroyed first, and the permissions are restored
        // under the original user. QSKIP returns from the test, and these destructors still run.
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot act as an ordinary user here");
        // The temporary object is destroyed at the end of this statement, and that puts the write
        // in the file without a call to UpdateFile.
        TIniFile(path()).WriteInteger(QStringLiteral("WinPos"), QStringLiteral("Left"), 2);
    }
    QCOMPARE(contentOf(path()), QByteArray("[WinPos]\r\nLeft=2\r\n"));
}

void TestTIniFile::noFileInAFolderWithoutRights()
{
    bool refused = false;
    {
        ClosedFolder folder(m_dir.path());
        QVERIFY(folder.closed());
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot act as an ordinary user here");
        try {
            TIniFile ini(path());
            ini.WriteInteger(QStringLiteral("WinPos"), QStringLiteral("Left"), 2);
            ini.UpdateFile();
        } catch (const AppError &error) {
            // The message is compared inside the block, while the user is still unprivileged.
            refused = error.message() == QStringLiteral("Unable to write to ") + path();
        }
    }
    QVERIFY(refused);
    // A refused write leaves no file behind in the closed folder.
    QVERIFY(!QFile::exists(path()));
}

void TestTIniFile::modeOfTheFileIsKept()
{
    writeContent(path(), "[a]\r\nk=1\r\n");
    const QFileDevice::Permissions mode =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path(), mode));
    TIniFile(path()).WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2"));
    // The User flags describe the running user's access rather than the file's mode, so they are
    // masked out before the mode is compared.
    QCOMPARE(QFileInfo(path()).permissions()
                     & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             mode);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTIniFile)
#include "tst_tinifile.moc"
