#include "platform/FileMove.h"

#include "platform/Descriptors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace FileMove {

namespace {

// Whether renameat2 failed only because the file system (or the kernel) lacks the flag.
bool flagUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

int closeChecked(int fd)
{
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

// Copies a regular file's data, mode, times and owner to a new file at to; the copy is synced
// before it counts as complete. On failure nothing is left at to.
int copyFile(const QByteArray &from, const QByteArray &to)
{
    const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        return errno;
    struct stat status;
    if (::fstat(source, &status) != 0) {
        const int error = errno;
        ::close(source);
        return error;
    }
    // Owner-only until the copy is complete.
    const int target = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target < 0) {
        const int error = errno;
        ::close(source);
        return error;
    }
    int error = 0;
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        error = Descriptors::writeAll(target, buffer.data(), std::size_t(got));
        if (error)
            break;
    }
    ::close(source);
    if (!error) {
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        error = Descriptors::takeOwnerAndMode(target, status);
        if (!error && (::futimens(target, times) != 0 || ::fsync(target) != 0))
            error = errno;
    }
    const int closed = closeChecked(target);
    if (!error)
        error = closed;
    if (error)
        ::unlink(to.constData());
    return error;
}

// A link copied as a link, with its times.
int copyLink(const QByteArray &from, const QByteArray &to, const struct stat &status)
{
    QByteArray target(qMax<qsizetype>(status.st_size, 255) + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(from.constData(), target.data(), size_t(target.size()));
    if (length < 0)
        return errno;
    if (length >= target.size()) // changed since lstat
        return EAGAIN;
    target.truncate(length);
    if (::symlink(target.constData(), to.constData()) != 0)
        return errno;
    [[maybe_unused]] const int given = ::lchown(to.constData(), status.st_uid, status.st_gid);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

// The move to another file system: a copy, then the original removed. Where the original
// cannot be removed, the copy is, so the file stays only where it was.
int moveAcross(const QByteArray &from, const QByteArray &to)
{
    struct stat status;
    if (::lstat(from.constData(), &status) != 0)
        return errno;
    int error = EXDEV;
    if (S_ISREG(status.st_mode))
        error = copyFile(from, to);
    else if (S_ISLNK(status.st_mode))
        error = copyLink(from, to, status);
    if (error)
        return error;
    if (::unlink(from.constData()) != 0) {
        error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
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

int moveEmulated(const QByteArray &from, const QByteArray &to)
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
            return moveAcross(from, to);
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

int moveWithoutReplacing(const QByteArray &from, const QByteArray &to, Method method)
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
            return moveAcross(from, to);
        if (!flagUnsupported(error))
            return error;
    }
    return moveEmulated(from, to);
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
