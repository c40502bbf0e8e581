// A rename run over real files in a temporary folder: the pairing of lines with the rows taken
// when the run started, the folders made for the new paths, the counts; and the folder forcing.
#include "list/TdxMemData.h"
#include "ops/RenameFolders.h"
#include "ops/RenameList.h"
#include "ops/RenameRun.h"
#include "platform/AppError.h"

#include "ResidentGrowth.h"
#include "SmallFileSystem.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using TestFiles::contentOf;

namespace {

// Everything below root, sorted: "folder/" for a folder, "file=content" for a file.
QStringList treeOf(const QString &root)
{
    // Each entry is relative to root, so trees made in different temporary folders compare equal.
    QStringList entries;
    // Hidden and System also list dot files and special files, so nothing a run leaves behind
    // escapes the comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            entries.append(relative + u'/');
        } else {
            QFile file(path);
            // A file that cannot be opened shows "?" as its content, which keeps it in the list
            // and makes it differ from any expected content.
            entries.append(
                    relative + u'='
                    + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : "?"));
        }
    }
    // Sorting makes the result independent of the iterator's order, which is why the expected
    // trees are written sorted, for example "dst/" before "dst/1=one".
    entries.sort();
    return entries;
}

// Makes the entries of a tree in the form treeOf() gives.
void makeTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir(root).mkpath(entry));
            continue;
        }
        // Only the first '=' splits the entry, so the content may itself contain '='. The parent
        // folders are made before the file is opened.
        const qsizetype equals = entry.indexOf(u'=');
        const QString path = QDir(root).filePath(entry.left(equals));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry.sliced(equals + 1).toUtf8());
    }
}

// Paths below root; one that begins with "=" is taken as it stands after it.
QList<QByteArray> pathsIn(const QString &root, const QStringList &names)
{
    // "=" on its own gives an empty path and "=bare" gives the relative "bare". Every other name
    // becomes an absolute path below root, as local 8-bit bytes.
    QList<QByteArray> paths;
    for (const QString &name : names)
        paths.append(QFile::encodeName(name.startsWith(u'=') ? name.sliced(1)
                                                             : QDir(root).filePath(name)));
    return paths;
}

// Runs the lines against the rows to the end, as the window does.
RenameRun runToEnd(const QList<QByteArray> &rows, const QList<QByteArray> &lines)
{
    // Steps until atEnd() and returns the run by value, so its counts and failures can be read
    // once it has finished.
    RenameRun run(rows, lines);
    while (!run.atEnd())
        run.step();
    return run;
}

} // namespace

class TestRenameRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void forceDirectories_data();
    void forceDirectories();
    void run_data();
    void run();
    void secondRunFindsNothing();
    void targetThatAppearsBeforeTheMoveIsKept();
    void moveAcrossFileSystems();
    void oldPathsInTableOrder();
    void countsText();
    void failuresWithTheirReasons_data();
    void failuresWithTheirReasons();
    void failureTextsListTheFirstHundred();
    void linesBeyondThePathLimitMakeNoFolders_data();
    void linesBeyondThePathLimitMakeNoFolders();
    void longPathForcedInMemoryOfItsLength();

private:
    // The working folder at start. Tests that resolve relative paths against a temporary folder
    // set it back, so that the working folder does not stay inside a folder that is removed when
    // the test ends.
    QString m_oldCurrent;
};

void TestRenameRun::initTestCase()
{
    m_oldCurrent = QDir::currentPath();
}

void TestRenameRun::cleanupTestCase()
{
    QDir::setCurrent(m_oldCurrent);
}

void TestRenameRun::forceDirectories_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("dir"); // below the test folder unless it begins with "="
    QTest::addColumn<QString>("result"); // "true", "false" or "throws"
    QTest::addColumn<QStringList>("after");
    const QStringList none;
    QTest::newRow("missing folders made top-down")
            << none << u"a/bb/ccc/"_s << u"true"_s
            << QStringList {u"a/"_s, u"a/bb/"_s, u"a/bb/ccc/"_s};
    QTest::newRow("without a trailing separator")
            << none << u"a/bb"_s << u"true"_s << QStringList {u"a/"_s, u"a/bb/"_s};
    QTest::newRow("existing folder")
            << QStringList {u"a/"_s} << u"a/"_s << u"true"_s << QStringList {u"a/"_s};
    QTest::newRow("a file in the way") << QStringList {u"file=x"_s} << u"file/sub/"_s << u"false"_s
                                       << QStringList {u"file=x"_s};
    // "=" gives an empty path, which is expected to throw rather than return false.
    QTest::newRow("empty") << none << u"="_s << u"throws"_s << none;
    QTest::newRow("the root stands for itself") << none << u"=/"_s << u"true"_s << none;
    // Relative paths are resolved against the current folder, the test folder here.
    QTest::newRow("relative, first missing name of 3 or more")
            << none << u"=abc/def/"_s << u"throws"_s << none;
    // Set against the row above: a relative path whose first missing name has two characters is
    // made, while one with three or more throws.
    QTest::newRow("relative, first missing name of 2")
            << none << u"=ab/def/"_s << u"true"_s << QStringList {u"ab/"_s, u"ab/def/"_s};
    QTest::newRow("relative below an existing folder")
            << QStringList {u"abc/"_s} << u"=abc/def/"_s << u"true"_s
            << QStringList {u"abc/"_s, u"abc/def/"_s};
}

// The working folder is set to the test folder so that "=" rows with relative paths resolve there.
// It is restored before the compares, and an AppError counts as the outcome "throws" only when it
// carries the expected message.
void TestRenameRun::forceDirectories()
{
    QFETCH(QStringList, before);
    QFETCH(QString, dir);
    QFETCH(QString, result);
    QFETCH(QStringList, after);
    QTemporaryDir root;
    makeTree(root.path(), before);
    QVERIFY(QDir::setCurrent(root.path()));
    QString outcome;
    try {
        outcome = RenameFolders::ForceDirectories(pathsIn(root.path(), {dir}).constFirst())
                ? u"true"_s
                : u"false"_s;
    } catch (const AppError &error) {
        QCOMPARE(error.message(), u"Unable to create directory"_s);
        outcome = u"throws"_s;
    }
    QDir::setCurrent(m_oldCurrent);
    QCOMPARE(outcome, result);
    QCOMPARE(treeOf(root.path()), after);
}

// Row i is the old path paired with line i, the new path. "renamed" is the expected count of
// moves, and "after" is the whole tree once the run ends.
void TestRenameRun::run_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("renamed");
    QTest::addColumn<QStringList>("after");
    const QStringList three {u"src/1=one"_s, u"src/2=two"_s, u"src/3=three"_s, u"dst/"_s};
    const QStringList rows {u"src/1"_s, u"src/2"_s, u"src/3"_s};
    const QStringList untouched {u"dst/"_s, u"src/"_s, u"src/1=one"_s, u"src/2=two"_s,
                                 u"src/3=three"_s};

    QTest::newRow("three moves") << three << rows
                                 << QStringList {u"dst/1"_s, u"dst/2"_s, u"dst/3"_s} << 3
                                 << QStringList {u"dst/"_s, u"dst/1=one"_s, u"dst/2=two"_s,
                                                 u"dst/3=three"_s, u"src/"_s};
    // The existing dst/2 keeps its content, and src/2 stays where it was, so only 2 of the 3 lines
    // rename.
    QTest::newRow("a target that exists is left alone")
            << (three + QStringList {u"dst/2=kept"_s}) << rows
            << QStringList {u"dst/1"_s, u"dst/2"_s, u"dst/3"_s} << 2
            << QStringList {u"dst/"_s,        u"dst/1=one"_s, u"dst/2=kept"_s,
                            u"dst/3=three"_s, u"src/"_s,      u"src/2=two"_s};
    QTest::newRow("missing folders are made")
            << three << rows << QStringList {u"new/a/1"_s, u"new/b/c/2"_s} << 2
            << QStringList {u"dst/"_s,          u"new/"_s,   u"new/a/"_s,
                            u"new/a/1=one"_s,   u"new/b/"_s, u"new/b/c/"_s,
                            u"new/b/c/2=two"_s, u"src/"_s,   u"src/3=three"_s};
    QTest::newRow("an empty line keeps the pairing")
            << three << rows << QStringList {u"dst/1"_s, u"="_s, u"dst/3"_s} << 2
            << QStringList {u"dst/"_s, u"dst/1=one"_s, u"dst/3=three"_s, u"src/"_s, u"src/2=two"_s};
    // Even with the working folder at the test folder, neither the bare name nor the relative path
    // moves its row.
    QTest::newRow("a bare name and a relative path move nothing")
            << three << rows << QStringList {u"=bare"_s, u"=rel/x"_s, u"dst/3"_s} << 1
            << QStringList {u"dst/"_s, u"dst/3=three"_s, u"src/"_s, u"src/1=one"_s, u"src/2=two"_s};
    // The first row has no path, yet new/x/ is still made for its line, while nothing is moved
    // there.
    QTest::newRow("a row without a path: its folders are made all the same")
            << three << QStringList {u"="_s, u"src/2"_s} << QStringList {u"new/x/1"_s, u"dst/2"_s}
            << 1 << QStringList {u"dst/"_s, u"dst/2=two"_s, u"new/"_s,       u"new/x/"_s,
                                 u"src/"_s, u"src/1=one"_s, u"src/3=three"_s};
    QTest::newRow("fewer lines than rows")
            << three << rows << QStringList {u"dst/1"_s} << 1
            << QStringList {u"dst/"_s, u"dst/1=one"_s, u"src/"_s, u"src/2=two"_s, u"src/3=three"_s};
    // Lines with no row make no folders: neither more/a nor more/b appears.
    QTest::newRow("lines beyond the last row touch nothing")
            << three << QStringList {u"src/1"_s}
            << QStringList {u"dst/1"_s, u"more/a/2"_s, u"more/b/3"_s} << 1
            << QStringList {u"dst/"_s, u"dst/1=one"_s, u"src/"_s, u"src/2=two"_s, u"src/3=three"_s};
    QTest::newRow("an empty table")
            << three << QStringList {} << QStringList {u"new/a/1"_s} << 0 << untouched;
    // Once src has moved, the rows src/1 and src/2 no longer exist, so both fail. Their files
    // arrive with the folder under moved/, and the count is 1.
    QTest::newRow("a folder moved before its content")
            << three << QStringList {u"src"_s, u"src/1"_s, u"src/2"_s}
            << QStringList {u"moved"_s, u"dst/1"_s, u"dst/2"_s} << 1
            << QStringList {u"dst/"_s, u"moved/"_s, u"moved/1=one"_s, u"moved/2=two"_s,
                            u"moved/3=three"_s};
    QTest::newRow("a line naming the row's own path")
            << three << rows << QStringList {u"src/1"_s} << 0 << untouched;
}

// Every line is counted once, either as renamed or as an error, and linesDone reaches the number
// of lines.
void TestRenameRun::run()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, lines);
    QFETCH(int, renamed);
    QFETCH(QStringList, after);
    QTemporaryDir root;
    makeTree(root.path(), before);
    QVERIFY(QDir::setCurrent(root.path()));
    const RenameRun run = runToEnd(pathsIn(root.path(), rows), pathsIn(root.path(), lines));
    QDir::setCurrent(m_oldCurrent);
    QCOMPARE(run.renamed(), renamed);
    QCOMPARE(run.renamed() + run.errors(), lines.size());
    QCOMPARE(run.linesDone(), lines.size());
    QCOMPARE(treeOf(root.path()), after);
}

// The first run moved both files away, so the same pairs fail again on the second run: 0 renamed,
// 2 errors, and the tree is unchanged.
void TestRenameRun::secondRunFindsNothing()
{
    QTemporaryDir root;
    makeTree(root.path(), {u"src/1=one"_s, u"src/2=two"_s});
    const QList<QByteArray> rows = pathsIn(root.path(), {u"src/1"_s, u"src/2"_s});
    const QList<QByteArray> lines = pathsIn(root.path(), {u"dst/1"_s, u"dst/2"_s});
    QCOMPARE(runToEnd(rows, lines).renamed(), 2);
    const QStringList moved = treeOf(root.path());
    const RenameRun second = runToEnd(rows, lines);
    QCOMPARE(second.renamed(), 0);
    QCOMPARE(second.errors(), 2);
    QCOMPARE(treeOf(root.path()), moved);
}

// The hook receives each new path after its folders are made and before its move. Whatever appears
// there in that gap is kept and counted as an error.
void TestRenameRun::targetThatAppearsBeforeTheMoveIsKept()
{
    QTemporaryDir root;
    makeTree(root.path(), {u"src/1=one"_s, u"src/2=two"_s, u"src/3=three"_s});
    RenameRun run(pathsIn(root.path(), {u"src/1"_s, u"src/2"_s, u"src/3"_s}),
                  pathsIn(root.path(), {u"new/1"_s, u"new/2"_s, u"new/3"_s}));
    // Another program puts a file, then an empty folder, where the second and third line go,
    // once their folders exist.
    run.setBeforeMove([&](const QByteArray &newPath) {
        if (newPath.endsWith("/2"))
            makeTree(root.path(), {u"new/2=theirs"_s});
        if (newPath.endsWith("/3"))
            makeTree(root.path(), {u"new/3/"_s});
    });
    while (!run.atEnd())
        run.step();
    QCOMPARE(run.renamed(), 1);
    QCOMPARE(run.errors(), 2);
    QCOMPARE(treeOf(root.path()),
             (QStringList {u"new/"_s, u"new/1=one"_s, u"new/2=theirs"_s, u"new/3/"_s, u"src/"_s,
                           u"src/2=two"_s, u"src/3=three"_s}));
}

// A 1 MiB file system is mounted elsewhere, and the test is skipped with the reason it gives when
// that fails. The file crosses over, while the folder fails and stays in place with its content.
void TestRenameRun::moveAcrossFileSystems()
{
    SmallFileSystem other(1024 * 1024);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir root;
    makeTree(root.path(), {u"src/1=one"_s, u"src/folder/inner=x"_s});
    const RenameRun run = runToEnd(pathsIn(root.path(), {u"src/1"_s, u"src/folder"_s}),
                                   pathsIn(other.path(), {u"new/1"_s, u"new/folder"_s}));
    QCOMPARE(run.renamed(), 1);
    QCOMPARE(run.errors(), 1);
    QCOMPARE(treeOf(other.path()), (QStringList {u"new/"_s, u"new/1=one"_s}));
    QCOMPARE(treeOf(root.path()),
             (QStringList {u"src/"_s, u"src/folder/"_s, u"src/folder/inner=x"_s}));
}

// The second record has no path and comes out as an empty path, which keeps its place in the
// order.
void TestRenameRun::oldPathsInTableOrder()
{
    TdxMemData table;
    table.open();
    table.insertRecord(1, u"/b"_s, 32);
    table.insertRecord(2, std::nullopt, std::nullopt);
    table.insertRecord(3, QString::fromUtf8("/\xC3\xA9"), 32);
    table.last();
    // Each went in above the one before; the cursor plays no part.
    QCOMPARE(RenameRun::oldPathsOf(table), (QList<QByteArray> {"/\xC3\xA9", "", "/b"}));
}

// The one row names a file that does not exist and the second line has no row, so both steps count
// as errors and none as renamed.
void TestRenameRun::countsText()
{
    RenameRun run({"/nothing/here"}, {"/x/y", "/x/z"});
    QCOMPARE(run.countsText(), u"Renamed: 0 - Errors: 0"_s);
    run.step();
    run.step();
    QCOMPARE(run.countsText(), u"Renamed: 0 - Errors: 2"_s);
}

void TestRenameRun::failuresWithTheirReasons_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("lines");
    // "line|new path as in lines|reason", in line order.
    QTest::addColumn<QStringList>("failures");
    const QStringList three {u"src/1=one"_s, u"src/2=two"_s, u"src/3=three"_s, u"dst/"_s};
    const QStringList rows {u"src/1"_s, u"src/2"_s, u"src/3"_s};
    QTest::newRow("none") << three << rows << QStringList {u"dst/1"_s, u"dst/2"_s}
                          << QStringList {};
    QTest::newRow("a target that exists") << (three + QStringList {u"dst/2=kept"_s}) << rows
                                          << QStringList {u"dst/1"_s, u"dst/2"_s, u"dst/3"_s}
                                          << QStringList {u"2|dst/2|File exists"_s};
    QTest::newRow("a row whose file is gone")
            << three << QStringList {u"src/1"_s, u"src/gone"_s, u"src/3"_s}
            << QStringList {u"dst/1"_s, u"dst/2"_s, u"dst/3"_s}
            << QStringList {u"2|dst/2|No such file or directory"_s};
    QTest::newRow("a file where a folder is to be made")
            << (three + QStringList {u"file=x"_s}) << rows << QStringList {u"file/sub/1"_s}
            << QStringList {u"1|file/sub/1|Not a directory"_s};
    // An empty line and a bare name have no folder part, so both fail with "Unable to create
    // directory".
    QTest::newRow("an empty line and a bare name: no directory part")
            << three << rows << QStringList {u"="_s, u"dst/2"_s, u"=bare"_s}
            << QStringList {u"1|=|Unable to create directory"_s,
                            u"3|=bare|Unable to create directory"_s};
    QTest::newRow("lines beyond the last row")
            << three << QStringList {u"src/1"_s}
            << QStringList {u"dst/1"_s, u"more/2"_s, u"src/1"_s}
            << QStringList {u"2|more/2|No row for this line"_s, u"3|src/1|No row for this line"_s};
    // Moving src/2 onto itself is reported as "File exists".
    QTest::newRow("a line naming the row's own path")
            << three << rows << QStringList {u"dst/1"_s, u"src/2"_s}
            << QStringList {u"2|src/2|File exists"_s};
}

// failure.line is 1-based, so line - 1 indexes both the raw paths and the written lines. value()
// gives an empty entry instead of failing when the index is out of range.
void TestRenameRun::failuresWithTheirReasons()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, failures);
    QTemporaryDir root;
    makeTree(root.path(), before);
    const RenameRun run = runToEnd(pathsIn(root.path(), rows), pathsIn(root.path(), lines));
    QStringList recorded;
    const QList<QByteArray> linePaths = pathsIn(root.path(), lines);
    for (const RenameRun::Failure &failure : run.failures()) {
        QCOMPARE(failure.newPath, linePaths.value(failure.line - 1));
        recorded.append(u"%1|%2|%3"_s.arg(QString::number(failure.line),
                                          lines.value(failure.line - 1), failure.reason));
    }
    QCOMPARE(recorded, failures);
    QCOMPARE(run.errors(), failures.size());
    // With fewer than 100 failures there is one text per failure and no closing "more" line.
    QCOMPARE(run.failureTexts().size(), failures.size());
}

// At most 100 failures are kept. The texts show those 100 and, once there are more errors, a
// closing "... and N more". For 112 lines this gives 112 errors, 100 failures and 101 texts, the
// last one "... and 12 more".
void TestRenameRun::failureTextsListTheFirstHundred()
{
    // No rows: every line fails, and touches nothing. The first path holds a byte that is not
    // UTF-8 and an "%1" that must stay as it is.
    QList<QByteArray> lines {"/x/caf\xE9 %1"};
    for (int i = 2; i <= 112; ++i)
        lines.append("/x/" + QByteArray::number(i));
    RenameRun run({}, lines);
    for (int i = 0; i < 100; ++i)
        run.step();
    QCOMPARE(run.failures().size(), 100);
    QStringList texts = run.failureTexts();
    QCOMPARE(texts.size(), 100);
    // In the text the byte that is not UTF-8 is shown as U+FFFD and "%1" stays as written, while
    // newPath keeps the raw byte.
    QCOMPARE(texts.constFirst(), u"Line 1, \"/x/caf\uFFFD %1\": No row for this line"_s);
    QCOMPARE(texts.constLast(), u"Line 100, \"/x/100\": No row for this line"_s);
    QCOMPARE(run.failures().constFirst().newPath, QByteArray("/x/caf\xE9 %1"));

    // The 101st failure is counted but not kept, so a closing "... and 1 more" appears.
    run.step();
    QCOMPARE(run.failureTexts().constLast(), u"... and 1 more"_s);
    while (!run.atEnd())
        run.step();
    texts = run.failureTexts();
    QCOMPARE(run.errors(), 112);
    QCOMPARE(run.failures().size(), 100);
    QCOMPARE(run.failures().constLast().line, 100);
    QCOMPARE(texts.size(), 101);
    QCOMPARE(texts.at(99), u"Line 100, \"/x/100\": No row for this line"_s);
    QCOMPARE(texts.constLast(), u"... and 12 more"_s);
}

void TestRenameRun::linesBeyondThePathLimitMakeNoFolders_data()
{
    QTest::addColumn<QString>("folders"); // below the test folder
    QTest::addColumn<int>("length"); // of the whole line, its name filled with "x"
    QTest::addColumn<bool>("moved");
    // Sixteen names of 250 bytes, each followed by '/', add 4016 bytes after "new/", so the filled
    // name takes the rest of the 4095 bytes.
    const QString deep = u"new/"_s + (QString(250, u'y') + u'/').repeated(16);
    // 4095 bytes is the longest line accepted. At 4096 the line is over the limit, and its folders
    // are not made.
    QTest::newRow("the longest path: its folders made, the file moved") << deep << 4095 << true;
    QTest::newRow("one byte beyond the limit") << deep << 4096 << false;
    QTest::newRow("a long name in a missing folder") << u"new/"_s << 10000 << false;
    QTest::newRow("missing folders beyond the limit")
            << u"new/"_s + u"abc/"_s.repeated(2000) << 9000 << false;
}

// A line longer than the system takes is an error of its own: no folder is made for it, its
// file stays, and the next line still goes with the next row.
void TestRenameRun::linesBeyondThePathLimitMakeNoFolders()
{
    QFETCH(QString, folders);
    QFETCH(int, length);
    QFETCH(bool, moved);
    QTemporaryDir root;
    makeTree(root.path(), {u"src/1=one"_s, u"src/2=two"_s});
    const QByteArray start = pathsIn(root.path(), {folders}).constFirst();
    // A name takes 255 bytes at most.
    const qsizetype fill = length - start.size();
    // The filled name must be at least one byte long. A line that is to be moved also needs a name
    // of 255 bytes or fewer, since that is the most a name can take.
    if (fill < 1 || (moved && fill > 255))
        QSKIP("the temporary folder's path does not fit the line");
    const QByteArray line = start + QByteArray(fill, 'x');
    // As the window gets them: through the list.
    const QList<QByteArray> lines =
            RenameList::decode(line + "\n" + pathsIn(root.path(), {u"dst/2"_s}).constFirst());
    const RenameRun run = runToEnd(pathsIn(root.path(), {u"src/1"_s, u"src/2"_s}), lines);
    QCOMPARE(run.renamed(), moved ? 2 : 1);
    QCOMPARE(run.errors(), moved ? 0 : 1);
    if (moved) {
        QCOMPARE(contentOf(QFile::decodeName(line)), QByteArray("one"));
        return;
    }
    // Nothing was made under new/: only src/1 stays, and dst/2 still received src/2.
    QCOMPARE(treeOf(root.path()),
             (QStringList {u"dst/"_s, u"dst/2=two"_s, u"src/"_s, u"src/1=one"_s}));
}

// Forcing a path of 100,000 levels takes time and memory in proportion to its length, with the
// results the rules give: every level within the system's limit made, top-down, and false, as
// the rest cannot be. A copy of the path per level took 5.8 GB here.
void TestRenameRun::longPathForcedInMemoryOfItsLength()
{
    if (!ResidentGrowth::Measurable)
        QSKIP("AddressSanitizer keeps freed memory aside; the peak means nothing there");
    QTemporaryDir root;
    // Below existing folders of long names, so that few levels fit within the limit: each one
    // made is a write to the disk.
    const QByteArray top = QFile::encodeName(root.path());
    // Adds as many "/" plus 200 'p' names, of 201 bytes each, as fit below 3845 bytes. With a
    // 20-byte top this is 19 names, so base is 3839 bytes and 256 bytes are left, enough for 128
    // levels of "/a".
    const QByteArray base = top + ("/" + QByteArray(200, 'p')).repeated((3845 - top.size()) / 201);
    QVERIFY(QDir().mkpath(QFile::decodeName(base)));
    // 100,000 levels of "/a" add 200,000 bytes after base, far beyond the limit.
    const QByteArray dir = base + QByteArray("/a").repeated(100000);
    // The measured block may grow by up to 256 MiB. A negative result means that the measure
    // failed.
    const qint64 growth = ResidentGrowth::of(
            [&] {
                // Seen by the parent as a failed measure.
                if (RenameFolders::ForceDirectories(dir))
                    ::_exit(2);
            },
            qint64(256) << 20);
    QVERIFY2(growth >= 0, "the child failed (short of memory?) or said the path exists");
    // The path and a margin for the pages of code and data the child touches first.
    QVERIFY2(growth <= 4 * dir.size() + (16 << 20), qPrintable(u"%1 MB"_s.arg(growth >> 20)));

    // The deepest level within the limit, and nothing else than the levels above it.
    const qsizetype deepest = base.size() + (4095 - base.size()) / 2 * 2;
    QVERIFY(QFileInfo(QFile::decodeName(dir.first(deepest))).isDir());
    // Each level made is one "/a" of two bytes, so the tree below base holds exactly (deepest -
    // base.size()) / 2 folders, 128 in the example above.
    QCOMPARE(treeOf(QFile::decodeName(base)).size(), (deepest - base.size()) / 2);
}

QTEST_GUILESS_MAIN(TestRenameRun)
#include "tst_renamerun.moc"
