// TForm1's drop intake: the window's drop events, WMDropFiles and AddEntry.
#include "window/uMain.h"

#include "collect/BackgroundWalk.h"
#include "collect/DropHandle.h"
#include "collect/FolderWalk.h"
#include "list/AnsiText.h"
#include "list/TdxMemData.h"
#include "ops/StatusText.h"
#include "platform/PathText.h"
#include "window/Dialogs.h"
#include "window/TStatusBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <functional>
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

// While a drop runs, every event of the application passes here first, so that Escape stops
// the drop wherever the focus is in the window, also in a control that would take the key
// itself. A box or dialog of its own keeps its Escape.
class EscapeStopsDrops : public QObject
{
public:
    EscapeStopsDrops(QWidget *window, std::function<void()> stop)
        : m_window(window)
        , m_stop(std::move(stop))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()
            || static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape
            || (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)))
            return false;
        m_stop();
        return true;
    }

private:
    QWidget *m_window;
    std::function<void()> m_stop;
};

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
    queueDrop(std::move(paths), event->source() != nullptr);
}

void TForm1::takeInPaths(const QStringList &paths)
{
    if (!paths.isEmpty())
        queueDrop(paths, false);
}

void TForm1::queueDrop(QStringList paths, bool fromThisProgram)
{
    // The drop is taken in after the event, like a queued drop message: a drop that the
    // program's own drag-out made is then handled once the drag has returned and set
    // MyDragDrop. A drag from this program never adds its entries again.
    // Nor is a drop made before the window was closed, should it come to be taken in after.
    auto handle = std::make_shared<DropHandle>(std::move(paths));
    QMetaObject::invokeMethod(
            this,
            [this, handle, fromThisProgram, closes = m_closes] {
                if (fromThisProgram || closes != m_closes) {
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
    QStringList paths;
    for (int i = 0; i < handle.count(); ++i)
        paths.append(handle.path(i));
    // The file system is read on a thread of its own, ahead of the rows going in here.
    BackgroundWalk walk(std::move(paths), m_walkContent);
    dropStarted(&walk);
    const auto ended = qScopeGuard([this, &walk] { dropEnded(&walk); });
    try {
        takeIn(walk);
    } catch (...) {
        // The drop ends here: earlier entries stay, the list file is not written.
        handle.release();
        throw;
    }
    handle.release();
    // A stopped drop keeps what it took in, as a drop that ended does.
    if (walk.stopped())
        ShowTotals(StatusText::totalAddedStopped(FTotalFilesAdded));
    SaveListFile();
}

namespace {

// The rows that go in between two pumps of the event queue: the grid learns of them together,
// and the status bar counts them once.
class InsertRun
{
public:
    InsertRun(TdxMemData *table, std::function<void()> ended)
        : m_table(table)
        , m_ended(std::move(ended))
    { }
    ~InsertRun() { end(); }

    void begin()
    {
        if (m_open)
            return;
        m_table->beginInsertRun();
        m_open = true;
    }
    void end()
    {
        if (!m_open)
            return;
        m_open = false;
        m_table->endInsertRun();
        m_ended();
    }

private:
    TdxMemData *m_table;
    std::function<void()> m_ended;
    bool m_open = false;
};

} // namespace

void TForm1::takeIn(BackgroundWalk &walk)
{
    InsertRun run(dxMemData1, [this] { ShowTotals(StatusText::totalAdded(FTotalFilesAdded)); });
    BackgroundWalk::Batch batch;
    std::size_t next = 0;
    // An entry whose content came along though the option was switched off since: the entries
    // deeper than it that follow are its content and are left out.
    int leaveOutBelow = -1;
    const std::chrono::milliseconds wait(std::max(1, m_pumpIntervalMs));
    constexpr qint64 FirstEntryWait = 100; // milliseconds
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 taken = 0;
    for (;;) {
        if (next == batch.size()) {
            run.end();
            walk.giveBack(std::move(batch));
            batch.clear();
            next = 0;
            const BackgroundWalk::Take took = walk.take(&batch, wait);
            if (took == BackgroundWalk::Take::Ended) {
                if (!walk.stopped())
                    walk.rethrowFailure();
                return;
            }
            if (took == BackgroundWalk::Take::Waiting) {
                // Events wait for the drop's first entry, as they wait for each entry's
                // turn: what the user did just after the drop comes after it. Only a first
                // entry that takes long (a mount that does not answer) lets them in before.
                if (taken > 0 || sinceStart.hasExpired(FirstEntryWait)) {
                    pumpEvents();
                    if (walk.stopped())
                        return;
                }
                continue;
            }
        }
        const BackgroundWalk::Entry &entry = batch.entries[next++];
        if (leaveOutBelow >= 0) {
            if (entry.depth > leaveOutBelow)
                continue;
            leaveOutBelow = -1;
        }
        ++taken;
        run.begin();
        const QByteArrayView stored = batch.path(entry);
        const QString path = AnsiText::fromStored(stored);
        addRow(stored, path, entry.attributes);
        if (pumpDue()) {
            run.end();
            pumpEvents();
        }
        if (walk.stopped())
            return;
        // The option as it stands once the entry is in: switched since the walk passed the
        // entry, its content is left out, or walked here.
        const bool content = m_walkContent->load();
        if (content == entry.contentWalked)
            continue;
        if (entry.contentWalked) {
            leaveOutBelow = entry.depth;
            continue;
        }
        run.end();
        FolderWalk here([this, &walk, &here](const QString &below, quint32 attributes, int) {
            const bool more = addEntryRow(below, attributes);
            if (walk.stopped())
                here.stop();
            return more;
        });
        here.walkContent(path, entry.attributes, entry.error, *entry.listing);
        if (walk.stopped())
            return;
    }
}

void TForm1::dropStarted(BackgroundWalk *walk)
{
    if (m_drops.isEmpty()) {
        m_dropKeys = std::make_unique<EscapeStopsDrops>(this, [this] { stopDrops(); });
        StatusBar1->setStopVisible(true);
    }
    m_drops.append(walk);
}

void TForm1::dropEnded(BackgroundWalk *walk)
{
    m_drops.removeOne(walk);
    if (m_drops.isEmpty()) {
        m_dropKeys.reset();
        StatusBar1->setStopVisible(false);
    }
}

void TForm1::stopDrops()
{
    // Every drop running: one made during another runs inside it, and the user who stops sees
    // one drop.
    for (BackgroundWalk *walk : std::as_const(m_drops))
        walk->stop();
}

void TForm1::AddEntry(const QString &path)
{
    FolderWalk([this](const QString &entry, quint32 attributes, int) {
        return addEntryRow(entry, attributes);
    }).walk(path);
}

bool TForm1::addEntryRow(const QString &path, quint32 attributes)
{
    addRow(AnsiText::toStored(path), path, attributes);
    ShowTotals(StatusText::totalAdded(FTotalFilesAdded));
    pumpEvents();
    // The option is read for every entry, so switching it during a drop counts from here on.
    return CheckBox1->isChecked();
}

void TForm1::addRow(QByteArrayView stored, const QString &path, quint32 attributes)
{
    if (!dxMemData1->active())
        dxMemData1->open();
    dxMemData1->insertStored(dxMemData1->recordCount() + 1, stored, qint32(attributes), path);
    AddToTree(path);
    ++FTotalFilesAdded;
}
