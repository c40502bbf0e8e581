/*
 * Turns rows into path texts and path texts into the MIME data of a drag, checking each path
 * through FileSystem before any URL is made. QueryContinueDrag and GiveFeedback return drop-source
 * codes and keep no state between calls.
 */
#include "ops/DragOut.h"

#include "list/ListRow.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

bool DragOut::startsDrag(QPoint pressedAt, QPoint pointer)
{
    return qAbs(pointer.x() - pressedAt.x()) >= StartDistance
            || qAbs(pointer.y() - pressedAt.y()) >= StartDistance;
}

QStringList DragOut::pathsOf(const QList<ListRow *> &rows)
{
    QStringList paths;
    paths.reserve(rows.size());
    for (const ListRow *row : rows) {
        if (!row->hasFileName)
            throw AppError(
                    QStringLiteral("Could not convert variant of type (Null) into type (OleStr)"));
        paths.append(TdxMemData::fileNameText(row));
    }
    return paths;
}

std::unique_ptr<QMimeData> DragOut::MakeShellDataObject(const QString &baseFolder,
                                                        const QStringList &paths)
{
    if (paths.isEmpty())
        return nullptr;
    const QDir base = baseFolder.isEmpty() ? QDir::current() : QDir(baseFolder);
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString &path : paths) {
        // An absolute path ignores baseFolder.
        const QString full = QDir::isAbsolutePath(path) ? path : base.filePath(path);
        int error = 0;
        // The first unreadable path throws before the data object exists, so a partial list is
        // never handed out.
        if (FileSystem::GetFileAttributesW(full, &error) == FileSystem::InvalidFileAttributes)
            throw PathError(SystemText::forError(error), path);
        // The path's own bytes, percent-encoded: a name need not be UTF-8.
        urls.append(PathText::toFileUrl(QDir::fromNativeSeparators(full)));
    }
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

DragOut::DragStep DragOut::QueryContinueDrag(bool escapePressed, quint32 keyState)
{
    if (escapePressed)
        return DragStep::Cancel;
    // The right button is checked before the left, so holding both cancels.
    if (keyState & RightButtonKey)
        return DragStep::Cancel;
    if (keyState & LeftButtonKey)
        return DragStep::Continue;
    // No button bit is set: the left button was released, so the drop happens.
    return DragStep::Drop;
}

quint32 DragOut::GiveFeedback(quint32)
{
    // The effect is ignored; the answer is the same for every effect.
    return UseDefaultCursors;
}
