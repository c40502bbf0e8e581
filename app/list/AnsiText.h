// FileName is kept as 8-bit text in the system's 8-bit encoding, UTF-8. Every store converts and
// cuts, every read widens again.
#pragma once

#include <QByteArray>
#include <QString>

namespace AnsiText {

// The most bytes a stored FileName keeps.
constexpr qsizetype MaxStoredBytes = 1024;

// Converts to the 8-bit encoding, keeps the text up to its first NUL byte and cuts it to at
// most maxBytes bytes, never inside a multi-byte character.
QByteArray toStored(QStringView text, qsizetype maxBytes = MaxStoredBytes);

// Keeps stored bytes up to their first NUL and at most maxBytes of them, never ending inside
// a multi-byte character (for bytes read from a file).
QByteArray cutStored(QByteArray bytes, qsizetype maxBytes = MaxStoredBytes);

// Widens stored bytes back to UTF-16 with the same encoding.
QString fromStored(QByteArrayView bytes);

} // namespace AnsiText
