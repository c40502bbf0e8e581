// Start-up with a list file: the rows come back in file order, the tree is rebuilt, the last
// row is current; errors show before the window and the window still opens.
#include "DropEvents.h"
#include "FormFixture.h"
#include "Unprivileged.h"
#include "collect/FolderTree.h"
#include "grid/GridDataController.h"
#include "list/ListFileFormat.h"
#include "list/TdxMemData.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Reads the file name of every table row in table order, so tests can compare it with the order
// the list file was written in.
QStringList tableNames(TForm1 *form)
{
    QStringList result;
    form->table()->rows().forEach(
            [&](ListRow *row) { result.append(TdxMemData::fileNameText(row)); });
    return result;
}

// Flattens the tree depth first into one line per node, indented two spaces per level, so a whole
// tree can be compared as a string list; the node passed in gives the first line.
QStringList treeLines(const FolderNode *node, int depth = 0)
{
    // For example, a node named "data" at depth 2 gives the line "    data".
    QStringList lines {QString(depth * 2, QLatin1Char(' ')) + node->text()};
    for (int i = 0; i < node->childCount(); ++i)
        lines += treeLines(node->child(i), depth + 1);
    return lines;
}

// Builds a list file from the given paths with SaveToBinaryFile, each row with attributes 32, so
// that a form started on it should list the paths in the given order.
void writeListFile(const QString &path, const QStringList &paths)
{
    // The table must be open before records can be inserted.
    TdxMemData table;
    table.open();
    // Inserting each above the last gives the reverse; insert in reverse to keep the order.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it)
        table.insertRecord(table.recordCount() + 1, *it, 32);
    table.SaveToBinaryFile(path);
}

} // namespace

// Each slot sets up its own fixture, prepares the program folder's list file before the form
// exists where it needs one, and then checks what the started form shows.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listComesBackWithItsTree();
    void treeHoldsTheFoldersOfEveryRow();
    void entriesAfterAStartGoAboveTheLastLoadedRow();
    void rowWithoutANameIsInViewAfterStart();
    void aFolderAtTheListFilePathIsNoListFile();
    void malformedListFileShowsTheErrorAndOpensEmpty();
    void unreadableListFileLeavesTheListInactive();
    void unfinishedListFileIsReportedAndKeptUntilTheNextDrop_data();
    void unfinishedListFileIsReportedAndKeptUntilTheNextDrop();
    void restartBringsBackWhatWasSaved();
};

// Three paths under two top folders: after start-up the table keeps file order, the last row is
// current in the table and focused in the grid, and no dialog has shown.
void TestStartup::listComesBackWithItsTree()
{
    // With false the form only starts at create(), which lets the list file be written first.
    FormFixture f(false);
    writeListFile(f.filePath(QStringLiteral("Tamberlink.dat")),
                  {QStringLiteral("/data/c.txt"), QStringLiteral("/data/sub/b.txt"),
                   QStringLiteral("/home/a.txt")});
    TForm1 *form = f.create();
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(tableNames(form),
             QStringList({QStringLiteral("/data/c.txt"), QStringLiteral("/data/sub/b.txt"),
                          QStringLiteral("/home/a.txt")}));
    // Index 2 is the third and last row, the same in the table and in the grid.
    QCOMPARE(form->table()->currentIndex(), 2);
    QCOMPARE(form->gridController()->focusedIndex(), 2);
    // The folders nest under a "/" node below the root, in the order their rows come; "sub" sits
    // under "data" because its row's path goes through it.
    QCOMPARE(treeLines(form->folderTree()->root()),
             QStringList({QStringLiteral("Tamberlink"), QStringLiteral("  /"),
                          QStringLiteral("    data"), QStringLiteral("      sub"),
                          QStringLiteral("    home")}));
    // Only the start of the totals panel is fixed here; the selected count is left unchecked.
    QVERIFY(f.panel(0).startsWith(QStringLiteral("Total In View: 3   Selected: ")));
    QCOMPARE(f.panel(2), QStringLiteral("v0.0.0.2"));
}

// Rows of one folder in a row, a folder coming back after others, folders that begin alike,
// names without a separator and a name that is a folder's own text: the tree after a start is
// the one every row's path gives, in the same order.
void TestStartup::treeHoldsTheFoldersOfEveryRow()
{
    const QStringList paths {QStringLiteral("/data/a.txt"),      QStringLiteral("/data/b.txt"),
                             QStringLiteral("/data/sub/c.txt"),  QStringLiteral("/data/d.txt"),
                             QStringLiteral("/database/e.txt"),  QStringLiteral("/data/sub/f.txt"),
                             QStringLiteral("plain name"),       QStringLiteral("/data/sub"),
                             QStringLiteral("/data/sub/"),       QStringLiteral("/Data/g.txt"),
                             QStringLiteral("relative/h.txt"),   QStringLiteral("relative/i.txt"),
                             QStringLiteral("/data/sub//j.txt"), QStringLiteral("/x/y/z/k.txt")};
    // The paths mix repeated folders, look-alike prefixes, differing letter case, names without a
    // separator and doubled or trailing separators.
    FormFixture f(false);
    writeListFile(f.filePath(QStringLiteral("Tamberlink.dat")), paths);
    TForm1 *form = f.create();
    // The expected tree is built straight from the same paths, in row order, with the platform's
    // separator.
    FolderTree expected(FolderTree::nativeSeparator());
    for (const QString &path : paths)
        expected.AddToTree(path);
    // Dropping the first line leaves the root's own text out of the comparison, so only the
    // folders below it must match.
    QCOMPARE(treeLines(form->folderTree()->root()).mid(1), treeLines(expected.root()).mid(1));
    // The node counts must match as well as the drawn lines.
    QCOMPARE(form->folderTree()->nodeCount(), expected.nodeCount());
}

void TestStartup::entriesAfterAStartGoAboveTheLastLoadedRow()
{
    FormFixture f(false);
    writeListFile(f.filePath(QStringLiteral("Tamberlink.dat")),
                  {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")});
    TForm1 *form = f.create();
    // D lands between B and A, that is above the row that was current after start-up, and takes
    // recId 4, one past the three loaded rows.
    form->table()->insertRecord(form->table()->recordCount() + 1, QStringLiteral("D"), 32);
    QCOMPARE(tableNames(form),
             QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D"),
                          QStringLiteral("A")}));
    QCOMPARE(form->table()->currentRow()->recId, 4);
}

void TestStartup::rowWithoutANameIsInViewAfterStart()
{
    // Four rows, the second without a name: the match-all filter of the start shows them all.
    FormFixture f(false);
    // Copies a prepared list file of four rows from the test data folder into the place the form
    // reads at start-up.
    QVERIFY(QFile::copy(QStringLiteral(TAMBERLINK_TEST_DATA "/listfile/v1_91.dat"),
                        f.filePath(QStringLiteral("Tamberlink.dat"))));
    TForm1 *form = f.create();
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(form->table()->recordCount(), 4);
    // Row index 1 is the second row, the one stored without a name.
    QVERIFY(!form->table()->rowAt(1)->hasFileName);
    // The grid shows all four rows, the nameless one included.
    QCOMPARE(form->gridController()->rowCount(), 4);
    QVERIFY(f.panel(0).startsWith(QStringLiteral("Total In View: 4   Selected: ")));
}

void TestStartup::aFolderAtTheListFilePathIsNoListFile()
{
    FormFixture f(false);
    // A directory takes the list file's name, so start-up finds no file to read: no dialog, and
    // the table is never opened.
    QVERIFY(QDir(f.programDir()).mkdir(QStringLiteral("Tamberlink.dat")));
    TForm1 *form = f.create();
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(!form->table()->active());
}

void TestStartup::malformedListFileShowsTheErrorAndOpensEmpty()
{
    FormFixture f(false);
    // A descriptor whose name is 256 bytes long.
    QByteArray bytes("Ver");
    const double version = 1.91;
    // The double's eight raw bytes go into the file in host byte order.
    bytes.append(reinterpret_cast<const char *>(&version), 8);
    bytes.append("\x01\x00\x00\x00", 4); // one descriptor
    bytes.append("\x00\x04\x00\x00\x01\x00", 6); // size 1024, type 1
    bytes.append("\x01\x01", 2); // name length 257
    // The name's own bytes follow its length.
    bytes.append(QByteArray(257, 'n'));
    QFile file(f.filePath(QStringLiteral("Tamberlink.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TForm1 *form = f.create();
    // Exactly one error dialog shows, with the captioned message checked below.
    QCOMPARE(f.dialogs.errors(), QStringList {QStringLiteral("The data is incorrect.")});
    QCOMPARE(f.dialogs.shown.constFirst().caption, QStringLiteral("Tamberlink"));
    // Unlike the unreadable case, the table is opened even though loading failed, and holds no
    // rows.
    QVERIFY(form->table()->active());
    QCOMPARE(form->table()->recordCount(), 0);
    QCOMPARE(form->folderTree()->root()->childCount(), 0);
    // The totals panel stays empty while the version panel is still filled, so the version is set
    // before the step that failed.
    QCOMPARE(f.panel(0), QString()); // the rest of the start-up was skipped
    QCOMPARE(f.panel(2), QStringLiteral("v0.0.0.2"));
}

void TestStartup::unreadableListFileLeavesTheListInactive()
{
    FormFixture f(false);
    const QString path = f.filePath(QStringLiteral("Tamberlink.dat"));
    writeListFile(path, {QStringLiteral("/a")});
    // The program folder stays readable and enterable for everyone, so an ordinary user can reach
    // the list file, while the file itself gets no permissions at all.
    QFile::setPermissions(f.programDir(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                  | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(path, QFile::Permissions());
    TForm1 *form = nullptr;
    {
        // The ordinary user's ids hold only for the form's creation; the block ends before the
        // checks, and the test is skipped where the ids cannot be taken.
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot take an ordinary user's ids here");
        form = f.create();
    }
    // The message names the path in native separators.
    QCOMPARE(f.dialogs.errors(),
             QStringList {QStringLiteral("Cannot open file \"%1\". Permission denied.")
                                  .arg(QDir::toNativeSeparators(path))});
    // A file that cannot be opened leaves the table inactive and the totals panel empty.
    QVERIFY(!form->table()->active());
    QCOMPARE(f.panel(0), QString());
}

void TestStartup::unfinishedListFileIsReportedAndKeptUntilTheNextDrop_data()
{
    // A list file a save in place did not finish (it begins with the mark), or that ends inside
    // a record, and the rows that can be read of it.
    QTest::addColumn<bool>("marked");
    // cutBytes is how many bytes are chopped off the end of the written file; rows is how many
    // rows start-up should recover.
    QTest::addColumn<int>("cutBytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    // Each expected message begins with this sentence.
    const QString first =
            QStringLiteral("The list was not completely saved when the program last ended. ");
    // The mark replaces the file's start and nothing is cut, so all three records can still be
    // read.
    QTest::newRow("marked, whole")
            << true << 0 << 3
            << first + QStringLiteral("3 rows were recovered; they are saved with the next drop.");
    // Two bytes off the end cut into the third record, so two rows remain.
    QTest::newRow("marked, last record cut")
            << true << 2 << 2
            << first + QStringLiteral("2 rows were recovered; they are saved with the next drop.");
    // Unmarked, 2 + 18 = 20 bytes go: the whole third record and 2 bytes of the second, leaving
    // one row; the message is the same as for a marked file, in the singular.
    QTest::newRow("cut after the first record")
            << false << 2 + 18 << 1
            << first + QStringLiteral("1 row was recovered; it is saved with the next drop.");
    // 3 * 18 + 30 = 84 bytes take all three records and 30 bytes before them, so the cut falls in
    // the header and no row is read.
    QTest::newRow("marked, cut in the header")
            << true << 3 * 18 + 30 << 0 << first + QStringLiteral("No row could be recovered.");
}

void TestStartup::unfinishedListFileIsReportedAndKeptUntilTheNextDrop()
{
    QFETCH(bool, marked);
    QFETCH(int, cutBytes);
    QFETCH(int, rows);
    QFETCH(QString, message);

    FormFixture f(false);
    const QString path = f.filePath(QStringLiteral("Tamberlink.dat"));
    // Three records of 18 bytes each: flag, length, "/d/N.txt", flag, attributes.
    writeListFile(
            path,
            {QStringLiteral("/d/1.txt"), QStringLiteral("/d/2.txt"), QStringLiteral("/d/3.txt")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The mark takes the place of the file's first three bytes.
    if (marked)
        bytes.replace(0, 3, ListFileFormat::UnfinishedMark);
    // chop(0) leaves the file whole.
    bytes.chop(cutBytes);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    TForm1 *form = f.create();
    // The one dialog carries the message, and its details name the file in native separators.
    QCOMPARE(f.dialogs.errors(), QStringList {message});
    QCOMPARE(f.dialogs.shown.constFirst().details, QDir::toNativeSeparators(path));
    QCOMPARE(form->table()->recordCount(), rows);
    // first(rows) keeps the leading names: the rows recovered are the first ones in file order.
    QCOMPARE(tableNames(form),
             QStringList({QStringLiteral("/d/1.txt"), QStringLiteral("/d/2.txt"),
                          QStringLiteral("/d/3.txt")})
                     .first(rows));
    QCOMPARE(f.panel(0).startsWith(QStringLiteral("Total In View: %1 ").arg(rows)), true);

    // The file stays as it is, also over a restart, until a drop writes the list.
    f.destroy();
    f.dialogs.shown.clear();
    form = f.create();
    QCOMPARE(f.dialogs.errors(), QStringList {message});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    file.close();

    // The spy must exist before the drop so it catches the save.
    QSignalSpy listSaved(form, &TForm1::listFileSaved);
    sendDrop(form, {f.filePath(QStringLiteral("new.txt"))});
    // The save is waited for because it comes through the event loop, not within sendDrop.
    QTRY_COMPARE(listSaved.count(), 1);
    TdxMemData saved;
    // Read back directly, the file now loads whole and holds the recovered rows plus the dropped
    // entry.
    QCOMPARE(saved.LoadFromBinaryFile(path), ListFileFormat::ReadEnd::Whole);
    QCOMPARE(saved.recordCount(), rows + 1);
    f.destroy();
    f.dialogs.shown.clear();
    f.create();
    // After that save a new start shows no dialog.
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestStartup::restartBringsBackWhatWasSaved()
{
    // The default fixture gives a form at once, on an empty program folder.
    FormFixture f;
    TForm1 *form = f.form();
    // The table is opened before rows are inserted into it.
    form->table()->open();
    for (const char *path : {"/x/1", "/x/2", "/y/3"})
        form->table()->insertRecord(form->table()->recordCount() + 1, QString::fromLatin1(path),
                                    32);
    // The rows are written out explicitly; destroy() and create() then read them back as a restart
    // would.
    form->SaveListFile();
    const QStringList before = tableNames(form);
    f.destroy();
    form = f.create();
    QCOMPARE(tableNames(form), before);
    // The tree is rebuilt in table order, newest entry first.
    QCOMPARE(treeLines(form->folderTree()->root()),
             QStringList({QStringLiteral("Tamberlink"), QStringLiteral("  /"),
                          QStringLiteral("    y"), QStringLiteral("    x")}));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
