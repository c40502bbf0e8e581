/*
 * Builds the clipboard data on top of the drag-out's data, so each path is checked and encoded
 * only once. It then adds GTK's copied-files list and a display text.
 */
#include "ops/ClipboardFiles.h"

#include "ops/DragOut.h"
#include "platform/PathText.h"

#include <QMimeData>
#include <QUrl>

std::unique_ptr<QMimeData> ClipboardFiles::makeClipboardData(const QStringList &paths)
{
    // The drag-out's data: the checks, and text/uri-list with the paths' own bytes.
    std::unique_ptr<QMimeData> data = DragOut::MakeShellDataObject(QString(), paths);
    if (!data)
        return nullptr;
    // The GTK list is the verb, then one encoded URL per line, with no trailing line break.
    QByteArray copied("copy");
    for (const QUrl &url : data->urls())
        copied += '\n' + url.toEncoded();
    data->setData(QString::fromLatin1(GnomeCopiedFilesFormat), copied);
    QStringList shown;
    shown.reserve(paths.size());
    for (const QString &path : paths)
        shown.append(PathText::forDisplay(path));
    data->setText(shown.join(QLatin1Char('\n')));
    return data;
}
