#include "collect/FolderReadAhead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

struct FolderReadAhead::Task
{
    enum class State : quint8 { Waiting, Reading, Read };
    State state = State::Waiting;
    bool dropped = false; // the walk will not take it: no longer counted
    std::unique_ptr<Listing> listing;
};

// The folders of one level, and what became of those from the walk's place on. A folder past
// the last record waits to be read: a folder of 100,000 subfolders costs no record for each.
struct FolderReadAhead::Level
{
    std::shared_ptr<const FileSystem::FolderLister> folder;
    QByteArray prefix;
    QByteArray names;
    std::vector<qsizetype> offsets; // of the folders' names in names
    std::deque<Task> tasks; // of the folders from first on
    std::size_t first = 0;
    std::size_t front = 0; // the folders before it are taken or left out
    std::size_t waiting = 0; // none before it waits to be read

    std::size_t count() const { return offsets.size(); }
    bool has(std::size_t index) const { return index >= first && index < first + tasks.size(); }
    // The record of a folder from first on, made where there is none yet.
    Task &task(std::size_t index)
    {
        while (first + tasks.size() <= index)
            tasks.emplace_back();
        return tasks[index - first];
    }
    bool waits(std::size_t index) const
    {
        return !has(index) || tasks[index - first].state == Task::State::Waiting;
    }
    Listing read(std::size_t index) const
    {
        return FolderReadAhead::read(prefix + (names.constData() + offsets[index]), folder.get(),
                                     prefix.size());
    }
};

FolderReadAhead::Listing FolderReadAhead::readOpened(FileSystem::FolderLister &lister)
{
    Listing listing;
    listing.id = lister.folderId();
    while (const char *name = lister.nextName()) {
        Listing::Entry entry;
        const qsizetype length = qsizetype(std::strlen(name));
        entry.offset = listing.names.size();
        entry.length = quint16(length);
        listing.names.append(name, length + 1);
        int error = 0;
        entry.attributes = lister.entryAttributes(&error);
        entry.error = qint16(error);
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
                                 QByteArray prefix, QByteArray names,
                                 std::vector<qsizetype> offsets)
{
    auto level = std::make_shared<Level>();
    level->folder = std::move(folder);
    level->prefix = std::move(prefix);
    level->names = std::move(names);
    level->offsets = std::move(offsets);
    std::unique_lock lock(m_mutex);
    const bool wake = m_helperWaits && level->count() > 0;
    m_levels.push_back(std::move(level));
    lock.unlock();
    if (wake)
        m_changed.notify_all();
}

void FolderReadAhead::endLevel()
{
    const std::lock_guard lock(m_mutex);
    Level &level = *m_levels.back();
    for (Task &task : level.tasks)
        drop(task);
    level.front = level.count();
    m_levels.pop_back();
}

void FolderReadAhead::drop(Task &task)
{
    if (task.dropped)
        return;
    task.dropped = true;
    if (task.state == Task::State::Read)
        --m_readAhead;
}

FolderReadAhead::Listing FolderReadAhead::take(const QByteArray &folder, qsizetype index)
{
    std::unique_lock lock(m_mutex);
    if (index < 0 || m_levels.empty() || std::size_t(index) >= m_levels.back()->count()) {
        lock.unlock();
        return read(folder);
    }
    const std::shared_ptr<Level> level = m_levels.back();
    // The walk enters a level's folders in order: those before this one were left out, and
    // their records go. This one's stays until the next, while the walk may wait for it.
    while (level->first < std::size_t(index) && !level->tasks.empty()) {
        drop(level->tasks.front());
        level->tasks.pop_front();
        ++level->first;
    }
    level->first = std::max(level->first, std::size_t(index));
    level->front = std::max(level->front, std::size_t(index) + 1);
    Task &task = level->task(std::size_t(index));
    if (task.state == Task::State::Waiting) {
        // The walk came first: read here.
        task.state = Task::State::Reading;
        task.dropped = true;
        lock.unlock();
        return level->read(std::size_t(index));
    }
    while (task.state == Task::State::Reading) {
        // Rather than wait, the walk reads a folder it will enter later, as the other thread
        // would.
        std::shared_ptr<Level> later;
        std::size_t laterIndex = 0;
        if (nextToRead(&later, &laterIndex)) {
            readInto(later, laterIndex, lock);
            continue;
        }
        m_walkWaits = true;
        m_changed.wait(lock, [&] {
            return task.state == Task::State::Read || nextToRead(&later, &laterIndex);
        });
        m_walkWaits = false;
    }
    drop(task);
    Listing listing = std::move(*task.listing);
    task.listing.reset();
    const bool wake = m_helperWaits;
    lock.unlock();
    if (wake)
        m_changed.notify_all(); // room to read one more ahead
    // Descriptors are the walk's to run out of: a folder the other thread could not open for
    // want of them is opened again here.
    if (listing.error == EMFILE || listing.error == ENFILE)
        return level->read(std::size_t(index));
    return listing;
}

bool FolderReadAhead::nextToRead(std::shared_ptr<Level> *level, std::size_t *index)
{
    if (m_readAhead >= MaxReadAhead)
        return false;
    // The folders of the innermost level come first: the walk enters them before it goes on
    // with the levels around it.
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
        Level &candidate = **it;
        candidate.waiting = std::max(candidate.waiting, candidate.front);
        while (candidate.waiting < candidate.count() && !candidate.waits(candidate.waiting))
            ++candidate.waiting;
        if (candidate.waiting < candidate.count()) {
            *level = *it;
            *index = candidate.waiting;
            return true;
        }
    }
    return false;
}

void FolderReadAhead::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        std::shared_ptr<Level> level;
        std::size_t index = 0;
        if (!nextToRead(&level, &index)) {
            m_helperWaits = true;
            m_changed.wait(lock);
            m_helperWaits = false;
            continue;
        }
        readInto(level, index, lock);
    }
}

void FolderReadAhead::readInto(const std::shared_ptr<Level> &level, std::size_t index,
                               std::unique_lock<std::mutex> &lock)
{
    level->task(index).state = Task::State::Reading;
    lock.unlock();
    auto listing = std::make_unique<Listing>(level->read(index));
    lock.lock();
    // The walk may have passed the folder meanwhile, its record gone with it.
    if (!level->has(index))
        return;
    Task &task = level->tasks[index - level->first];
    task.listing = std::move(listing);
    task.state = Task::State::Read;
    if (!task.dropped)
        ++m_readAhead;
    if (m_walkWaits || m_helperWaits)
        m_changed.notify_all();
}
