// Small steps on open file descriptors that the moves and the safe saves share (POSIX).
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <unistd.h>

namespace Descriptors {

// Writes all of the data, again after interruptions; 0, or the error number of the failure.
inline int writeAll(int fd, const char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += std::size_t(written);
    }
    return 0;
}

// As writeAll(), at offset in the file, the file's own offset untouched.
inline int writeAllAt(int fd, const char *data, std::size_t size, off_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd, data + done, size - done, offset + off_t(done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += std::size_t(written);
    }
    return 0;
}

// Reads what is there, up to size bytes, again after interruptions: the byte count (0 at the
// end), or the negated error number of the failure.
inline ssize_t readSome(int fd, char *data, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -errno;
    }
}

// Gives the open file the owner and group of status where the process may (only root may give
// a file away, and a group only to one of the user's own), then its mode: after the owner,
// since a change of owner clears the set-user-ID bits. 0, or the error number of the mode.
inline int takeOwnerAndMode(int fd, const struct stat &status)
{
    [[maybe_unused]] const int given = ::fchown(fd, status.st_uid, status.st_gid);
    return ::fchmod(fd, status.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace Descriptors
