#include "collect/FolderWalk.h"

#include "platform/AppError.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QScopeGuard>

#include <cerrno>

#include <algorithm>

FolderWalk::FolderWalk(Visitor visitor)
    : m_visitor(std::move(visitor))
{ }

void FolderWalk::walk(const QString &path)
{
    if (m_stopped)
        return;
    int error = 0;
    const quint32 attributes = FileSystem::GetFileAttributesW(path, &error);
    visit(path, attributes, error);
}

void FolderWalk::walkContent(const QString &path, quint32 attributes, int error,
                             std::vector<FileSystem::FileId> listing)
{
    if (m_stopped)
        return;
    m_folders = std::move(listing);
    const auto done = qScopeGuard([this] { m_folders.clear(); });
    enter(path, attributes, error);
}

void FolderWalk::visit(const QString &path, quint32 attributes, int error)
{
    if (m_visitor(path, attributes, error) && !m_stopped)
        enter(path, attributes, error);
}

void FolderWalk::enter(const QString &path, quint32 attributes, int error)
{

    // Attributes read without a link bit answer the directory test as they stand; links and
    // unreadable paths take the full test.
    const bool folder = error == 0 && !(attributes & FileSystem::AttributeReparsePoint)
            ? (attributes & FileSystem::AttributeDirectory) != 0
            : FileSystem::isFolderForIntake(path);
    if (!folder)
        return;
    FileSystem::FolderLister lister;
    if (!lister.open(path)) {
        // A folder the process has no descriptor left for is not an unreadable folder: skipped,
        // its content would be missing without a word.
        if (lister.error() == EMFILE || lister.error() == ENFILE)
            throw AppError(SystemText::forError(lister.error()));
        return;
    }
    const FileSystem::FileId id = lister.folderId();
    if (std::find(m_folders.begin(), m_folders.end(), id) != m_folders.end())
        return;
    m_folders.push_back(id);
    const QString prefix = path + QDir::separator();
    QString name;
    try {
        if (m_folders.size() <= MaxOpenFolders) {
            // An entry of a folder being listed is read relative to that folder.
            while (!m_stopped && lister.next(&name)) {
                int entryError = 0;
                const quint32 entryAttributes = lister.entryAttributes(&entryError);
                visit(prefix + name, entryAttributes, entryError);
            }
        } else {
            struct Entry
            {
                QString name;
                quint32 attributes;
                int error;
            };
            std::vector<Entry> entries;
            while (lister.next(&name)) {
                int entryError = 0;
                const quint32 entryAttributes = lister.entryAttributes(&entryError);
                entries.push_back({name, entryAttributes, entryError});
            }
            lister.close();
            for (const Entry &entry : entries) {
                if (m_stopped)
                    break;
                visit(prefix + entry.name, entry.attributes, entry.error);
            }
        }
    } catch (...) {
        m_folders.pop_back();
        throw;
    }
    m_folders.pop_back();
}
