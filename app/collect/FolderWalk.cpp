#include "collect/FolderWalk.h"

#include <QDir>

#include <algorithm>

FolderWalk::FolderWalk(Visitor visitor)
    : m_visitor(std::move(visitor))
{ }

void FolderWalk::walk(const QString &path)
{
    visit(path, nullptr);
}

void FolderWalk::visit(const QString &path, const FileSystem::FolderLister *listing)
{
    int error = 0;
    // An entry of a folder being listed is read relative to that folder.
    const quint32 attributes = listing ? listing->entryAttributes(&error)
                                       : FileSystem::GetFileAttributesW(path, &error);
    if (!m_visitor(path, attributes, error))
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
    if (std::find(m_folders.begin(), m_folders.end(), id) != m_folders.end())
        return;
    m_folders.push_back(id);
    const QString prefix = path + QDir::separator();
    QString name;
    try {
        while (lister.next(&name))
            visit(prefix + name, &lister);
    } catch (...) {
        m_folders.pop_back();
        throw;
    }
    m_folders.pop_back();
}
