// The selected entries on the clipboard as files, in the forms file managers on Linux paste:
// the same checked file URLs a drag-out carries, GTK's list of copied files, and the paths as
// plain text.
#pragma once

#include <QStringList>

#include <memory>

class QMimeData;

namespace ClipboardFiles {

// One file URL per line, CR LF after each (what a drag-out carries).
inline constexpr char UriListFormat[] = "text/uri-list";
// "copy", then the same URLs, one per line: what GTK file managers (pcmanfm, Thunar, Nautilus)
// read to paste files, and which tells them to copy rather than move.
inline constexpr char GnomeCopiedFilesFormat[] = "x-special/gnome-copied-files";
// The paths one per line, as the grid shows them (for pasting into text).
inline constexpr char TextFormat[] = "text/plain";

// The clipboard's data for the paths, in the order given, or none for an empty list. Every
// path is checked first as a drag-out checks it: the first that cannot be read raises a
// DragOut::PathError, and then no data is made. A name that is not UTF-8 keeps its bytes in
// the URLs; the text shows such bytes as U+FFFD, since text on the clipboard is UTF-8.
std::unique_ptr<QMimeData> makeClipboardData(const QStringList &paths);

} // namespace ClipboardFiles
