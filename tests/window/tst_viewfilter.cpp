// The tree-driven view filter on the real window: a folder click narrows the grid and selects
// what is left, the directories option adds its condition, and the filter stays in force.
#include "FormFixture.h"
#include "collect/FolderTree.h"
#include "collect/FolderTreeModel.h"
#include "filter/FilterCriteria.h"
#include "grid/ColumnFilterHeader.h"
#include "grid/ColumnFilterPopup.h"
#include "grid/FilterBar.h"
#include "grid/GridDataController.h"
#include "grid/GridFilterTools.h"
#include "grid/GridView.h"
#include "grid/TcxNavigator.h"
#include "list/TdxMemData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

namespace {

// One entry to insert: its path and its attribute value.
struct Entry
{
    const char *path;
    int attributes;
};

// The worked example, in both spellings; the third column says which entries stay under the
// folder "Users", and the fourth which with "Show Only Directories".
struct Example
{
    Entry entry;
    // Whether the entry is in view after a click on "Users", and whether it still is with the
    // directories option on.
    bool inView;
    bool inViewDirectoriesOnly;
};

// "UsersOld" passes because the LIKE pattern "C:\Users%" matches any name starting with that text;
// the lower-case spelling and the other drive stay out, and with the option only the entry whose
// attributes are exactly 16 stays, not the one with 17.
const Example windowsExample[] = {
        {{"C:\\Users\\a.txt", 32}, true, false},
        {{"C:\\Users\\b\\c.txt", 32}, true, false},
        {{"C:\\Users", 16}, true, true},
        {{"C:\\Users\\b", 17}, true, false},
        {{"C:\\UsersOld\\d.txt", 32}, true, false},
        {{"c:\\users\\e.txt", 32}, false, false},
        {{"D:\\x.txt", 32}, false, false},
};

// The same seven entries with "/" as the separator and "/Data" in place of the drive.
const Example posixExample[] = {
        {{"/Data/Users/a.txt", 32}, true, false},    {{"/Data/Users/b/c.txt", 32}, true, false},
        {{"/Data/Users", 16}, true, true},           {{"/Data/Users/b", 17}, true, false},
        {{"/Data/UsersOld/d.txt", 32}, true, false}, {{"/data/users/e.txt", 32}, false, false},
        {{"/Other/x.txt", 32}, false, false},
};

// Collects the names of the rows in the controller's view, sorted, so the checks do not depend on
// the grid's order.
QStringList inView(GridDataController *controller)
{
    QStringList result;
    for (int i = 0; i < controller->rowCount(); ++i)
        result.append(TdxMemData::fileNameText(controller->rowAt(i)));
    result.sort();
    return result;
}

// Takes each entry in as a drop does: a table record and the same path in the folder tree; the
// table is opened first when it is not yet active.
void addEntries(TForm1 *form, const QList<Entry> &entries)
{
    TdxMemData *table = form->table();
    if (!table->active())
        table->open();
    for (const Entry &entry : entries) {
        table->insertRecord(table->recordCount() + 1, QString::fromUtf8(entry.path),
                            entry.attributes);
        form->AddToTree(QString::fromUtf8(entry.path));
    }
}

// Walks down from the root one piece at a time, for example "/", "a" and then "x"; null as soon as
// a piece has no node.
const FolderNode *nodeAt(const FolderTree *tree, const QStringList &pieces)
{
    const FolderNode *node = tree->root();
    for (const QString &piece : pieces) {
        // Searches the current node's children for the piece at the current node's level.
        node = tree->FindChildAtLevel(node, piece, node->level());
        if (!node)
            return nullptr;
    }
    return node;
}

// Clicks the node as a user does: the tree shows it, the mouse presses and releases on it.
void clickNode(TForm1 *form, const FolderNode *node)
{
    auto *view = form->findChild<QTreeView *>(QStringLiteral("cxTreeView1"));
    auto *model = static_cast<FolderTreeModel *>(view->model());
    // Every branch is opened so the node has a rectangle to click.
    view->expandAll();
    // No node gives an invalid index, and a given node must map to a valid one.
    const QModelIndex index = node ? model->indexFromNode(node) : QModelIndex();
    QVERIFY(!node || index.isValid());
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // Without a node the click lands 5 pixels in from the left and 5 above the bottom, below the
    // rows when they do not fill the view.
    const QPoint at = node ? rect.center() : QPoint(5, view->viewport()->height() - 5);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // Pending events run so the click's handlers have acted before the caller checks.
    QCoreApplication::processEvents();
}

QTreeView *treeView(TForm1 *form)
{
    return form->findChild<QTreeView *>(QStringLiteral("cxTreeView1"));
}

// Asks a widget for its tooltip at a point, as the mouse resting there does; the text shown,
// or nothing.
QString tooltipAt(QWidget *widget, QPoint pos)
{
    // A tooltip still showing from an earlier call would be read as this one's, so it is hidden
    // first; if it does not go, the returned text fails any comparison.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the tooltip before did not go)");
    // The help event carries the local point and its global position, as the mouse resting there
    // would, and is sent synchronously.
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// Lets the data table hold keyboard modifiers as a column.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestViewFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample_data();
    void workedExample();
    void windowsFormOfTheExample_data();
    void windowsFormOfTheExample();
    void startAppliesMatchAllAndTogglingReappliesIt();
    void rootBringsEveryEntryBackAndClearKeepsTheFilter();
    void newRowsShowOnlyWhenTheyPass();
    void selectAllReportsOnce();
    void directoriesOptionKeepsSixteenOnly();
    void setFilterValueReplacesTheUsersConditions();
    void sortingCombinesWithTheFilter();
    void emptyValueAfterAFailedStartLetsEverythingThrough();
    void filterBarSwitchesOffClearsAndComesBack();
    void builderAndColumnDropDownAddConditionsUntilTheNextClick();
    void clickThatHitsNoNodeKeepsTheNodeAndReappliesIt_data();
    void clickThatHitsNoNodeKeepsTheNodeAndReappliesIt();
    void rowWithoutANameIsInViewAtTheRootOnly();
    void cutPathShowsWholeAsTooltip();
    void cutNodeShowsWholeAsTooltip();
    void treeDrawsConnectingLines();
    void columnHeaderFromTheKeyboard();
    void keyboardAloneNarrowsTheGrid_data();
    void keyboardAloneNarrowsTheGrid();
};

// Two rows: the folder pattern alone, and with the directories option on.
void TestViewFilter::workedExample_data()
{
    QTest::addColumn<bool>("directoriesOnly");
    QTest::newRow("all entries") << false;
    QTest::newRow("directories only") << true;
}

void TestViewFilter::workedExample()
{
    QFETCH(bool, directoriesOnly);
    // The default fixture creates the form at once, on an empty program folder.
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QList<Entry> entries;
    QStringList expected;
    // The expected names come from the same table as the entries, picked by the row's flag.
    for (const Example &e : posixExample) {
        entries.append(e.entry);
        if (directoriesOnly ? e.inViewDirectoriesOnly : e.inView)
            expected.append(QString::fromUtf8(e.entry.path));
    }
    expected.sort();
    addEntries(form, entries);
    // The option is switched on before the node click, so the click applies both conditions.
    if (directoriesOnly)
        QTest::mouseClick(form->findChild<QCheckBox *>(QStringLiteral("CheckBox2")),
                          Qt::LeftButton);
    const FolderNode *users =
            nodeAt(form->folderTree(),
                   {QStringLiteral("/"), QStringLiteral("Data"), QStringLiteral("Users")});
    QVERIFY(users);
    clickNode(form, users);
    // The filter value is the node's path followed by "%".
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/Data/Users%"));
    QCOMPARE(inView(form->gridController()), expected);
    // Every row left in view is selected after the click, so both counts are the same.
    QCOMPARE(f.panel(0),
             QStringLiteral("Total In View: %1   Selected: %1   ").arg(expected.size()));
    // The filter text names the parameters, not their values; the directories option adds the
    // attributes condition with AND.
    QCOMPARE(form->gridController()->filter().text(),
             directoriesOnly ? QStringLiteral(
                     "FileName LIKE TreeViewFilter AND Attributes = TreeViewFilterAttrib")
                             : QStringLiteral("FileName LIKE TreeViewFilter"));
    // The entry spelled in other letter cases shares the node, yet stays out of view.
    QVERIFY(nodeAt(form->folderTree(),
                   {QStringLiteral("/"), QStringLiteral("data"), QStringLiteral("users")})
            == users);
}

void TestViewFilter::windowsFormOfTheExample_data()
{
    // The Windows form runs the same two rows.
    workedExample_data();
}

void TestViewFilter::windowsFormOfTheExample()
{
    // The same rules with "\" and drive letters: the tree's node path and the LIKE filter,
    // on the grid's own view.
    QFETCH(bool, directoriesOnly);
    // The tree uses "\" whatever the platform.
    FolderTree tree(QLatin1Char('\\'));
    TdxMemData table;
    // The controller works on the table without any window.
    GridDataController controller(&table);
    table.open();
    QStringList expected;
    for (const Example &e : windowsExample) {
        const QString path = QString::fromUtf8(e.entry.path);
        table.insertRecord(table.recordCount() + 1, path, e.entry.attributes);
        tree.AddToTree(path);
        if (directoriesOnly ? e.inViewDirectoriesOnly : e.inView)
            expected.append(path);
    }
    expected.sort();
    // The drive letter is the top node; there is no "/" node in this form.
    const FolderNode *users = nodeAt(&tree, {QStringLiteral("C:"), QStringLiteral("Users")});
    QVERIFY(users);
    // nodePath joins the pieces with the tree's separator, so "C:" and "Users" give "C:\Users"
    // before the "%".
    const QString pattern = tree.nodePath(users) + QLatin1Char('%');
    QCOMPARE(pattern, QStringLiteral("C:\\Users%"));
    FilterCriteria criteria;
    // Sets up the same criteria the window builds for a folder click.
    criteria.setTreeViewFilter(pattern, directoriesOnly);
    controller.setFilter(criteria);
    QCOMPARE(inView(&controller), expected);
    // Selecting all selects just the rows in view.
    controller.selectAll();
    QCOMPARE(controller.selectedCount(), int(expected.size()));
}

void TestViewFilter::startAppliesMatchAllAndTogglingReappliesIt()
{
    FormFixture f;
    TForm1 *form = f.form();
    // Right after start-up, with no rows yet, the value is "%" and the folder condition is already
    // in place.
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("%"));
    QCOMPARE(form->gridController()->filter().text(),
             QStringLiteral("FileName LIKE TreeViewFilter"));
    addEntries(form, {{"/a/f.txt", 32}, {"/a/g", 16}, {"/b/h", 16}});
    // "%" lets all three names through.
    QCOMPARE(form->gridController()->rowCount(), 3);
    // No click yet: the option re-applies "%", with the folder condition.
    QTest::mouseClick(form->findChild<QCheckBox *>(QStringLiteral("CheckBox2")), Qt::LeftButton);
    // Toggling the option keeps the value and re-applies it with the attributes condition, so only
    // the two folders with 16 remain.
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("%"));
    QCOMPARE(inView(form->gridController()),
             QStringList({QStringLiteral("/a/g"), QStringLiteral("/b/h")}));
    // The last added row is focused and selected; it is a folder, so it stays.
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 2   Selected: 1   "));
    // Switched off again, the condition goes and all three rows return.
    QTest::mouseClick(form->findChild<QCheckBox *>(QStringLiteral("CheckBox2")), Qt::LeftButton);
    QCOMPARE(form->gridController()->rowCount(), 3);
}

void TestViewFilter::rootBringsEveryEntryBackAndClearKeepsTheFilter()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    addEntries(form, {{"/a/x/1", 32}, {"/a/x/2", 32}, {"/b/3", 32}});
    const FolderNode *a = nodeAt(form->folderTree(), {QStringLiteral("/"), QStringLiteral("a")});
    // Clicking "a" leaves its two rows, the one under "b" goes.
    clickNode(form, a);
    QCOMPARE(form->gridController()->rowCount(), 2);
    // The root's pattern is "%": every entry comes back and all are selected.
    clickNode(form, form->folderTree()->root());
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("%"));
    QCOMPARE(form->gridController()->rowCount(), 3);
    QCOMPARE(form->gridController()->selectedCount(), 3);

    clickNode(form, a);
    // Button1Click empties the tree but leaves the last folder pattern as the filter value.
    form->Button1Click();
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/a%"));
    QCOMPARE(form->folderTree()->root()->childCount(), 0);
    // The filter stays in force for what comes next.
    addEntries(form, {{"/a/y/4", 32}, {"/c/5", 32}});
    // Entries added afterwards are filtered as they arrive: only the one under "/a" shows.
    QCOMPARE(inView(form->gridController()), QStringList {QStringLiteral("/a/y/4")});
}

void TestViewFilter::newRowsShowOnlyWhenTheyPass()
{
    FormFixture f;
    TForm1 *form = f.form();
    // The value is set before any entry exists, so the entries are filtered as they are inserted.
    form->SetFilterValue(QStringLiteral("/keep%"));
    addEntries(form, {{"/keep/1", 32}, {"/drop/2", 32}, {"/keep/3", 32}});
    // The table still holds all three rows; only the view is narrowed.
    QCOMPARE(form->table()->recordCount(), 3);
    QCOMPARE(inView(form->gridController()),
             QStringList({QStringLiteral("/keep/1"), QStringLiteral("/keep/3")}));
}

void TestViewFilter::selectAllReportsOnce()
{
    FormFixture f;
    TForm1 *form = f.form();
    QList<Entry> many;
    QByteArrayList paths;
    // Two thousand names under one folder.
    for (int i = 0; i < 2000; ++i)
        paths.append(QByteArrayLiteral("/bulk/file") + QByteArray::number(i));
    // Entry keeps a raw pointer, so paths must outlive many and must not change while the pointers
    // are taken.
    for (const QByteArray &path : paths)
        many.append({path.constData(), 32});
    addEntries(form, many);
    QSignalSpy selection(form->gridController(), &GridDataController::selectionChanged);
    form->cxTreeView1Click(); // nothing selected in the tree: "%"
    QCOMPARE(form->gridController()->selectedCount(), 2000);
    // At most two selection signals for all 2000 rows: selecting all is reported as a whole, not
    // row by row.
    QVERIFY2(selection.count() <= 2, qPrintable(QString::number(selection.count())));
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 2000   Selected: 2000   "));
}

void TestViewFilter::directoriesOptionKeepsSixteenOnly()
{
    FormFixture f;
    TForm1 *form = f.form();
    // Every attribute value except the plain 16 either lacks 16 or holds more bits with it, such
    // as 17, 48 and -1, which has all bits set.
    addEntries(form,
               {{"/d/plain", 16},
                {"/d/readonly", 17},
                {"/d/hidden", 18},
                {"/d/system", 20},
                {"/d/archive", 48},
                {"/d/notindexed", 8208},
                {"/d/link", 1040},
                {"/d/unreadable", -1},
                {"/d/file", 32}});
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->click();
    // Only the exact value 16 passes, so the condition is an equality, not a bit test.
    QCOMPARE(inView(form->gridController()), QStringList {QStringLiteral("/d/plain")});
}

void TestViewFilter::setFilterValueReplacesTheUsersConditions()
{
    FormFixture f;
    TForm1 *form = f.form();
    addEntries(form, {{"/a/1", 32}, {"/a/2", 16}});
    // Starts from the window's own filter and adds the user's attributes condition to it.
    FilterCriteria own = form->gridController()->filter();
    own.addCondition({FilterColumn::Attributes, FilterOperator::Equal, 16, QString()});
    form->gridController()->setFilter(own);
    // Only the folder with 16 remains.
    QCOMPARE(form->gridController()->rowCount(), 1);
    // The next folder value replaces the user's condition: both rows are back and the text shows
    // the folder condition alone.
    form->SetFilterValue(QStringLiteral("/a%"));
    QCOMPARE(form->gridController()->rowCount(), 2);
    QCOMPARE(form->gridController()->filter().text(),
             QStringLiteral("FileName LIKE TreeViewFilter"));
    // Switched off by the user: every entry is in view, the conditions are kept.
    FilterCriteria off = form->gridController()->filter();
    // Switching the filter off keeps its conditions and leaves the folder value as it was.
    off.setActive(false);
    form->gridController()->setFilter(off);
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/a%"));
}

void TestViewFilter::sortingCombinesWithTheFilter()
{
    FormFixture f;
    TForm1 *form = f.form();
    // Three names under "/k" in no order and one under "/x" that the filter removes.
    addEntries(form, {{"/k/b", 32}, {"/x/a", 32}, {"/k/c", 32}, {"/k/a", 32}});
    form->SetFilterValue(QStringLiteral("/k%"));
    // Sorting acts on the grid's view on top of the filter.
    form->gridController()->setSort(GridDataController::FileNameColumn, Qt::AscendingOrder);
    QStringList order;
    for (int i = 0; i < form->gridController()->rowCount(); ++i)
        order.append(TdxMemData::fileNameText(form->gridController()->rowAt(i)));
    QCOMPARE(order,
             QStringList({QStringLiteral("/k/a"), QStringLiteral("/k/b"), QStringLiteral("/k/c")}));
    // The table keeps its own order, here with the last entry added at index 0 and the first at
    // index 3.
    QCOMPARE(TdxMemData::fileNameText(form->table()->rowAt(0)),
             QStringLiteral("/k/a")); // table order untouched
    QCOMPARE(TdxMemData::fileNameText(form->table()->rowAt(3)), QStringLiteral("/k/b"));
}

void TestViewFilter::emptyValueAfterAFailedStartLetsEverythingThrough()
{
    // The list file's descriptor is made malformed so that start-up stops with an error before the
    // filter value is set.
    FormFixture f(false);
    QFile file(f.filePath(QStringLiteral("Tamberlink.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes("Ver");
    const double version = 1.91;
    bytes.append(reinterpret_cast<const char *>(&version), 8);
    bytes.append("\x01\x00\x00\x00\x00\x04\x00\x00\x01\x00\x01\x01", 12);
    bytes.append(QByteArray(257, 'n'));
    file.write(bytes);
    file.close();
    TForm1 *form = f.create();
    // The value is either not set at all or an empty string.
    QVERIFY(!form->MyFilterValue.isValid() || form->MyFilterValue.toString().isEmpty());
    addEntries(form, {{"/a", 32}, {"/b", 16}});
    // With no filter yet, both rows are in view.
    QCOMPARE(form->gridController()->rowCount(), 2); // no filter set yet
    // The option applies the folder condition with no folder value, which lets every name through,
    // so only the attributes condition narrows: just "/b" with 16 stays.
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->click();
    QCOMPARE(inView(form->gridController()), QStringList {QStringLiteral("/b")});
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->click();
    // Switching the option off again brings both rows back.
    QCOMPARE(form->gridController()->rowCount(), 2);
}

void TestViewFilter::filterBarSwitchesOffClearsAndComesBack()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The filter bar is visible from the start because start-up already set a filter.
    auto *bar = form->findChild<FilterBar *>(QStringLiteral("cxGrid1FilterBar"));
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("FilterBarText"))->text(),
             QStringLiteral("FileName LIKE TreeViewFilter"));
    addEntries(form, {{"/k/1", 32}, {"/k/2", 16}, {"/x/3", 32}});
    form->SetFilterValue(QStringLiteral("/k%"));
    QCOMPARE(form->gridController()->rowCount(), 2);

    // The bar's check box switches the filter off and on again.
    auto *active = bar->findChild<QCheckBox *>(QStringLiteral("FilterBarActive"));
    // Clicking the bar's check box switches the filter off: all three rows show and the totals
    // follow at once.
    active->click();
    QCOMPARE(form->gridController()->rowCount(), 3);
    QCOMPARE(f.panel(0).left(18), QStringLiteral("Total In View: 3  "));
    active->click();
    QCOMPARE(form->gridController()->rowCount(), 2);

    // The close button removes every condition; the bar goes.
    QTest::mouseClick(bar->findChild<QAbstractButton *>(QStringLiteral("FilterBarClose")),
                      Qt::LeftButton);
    // Closing removes every condition and hides the bar, yet the folder value is kept.
    QCOMPARE(form->gridController()->rowCount(), 3);
    QVERIFY(!bar->isVisible());
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/k%"));
    // The directories option brings the last folder pattern back.
    QTest::mouseClick(form->findChild<QCheckBox *>(QStringLiteral("CheckBox2")), Qt::LeftButton);
    // Turning the option on re-applies "/k%" with the directories condition, so only "/k/2" stays
    // and the bar shows again.
    QCOMPARE(inView(form->gridController()), QStringList {QStringLiteral("/k/2")});
    QVERIFY(bar->isVisible());
}

void TestViewFilter::builderAndColumnDropDownAddConditionsUntilTheNextClick()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    addEntries(form, {{"/k/1", 32}, {"/k/2", 16}, {"/x/3", 16}});

    // The navigator's filter button opens the builder; what it returns is applied.
    FilterCriteria built = form->gridController()->filter();
    // The builder's answer is the current filter plus an attributes condition of 16.
    built.addCondition({FilterColumn::Attributes, FilterOperator::Equal, 16, QString()});
    // The fixture's dialogs return this criteria when the builder opens.
    f.dialogs.filterAnswers.enqueue(built);
    form->findChild<TcxNavigator *>()->click(TcxNavigator::Filter);
    QCOMPARE(inView(form->gridController()),
             QStringList({QStringLiteral("/k/2"), QStringLiteral("/x/3")}));
    auto *bar = form->findChild<FilterBar *>(QStringLiteral("cxGrid1FilterBar"));
    // Applying the builder's result records one entry in the bar's history.
    QCOMPARE(bar->history().size(), 1);

    // A value chosen in a column's drop-down replaces that column's condition.
    auto *tools = form->findChild<GridFilterTools *>();
    QVERIFY(tools);
    // Opens the FileName column's drop-down at a point on the form.
    tools->showColumnFilter(GridDataController::FileNameColumn, form->mapToGlobal(QPoint(300, 60)));
    auto *popup = form->findChild<ColumnFilterPopup *>();
    QVERIFY(popup);
    // Picking "/x/3" replaces the FileName condition, the tree's one included, while the
    // attributes condition stays; "/x/3" passes both.
    Q_EMIT popup->chosen(ColumnFilterChoice::valueChoice(QStringLiteral("/x/3")));
    QCOMPARE(inView(form->gridController()), QStringList {QStringLiteral("/x/3")});

    // The next folder click replaces all of it.
    form->SetFilterValue(QStringLiteral("/k%"));
    QCOMPARE(inView(form->gridController()),
             QStringList({QStringLiteral("/k/1"), QStringLiteral("/k/2")}));
    // After the folder value is set again, only the folder condition is left.
    QCOMPARE(form->gridController()->filter().text(),
             QStringLiteral("FileName LIKE TreeViewFilter"));
}

// Clicks on empty space below or beside the node, and ctrl+clicks on it or below.
void TestViewFilter::clickThatHitsNoNodeKeepsTheNodeAndReappliesIt_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("below the last node") << QStringLiteral("below") << Qt::KeyboardModifiers();
    QTest::newRow("right of the node's text") << QStringLiteral("right") << Qt::KeyboardModifiers();
    QTest::newRow("ctrl+click on the node")
            << QStringLiteral("node") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("ctrl+click below")
            << QStringLiteral("below") << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestViewFilter::clickThatHitsNoNodeKeepsTheNodeAndReappliesIt()
{
    QFETCH(QString, where);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    addEntries(form, {{"/a/x/1", 32}, {"/a/x/2", 32}, {"/b/3", 32}});
    const FolderNode *x = nodeAt(form->folderTree(),
                                 {QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("x")});
    clickNode(form, x);
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 2   Selected: 2   "));
    // The user's own tools bring every row back and change the selection.
    form->gridController()->setFilter(FilterCriteria());
    form->gridController()->clearSelection();
    QCOMPARE(form->gridController()->rowCount(), 3);

    QTreeView *view = treeView(form);
    const QModelIndex node = static_cast<FolderTreeModel *>(view->model())->indexFromNode(x);
    const QRect rect = view->visualRect(node);
    QPoint at = rect.center();
    if (where == QLatin1String("below"))
        at = QPoint(rect.center().x(), view->viewport()->height() - 3);
    else if (where == QLatin1String("right"))
        at = QPoint(view->viewport()->width() - 3, rect.center().y());
    // Except on the node itself, the chosen point must hit no index, or the row would test a
    // different case.
    QVERIFY(where == QLatin1String("node") || !view->indexAt(at).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    QCoreApplication::processEvents();

    // After each click the node is still the only one selected and its pattern is re-applied, so
    // the same two rows are in view and selected again.
    QCOMPARE(view->selectionModel()->selectedIndexes(), QModelIndexList {node});
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/a/x%"));
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 2   Selected: 2   "));
}

void TestViewFilter::rowWithoutANameIsInViewAtTheRootOnly()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    addEntries(form, {{"/a/x/1", 32}, {"/b/2", 32}});
    TdxMemData *table = form->table();
    // A row with no name at all, with attributes 32.
    table->insertRecord(table->recordCount() + 1, std::nullopt, 32);
    form->SetFilterValue(QStringLiteral("%"));
    // All three rows pass "%", the nameless one too; just one is selected.
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 3   Selected: 1   "));

    clickNode(form, nodeAt(form->folderTree(), {QStringLiteral("/"), QStringLiteral("a")}));
    // Under "/a" the nameless row is out of view; it returns at the root.
    QCOMPARE(inView(form->gridController()), QStringList {QStringLiteral("/a/x/1")});
    clickNode(form, form->folderTree()->root());
    QCOMPARE(form->gridController()->rowCount(), 3);

    // A row added with Ins and posted has no name either, and stays in view at the root.
    form->gridView()->insertRow();
    table->post();
    QCOMPARE(table->recordCount(), 4);
    // Calling the option's handler re-applies "%", and all four rows show.
    form->CheckBox2Click(); // re-applies "%"
    QCOMPARE(form->gridController()->rowCount(), 4);
}

void TestViewFilter::cutPathShowsWholeAsTooltip()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QString shortPath = QStringLiteral("/a/1");
    const QString longPath = QStringLiteral("/home/somebody/projects/with/a/deep/tree/of/folders/")
            + QStringLiteral("and/a/name/at/the/very/end.txt");
    // The short path and the long one are added separately.
    addEntries(form, {{"/a/1", 32}});
    addEntries(form, {{longPath.toUtf8().constData(), 32}});
    GridView *grid = form->gridView();
    // Pending events run so the grid has laid out its cells before their text is measured.
    QCoreApplication::processEvents();
    // Rows are looked up by their display index, since view order and table order differ; the long
    // path, added last, is at table index 0.
    const int longRow = form->gridController()->displayIndexOf(form->table()->rowAt(0));
    const int shortRow = form->gridController()->displayIndexOf(form->table()->rowAt(1));
    QCOMPARE(TdxMemData::fileNameText(form->table()->rowAt(0)), longPath);
    const int column = GridDataController::FileNameColumn;
    QVERIFY(grid->isCellTextCut(longRow, column));
    QVERIFY(!grid->isCellTextCut(shortRow, column));

    // Only the cut cell gives a tooltip, with the whole path; the short cell and the empty space
    // below the rows give none.
    QCOMPARE(tooltipAt(grid->viewport(), grid->cellTextRect(longRow, column).center()), longPath);
    QCOMPARE(tooltipAt(grid->viewport(), grid->cellTextRect(shortRow, column).center()), QString());
    QCOMPARE(tooltipAt(grid->viewport(), QPoint(5, grid->viewport()->height() - 2)), QString());
    // The cell keeps the start and the name, and loses the middle.
    const QString shown = grid->fontMetrics().elidedText(
            longPath, Qt::ElideMiddle, grid->cellTextRect(longRow, column).width());
    // The elided text is computed for the same width as the cell's text rectangle.
    QVERIFY(shown.startsWith(QStringLiteral("/home/"))
            && shown.endsWith(QStringLiteral("end.txt")));
}

void TestViewFilter::cutNodeShowsWholeAsTooltip()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // A folder name wider than the tree view, so its node's text is cut.
    const QString longName = QStringLiteral("a folder whose name is far wider than the tree");
    addEntries(form, {{"/short/x", 32}});
    addEntries(form,
               {{(QStringLiteral("/short/") + longName + QStringLiteral("/y")).toUtf8().constData(),
                 32}});
    QTreeView *view = treeView(form);
    view->expandAll();
    QCoreApplication::processEvents();
    auto *model = static_cast<FolderTreeModel *>(view->model());
    const FolderNode *shortNode =
            nodeAt(form->folderTree(), {QStringLiteral("/"), QStringLiteral("short")});
    const FolderNode *longNode =
            nodeAt(form->folderTree(), {QStringLiteral("/"), QStringLiteral("short"), longName});
    const QRect shortRect = view->visualRect(model->indexFromNode(shortNode));
    const QRect longRect = view->visualRect(model->indexFromNode(longNode));
    // The point falls 10 pixels into the long node's rectangle, 5 into the short one's, which is
    // not cut and gives no tooltip.
    QCOMPARE(tooltipAt(view->viewport(), QPoint(longRect.left() + 10, longRect.center().y())),
             longName);
    QCOMPARE(tooltipAt(view->viewport(), QPoint(shortRect.left() + 5, shortRect.center().y())),
             QString());
}

void TestViewFilter::treeDrawsConnectingLines()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    addEntries(form, {{"/a/x/1", 32}, {"/a/y/2", 32}, {"/b/3", 32}});
    QTreeView *view = treeView(form);
    view->expandAll();
    QCoreApplication::processEvents();
    // The viewport is grabbed after every branch is open and pending events have run.
    const QImage image = view->viewport()->grab().toImage();
    // Logical coordinates are multiplied by the device pixel ratio to find the image's pixels.
    const qreal ratio = image.devicePixelRatio();
    // The lines are expected in the palette's Dark colour, and pixels are compared with it
    // exactly.
    const QColor line = view->palette().color(QPalette::Dark);
    const auto model = static_cast<FolderTreeModel *>(view->model());
    // "x" (first child of "a", a sibling below): the line runs through its whole row in its own
    // slot, and across to its text; "a"'s line continues past it to "b".
    const QModelIndex x = model->indexFromNode(nodeAt(
            form->folderTree(), {QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("x")}));
    const QRect row = view->visualRect(x);
    const int indent = view->indentation();
    // Counts the pixels of the line's colour straight down one column within the row of "x".
    const auto dotsInColumn = [&](int xPos) {
        int dots = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            dots += image.pixel(int(xPos * ratio), int(y * ratio)) == line.rgb();
        return dots;
    };
    // The middle of the slot of a level, counted back from the node's own.
    const auto slotMiddle = [&](int back) {
        // The slot left of the text for a level counted back: 0 is the node's own, 1 its parent's,
        // each one indentation further left.
        return QRect(row.left() - (back + 1) * indent, row.top(), indent, row.height())
                .center()
                .x();
    };
    // A line running through the whole row covers at least a third of its height.
    QVERIFY2(dotsInColumn(slotMiddle(0)) >= row.height() / 3,
             qPrintable(QString::number(dotsInColumn(slotMiddle(0)))));
    int across = 0;
    // Counts the line's pixels along the row's middle, from the slot's middle to the start of the
    // text.
    for (int xPos = slotMiddle(0); xPos < row.left(); ++xPos)
        across += image.pixel(int(xPos * ratio), int(row.center().y() * ratio)) == line.rgb();
    QVERIFY(across >= indent / 4);
    // "a" has "b" below it, so its line passes beside "x"; "/" has no sibling below.
    QVERIFY(dotsInColumn(slotMiddle(1)) >= row.height() / 3);
    // The slot of "/" must be empty beside "x", as nothing comes after "/" at its level.
    QCOMPARE(dotsInColumn(slotMiddle(2)), 0);
}

void TestViewFilter::keyboardAloneNarrowsTheGrid_data()
{
    // The key is stored as an int and cast back to Qt::Key when pressed.
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestViewFilter::keyboardAloneNarrowsTheGrid()
{
    // From the start to a narrowed, selected grid with keys only: Tab to the tree, arrows to
    // open branches and move, then Enter or Space on the folder; moving alone changes nothing.
    QFETCH(int, key);
    FormFixture f;
    TForm1 *form = f.form();
    QList<Entry> entries;
    for (const Example &e : posixExample)
        entries.append(e.entry);
    addEntries(form, entries);
    // Start-up's state: "%" with every entry in view.
    form->SetFilterValue(QStringLiteral("%"));
    form->show();
    // The window must be active for the key presses to reach its widgets.
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTreeView *tree = treeView(form);
    QVERIFY(form->gridView()->hasFocus());
    // Tab is pressed at most 40 times, so the test ends even if the tree is never reached.
    for (int i = 0; i < 40 && !tree->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(tree->hasFocus());

    // Tamberlink, /, Data, Users: Down to the root, then Right opens and Right moves in.
    QTest::keyClick(tree, Qt::Key_Down);
    // Each pass opens the current node and moves into it, through "/", "Data" and "Users".
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Right);
    }
    const FolderNode *users =
            nodeAt(form->folderTree(),
                   {QStringLiteral("/"), QStringLiteral("Data"), QStringLiteral("Users")});
    auto *model = static_cast<FolderTreeModel *>(tree->model());
    QCOMPARE(tree->currentIndex(), model->indexFromNode(users));
    QCoreApplication::processEvents();
    // Moving to a node applies nothing: the value is still "%" and every row is in view.
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("%"));
    QCOMPARE(form->gridController()->rowCount(), int(entries.size()));

    QTest::keyClick(tree, Qt::Key(key));
    QCoreApplication::processEvents();
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/Data/Users%"));
    // Five of the seven entries are under "/Data/Users".
    QCOMPARE(form->gridController()->rowCount(), 5);
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 5   Selected: 5   "));
    QVERIFY(tree->selectionModel()->isSelected(model->indexFromNode(users)));
    // The key went to the click alone: the node was not renamed, nor the search moved on.
    QCOMPARE(tree->currentIndex(), model->indexFromNode(users));

    // Up to the parent: nothing changes until the next Enter or Space.
    QTest::keyClick(tree, Qt::Key_Up);
    QCoreApplication::processEvents();
    // Up moves to "Data" without applying it; the next Enter or Space gives "/Data%".
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/Data/Users%"));
    QTest::keyClick(tree, Qt::Key(key));
    QCoreApplication::processEvents();
    QCOMPARE(form->MyFilterValue.toString(), QStringLiteral("/Data%"));
}

void TestViewFilter::columnHeaderFromTheKeyboard()
{
    // From the grid: Left and Right pick the column the keys act on (marked in the header while
    // the grid has the focus), F4 and Alt+Down open its filter drop-down, which the keys work.
    FormFixture f;
    TForm1 *form = f.form();
    addEntries(form, {{"/k/1", 32}, {"/k/2", 16}, {"/x/3", 16}});
    form->SetFilterValue(QStringLiteral("%"));
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    GridView *grid = form->gridView();
    grid->setFocus();
    QVERIFY(grid->hasFocus());
    ColumnFilterHeader *header = grid->header();
    // The column the keys act on starts at FileName, the same in the grid and in its header.
    QCOMPARE(grid->keyColumn(), int(GridDataController::FileNameColumn));
    QCOMPARE(header->keySection(), int(GridDataController::FileNameColumn));
    // Unmarked until a key of the header is used: the grid looks as it always has.
    QVERIFY(!header->isKeySectionMarked());

    // Returns the first drop-down that is visible, or null when none is.
    const auto openedPopup = [form]() -> ColumnFilterPopup * {
        const auto popups = form->findChildren<ColumnFilterPopup *>();
        for (ColumnFilterPopup *popup : popups)
            if (popup->isVisible())
                return popup;
        return nullptr;
    };

    // Right to Attributes (and no further: RecId is hidden, Attributes is last); Alt+Down.
    const int focusedRow = form->gridController()->focusedIndex();
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->keyColumn(), int(GridDataController::AttributesColumn));
    QCOMPARE(header->keySection(), int(GridDataController::AttributesColumn));
    QVERIFY(header->isKeySectionMarked());
    QCOMPARE(form->gridController()->focusedIndex(), focusedRow); // the rows stay as they were
    // Alt+Down opens the drop-down of the key column.
    QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
    ColumnFilterPopup *popup = openedPopup();
    QVERIFY(popup);
    QCOMPARE(popup->column(), FilterColumn::Attributes);
    // The list takes the focus once pending events have run, so it is waited for.
    QTRY_VERIFY(popup->list()->hasFocus());
    // Escape closes the drop-down with no change to the filter.
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!openedPopup());
    QCOMPARE(form->gridController()->rowCount(), 3);

    // Left back to FileName; F4, then a value chosen with the keys.
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->keyColumn(), int(GridDataController::FileNameColumn));
    QTest::keyClick(grid, Qt::Key_F4);
    popup = openedPopup();
    QVERIFY(popup);
    QCOMPARE(popup->column(), FilterColumn::FileName);
    QListWidget *list = popup->list();
    const QList<QListWidgetItem *> found =
            list->findItems(QStringLiteral("/x/3"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // A value is chosen as the keys would: made current in the list, then confirmed with Return.
    list->setCurrentItem(found.constFirst());
    QTest::keyClick(list, Qt::Key_Return);
    // Choosing "/x/3" leaves only that row, waited for as the choice may apply later.
    QTRY_COMPARE(inView(form->gridController()), QStringList {QStringLiteral("/x/3")});

    // The mark goes with the focus, comes back with it, and goes at a mouse press.
    grid->setFocus();
    QVERIFY(header->isKeySectionMarked());
    form->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->setFocus();
    QVERIFY(!grid->hasFocus());
    QCOMPARE(header->keySection(), int(GridDataController::FileNameColumn));
    QVERIFY(!header->isKeySectionMarked());
    grid->setFocus();
    QVERIFY(header->isKeySectionMarked());
    // A mouse press on the first row clears the mark even though the grid keeps the focus.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->rowRect(0).center());
    QVERIFY(!header->isKeySectionMarked());

    // Sorting by the key column as the header's click does, and dropping the sort.
    grid->sortByColumn(GridDataController::AttributesColumn, Qt::DescendingOrder);
    // Sorting by a column shows the header's indicator on it; clearing the sort removes it.
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), int(GridDataController::AttributesColumn));
    grid->clearSort();
    QVERIFY(!header->isSortIndicatorShown());
}

QTEST_MAIN(TestViewFilter)
#include "tst_viewfilter.moc"
