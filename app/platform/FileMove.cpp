#include "platform/FileMove.h"

#include "platform/Descriptors.h"
#include "platform/TemporaryFiles.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace FileMove {

namespace {

// Whether renameat2 failed only because the file system (or the kernel) lacks the flag.
bool flagUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Whether link() failed because the file system has no hard links.
bool linksUnsupported(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

int closeChecked(int fd)
{
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

// The folder a move across file systems goes to, open for the calls made relative to it: read
// as well where the process may, to list it and to sync it.
class TargetFolder
{
public:
    explicit TargetFolder(const QByteArray &path)
        : m_path(path)
    {
        m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_readable = m_fd >= 0;
        // A folder the user may write but not read still takes the file.
        if (m_fd < 0 && errno == EACCES)
            m_fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_error = m_fd < 0 ? errno : 0;
    }
    ~TargetFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TargetFolder(const TargetFolder &) = delete;
    TargetFolder &operator=(const TargetFolder &) = delete;

    int fd() const { return m_fd; }
    int error() const { return m_error; }
    bool readable() const { return m_readable; }
    QByteArray pathOf(const QByteArray &name) const { return m_path + '/' + name; }

    // Syncs the folder's entries; where the folder cannot be read, the whole file system through
    // fileFd, a file on it (none: -1, nothing synced). EINVAL: a file system with nothing to sync.
    int sync(int fileFd) const
    {
        int result = 0;
        if (m_readable)
            result = ::fsync(m_fd);
        else if (fileFd >= 0)
            result = ::syncfs(fileFd);
        return result != 0 && errno != EINVAL ? errno : 0;
    }

    // Removes name if it still names the file made, not something another process put there.
    void removeIfSame(const QByteArray &name, const struct stat &made) const
    {
        struct stat now;
        if (::fstatat(m_fd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
            && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
            ::unlinkat(m_fd, name.constData(), 0);
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_readable = false;
};

// Copies the data, mode, times and owner of the open source to the open copy and syncs it.
int copyInto(int source, const struct stat &status, int copy)
{
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t got = Descriptors::readSome(source, buffer.data(), buffer.size());
        if (got < 0)
            return int(-got);
        if (got == 0)
            break;
        if (const int error = Descriptors::writeAll(copy, buffer.data(), std::size_t(got)))
            return error;
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (const int error = Descriptors::takeOwnerAndMode(copy, status))
        return error;
    if (::futimens(copy, times) != 0 || ::fsync(copy) != 0)
        return errno;
    return 0;
}

// Gives the complete copy in the folder the name, where nothing has that name.
int putInPlace(const TargetFolder &folder, const QByteArray &temporary, const QByteArray &name,
               Method method)
{
    const int fd = folder.fd();
    if (method == Method::Best) {
        if (::renameat2(fd, temporary.constData(), fd, name.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (!flagUnsupported(errno))
            return errno;
    }
    if (::linkat(fd, temporary.constData(), fd, name.constData(), 0) == 0) {
        ::unlinkat(fd, temporary.constData(), 0);
        return 0;
    }
    if (!linksUnsupported(errno))
        return errno;
    // Neither: an empty file made exclusively holds the place, and the rename replaces only
    // that. A kill between the two calls leaves the empty file.
    const int placeholder =
            ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return errno;
    ::close(placeholder);
    if (::renameat(fd, temporary.constData(), fd, name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(fd, name.constData(), 0);
        return error;
    }
    return 0;
}

QByteArray newTemporaryName()
{
    return TemporaryPrefix + TemporaryFiles::randomLetters();
}

// A regular file to another file system: copied to a temporary file in the folder, which gets
// the name once complete; the original removed after the folder is synced.
int moveFileAcross(const QByteArray &from, const TargetFolder &folder, const QByteArray &name,
                   Method method, const CopiedHook &copied, SweptFolders *swept)
{
    // Not blocking: should from have become a FIFO since it was looked at.
    const int source = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0)
        return errno;
    const auto closeSource = qScopeGuard([source] { ::close(source); });
    struct stat status;
    if (::fstat(source, &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return EXDEV;

    // Leftovers of moves that were killed. Root's copies take the owner of the file copied, so
    // root removes them whoever owns them.
    if (folder.readable() && (!swept || swept->firstVisit(folder.fd())))
        TemporaryFiles::removeUnlocked(folder.fd(), isTemporaryName, ::geteuid() == 0);
    // Owner-only until the copy is complete.
    TemporaryFiles::Locked made = TemporaryFiles::createLocked(folder.fd(), newTemporaryName, 0600);
    if (made.fd < 0)
        return made.error;
    bool placed = false;
    const auto release = qScopeGuard([&] {
        if (made.fd >= 0)
            ::close(made.fd);
        if (!placed)
            ::unlinkat(folder.fd(), made.name.constData(), 0);
        ::close(made.lockFd);
    });

    int error = copyInto(source, status, made.fd);
    const int closed = closeChecked(std::exchange(made.fd, -1));
    if (!error)
        error = closed;
    if (!error && copied)
        error = copied(folder.pathOf(made.name));
    struct stat copy;
    if (!error && ::fstat(made.lockFd, &copy) != 0)
        error = errno;
    if (!error)
        error = putInPlace(folder, made.name, name, method);
    if (error)
        return error;
    placed = true;
    error = folder.sync(made.lockFd);
    if (!error && ::unlink(from.constData()) != 0)
        error = errno;
    if (error)
        folder.removeIfSame(name, copy);
    return error;
}

// A link made again as a link, with its times. symlink() writes its text whole, so the link is
// made under its name directly.
int moveLinkAcross(const QByteArray &from, const TargetFolder &folder, const QByteArray &name,
                   const struct stat &status)
{
    QByteArray target(qMax<qsizetype>(status.st_size, 255) + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(from.constData(), target.data(), size_t(target.size()));
    if (length < 0)
        return errno;
    if (length >= target.size()) // changed since lstat
        return EAGAIN;
    target.truncate(length);
    if (::symlinkat(target.constData(), folder.fd(), name.constData()) != 0)
        return errno;
    [[maybe_unused]] const int given = ::fchownat(folder.fd(), name.constData(), status.st_uid,
                                                  status.st_gid, AT_SYMLINK_NOFOLLOW);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(folder.fd(), name.constData(), times, AT_SYMLINK_NOFOLLOW);
    struct stat made;
    if (::fstatat(folder.fd(), name.constData(), &made, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // A folder that cannot be read cannot be synced here either (no descriptor to sync through).
    int error = folder.sync(-1);
    if (!error && ::unlink(from.constData()) != 0)
        error = errno;
    if (error)
        folder.removeIfSame(name, made);
    return error;
}

// The move to another file system: a copy, then the original removed.
int moveAcross(const QByteArray &from, const QByteArray &to, Method method,
               const CopiedHook &copied, SweptFolders *swept)
{
    struct stat status;
    if (::lstat(from.constData(), &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return EXDEV;
    const qsizetype slash = to.lastIndexOf('/');
    const QByteArray name = to.sliced(slash + 1);
    // "folder/", "." or "..": a folder that is there.
    if (name.isEmpty() || name == "." || name == "..")
        return EEXIST;
    const TargetFolder folder(slash < 0            ? QByteArray(".")
                                      : slash == 0 ? QByteArray("/")
                                                   : to.left(slash));
    if (folder.fd() < 0)
        return folder.error();
    // Anything there fails the move before the copy: nothing is copied in vain.
    struct stat existing;
    if (::fstatat(folder.fd(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (S_ISLNK(status.st_mode))
        return moveLinkAcross(from, folder, name, status);
    return moveFileAcross(from, folder, name, method, copied, swept);
}

// Where the file system does not support hard links: an empty file made exclusively at to
// holds the place, and the rename replaces only that.
int moveOntoPlaceholderFile(const QByteArray &from, const QByteArray &to)
{
    const int placeholder = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return errno;
    ::close(placeholder);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

int moveEmulated(const QByteArray &from, const QByteArray &to, const CopiedHook &copied,
                 SweptFolders *swept)
{
    struct stat status;
    if (::lstat(from.constData(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode)) {
        // rename() replaces an empty folder, but only this one, made here for the move.
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
        if (::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            ::rmdir(to.constData());
            return error;
        }
        return 0;
    }
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0) {
        const int error = errno;
        if (error == EXDEV)
            return moveAcross(from, to, Method::Emulated, copied, swept);
        if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK)
            return moveOntoPlaceholderFile(from, to);
        return error;
    }
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

} // namespace

int moveWithoutReplacing(const QByteArray &from, const QByteArray &to, Method method,
                         const CopiedHook &copied, SweptFolders *swept)
{
    // A path with a NUL in it would reach a different file.
    if (from.contains('\0') || to.contains('\0'))
        return EINVAL;
    if (method == Method::Best) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            == 0)
            return 0;
        const int error = errno;
        if (error == EXDEV)
            return moveAcross(from, to, Method::Best, copied, swept);
        if (!flagUnsupported(error))
            return error;
    }
    return moveEmulated(from, to, copied, swept);
}

bool SweptFolders::firstVisit(int folderFd)
{
    struct stat status;
    if (::fstat(folderFd, &status) != 0)
        return true;
    const QPair<quint64, quint64> folder(quint64(status.st_dev), quint64(status.st_ino));
    if (m_folders.contains(folder))
        return false;
    m_folders.insert(folder);
    return true;
}

bool isTemporaryName(const QByteArray &name)
{
    return name.startsWith(TemporaryPrefix)
            && TemporaryFiles::areRandomLetters(
                    QByteArrayView(name).sliced(qsizetype(sizeof TemporaryPrefix) - 1));
}

bool directoryExists(const QByteArray &path)
{
    struct stat status;
    return !path.contains('\0') && ::stat(path.constData(), &status) == 0
            && S_ISDIR(status.st_mode);
}

bool createDirectory(const QByteArray &path)
{
    return !path.contains('\0') && ::mkdir(path.constData(), 0777) == 0;
}

} // namespace FileMove
