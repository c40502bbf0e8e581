// What "Show in File Manager" hands to the desktop for an entry: the entry as an item for a
// file manager to show selected in its folder, and that folder for a plain opener.
#pragma once

#include <QString>
#include <QUrl>

namespace FileManagerItem {

struct Item
{
    QUrl item; // the entry itself
    QUrl folder; // the folder that holds it
};

// The entry's path is checked as a drag-out checks it (DragOut::PathError when it cannot be
// read); a relative path is taken below the current folder. The URLs keep the path's bytes.
Item itemFor(const QString &path);

} // namespace FileManagerItem
