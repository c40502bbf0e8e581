#include "collect/BackgroundWalk.h"

#include "collect/FolderReadAhead.h"
#include "collect/FolderWalk.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <time.h>

namespace {

// A clock that costs next to nothing to read, for the walk reads it at every entry; its few
// milliseconds of grain are fine enough for BatchTime.
std::chrono::milliseconds coarseNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::milliseconds(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

// Once the window waits for entries, a batch goes over as soon as it holds this many.
constexpr std::size_t EagerBatchSize = 64;

} // namespace

struct BackgroundWalk::Shared
{
    std::shared_ptr<const std::atomic<bool>> walkContent;
    std::atomic<bool> stopping {false};
    std::atomic<std::size_t> queued {0};

    std::mutex mutex;
    std::condition_variable changed; // a batch queued or taken, the walk over, a stop
    std::deque<Batch> queue;
    std::vector<Batch> given; // taken in and handed back
    bool walkEnded = false; // every batch is queued
    // Who waits on changed: only they are woken.
    bool windowWaits = false;
    bool walkWaits = false;
    bool threadDone = false;
    std::exception_ptr failure;
    std::thread thread;
};

BackgroundWalk::BackgroundWalk(QStringList paths,
                               std::shared_ptr<const std::atomic<bool>> walkContent)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->walkContent = std::move(walkContent);
    m_shared->thread = std::thread([shared = m_shared, paths = std::move(paths)] {
        run(shared, paths);
        const std::lock_guard lock(shared->mutex);
        shared->threadDone = true;
        shared->changed.notify_all();
    });
}

BackgroundWalk::~BackgroundWalk()
{
    stop();
    std::unique_lock lock(m_shared->mutex);
    const bool done = m_shared->changed.wait_for(lock, std::chrono::milliseconds(200),
                                                 [this] { return m_shared->threadDone; });
    lock.unlock();
    if (done)
        m_shared->thread.join();
    else
        m_shared->thread.detach(); // it holds what it uses, and ends at its call's return
}

void BackgroundWalk::run(const std::shared_ptr<Shared> &shared, const QStringList &paths)
{
    // Room for a batch that goes over early; a full one grows to its size, and a batch handed
    // back keeps its room for the next.
    const auto reserve = [](Batch &batch) {
        batch.entries.reserve(EagerBatchSize);
        batch.text.reserve(qsizetype(EagerBatchSize) * 96);
    };
    Batch batch;
    reserve(batch);
    std::chrono::milliseconds began = coarseNow();
    std::shared_ptr<const std::vector<FileSystem::FileId>> listing;
    FolderWalk *self = nullptr;

    const auto handOver = [&] {
        std::unique_lock lock(shared->mutex);
        shared->walkWaits = true;
        shared->changed.wait(lock, [&] {
            return shared->stopping.load() || shared->queue.size() < QueuedBatches;
        });
        shared->walkWaits = false;
        if (shared->stopping)
            return;
        shared->queue.push_back(std::move(batch));
        ++shared->queued;
        std::vector<Batch> given;
        given.swap(shared->given);
        const bool wake = shared->windowWaits;
        lock.unlock();
        if (wake)
            shared->changed.notify_all();
        // Batches handed back are freed here, and one of them holds the next one's entries.
        batch = Batch();
        for (Batch &spent : given) {
            spent.clear();
            if (spent.entries.capacity() > batch.entries.capacity())
                std::swap(batch, spent);
        }
        given.clear();
        reserve(batch);
        began = coarseNow();
    };

    FolderWalk walk([&](QByteArrayView path, quint32 attributes, int error) {
        const bool content = shared->walkContent->load(std::memory_order_relaxed);
        Entry entry;
        entry.offset = batch.text.size();
        entry.length = path.size();
        batch.text.append(path);
        entry.attributes = attributes;
        entry.error = error;
        entry.depth = int(self->listing().size());
        entry.contentWalked = content;
        if (!content) {
            if (!listing || *listing != self->listing())
                listing = std::make_shared<const std::vector<FileSystem::FileId>>(self->listing());
            entry.listing = listing;
        }
        batch.entries.push_back(std::move(entry));
        if (batch.size() >= BatchSize
            || (batch.size() >= EagerBatchSize && shared->queued.load() == 0)
            || coarseNow() - began >= BatchTime)
            handOver();
        if (shared->stopping.load(std::memory_order_relaxed))
            self->stop();
        return content;
    });
    self = &walk;
    FolderReadAhead readAhead;
    walk.setReadAhead(&readAhead);

    std::exception_ptr failure;
    try {
        for (const QString &path : paths) {
            if (walk.stopped() || shared->stopping)
                break;
            walk.walk(path);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (batch.size() > 0)
        handOver();
    const std::lock_guard lock(shared->mutex);
    shared->failure = failure;
    shared->walkEnded = true;
    shared->changed.notify_all();
}

BackgroundWalk::Take BackgroundWalk::take(Batch *batch, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->windowWaits = true;
    const bool ready = m_shared->changed.wait_for(lock, wait, [this] {
        return m_shared->stopping.load() || !m_shared->queue.empty() || m_shared->walkEnded;
    });
    m_shared->windowWaits = false;
    if (!ready)
        return Take::Waiting;
    if (m_shared->stopping || m_shared->queue.empty())
        return Take::Ended;
    *batch = std::move(m_shared->queue.front());
    m_shared->queue.pop_front();
    --m_shared->queued;
    const bool wake = m_shared->walkWaits;
    lock.unlock();
    if (wake)
        m_shared->changed.notify_all();
    return Take::Batch;
}

void BackgroundWalk::giveBack(Batch &&batch)
{
    const std::lock_guard lock(m_shared->mutex);
    if (!m_shared->threadDone)
        m_shared->given.push_back(std::move(batch));
}

void BackgroundWalk::rethrowFailure() const
{
    std::exception_ptr failure;
    {
        const std::lock_guard lock(m_shared->mutex);
        failure = m_shared->failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundWalk::stop()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->changed.notify_all();
}

bool BackgroundWalk::stopped() const
{
    return m_shared->stopping.load();
}
