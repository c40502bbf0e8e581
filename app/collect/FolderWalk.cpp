#include "collect/FolderWalk.h"

#include "collect/FolderReadAhead.h"
#include "list/AnsiText.h"
#include "platform/AppError.h"
#include "platform/SystemText.h"

#include <QScopeGuard>

#include <cerrno>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Attributes read without a link bit answer the directory test as they stand; links and
// unreadable paths take the full test.
bool answersAsTheyStand(quint32 attributes, int error)
{
    return error == 0 && !(attributes & FileSystem::AttributeReparsePoint);
}

bool isPlainFolder(quint32 attributes, int error)
{
    return answersAsTheyStand(attributes, error) && (attributes & FileSystem::AttributeDirectory);
}

} // namespace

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

void FolderWalk::enter(const QString *text, const FileSystem::FolderLister *parent,
                       quint32 attributes, int error)
{
    // A walked path is tested and opened by its text.
    const bool folder = answersAsTheyStand(attributes, error)
            ? (attributes & FileSystem::AttributeDirectory) != 0
            : text ? FileSystem::isFolderForIntake(*text)
                   : FileSystem::isFolderForIntake(m_path);
    if (!folder)
        return;
    // Opened from the folder that lists it where that is open, so that deep folders cost no
    // walk along their path.
    const char *name = m_path.constData() + m_path.lastIndexOf('/') + 1;
    const auto open = [&](FileSystem::FolderLister &lister) {
        return text                          ? lister.open(*text)
                : parent && parent->isOpen() ? lister.openEntry(*parent, name)
                                             : lister.openBytes(m_path);
    };
    // Read whole ahead of the walk where it has a read-ahead, or listed as the walk goes.
    const auto lister = std::make_shared<FileSystem::FolderLister>();
    FolderReadAhead::Listing listing;
    if (m_readAhead && !text) {
        listing = m_readAhead->take(m_path, std::exchange(m_announced, -1));
    } else if (open(*lister)) {
        listing.id = lister->folderId();
    } else {
        listing.error = lister->error();
    }
    if (listing.error != 0) {
        // A folder the process has no descriptor left for is not an unreadable folder: skipped,
        // its content would be missing without a word.
        if (listing.error == EMFILE || listing.error == ENFILE)
            throw AppError(SystemText::forError(listing.error));
        return;
    }
    if (std::find(m_folders.begin(), m_folders.end(), listing.id) != m_folders.end())
        return;
    m_folders.push_back(listing.id);
    const bool keepOpen = m_folders.size() <= MaxOpenFolders;
    // The entries' paths are the folder's, a separator and the name, in m_path; it holds the
    // folder's own again when the folder is done, however it ends.
    const qsizetype folderLength = m_path.size();
    const auto done = qScopeGuard([this, folderLength] {
        m_folders.pop_back();
        m_path.truncate(folderLength);
    });
    const qsizetype nameAt = folderLength + 1;
    if (!m_readAhead && lister->isOpen() && keepOpen) {
        // An entry of a folder being listed is read relative to that folder.
        m_path.append('/');
        while (!m_stopped) {
            const char *entryName = lister->nextName();
            if (!entryName)
                break;
            m_path.truncate(nameAt);
            m_path.append(entryName);
            int entryError = 0;
            const quint32 entryAttributes = lister->entryAttributes(&entryError);
            if (visit(nullptr, entryAttributes, entryError) && !m_stopped)
                enter(nullptr, lister.get(), entryAttributes, entryError);
        }
        return;
    }
    if (lister->isOpen())
        listing = FolderReadAhead::readOpened(*lister);
    const auto isFolder = [](const FolderReadAhead::Listing::Entry &entry) {
        return isPlainFolder(entry.attributes, entry.error);
    };
    // The folders among the entries, which the walk will enter in this order should it enter
    // them; links are tested and read when they are reached.
    std::vector<qsizetype> folders;
    if (m_readAhead) {
        for (const FolderReadAhead::Listing::Entry &entry : listing.entries) {
            if (isFolder(entry))
                folders.push_back(entry.offset);
        }
    }
    if (folders.empty() || !keepOpen) {
        lister->close();
    } else if (!lister->isOpen()) {
        // Read ahead and closed: open again, as the folder its folders are opened from.
        if (!open(*lister) || lister->folderId() != listing.id)
            lister->close();
    }
    m_path.append('/');
    if (m_readAhead)
        m_readAhead->beginLevel(lister->isOpen() ? lister : nullptr, m_path, listing.names,
                                std::move(folders));
    const auto levelDone = qScopeGuard([this] {
        if (m_readAhead)
            m_readAhead->endLevel();
    });
    const FileSystem::FolderLister *opened = lister->isOpen() ? lister.get() : nullptr;
    qsizetype announced = 0;
    for (const FolderReadAhead::Listing::Entry &entry : listing.entries) {
        if (m_stopped)
            break;
        m_path.truncate(nameAt);
        m_path.append(listing.name(entry));
        const qsizetype index = m_readAhead && isFolder(entry) ? announced++ : -1;
        if (visit(nullptr, entry.attributes, entry.error) && !m_stopped) {
            m_announced = index;
            enter(nullptr, opened, entry.attributes, entry.error);
            m_announced = -1;
        }
    }
}
