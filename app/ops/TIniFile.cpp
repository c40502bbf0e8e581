#include "ops/TIniFile.h"

#include "platform/AppError.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringView>
#include <QtDebug>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The blanks that QByteArray::trimmed() takes off, and the only ones of ASCII that
// QString::trimmed() does: tab, line feed, vertical tab, form feed, carriage return and space.
bool isAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

qsizetype firstNonBlank(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size() && isAsciiBlank(text[at]))
        ++at;
    return at;
}

// One line of the content as offsets into it: its text runs from start to textEnd, its line
// break (CR LF, CR, LF, or none at the end of the content) from textEnd to end.
struct Line
{
    qsizetype start = 0;
    qsizetype textEnd = 0;
    qsizetype end = 0;
};

// The line that starts at start, which is inside the content.
Line lineAt(QByteArrayView content, qsizetype start)
{
    const char *const begin = content.data();
    const char *const stop = begin + content.size();
    const char *const at =
            std::find_if(begin + start, stop, [](char c) { return c == '\r' || c == '\n'; });
    Line line {start, at - begin, at - begin};
    if (at != stop)
        line.end += *at == '\r' && at + 1 != stop && at[1] == '\n' ? 2 : 1;
    return line;
}

// The name of a section line "[name]", or none for any other line.
std::optional<QString> sectionName(QByteArrayView line)
{
    // A byte of ASCII is that character in UTF-8 and no part of another, so a line whose first
    // byte after ASCII blanks is ASCII other than "[" is no section line. One beyond ASCII may
    // start a blank of Unicode, which trimmed() takes off as well.
    const qsizetype first = firstNonBlank(line);
    if (first == line.size() || (line[first] != '[' && uchar(line[first]) < 0x80))
        return std::nullopt;
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.size() < 2 || text.front() != QLatin1Char('[') || text.back() != QLatin1Char(']'))
        return std::nullopt;
    return text.mid(1, text.size() - 2).trimmed();
}

// Where the key of a line "key=value" ends, or -1 for a line without one.
qsizetype keyEnd(QByteArrayView line)
{
    const qsizetype first = firstNonBlank(line);
    if (first == line.size() || line[first] == ';')
        return -1;
    return line.indexOf('=', first);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Found
{
    bool section = false;
    Line lastInSection; // its last key line (the section's line while it has none)
    bool key = false;
    Line keyLine;
    qsizetype valueStart = 0; // just after the key line's "="
};

// One pass over the lines, up to the key or the end of its section; no line is copied.
Found find(QByteArrayView content, const QString &section, const QString &key)
{
    Found found;
    bool inSection = false;
    for (qsizetype start = 0; start < content.size();) {
        const Line line = lineAt(content, start);
        start = line.end;
        const QByteArrayView text = content.sliced(line.start, line.textEnd - line.start);
        if (const std::optional<QString> name = sectionName(text)) {
            if (inSection)
                break; // the first section of the name is the one
            inSection = sameName(*name, section);
            if (inSection) {
                found.section = true;
                found.lastInSection = line;
            }
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype end = keyEnd(text);
        if (end < 0)
            continue;
        found.lastInSection = line;
        if (sameName(QString::fromUtf8(text.first(end)).trimmed(), key)) {
            // The first key of the name is the one; what follows it changes nothing.
            found.key = true;
            found.keyLine = line;
            found.valueStart = line.start + end + 1;
            break;
        }
    }
    return found;
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file behaves as a missing one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

[[noreturn]] void unableToWrite(const QString &fileName)
{
    throw AppError(QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(fileName));
}

// The file's content with the writes applied in their order.
QByteArray withWrites(QByteArray content, const QList<TIniFile::PendingWrite> &writes)
{
    for (const TIniFile::PendingWrite &write : writes)
        content = TIniFile::withValue(content, write.section, write.key, write.value);
    return content;
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{ }

TIniFile::~TIniFile()
{
    if (m_pending.isEmpty())
        return;
    try {
        UpdateFile();
    } catch (const AppError &error) {
        qWarning("%s", qUtf8Printable(error.message()));
    }
}

QString TIniFile::valueIn(QByteArrayView content, const QString &section, const QString &key,
                          const QString &defaultValue)
{
    const Found found = find(content, section, key);
    if (!found.key)
        return defaultValue;
    return QString::fromUtf8(
                   content.sliced(found.valueStart, found.keyLine.textEnd - found.valueStart))
            .trimmed()
            .left(MaxTextLength);
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    if (m_pending.isEmpty())
        return valueIn(readAll(m_fileName), section, key, defaultValue);
    return valueIn(withWrites(readAll(m_fileName), m_pending), section, key, defaultValue);
}

bool TIniFile::parseInteger(QStringView text, qint32 *value)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.sliced(1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.sliced(2);
    } else if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return false;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    // toULongLong takes a sign and blanks of its own; here only digits count.
    if (!ok || text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+')
        || text.front().isSpace())
        return false;
    qint64 result;
    if (base == 16) {
        // Eight hexadecimal digits are the 32 bits as they stand: "$FFFFFFFF" is -1.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        result = qint32(quint32(magnitude));
        if (negative)
            result = -result;
        if (result < std::numeric_limits<qint32>::min()
            || result > std::numeric_limits<qint32>::max())
            return false;
    } else {
        if (magnitude > qulonglong(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0))
            return false;
        result = negative ? -qint64(magnitude) : qint64(magnitude);
    }
    *value = qint32(result);
    return true;
}

qint32 TIniFile::ReadInteger(const QString &section, const QString &key, qint32 defaultValue) const
{
    qint32 value = 0;
    return parseInteger(ReadString(section, key, QString()), &value) ? value : defaultValue;
}

QByteArray TIniFile::withValue(QByteArrayView content, const QString &section, const QString &key,
                               const QString &value)
{
    // A line break in the value would end the line and start another.
    qsizetype breakAt = value.indexOf(QLatin1Char('\n'));
    const qsizetype returnAt = value.indexOf(QLatin1Char('\r'));
    if (returnAt >= 0 && (breakAt < 0 || returnAt < breakAt))
        breakAt = returnAt;
    const QByteArray valueBytes = (breakAt >= 0 ? value.left(breakAt) : value).toUtf8();
    const QByteArrayView crlf("\r\n");

    const Found found = find(content, section, key);
    QByteArray result;
    if (found.key) {
        const QByteArrayView before = content.first(found.valueStart);
        const QByteArrayView after = content.sliced(found.keyLine.textEnd);
        result.reserve(before.size() + valueBytes.size() + after.size());
        result.append(before).append(valueBytes).append(after);
        return result;
    }

    // The new lines go after the section's last key line, or a new section after the last line.
    const qsizetype insertAt = found.section ? found.lastInSection.end : content.size();
    const QByteArrayView before = content.first(insertAt);
    const QByteArrayView after = content.sliced(insertAt);
    const bool endsWithoutBreak =
            !before.isEmpty() && before.back() != '\r' && before.back() != '\n';
    const QByteArray sectionBytes = found.section ? QByteArray() : section.toUtf8();
    const QByteArray keyBytes = key.toUtf8();
    result.reserve(before.size() + crlf.size() + sectionBytes.size() + 2 + crlf.size()
                   + keyBytes.size() + 1 + valueBytes.size() + crlf.size() + after.size());
    result.append(before);
    if (endsWithoutBreak)
        result.append(crlf);
    if (!found.section)
        result.append('[').append(sectionBytes).append(']').append(crlf);
    result.append(keyBytes).append('=').append(valueBytes).append(crlf).append(after);
    return result;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_pending.append(PendingWrite {section, key, value});
}

void TIniFile::UpdateFile()
{
    const QList<PendingWrite> pending = std::exchange(m_pending, {});
    if (pending.isEmpty())
        return;
    const QByteArray content = withWrites(readAll(m_fileName), pending);

    // Written beside the file and renamed over it, so that no crash leaves half a file; in a
    // folder that takes no new file, the file itself is written.
    SafeFile file(m_fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        unableToWrite(m_fileName);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}
