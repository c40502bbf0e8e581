// The settings file's rules on any content, through TIniFile's functions on bytes (no file), with
// section and key names taken from the content itself: the name of its first section and of its
// first key, and its first line whole as an odd name, each in its own case, upper or lower case.
// Then a value or a number is written and read back under another case of the names; where the
// names and the value are plain (letters, digits, "_" and "."; a value without blanks at its ends
// or line breaks), what is read must be what was written. A write must leave every line but the
// one it changes or adds byte for byte. Under AddressSanitizer the heap each call takes at its
// highest must stay within a small multiple of the bytes it is given.
#include "FuzzCheck.h"

#include "ops/TIniFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMBERLINK_HEAP_WATCH 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TAMBERLINK_HEAP_WATCH)
#define TAMBERLINK_HEAP_WATCH 1
#endif

#ifdef TAMBERLINK_HEAP_WATCH
extern "C" {
// From the sanitizers' allocator interface, declared here for both clang and gcc.
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                              void (*free_hook)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *p);
}
#endif

namespace {

// The first lines of the content, split at CR and LF.
QList<QByteArrayView> firstLines(QByteArrayView content, qsizetype most)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start <= content.size() && lines.size() < most) {
        qsizetype end = start;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n')
            ++end;
        lines.append(content.sliced(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct Names
{
    QList<QString> sections;
    QList<QString> keys;
};

// The first "[name]" gives a section, the first "name=value" a key, taken as they stand (blanks
// kept); the first line whole is tried as both as well.
Names namesIn(QByteArrayView content)
{
    Names names;
    const QList<QByteArrayView> lines = firstLines(content, 16);
    for (const QByteArrayView line : lines) {
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            if (names.sections.isEmpty()) {
                const qsizetype close = trimmed.lastIndexOf(']');
                names.sections.append(QString::fromUtf8(close > 0 ? trimmed.sliced(1, close - 1)
                                                                  : trimmed.sliced(1)));
            }
        } else if (const qsizetype equals = line.indexOf('=');
                   equals >= 0 && names.keys.isEmpty()) {
            names.keys.append(QString::fromUtf8(line.first(equals)));
        }
    }
    const QString firstLine = lines.isEmpty() ? QString() : QString::fromUtf8(lines.first());
    names.sections.append(firstLine);
    names.keys.append(firstLine);
    return names;
}

QString caseVariant(const QString &name, qsizetype which)
{
    switch (which % 3) {
    case 0:
        return name;
    case 1:
        return name.toUpper();
    default:
        return name.toLower();
    }
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
                || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.';
        if (!plain)
            return false;
    }
    return true;
}

bool isPlainValue(const QString &value)
{
    return value.size() <= TIniFile::MaxTextLength && value == value.trimmed()
            && !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

// The lines of a content, each with its line break (CR LF, CR or LF; the last may have none).
QList<QByteArrayView> linesOf(QByteArrayView content)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = start;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n')
            ++end;
        if (end < content.size())
            end += content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n' ? 2
                                                                                                : 1;
        lines.append(content.sliced(start, end - start));
        start = end;
    }
    return lines;
}

QByteArrayView lineBreakOf(QByteArrayView line)
{
    if (line.endsWith("\r\n"))
        return line.last(2);
    if (line.endsWith('\r') || line.endsWith('\n'))
        return line.last(1);
    return {};
}

// A write keeps every line of the content as it was but one: it changes that line's text and
// keeps its line break, or adds one or two lines ending in CR LF after it, where the line they
// follow, if it ended the content without a line break, gains CR LF. The lines alike at the
// start and at the end of both are the kept ones; what is left between them must be that.
void checkOtherLinesKept(QByteArrayView before, QByteArrayView after)
{
    const QList<QByteArrayView> old = linesOf(before);
    const QList<QByteArrayView> now = linesOf(after);
    qsizetype lead = 0;
    while (lead < old.size() && lead < now.size() && old[lead] == now[lead])
        ++lead;
    qsizetype tail = 0;
    while (lead + tail < old.size() && lead + tail < now.size()
           && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const qsizetype gone = old.size() - lead - tail;
    const qsizetype come = now.size() - lead - tail;
    FUZZ_CHECK(gone <= 1);
    if (come == gone) {
        if (gone == 1)
            FUZZ_CHECK(lineBreakOf(now[lead]) == lineBreakOf(old[lead]));
        return;
    }
    FUZZ_CHECK(come - gone >= 1 && come - gone <= 2);
    if (gone == 1) {
        FUZZ_CHECK(lineBreakOf(old[lead]).isEmpty());
        FUZZ_CHECK(now[lead].size() == old[lead].size() + 2 && now[lead].startsWith(old[lead])
                   && now[lead].endsWith("\r\n"));
    }
    for (qsizetype i = lead + gone; i < lead + come; ++i)
        FUZZ_CHECK(now[i].endsWith("\r\n"));
}

// The heap a call takes at its highest: what it allocates less what it frees. Only under
// AddressSanitizer, whose allocator calls hooks at every malloc and free; elsewhere no check.
#ifdef TAMBERLINK_HEAP_WATCH
struct HeapWatch
{
    bool watching = false;
    qint64 taken = 0;
    qint64 highest = 0;
};
HeapWatch heapWatch;

void onMalloc(const volatile void *, size_t size)
{
    if (heapWatch.watching) {
        heapWatch.taken += qint64(size);
        heapWatch.highest = std::max(heapWatch.highest, heapWatch.taken);
    }
}

void onFree(const volatile void *block)
{
    if (heapWatch.watching && block)
        heapWatch.taken -= qint64(__sanitizer_get_allocated_size(block));
}

// Once for the process: a second pair of the same hooks would count every block twice.
void startHeapWatch()
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) > 0;
    FUZZ_CHECK(hooked);
    heapWatch = {true, 0, 0};
}
#endif

// Runs one of TIniFile's functions on bytes. Its heap at the highest holds its result and a line
// or a name decoded, so it stays within 8 bytes for each byte it is given (the content, and the
// names and the value in UTF-16) and a few kilobytes; a copy or a record of every line takes far
// more on a content of short lines.
template<typename Call>
auto withinMemory(QByteArrayView content, const QString &section, const QString &key,
                  const QString &text, Call &&call)
{
#ifdef TAMBERLINK_HEAP_WATCH
    startHeapWatch();
    auto result = call();
    heapWatch.watching = false;
    const qint64 given = content.size() + 2 * (section.size() + key.size() + text.size());
    if (heapWatch.highest > 8 * given + 16384) {
        std::fprintf(stderr, "heap of %lld bytes for %lld bytes given\n",
                     static_cast<long long>(heapWatch.highest), static_cast<long long>(given));
        FUZZ_CHECK(heapWatch.highest <= 8 * given + 16384);
    }
    return result;
#else
    Q_UNUSED(content);
    Q_UNUSED(section);
    Q_UNUSED(key);
    Q_UNUSED(text);
    return call();
#endif
}

QString valueIn(QByteArrayView content, const QString &section, const QString &key,
                const QString &defaultValue)
{
    return withinMemory(content, section, key, defaultValue,
                        [&] { return TIniFile::valueIn(content, section, key, defaultValue); });
}

QByteArray withValue(QByteArrayView content, const QString &section, const QString &key,
                     const QString &value)
{
    const QByteArray written = withinMemory(content, section, key, value, [&] {
        return TIniFile::withValue(content, section, key, value);
    });
    checkOtherLinesKept(content, written);
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView content(reinterpret_cast<const char *>(data), qsizetype(size));

    const Names names = namesIn(content);
    const QString absent = QStringLiteral("(absent)");
    qsizetype round = 0;
    for (const QString &section : names.sections) {
        for (const QString &key : names.keys) {
            const QString sectionAsAsked = caseVariant(section, round);
            const QString keyAsAsked = caseVariant(key, round + 1);
            const QString value = valueIn(content, sectionAsAsked, keyAsAsked, absent);
            FUZZ_CHECK(value == absent || value.size() <= TIniFile::MaxTextLength);
            // The default stands for a missing key only.
            const QString orEmpty = valueIn(content, sectionAsAsked, keyAsAsked, QString());
            FUZZ_CHECK(orEmpty == value || (value == absent && orEmpty.isEmpty()));
            qint32 number = 0;
            if (TIniFile::parseInteger(value, &number)) {
                qint32 again = number ^ 1;
                FUZZ_CHECK(TIniFile::parseInteger(QString::number(number), &again)
                           && again == number);
            }
            ++round;
        }
    }

    // One write under the first names found, read back in another case: the last line as a
    // value, or the first four bytes as a number (WriteInteger's decimal text).
    const QList<QByteArrayView> lines = firstLines(content, std::numeric_limits<qsizetype>::max());
    const QString written = QString::fromUtf8(lines.isEmpty() ? QByteArrayView() : lines.last());
    const QString &section = names.sections.first();
    const QString &key = names.keys.first();
    const bool plainNames = isPlainName(section) && isPlainName(key);
    qint32 number = 0;
    if (size > 0)
        std::memcpy(&number, data, qMin(size, sizeof number));
    if (number & 1) {
        const QByteArray after =
                withValue(content, section.toLower(), key.toUpper(), QString::number(number));
        qint32 read = number ^ 1;
        if (plainNames)
            FUZZ_CHECK(TIniFile::parseInteger(valueIn(after, section, key, QString()), &read)
                       && read == number);
    } else {
        const QByteArray after = withValue(content, section, key, written);
        if (plainNames && isPlainValue(written))
            FUZZ_CHECK(valueIn(after, section.toUpper(), key.toLower(), absent) == written);
    }
    return 0;
}
