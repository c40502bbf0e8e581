// FileName is kept as 8-bit text in the system's 8-bit encoding, UTF-8. Every store converts,
// every read widens again. A FileName is a path and is kept whole: a path cut short names
// another file or folder (cut at a separator, the folder that holds it).
#pragma once

#include "platform/PathLimit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace AnsiText {

// The most bytes a stored FileName holds: the longest path the system takes (PATH_MAX, 4,096
// bytes, counts the terminating NUL). Nothing longer is stored.
constexpr qsizetype MaxStoredBytes = PathLimit::MaxPathBytes;

// Converts to the 8-bit encoding and keeps the text up to its first NUL byte, never cut by
// length: a result longer than MaxStoredBytes is for the caller to refuse.
QByteArray toStored(QStringView text);

// The FileName that bytes read from a file give: the bytes up to their first NUL (a view of
// them), or none when those are longer than MaxStoredBytes.
std::optional<QByteArrayView> fromFile(QByteArrayView bytes);

// Widens stored bytes back to UTF-16 with the same encoding.
QString fromStored(QByteArrayView bytes);

} // namespace AnsiText
