#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path the bytes end up at: a link's target, followed through further links; a link
// whose target is missing gives the target's path, so the write creates it.
QByteArray resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return QFile::encodeName(path);
    const QString canonical = info.canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? info.symLinkTarget() : canonical);
}

QByteArray randomSuffix()
{
    static constexpr char letters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(".XXXXXX");
    for (qsizetype i = 1; i < suffix.size(); ++i)
        suffix[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return suffix;
}

} // namespace

SafeFile::SafeFile(const QString &path)
    : m_target(resolvedTarget(path))
{ }

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::open()
{
    discard();
    m_error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = m_target + randomSuffix();
        // 0666 with the umask applied, as for any new file.
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST)
            return fail(errno);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    struct stat existing;
    if (::stat(m_target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // Only root may give a file away, and a group only to one of the user's own: where
        // that is refused the file gets the user's ownership, as any new file would.
        [[maybe_unused]] const int given = ::fchown(m_fd, existing.st_uid, existing.st_gid);
        if (::fchmod(m_fd, existing.st_mode & 07777) != 0)
            return fail(errno);
    }
    return true;
}

bool SafeFile::write(QByteArrayView data)
{
    if (m_fd < 0)
        return fail(EBADF);
    const char *next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        next += written;
        left -= written;
    }
    return true;
}

bool SafeFile::commit()
{
    if (m_fd < 0)
        return fail(EBADF);
    struct stat existing;
    // EINVAL: a file system with nothing to sync.
    if (::lstat(m_target.constData(), &existing) == 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    // A delayed write error shows at close, on network file systems.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    return true;
}

bool SafeFile::fail(int error)
{
    m_error = error;
    discard();
    return false;
}

void SafeFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}
