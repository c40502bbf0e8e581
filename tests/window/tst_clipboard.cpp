// The grid's files on the clipboard and its context menu, on the real window: Copy by its keys
// and from the menu, the three forms the clipboard holds, what stops a copy, the menu by the
// right button, the Menu key and Shift+F10 with each of its entries, and Show in File Manager
// with and without a file manager on the session bus (answered by a script).
#include "FormFixture.h"
#include "TestFiles.h"
#include "grid/ColumnFilterHeader.h"
#include "grid/ColumnFilterPopup.h"
#include "grid/GridDataController.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"
#include "platform/PathText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Text put on the clipboard before every test and data row; a test that expects nothing copied
// compares the clipboard's text with it.
const QString Before = QStringLiteral("held before");

// The clipboard as the tests see it: its URLs' encoded forms, GTK's list and the text.
struct Held
{
    // Each URL of the clipboard's mime data in encoded form, so a byte outside UTF-8 compares as
    // its percent escape and not as a replacement character.
    QList<QByteArray> urls;
    // Raw bytes of the x-special/gnome-copied-files format; after a copy they read "copy", a
    // newline, then one encoded URL per line with no trailing newline.
    QByteArray gnome;
    QString text;
};

// Reads the three forms from the application clipboard in one go; with no mime data at all it
// returns an empty Held, so callers see no URLs and an empty text instead of dereferencing null.
Held clipboardHeld()
{
    Held held;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return held;
    for (const QUrl &url : data->urls())
        held.urls.append(url.toEncoded());
    held.gnome = data->data(QStringLiteral("x-special/gnome-copied-files"));
    held.text = data->text();
    return held;
}

// The form every URL comparison uses: the encoded bytes of the file URL PathText builds from a
// path as the table holds it.
QByteArray fileUrl(const QString &path)
{
    return PathText::toFileUrl(path).toEncoded();
}

// The entries the menu shows, in order, separators left out.
QStringList entriesOf(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    return texts;
}

} // namespace

// Each test function builds its own FormFixture and window through makeForm; init remakes the
// three files and resets the clipboard before every function and data row, and cleanup closes any
// popup left open so the next row does not start with a menu holding the mouse and keys.
class TestClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cleanupTestCase();
    void menuByEveryRouteWithEachEntry_data();
    void menuByEveryRouteWithEachEntry();
    void copyKeys_data();
    void copyKeys();
    void copyTakesOnlyRowsInView();
    void nothingSelectedLeavesTheClipboard();
    void failureShowsTheErrorBoxAndLeavesTheClipboard_data();
    void failureShowsTheErrorBoxAndLeavesTheClipboard();
    void showInFileManager_data();
    void showInFileManager();
    void columnEntries_data();
    void columnEntries();

private:
    // A shown, active window with the files as entries, sorted by name (a, b, caf\xE9), the
    // first and the last selected, the last focused; the grid has the focus.
    TForm1 *makeForm(FormFixture &f);
    // Centre of a display row in viewport coordinates: the point the right button presses, and the
    // point the menu's position is measured from.
    QPoint rowCenter(TForm1 *form, int row) const
    {
        return form->gridView()->rowRect(row).center();
    }
    // What the right button does on X11: the press, then the menu event at the pointer.
    void rightClick(TForm1 *form, QPoint at);

    // One temporary folder for the whole run; init remakes its files before every row and
    // cleanupTestCase removes the tree by its encoded path.
    QTemporaryDir m_files;
    // Kept in name order, so that after makeForm's ascending sort m_paths[i] is display row i.
    QStringList m_paths; // a.txt, b.txt and a name that is not UTF-8
};

// The files are unlinked and made again each time, so a file an earlier row unlinked exists again,
// empty.
void TestClipboard::init()
{
    QVERIFY(m_files.isValid());
    m_paths.clear();
    // The base is built as bytes so the name that is not UTF-8 can be appended byte for byte.
    const QByteArray base = QFile::encodeName(m_files.path()) + '/';
    for (const QByteArray &name :
         {QByteArray("a.txt"), QByteArray("b.txt"), QByteArray("caf\xE9.txt")}) {
        const QByteArray bytes = base + name;
        ::unlink(bytes.constData());
        // QFile would write the name as UTF-8: the file is made from its bytes.
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // PathText::fromBytes gives the QString form the table holds; the failure tests turn it
        // back with PathText::toBytes to unlink the same bytes.
        m_paths.append(PathText::fromBytes(bytes));
    }
    // Every test starts with plain text on the clipboard and no URLs.
    QGuiApplication::clipboard()->setText(Before);
}

void TestClipboard::cleanupTestCase()
{
    TestFiles::removeTree(QFile::encodeName(m_files.path()));
}

// A menu left open by a failing row would still be the active popup and take the next row's input.
void TestClipboard::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// A window that never becomes active yields nullptr, which every caller checks with QVERIFY before
// using it.
TForm1 *TestClipboard::makeForm(FormFixture &f)
{
    TForm1 *form = f.create();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        return nullptr;
    for (const QString &path : m_paths)
        form->AddEntry(path);
    GridDataController *c = form->gridController();
    // Sorting by name fixes the display rows: 0 is a.txt, 1 is b.txt, 2 the name that is not
    // UTF-8, matching the order of m_paths.
    c->setSort(GridDataController::FileNameColumn, Qt::AscendingOrder);
    // The selection is cleared first so that only rows 0 and 2 end up selected, whatever adding
    // the entries left selected.
    c->clearSelection();
    c->setSelected(c->rowAt(0), true);
    c->setSelected(c->rowAt(2), true);
    // Row 2 is the row the keyboard routes open the menu below and the row Show in File Manager
    // acts on.
    c->focusRow(c->rowAt(2));
    form->gridView()->setFocus();
    // Lets the events queued by the sort, selection and focus changes be handled before the test
    // sends any input.
    QCoreApplication::processEvents();
    return form;
}

// The press alone opens no menu here, so the menu event is sent by hand; it carries both the
// viewport point and its screen point, and the menu's position is checked against the screen
// point.
void TestClipboard::rightClick(TForm1 *form, QPoint at)
{
    QWidget *viewport = form->gridView()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menu);
    // The menu holds the mouse now: the release goes to it, over none of its entries.
    QWidget *popup = QApplication::activePopupWidget();
    // The release goes to the menu at the same screen spot, mapped into the menu's coordinates;
    // with no popup it goes back to the viewport, so the press is never left without its release.
    if (popup)
        QTest::mouseRelease(popup, Qt::RightButton, {},
                            popup->mapFromGlobal(viewport->mapToGlobal(at)));
    else
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

// Three routes times four choices give twelve rows, named like "Menu key, Copy" or "Shift+F10,
// Escape".
void TestClipboard::menuByEveryRouteWithEachEntry_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("entry"); // empty: Escape closes the menu
    for (const char *route : {"right click", "Menu key", "Shift+F10"})
        for (const char *entry : {"Copy", "Select All", "Show in File Manager", ""})
            QTest::addRow("%s, %s", route, *entry ? entry : "Escape")
                    << QString::fromLatin1(route) << QString::fromLatin1(entry);
}

void TestClipboard::menuByEveryRouteWithEachEntry()
{
    QFETCH(QString, route);
    QFETCH(QString, entry);
    FormFixture f(false);
    TForm1 *form = makeForm(f);
    QVERIFY(form);
    GridView *grid = form->gridView();
    GridDataController *c = form->gridController();
    QMenu *menu = form->popupMenu();
    // Counts contextMenuRequested; every route must emit it exactly once.
    QSignalSpy asked(grid, &GridView::contextMenuRequested);

    // Where the menu is to open: at the pointer, or below the focused row (the last one).
    QPoint expected;
    if (route == QLatin1String("right click")) {
        // On a selected row: the selection stays, and the row takes the focus.
        c->focusRow(c->rowAt(1));
        // Row 2 is selected, so the click must keep both selected rows: selectedCount stays 2.
        const QPoint at = rowCenter(form, 2);
        rightClick(form, at);
        expected = grid->viewport()->mapToGlobal(at);
    } else {
        // Menu key without a modifier, or F10 with Shift.
        QTest::keyClick(grid, route == QLatin1String("Menu key") ? Qt::Key_Menu : Qt::Key_F10,
                        route == QLatin1String("Menu key") ? Qt::NoModifier : Qt::ShiftModifier);
        // For both keys the menu's top left is expected at the bottom-left corner of the focused
        // row 2, in screen coordinates.
        expected = grid->viewport()->mapToGlobal(grid->rowRect(2).bottomLeft());
    }
    QCOMPARE(asked.count(), 1);
    QVERIFY(menu->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), menu);
    // In every route here the column entries name FileName.
    QCOMPARE(entriesOf(menu),
             (QStringList {QStringLiteral("Copy"), QStringLiteral("Select All"),
                           QStringLiteral("Show in File Manager"),
                           QStringLiteral("Sort by FileName, Ascending"),
                           QStringLiteral("Sort by FileName, Descending"),
                           QStringLiteral("Clear Sorting"),
                           QStringLiteral("Filter by FileName...")}));
    // The list includes separators; the first two are Copy and Select All, and they must show
    // Ctrl+C and Ctrl+A.
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    QCOMPARE(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // The height must match exactly, while the horizontal position may differ by up to 5 pixels:
    // expected x 100 accepts 95 to 105.
    QCOMPARE(menu->pos().y(), expected.y());
    QVERIFY2(qAbs(menu->pos().x() - expected.x()) <= 5,
             qPrintable(QStringLiteral("menu at %1, expected %2")
                                .arg(menu->pos().x())
                                .arg(expected.x())));
    // Opening the menu by any route leaves both selected rows selected and the focus on display
    // row 2.
    QCOMPARE(c->selectedCount(), 2);
    QCOMPARE(c->focusedIndex(), 2);

    // The entry chosen: clicked after the right button, by the arrow keys and Enter otherwise.
    if (entry.isEmpty()) {
        QTest::keyClick(menu, Qt::Key_Escape);
    } else {
        QAction *chosen = nullptr;
        // Counts the entries that are not separators up to and including the chosen one; from no
        // active entry, that many Down presses reach it. Show in File Manager is the third, so
        // three presses.
        int steps = 0;
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            ++steps;
            if (action->text() == entry) {
                chosen = action;
                break;
            }
        }
        QVERIFY(chosen);
        if (route == QLatin1String("right click")) {
            // Left click at the centre of the entry's own rectangle, in the menu's coordinates.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        } else {
            for (int i = 0; i < steps; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(menu->activeAction(), chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        }
    }
    // Every entry, and Escape, closes the menu, and none of them shows an error box.
    QVERIFY(!menu->isVisible());
    QVERIFY(f.dialogs.errors().isEmpty());

    const Held held = clipboardHeld();
    // Only Copy puts URLs on the clipboard: rows 0 and 2 in view order. After any other choice the
    // text is still Before.
    if (entry == QLatin1String("Copy")) {
        QCOMPARE(held.urls, (QList<QByteArray> {fileUrl(m_paths[0]), fileUrl(m_paths[2])}));
    } else {
        QVERIFY(held.urls.isEmpty());
        QCOMPARE(held.text, Before);
    }
    // Select All selects all three rows; every other choice leaves the two rows makeForm selected.
    QCOMPARE(c->selectedCount(), entry == QLatin1String("Select All") ? 3 : 2);
    // Show in File Manager makes one call to the fixture's file manager holding only the focused
    // row's URL; the folder opener is never used in this test.
    if (entry == QLatin1String("Show in File Manager"))
        QCOMPARE(f.fileManager.shownItems,
                 (QList<QList<QUrl>> {{PathText::toFileUrl(m_paths[2])}}));
    else
        QVERIFY(f.fileManager.shownItems.isEmpty());
    QVERIFY(f.fileManager.openedFolders.isEmpty());
}

void TestClipboard::copyKeys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("onHeader");
    QTest::newRow("Ctrl+C") << QKeySequence(Qt::CTRL | Qt::Key_C) << false;
    QTest::newRow("Ctrl+Insert") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << false;
    // The third row gives the column header the focus, so the copy has to work from the header as
    // well as from the rows.
    QTest::newRow("Ctrl+C on the column header") << QKeySequence(Qt::CTRL | Qt::Key_C) << true;
}

void TestClipboard::copyKeys()
{
    QFETCH(QKeySequence, key);
    QFETCH(bool, onHeader);
    FormFixture f(false);
    TForm1 *form = makeForm(f);
    QVERIFY(form);
    QWidget *target = form->gridView();
    if (onHeader) {
        target = form->gridView()->header();
        target->setFocus();
    }
    // Counted before the key, so Ctrl+Insert handled as an insert would show up as a larger record
    // count.
    const int rows = form->table()->recordCount();
    QTest::keySequence(target, key);
    QVERIFY(f.dialogs.errors().isEmpty());
    // Ctrl+Insert copies; it does not insert a row.
    QCOMPARE(form->table()->recordCount(), rows);

    // View order (sorted by name), each path once in every form.
    const Held held = clipboardHeld();
    const QByteArray a = fileUrl(m_paths[0]);
    const QByteArray latin1 = fileUrl(m_paths[2]);
    // The byte outside UTF-8 must reach the URL as its percent escape.
    QVERIFY2(latin1.endsWith("/caf%E9.txt"), latin1.constData());
    QCOMPARE(held.urls, (QList<QByteArray> {a, latin1}));
    // GTK's list: the word "copy", then each URL on its own line, in the same order as the URL
    // list.
    QCOMPARE(held.gnome, "copy\n" + a + '\n' + latin1);
    // Text form: the first path as it stands and the other through PathText::forDisplay, joined by
    // a newline.
    QCOMPARE(held.text, m_paths[0] + QLatin1Char('\n') + PathText::forDisplay(m_paths[2]));

    // A sort the other way round turns the order round.
    form->gridController()->setSort(GridDataController::FileNameColumn, Qt::DescendingOrder);
    QTest::keySequence(target, key);
    QCOMPARE(clipboardHeld().urls, (QList<QByteArray> {latin1, a}));
}

void TestClipboard::copyTakesOnlyRowsInView()
{
    FormFixture f(false);
    TForm1 *form = makeForm(f);
    QVERIFY(form);
    GridDataController *c = form->gridController();
    // All three rows are selected before the filter, so b.txt being the only path copied shows
    // that rows left out of view are dropped.
    c->selectAll();
    // The folder pattern narrows the view to b.txt and selects what is left in view.
    form->SetFilterValue(m_files.filePath(QStringLiteral("b%")));
    QCOMPARE(c->rowCount(), 1);
    QTest::keyClick(form->gridView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboardHeld().urls, QList<QByteArray> {fileUrl(m_paths[1])});
}

void TestClipboard::nothingSelectedLeavesTheClipboard()
{
    FormFixture f(false);
    TForm1 *form = makeForm(f);
    QVERIFY(form);
    // With no row selected, Ctrl+C shows no error and leaves the text Before on the clipboard.
    form->gridController()->clearSelection();
    QTest::keyClick(form->gridView(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(f.dialogs.errors().isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), Before);
}

void TestClipboard::failureShowsTheErrorBoxAndLeavesTheClipboard_data()
{
    QTest::addColumn<int>("removed"); // index into the files, -1 for none
    QTest::addColumn<bool>("namelessRow");
    QTest::addColumn<QString>("error");
    // One row per cause: a missing file named normally, a missing file whose name is not UTF-8,
    // and a row with no name at all.
    QTest::newRow("a selected file is gone")
            << 0 << false << QStringLiteral("No such file or directory.");
    QTest::newRow("a selected name that is not UTF-8 is gone")
            << 2 << false << QStringLiteral("No such file or directory.");
    QTest::newRow("a selected row has no name")
            << -1 << true
            << QStringLiteral("Could not convert variant of type (Null) into type (OleStr)");
}

void TestClipboard::failureShowsTheErrorBoxAndLeavesTheClipboard()
{
    QFETCH(int, removed);
    QFETCH(bool, namelessRow);
    QFETCH(QString, error);
    FormFixture f(false);
    TForm1 *form = makeForm(f);
    QVERIFY(form);
    GridDataController *c = form->gridController();
    // Adds a row with no file name; the selectAll below takes it into the copy.
    if (namelessRow) {
        form->gridView()->insertRow();
        form->table()->post();
    }
    if (removed >= 0)
        QCOMPARE(::unlink(PathText::toBytes(m_paths[removed]).constData()), 0);
    c->selectAll();
    form->gridView()->setFocus();
    QTest::keyClick(form->gridView(), Qt::Key_C, Qt::ControlModifier);
    // Exactly one error box, and a single failing row stops the whole copy: no URLs and the old
    // text on the clipboard.
    QCOMPARE(f.dialogs.errors(), QStringList {error});
    QCOMPARE(f.dialogs.shown.constLast().caption, QStringLiteral("Tamberlink"));
    // The details name the path as the grid shows it.
    QCOMPARE(f.dialogs.shown.constLast().details,
             removed >= 0 ? PathText::forDisplay(m_paths[removed]) : QString());
    QVERIFY(clipboardHeld().urls.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), Before);
}

void TestClipboard::showInFileManager_data()
{
    // In the last row the file is removed before the action is triggered: neither the bus nor the
    // opener is asked, and only the error box appears.
    QTest::addColumn<int>("focused"); // display row, in name order
    QTest::addColumn<bool>("onTheBus");
    QTest::addColumn<bool>("openerStarts");
    QTest::addColumn<bool>("removeIt");
    QTest::addColumn<bool>("asked"); // the bus was asked
    QTest::addColumn<bool>("opened"); // the folder went to the opener
    QTest::addColumn<QString>("error");
    QTest::newRow("a file manager answers on the bus")
            << 0 << true << true << false << true << false << QString();
    QTest::newRow("none answers: the folder goes to the opener")
            << 0 << false << true << false << true << true << QString();
    QTest::newRow("a name that is not UTF-8")
            << 2 << true << true << false << true << false << QString();
    QTest::newRow("a name that is not UTF-8, through the opener")
            << 2 << false << true << false << true << true << QString();
    // The expected text holds %1, which the test fills with the folder's path before comparing.
    QTest::newRow("neither starts") << 0 << false << false << false << true
                                    << true
                                    // The box adds no period after a closing quote.
                                    << QStringLiteral("Cannot open the folder \"%1\"");
    QTest::newRow("the focused entry is gone") << 0 << true << true << true << false << false
                                               << QStringLiteral("No such file or directory.");
}

void TestClipboard::showInFileManager()
{
    QFETCH(int, focused);
    QFETCH(bool, onTheBus);
    QFETCH(bool, openerStarts);
    QFETCH(bool, removeIt);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    QFETCH(QString, error);
    FormFixture f(false);
    TForm1 *form = makeForm(f);
    QVERIFY(form);
    // The fixture's file manager is configured before the action is triggered: whether it answers
    // on the bus and whether the folder opener starts.
    f.fileManager.answersOnTheBus = onTheBus;
    f.fileManager.openerStarts = openerStarts;
    GridDataController *c = form->gridController();
    c->focusRow(c->rowAt(focused));
    // The path is read from the focused row in the table, so row 2 gives the name that is not
    // UTF-8 in the form the table holds.
    const QString path = TdxMemData::fileNameText(c->focusedRow());
    if (removeIt)
        QCOMPARE(::unlink(PathText::toBytes(path).constData()), 0);
    // The action is found by its object name and triggered directly, without opening the menu.
    QAction *show = form->findChild<QAction *>(QStringLiteral("ShowinFileManager1"));
    QVERIFY(show);
    show->trigger();

    const QUrl item = PathText::toFileUrl(path);
    // The opener is given the folder that holds the files, not the file itself.
    const QUrl folder = PathText::toFileUrl(m_files.path());
    // When asked, there is exactly one call holding exactly one URL: the focused file.
    QCOMPARE(f.fileManager.shownItems, asked ? QList<QList<QUrl>> {{item}} : QList<QList<QUrl>>());
    QCOMPARE(f.fileManager.openedFolders, opened ? QList<QUrl> {folder} : QList<QUrl>());
    if (focused == 2)
        QVERIFY(item.toEncoded().endsWith("/caf%E9.txt"));
    // The expected errors: none, the %1 form filled with the folder's path, or the text as it
    // stands.
    QCOMPARE(f.dialogs.errors(),
             error.isEmpty()                               ? QStringList()
                     : error.contains(QLatin1String("%1")) ? QStringList {error.arg(m_files.path())}
                                                           : QStringList {error});
}

void TestClipboard::columnEntries_data()
{
    // The column the menu's column entries act on: the one right-clicked, or the one chosen
    // with Left and Right before the Menu key.
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("right click on Attributes") << true;
    QTest::newRow("Right, then the Menu key") << false;
}

void TestClipboard::columnEntries()
{
    QFETCH(bool, byMouse);
    FormFixture f(false);
    TForm1 *form = makeForm(f);
    QVERIFY(form);
    GridView *grid = form->gridView();
    GridDataController *c = form->gridController();
    QMenu *menu = form->popupMenu();
    // By mouse the press lands in the middle of the Attributes section at the height of row 0's
    // centre; by keys Right moves one column on, which this row expects to reach Attributes.
    const auto openMenu = [&] {
        if (byMouse) {
            const QRect row = grid->rowRect(0);
            const int x =
                    grid->header()->sectionViewportPosition(GridDataController::AttributesColumn)
                    + grid->header()->sectionSize(GridDataController::AttributesColumn) / 2;
            rightClick(form, QPoint(x, row.center().y()));
        } else {
            QTest::keyClick(grid, Qt::Key_Right);
            QTest::keyClick(grid, Qt::Key_Menu);
        }
        QVERIFY(menu->isVisible());
    };
    // Triggering an action does not close the menu by itself, so choose closes it; an entry that
    // is missing or disabled fails the test with its name.
    const auto choose = [&](const QString &text) {
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                QVERIFY(action->isEnabled());
                action->trigger();
                menu->close();
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no entry ") + text));
    };

    openMenu();
    // mid(3) skips Copy, Select All and Show in File Manager, leaving the four column entries.
    QCOMPARE(entriesOf(menu).mid(3),
             (QStringList {QStringLiteral("Sort by Attributes, Ascending"),
                           QStringLiteral("Sort by Attributes, Descending"),
                           QStringLiteral("Clear Sorting"),
                           QStringLiteral("Filter by Attributes...")}));
    choose(QStringLiteral("Sort by Attributes, Descending"));
    QCOMPARE(c->sortColumn(), int(GridDataController::AttributesColumn));
    QCOMPARE(c->sortOrder(), Qt::DescendingOrder);
    // The header's sort indicator follows the sort the entry set.
    QCOMPARE(grid->header()->sortIndicatorSection(), int(GridDataController::AttributesColumn));

    openMenu();
    choose(QStringLiteral("Clear Sorting"));
    // After Clear Sorting the indicator is hidden, and the menu opened next shows Clear Sorting
    // disabled.
    QVERIFY(!grid->header()->isSortIndicatorShown());
    openMenu();
    QAction *clear = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QLatin1String("Clear Sorting"))
            clear = action;
    QVERIFY(clear && !clear->isEnabled()); // nothing to clear
    choose(QStringLiteral("Filter by Attributes..."));
    // Filtering opens a ColumnFilterPopup among the form's children; one of them must be visible
    // for the Attributes column.
    const auto popups = form->findChildren<ColumnFilterPopup *>();
    QVERIFY(std::any_of(popups.begin(), popups.end(), [](ColumnFilterPopup *popup) {
        return popup->isVisible() && popup->column() == FilterColumn::Attributes;
    }));
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
