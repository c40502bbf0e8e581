// TForm1's drop intake: the window's drop events, WMDropFiles and AddEntry.
#include "window/uMain.h"

#include "collect/DropHandle.h"
#include "collect/FolderWalk.h"
#include "list/TdxMemData.h"
#include "ops/StatusText.h"
#include "platform/PathText.h"
#include "window/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    // From the URL's own bytes: a name need not be UTF-8. A path holding a NUL (%00) names no
    // file: the system would take the path up to the NUL, another file or folder.
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = PathText::fromFileUrl(url);
        if (!path.contains(QChar(0)))
            paths.append(QDir::toNativeSeparators(path));
    }
    return paths;
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (localPaths(event->mimeData()).isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (localPaths(event->mimeData()).isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TForm1::dropEvent(QDropEvent *event)
{
    QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drop is taken in after the event, like a queued drop message: a drop that the
    // program's own drag-out made is then handled once the drag has returned and set
    // MyDragDrop. A drag from this program never adds its entries again.
    const bool fromThisProgram = event->source() != nullptr;
    auto handle = std::make_shared<DropHandle>(std::move(paths));
    QMetaObject::invokeMethod(
            this,
            [this, handle, fromThisProgram] {
                if (fromThisProgram) {
                    handle->release();
                    return;
                }
                m_environment.dialogs->guarded([&] { WMDropFiles(*handle); });
                handle->release();
            },
            Qt::QueuedConnection);
}

void TForm1::WMDropFiles(DropHandle &handle)
{
    if (MyDragDrop) {
        handle.release();
        return;
    }
    FTotalFilesAdded = 0;
    const int count = handle.count();
    FolderWalk walk([this](const QString &path, quint32 attributes, int) {
        return addEntryRow(path, attributes);
    });
    try {
        for (int i = 0; i < count; ++i)
            walk.walk(handle.path(i));
    } catch (...) {
        // The drop ends here: earlier entries stay, the list file is not written.
        handle.release();
        throw;
    }
    handle.release();
    SaveListFile();
}

void TForm1::AddEntry(const QString &path)
{
    FolderWalk([this](const QString &entry, quint32 attributes, int) {
        return addEntryRow(entry, attributes);
    }).walk(path);
}

bool TForm1::addEntryRow(const QString &path, quint32 attributes)
{
    if (!dxMemData1->active())
        dxMemData1->open();
    dxMemData1->insertRecord(dxMemData1->recordCount() + 1, path, qint32(attributes));
    AddToTree(path);
    ++FTotalFilesAdded;
    ShowTotals(StatusText::totalAdded(FTotalFilesAdded));
    pumpEvents();
    // The option is read for every entry, so switching it during a drop counts from here on.
    return CheckBox1->isChecked();
}
