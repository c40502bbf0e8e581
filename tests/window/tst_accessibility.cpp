// What a screen reader and a keyboard user get of the window: every control has an accessible
// name and description, the grid's columns their headers, the status panels their texts, and
// Tab reaches every control.
#include "FormFixture.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"
#include "window/TStatusBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyControlHasANameAndADescription();
    void gridColumnsAndStatusPanels();
    void renameFailuresInTheStatusPanelsDescription();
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
        QVERIFY(!bar->child(i)->text(QAccessible::Name).isEmpty());
        QCOMPARE(bar->child(i)->parent(), bar);
        QCOMPARE(bar->indexOfChild(bar->child(i)), i);
    }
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

    // Once the panel shows something else, its description is that text again.
    form->ShowTotals(u"Hello"_s);
    QVERIFY(panel->text(QAccessible::Value).endsWith(u"Hello"_s));
    QCOMPARE(panel->text(QAccessible::Description), panel->text(QAccessible::Value));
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
