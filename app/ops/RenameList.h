// The rename list: the text file whose line i is the new path of the list's row i.
#pragma once

#include "platform/PathLimit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace RenameList {

// The most bytes kept of a line: one more than the longest path the system takes, so a line
// beyond the limit stays beyond it (its move fails with ENAMETOOLONG) and nothing past that is
// held or handed on.
constexpr qsizetype MaxLineBytes = PathLimit::MaxPathBytes + 1;

// The lines of a rename list's bytes, as the system's path bytes. The encoding follows the
// first bytes: EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian (the mark
// itself is no part of the first line), anything else the system's 8-bit encoding, whose bytes
// are taken as they are. A NUL character ends the text. Lines end at CR LF, CR or LF; a line end
// at the very end adds no empty line; an empty text has no lines. Lines are not trimmed; a line
// longer than MaxLineBytes keeps its first MaxLineBytes bytes.
QList<QByteArray> decode(QByteArrayView data);

// Reads the whole file and decodes it. Only a regular file is read (links followed): a folder,
// a FIFO, a device or a socket is refused without waiting for it. Throws "Cannot open file
// "path". reason" (the full path) when it cannot be read; the reason is "Is a directory" for a
// folder, "Not a regular file" for the others, else the system's words.
QList<QByteArray> read(const QString &path);

} // namespace RenameList
