#include "ops/ExportList.h"

#include "list/ListRow.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

QString ExportList::DefaultExportDir(const QString &programDir)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir::toNativeSeparators(desktop);
    QString folder = QDir::toNativeSeparators(programDir);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString ExportList::dialogFolder(const QString &storedInitialDir, const QString &storedFileName)
{
    QString folder = storedInitialDir;
    qsizetype end = storedFileName.lastIndexOf(QDir::separator());
#ifdef Q_OS_WIN
    end = qMax(end, storedFileName.lastIndexOf(QLatin1Char(':')));
#endif
    if (end >= 0)
        folder = storedFileName.left(end + 1);
    if (folder.endsWith(QDir::separator()) && folder.size() > 1) {
#ifdef Q_OS_WIN
        const bool driveRoot = folder.size() >= 2 && folder[folder.size() - 2] == QLatin1Char(':');
#else
        const bool driveRoot = false;
#endif
        if (!driveRoot)
            folder.chop(1);
    }
    return folder;
}

QByteArray ExportList::text(TdxMemData &table)
{
    if (!table.active())
        table.throwClosed();
    // One pass over the rows; the walk's end, the last row current, is set once at the end
    // rather than row by row, which would move the grid's focus for every row.
    qsizetype size = 0;
    table.rows().forEach([&size](const ListRow *row) { size += row->fileName.size() + 2; });
    QByteArray text;
    text.reserve(size);
    table.rows().forEach([&text](const ListRow *row) {
        text += row->fileName;
        text += "\r\n";
    });
    table.last();
    return text;
}

void ExportList::writeFile(const QString &path, const QByteArray &text)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo(path).isDir())
        throw AppError::cannotCreateFile(shown, SystemText::forError(EISDIR));
    if (FileSystem::isReadOnlyFile(path))
        throw AppError::cannotCreateFile(shown, SystemText::forError(EACCES));
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        throw AppError::cannotCreateFile(shown, SystemText::forFile(file, error));
    }
    if (file.write(text) != text.size() || !file.flush())
        throw AppError(QStringLiteral("Stream write error"));
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        throw AppError::cannotCreateFile(shown, SystemText::forFile(file, error));
    }
}
