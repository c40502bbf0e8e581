#include "list/AnsiText.h"

#include "platform/PathText.h"

#include <QStringEncoder>

#include <vector>

namespace {

QByteArrayView upToNul(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul >= 0 ? bytes.first(nul) : bytes;
}

} // namespace

std::optional<QByteArrayView> AnsiText::fromFile(QByteArrayView bytes)
{
    const QByteArrayView kept = upToNul(bytes);
    if (kept.size() > MaxStoredBytes)
        return std::nullopt;
    return kept;
}

QByteArray AnsiText::toStored(QStringView text)
{
    // Qt takes the system encoding on POSIX to be UTF-8 (QStringConverter::System). The text
    // is encoded into a scratch buffer and stored at its exact size: the list keeps one name
    // per entry, and a conversion sized for the worst case would leave most of its room unused
    // (or, shrunk afterwards, scattered across the heap).
    // A path's bytes need not be UTF-8: those that are not come back from their stand-ins
    // (PathText).
    for (const QChar c : text) {
        if (c.isSurrogate())
            return upToNul(PathText::toBytes(text)).toByteArray();
    }
    thread_local QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    thread_local std::vector<char> scratch;
    scratch.resize(size_t(encoder.requiredSpace(text.size())));
    const char *end = encoder.appendToBuffer(scratch.data(), text);
    return upToNul(QByteArrayView(scratch.data(), end - scratch.data())).toByteArray();
}

QString AnsiText::fromStored(QByteArrayView bytes)
{
    return PathText::fromBytes(bytes);
}
