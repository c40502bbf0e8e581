// A drop the user stops: Escape anywhere in the window, the status bar's stop control, closing
// the window and a signal each end the walk after the entry being taken in; what was taken in
// stays in the grid and the tree and is written to the list file.
#include "DropEvents.h"
#include "FormFixture.h"
#include "TestFiles.h"
#include "ToolTips.h"
#include "TreePaths.h"
#include "collect/FolderTree.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"
#include "ops/StatusText.h"
#include "window/CloseOnSignal.h"
#include "window/TStatusBar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The main window with a hook after each entry's folders are in the tree: the hook sees the
// number of entries taken in so far and acts as the user would at that moment.
class HookedForm : public TForm1
{
public:
    using TForm1::TForm1;
    std::function<void(int)> afterEntry;
    int entries = 0;

    void AddToTree(const QString &path) override
    {
        TForm1::AddToTree(path);
        ++entries;
        if (afterEntry)
            afterEntry(entries);
    }
};

QStringList tableNames(const TdxMemData &table)
{
    QStringList names;
    table.rows().forEach([&](ListRow *row) { names.append(TdxMemData::fileNameText(row)); });
    names.sort();
    return names;
}

QStringList savedNames(const QString &listFile)
{
    TdxMemData saved;
    saved.LoadFromBinaryFile(listFile);
    return tableNames(saved);
}

// Every folder of the tree, by its path, in sorted order.
QStringList treeFolders(const FolderTree &tree)
{
    QStringList folders = treePaths(tree);
    folders.sort();
    return folders;
}

void pressEscapeIn(QWidget *widget)
{
    // Posted, as the window system delivers it: the drop sees it at its next pump.
    QCoreApplication::postEvent(widget,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

} // namespace

class TestStopDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void stopsAfterTheCurrentEntry_data();
    void stopsAfterTheCurrentEntry();
    void stopControlShowsOnlyDuringADrop();
    void escapeStopsANestedDropAndTheOneAroundIt();
    void escapeInABoxOfItsOwnLeavesTheDrop();
    void closingStopsTheDropAndWritesIt();
    void signalEndsTheProgramDuringADrop();
    void dropMadeBeforeTheCloseIsNotTakenInAfterIt();
    void messageTooLongForThePanelShowsWholeOnHover();

private:
    HookedForm *shownForm(FormFixture &f);

    QTemporaryDir m_files;
    QString m_top;
};

void TestStopDrop::init()
{
    QVERIFY(m_files.isValid());
    QDir(m_files.path()).removeRecursively();
    m_top = m_files.filePath(u"top"_s);
    // 1 + 4 folders + 4 x 10 files: far more entries than any test stops at.
    for (int folder = 0; folder < 4; ++folder) {
        const QString dir = m_top + u"/folder %1"_s.arg(folder);
        QVERIFY(QDir().mkpath(dir));
        for (int file = 0; file < 10; ++file) {
            QFile f(dir + u"/file %1.txt"_s.arg(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
}

HookedForm *TestStopDrop::shownForm(FormFixture &f)
{
    auto *form = f.createAs<HookedForm>();
    form->setPumpInterval(0);
    form->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(true);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowExposed(form))
        return nullptr;
    return form;
}

void TestStopDrop::stopsAfterTheCurrentEntry_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape in the grid") << u"cxGrid1DBTableView1"_s;
    QTest::newRow("Escape in the tree") << u"cxTreeView1"_s;
    QTest::newRow("Escape on a check box") << u"CheckBox2"_s;
    QTest::newRow("the stop control") << u"stop control"_s;
}

void TestStopDrop::stopsAfterTheCurrentEntry()
{
    QFETCH(QString, way);
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    constexpr int StopAt = 7;
    form->afterEntry = [&](int entries) {
        if (entries != StopAt)
            return;
        if (way == u"stop control"_s) {
            QAbstractButton *stop = form->statusBar()->stopControl();
            QVERIFY(stop->isVisible());
            QMetaObject::invokeMethod(
                    stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); },
                    Qt::QueuedConnection);
        } else {
            auto *widget = form->findChild<QWidget *>(way);
            QVERIFY(widget);
            widget->setFocus();
            pressEscapeIn(widget);
        }
    };
    sendDrop(form, {m_top});
    QTRY_COMPARE(saved.count(), 1);

    const QStringList taken = tableNames(*form->table());
    QCOMPARE(taken.size(), StopAt);
    QCOMPARE(form->entries, StopAt);
    QVERIFY(taken.contains(m_top));
    // The tree holds the folders of what was taken in, and the list file says the same.
    FolderTree expectedTree(FolderTree::nativeSeparator());
    for (const QString &path : taken)
        expectedTree.AddToTree(path);
    QCOMPARE(treeFolders(*form->folderTree()), treeFolders(expectedTree));
    QCOMPARE(savedNames(form->listFilePath()), taken);
    QCOMPARE(f.panel(0).section(u"   "_s, 2), u"Total Added: 7 (stopped)"_s);
    QVERIFY(!form->statusBar()->stopControl()->isVisible());

    // The next drop runs to its end, and Escape after it does not hold a later drop back.
    pressEscapeIn(form->gridView());
    QCoreApplication::processEvents();
    form->afterEntry = {};
    sendDrop(form, {m_top + u"/folder 2"_s});
    QTRY_COMPARE(saved.count(), 2);
    QCOMPARE(form->table()->recordCount(), StopAt + 11);
    QCOMPARE(f.panel(0).section(u"   "_s, 2), u"Total Added: 11"_s);
}

// The stop control is there for as long as a drop runs, for the mouse and for screen readers.
void TestStopDrop::stopControlShowsOnlyDuringADrop()
{
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form->statusBar());
    QVERIFY(bar);
    const int panels = bar->childCount();
    QAbstractButton *stop = form->statusBar()->stopControl();
    QVERIFY(!stop->isVisible());
    bool seen = false;
    form->afterEntry = [&](int entries) {
        if (entries != 3)
            return;
        seen = true;
        QVERIFY(stop->isVisible());
        QCOMPARE(stop->text(), u"Stop"_s);
        // Within the bar, not over the totals' panel.
        QVERIFY(form->statusBar()->rect().contains(stop->geometry()));
        QVERIFY(!form->statusBar()->panelRect(0).intersects(stop->geometry()));
        QCOMPARE(bar->childCount(), panels + 1);
        QAccessibleInterface *control = bar->child(panels);
        QVERIFY(control);
        QCOMPARE(control->role(), QAccessible::Button);
        QCOMPARE(control->text(QAccessible::Name), u"Stop"_s);
        QCOMPARE(bar->indexOfChild(control), panels);
    };
    QSignalSpy saved(form, &TForm1::listFileSaved);
    sendDrop(form, {m_top});
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(seen);
    QCOMPARE(form->table()->recordCount(), 1 + 4 + 40);
    QVERIFY(!stop->isVisible());
    QCOMPARE(bar->childCount(), panels);
    QCOMPARE(f.panel(0).section(u"   "_s, 2), u"Total Added: 45"_s);
}

// A drop made while another runs is taken in inside it; the user who presses Escape sees one
// drop and stops both. Each writes the list, as any drop does.
void TestStopDrop::escapeStopsANestedDropAndTheOneAroundIt()
{
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    form->afterEntry = [&](int entries) {
        if (entries == 2)
            sendDrop(form, {m_top + u"/folder 3"_s});
        else if (entries == 5)
            pressEscapeIn(form->gridView());
    };
    sendDrop(form, {m_top});
    QTRY_COMPARE(saved.count(), 2);
    QCOMPARE(form->table()->recordCount(), 5);
    QCOMPARE(savedNames(form->listFilePath()), tableNames(*form->table()));
    QVERIFY(!form->statusBar()->stopControl()->isVisible());
}

// Escape in a box that shows during a drop closes the box, as it always does, and the drop
// goes on.
void TestStopDrop::escapeInABoxOfItsOwnLeavesTheDrop()
{
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    form->afterEntry = [&](int entries) {
        if (entries == 3)
            pressEscapeIn(&other);
    };
    sendDrop(form, {m_top});
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(form->table()->recordCount(), 45);
}

void TestStopDrop::closingStopsTheDropAndWritesIt()
{
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    form->afterEntry = [&](int entries) {
        if (entries == 4)
            QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
    };
    sendDrop(form, {m_top});
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->table()->recordCount(), 4);
    QCOMPARE(savedNames(form->listFilePath()), tableNames(*form->table()));
    QVERIFY(TestFiles::contentOf(f.filePath(u"Tamberlink.ini"_s)).contains("[WinPos]"));
}

// SIGTERM during a drop: the event loop of the program ends once the drop has written what it
// took in, with no further entry taken in.
void TestStopDrop::signalEndsTheProgramDuringADrop()
{
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    const CloseOnSignal closeOnSignal(form);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    form->afterEntry = [&](int entries) {
        if (entries == 6)
            ::raise(SIGTERM);
    };
    sendDrop(form, {m_top});
    // The program's own loop, as main() runs it; it ends when the last window closes.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    bool timedOut = false;
    connect(&failsafe, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    failsafe.start(60000);
    QApplication::exec();
    QVERIFY(!timedOut);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!form->isVisible());
    // Taken in before the signal's notice was read: the entry that raised it, perhaps the next.
    const int taken = form->table()->recordCount();
    QVERIFY2(taken >= 6 && taken <= 7, qPrintable(QString::number(taken)));
    QCOMPARE(form->entries, taken);
    QCOMPARE(savedNames(form->listFilePath()), tableNames(*form->table()));
}

void TestStopDrop::dropMadeBeforeTheCloseIsNotTakenInAfterIt()
{
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    // The drop is taken in after its event; the window closes in between.
    sendDrop(form, {m_top});
    form->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(form->table()->recordCount(), 0);
    QCOMPARE(saved.count(), 0);
    // Shown again, it takes drops as before.
    form->show();
    sendDrop(form, {m_top + u"/folder 0"_s});
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(form->table()->recordCount(), 11);
}

// A stopped drop of many entries says so past the totals' panel's width: a hover shows the
// whole line. A line that fits needs no tooltip.
void TestStopDrop::messageTooLongForThePanelShowsWholeOnHover()
{
    FormFixture f(false);
    HookedForm *form = shownForm(f);
    QVERIFY(form);
    TStatusBar *bar = form->statusBar();
    form->ShowTotals(StatusText::totalAddedStopped(2465107));
    QCOMPARE(f.panel(0), u"Total In View: 0   Selected: 0   Total Added: 2465107 (stopped)"_s);
    QCOMPARE(toolTipOver(bar, 0), f.panel(0));
    form->ShowTotals(QString());
    QCOMPARE(toolTipOver(bar, 0), QString());
}

QTEST_MAIN(TestStopDrop)
#include "tst_stopdrop.moc"
