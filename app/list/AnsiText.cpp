#include "list/AnsiText.h"

#include "platform/PathText.h"

#include <QStringEncoder>

#include <vector>

namespace {

// Length of the longest prefix of bytes[0, limit) that ends on a character boundary.
qsizetype boundaryAtOrBefore(QByteArrayView bytes, qsizetype limit)
{
    if (limit >= bytes.size())
        return bytes.size();
    // UTF-8: step back over continuation bytes to the start of the character that the cut
    // would split, unless the character ends exactly at the limit.
    qsizetype pos = limit;
    while (pos > 0 && (quint8(bytes[pos]) & 0xC0) == 0x80)
        --pos;
    return pos;
}

// How many of the bytes a stored name keeps: up to the first NUL, at most maxBytes, never
// ending inside a character.
qsizetype keptLength(QByteArrayView bytes, qsizetype maxBytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    return boundaryAtOrBefore(bytes, maxBytes);
}

} // namespace

QByteArray AnsiText::cutStored(QByteArray bytes, qsizetype maxBytes)
{
    bytes.truncate(keptLength(bytes, maxBytes));
    return bytes;
}

QByteArray AnsiText::toStored(QStringView text, qsizetype maxBytes)
{
    // Qt takes the system encoding on POSIX to be UTF-8 (QStringConverter::System). The text
    // is encoded into a scratch buffer and stored at its exact size: the list keeps one name
    // per entry, and a conversion sized for the worst case would leave most of its room unused
    // (or, shrunk afterwards, scattered across the heap).
    // A path's bytes need not be UTF-8: those that are not come back from their stand-ins
    // (PathText).
    for (const QChar c : text) {
        if (c.isSurrogate()) {
            const QByteArray bytes = PathText::toBytes(text);
            return bytes.first(keptLength(bytes, maxBytes));
        }
    }
    thread_local QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    thread_local std::vector<char> scratch;
    scratch.resize(size_t(encoder.requiredSpace(text.size())));
    const char *end = encoder.appendToBuffer(scratch.data(), text);
    const QByteArrayView encoded(scratch.data(), end - scratch.data());
    return encoded.first(keptLength(encoded, maxBytes)).toByteArray();
}

QString AnsiText::fromStored(QByteArrayView bytes)
{
    return PathText::fromBytes(bytes);
}
