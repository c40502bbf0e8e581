// Drop intake on the real window: drops become entries (with folder content on request), the
// list file is written once per drop, and drops, clicks and Clear nest inside a running drop.
#include "DropEvents.h"
#include "FormFixture.h"
#include "collect/DropHandle.h"
#include "collect/FolderTree.h"
#include "grid/GridDataController.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"
#include "window/TStatusBar.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Entries in the order they were taken in: each new row goes above the one before it, so
// that is the table order reversed while nobody moves the current row.
QStringList intakeOrder(TForm1 *form)
{
    QStringList names;
    // Prepending undoes the newest-first table order: one, two, three dropped in that order read
    // three, two, one in the table and come back as one, two, three, the order threeFilesOptionOff
    // compares with the dropped list.
    form->table()->rows().forEach(
            [&](ListRow *row) { names.prepend(TdxMemData::fileNameText(row)); });
    return names;
}

// Keyed by file name, so when two rows share a name, the later row in table order overwrites the
// earlier one's attributes.
QHash<QString, int> attributesByName(TForm1 *form)
{
    QHash<QString, int> result;
    form->table()->rows().forEach(
            [&](ListRow *row) { result.insert(TdxMemData::fileNameText(row), row->attributes); });
    return result;
}

// One byte is written, so each helper file exists with a nonzero size.
void makeFile(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x");
}

// The depth-first, pre-order listing as the file system returns it, built with Qt's own
// directory walk.
void expectedWalk(const QString &path, QStringList &out)
{
    // The parent goes in before its children, which gives the pre-order listing the intake is
    // compared against.
    out.append(path);
    // QFileInfo::isDir follows symbolic links, so a link to a folder is descended into like the
    // folder itself.
    if (!QFileInfo(path).isDir())
        return;
    // Hidden brings in names such as ".hidden", and System brings in broken links. NoDotAndDotDot
    // keeps "." and ".." out, which would otherwise recurse without end.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The names are gathered first and walked afterwards, so siblings keep the iterator's order
    // and each subtree follows its own row.
    QStringList children;
    while (it.hasNext()) {
        it.next();
        children.append(path + QLatin1Char('/') + it.fileName());
    }
    for (const QString &child : children)
        expectedWalk(child, out);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    // The counter has no parent. It counts only while it exists, and the filter goes away when it
    // is destroyed at the end of its scope.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets each paint go on to the widget, so counting does not change what is
        // drawn.
        return false;
    }
};

// The window shown, pumping at every entry and repainting at most every paintInterval
// milliseconds, with the content of dropped folders taken in.
bool showForPaints(TForm1 *form, int paintInterval)
{
    form->show();
    // Paints happen only for an exposed window, so the counts in the paint tests depend on this
    // wait.
    if (!QTest::qWaitForWindowExposed(form))
        return false;
    // Zero pumps at every entry, so the paint interval alone decides how often the window repaints
    // during a drop.
    form->setPumpInterval(0);
    form->setPaintInterval(paintInterval);
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    return true;
}

// Several rounds, so events posted while earlier ones are handled, such as the deferred intake of
// a drop, have also run before the test checks.
void runQueued()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The form throws from AddToTree on a chosen call, which lets the tests see how a failing entry
// ends a drop.
class FailingTreeForm : public TForm1
{
public:
    using TForm1::TForm1;
    int failAt = 3;
    void AddToTree(const QString &path) override
    {
        // With failAt at 3, the calls take it to 2, 1 and 0, so the third call throws. After that
        // it goes below zero and never throws again until it is set anew.
        if (--failAt == 0)
            throw AppError(QStringLiteral("Out of tree"));
        TForm1::AddToTree(path);
    }
};

} // namespace

class TestDropIntake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void threeFilesOptionOff();
    void folderWithOptionOffAndOn();
    void fileWithOptionOnIsNotListed();
    void linksAndMissingPaths();
    void linkBackToAnAncestorIsNotEnteredAgain();
    void samePathTwiceGivesTwoRowsAndOneBranch();
    void trailingSeparatorIsConcatenatedPlainly();
    void emptyDropWritesOnlyAnActiveList();
    void dropAfterDragOutIsIgnored();
    void onlyLocalFilesCount();
    void longPathsAreTakenWhole();
    void errorWhileAddingEndsTheDrop();
    void errorWhileSavingKeepsTheEntries();
    void secondDropDuringARecursiveDropNests();
    void clearDuringADrop();
    void clickDuringADropMovesTheInsertionPoint();
    void optionSwitchedDuringADrop();
    void handedPathsAreTakenInAsADrop_data();
    void handedPathsAreTakenInAsADrop();
    void repaintsDuringADropAreSpaced_data();
    void repaintsDuringADropAreSpaced();
    void windowRepaintsUnderADialogDuringADrop();

private:
    // Created once for the test object. init rebuilds its contents before every slot.
    QTemporaryDir m_files;
    QString file(const QString &name) const { return m_files.filePath(name); }
};

void TestDropIntake::init()
{
    QVERIFY(m_files.isValid());
    // A fresh tree of files for every test.
    QDir(m_files.path()).removeRecursively();
    QDir().mkpath(m_files.path());
    QDir root(m_files.path());
    // The tree under "top" walks to 8 paths: top, a.txt, .hidden, sub, sub/b.txt, sub/deeper,
    // deeper/c.txt and empty. Several tests rely on that count.
    root.mkpath(QStringLiteral("top/sub/deeper"));
    root.mkpath(QStringLiteral("top/empty"));
    makeFile(file(QStringLiteral("top/a.txt")));
    makeFile(file(QStringLiteral("top/.hidden")));
    makeFile(file(QStringLiteral("top/sub/b.txt")));
    makeFile(file(QStringLiteral("top/sub/deeper/c.txt")));
    makeFile(file(QStringLiteral("one.txt")));
    makeFile(file(QStringLiteral("two.txt")));
    makeFile(file(QStringLiteral("three.txt")));
}

void TestDropIntake::threeFilesOptionOff()
{
    FormFixture f;
    TForm1 *form = f.form();
    // Pumping at every entry; only the timing changes, not which rows are taken.
    form->setPumpInterval(0);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    const QStringList paths {file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt")),
                             file(QStringLiteral("three.txt"))};
    sendDrop(form, paths);
    QCOMPARE(form->table()->recordCount(), 0); // taken in after the event, like a queued message
    runQueued();
    QCOMPARE(intakeOrder(form), paths);
    QCOMPARE(saved.count(), 1);
    // The three drops are all in view and added, and one row is current.
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 3   Selected: 1   Total Added: 3"));
    QCOMPARE(form->FTotalFilesAdded, 3);
    // Every plain file from the drop carries the same attribute value. The folder rows checked
    // later carry 0x10.
    for (int value : attributesByName(form))
        QCOMPARE(value, 0x20);
    // The list file holds the table as it is now.
    TdxMemData reloaded;
    reloaded.LoadFromBinaryFile(form->listFilePath());
    QCOMPARE(reloaded.recordCount(), 3);
    // Row 0 of the reloaded file is the last path dropped, so the file keeps the table's
    // newest-first order.
    QCOMPARE(TdxMemData::fileNameText(reloaded.rowAt(0)), paths.last());
}

void TestDropIntake::folderWithOptionOffAndOn()
{
    FormFixture f;
    TForm1 *form = f.form();
    const QString top = file(QStringLiteral("top"));
    sendDrop(form, {top});
    runQueued();
    QCOMPARE(intakeOrder(form), QStringList {top});
    // With the option off, a folder gives only its own row.
    QCOMPARE(attributesByName(form).value(top), 0x10);

    // Button1Click empties the table, so the second drop's rows are compared on their own.
    form->Button1Click();
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    sendDrop(form, {top});
    runQueued();
    QStringList expected;
    expectedWalk(top, expected);
    // With the option on, the folder row comes first, then its content in pre-order, hidden files
    // included.
    QCOMPARE(intakeOrder(form), expected);
    QVERIFY(expected.contains(file(QStringLiteral("top/.hidden"))));
    // The panel's third field, split on three spaces, is "Total Added: N". For "top" N is 8, the
    // count of the walk.
    QCOMPARE(f.panel(0).section(QStringLiteral("   "), 2),
             QStringLiteral("Total Added: %1").arg(expected.size()));
    const QHash<QString, int> attributes = attributesByName(form);
    // The hidden file's value differs from the 0x20 of a plain file.
    QCOMPARE(attributes.value(file(QStringLiteral("top/.hidden"))), 0x22);
    QCOMPARE(attributes.value(file(QStringLiteral("top/sub/deeper"))), 0x10);
    // The tree holds the folders of every entry; the empty folder never becomes a node.
    const FolderNode *node = form->folderTree()->root();
    // An absolute path such as "/a/top/sub/deeper" splits into "", "a", "top", "sub" and "deeper".
    // The empty first piece stands for the root node, looked up under the text "/".
    for (const QString &piece :
         QDir::cleanPath(file(QStringLiteral("top/sub/deeper"))).split(QLatin1Char('/'))) {
        const QString text = piece.isEmpty() ? QStringLiteral("/") : piece;
        node = form->folderTree()->FindChildAtLevel(node, text, node->level());
        QVERIFY2(node, qPrintable(text));
    }
    // After the loop, node is "deeper", so two steps up reach the node for "top".
    const FolderNode *topNode = node->parent()->parent();
    QCOMPARE(topNode->text(), QStringLiteral("top"));
    // "empty" holds no entries, so no entry's folder leads through it and it gets no node.
    QVERIFY(!form->folderTree()->FindChildAtLevel(topNode, QStringLiteral("empty"),
                                                  topNode->level()));
}

void TestDropIntake::fileWithOptionOnIsNotListed()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    sendDrop(form, {file(QStringLiteral("one.txt"))});
    runQueued();
    // The option affects only folders: a dropped file still gives just its own row.
    QCOMPARE(intakeOrder(form), QStringList {file(QStringLiteral("one.txt"))});
}

void TestDropIntake::linksAndMissingPaths()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    const QString folderLink = file(QStringLiteral("link-to-sub"));
    const QString dangling = file(QStringLiteral("dangling"));
    const QString missing = file(QStringLiteral("gone.txt"));
    // QFile::link makes a symbolic link here, so the walk has to go through a link to a folder.
    QVERIFY(QFile::link(file(QStringLiteral("top/sub")), folderLink));
    // The link target "nowhere" is never created, so this link is left broken. "gone.txt" at 252
    // is never created at all.
    QVERIFY(QFile::link(file(QStringLiteral("nowhere")), dangling));
    sendDrop(form, {folderLink, dangling, missing});
    runQueued();
    QStringList expected {folderLink};
    QStringList inside;
    expectedWalk(file(QStringLiteral("top/sub")), inside);
    // Index 0 is "top/sub" itself and is skipped. The rest are rebased onto the link, so
    // ".../top/sub/b.txt" is expected as folderLink + "/b.txt": the content is taken in under the
    // link's own path.
    for (qsizetype i = 1; i < inside.size(); ++i)
        expected.append(folderLink + inside[i].mid(file(QStringLiteral("top/sub")).size()));
    // The broken link and the missing path each still give one row, in drop order.
    expected << dangling << missing;
    QCOMPARE(intakeOrder(form), expected);
    const QHash<QString, int> attributes = attributesByName(form);
    QCOMPARE(attributes.value(folderLink), 0x410);
    QCOMPARE(attributes.value(dangling), 0x420);
    // A path that does not exist still gets a row, with attributes -1.
    QCOMPARE(attributes.value(missing), -1);
}

void TestDropIntake::linkBackToAnAncestorIsNotEnteredAgain()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    const QString loop = file(QStringLiteral("top/sub/deeper/back-to-top"));
    // The link inside "deeper" points back at "top", an ancestor of the folder being walked.
    QVERIFY(QFile::link(file(QStringLiteral("top")), loop));
    sendDrop(form, {file(QStringLiteral("top"))});
    runQueued();
    const QStringList taken = intakeOrder(form);
    QVERIFY(taken.contains(loop)); // its own row is still added
    for (const QString &path : taken)
        QVERIFY2(!path.startsWith(loop + QLatin1Char('/')), qPrintable(path));
    // Nine rows: the 8 paths of the walk of "top" plus the link's own row.
    QCOMPARE(taken.size(), 9);
}

void TestDropIntake::samePathTwiceGivesTwoRowsAndOneBranch()
{
    FormFixture f;
    TForm1 *form = f.form();
    sendDrop(form, {file(QStringLiteral("one.txt")), file(QStringLiteral("one.txt"))});
    runQueued();
    QCOMPARE(form->table()->recordCount(), 2);
    // The node count is taken after the first drop has already made the branch for one.txt.
    const qsizetype nodes = form->folderTree()->nodeCount();
    sendDrop(form, {file(QStringLiteral("one.txt"))});
    runQueued();
    QCOMPARE(form->table()->recordCount(), 3);
    // A third row for the same path adds no nodes, because its folder branch already exists.
    QCOMPARE(form->folderTree()->nodeCount(), nodes);
}

void TestDropIntake::trailingSeparatorIsConcatenatedPlainly()
{
    // As a dropped root "/" gives "//name", a folder given with its separator gives doubled
    // separators in its entries; they are stored as formed.
    FormFixture f;
    TForm1 *form = f.form();
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    // The name keeps its trailing separator, so adding "/c.txt" gives "deeper//c.txt".
    const QString deeper = file(QStringLiteral("top/sub/deeper/"));
    // AddEntry is called without a drop around it, so the counter a drop would reset is reset
    // here.
    form->FTotalFilesAdded = 0;
    form->AddEntry(deeper);
    QCOMPARE(intakeOrder(form), QStringList({deeper, deeper + QStringLiteral("/c.txt")}));
}

void TestDropIntake::emptyDropWritesOnlyAnActiveList()
{
    FormFixture f;
    TForm1 *form = f.form();
    QSignalSpy saved(form, &TForm1::listFileSaved);
    // A nonzero start shows that even an empty drop resets the counter.
    form->FTotalFilesAdded = 7;
    bool released = false;
    // The callback records that WMDropFiles released the handle, even though the handle has no
    // paths.
    DropHandle empty({}, [&] { released = true; });
    form->WMDropFiles(empty);
    QVERIFY(released);
    QCOMPARE(form->FTotalFilesAdded, 0);
    QVERIFY(!QFile::exists(form->listFilePath())); // an inactive list writes nothing
    // Opening the table makes the list active. The same empty drop then writes a file.
    form->table()->open();
    DropHandle again({});
    form->WMDropFiles(again);
    // An active but empty list still gives a file, 51 bytes here, where the inactive list at 324
    // gave none.
    QCOMPARE(QFileInfo(form->listFilePath()).size(), 51);
}

void TestDropIntake::dropAfterDragOutIsIgnored()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->FTotalFilesAdded = 5;
    const QString before = f.panel(0);
    // This marks the drop as coming after a drag out of the window itself.
    form->MyDragDrop = true;
    int releases = 0;
    DropHandle handle({file(QStringLiteral("one.txt"))}, [&] { ++releases; });
    form->WMDropFiles(handle);
    // The handle is still released exactly once.
    QCOMPARE(releases, 1);
    QVERIFY(!form->table()->active());
    // Unlike the empty drop, an ignored drop leaves the counter at its earlier value and leaves
    // the panel as it was.
    QCOMPARE(form->FTotalFilesAdded, 5);
    QCOMPARE(f.panel(0), before);
    QVERIFY(!QFile::exists(form->listFilePath()));
}

void TestDropIntake::onlyLocalFilesCount()
{
    FormFixture f;
    TForm1 *form = f.form();
    QMimeData data;
    // A NUL in a file URL would end the path at "one.txt", another file than the one named.
    data.setUrls({QUrl(QStringLiteral("https://example.org/x")),
                  QUrl::fromEncoded(QUrl::fromLocalFile(file(QStringLiteral("one.txt"))).toEncoded()
                                    + "%00.hidden"),
                  QUrl::fromLocalFile(file(QStringLiteral("one.txt")))});
    // Accepted because one of the three URLs is a plain local file.
    QDragEnterEvent mixedEnter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                               Qt::NoModifier);
    QCoreApplication::sendEvent(form, &mixedEnter);
    QVERIFY(mixedEnter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &drop);
    runQueued();
    // The web URL and the local URL with "%00" are both left out, so only the plain one.txt gives
    // a row.
    QCOMPARE(intakeOrder(form), QStringList {file(QStringLiteral("one.txt"))});
    // Nothing that names a local file: the drag is refused.
    QMimeData web;
    // Neither URL counts: one is not a local file, and the other carries a NUL.
    web.setUrls({QUrl(QStringLiteral("https://example.org/y")),
                 QUrl::fromEncoded(QUrl::fromLocalFile(file(QStringLiteral("two.txt"))).toEncoded()
                                   + "%00")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &enter);
    QVERIFY(!enter.isAccepted());
}

void TestDropIntake::longPathsAreTakenWhole()
{
    // Paths are not cut at 254 characters (tst_longpaths takes them beyond 1,024 bytes).
    FormFixture f;
    TForm1 *form = f.form();
    QString deep = m_files.path();
    // Each pass adds 24 characters, so the loop stops at the first length of at least 400.
    while (deep.size() < 400)
        deep += QStringLiteral("/folder-with-a-long-name");
    QVERIFY(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/file.txt");
    makeFile(path);
    sendDrop(form, {path});
    runQueued();
    QCOMPARE(intakeOrder(form), QStringList {path});
    // The whole path is both stored and used to read the file's attributes, so it gets a plain
    // file's value.
    QCOMPARE(attributesByName(form).value(path), 0x20);
}

void TestDropIntake::errorWhileAddingEndsTheDrop()
{
    FormFixture f;
    auto *form = f.createAs<FailingTreeForm>();
    QSignalSpy saved(form, &TForm1::listFileSaved);
    int releases = 0;
    // With failAt at 3, the third AddToTree call, for three.txt, throws.
    DropHandle handle({file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt")),
                       file(QStringLiteral("three.txt"))},
                      [&] { ++releases; });
    bool failed = false;
    // WMDropFiles is called directly, so the exception reaches the test instead of the error box.
    try {
        form->WMDropFiles(handle);
    } catch (const AppError &error) {
        failed = error.message() == QStringLiteral("Out of tree");
    }
    QVERIFY(failed);
    // The handle is released once even though the drop ends with the exception.
    QCOMPARE(releases, 1);
    // The drop ends before the list file is written.
    QCOMPARE(saved.count(), 0);
    // The third entry's row went in before the tree failed; the earlier ones stay too.
    QCOMPARE(form->table()->recordCount(), 3);

    // Through the real drop path the error reaches the error box and the program goes on.
    form->failAt = 2;
    sendDrop(form, {file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt"))});
    runQueued();
    // The shown message has a period added to the thrown text.
    QCOMPARE(f.dialogs.errors(), QStringList {QStringLiteral("Out of tree.")});
    QCOMPARE(saved.count(), 0);
}

void TestDropIntake::errorWhileSavingKeepsTheEntries()
{
    FormFixture f;
    TForm1 *form = f.form();
    // A folder made under that name in the program folder makes creating the list file fail.
    QVERIFY(QDir(f.programDir()).mkdir(QStringLiteral("Tamberlink.dat")));
    sendDrop(form, {file(QStringLiteral("one.txt"))});
    runQueued();
    // The row taken in before the failed write stays in the table.
    QCOMPARE(form->table()->recordCount(), 1);
    QCOMPARE(f.dialogs.errors().size(), 1);
    QVERIFY(f.dialogs.errors().constFirst().startsWith(QStringLiteral("Cannot create file \"")));
}

void TestDropIntake::secondDropDuringARecursiveDropNests()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->setPumpInterval(0);
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    QList<int> rowsAtSave;
    connect(form, &TForm1::listFileSaved, form,
            [&] { rowsAtSave.append(form->table()->recordCount()); });
    const QString top = file(QStringLiteral("top"));
    // Both drops are posted before any event runs. The first drop starts pumping, and its first
    // pump runs the second.
    sendDrop(form, {top});
    sendDrop(form, {file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt"))});
    runQueued();
    QStringList walk;
    expectedWalk(top, walk);
    // The second drop is taken in completely at the first pump of the first one.
    QStringList expected {top, file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt"))};
    expected += walk.mid(1);
    QCOMPARE(intakeOrder(form), expected);
    // The inner drop writes with 3 rows (top, one.txt and two.txt). The outer drop writes with all
    // 10.
    QCOMPARE(rowsAtSave, QList<int>({3, int(expected.size())})); // inner write first
    // The first drop's counter continued from the second drop's count.
    QCOMPARE(form->FTotalFilesAdded, 2 + int(walk.size()) - 1);
}

void TestDropIntake::clearDuringADrop()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->setPumpInterval(0);
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    const QString top = file(QStringLiteral("top"));
    sendDrop(form, {top});
    // The queued click runs at the first pump, after the folder's own row has gone in.
    QMetaObject::invokeMethod(form, &TForm1::Button1Click, Qt::QueuedConnection);
    runQueued();
    QStringList walk;
    expectedWalk(top, walk);
    // Everything added before the click, here just "top", is gone. The rest of the walk follows.
    QCOMPARE(intakeOrder(form), walk.mid(1));
    // Record ids start again after the clear, so the oldest row left, which is last in the table,
    // has id 1.
    QCOMPARE(form->table()->rowAt(form->table()->recordCount() - 1)->recId, 1);
    TdxMemData saved;
    saved.LoadFromBinaryFile(form->listFilePath());
    // The list file holds the rows left after the clear, 7 for the tree of "top".
    QCOMPARE(saved.recordCount(), int(walk.size()) - 1);
}

void TestDropIntake::clickDuringADropMovesTheInsertionPoint()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->setPumpInterval(0);
    form->table()->open();
    for (const char *name : {"A", "B", "C"})
        form->table()->insertRecord(form->table()->recordCount() + 1, QString::fromLatin1(name),
                                    32);
    // C B A; during the drop the user clicks A.
    sendDrop(form, {file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt"))});
    GridDataController *grid = form->gridController();
    // Queued, so focusing "A", the last grid row, runs at the first pump, after one.txt is in.
    QMetaObject::invokeMethod(
            form, [grid] { grid->focusRow(grid->rowAt(grid->rowCount() - 1)); },
            Qt::QueuedConnection);
    runQueued();
    QStringList table;
    form->table()->rows().forEach(
            [&](ListRow *row) { table.append(TdxMemData::fileNameText(row)); });
    // one.txt goes in above C, the current row when the drop starts. After the click, two.txt goes
    // in above A.
    QCOMPARE(table,
             QStringList({file(QStringLiteral("one.txt")), QStringLiteral("C"), QStringLiteral("B"),
                          file(QStringLiteral("two.txt")), QStringLiteral("A")}));
}

void TestDropIntake::optionSwitchedDuringADrop()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->setPumpInterval(0);
    auto *option = form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    const QString sub = file(QStringLiteral("top/sub"));
    const QString deeper = file(QStringLiteral("top/sub/deeper"));
    // Both folders are dropped with the option off.
    sendDrop(form, {deeper, sub});
    // Switched on while the first folder's own row is pumped: its content follows.
    QMetaObject::invokeMethod(
            option, [option] { option->setChecked(true); }, Qt::QueuedConnection);
    runQueued();
    const QStringList taken = intakeOrder(form);
    // The option is read after a folder's own row goes in, so the content of "deeper" comes right
    // after it.
    QCOMPARE(taken.mid(0, 2), QStringList({deeper, deeper + QStringLiteral("/c.txt")}));
    // The second folder, "sub", is taken in with its content as well.
    QVERIFY(taken.contains(file(QStringLiteral("top/sub/b.txt"))));
}

void TestDropIntake::handedPathsAreTakenInAsADrop_data()
{
    QTest::addColumn<bool>("folderContent");
    QTest::addColumn<bool>("afterDragOut");
    QTest::newRow("option off") << false << false;
    QTest::newRow("option on") << true << false;
    QTest::newRow("after a drag-out") << true << true;
}

void TestDropIntake::handedPathsAreTakenInAsADrop()
{
    // Paths from the command line or a later start against a drop of the same paths from a
    // file manager, each in a window of its own: the same rows, tree and list file.
    QFETCH(bool, folderContent);
    QFETCH(bool, afterDragOut);
    const QStringList paths {file(QStringLiteral("top")), file(QStringLiteral("no such file")),
                             file(QStringLiteral("one.txt"))};
    QList<QStringList> rows;
    QList<QByteArray> listFiles;
    QList<int> saves;
    // Each pass has a window of its own: first a drop from a file manager, then the same paths
    // handed in.
    for (const bool handed : {false, true}) {
        FormFixture f;
        TForm1 *form = f.form();
        form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(folderContent);
        form->MyDragDrop = afterDragOut;
        QSignalSpy saved(form, &TForm1::listFileSaved);
        if (handed)
            form->takeInPaths(paths);
        else
            sendDrop(form, paths);
        // Handed paths, like a drop, are taken in only after the events already waiting.
        QCOMPARE(form->table()->recordCount(), 0); // after the events waiting now
        runQueued();
        QStringList described;
        form->table()->rows().forEach([&](ListRow *row) {
            described.append(TdxMemData::fileNameText(row) + QLatin1Char('|')
                             + QString::number(row->attributes));
        });
        rows.append(described);
        saves.append(saved.count());
        QFile list(form->listFilePath());
        // A list file that was never written reads as empty, so two passes that wrote nothing
        // compare equal.
        listFiles.append(list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray());
        // After a drag out, nothing reaches the tree. Otherwise the paths share a single branch
        // below the root.
        QCOMPARE(form->folderTree()->root()->childCount(), afterDragOut ? 0 : 1);
    }
    QCOMPARE(rows.at(1), rows.at(0));
    QCOMPARE(listFiles.at(1), listFiles.at(0));
    // One write per pass, or none after a drag out.
    QCOMPARE(saves, (QList<int> {afterDragOut ? 0 : 1, afterDragOut ? 0 : 1}));
    QCOMPARE(rows.at(0).isEmpty(), afterDragOut);
}

void TestDropIntake::repaintsDuringADropAreSpaced_data()
{
    QTest::addColumn<int>("paintInterval");
    QTest::addColumn<bool>("held");
    QTest::newRow("repainted at every pump") << 0 << false;
    // One hour is far longer than the drop, so no repaint should fall due at any pump.
    QTest::newRow("held for the whole drop") << 3600 * 1000 << true;
}

void TestDropIntake::repaintsDuringADropAreSpaced()
{
    // The window is repainted at a pump only once the paint interval has passed since it was
    // last repainted; a repaint held back comes once the drop is over, with its last count.
    QFETCH(int, paintInterval);
    QFETCH(bool, held);
    constexpr int Files = 40;
    QDir().mkpath(file(QStringLiteral("many")));
    for (int i = 0; i < Files; ++i)
        makeFile(file(QStringLiteral("many/f%1").arg(i)));
    FormFixture f;
    TForm1 *form = f.form();
    QVERIFY(showForPaints(form, paintInterval));
    auto *statusBar = form->findChild<TStatusBar *>();
    QVERIFY(statusBar);
    // Whatever the window had still to paint is painted first.
    form->update();
    QTRY_VERIFY(!statusBar->visibleRegion().isEmpty());
    QCoreApplication::processEvents();
    PaintCounter counter(statusBar);
    int paintsInTheDrop = -1;
    // The write happens at the end of the drop, so the count at that moment covers the drop's
    // pumps only.
    connect(form, &TForm1::listFileSaved, form, [&] { paintsInTheDrop = counter.paints; });
    sendDrop(form, {file(QStringLiteral("many"))});
    runQueued();
    // 41 rows: the folder's own row plus its 40 files.
    QCOMPARE(form->table()->recordCount(), Files + 1);
    QVERIFY(paintsInTheDrop >= 0);
    if (held)
        QVERIFY2(paintsInTheDrop <= 1, qPrintable(QString::number(paintsInTheDrop)));
    else
        QVERIFY2(paintsInTheDrop >= Files / 2, qPrintable(QString::number(paintsInTheDrop)));
    // The last count reaches the screen.
    QTRY_VERIFY(counter.paints > paintsInTheDrop);
    QVERIFY(f.panel(0).endsWith(QStringLiteral("Total Added: %1").arg(Files + 1)));
}

void TestDropIntake::windowRepaintsUnderADialogDuringADrop()
{
    // A dialog opened at a pump of the drop runs an event loop of its own: the window behind
    // it is repainted, held repaints or not.
    FormFixture f;
    TForm1 *form = f.form();
    // Repaints are held for an hour, so only the dialog's own event loop can paint the window.
    QVERIFY(showForPaints(form, 3600 * 1000));
    auto *statusBar = form->findChild<TStatusBar *>();
    QVERIFY(statusBar);
    int paintsUnderTheDialog = -1;
    int rowsAtTheDialog = -1;
    sendDrop(form, {file(QStringLiteral("top"))});
    // Runs at the drop's first pump.
    QMetaObject::invokeMethod(
            form,
            [&] {
                rowsAtTheDialog = form->table()->recordCount();
                // The counter exists only while the dialog loop runs, so it counts only paints
                // under the dialog.
                PaintCounter counter(statusBar);
                statusBar->update();
                QEventLoop dialog;
                // The loop quits itself after 300 ms, standing in for a dialog the user closes.
                QTimer::singleShot(300, &dialog, &QEventLoop::quit);
                dialog.exec();
                paintsUnderTheDialog = counter.paints;
            },
            Qt::QueuedConnection);
    runQueued();
    // The lambda runs inside the drop, so this waits until it has finished.
    QTRY_VERIFY(paintsUnderTheDialog >= 0);
    QVERIFY(paintsUnderTheDialog > 0);
    QStringList walk;
    expectedWalk(file(QStringLiteral("top")), walk);
    // After the dialog closes, the drop goes on and takes in every path of the walk.
    QCOMPARE(form->table()->recordCount(), walk.size());
    QVERIFY(rowsAtTheDialog > 0 && rowsAtTheDialog < walk.size()); // in the middle of the drop
}

// QTEST_MAIN creates the application, so the test has a real event loop and real widgets, and runs
// each slot with init before it.
QTEST_MAIN(TestDropIntake)
#include "tst_dropintake.moc"
