// The grid: rows in view over the table, sorting and filtering of the view only, selection
// and focus, and the model seen by Qt.
#include "ScriptedGridDialogs.h"
#include "grid/ColumnFilterHeader.h"
#include "grid/GridDataController.h"
#include "grid/GridModel.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Members are built in declaration order, so the table exists before the controller that wraps it,
// and the controller before the model; the model tester comes last, checks the model's signals and
// structure on every change, and reports any breach as a failure of the running test.
struct Grid
{
    TdxMemData table;
    GridDataController controller {&table};
    GridModel model {&controller};
    QAbstractItemModelTester tester {&model,
                                     QAbstractItemModelTester::FailureReportingMode::QtTest};

    // The first argument ends up in the RecId column (modelRowsAndValues reads 1 for the first
    // add), so recordCount() + 1 gives ids 1, 2, 3 while nothing is deleted. The tests below show
    // each new record going in at the table's current row, and that row then becomes current, so
    // with the cursor left at 0 the table lists the newest record first.
    void add(const QString &path, int attributes = 32)
    {
        // A closed table is opened on first use, so a fresh Grid needs no set-up before add().
        if (!table.active())
            table.open();
        table.insertRecord(table.recordCount() + 1, path, attributes);
    }
    // Reads the file-name column through the model, row by row, so the result is the order and
    // content the view shows after any sort or filter.
    QStringList viewNames() const
    {
        QStringList result;
        for (int i = 0; i < model.rowCount(); ++i)
            result.append(
                    model.data(model.index(i, GridDataController::FileNameColumn)).toString());
        return result;
    }
    // Walks the table itself, which sorting and filtering never touch; comparing it with
    // viewNames() tells a change to the view from a change to the data.
    QStringList tableNames() const
    {
        QStringList result;
        table.rows().forEach([&](ListRow *row) { result.append(TdxMemData::fileNameText(row)); });
        return result;
    }
};

// Waits until the window is mapped, so the mouse and key events that follow reach a viewport with
// real row rectangles; callers wrap it in QVERIFY because it returns false if the window never
// shows.
bool showView(GridView &view)
{
    view.resize(300, 200);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// Turns Latin-1 literals into a QStringList so expected results can be written inline.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromLatin1(item));
    return result;
}

} // namespace

// QtTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TestGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewFollowsTableOrder();
    void filterHidesRowsAndNewRowsShowOnlyWhenTheyPass();
    void runOfInsertsReachesTheViewAtOnce_data();
    void runOfInsertsReachesTheViewAtOnce();
    void sortingChangesTheViewOnly_data();
    void sortingChangesTheViewOnly();
    void newRowIsFocusedAndSelectedAlone();
    void focusedRowBecomesCurrent();
    void selectionOnlyCountsRowsInView();
    void selectAllThenEveryOtherChange();
    void pressOnSelectedRowKeepsSelectionUntilRelease();
    void ctrlAndShiftClicks();
    void keyboardMovesFocusAndSelection();
    void headerShowsFieldNamesAndHidesRecId();
    void modelRowsAndValues();
};

void TestGrid::viewFollowsTableOrder()
{
    Grid g;
    for (const char *name : {"A", "B", "C"})
        g.add(QString::fromLatin1(name));
    // Each add lands at the current row 0, so the view lists the records in reverse order of
    // adding.
    QCOMPARE(g.viewNames(), list({"C", "B", "A"}));
    // With B current at index 1, D goes in at 1 ahead of B, and the focus follows the new row.
    g.table.setCurrentIndex(1);
    g.add(QStringLiteral("D"));
    QCOMPARE(g.viewNames(), list({"C", "D", "B", "A"}));
    QCOMPARE(g.controller.focusedIndex(), 1);
}

void TestGrid::filterHidesRowsAndNewRowsShowOnlyWhenTheyPass()
{
    Grid g;
    for (const char *name : {"a1", "b1", "a2", "b2"})
        g.add(QString::fromLatin1(name));
    g.controller.setRowFilter([](const ListRow &row) {
        // Keeps names starting with 'a', so b1 and b2 drop out of the view while remaining in the
        // table.
        return TdxMemData::fileNameText(&row).startsWith(QLatin1Char('a'));
    });
    QCOMPARE(g.viewNames(), list({"a2", "a1"}));
    // b3 fails the filter and so never reaches the view; a3 passes and shows at the top.
    g.add(QStringLiteral("b3"));
    g.add(QStringLiteral("a3"));
    QCOMPARE(g.viewNames(), list({"a3", "a2", "a1"}));
    QCOMPARE(g.table.recordCount(), 6); // the table itself is never filtered
    QCOMPARE(g.tableNames(), list({"a3", "b3", "b2", "a2", "b1", "a1"}));
    // An empty function removes the filter, and every row returns in table order.
    g.controller.setRowFilter({});
    QCOMPARE(g.viewNames(), g.tableNames());
}

void TestGrid::runOfInsertsReachesTheViewAtOnce_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("clickedFirst");
    QTest::newRow("all rows") << false << false << false;
    QTest::newRow("filtered") << true << false << false;
    QTest::newRow("sorted") << false << true << false;
    QTest::newRow("filtered and sorted") << true << true << false;
    // Filtered, with the focus moved to the last row in view before the run, so the run starts
    // further down the table instead of at the top.
    QTest::newRow("after a click on the last row") << true << false << true;
}

// Rows inserted in one run: the view ends as it would after the same inserts one by one, and
// hears of them at once where they lie together in it (in table order).
void TestGrid::runOfInsertsReachesTheViewAtOnce()
{
    QFETCH(bool, filtered);
    QFETCH(bool, sorted);
    QFETCH(bool, clickedFirst);
    Grid inRun;
    Grid oneByOne;
    // Only the grid fed in one run is watched; the other serves as a reference for the end state.
    QSignalSpy inserted(&inRun.model, &QAbstractItemModel::rowsInserted);
    for (Grid *g : {&inRun, &oneByOne}) {
        for (const char *name : {"a1", "b1", "c1"})
            g->add(QString::fromLatin1(name));
        if (filtered)
            g->controller.setRowFilter([](const ListRow &row) {
                return !TdxMemData::fileNameText(&row).startsWith(QLatin1Char('b'));
            });
        if (sorted)
            g->controller.setSort(GridDataController::FileNameColumn, Qt::AscendingOrder);
        if (clickedFirst)
            g->controller.focusRow(g->controller.rowAt(g->controller.rowCount() - 1));
    }
    // Drops the signals from set-up, so only the run's inserts are counted.
    inserted.clear();
    const QStringList added = list({"a2", "b2", "c2", "b3", "a3", "a0"});
    inRun.table.beginInsertRun();
    for (const QString &name : added)
        inRun.add(name);
    inRun.table.endInsertRun();
    for (const QString &name : added)
        oneByOne.add(name);

    QCOMPARE(inRun.tableNames(), oneByOne.tableNames());
    QCOMPARE(inRun.viewNames(), oneByOne.viewNames());
    QCOMPARE(inRun.controller.focusedRow()->recId, oneByOne.controller.focusedRow()->recId);
    QCOMPARE(inRun.controller.selectedCount(), 1);
    QCOMPARE(inRun.controller.selectedRows().constFirst()->recId,
             oneByOne.controller.selectedRows().constFirst()->recId);
    // The filter hides names starting with 'b', and two of the six added names (b2, b3) start with
    // it, so 4 reach the view.
    const int shown = filtered ? 4 : int(added.size());
    if (sorted) {
        // Sorted, each new row finds its own place, so the view hears once per shown row.
        QCOMPARE(inserted.count(), shown);
    } else {
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries (parent, first, last); last - first + 1 must cover every shown row
        // in a single signal.
        QCOMPARE(inserted.constFirst().at(2).toInt() - inserted.constFirst().at(1).toInt() + 1,
                 shown);
    }
}

void TestGrid::sortingChangesTheViewOnly_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name ascending")
            << int(GridDataController::FileNameColumn) << int(Qt::AscendingOrder)
            << list({"apple", "Banana", "cherry", "date"});
    QTest::newRow("name descending")
            << int(GridDataController::FileNameColumn) << int(Qt::DescendingOrder)
            << list({"date", "cherry", "Banana", "apple"});
    // Equal attribute values keep table order (date, Banana, ...).
    QTest::newRow("attributes") << int(GridDataController::AttributesColumn)
                                << int(Qt::AscendingOrder)
                                << list({"cherry", "date", "Banana", "apple"});
}

void TestGrid::sortingChangesTheViewOnly()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    Grid g;
    // Table order ends as date, cherry, Banana, apple; only cherry has attributes 16.
    g.add(QStringLiteral("apple"), 32);
    g.add(QStringLiteral("Banana"), 32);
    g.add(QStringLiteral("cherry"), 16);
    g.add(QStringLiteral("date"), 32);
    const QStringList tableBefore = g.tableNames();
    g.controller.setSort(column, Qt::SortOrder(order));
    QCOMPARE(g.viewNames(), expected);
    QCOMPARE(g.tableNames(), tableBefore);
    // A new row finds its place in the sorted view.
    g.add(QStringLiteral("blueberry"), 20);
    QStringList withNew = g.viewNames();
    QCOMPARE(withNew.size(), 5);
    QCOMPARE(g.controller.displayIndexOf(g.table.currentRow()),
             withNew.indexOf(QStringLiteral("blueberry")));
    // With the sort cleared, the view returns to table order, blueberry included, since it went in
    // at the current row.
    g.controller.clearSort();
    QCOMPARE(g.viewNames(), g.tableNames());
}

void TestGrid::newRowIsFocusedAndSelectedAlone()
{
    Grid g;
    for (const char *name : {"A", "B", "C"})
        g.add(QString::fromLatin1(name));
    g.controller.selectAll();
    QCOMPARE(g.controller.selectedCount(), 3);
    // Created after selectAll(), so it counts only the changes the insert causes.
    QSignalSpy selection(&g.controller, &GridDataController::selectionChanged);
    g.add(QStringLiteral("D"));
    QCOMPARE(g.controller.selectedCount(), 1);
    QVERIFY(g.controller.isSelected(g.table.currentRow()));
    QCOMPARE(g.controller.focusedRow(), g.table.currentRow());
    QVERIFY(selection.count() >= 1);
}

void TestGrid::focusedRowBecomesCurrent()
{
    Grid g;
    for (const char *name : {"A", "B", "C"})
        g.add(QString::fromLatin1(name));
    // The view reads C, B, A, so row 2 is A and the table's current index becomes 2.
    g.controller.focusRow(g.controller.rowAt(2));
    QCOMPARE(g.table.currentIndex(), 2);
    QCOMPARE(g.table.fileNameOfCurrent(), QStringLiteral("A"));
    // And the other way round.
    g.table.first();
    QCOMPARE(g.controller.focusedIndex(), 0);
}

void TestGrid::selectionOnlyCountsRowsInView()
{
    Grid g;
    for (const char *name : {"a1", "b1", "a2", "b2"})
        g.add(QString::fromLatin1(name));
    // All four rows are selected before the filter leaves only the two 'a' rows in view.
    g.controller.selectAll();
    g.controller.setRowFilter([](const ListRow &row) {
        return TdxMemData::fileNameText(&row).startsWith(QLatin1Char('a'));
    });
    QCOMPARE(g.controller.rowCount(), 2);
    QCOMPARE(g.controller.selectedCount(), 2);
    QCOMPARE(g.controller.selectedRows().size(), 2);
}

// Every row in view selected at once, then the selection changed in each other way: the
// selected rows are always the ones a selection row by row would give.
void TestGrid::selectAllThenEveryOtherChange()
{
    Grid g;
    for (const char *name : {"a1", "b1", "a2", "b2", "a3"})
        g.add(QString::fromLatin1(name));
    // Names come from selectedRows() and are cross-checked against isSelected() on every table row
    // and selectedCount(); on any mismatch a marker is appended, so the QCOMPARE fails and shows
    // it.
    const auto selected = [&g] {
        QStringList names;
        for (const ListRow *row : g.controller.selectedRows())
            names.append(TdxMemData::fileNameText(row));
        // Asked row by row as well.
        int count = 0;
        g.table.rows().forEach([&](const ListRow *row) { count += g.controller.isSelected(row); });
        if (count != g.controller.selectedCount() || count != names.size())
            names.append(QStringLiteral("counts differ"));
        return names;
    };
    const auto startsWithA = [](const ListRow &row) {
        return TdxMemData::fileNameText(&row).startsWith(QLatin1Char('a'));
    };
    g.controller.selectAll();
    QCOMPARE(selected(), list({"a3", "b2", "a2", "b1", "a1"}));
    // The view reads a3, b2, a2, b1, a1, so row 1 is b2.
    g.controller.setSelected(g.controller.rowAt(1), false);
    QCOMPARE(selected(), list({"a3", "a2", "b1", "a1"}));

    // Narrowed: the rows left in view stay selected; widened again, the others come back
    // unselected.
    g.controller.selectAll();
    g.controller.setRowFilter(startsWithA);
    QCOMPARE(selected(), list({"a3", "a2", "a1"}));
    g.controller.selectAll();
    g.controller.setRowFilter({});
    QCOMPARE(selected(), list({"a3", "a2", "a1"}));
    // Filter set and cleared with no selectAll() between: the 'b' rows that left the view left the
    // selection too, and do not come back.
    g.controller.selectAll();
    g.controller.setRowFilter(startsWithA);
    g.controller.setRowFilter({});
    QCOMPARE(selected(), list({"a3", "a2", "a1"}));

    // A new row is selected alone; the grid's own insert likewise.
    g.controller.selectAll();
    // The view now reads b3, a3, b2, a2, b1, a1.
    g.add(QStringLiteral("b3"));
    QCOMPARE(selected(), list({"b3"}));
    g.controller.selectAll();
    g.controller.clearSelection();
    QCOMPARE(selected(), QStringList());
    g.controller.selectAll();
    // Rows 2 and 3 of that view are b2 and a2; with true the earlier select-all is dropped,
    // leaving just these two.
    g.controller.selectRange(2, 3, true);
    QCOMPARE(selected(), list({"b2", "a2"}));
    // Removed rows leave the selection, and the row after them is selected alone.
    g.controller.selectAll();
    // View rows 0 and 1 are b3 and a3; b2 follows them and becomes the lone selection.
    g.table.deleteRows({g.controller.rowAt(0), g.controller.rowAt(1)});
    QCOMPARE(selected(), list({"b2"}));
}

void TestGrid::pressOnSelectedRowKeepsSelectionUntilRelease()
{
    ScriptedGridDialogs dialogs;
    Grid g;
    for (int i = 0; i < 5; ++i)
        g.add(QString::number(i));
    GridView view(&g.model, &dialogs);
    QVERIFY(showView(view));
    g.controller.selectAll();
    const QPoint row2 = view.rowRect(2).center();
    // Pressing on an already selected row moves the focus but leaves the 5-row selection as it is;
    // the selection narrows to the pressed row only on release.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, row2);
    QCOMPARE(g.controller.selectedCount(), 5);
    QCOMPARE(g.controller.focusedIndex(), 2);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, row2);
    QCOMPARE(g.controller.selectedCount(), 1);
    QVERIFY(g.controller.isSelected(g.controller.rowAt(2)));

    // A drag started in between keeps the whole selection.
    g.controller.selectAll();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, row2);
    // Drops the pending narrowing, so the release leaves all five rows selected.
    view.cancelPendingClick();
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, row2);
    QCOMPARE(g.controller.selectedCount(), 5);
}

void TestGrid::ctrlAndShiftClicks()
{
    ScriptedGridDialogs dialogs;
    Grid g;
    for (int i = 0; i < 6; ++i)
        g.add(QString::number(i));
    GridView view(&g.model, &dialogs);
    QVERIFY(showView(view));
    auto at = [&](int row) { return view.rowRect(row).center(); };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(1));
    QCOMPARE(g.controller.selectedCount(), 1);
    // Shift extends from the last clicked row 1 to row 4, giving rows 1 to 4.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(4));
    QCOMPARE(g.controller.selectedCount(), 4);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(2));
    QCOMPARE(g.controller.selectedCount(), 3); // Ctrl on a selected row deselects it at the release
    QVERIFY(!g.controller.isSelected(g.controller.rowAt(2)));
    // Ctrl on an unselected row adds it and moves the focus there.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(5));
    QCOMPARE(g.controller.selectedCount(), 4);
    QCOMPARE(g.controller.focusedIndex(), 5);
    // A press below the last row changes nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, view.rowHeight() * 8));
    QCOMPARE(g.controller.selectedCount(), 4);
}

void TestGrid::keyboardMovesFocusAndSelection()
{
    ScriptedGridDialogs dialogs;
    Grid g;
    for (int i = 0; i < 6; ++i)
        g.add(QString::number(i));
    GridView view(&g.model, &dialogs);
    QVERIFY(showView(view));
    // Puts the focus on row 0 so Down has a known start.
    g.table.first();
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(g.controller.focusedIndex(), 1);
    QCOMPARE(g.controller.selectedCount(), 1);
    // Each Shift+Down extends from row 1: rows 1 to 3 after two presses.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(g.controller.selectedCount(), 3);
    // End moves the focus to the last row in view and makes it the table's current row as well.
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(g.controller.focusedIndex(), 5);
    QCOMPARE(g.table.currentIndex(), 5);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(g.controller.selectedCount(), 6);
}

void TestGrid::headerShowsFieldNamesAndHidesRecId()
{
    ScriptedGridDialogs dialogs;
    Grid g;
    GridView view(&g.model, &dialogs);
    QCOMPARE(g.model.headerData(GridDataController::FileNameColumn, Qt::Horizontal).toString(),
             QStringLiteral("FileName"));
    QCOMPARE(g.model.headerData(GridDataController::AttributesColumn, Qt::Horizontal).toString(),
             QStringLiteral("Attributes"));
    // The RecId column exists in the model but is hidden in the view's header.
    QVERIFY(view.header()->isSectionHidden(GridDataController::RecIdColumn));
    QVERIFY(!view.header()->isSectionHidden(GridDataController::FileNameColumn));
    QVERIFY(!(g.model.flags(g.model.index(0, 1)) & Qt::ItemIsEditable));
}

void TestGrid::modelRowsAndValues()
{
    Grid g;
    g.add(QStringLiteral("/a/b"), 16);
    // A record with every field null goes in at the current row 0, pushing /a/b down to row 1.
    g.table.insertRecord(std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(g.model.rowCount(), 2);
    QCOMPARE(g.model.data(g.model.index(1, GridDataController::FileNameColumn)).toString(),
             QStringLiteral("/a/b"));
    QCOMPARE(g.model.data(g.model.index(1, GridDataController::AttributesColumn)).toInt(), 16);
    QCOMPARE(g.model.data(g.model.index(1, GridDataController::RecIdColumn)).toInt(), 1);
    // Null fields come back as an invalid QVariant rather than an empty string or 0.
    QVERIFY(!g.model.data(g.model.index(0, GridDataController::FileNameColumn)).isValid());
    QVERIFY(!g.model.data(g.model.index(0, GridDataController::AttributesColumn)).isValid());
    // Removes the null record, leaving only /a/b.
    g.table.deleteRows({g.table.rowAt(0)});
    QCOMPARE(g.model.rowCount(), 1);
    // Closing the table empties the model even though a record was never deleted.
    g.table.close();
    QCOMPARE(g.model.rowCount(), 0);
}

// QTEST_MAIN supplies main(), creating the application object and running every test slot; the moc
// include below is needed because TestGrid declares Q_OBJECT inside this .cpp.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
