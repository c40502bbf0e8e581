// The walk of one dropped path: the path itself, then, when asked for and the path is a
// folder, everything below it depth-first in pre-order, each folder's entries in the order the
// file system lists them. A folder that is already being walked (reached again through a link
// to one of its ancestors) is not entered a second time.
#pragma once

#include "platform/FileSystem.h"

#include <QString>

#include <functional>
#include <vector>

class FolderWalk
{
public:
    // Called for every entry with its path and attributes (error is 0, or why they could not be
    // read). Returns whether to walk the entry's content should it be a folder. Whatever it
    // throws ends the walk and reaches the caller of walk().
    using Visitor = std::function<bool(const QString &path, quint32 attributes, int error)>;

    explicit FolderWalk(Visitor visitor);

    // One walk object may walk any number of paths, one after the other.
    void walk(const QString &path);

private:
    void visit(const QString &path, const FileSystem::FolderLister *listing);

    Visitor m_visitor;
    std::vector<FileSystem::FileId> m_folders; // being listed, from the walked path down
};
