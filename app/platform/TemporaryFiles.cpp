#include "platform/TemporaryFiles.h"

#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TemporaryFiles {

namespace {

constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

QByteArray randomLetters()
{
    QByteArray letters;
    for (int i = 0; i < RandomLength; ++i)
        letters += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
    return letters;
}

bool areRandomLetters(QByteArrayView text)
{
    if (text.size() != RandomLength)
        return false;
    for (const char c : text)
        if (!QByteArrayView(Letters).contains(c))
            return false;
    return true;
}

Locked createLocked(int folder, const std::function<QByteArray()> &makeName, mode_t mode)
{
    Locked made;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made.name = makeName();
        made.fd = ::openat(folder, made.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           mode);
        if (made.fd < 0) {
            made.name.clear();
            if (errno == EEXIST)
                continue;
            made.error = errno;
            return made;
        }
        // The lock is taken on a descriptor of its own, which stays open after the written one
        // is closed (closing a descriptor drops the locks of its open file). If a cleaner took
        // the file between the calls, the name is gone; take another.
        made.lockFd = ::openat(folder, made.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat own;
        if (made.lockFd >= 0 && ::flock(made.lockFd, LOCK_EX) == 0
            && ::fstat(made.lockFd, &own) == 0 && own.st_nlink > 0)
            return made;
        if (made.lockFd >= 0)
            ::close(made.lockFd);
        made.lockFd = -1;
        ::close(made.fd);
        made.fd = -1;
        made.name.clear();
    }
    made.error = EEXIST;
    return made;
}

void removeUnlocked(int folder, const std::function<bool(const QByteArray &)> &isOurs,
                    bool anyOwner)
{
    // The listing gets a descriptor of its own, which closedir closes.
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listed < 0)
        return;
    DIR *dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    ::rewinddir(dir);
    const uid_t user = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        if (!isOurs(QByteArray(entry->d_name)))
            continue;
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        // Only while no writer holds it.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
            && (anyOwner || status.st_uid == user) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace TemporaryFiles
