// What a screen reader and a keyboard user get of the window: a frame whose every control has an
// accessible name and description, the grid's columns their headers, the status panels their
// texts as names and text, one focused object at a time, and Tab reaches every control. What a
// reader hears when a panel changes is checked on the real accessibility stack
// (tests/realx/screen_reader.sh).
#include "FormFixture.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"
#include "window/TStatusBar.h"
#include "window/TcxTreeView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The widgets a user works with: buttons, check boxes, views, the status bar.
QList<QWidget *> controlsOf(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractItemView *>(widget)
            || qobject_cast<GridView *>(widget) || qobject_cast<TStatusBar *>(widget))
            controls.append(widget);
    }
    return controls;
}

QString describe(QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Every object below `root` that reports the focused state.
void collectFocused(QAccessibleInterface *root, QList<QAccessibleInterface *> &focused)
{
    if (root->state().focused)
        focused.append(root);
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *child = root->child(i))
            collectFocused(child, focused);
}

bool isAncestorOrSelf(QAccessibleInterface *ancestor, QAccessibleInterface *object)
{
    for (QAccessibleInterface *up = object; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyControlHasANameAndADescription();
    void gridColumnsAndStatusPanels();
    void statusPanelsReadWhatTheyShow_data();
    void statusPanelsReadWhatTheyShow();
    void renameFailuresInTheStatusPanelsDescription();
    void windowGridAndTreeAsAReaderSeesThem();
    void oneFocusedObjectAtATime_data();
    void oneFocusedObjectAtATime();
    void tabReachesEveryControl();
};

void TestAccessibility::everyControlHasANameAndADescription()
{
    FormFixture f;
    f.form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form()));
    const QList<QWidget *> controls = controlsOf(f.form());
    QVERIFY(controls.size() >= 20);
    QStringList missing;
    for (QWidget *control : controls) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        if (accessible->text(QAccessible::Name).trimmed().isEmpty())
            missing.append(describe(control) + u": no name"_s);
        if (accessible->text(QAccessible::Description).trimmed().isEmpty())
            missing.append(describe(control) + u": no description"_s);
        if (qobject_cast<QAbstractButton *>(control) && control->toolTip().isEmpty()
            && static_cast<QAbstractButton *>(control)->text().isEmpty())
            missing.append(describe(control) + u": neither caption nor tooltip"_s);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u"; "_s)));
}

void TestAccessibility::gridColumnsAndStatusPanels()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->table()->open();
    form->table()->insertRecord(1, u"/a/b"_s, 32);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->ShowTotals(u"Hello"_s);

    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(form->gridView());
    QCOMPARE(grid->role(), QAccessible::Table);
    QAccessibleTableInterface *table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->columnDescription(0), u"FileName"_s);
    QCOMPARE(table->columnDescription(1), u"Attributes"_s);
    QCOMPARE(table->rowCount(), 1);
    QAccessibleInterface *cell = table->cellAt(0, 0);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), u"/a/b"_s);
    QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), u"32"_s);
    QAccessibleTableCellInterface *cellInterface = cell->tableCellInterface();
    QVERIFY(cellInterface);
    QCOMPARE(cellInterface->columnHeaderCells().size(), 1);
    QCOMPARE(cellInterface->columnHeaderCells().constFirst()->text(QAccessible::Name),
             u"FileName"_s);
    QCOMPARE(cellInterface->isSelected(), table->isRowSelected(0));
    QCOMPARE(grid->indexOfChild(cell), 2);
    QCOMPARE(grid->child(2), cell);
    QVERIFY(!cell->rect().isEmpty());

    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form->statusBar());
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    QCOMPARE(bar->childCount(), TStatusBar::PanelCount);
    QCOMPARE(bar->child(0)->text(QAccessible::Value), form->statusBar()->panelText(0));
    QVERIFY(bar->child(0)->text(QAccessible::Value).endsWith(u"Hello"_s));
    QCOMPARE(bar->child(2)->text(QAccessible::Value), TForm1::VersionText());
    for (int i = 0; i < bar->childCount(); ++i) {
        QCOMPARE(bar->child(i)->role(), QAccessible::StaticText);
        QCOMPARE(bar->child(i)->parent(), bar);
        QCOMPARE(bar->indexOfChild(bar->child(i)), i);
    }
}

// A reader speaks a panel by its name and reads it through the text interface: both are the
// words the panel shows, blanks and all; the details a rename leaves are the description.
void TestAccessibility::statusPanelsReadWhatTheyShow_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("inView"); // -1: the text is set as it stands
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("expected");

    QTest::newRow("totals and message") << 0 << 12 << 3 << u"Total Added: 4"_s << QStringList()
                                        << u"Total In View: 12   Selected: 3   Total Added: 4"_s;
    QTest::newRow("totals without message ends in blanks")
            << 0 << 7 << 1 << QString() << QStringList() << u"Total In View: 7   Selected: 1   "_s;
    QTest::newRow("rename with failed lines")
            << 0 << -1 << 0 << u"Renamed: 1 - Errors: 6"_s
            << QStringList {u"Line 2, \"/x/a\": No such file or directory"_s,
                            u"Line 3, \"/x/b\": Permission denied"_s}
            << u"Renamed: 1 - Errors: 6"_s;
    QTest::newRow("the empty panel says nothing")
            << 1 << -1 << 0 << QString() << QStringList() << QString();
    QTest::newRow("version") << 2 << -1 << 0 << u"v0.0.0.2"_s << QStringList() << u"v0.0.0.2"_s;
}

void TestAccessibility::statusPanelsReadWhatTheyShow()
{
    QFETCH(int, panel);
    QFETCH(int, inView);
    QFETCH(int, selected);
    QFETCH(QString, text);
    QFETCH(QStringList, details);
    QFETCH(QString, expected);

    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TStatusBar *statusBar = form->statusBar();
    if (inView >= 0)
        statusBar->setTotals(inView, selected, text);
    else
        statusBar->setPanelText(panel, text, details);

    QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(statusBar)->child(panel);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    QCOMPARE(accessible->text(QAccessible::Name), expected);
    QCOMPARE(accessible->text(QAccessible::Description), details.join(u'\n'));
    QAccessibleTextInterface *textInterface = accessible->textInterface();
    QVERIFY(textInterface);
    QCOMPARE(textInterface->characterCount(), expected.size());
    QCOMPARE(textInterface->text(0, int(expected.size())), expected);
    QCOMPARE(textInterface->text(0, -1), expected);
    QCOMPARE(textInterface->selectionCount(), 0);
    int start = -1;
    int end = -1;
    QCOMPARE(textInterface->textAtOffset(0, QAccessible::LineBoundary, &start, &end), expected);
    if (expected.isEmpty()) {
        QCOMPARE(textInterface->characterRect(0), QRect());
        return;
    }
    // The characters lie where the panel draws them, one after another.
    const QRect panelOnScreen = accessible->rect();
    const QRect first = textInterface->characterRect(0);
    const QRect second = textInterface->characterRect(1);
    QVERIFY2(panelOnScreen.contains(first), qPrintable(u"%1 outside the panel"_s.arg(first.x())));
    QVERIFY(second.left() >= first.right());
    QCOMPARE(textInterface->offsetAtPoint(second.center()), 1);
    QCOMPARE(textInterface->offsetAtPoint(panelOnScreen.bottomRight() + QPoint(5, 5)), -1);
}

void TestAccessibility::renameFailuresInTheStatusPanelsDescription()
{
    QTemporaryDir files;
    const QString moved = files.filePath(u"moved"_s);
    const QString gone = files.filePath(u"gone"_s);
    QVERIFY(QFile(moved).open(QIODevice::WriteOnly));
    const QString list = files.filePath(u"list.txt"_s);
    QFile listFile(list);
    QVERIFY(listFile.open(QIODevice::WriteOnly));
    listFile.write(QFile::encodeName(files.filePath(u"new 1"_s)) + "\n"
                   + QFile::encodeName(files.filePath(u"new 2"_s)) + "\n");
    listFile.close();
    FormFixture f;
    TForm1 *form = f.form();
    form->table()->open();
    // Each row goes in above the one before: the moved file first.
    form->table()->insertRecord(1, gone, 32);
    form->table()->insertRecord(2, moved, 32);
    form->table()->first();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QAccessibleInterface *panel =
            QAccessible::queryAccessibleInterface(form->statusBar())->child(0);

    f.dialogs.fileAnswers.enqueue(list);
    QTest::mouseClick(form->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    QCOMPARE(panel->text(QAccessible::Value), u"Renamed: 1 - Errors: 1"_s);
    QCOMPARE(panel->text(QAccessible::Description),
             u"Line 2, \"%1\": No such file or directory"_s.arg(files.filePath(u"new 2"_s)));

    QCOMPARE(panel->text(QAccessible::Name), u"Renamed: 1 - Errors: 1"_s);

    // Once the panel shows something else, the failed lines are gone; the name says it all.
    form->ShowTotals(u"Hello"_s);
    QVERIFY(panel->text(QAccessible::Name).endsWith(u"Hello"_s));
    QCOMPARE(panel->text(QAccessible::Description), QString());
}

// The window is the application's frame, named by its title; the grid takes many rows; the
// tree's column is named as its heading reads, hidden or not.
void TestAccessibility::windowGridAndTreeAsAReaderSeesThem()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Tamberlink"_s);
    QVERIFY(window->childCount() > 0);
    QCOMPARE(QAccessible::queryAccessibleInterface(form->statusBar())->parent(), window);

    const QAccessible::State grid =
            QAccessible::queryAccessibleInterface(form->gridView())->state();
    QVERIFY(grid.multiSelectable);
    QVERIFY(grid.extSelectable);

    auto *treeView = form->findChild<TcxTreeView *>(u"cxTreeView1"_s);
    QVERIFY(treeView);
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(treeView);
    QCOMPARE(tree->role(), QAccessible::Tree);
    QAccessibleInterface *header = tree->child(0);
    QVERIFY(header);
    QCOMPARE(header->role(), QAccessible::ColumnHeader);
    QCOMPARE(header->text(QAccessible::Name), u"Folders"_s);
    QVERIFY(tree->tableInterface());
    QCOMPARE(tree->tableInterface()->columnDescription(0), u"Folders"_s);
}

// A node of the tree is focused only while the tree has the focus: moved on to another control,
// the focused object is that control (and its focused row), and back in the tree the same node is
// focused again, its selection untouched.
void TestAccessibility::oneFocusedObjectAtATime_data()
{
    QTest::addColumn<std::function<void(TForm1 *)>>("moveOn");
    QTest::newRow("Tab") << std::function<void(TForm1 *)>(
            [](TForm1 *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); });
    QTest::newRow("click on a row of the grid") << std::function<void(TForm1 *)>([](TForm1 *form) {
        GridView *grid = form->gridView();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->rowRect(0).center());
    });
    QTest::newRow("click on a button") << std::function<void(TForm1 *)>([](TForm1 *form) {
        QTest::mouseClick(form->findChild<QPushButton *>(u"Button3"_s), Qt::LeftButton);
    });
}

void TestAccessibility::oneFocusedObjectAtATime()
{
    QFETCH(std::function<void(TForm1 *)>, moveOn);
    FormFixture f;
    TForm1 *form = f.form();
    form->table()->open();
    for (const QString &path : {u"/top/a/1"_s, u"/top/b/2"_s}) {
        form->table()->insertRecord(form->table()->recordCount() + 1, path, 32);
        form->AddToTree(path);
    }
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    // The Export button's dialog is answered with no file.
    f.dialogs.fileAnswers.enqueue(QString());

    auto *treeView = form->findChild<TcxTreeView *>(u"cxTreeView1"_s);
    treeView->expandAll();
    const QModelIndex node = treeView->indexBelow(treeView->model()->index(0, 0));
    QVERIFY(node.isValid());
    QTest::mouseClick(treeView->viewport(), Qt::LeftButton, {},
                      treeView->visualRect(node).center());
    QCOMPARE(QApplication::focusWidget(), treeView);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form);
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(treeView);

    const auto focusedItems = [&] {
        QList<QAccessibleInterface *> focused;
        collectFocused(window, focused);
        return focused;
    };
    QList<QAccessibleInterface *> focused = focusedItems();
    QVERIFY(!focused.isEmpty());
    QCOMPARE(focused.constLast()->role(), QAccessible::TreeItem);
    QCOMPARE(focused.constLast()->text(QAccessible::Name), node.data().toString());

    moveOn(form);
    QVERIFY(QApplication::focusWidget() != treeView);
    focused = focusedItems();
    QVERIFY(!focused.isEmpty());
    // The focused objects make one line from a control down to what in it has the focus.
    QAccessibleInterface *deepest = focused.constFirst();
    for (QAccessibleInterface *object : std::as_const(focused))
        if (isAncestorOrSelf(deepest, object))
            deepest = object;
    QStringList stray;
    for (QAccessibleInterface *object : std::as_const(focused))
        if (!isAncestorOrSelf(object, deepest) || isAncestorOrSelf(tree, object))
            stray.append(object->text(QAccessible::Name));
    QVERIFY2(stray.isEmpty(), qPrintable(u"also focused: "_s + stray.join(u", "_s)));
    QCOMPARE(deepest->object() ? deepest->object() : deepest->parent()->object(),
             QApplication::focusWidget());

    // Back in the tree, on the node the user left.
    const QItemSelection selection = treeView->selectionModel()->selection();
    treeView->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(QApplication::focusWidget(), treeView);
    QCOMPARE(treeView->currentIndex(), node);
    QCOMPARE(treeView->selectionModel()->selection(), selection);
    focused = focusedItems();
    QCOMPARE(focused.constLast()->role(), QAccessible::TreeItem);
    QCOMPARE(focused.constLast()->text(QAccessible::Name), node.data().toString());
}

void TestAccessibility::tabReachesEveryControl()
{
    FormFixture f;
    TForm1 *form = f.form();
    // Rows, so that the navigator's buttons are enabled.
    form->table()->open();
    for (int i = 1; i <= 3; ++i)
        form->table()->insertRecord(i, u"/a/%1"_s.arg(i), 32);
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QSet<QWidget *> reached;
    QWidget *start = QApplication::focusWidget();
    QVERIFY(start);
    for (int i = 0; i < 200; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    QStringList unreached;
    for (QWidget *control : controlsOf(form)) {
        // The status bar is read, not worked, and the column header is worked with the mouse;
        // every other enabled control must take the focus.
        if (qobject_cast<TStatusBar *>(control) || qobject_cast<QHeaderView *>(control)
            || !control->isEnabled())
            continue;
        if (!reached.contains(control))
            unreached.append(describe(control));
    }
    QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u", "_s)));
    QVERIFY(reached.size() >= 15);

    // A click on a navigator button leaves the focus where it was.
    form->gridView()->setFocus();
    auto *next = form->findChild<QAbstractButton *>(u"cxNavigator1Next"_s);
    QVERIFY(next && next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->gridView());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
