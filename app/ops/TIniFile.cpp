#include "ops/TIniFile.h"

#include "platform/AppError.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringView>

#include <limits>
#include <optional>

namespace {

// One line of the file: its text and the line break it ends with, kept as they are.
struct Line
{
    QByteArray text;
    QByteArray end;
};

QList<Line> splitLines(const QByteArray &content)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype at = start;
        while (at < content.size() && content[at] != '\r' && content[at] != '\n')
            ++at;
        Line line {content.mid(start, at - start), {}};
        if (at < content.size()) {
            const qsizetype breakLength =
                    content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n' ? 2
                                                                                              : 1;
            line.end = content.mid(at, breakLength);
            at += breakLength;
        }
        lines.append(std::move(line));
        start = at;
    }
    return lines;
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file behaves as a missing one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The name of a section line "[name]", or none for any other line.
std::optional<QString> sectionName(const QByteArray &line)
{
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.size() < 2 || text.front() != QLatin1Char('[') || text.back() != QLatin1Char(']'))
        return std::nullopt;
    return text.mid(1, text.size() - 2).trimmed();
}

// Where the key of a line "key=value" ends, or -1 for a line without one.
qsizetype keyEnd(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return -1;
    return line.indexOf('=');
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Found
{
    qsizetype section = -1; // the section's line
    qsizetype lastInSection = -1; // its last key line (the section's line while it has none)
    qsizetype key = -1; // the key's line
};

Found find(const QList<Line> &lines, const QString &section, const QString &key)
{
    Found found;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &text = lines[i].text;
        if (const std::optional<QString> name = sectionName(text)) {
            if (inSection)
                break; // the first section of the name is the one
            inSection = sameName(*name, section);
            if (inSection)
                found.section = found.lastInSection = i;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype end = keyEnd(text);
        if (end < 0)
            continue;
        found.lastInSection = i;
        if (found.key < 0 && sameName(QString::fromUtf8(text.left(end)).trimmed(), key))
            found.key = i;
    }
    return found;
}

[[noreturn]] void unableToWrite(const QString &fileName)
{
    throw AppError(QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(fileName));
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{ }

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const QList<Line> lines = splitLines(readAll(m_fileName));
    const Found found = find(lines, section, key);
    if (found.key < 0)
        return defaultValue;
    const QByteArray &line = lines[found.key].text;
    return QString::fromUtf8(line.mid(keyEnd(line) + 1)).trimmed().left(MaxTextLength);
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

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QList<Line> lines = splitLines(readAll(m_fileName));
    // A line break in the value would end the line and start another.
    qsizetype breakAt = value.indexOf(QLatin1Char('\n'));
    const qsizetype returnAt = value.indexOf(QLatin1Char('\r'));
    if (returnAt >= 0 && (breakAt < 0 || returnAt < breakAt))
        breakAt = returnAt;
    const QByteArray valueBytes = (breakAt >= 0 ? value.left(breakAt) : value).toUtf8();
    const QByteArray crlf("\r\n");

    const Found found = find(lines, section, key);
    if (found.key >= 0) {
        Line &line = lines[found.key];
        line.text = line.text.left(keyEnd(line.text) + 1) + valueBytes;
    } else {
        Line added {key.toUtf8() + '=' + valueBytes, crlf};
        if (found.section >= 0) {
            Line &after = lines[found.lastInSection];
            if (after.end.isEmpty())
                after.end = crlf;
            lines.insert(found.lastInSection + 1, std::move(added));
        } else {
            if (!lines.isEmpty() && lines.constLast().end.isEmpty())
                lines.last().end = crlf;
            lines.append({QByteArray("[") + section.toUtf8() + ']', crlf});
            lines.append(std::move(added));
        }
    }

    QByteArray content;
    for (const Line &line : std::as_const(lines))
        content += line.text + line.end;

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
