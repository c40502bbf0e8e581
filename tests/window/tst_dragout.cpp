// The drag-out on the real window: where a drag starts, what it carries, the drop gate, the
// errors that stop it, and the grid's selection around it. The drag loop itself is replaced by
// a recorder (offscreen there is none); tests/realx drags to a real file manager.
#include "FormFixture.h"
#include "RecordingForm.h"
#include "collect/DropHandle.h"
#include "grid/ColumnFilterHeader.h"
#include "grid/GridDataController.h"
#include "grid/GridModel.h"
#include "grid/GridView.h"
#include "list/TdxMemData.h"
#include "platform/PathText.h"
#include "window/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The local paths of the URLs a drag carried, in the same order, for comparison with m_paths.
QStringList pathsOf(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    return paths;
}

// A move with the buttons held (QTest's moves carry no buttons).
void moveWith(QWidget *widget, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The moving button is NoButton, because a move changes no button; the held ones go in the
    // buttons state, together with the modifiers.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons,
                     modifiers);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// Every test uses a RecordingForm, which records each drag's URLs in drags and exposes
// FDragStartPos and MyDragDrop for the checks.
class TestDragOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fivePixelsOnEitherAxisStartTheDrag_data();
    void fivePixelsOnEitherAxisStartTheDrag();
    void pressAnywhereOverTheViewDragsTheSelection_data();
    void pressAnywhereOverTheViewDragsTheSelection();
    void pathsFollowTheViewsOrderAndFilter();
    void gateOpensAtEveryPressAndClosesAfterEveryDrag();
    void failureStopsTheDragAndLeavesTheGateOpen_data();
    void failureStopsTheDragAndLeavesTheGateOpen();
    void selectionInDragMode();
    void errorBoxNamesTheFailedPathInItsDetails_data();
    void errorBoxNamesTheFailedPathInItsDetails();
    void realErrorBoxFoldsTheDetailsAway();

private:
    // A window with the files as entries (table order c, b, a), every row selected.
    RecordingForm *makeForm(FormFixture &f);
    // Path of a name inside the temporary folder.
    QString file(const QString &name) const { return m_files.filePath(name); }
    QPoint rowCenter(RecordingForm *form, int row) const
    {
        return form->gridView()->rowRect(row).center();
    }

    QTemporaryDir m_files;
    // Held in creation order a, b, c; makeForm adds them in that order, which the table shows
    // newest first.
    QStringList m_paths;
};

// Opening for writing creates each file empty, or empties it, so a file an earlier row removed
// exists again.
void TestDragOut::init()
{
    QVERIFY(m_files.isValid());
    m_paths.clear();
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        QFile out(file(QString::fromLatin1(name)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        m_paths.append(out.fileName());
    }
}

// Waits only for the window to be exposed; a window that is never exposed yields nullptr, which
// every caller checks.
RecordingForm *TestDragOut::makeForm(FormFixture &f)
{
    auto *form = f.createAs<RecordingForm>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return nullptr;
    for (const QString &path : m_paths)
        form->AddEntry(path);
    // Every row is selected, so a drag that starts carries all three paths.
    form->gridController()->selectAll();
    QCoreApplication::processEvents();
    return form;
}

// Each axis is measured on its own: 4 right and 4 down is about 5.66 pixels away yet starts
// nothing, while 5 along either axis in either direction starts a drag. The right button never
// starts one, even after 20 pixels.
void TestDragOut::fivePixelsOnEitherAxisStartTheDrag_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<bool>("drags");
    QTest::newRow("4 right, 4 down") << QPoint(4, 4) << Qt::MouseButtons(Qt::LeftButton) << false;
    QTest::newRow("5 right") << QPoint(5, 0) << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("5 left") << QPoint(-5, 0) << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("5 down") << QPoint(0, 5) << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("5 up") << QPoint(0, -5) << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("right button only")
            << QPoint(20, 0) << Qt::MouseButtons(Qt::RightButton) << false;
}

void TestDragOut::fivePixelsOnEitherAxisStartTheDrag()
{
    QFETCH(QPoint, move);
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(bool, drags);
    FormFixture f(false);
    RecordingForm *form = makeForm(f);
    QVERIFY(form);
    QWidget *viewport = form->gridView()->viewport();
    const QPoint at = rowCenter(form, 1);
    // Left when the held buttons include it, otherwise right.
    const Qt::MouseButton button = buttons & Qt::LeftButton ? Qt::LeftButton : Qt::RightButton;
    QTest::mousePress(viewport, button, {}, at);
    // A left press records where the drag starts, in the grid view's coordinates rather than the
    // viewport's.
    if (button == Qt::LeftButton)
        QCOMPARE(form->FDragStartPos, viewport->mapTo(form->gridView(), at));
    moveWith(viewport, at + move, buttons);
    // The drag starts during the move, before the release, and MyDragDrop is set exactly when a
    // drag went out.
    QCOMPARE(form->drags.size(), drags ? 1 : 0);
    QCOMPARE(form->MyDragDrop, drags);
    QTest::mouseRelease(viewport, button, {}, at + move);
    // A drag keeps the whole selection; a plain click on a selected row narrows it.
    QCOMPARE(form->gridController()->selectedCount(), drags || button != Qt::LeftButton ? 3 : 1);
    if (drags)
        QCOMPARE(pathsOf(form->drags.constFirst()).size(), 3);
}

void TestDragOut::pressAnywhereOverTheViewDragsTheSelection_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("drags");
    QTest::newRow("a row") << QStringLiteral("row") << true;
    QTest::newRow("below the rows") << QStringLiteral("below") << true;
    QTest::newRow("a column header") << QStringLiteral("header") << true;
    // The last pixel of the FileName section is the edge that resizes the column, and a press
    // there starts no drag.
    QTest::newRow("a column's edge (resizing)") << QStringLiteral("edge") << false;
}

void TestDragOut::pressAnywhereOverTheViewDragsTheSelection()
{
    QFETCH(QString, where);
    QFETCH(bool, drags);
    FormFixture f(false);
    RecordingForm *form = makeForm(f);
    QVERIFY(form);
    GridView *grid = form->gridView();
    QWidget *target = grid->viewport();
    QPoint at = rowCenter(form, 0);
    ColumnFilterHeader *header = grid->header();
    const int name = GridDataController::FileNameColumn;
    if (where == QLatin1String("below")) {
        // 3 pixels above the viewport's bottom, below all three rows, which the check after this
        // block confirms with rowAt returning below 0.
        at = QPoint(20, target->height() - 3);
    } else if (where == QLatin1String("header")) {
        target = header->viewport();
        // 20 pixels into the FileName section, halfway down the header.
        at = QPoint(header->sectionViewportPosition(name) + 20, header->height() / 2);
    } else if (where == QLatin1String("edge")) {
        target = header->viewport();
        at = QPoint(header->sectionViewportPosition(name) + header->sectionSize(name) - 1,
                    header->height() / 2);
    }
    QVERIFY(where != QLatin1String("below") || grid->rowAt(at) < 0);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // For every target, the header included, the start point is recorded in the grid's
    // coordinates.
    QCOMPARE(form->FDragStartPos, target->mapTo(grid, at));
    // 6 pixels down, past the 5-pixel threshold.
    moveWith(target, at + QPoint(0, 6));
    QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(0, 6));
    QCOMPARE(form->drags.size(), drags ? 1 : 0);
    if (drags)
        QCOMPARE(pathsOf(form->drags.constFirst()).size(), 3);
}

void TestDragOut::pathsFollowTheViewsOrderAndFilter()
{
    FormFixture f(false);
    RecordingForm *form = makeForm(f);
    QVERIFY(form);
    GridDataController *controller = form->gridController();
    QWidget *viewport = form->gridView()->viewport();
    // Presses row 0, moves 8 pixels right and releases; it returns the paths of the latest
    // recorded drag.
    const auto drag = [&] {
        const QPoint at = rowCenter(form, 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        moveWith(viewport, at + QPoint(8, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(8, 0));
        return pathsOf(form->drags.constLast());
    };
    // Table order: newest first.
    QCOMPARE(drag(), (QStringList {m_paths[2], m_paths[1], m_paths[0]}));
    controller->setSort(GridDataController::FileNameColumn, Qt::AscendingOrder);
    controller->selectAll();
    // Ascending by name gives a, b, c, the order of m_paths.
    QCOMPARE(drag(), m_paths);
    // Only rows in view travel, even when rows out of view were selected before.
    controller->setSort(-1, Qt::AscendingOrder);
    controller->selectAll();
    form->SetFilterValue(file(QStringLiteral("b%")));
    QCOMPARE(controller->rowCount(), 1);
    controller->selectAll();
    QCOMPARE(drag(), QStringList {m_paths[1]});
}

// A drag sets MyDragDrop, and drops are ignored while it is set; any press in the grid clears it.
void TestDragOut::gateOpensAtEveryPressAndClosesAfterEveryDrag()
{
    FormFixture f(false);
    RecordingForm *form = makeForm(f);
    QVERIFY(form);
    QWidget *viewport = form->gridView()->viewport();
    const QPoint at = rowCenter(form, 0);
    QVERIFY(!form->MyDragDrop);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    moveWith(viewport, at + QPoint(0, 7));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(0, 7));
    QVERIFY(form->MyDragDrop);

    // Drops are ignored now, from anywhere, ...
    const QString late = file(QStringLiteral("late.txt"));
    // A real file, so that the accepted drop below adds a real entry.
    QVERIFY(QFile(late).open(QIODevice::WriteOnly));
    DropHandle ignored({late});
    form->WMDropFiles(ignored);
    // Dropped while MyDragDrop was set, so the table keeps its 3 records.
    QCOMPARE(form->table()->recordCount(), 3);
    // ... until a press of any button in the grid.
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QVERIFY(!form->MyDragDrop);
    DropHandle taken({late});
    form->WMDropFiles(taken);
    // After the right press the same drop is taken: 3 records become 4.
    QCOMPARE(form->table()->recordCount(), 4);

    // With nothing selected there is nothing to drag, and the gate closes all the same.
    form->gridController()->clearSelection();
    const int before = int(form->drags.size());
    // The Ctrl press may select row 3, so the selection is cleared again before the move; the move
    // of 10 pixels passes the threshold yet records no drag.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, rowCenter(form, 3));
    form->gridController()->clearSelection();
    moveWith(viewport, rowCenter(form, 3) + QPoint(10, 0));
    QCOMPARE(form->drags.size(), before);
    QVERIFY(form->MyDragDrop);
}

void TestDragOut::failureStopsTheDragAndLeavesTheGateOpen_data()
{
    QTest::addColumn<bool>("deleteFile");
    QTest::addColumn<bool>("namelessRow");
    QTest::addColumn<QString>("error");
    QTest::newRow("a selected file is gone")
            << true << false << QStringLiteral("No such file or directory.");
    QTest::newRow("a selected row has no name")
            << false << true
            << QStringLiteral("Could not convert variant of type (Null) into type (OleStr)");
    // The name is looked at before the file system: the missing file never gets asked about.
    // ")" sorts below ".", so the box adds no period.
    QTest::newRow("both") << true << true
                          << QStringLiteral(
                                     "Could not convert variant of type (Null) into type (OleStr)");
}

void TestDragOut::failureStopsTheDragAndLeavesTheGateOpen()
{
    QFETCH(bool, deleteFile);
    QFETCH(bool, namelessRow);
    QFETCH(QString, error);
    FormFixture f(false);
    RecordingForm *form = makeForm(f);
    QVERIFY(form);
    // A row with no name, added before selectAll so the drag includes it.
    if (namelessRow) {
        form->gridView()->insertRow();
        form->table()->post();
    }
    if (deleteFile)
        QVERIFY(QFile::remove(m_paths[0]));
    form->gridController()->selectAll();
    QWidget *viewport = form->gridView()->viewport();
    const QPoint at = rowCenter(form, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // Exactly 5 pixels, the least move that starts a drag.
    moveWith(viewport, at + QPoint(5, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(5, 0));
    // One error box for the failure; nothing is recorded and MyDragDrop stays unset, so later
    // drops are still taken.
    QCOMPARE(f.dialogs.errors(), QStringList {error});
    QVERIFY(form->drags.isEmpty());
    QVERIFY(!form->MyDragDrop);
}

void TestDragOut::selectionInDragMode()
{
    FormFixture f(false);
    RecordingForm *form = makeForm(f);
    QVERIFY(form);
    GridDataController *controller = form->gridController();
    QWidget *viewport = form->gridView()->viewport();

    // Ctrl on a selected row deselects it at the release, and not at all when a drag started.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, rowCenter(form, 1));
    QCOMPARE(controller->selectedCount(), 3);
    moveWith(viewport, rowCenter(form, 1) + QPoint(0, 9), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ControlModifier,
                        rowCenter(form, 1) + QPoint(0, 9));
    QCOMPARE(controller->selectedCount(), 3);
    // Ctrl click without a move: the release deselects row 1, leaving 2.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, rowCenter(form, 1));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ControlModifier, rowCenter(form, 1));
    QCOMPARE(controller->selectedCount(), 2);
    QVERIFY(!controller->isSelected(controller->rowAt(1)));

    // A press on a row that is not selected selects it alone at once; moving over the other
    // rows with the button held selects nothing more, and the drag takes that one row.
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCenter(form, 1));
    QCOMPARE(controller->selectedCount(), 1);
    // 2 pixels is below the threshold; the move to row 2's centre passes it and starts the drag
    // from row 1.
    moveWith(viewport, rowCenter(form, 1) + QPoint(0, 2));
    moveWith(viewport, rowCenter(form, 2));
    QCOMPARE(controller->selectedCount(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCenter(form, 2));
    // Row 1 in table order is b.txt, so the drag carries m_paths[1] alone.
    QCOMPARE(pathsOf(form->drags.constLast()), QStringList {m_paths[1]});
    QCOMPARE(controller->selectedCount(), 1);
    QVERIFY(controller->isSelected(controller->rowAt(1)));
}

void TestDragOut::errorBoxNamesTheFailedPathInItsDetails_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("error");
    QTest::newRow("the middle one of three is gone")
            << QStringLiteral("gone") << QStringLiteral("No such file or directory.");
    QTest::newRow("a name that is not UTF-8 is gone")
            << QStringLiteral("bytes") << QStringLiteral("No such file or directory.");
    // No path to name: the row has none.
    QTest::newRow("a row without a name")
            << QStringLiteral("nameless")
            << QStringLiteral("Could not convert variant of type (Null) into type (OleStr)");
}

void TestDragOut::errorBoxNamesTheFailedPathInItsDetails()
{
    QFETCH(QString, problem);
    QFETCH(QString, error);
    FormFixture f(false);
    RecordingForm *form = makeForm(f);
    QVERIFY(form);
    GridDataController *controller = form->gridController();
    QString failed; // the path as the table holds it
    if (problem == QLatin1String("gone")) {
        failed = m_paths[1];
        QVERIFY(QFile::remove(failed));
    } else if (problem == QLatin1String("bytes")) {
        // O_EXCL makes a leftover file from an earlier row fail the QVERIFY rather than be reused
        // silently.
        const QByteArray bytes = QFile::encodeName(m_files.path()) + "/caf\xE9.txt";
        failed = PathText::fromBytes(bytes);
        // QFile would write the name as UTF-8: the file is made from its bytes.
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Added while the file exists, then unlinked, so the row stays and its file is gone.
        form->AddEntry(failed);
        QCOMPARE(::unlink(bytes.constData()), 0);
    } else {
        form->gridView()->insertRow();
        form->table()->post();
    }
    controller->selectAll();
    // What the grid shows of the failed row.
    QString shown;
    // Finds the failed row by its path as held in the table and reads the FileName text the grid
    // shows for it.
    for (int row = 0; row < controller->rowCount(); ++row)
        if (!failed.isEmpty() && TdxMemData::fileNameText(controller->rowAt(row)) == failed)
            shown = form->gridView()
                            ->model()
                            ->index(row, GridDataController::FileNameColumn)
                            .data()
                            .toString();
    // Only the nameless row has no path, and for it the details must be empty.
    QCOMPARE(shown.isEmpty(), failed.isEmpty());
    if (problem == QLatin1String("bytes"))
        QVERIFY(shown.endsWith(QStringLiteral("/caf\uFFFD.txt")));

    QWidget *viewport = form->gridView()->viewport();
    const QPoint at = rowCenter(form, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    moveWith(viewport, at + QPoint(5, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(5, 0));
    QCOMPARE(f.dialogs.errors(), QStringList {error});
    QCOMPARE(f.dialogs.shown.constLast().caption, QStringLiteral("Tamberlink"));
    QCOMPARE(f.dialogs.shown.constLast().details, shown);
    QVERIFY(form->drags.isEmpty());
    QVERIFY(!form->MyDragDrop);
}

// Uses WidgetDialogs with a real message box instead of the fixture's recorder.
void TestDragOut::realErrorBoxFoldsTheDetailsAway()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WidgetDialogs dialogs(QStringLiteral("Tamberlink"));
    dialogs.setErrorWindow(&window);
    QString text;
    QString details;
    int boxes = 0;
    // Reads the modal box's text and details and closes it with Ok; boxes counts how many boxes it
    // found.
    const auto readAndClose = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++boxes;
        text = box->text();
        details = box->detailedText();
        box->done(QMessageBox::Ok);
    };
    // The box runs its own loop: the timer reads it from there.
    QTimer::singleShot(0, &window, readAndClose);
    dialogs.reportError(QStringLiteral("No such file or directory"), QStringLiteral("/a/gone"));
    QCOMPARE(boxes, 1);
    // The box ends the message with a period: "No such file or directory" becomes "No such file or
    // directory.", and the details pass through as given.
    QCOMPARE(text, QStringLiteral("No such file or directory."));
    QCOMPARE(details, QStringLiteral("/a/gone"));
    // Without details there is nothing to unfold.
    QTimer::singleShot(0, &window, readAndClose);
    // Called without details: the text still gains a period and the details stay empty.
    dialogs.reportError(QStringLiteral("Unknown error"));
    QCOMPARE(boxes, 2);
    QCOMPARE(text, QStringLiteral("Unknown error."));
    QCOMPARE(details, QString());
}

QTEST_MAIN(TestDragOut)
#include "tst_dragout.moc"
