#include "ops/FileManagerItem.h"

#include "ops/DragOut.h"
#include "platform/PathText.h"

#include <QMimeData>

FileManagerItem::Item FileManagerItem::itemFor(const QString &path)
{
    const std::unique_ptr<QMimeData> data = DragOut::MakeShellDataObject(QString(), {path});
    Item result;
    result.item = data->urls().constFirst();
    // The folder is the path up to its last separator; the root holds itself.
    QString full = PathText::fromFileUrl(result.item);
    while (full.size() > 1 && full.endsWith(QLatin1Char('/')))
        full.chop(1);
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    result.folder = PathText::toFileUrl(slash > 0 ? full.left(slash) : QStringLiteral("/"));
    return result;
}
