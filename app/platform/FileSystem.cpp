#include "platform/FileSystem.h"

#include "platform/PathText.h"

#include <QStringView>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

namespace {

// The bytes the system gets for a path. An embedded NUL would cut the path and a lone
// surrogate that stands for no byte has no bytes; either would make the call reach a different
// file, so such a path fails as an invalid argument.
bool encodePath(const QString &path, QByteArray *encoded, int *error)
{
    if (path.contains(QChar(0)) || !PathText::toBytes(path, encoded)) {
        *error = EINVAL;
        return false;
    }
    return true;
}

// The name is the last component; separators at the end belong to no name, so "/x/.cache/"
// is as hidden as "/x/.cache". For a path's text and for its bytes alike: '.' and '/' are the
// same byte in both.
template<typename View, typename Char>
bool isHiddenName(View path, Char dot, Char slash)
{
    while (!path.isEmpty() && path.back() == slash)
        path.chop(1);
    const View name = path.sliced(path.lastIndexOf(slash) + 1);
    return name.startsWith(dot) && name.size() > (name.size() > 1 && name[1] == dot ? 2 : 1);
}

bool isHiddenName(QStringView path)
{
    return isHiddenName(path, QLatin1Char('.'), QLatin1Char('/'));
}

bool isHiddenName(QByteArrayView path)
{
    return isHiddenName(path, '.', '/');
}

// The attribute bits of name, relative to the folder descriptor (AT_FDCWD: the path itself).
quint32 attributesAt(int folder, const char *name, bool hidden, int *failure)
{
    struct stat info;
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        *failure = errno;
        return InvalidFileAttributes;
    }
    quint32 attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes = AttributeDirectory;
    } else if (S_ISREG(info.st_mode)) {
        attributes = AttributeArchive;
    } else if (S_ISLNK(info.st_mode)) {
        struct stat target;
        const bool toFolder = ::fstatat(folder, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        attributes = AttributeReparsePoint | (toFolder ? AttributeDirectory : AttributeArchive);
    } else {
        attributes = AttributeSystem | AttributeArchive;
    }
    if (!(info.st_mode & S_IWUSR))
        attributes |= AttributeReadOnly;
    if (hidden)
        attributes |= AttributeHidden;
    return attributes;
}

} // namespace

quint32 GetFileAttributesW(const QString &path, int *error)
{
    int dummy = 0;
    int &failure = error ? *error : dummy;
    failure = 0;
    QByteArray encoded;
    if (!encodePath(path, &encoded, &failure))
        return InvalidFileAttributes;

    return attributesAt(AT_FDCWD, encoded.constData(), isHiddenName(QStringView(path)), &failure);
}

quint32 attributesOfBytes(const QByteArray &path, int *error)
{
    int dummy = 0;
    int &failure = error ? *error : dummy;
    failure = 0;
    if (path.contains('\0')) {
        failure = EINVAL;
        return InvalidFileAttributes;
    }
    return attributesAt(AT_FDCWD, path.constData(), isHiddenName(QByteArrayView(path)), &failure);
}

bool isNotFoundFailure(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == EINVAL;
}

FolderLister::~FolderLister()
{
    close();
}

bool FolderLister::open(const QString &folder)
{
    close();
    QByteArray encoded;
    if (!encodePath(folder, &encoded, &m_error))
        return false;
    return openBytes(encoded);
}

bool FolderLister::openBytes(const QByteArray &folder)
{
    close();
    m_error = 0;
    if (folder.contains('\0')) {
        m_error = EINVAL;
        return false;
    }
    // As opendir() opens a folder.
    return adopt(::open(folder.constData(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
}

bool FolderLister::openEntry(const FolderLister &parent, const char *name)
{
    close();
    m_error = 0;
    if (parent.m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    return adopt(::openat(parent.m_fd, name, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
}

bool FolderLister::adopt(int fd)
{
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        m_error = errno;
        ::close(fd);
        return false;
    }
    m_folderId = {quint64(info.st_dev), quint64(info.st_ino)};
    m_fd = fd;
    if (!m_buffer)
        m_buffer = std::make_unique_for_overwrite<char[]>(BufferSize);
    m_read = m_used = 0;
    return true;
}

bool FolderLister::next(QString *name)
{
    const char *bytes = nextName();
    if (!bytes)
        return false;
    *name = PathText::fromBytes(bytes);
    return true;
}

const char *FolderLister::nextName()
{
    if (m_fd < 0)
        return nullptr;
    for (;;) {
        if (m_used >= m_read) {
            // The folder's entries are read straight into the lister's buffer, as readdir()
            // reads them, without the calls fdopendir() makes to check the descriptor.
            const ssize_t read = ::getdents64(m_fd, m_buffer.get(), BufferSize);
            if (read <= 0) {
                m_error = read < 0 ? errno : 0;
                m_read = m_used = 0;
                m_lastNameBytes = nullptr;
                return nullptr;
            }
            m_read = qsizetype(read);
            m_used = 0;
        }
        const auto *entry = reinterpret_cast<const dirent64 *>(m_buffer.get() + m_used);
        m_used += entry->d_reclen;
        const char *entryName = entry->d_name;
        if (entryName[0] == '.'
            && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
            continue;
        m_lastNameBytes = entryName;
        return entryName;
    }
}

quint32 FolderLister::entryAttributes(int *error) const
{
    int dummy = 0;
    int &failure = error ? *error : dummy;
    failure = 0;
    if (m_fd < 0 || !m_lastNameBytes)
        return InvalidFileAttributes;
    // Names keep their bytes in the path text (PathText), so a name that is not UTF-8 is read
    // here as well: the folder's path, a separator and the name decoded give the same bytes.
    const bool hidden = m_lastNameBytes[0] == '.';
    return attributesAt(m_fd, m_lastNameBytes, hidden, &failure);
}

void FolderLister::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_read = m_used = 0;
    m_lastNameBytes = nullptr;
    m_folderId = {};
}

bool raiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    // No soft limit may be unlimited: the kernel's own ceiling (nr_open) is 2^20 by default.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

bool isFolderForIntake(const QString &path)
{
    QByteArray encoded;
    int error = 0;
    if (!encodePath(path, &encoded, &error))
        return !isNotFoundFailure(error);
    return isFolderForIntake(encoded);
}

bool isFolderForIntake(const QByteArray &path)
{
    int error = 0;
    const quint32 attributes = attributesOfBytes(path, &error);
    if (attributes == InvalidFileAttributes)
        return !isNotFoundFailure(error);
    if (!(attributes & AttributeReparsePoint))
        return attributes & AttributeDirectory;
    // A link counts only when its target can be reached now.
    if (!(attributes & AttributeDirectory))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace FileSystem
