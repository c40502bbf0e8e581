// Folders of a walk read whole ahead of it, on a thread of its own: while the walk takes in one
// folder's entries, the folders it will enter next are opened, listed and their entries'
// attributes read, so that the time the file system takes is spread over two threads.
//
// The walk tells which folders it will enter next, level by level as it goes down, and takes
// each folder's listing as it enters it: read ahead, being read (the walk reads another one
// meanwhile), or not yet begun (read by the walk itself). What it does not enter is forgotten
// with its level. A folder is read as the walk would read it, only sooner: a change made to it
// in between is not seen.
#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FolderReadAhead
{
public:
    // One folder read whole: its identity, then its entries in the order it lists them, names
    // with their attributes (as FolderLister::entryAttributes gives them).
    struct Listing
    {
        struct Entry
        {
            qsizetype offset = 0; // of the name in names
            quint32 attributes = 0;
            quint16 length = 0; // a name has at most 255 bytes
            qint16 error = 0;
        };
        int error = 0; // why the folder could not be opened, or 0
        FileSystem::FileId id;
        QByteArray names; // each followed by a NUL
        std::vector<Entry> entries;

        QByteArrayView name(const Entry &entry) const
        {
            return QByteArrayView(names.constData() + entry.offset, entry.length);
        }
    };

    // Reads the rest of a folder that lister has open; it stays open.
    static Listing readOpened(FileSystem::FolderLister &lister);
    // Opens and reads a folder given as the system's bytes, the bytes from nameAt on being its
    // name in parent where parent is given.
    static Listing read(const QByteArray &folder, const FileSystem::FolderLister *parent = nullptr,
                        qsizetype nameAt = 0);

    FolderReadAhead();
    // Waits for the folder being read, if any.
    ~FolderReadAhead();

    FolderReadAhead(const FolderReadAhead &) = delete;
    FolderReadAhead &operator=(const FolderReadAhead &) = delete;

    // The walk goes through a folder in which it will enter folders, should it enter them, in
    // the order of their names, each at its offset in names and followed by a NUL (a folder's
    // listing gives them). Their paths are prefix and the name; where the folder is given open,
    // they are opened from it.
    void beginLevel(std::shared_ptr<const FileSystem::FolderLister> folder, QByteArray prefix,
                    QByteArray names, std::vector<qsizetype> offsets);
    // The walk is done with the folder of the innermost level.
    void endLevel();
    // The listing of a folder the walk enters now: the index-th of the innermost level's, or,
    // where index is negative, a folder the walk did not say it would enter (read here).
    Listing take(const QByteArray &folder, qsizetype index);

    // Listings read and not yet taken, at most.
    static constexpr std::size_t MaxReadAhead = 32;

private:
    struct Level;
    struct Task;
    void run();
    // Under m_mutex.
    bool nextToRead(std::shared_ptr<Level> *level, std::size_t *index);
    void drop(Task &task);
    // Reads the level's index-th folder with m_mutex unlocked.
    void readInto(const std::shared_ptr<Level> &level, std::size_t index,
                  std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Level>> m_levels; // from the walked path down
    std::size_t m_readAhead = 0; // read and not yet taken
    bool m_stopping = false;
    bool m_helperWaits = false;
    bool m_walkWaits = false;
    std::thread m_thread;
};
