// TForm1's drag-out: cxGrid1DBTableView1MouseDown, cxGrid1DBTableView1MouseMove and the drag.
#include "window/uMain.h"

#include "grid/GridDataController.h"
#include "grid/GridView.h"
#include "ops/DragOut.h"
#include "platform/PathText.h"
#include "window/Dialogs.h"
#include "window/DragImage.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#ifdef TAMBERLINK_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

// The window's drop source while a drag runs: asks QueryContinueDrag about every key press and
// mouse event, and cancels the drag when it says so. Escape is Qt's own cancel as well; a
// press of the right button is not, on X11 its release would drop.
class DropSource : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        bool escape = false;
        Qt::MouseButtons buttons;
        switch (event->type()) {
        case QEvent::KeyPress:
            escape = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
            buttons = QGuiApplication::mouseButtons();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            buttons = static_cast<QMouseEvent *>(event)->buttons();
            break;
        default:
            return false;
        }
        const quint32 keyState = (buttons & Qt::LeftButton ? DragOut::LeftButtonKey : 0u)
                | (buttons & Qt::RightButton ? DragOut::RightButtonKey : 0u);
        if (DragOut::QueryContinueDrag(escape, keyState) != DragOut::DragStep::Cancel)
            return false;
        QDrag::cancel();
        return true;
    }
};

// On X11 a drag hands its data over through the selection XdndSelection. Qt 6.4 claims it with
// the time of the last event it took the time from, which the X server refuses once another
// program has claimed the selection since (a file manager dragging files onto this window):
// drop targets then get no data, and Qt cancels the drop. Claiming it for one of this
// program's windows with the server's current time mends that; Qt answers the requests for
// this selection whichever of its windows owns it.
void claimDragSelection([[maybe_unused]] QWidget *window)
{
#ifdef TAMBERLINK_HAS_XCB
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char name[] = "XdndSelection";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name),
                                  nullptr),
            &std::free);
    if (!atom)
        return;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(connection,
                                          xcb_get_selection_owner(connection, atom->atom), nullptr),
            &std::free);
    // A window this connection made carries the connection's resource base.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    if (owner && owner->owner != XCB_NONE
        && (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base)
        return;
    xcb_set_selection_owner(connection, xcb_window_t(window->winId()), atom->atom,
                            XCB_CURRENT_TIME);
    xcb_flush(connection);
#endif
}

} // namespace

void TForm1::cxGrid1DBTableView1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                          const QPoint &pos)
{
    if (Button == Qt::LeftButton)
        FDragStartPos = pos;
    MyDragDrop = false;
}

void TForm1::cxGrid1DBTableView1MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers,
                                          const QPoint &pos)
{
    if (m_controller->rowCount() == 0)
        return;
    if (!(Buttons & Qt::LeftButton))
        return;
    if (!DragOut::startsDrag(FDragStartPos, pos))
        return;
    // The selected rows in view order, a user's sort included; made before the drag starts, so
    // an error stops it with nothing dragged and the gate left open.
    std::unique_ptr<QMimeData> data;
    try {
        data = DragOut::MakeShellDataObject(QString(),
                                            DragOut::pathsOf(m_controller->selectedRows()));
    } catch (const DragOut::PathError &error) {
        // With many rows selected the text alone does not say which one: the details name
        // the path as the grid shows it.
        m_environment.dialogs->reportError(error.message(), PathText::forDisplay(error.path()));
        return;
    }
    // The drag takes the release of the button: the press must not narrow the selection later.
    cxGrid1DBTableView1->cancelPendingClick();
    if (data)
        execDrag(std::move(data));
    // Also when there was nothing to drag; a drop the drag made on this window is handled
    // after this, and ignored.
    MyDragDrop = true;
}

Qt::DropAction TForm1::execDrag(std::unique_ptr<QMimeData> data)
{
    auto *drag = new QDrag(this);
    // The card under the pointer: how many entries, and the first one's name.
    const QList<QUrl> urls = data->urls();
    if (!urls.isEmpty()) {
        drag->setPixmap(DragImage::make(int(urls.size()), PathText::fromFileUrl(urls.constFirst()),
                                        font(), palette(), devicePixelRatioF()));
        drag->setHotSpot(QPoint(-12, -12));
    }
    drag->setMimeData(data.release());
    DropSource dropSource;
    // Installed once the drag runs, so that it sees key presses before the drag's own filter.
    QTimer::singleShot(0, &dropSource, [&dropSource] { qApp->installEventFilter(&dropSource); });
    claimDragSelection(this);
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    qApp->removeEventFilter(&dropSource);
    return action;
}
