// The main window: its layout, the status bar, Clear, the grid's delete questions, the
// navigator's states and the error box.
#include "FormFixture.h"
#include "grid/GridDataController.h"
#include "grid/GridView.h"
#include "grid/TcxNavigator.h"
#include "list/TdxMemData.h"
#include "window/TStatusBar.h"

#include "collect/FolderTree.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Opens the table only when it is inactive, as it is on first start, then appends each path with
// the record id recordCount() + 1. After Clear, for example, the count is 0, so the next path gets
// id 1. Rows go to the table only; the tests that need folders call AddToTree themselves. The
// table lists the newest row first, so after adding A, B, C, D the grid's row 0 is D and row 3 is
// A.
void addRows(TForm1 *form, const QStringList &paths)
{
    TdxMemData *table = form->table();
    if (!table->active())
        table->open();
    for (const QString &path : paths)
        table->insertRecord(table->recordCount() + 1, path, 32);
}

// Maps the widget's top-left corner into the window's coordinates and keeps its size, so a nested
// control's rectangle can be compared with the expected geometry in the window's client area.
QRect rectIn(QWidget *widget, QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

// Builds the real window through FormFixture in each test and checks its geometry, tab order,
// status bar panels, Clear, delete questions, navigator button states and error reporting.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutAt96Dpi_data();
    void layoutAt96Dpi();
    void resizingKeepsHeightsAndTreeWidth();
    void controlsAndCaptions();
    void firstStartShowsEmptyListAndVersion();
    void versionText();
    void clearEmptiesTheListAndSaysSo();
    void clearEmptiesTheTreeToItsRoot();
    void treeViewFollowsFoldersAddedWhileExpanded();
    void deleteQuestions_data();
    void deleteQuestions();
    void navigatorStates();
    void insertKeyAddsAnEmptyRowAboveTheFocusedOne();
    void navigatorButtonThatDisablesItselfGivesTheFocusToTheGrid_data();
    void navigatorButtonThatDisablesItselfGivesTheFocusToTheGrid();
    void guardShowsTheErrorAndGoesOn();
};

// Expected rectangles at the window's own client size. The tool buttons sit 6 pixels apart: 3 + 80
// + 6 = 89, then 175, then 261, and CheckBox1 ends at 458, so CheckBox2 starts at 464. The grid
// starts at 193, past the splitter at 183 + 7 and a 3-pixel gap.
void TestMainWindow::layoutAt96Dpi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Panel1") << QStringLiteral("Panel1") << QRect(0, 0, 595, 38);
    QTest::newRow("Button2") << QStringLiteral("Button2") << QRect(3, 3, 80, 32);
    QTest::newRow("Button3") << QStringLiteral("Button3") << QRect(89, 3, 80, 32);
    QTest::newRow("Button1") << QStringLiteral("Button1") << QRect(175, 3, 80, 32);
    QTest::newRow("CheckBox1") << QStringLiteral("CheckBox1") << QRect(261, 3, 197, 32);
    QTest::newRow("CheckBox2") << QStringLiteral("CheckBox2") << QRect(464, 3, 130, 32);
    QTest::newRow("StatusBar1") << QStringLiteral("StatusBar1") << QRect(0, 317, 595, 19);
    QTest::newRow("cxNavigator1") << QStringLiteral("cxNavigator1") << QRect(3, 289, 589, 25);
    QTest::newRow("cxTreeView1") << QStringLiteral("cxTreeView1") << QRect(3, 41, 177, 242);
    QTest::newRow("Splitter1") << QStringLiteral("Splitter1") << QRect(183, 38, 7, 248);
    QTest::newRow("cxGrid1") << QStringLiteral("cxGrid1") << QRect(193, 41, 399, 242);
}

void TestMainWindow::layoutAt96Dpi()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    FormFixture f;
    TForm1 *form = f.form();
    // The rectangles above hold only at this size, so the size is checked first.
    QCOMPARE(form->size(), QSize(TForm1::ClientWidth, TForm1::ClientHeight));
    auto *control = form->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(rectIn(control, form), rect);
}

// After growing the window from 595 by 336 to 900 by 600, the panel and status bar keep their
// heights of 38 and 19 and the tree keeps its width of 177. The grid takes the extra width (900 −
// 193 − 3 = 704) and the tree and grid take the extra 264 pixels of height (242 + 264 = 506).
void TestMainWindow::resizingKeepsHeightsAndTreeWidth()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->resize(900, 600);
    // Waits until the shown window has taken the new size, since the window system may apply it
    // later.
    QTRY_COMPARE(form->size(), QSize(900, 600));
    auto rectOf = [&](const char *name) {
        return rectIn(form->findChild<QWidget *>(QString::fromLatin1(name)), form);
    };
    QCOMPARE(rectOf("Panel1"), QRect(0, 0, 900, 38));
    QCOMPARE(rectOf("StatusBar1"), QRect(0, 581, 900, 19));
    QCOMPARE(rectOf("cxNavigator1"), QRect(3, 553, 894, 25));
    QCOMPARE(rectOf("cxTreeView1"), QRect(3, 41, 177, 506));
    QCOMPARE(rectOf("cxGrid1"), QRect(193, 41, 704, 506));
    QCOMPARE(rectOf("Button2"), QRect(3, 3, 80, 32));
}

void TestMainWindow::controlsAndCaptions()
{
    FormFixture f;
    TForm1 *form = f.form();
    QCOMPARE(form->windowTitle(), QStringLiteral("Tamberlink"));
    QCOMPARE(form->windowIcon().availableSizes().size(), 8);
    QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("Button2"))->icon().isNull());
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("Button2"))->text(),
             QStringLiteral("Clear"));
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("Button3"))->text(),
             QStringLiteral("Export"));
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("Button1"))->text(),
             QStringLiteral("Rename"));
    auto *option = form->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    QCOMPARE(option->text(), QStringLiteral("Add SubDirectories Content On Drop"));
    QVERIFY(!option->isChecked());
    auto *dirsOnly = form->findChild<QCheckBox *>(QStringLiteral("CheckBox2"));
    QCOMPARE(dirsOnly->text(), QStringLiteral("Show Only Directories"));
    QVERIFY(!dirsOnly->isChecked());
    QVERIFY(form->acceptDrops());
    // Only the window takes drops, so that a drop anywhere on it reaches the window.
    for (QWidget *child : form->findChildren<QWidget *>())
        QVERIFY2(!child->acceptDrops(), qPrintable(child->objectName()));
    // Tab order: the grid, the filter bar's controls (it shows the tree's "%"), the navigator's
    // buttons, the tree, then the tool panel's Rename, the two options, Clear, Export.
    auto nextFocusable = [form](QWidget *w) {
        // Skips widgets that take no Tab focus or are hidden in the window, as the Tab key would.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(form));
        return w->objectName();
    };
    // The expected chain begins and ends with the grid, so it also checks that Tab wraps round to
    // the grid.
    QStringList expected {QStringLiteral("cxGrid1DBTableView1")};
    for (const char *control : {"Close", "Active", "History", "Customize"})
        expected.append(QStringLiteral("FilterBar") + QLatin1String(control));
    for (const char *button :
         {"First", "PriorPage", "Prior", "Next", "NextPage", "Last", "Insert", "Delete", "Edit",
          "Post", "Cancel", "Refresh", "SaveBookmark", "GotoBookmark", "Filter"})
        expected.append(QStringLiteral("cxNavigator1") + QLatin1String(button));
    expected += QStringList({QStringLiteral("cxTreeView1"), QStringLiteral("Button1"),
                             QStringLiteral("CheckBox1"), QStringLiteral("CheckBox2"),
                             QStringLiteral("Button2"), QStringLiteral("Button3"),
                             QStringLiteral("cxGrid1DBTableView1")});
    // Each step looks the next widget up by its object name, so every widget in the chain needs a
    // name no other child shares; the walk stops once it is as long as the expected list.
    QStringList chain {QStringLiteral("cxGrid1DBTableView1")};
    QWidget *w = form->gridView();
    while (chain.size() < expected.size()) {
        chain.append(nextFocusable(w));
        w = form->findChild<QWidget *>(chain.last());
    }
    QCOMPARE(chain, expected);
}

// On first start the table stays inactive, the third panel shows the version, no list file is
// written and no dialog appears.
void TestMainWindow::firstStartShowsEmptyListAndVersion()
{
    FormFixture f;
    QVERIFY(!f.form()->table()->active());
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 0   Selected: 0   "));
    QCOMPARE(f.panel(1), QString());
    QCOMPARE(f.panel(2), QStringLiteral("v0.0.0.2"));
    QVERIFY(!QFile::exists(f.filePath(QStringLiteral("Tamberlink.dat"))));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestMainWindow::versionText()
{
    QCOMPARE(TForm1::VersionText(), QStringLiteral("v0.0.0.2"));
}

void TestMainWindow::clearEmptiesTheListAndSaysSo()
{
    FormFixture f;
    TForm1 *form = f.form();
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths.append(QStringLiteral("/data/file%1").arg(i));
    addRows(form, paths);
    // One row counts as selected after adding, the focused one.
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 10   Selected: 1   "));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    // Clear leaves the table active with no rows, which is why the next row gets record id 1.
    QVERIFY(form->table()->active());
    QCOMPARE(form->table()->recordCount(), 0);
    QCOMPARE(f.panel(0), QStringLiteral("Total In View: 0   Selected: 0   List Cleared!"));
    addRows(form, {QStringLiteral("/x")});
    QCOMPARE(form->table()->currentRow()->recId, 1);
    // Clear writes no list file.
    QVERIFY(!QFile::exists(f.filePath(QStringLiteral("Tamberlink.dat"))));
}

// Runs the model tester over the tree's model while the view is expanded, so each insertion and
// removal must be reported consistently. The paths include a double slash and a relative path. The
// second round checks that a tree cleared to its root takes folders just as a new one does.
void TestMainWindow::treeViewFollowsFoldersAddedWhileExpanded()
{
    FormFixture f;
    TForm1 *form = f.form();
    auto *view = form->findChild<QTreeView *>(QStringLiteral("cxTreeView1"));
    QAbstractItemModelTester tester(view->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Counts only the rows the view shows, by walking indexBelow from the top row.
    const auto rowsShown = [view] {
        int rows = 0;
        for (QModelIndex index = view->model()->index(0, 0); index.isValid();
             index = view->indexBelow(index))
            ++rows;
        return rows;
    };
    const QStringList paths = {QStringLiteral("/home/ann/a"), QStringLiteral("//x"),
                               QStringLiteral("/srv/a"), QStringLiteral("rel/a"),
                               QStringLiteral("/home/bob/c/d")};
    for (int round = 0; round < 2; ++round) {
        view->expandAll();
        for (const QString &path : paths) {
            form->AddToTree(path);
            view->expandAll();
        }
        // Every folder has its row in the view, under the root "Tamberlink".
        QCOMPARE(rowsShown(), form->folderTree()->nodeCount() + 1);
        form->ClearTree();
        QCOMPARE(rowsShown(), 1);
    }
}

void TestMainWindow::clearEmptiesTheTreeToItsRoot()
{
    FormFixture f;
    TForm1 *form = f.form();
    addRows(form, {QStringLiteral("/a/b/c.txt"), QStringLiteral("/d/e.txt")});
    form->AddToTree(QStringLiteral("/a/b/c.txt"));
    form->AddToTree(QStringLiteral("/d/e.txt"));
    auto *tree = form->findChild<QTreeView *>(QStringLiteral("cxTreeView1"));
    auto *model = tree->model();
    const QModelIndex root = model->index(0, 0);
    QCOMPARE(model->data(root).toString(), QStringLiteral("Tamberlink"));
    QCOMPARE(model->rowCount(root), 1); // "/"
    // Selects the first child of "/", two levels below the root, so that Clear must also drop the
    // selection.
    tree->setCurrentIndex(model->index(0, 0, model->index(0, 0, root)));
    QVERIFY(tree->selectionModel()->hasSelection());
    form->Button1Click();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->rowCount(model->index(0, 0)), 0);
    QVERIFY(!tree->selectionModel()->hasSelection());
    // The next path builds its branch under the root again.
    form->AddToTree(QStringLiteral("/z/y.txt"));
    QCOMPARE(model->rowCount(model->index(0, 0)), 1);
}

// Rows are D, C, B, A at indices 0 to 3. The Delete key asks "Delete record?" only when the
// focused row alone is selected, and asks about all selected rows otherwise, as with row 3
// selected and row 0 focused. Through the navigator, "Delete record?" comes first, and a Cancel
// there asks nothing more and deletes nothing.
void TestMainWindow::deleteQuestions_data()
{
    QTest::addColumn<QList<int>>("selectedRows");
    QTest::addColumn<int>("focused");
    QTest::addColumn<bool>("throughNavigator");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("remaining");

    const QString one = QStringLiteral("Delete record?");
    const QString all = QStringLiteral("Delete all selected records?");
    QTest::newRow("two selected, OK")
            << QList<int> {1, 2} << 1 << false << QList<bool> {true} << QStringList {all}
            << QStringList {QStringLiteral("D"), QStringLiteral("A")};
    QTest::newRow("two selected, Cancel")
            << QList<int> {1, 2} << 1 << false << QList<bool> {false} << QStringList {all}
            << QStringList {QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B"),
                            QStringLiteral("A")};
    QTest::newRow("focused row only")
            << QList<int> {2} << 2 << false << QList<bool> {true} << QStringList {one}
            << QStringList {QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("A")};
    QTest::newRow("one selected, not focused")
            << QList<int> {3} << 0 << false << QList<bool> {true} << QStringList {all}
            << QStringList {QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B")};
    QTest::newRow("navigator asks first")
            << QList<int> {1, 2} << 1 << true << QList<bool> {true, true} << QStringList {one, all}
            << QStringList {QStringLiteral("D"), QStringLiteral("A")};
    QTest::newRow("navigator, first Cancel")
            << QList<int> {1} << 1 << true << QList<bool> {false} << QStringList {one}
            << QStringList {QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B"),
                            QStringLiteral("A")};
}

void TestMainWindow::deleteQuestions()
{
    QFETCH(QList<int>, selectedRows);
    QFETCH(int, focused);
    QFETCH(bool, throughNavigator);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, remaining);
    FormFixture f;
    TForm1 *form = f.form();
    addRows(form,
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    GridDataController *c = form->gridController();
    // Focuses first and clears the selection afterwards, so that only the listed rows end up
    // selected.
    c->focusRow(c->rowAt(focused));
    c->clearSelection();
    for (int row : selectedRows)
        c->setSelected(c->rowAt(row), true);
    for (bool answer : answers)
        f.dialogs.confirmAnswers.enqueue(answer);
    if (throughNavigator)
        form->findChild<TcxNavigator *>()->click(TcxNavigator::Delete);
    else
        QTest::keyClick(form->gridView(), Qt::Key_Delete);
    QCOMPARE(f.dialogs.questions(), questions);
    QCOMPARE(f.dialogs.unexpected, 0);
    QStringList left;
    form->table()->rows().forEach(
            [&](ListRow *row) { left.append(TdxMemData::fileNameText(row)); });
    QCOMPARE(left, remaining);
}

// Each string holds one flag per button in the order below, Append left out because it is hidden.
// For example, with three rows and the first focused, only the buttons that move back are off.
// While inserting, Insert, Edit and Refresh are off and Post and Cancel are on.
void TestMainWindow::navigatorStates()
{
    FormFixture f;
    TForm1 *form = f.form();
    auto *nav = form->findChild<TcxNavigator *>();
    auto enabled = [&] {
        QString state;
        for (int i = 0; i < TcxNavigator::ButtonCount; ++i)
            if (i != TcxNavigator::Append)
                state += nav->button(TcxNavigator::Button(i))->isEnabled() ? QLatin1Char('1')
                                                                           : QLatin1Char('0');
        return state;
    };
    // Order: First PriorPage Prior Next NextPage Last Insert Delete Edit Post Cancel Refresh
    //        SaveBookmark GotoBookmark Filter
    QCOMPARE(enabled(), QStringLiteral("000000000000001"));
    QVERIFY(!nav->button(TcxNavigator::Append)->isVisible());
    form->table()->open();
    QCOMPARE(enabled(), QStringLiteral("000000100001001"));
    addRows(form, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The newest row is first and focused.
    QCOMPARE(enabled(), QStringLiteral("000111111001101"));
    nav->click(TcxNavigator::Last);
    QCOMPARE(form->gridController()->focusedIndex(), 2);
    QCOMPARE(enabled(), QStringLiteral("111000111001101"));
    nav->click(TcxNavigator::SaveBookmark);
    nav->click(TcxNavigator::First);
    QCOMPARE(form->gridController()->focusedIndex(), 0);
    // The bookmark saved on the last row brings the focus back to index 2.
    nav->click(TcxNavigator::GotoBookmark);
    QCOMPARE(form->gridController()->focusedIndex(), 2);
    nav->click(TcxNavigator::Prior);
    QCOMPARE(form->gridController()->focusedIndex(), 1);
    nav->click(TcxNavigator::Insert);
    // Insert adds the record at once: the count goes to 4 before Post, and Cancel takes it back to
    // 3.
    QCOMPARE(form->table()->state(), TdxMemData::State::Insert);
    QCOMPARE(enabled(), QStringLiteral("111111010110111"));
    QCOMPARE(form->table()->recordCount(), 4);
    nav->click(TcxNavigator::Cancel);
    QCOMPARE(form->table()->recordCount(), 3);
    nav->click(TcxNavigator::Insert);
    nav->click(TcxNavigator::Post);
    QCOMPARE(form->table()->recordCount(), 4);
    QCOMPARE(form->table()->state(), TdxMemData::State::Browse);
    // Clear deactivates only for a moment.
    form->Button1Click();
    // After Clear, the buttons are as for an empty, open table, and GotoBookmark is off again,
    // since the saved bookmark is gone.
    QCOMPARE(enabled(), QStringLiteral("000000100001001"));
}

void TestMainWindow::insertKeyAddsAnEmptyRowAboveTheFocusedOne()
{
    FormFixture f;
    TForm1 *form = f.form();
    addRows(form, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    GridDataController *c = form->gridController();
    c->focusRow(c->rowAt(1)); // B
    // The empty row goes in at B's index, 1, and pushes B down. It takes record id 4, the next
    // after three rows, and Escape cancels it.
    QTest::keyClick(form->gridView(), Qt::Key_Insert);
    QCOMPARE(form->table()->recordCount(), 4);
    QCOMPARE(c->focusedIndex(), 1);
    QVERIFY(!c->focusedRow()->hasFileName);
    QCOMPARE(c->focusedRow()->recId, 4);
    QTest::keyClick(form->gridView(), Qt::Key_Escape);
    QCOMPARE(form->table()->recordCount(), 3);
}

void TestMainWindow::navigatorButtonThatDisablesItselfGivesTheFocusToTheGrid_data()
{
    // The button pressed with Space, what comes before, and where the focus ends: the grid
    // where the button disabled itself, the button where it stays enabled.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("insertFirst");
    QTest::addColumn<bool>("toTheGrid");
    QTest::newRow("Insert") << int(TcxNavigator::Insert) << false << true;
    QTest::newRow("Post") << int(TcxNavigator::Post) << true << true;
    QTest::newRow("Cancel") << int(TcxNavigator::Cancel) << true << true;
    QTest::newRow("Last") << int(TcxNavigator::Last) << false << true;
    QTest::newRow("Next stays enabled") << int(TcxNavigator::Next) << false << false;
}

void TestMainWindow::navigatorButtonThatDisablesItselfGivesTheFocusToTheGrid()
{
    QFETCH(int, button);
    QFETCH(bool, insertFirst);
    QFETCH(bool, toTheGrid);
    FormFixture f;
    TForm1 *form = f.form();
    addRows(form, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    form->show();
    // The window is made active so that setFocus and the key press take effect.
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *nav = form->findChild<TcxNavigator *>();
    GridDataController *c = form->gridController();
    // Post and Cancel are enabled only while a row is being inserted.
    if (insertFirst)
        nav->click(TcxNavigator::Insert);
    QToolButton *pressed = nav->button(TcxNavigator::Button(button));
    pressed->setFocus(Qt::TabFocusReason);
    QVERIFY(pressed->hasFocus());
    const int rowsBefore = form->table()->recordCount();

    QTest::keyClick(pressed, Qt::Key_Space);
    QCOMPARE(form->gridView()->hasFocus(), toTheGrid);
    QCOMPARE(pressed->hasFocus(), !toTheGrid);
    // After Insert the focus is on the grid's new row, so the second Space goes to the grid and
    // not to the button.
    if (button == TcxNavigator::Insert) {
        // On the new, empty row; a second Space there asks nothing and deletes nothing.
        QCOMPARE(form->table()->state(), TdxMemData::State::Insert);
        QVERIFY(!c->focusedRow()->hasFileName);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(form->table()->recordCount(), rowsBefore + 1);
    }
}

void TestMainWindow::guardShowsTheErrorAndGoesOn()
{
    FormFixture f;
    TForm1 *form = f.form();
    // Once made, the window is where the error box shows; when it goes, the box stands alone.
    QCOMPARE(f.dialogs.errorWindow(), form);
    // A walk of the inactive table fails inside a handler: the box shows, the window lives on.
    const bool ok = f.dialogs.guarded([&] { form->table()->first(); });
    QVERIFY(!ok);
    QCOMPARE(f.dialogs.errors(),
             QStringList {QStringLiteral(
                     "dxMemData1: Cannot perform this operation on a closed dataset.")});
    QCOMPARE(f.dialogs.shown.constFirst().caption, QStringLiteral("Tamberlink"));
    QVERIFY(form->table()->rows().isEmpty());

    // The grid's widgets report through the same box: caption and "." rule included.
    f.dialogs.clear();
    GridDialogs *gridDialogs = &f.dialogs;
    // Reaches the same dialogs through the GridDialogs interface; a message without a final period
    // gets one added.
    QVERIFY(!gridDialogs->guarded([] { throw AppError(QStringLiteral("Grid failed")); }));
    QCOMPARE(f.dialogs.errors(), QStringList {QStringLiteral("Grid failed.")});
    QCOMPARE(f.dialogs.shown.constFirst().caption, QStringLiteral("Tamberlink"));
    f.destroy();
    // Once the window is destroyed, errors have no window to show on.
    QCOMPARE(f.dialogs.errorWindow(), nullptr);
}

// Creates the full QApplication that the widget tests need, then runs every slot above.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
