// The list file: TdxMemData::SaveToBinaryFile and LoadFromBinaryFile.
#include "list/TdxMemData.h"

#include "list/ListFileFormat.h"
#include "platform/AppError.h"
#include "platform/SystemText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The system's words for a failed open or rename. On POSIX the error number caught right
// after the call decides; Qt's own text stands in where the call left none, and on Windows,
// where Qt already words it with FormatMessage.
QString reasonText(const QFileDevice &file, int savedErrno)
{
#ifdef Q_OS_UNIX
    if (savedErrno != 0)
        return SystemText::forError(savedErrno);
#else
    Q_UNUSED(savedErrno);
#endif
    QString text = file.errorString();
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char('.')))
        text.chop(1);
    return text;
}

AppError cannotCreate(const QString &path, const QString &reason)
{
    return AppError(QStringLiteral("Cannot create file ") + quoted(path) + QStringLiteral(". ")
                    + reason);
}

#ifdef Q_OS_UNIX
// Why the list file could not be replaced at path, or 0. The file is written beside the
// target and renamed over it, which the system would allow even where the target itself is
// write-protected; a read-only list file must refuse the save all the same.
int replaceRefusal(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT ? 0 : errno; // a missing file is simply created
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (::access(native.constData(), W_OK) != 0)
        return errno;
    return 0;
}
#endif

} // namespace

void TdxMemData::SaveToBinaryFile(const QString &path) const
{
    if (!active())
        return;

    // QSaveFile writes a temporary file in the same folder and renames it over the list file
    // only when everything is written, so a failure never leaves a half-written list behind.
    // A new file gets the permissions of the umask, an existing one keeps its own.
    QSaveFile file(path);
#ifdef Q_OS_UNIX
    if (const int refusal = replaceRefusal(path))
        throw cannotCreate(path, SystemText::forError(refusal));
#endif
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int openErrno = errno;
        throw cannotCreate(path, reasonText(file, openErrno));
    }

    ListFileFormat::writeTable(file, *this);
    if (!file.flush())
        throw AppError(QStringLiteral("Stream write error"));
#ifdef Q_OS_UNIX
    // QSaveFile syncs too, but ignores the result; a disk that fails here must not count as
    // a saved list. EINVAL: the file system has nothing to sync.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        throw AppError(QStringLiteral("Stream write error"));
#endif

    errno = 0;
    if (!file.commit()) {
        const int commitErrno = errno;
        throw cannotCreate(path, reasonText(file, commitErrno));
    }
}

void TdxMemData::LoadFromBinaryFile(const QString &path)
{
    // The whole file is read before the table is touched, so a failing read keeps the table.
    QByteArray content;
    {
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly)) {
            int openErrno = errno;
            if (QFileInfo(path).isDir())
                openErrno = EISDIR; // Qt refuses folders itself, without an error number
            throw AppError(QStringLiteral("Cannot open file ") + quoted(path) + QStringLiteral(". ")
                           + reasonText(file, openErrno));
        }
        content = ListFileFormat::readAll(file);
    }
    ListFileFormat::decode(content, *this);
}
