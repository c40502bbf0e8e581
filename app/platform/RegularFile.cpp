/*
 * Reads a whole file only when it is a regular file. readAll refuses a path holding a NUL and
 * checks the type with stat before opening, so a device is never opened. It checks the type again
 * with fstat on the descriptor, which is opened without blocking, then clears O_NONBLOCK.
 * readToEnd then grows a buffer until a read returns 0. Failures come back as error numbers, which
 * errorText turns into words.
 */
#include "platform/RegularFile.h"

#include "platform/Descriptors.h"
#include "platform/SystemText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int typeError(mode_t mode)
{
    if (S_ISDIR(mode))
        return EISDIR;
    return S_ISREG(mode) ? 0 : RegularFile::NotRegular;
}

// Reads to the end; the size the system reports is only a first guess (files in /proc report 0).
int readToEnd(int fd, qsizetype sizeGuess, QByteArray *content)
{
    // At least one byte past the reported size, so a file that kept its size ends on the next read
    // returning 0: a size of 10000 gives a 10001-byte buffer, filled to 10000, then a 1-byte read
    // that returns 0.
    QByteArray data(qMax<qsizetype>(sizeGuess + 1, 4096), Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t got =
                Descriptors::readSome(fd, data.data() + used, size_t(data.size() - used));
        if (got < 0)
            return int(-got);
        if (got == 0)
            break;
        used += got;
    }
    data.truncate(used);
    *content = std::move(data);
    return 0;
}

} // namespace

QString RegularFile::errorText(int error)
{
    if (error == NotRegular)
        return QStringLiteral("Not a regular file");
    return SystemText::forError(error);
}

int RegularFile::readAll(const QByteArray &path, QByteArray *content)
{
    // A NUL would cut the path short and reach another file.
    if (path.contains('\0'))
        return EINVAL;
    struct stat status;
    if (::stat(path.constData(), &status) == 0) {
        if (const int error = typeError(status.st_mode))
            return error;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fstat(fd, &status) == 0 ? typeError(status.st_mode) : errno;
    if (!error) {
        const int flags = ::fcntl(fd, F_GETFL);
        // Only the open needed O_NONBLOCK; the reads that follow block as usual.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    if (!error)
        error = readToEnd(fd, qsizetype(status.st_size), content);
    ::close(fd);
    return error;
}
