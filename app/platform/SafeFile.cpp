#include "platform/SafeFile.h"

#include "platform/Descriptors.h"
#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char TemporaryInfix[] = ".tmp-";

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

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.sliced(path.lastIndexOf('/') + 1);
}

// EINVAL: a file system with nothing to sync.
bool synced(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

} // namespace

SafeFile::SafeFile(const QString &path, QObject *parent)
    : QIODevice(parent)
    , m_target(resolvedTarget(path))
{ }

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::isTemporaryNameOf(const QByteArray &fileName, const QByteArray &candidate)
{
    const QByteArray prefix = fileName + TemporaryInfix;
    return candidate.startsWith(prefix)
            && TemporaryFiles::areRandomLetters(QByteArrayView(candidate).sliced(prefix.size()));
}

bool SafeFile::open(OpenMode mode)
{
    discard();
    m_error = 0;
    m_direct = false;
    if ((mode & ReadWrite) != WriteOnly || m_target.contains('\0'))
        return fail(EINVAL);
    struct stat existing;
    if (::stat(m_target.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return fail(EISDIR);
        // The rename would replace the file whatever its own rights; a file whose owner may
        // not write it is read-only for every user, root included.
        if (!(existing.st_mode & S_IWUSR))
            return fail(EACCES);
    }
    removeLeftovers();
    if (!openTemporary()) {
        const int error = m_error;
        // No right to make a file in the folder: the file itself may still be writable.
        if (!m_directWriteFallback || (error != EACCES && error != EPERM) || !openDirect())
            return fail(error);
    }
    return QIODevice::open(mode | Unbuffered);
}

bool SafeFile::openTemporary()
{
    // 0666 with the umask applied, as for any new file. Locked until it is renamed or removed:
    // a file found unlocked was left by a writer that died.
    const TemporaryFiles::Locked made = TemporaryFiles::createLocked(
            AT_FDCWD,
            [this] { return m_target + TemporaryInfix + TemporaryFiles::randomLetters(); }, 0666);
    if (made.fd < 0) {
        m_error = made.error;
        return false;
    }
    m_fd = made.fd;
    m_lockFd = made.lockFd;
    m_temporary = made.name;
    struct stat existing;
    if (::stat(m_target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // Where the owner cannot be kept the file gets the user's, as any new file would.
        m_error = Descriptors::takeOwnerAndMode(m_fd, existing);
        if (m_error) {
            discard();
            return false;
        }
    }
    return true;
}

bool SafeFile::openDirect()
{
    struct stat existing;
    if (::stat(m_target.constData(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return false;
    // Read as well, to find where the new content first differs from the old.
    m_fd = ::open(m_target.constData(), O_RDWR | O_CLOEXEC);
    m_comparing = m_fd >= 0;
    if (m_fd < 0 && errno == EACCES)
        m_fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_direct = true;
    m_written = 0;
    m_head.clear();
    m_marked = false;
    // A file that cannot be read back is changed from its first byte.
    if (!m_comparing && !beginChange()) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool SafeFile::beginChange()
{
    m_comparing = false;
    // The marker first, on the disk before anything of the old content goes.
    if (!m_marker.isEmpty()) {
        if (const int error = Descriptors::writeAllAt(m_fd, m_marker.constData(),
                                                      std::size_t(m_marker.size()), 0)) {
            m_error = error;
            return false;
        }
        if (!synced(m_fd)) {
            m_error = errno;
            return false;
        }
        m_marked = true;
    }
    if (::ftruncate(m_fd, off_t(qMax(m_written, qint64(m_marker.size())))) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

qint64 SafeFile::writeInPlace(const char *data, qint64 size)
{
    // The new bytes under the marker wait until the end.
    if (m_written < m_marker.size())
        m_head.append(data, qMin(size, m_marker.size() - m_written));
    qint64 done = 0;
    // While the bytes are those already in the file, nothing is written. At the first that
    // differs (or where the old file ends) the old rest is cut off before the new rest is
    // written, so that the file always holds a beginning of the new content (under the marker,
    // where there is one): a crash then keeps everything before the change, where a save after
    // a drop finds most of the list.
    if (m_comparing) {
        char old[64 * 1024];
        while (done < size) {
            const qint64 piece = qMin<qint64>(size - done, qint64(sizeof old));
            const ssize_t got = ::pread(m_fd, old, size_t(piece), off_t(m_written));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                return -1;
            }
            const qint64 same =
                    std::mismatch(old, old + got, data + done, data + done + got).first - old;
            done += same;
            m_written += same;
            if (same < piece)
                break;
        }
        if (done == size)
            return size;
        if (!beginChange())
            return -1;
    }
    const qint64 underMarker = qBound(qint64(0), m_marker.size() - m_written, size - done);
    done += underMarker;
    m_written += underMarker;
    if (const int error = Descriptors::writeAllAt(m_fd, data + done, std::size_t(size - done),
                                                  off_t(m_written))) {
        m_error = error;
        return -1;
    }
    m_written += size - done;
    return size;
}

void SafeFile::removeLeftovers() const
{
    const int folder = ::open(folderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const QByteArray name = nameOf(m_target);
    TemporaryFiles::removeUnlocked(folder, [&name](const QByteArray &candidate) {
        return isTemporaryNameOf(name, candidate);
    });
    ::close(folder);
}

qint64 SafeFile::readData(char *, qint64)
{
    return -1;
}

qint64 SafeFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0) {
        fail(EBADF);
        return -1;
    }
    // On failure the file stays open: the owner gives the write up by close() or destruction.
    if (m_direct)
        return writeInPlace(data, size);
    if (const int error = Descriptors::writeAll(m_fd, data, std::size_t(size))) {
        m_error = error;
        return -1;
    }
    return size;
}

bool SafeFile::finishWrite()
{
    if (m_fd < 0)
        return m_finished || fail(EBADF);
    if (m_direct) {
        // Written in place, an old content longer than the new ends here: a change as well.
        struct stat now;
        if (::fstat(m_fd, &now) != 0)
            return fail(errno);
        if (m_comparing && now.st_size != m_written && !beginChange())
            return fail(m_error);
        if (::ftruncate(m_fd, off_t(m_written)) != 0)
            return fail(errno);
    }
    struct stat existing;
    const bool replaces = m_direct || ::lstat(m_target.constData(), &existing) == 0;
    if (replaces && !synced(m_fd))
        return fail(errno);
    // The rest is on the disk: now the first bytes, in place of the marker.
    if (m_marked) {
        if (const int error = Descriptors::writeAllAt(m_fd, m_head.constData(),
                                                      std::size_t(m_head.size()), 0))
            return fail(error);
        if (!synced(m_fd))
            return fail(errno);
        m_marked = false;
    }
    const int fd = m_fd;
    m_fd = -1;
    // A delayed write error shows at close, on network file systems.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    m_finished = true;
    return true;
}

bool SafeFile::commit()
{
    if (!finishWrite())
        return false;
    if (!m_direct && ::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    m_finished = false;
    unlock();
    QIODevice::close();
    return true;
}

void SafeFile::close()
{
    discard();
}

bool SafeFile::fail(int error)
{
    m_error = error;
    discard();
    return false;
}

void SafeFile::unlock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

void SafeFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_finished = false;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    unlock();
    if (isOpen())
        QIODevice::close();
}
