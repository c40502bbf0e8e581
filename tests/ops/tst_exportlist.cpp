// The export's pieces without a window: the lines, the file written safely, the folders the
// save dialog opens in.
#include "list/TdxMemData.h"
#include "ops/ExportList.h"
#include "platform/AppError.h"
#include "platform/PathText.h"

#include "SmallFileSystem.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

using namespace TestFiles;

namespace {

// Gives the permission and special bits, since 07777 masks out the file type. stat follows a link,
// so a link's target is read. A failed stat gives 0.
mode_t modeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// An active table of the paths, first path first.
void fill(TdxMemData &table, const QList<QByteArray> &paths)
{
    // Each insert at recordCount() + 1 lands above the rows already there. The export of {"two",
    // "one"} below reads "one" first.
    table.open();
    for (const QByteArray &path : paths)
        table.insertRecord(table.recordCount() + 1, QString::fromUtf8(path), 32);
}

} // namespace

class TestExportList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRowInTableOrderWithCrLf();
    void emptyTableGivesNothingAndInactiveFails();
    void fileReplacedWholeKeepingItsMode();
    void fileThatCannotBeCreated_data();
    void fileThatCannotBeCreated();
    void fullDiskLeavesTheOldFileWhole();
    void dialogFolder_data();
    void dialogFolder();
    void defaultExportDir();
    void nameWithALineBreakIsRefused_data();
    void nameWithALineBreakIsRefused();
};

void TestExportList::everyRowInTableOrderWithCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_s);
    TdxMemData table;
    table.open();
    // The duplicate "/a/1" is kept; rows are not merged.
    for (const QString &row : {u"/a/1"_s, u"/a/2"_s, u"/a/1"_s})
        table.insertRecord(table.recordCount() + 1, row, 32);
    // A row with no name is written as an empty line.
    table.insertRecord(table.recordCount() + 1, std::nullopt, std::nullopt);
    table.insertRecord(table.recordCount() + 1, QString::fromUtf8("/h/\xC3\xA9t\xC3\xA9 x"), 32);
    // Newest first: each went in above the one before.
    ExportList::writeFile(path, table);
    // The rows come out from the last inserted to the first. Each line ends in CR LF, and the
    // UTF-8 bytes of the name are kept as they are.
    QCOMPARE(contentOf(path), QByteArray("/h/\xC3\xA9t\xC3\xA9 x\r\n\r\n/a/1\r\n/a/2\r\n/a/1\r\n"));
    // After a write, the cursor stays on the last record.
    QCOMPARE(table.currentIndex(), table.recordCount() - 1);

    // Enough rows to fill the writer's pieces several times over, the longest path included.
    TdxMemData large;
    QList<QByteArray> paths;
    QByteArray expected;
    for (int i = 0; i < 30000; ++i) {
        // Names of 0 to 999 x's, plus the number, move the line ends to ever new offsets within
        // the writer's pieces.
        paths.append("/folder/" + QByteArray(i % 1000, 'x') + QByteArray::number(i));
        expected.prepend(paths.last() + "\r\n");
    }
    // "/" plus 1023 bytes makes a name of 1024 bytes.
    paths.append("/" + QByteArray(1023, 'y'));
    expected.prepend(paths.last() + "\r\n");
    fill(large, paths);
    ExportList::writeFile(path, large);
    // The sizes are compared first, so a mismatch shows two lengths, not two arrays of megabytes.
    QCOMPARE(contentOf(path).size(), expected.size());
    QVERIFY(contentOf(path) == expected);
}

void TestExportList::emptyTableGivesNothingAndInactiveFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_s);
    TdxMemData table;
    try {
        // A closed table throws before any file is made; entriesOf below checks this.
        ExportList::writeFile(path, table);
        QFAIL("an inactive table was exported");
    } catch (const AppError &error) {
        QCOMPARE(error.message(),
                 u"dxMemData1: Cannot perform this operation on a closed dataset"_s);
    }
    QCOMPARE(entriesOf(dir.path()), QStringList());
    table.open();
    // An open, empty table writes without error.
    ExportList::writeFile(path, table);
    QCOMPARE(contentOf(path), QByteArray());
}

void TestExportList::fileReplacedWholeKeepingItsMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_s);
    TdxMemData table;
    fill(table, {"two", "one"});
    ExportList::writeFile(path, table);
    QCOMPARE(contentOf(path), QByteArray("one\r\ntwo\r\n"));
    // A new file gets the mode any new file gets: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(modeOf(path), 0666 & ~mask);

    // Replaced through a link: the target is replaced, keeping its mode, the link stays a link.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QString link = dir.filePath(u"link.txt"_s);
    QVERIFY(QFile::link(path, link));
    TdxMemData other;
    fill(other, {"three"});
    ExportList::writeFile(link, other);
    QCOMPARE(contentOf(path), QByteArray("three\r\n"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(modeOf(path), mode_t(0640));
    // Nothing but the files is left in the folder.
    QCOMPARE(entriesOf(dir.path()), (QStringList {u"link.txt"_s, u"list.txt"_s}));
}

void TestExportList::fileThatCannotBeCreated_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << u"missing"_s << u"No such file or directory"_s;
    QTest::newRow("a folder") << u"folder"_s << u"Is a directory"_s;
    QTest::newRow("read-only file") << u"readonly"_s << u"Permission denied"_s;
}

void TestExportList::fileThatCannotBeCreated()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(u"list.txt"_s);
    const QByteArray before("old\r\n");
    // Three ways to fail: a missing parent folder, a folder named list.txt, and a read-only file
    // that holds old bytes.
    if (what == "missing"_L1) {
        path = dir.filePath(u"no such folder/list.txt"_s);
    } else if (what == "folder"_L1) {
        QVERIFY(QDir(dir.path()).mkdir(u"list.txt"_s));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
    try {
        TdxMemData table;
        fill(table, {"new"});
        ExportList::writeFile(path, table);
        QFAIL("the file was written");
    } catch (const AppError &error) {
        // The message quotes the path with native separators and ends with the system's reason.
        QCOMPARE(error.message(),
                 u"Cannot create file \""_s + QDir::toNativeSeparators(path) + u"\". "_s + reason);
    }
    if (what == "readonly"_L1)
        QCOMPARE(contentOf(path), before);
}

void TestExportList::fullDiskLeavesTheOldFileWhole()
{
    // A 64 KiB file system; the test is skipped with its reason when it cannot be mounted.
    SmallFileSystem disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(u"list.txt"_s);
    const QByteArray before(20 * 1024, 'o');
    writeContent(path, before);
    TdxMemData table;
    // 2000 lines of 39 bytes plus CR LF make 82,000 bytes, more than the disk holds.
    fill(table, QList<QByteArray>(2000, "/a/path/of/some/length/to/fill/the/disk"));
    try {
        ExportList::writeFile(path, table);
        QFAIL("the export did not fail");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), u"Stream write error"_s);
    }
    // The old 20 KiB survive, and no other entry is left on the disk.
    QCOMPARE(contentOf(path), before);
    QCOMPARE(entriesOf(disk.path()), QStringList {u"list.txt"_s});
}

void TestExportList::dialogFolder_data()
{
    QTest::addColumn<QString>("initialDir");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    // A fileName with a folder gives that folder. Otherwise the stored folder is used without a
    // trailing separator, except "/", which stays. "/a.txt" gives "/", and an empty folder stays
    // empty.
    QTest::newRow("first export") << u"/home/ann/Desktop"_s << u"ExportList.txt"_s
                                  << u"/home/ann/Desktop"_s;
    QTest::newRow("trailing separator dropped")
            << u"/opt/tl/"_s << u"ExportList.txt"_s << u"/opt/tl"_s;
    QTest::newRow("root keeps it") << u"/"_s << u"x.txt"_s << u"/"_s;
    QTest::newRow("folder of the last file wins")
            << u"/home/ann/Desktop"_s << u"/srv/lists/a.csv"_s << u"/srv/lists"_s;
    QTest::newRow("file in the root") << u"/home"_s << u"/a.txt"_s << u"/"_s;
    QTest::newRow("empty stored folder") << QString() << u"a.txt"_s << QString();
}

void TestExportList::dialogFolder()
{
    QFETCH(QString, initialDir);
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QCOMPARE(ExportList::dialogFolder(initialDir, fileName), folder);
}

void TestExportList::defaultExportDir()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and XDG_CONFIG_HOME point into a temporary folder, so the user's own folders and
    // settings take no part.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(u".config"_s).toUtf8());
    const QString program = u"/opt/tamberlink"_s;
    const QString withoutDesktop = ExportList::DefaultExportDir(program);
    QVERIFY(QDir(home.path()).mkdir(u"Desktop"_s));
    const QString withDesktop = ExportList::DefaultExportDir(program);
    // The environment is restored before the comparisons, because a failing QCOMPARE returns at
    // once and would leave it changed.
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    // Without a Desktop folder, the result is the program folder with a trailing "/". With one, it
    // is the Desktop path without one.
    QCOMPARE(withoutDesktop, u"/opt/tamberlink/"_s);
    QCOMPARE(withDesktop, home.filePath(u"Desktop"_s));
}

void TestExportList::nameWithALineBreakIsRefused_data()
{
    QTest::addColumn<QList<QByteArray>>("rows"); // in table order
    QTest::addColumn<QString>("error");
    using Rows = QList<QByteArray>;
    // %1 counts rows from 1 in table order; %2 shows each CR and LF as \r and \n.
    const QString refused = u"Cannot export: row %1 holds a line break in its name \"%2\""_s;
    QTest::newRow("LF inside, middle row")
            << Rows {"/a/1", "/tmp/a\nb.txt", "/a/3"} << refused.arg(2).arg(uR"(/tmp/a\nb.txt)"_s);
    QTest::newRow("CR") << Rows {"/tmp/a\rb.txt"} << refused.arg(1).arg(uR"(/tmp/a\rb.txt)"_s);
    QTest::newRow("CR LF") << Rows {"/a/1", "/x/a\r\nb"} << refused.arg(2).arg(uR"(/x/a\r\nb)"_s);
    QTest::newRow("at the start, first row")
            << Rows {"\n/x/b", "/a/2"} << refused.arg(1).arg(uR"(\n/x/b)"_s);
    QTest::newRow("at the end, last row") << Rows {"/a/1", "/a/2", "/a/3", "/a/4", "/x/b\r"}
                                          << refused.arg(5).arg(uR"(/x/b\r)"_s);
    QTest::newRow("a name that is only a line break")
            << Rows {"/a/1", "\n"} << refused.arg(2).arg(uR"(\n)"_s);
    // Only the first row holding a line break is named.
    QTest::newRow("the first of two is named")
            << Rows {"/a/1", "/x\n1", "/y\r2"} << refused.arg(2).arg(uR"(/x\n1)"_s);
    // A backslash is not doubled, so the name's own "\n" and an escaped LF look alike.
    QTest::newRow("a backslash stays itself")
            << Rows {"/x/a\\n\nb\\"} << refused.arg(1).arg(uR"(/x/a\n\nb\)"_s);
    // A byte that is not UTF-8 appears as U+FFFD, as the grid shows it.
    QTest::newRow("a byte that is not UTF-8 shown as the grid shows it")
            << Rows {"/x/caf\xE9\n"} << refused.arg(1).arg(u"/x/caf\uFFFD\\n"_s);
}

// A name holding a line break would be two lines: a rename by the list would give every later
// row the line of the row before it. Nothing is written, nothing is created, the cursor stays.
void TestExportList::nameWithALineBreakIsRefused()
{
    QFETCH(QList<QByteArray>, rows);
    QFETCH(QString, error);
    TdxMemData table;
    table.open();
    // Each row goes in above the one before: the last first.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        table.insertRecord(table.recordCount() + 1, PathText::fromBytes(*row), 32);
    QCOMPARE(table.rowAt(0)->fileName.toByteArray(), rows.constFirst());
    // The cursor is put on the first record so the loop can check that a refusal does not move it,
    // whereas a write leaves it on the last.
    table.first();

    QTemporaryDir dir;
    const QString existing = dir.filePath(u"old.txt"_s);
    writeContent(existing, "old\r\n");
    // Both a new path and an existing file are refused before anything is created or truncated.
    for (const QString &path : {dir.filePath(u"new.txt"_s), existing}) {
        try {
            ExportList::writeFile(path, table);
            QFAIL("the list was exported");
        } catch (const AppError &refusal) {
            QCOMPARE(refusal.message(), error);
        }
        QCOMPARE(table.currentIndex(), 0);
    }
    QCOMPARE(entriesOf(dir.path()), QStringList {u"old.txt"_s});
    QCOMPARE(contentOf(existing), QByteArray("old\r\n"));
}

QTEST_GUILESS_MAIN(TestExportList)
#include "tst_exportlist.moc"
