// Drop intake: the window's drop events, WMDropFiles and AddEntry.
#include "uMain.h"

#include "collect/DropHandle.h"
#include "list/TdxMemData.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <vector>

// The folders being listed by one drop, from the dropped folder down: a folder already on it
// is a link back to an ancestor and is not entered again.
struct TForm1::Descent
{
    std::vector<FileSystem::FileId> folders;
};

namespace {

QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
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
            Guard::guarded([&] { WMDropFiles(*handle); });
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
    Descent descent;
    try {
        for (int i = 0; i < count; ++i)
            addEntry(handle.path(i), descent);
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
    Descent descent;
    addEntry(path, descent);
}

void TForm1::addEntry(const QString &path, Descent &descent, const FileSystem::FolderLister *listing)
{
    if (!dxMemData1->active())
        dxMemData1->open();
    int error = 0;
    // An entry of a folder being listed is read relative to that folder.
    const quint32 attributes = listing ? listing->entryAttributes(&error) : FileSystem::GetFileAttributesW(path, &error);
    dxMemData1->insertRecord(dxMemData1->recordCount() + 1, path, qint32(attributes));
    AddToTree(path);
    ++FTotalFilesAdded;
    ShowTotals(QStringLiteral("Total Added: ") + QString::number(FTotalFilesAdded));
    pumpEvents();

    // The option is read for every entry, so switching it during a drop counts from here on.
    if (!CheckBox1->isChecked())
        return;
    // Attributes read without a link bit answer the directory test as they stand; links and
    // unreadable paths take the full test.
    const bool folder = error == 0 && !(attributes & FileSystem::AttributeReparsePoint)
        ? (attributes & FileSystem::AttributeDirectory) != 0
        : FileSystem::isFolderForIntake(path);
    if (!folder)
        return;
    FileSystem::FolderLister lister;
    if (!lister.open(path))
        return;
    const FileSystem::FileId id = lister.folderId();
    if (std::find(descent.folders.begin(), descent.folders.end(), id) != descent.folders.end())
        return;
    descent.folders.push_back(id);
    const QString prefix = path + QDir::separator();
    QString name;
    try {
        while (lister.next(&name))
            addEntry(prefix + name, descent, &lister);
    } catch (...) {
        descent.folders.pop_back();
        throw;
    }
    descent.folders.pop_back();
}

void TForm1::pumpEvents()
{
    // Handling the queue at every entry would cost more than the entry; every few
    // milliseconds keeps input and further drops just as prompt.
    if (m_pumpIntervalMs > 0 && m_sinceLastPump.isValid() && m_sinceLastPump.elapsed() < m_pumpIntervalMs)
        return;
    // Posted events first: a nested processEvents() of the event dispatcher leaves events that
    // were already queued (a drop, a click) until something new is posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    m_sinceLastPump.start();
}
