#include "collect/FolderWalk.h"

#include "list/AnsiText.h"
#include "platform/AppError.h"
#include "platform/SystemText.h"

#include <QScopeGuard>

#include <cerrno>

#include <algorithm>

FolderWalk::FolderWalk(Visitor visitor)
    : m_visitor(std::move(visitor))
{ }

FolderWalk::FolderWalk(ByteVisitor visitor)
    : m_byteVisitor(std::move(visitor))
{ }

void FolderWalk::walk(const QString &path)
{
    if (m_stopped)
        return;
    int error = 0;
    const quint32 attributes = FileSystem::GetFileAttributesW(path, &error);
    m_path = AnsiText::toStored(path);
    if (visit(&path, attributes, error) && !m_stopped)
        enter(&path, nullptr, attributes, error);
}

void FolderWalk::walkContent(const QString &path, quint32 attributes, int error,
                             std::vector<FileSystem::FileId> listing)
{
    if (m_stopped)
        return;
    m_folders = std::move(listing);
    const auto done = qScopeGuard([this] { m_folders.clear(); });
    m_path = AnsiText::toStored(path);
    enter(&path, nullptr, attributes, error);
}

bool FolderWalk::visit(const QString *text, quint32 attributes, int error)
{
    if (m_byteVisitor)
        return m_byteVisitor(m_path, attributes, error);
    return m_visitor(text ? *text : AnsiText::fromStored(m_path), attributes, error);
}

void FolderWalk::enter(const QString *text, FileSystem::FolderLister *parent, quint32 attributes,
                       int error)
{
    // Attributes read without a link bit answer the directory test as they stand; links and
    // unreadable paths take the full test. A walked path is tested and opened by its text.
    const bool folder = error == 0 && !(attributes & FileSystem::AttributeReparsePoint)
            ? (attributes & FileSystem::AttributeDirectory) != 0
            : text ? FileSystem::isFolderForIntake(*text)
                   : FileSystem::isFolderForIntake(m_path);
    if (!folder)
        return;
    FileSystem::FolderLister lister;
    const bool opened = text             ? lister.open(*text)
            : parent && parent->isOpen() ? lister.openEntry(*parent)
                                         : lister.openBytes(m_path);
    if (!opened) {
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
    // The entries' paths are the folder's, a separator and the name, in m_path; it holds the
    // folder's own again when the folder is done, however it ends.
    const qsizetype folderLength = m_path.size();
    const auto done = qScopeGuard([this, folderLength] {
        m_folders.pop_back();
        m_path.truncate(folderLength);
    });
    m_path.append('/');
    const qsizetype nameAt = m_path.size();
    if (m_folders.size() <= MaxOpenFolders) {
        // An entry of a folder being listed is read relative to that folder.
        while (!m_stopped) {
            const char *name = lister.nextName();
            if (!name)
                break;
            m_path.truncate(nameAt);
            m_path.append(name);
            int entryError = 0;
            const quint32 entryAttributes = lister.entryAttributes(&entryError);
            if (visit(nullptr, entryAttributes, entryError) && !m_stopped)
                enter(nullptr, &lister, entryAttributes, entryError);
        }
    } else {
        struct Entry
        {
            QByteArray name;
            quint32 attributes;
            int error;
        };
        std::vector<Entry> entries;
        while (const char *name = lister.nextName()) {
            int entryError = 0;
            const quint32 entryAttributes = lister.entryAttributes(&entryError);
            entries.push_back({QByteArray(name), entryAttributes, entryError});
        }
        lister.close();
        for (const Entry &entry : entries) {
            if (m_stopped)
                break;
            m_path.truncate(nameAt);
            m_path.append(entry.name);
            if (visit(nullptr, entry.attributes, entry.error) && !m_stopped)
                enter(nullptr, nullptr, entry.attributes, entry.error);
        }
    }
}
