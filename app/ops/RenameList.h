// The rename list: the text file whose line i is the new path of the list's row i.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace RenameList {

// The lines of a rename list's bytes, as the system's path bytes. The encoding follows the
// first bytes: EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian (the mark
// itself is no part of the first line), anything else the system's 8-bit encoding, whose bytes
// are taken as they are. A NUL character ends the text. Lines end at CR LF, CR or LF; a line end
// at the very end adds no empty line; an empty text has no lines. Lines are not trimmed.
QList<QByteArray> decode(QByteArrayView data);

// Reads the whole file and decodes it. Throws "Cannot open file "path". reason" (the full
// path) when it cannot be read.
QList<QByteArray> read(const QString &path);

} // namespace RenameList
