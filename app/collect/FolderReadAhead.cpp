#include "collect/FolderReadAhead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

struct FolderReadAhead::Task
{
    Task(std::shared_ptr<const FileSystem::FolderLister> parent, QByteArray folder,
         qsizetype nameAt)
        : parent(std::move(parent))
        , path(std::move(folder))
        , nameAt(nameAt)
    { }

    Listing read() const { return FolderReadAhead::read(path, parent.get(), nameAt); }

    enum class State { Waiting, Reading, Read };
    std::shared_ptr<const FileSystem::FolderLister> parent;
    QByteArray path;
    qsizetype nameAt;
    State state = State::Waiting;
    bool dropped = false; // the walk will not take it: no longer counted
    Listing listing;
};

FolderReadAhead::Listing FolderReadAhead::readOpened(FileSystem::FolderLister &lister)
{
    Listing listing;
    listing.id = lister.folderId();
    while (const char *name = lister.nextName()) {
        Listing::Entry entry;
        entry.offset = listing.names.size();
        entry.length = qsizetype(std::strlen(name));
        listing.names.append(name, entry.length);
        entry.attributes = lister.entryAttributes(&entry.error);
        listing.entries.push_back(entry);
    }
    return listing;
}

FolderReadAhead::Listing FolderReadAhead::read(const QByteArray &folder,
                                               const FileSystem::FolderLister *parent,
                                               qsizetype nameAt)
{
    FileSystem::FolderLister lister;
    const bool opened = parent ? lister.openEntry(*parent, folder.constData() + nameAt)
                               : lister.openBytes(folder);
    if (!opened) {
        Listing listing;
        listing.error = lister.error();
        return listing;
    }
    return readOpened(lister);
}

FolderReadAhead::FolderReadAhead()
    : m_thread([this] { run(); })
{ }

FolderReadAhead::~FolderReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void FolderReadAhead::beginLevel(std::shared_ptr<const FileSystem::FolderLister> folder,
                                 std::vector<QByteArray> folders, qsizetype nameAt)
{
    Level level;
    for (QByteArray &path : folders)
        level.push_back(std::make_shared<Task>(folder, std::move(path), nameAt));
    std::unique_lock lock(m_mutex);
    m_levels.push_back(std::move(level));
    const bool wake = m_helperWaits && !m_levels.back().empty();
    lock.unlock();
    if (wake)
        m_changed.notify_all();
}

void FolderReadAhead::endLevel()
{
    const std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<Task> &task : m_levels.back())
        drop(*task);
    m_levels.pop_back();
}

void FolderReadAhead::drop(Task &task)
{
    task.dropped = true;
    if (task.state == Task::State::Read)
        --m_readAhead;
}

FolderReadAhead::Listing FolderReadAhead::take(const QByteArray &folder)
{
    std::unique_lock lock(m_mutex);
    std::shared_ptr<Task> task;
    if (!m_levels.empty()) {
        // The walk enters a level's folders in order: those before this one were left out.
        Level &level = m_levels.back();
        const auto found = std::find_if(level.begin(), level.end(), [&](const auto &candidate) {
            return candidate->path == folder;
        });
        if (found != level.end()) {
            task = *found;
            for (auto it = level.begin(); it != found; ++it)
                drop(**it);
            level.erase(level.begin(), found + 1);
        }
    }
    if (!task) {
        // Not a folder the walk said it would enter (a link): read here.
        lock.unlock();
        return read(folder);
    }
    if (task->state == Task::State::Waiting) {
        // The walk came first: read here.
        task->state = Task::State::Reading;
        lock.unlock();
        return task->read();
    }
    while (task->state == Task::State::Reading) {
        // Rather than wait, the walk reads a folder it will enter later, as the other thread
        // would.
        if (const std::shared_ptr<Task> later = nextToRead()) {
            readInto(later, lock);
            continue;
        }
        m_walkWaits = true;
        m_changed.wait(lock,
                       [&] { return task->state == Task::State::Read || nextToRead() != nullptr; });
        m_walkWaits = false;
    }
    drop(*task);
    Listing listing = std::move(task->listing);
    const bool wake = m_helperWaits;
    lock.unlock();
    if (wake)
        m_changed.notify_all(); // room to read one more ahead
    // Descriptors are the walk's to run out of: a folder the other thread could not open for
    // want of them is opened again here.
    if (listing.error == EMFILE || listing.error == ENFILE)
        return task->read();
    return listing;
}

std::shared_ptr<FolderReadAhead::Task> FolderReadAhead::nextToRead()
{
    if (m_readAhead >= MaxReadAhead)
        return nullptr;
    // The folders of the deepest level come first: the walk enters them before it goes on
    // with the levels above.
    for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level) {
        std::size_t ahead = 0;
        for (const std::shared_ptr<Task> &task : *level) {
            if (task->state == Task::State::Waiting)
                return task;
            if (++ahead > MaxReadAhead)
                break;
        }
    }
    return nullptr;
}

void FolderReadAhead::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const std::shared_ptr<Task> task = nextToRead();
        if (!task) {
            m_helperWaits = true;
            m_changed.wait(lock);
            m_helperWaits = false;
            continue;
        }
        readInto(task, lock);
    }
}

void FolderReadAhead::readInto(const std::shared_ptr<Task> &task,
                               std::unique_lock<std::mutex> &lock)
{
    task->state = Task::State::Reading;
    lock.unlock();
    Listing listing = task->read();
    lock.lock();
    task->listing = std::move(listing);
    task->state = Task::State::Read;
    if (!task->dropped)
        ++m_readAhead;
    if (m_walkWaits || m_helperWaits)
        m_changed.notify_all();
}
