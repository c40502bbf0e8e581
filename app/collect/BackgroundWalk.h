// The walk of a drop's paths on a thread of its own, running ahead of the window that takes the
// entries in. The entries come over in walk order, in batches, through a queue that holds a few
// of them, so that the time the file system takes overlaps the time the window takes.
//
// Whether a folder's content is walked is read from a flag the window keeps, as each entry is
// visited. The window may see the flag changed by the time it takes the entry in: each entry
// says what the walk did, so that the window can leave out a content it no longer wants, or
// walk a content itself that the walk left out (FolderWalk::walkContent).
#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

class BackgroundWalk
{
public:
    struct Entry
    {
        // The path as the list stores it (AnsiText::toStored), in the batch's text.
        qsizetype offset = 0;
        qsizetype length = 0;
        quint32 attributes = 0;
        int error = 0; // as FolderWalk's visitor has it
        int depth = 0; // below the dropped path it belongs to
        // The flag when the entry was visited: where set, the entry's content (should it be
        // a folder) follows it, every entry of it deeper than this one.
        bool contentWalked = false;
        // Where the content was not walked: the folders being listed when the entry was
        // visited, for a walk of its content by the window.
        std::shared_ptr<const std::vector<FileSystem::FileId>> listing;
    };
    struct Batch
    {
        QByteArray text; // the entries' paths one after the other
        std::vector<Entry> entries;

        QByteArrayView path(const Entry &entry) const
        {
            return QByteArrayView(text.constData() + entry.offset, entry.length);
        }
        std::size_t size() const { return entries.size(); }
        void clear()
        {
            text.clear();
            entries.clear();
        }
    };
    enum class Take { Batch, Waiting, Ended };

    // Starts walking the paths one after the other at once, each as FolderWalk walks it.
    BackgroundWalk(QStringList paths, std::shared_ptr<const std::atomic<bool>> walkContent);
    // Stops the walk. Its thread is waited for a moment; one held in a system call longer (a
    // network mount that hangs) is left to end on its own.
    ~BackgroundWalk();

    BackgroundWalk(const BackgroundWalk &) = delete;
    BackgroundWalk &operator=(const BackgroundWalk &) = delete;

    // The next batch in walk order into batch, waiting at most wait for it. Ended once every
    // batch is taken and the walk is over, or at once after stop().
    Take take(Batch *batch, std::chrono::milliseconds wait);
    // A batch taken in, handed back so that its entries are freed by the walk's thread, which
    // made them: memory freed by another thread than the one that took it costs the two
    // threads a lock they would share with every allocation.
    void giveBack(Batch &&batch);
    // After Ended: throws what ended the walk, should something have (AppError for a folder
    // that cannot be opened for want of descriptors).
    void rethrowFailure() const;

    // Ends the walk: nothing more is visited, nothing more is taken.
    void stop();
    bool stopped() const;

    // A batch is handed over at this many entries, or sooner once the window waits, or when it
    // has been gathered for BatchTime; the walk runs ahead by QueuedBatches at most.
    static constexpr std::size_t BatchSize = 512;
    static constexpr std::size_t QueuedBatches = 4;
    static constexpr std::chrono::milliseconds BatchTime {4};

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared, const QStringList &paths);

    std::shared_ptr<Shared> m_shared;
};
