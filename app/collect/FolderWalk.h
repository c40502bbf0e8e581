// The walk of one dropped path: the path itself, then, when asked for and the path is a
// folder, everything below it depth-first in pre-order, each folder's entries in the order the
// file system lists them. A folder that is already being walked (reached again through a link
// to one of its ancestors) is not entered a second time. The walk goes as deep as the folders
// go: it holds at most MaxOpenFolders of them open at a time. A folder that cannot be opened
// for want of file descriptors ends the walk with the system's text (AppError); any other folder
// that cannot be listed is visited and not entered. A walk can be stopped from its visitor or
// from anything the visitor calls (an event handled while it runs): it then ends as soon as the
// visitor returns.
#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class FolderReadAhead;

class FolderWalk
{
public:
    // Called for every entry with its path and attributes (error is 0, or why they could not be
    // read). Returns whether to walk the entry's content should it be a folder. Whatever it
    // throws ends the walk and reaches the caller of walk().
    using Visitor = std::function<bool(const QString &path, quint32 attributes, int error)>;
    // The same with the path as the bytes the list stores for it (AnsiText::toStored): for a
    // walked path, its own; for an entry below it, the folder's, a separator and the name as
    // the folder lists it. Nothing is decoded.
    using ByteVisitor = std::function<bool(QByteArrayView path, quint32 attributes, int error)>;

    explicit FolderWalk(Visitor visitor);
    explicit FolderWalk(ByteVisitor visitor);

    // One walk object may walk any number of paths, one after the other. A stopped walk
    // visits nothing more.
    void walk(const QString &path);
    // Walks the content of a path the visitor was already called for (with those attributes)
    // as though it had asked for it then, with listing as the folders being listed at that
    // moment. Used where the answer changed after the visit.
    void walkContent(const QString &path, quint32 attributes, int error,
                     std::vector<FileSystem::FileId> listing);

    // The folders being listed, from the walked path down to the folder of the entry being
    // visited: its depth below the walked path is their number.
    const std::vector<FileSystem::FileId> &listing() const { return m_folders; }

    // Ends the walk after the entry being visited: neither its content nor any further entry is
    // visited. Stays stopped.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    // Folders are read whole, ahead of the walk, on another thread (or null: listed as the walk
    // goes). The read-ahead must outlive the walks.
    void setReadAhead(FolderReadAhead *readAhead) { m_readAhead = readAhead; }

    // Folders stay open while their entries are walked, down to this many levels; below it a
    // folder's names are read whole and the folder closed before its entries are walked, so
    // that no depth of folders runs out of file descriptors.
    static constexpr std::size_t MaxOpenFolders = 64;

private:
    // The entry's path is m_path; a walked path itself also has its text.
    bool visit(const QString *text, quint32 attributes, int error);
    void enter(const QString *text, const FileSystem::FolderLister *parent, quint32 attributes,
               int error);

    Visitor m_visitor;
    ByteVisitor m_byteVisitor;
    QByteArray m_path; // of the entry being visited
    FolderReadAhead *m_readAhead = nullptr;
    // Which of the folders announced to the read-ahead is entered next, or -1.
    qsizetype m_announced = -1;
    std::vector<FileSystem::FileId> m_folders; // being listed, from the walked path down
    bool m_stopped = false;
};
