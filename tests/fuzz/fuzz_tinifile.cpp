// The settings file on any content. The input is written to a file on a tmpfs and read through
// TIniFile with section and key names taken from the content itself: the name of its first
// section and of its first key, and its first line whole as an odd name, each in its own case,
// upper or lower case. Then a value or a number is written and read back under another case of
// the names; where the names and the value are plain (letters, digits, "_" and "."; a value
// without blanks at its ends or line breaks), what is read must be what was written.
#include "FuzzCheck.h"

#include "ops/TIniFile.h"
#include "platform/AppError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A folder of its own for the file, on /dev/shm where there is one; removed at the end.
class ScratchFile
{
public:
    ScratchFile()
    {
        const QByteArray base = QDir(QStringLiteral("/dev/shm")).exists()
                ? QByteArray("/dev/shm")
                : QFile::encodeName(QDir::tempPath());
        QByteArray folder = base + "/tamberlink-fuzz-ini-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_folder = QFile::decodeName(folder);
        m_path = m_folder + QStringLiteral("/Tamberlink.ini");
    }
    ~ScratchFile() { QDir(m_folder).removeRecursively(); }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    const QString &path() const { return m_path; }

    void write(QByteArrayView content) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(content.data(), content.size()) != content.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(m_path));
            std::abort();
        }
    }

private:
    QString m_folder;
    QString m_path;
};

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const ScratchFile scratch;
    const QByteArrayView content(reinterpret_cast<const char *>(data), qsizetype(size));
    scratch.write(content);

    const Names names = namesIn(content);
    TIniFile ini(scratch.path());
    const QString absent = QStringLiteral("(absent)");
    qsizetype round = 0;
    for (const QString &section : names.sections) {
        for (const QString &key : names.keys) {
            const QString sectionAsAsked = caseVariant(section, round);
            const QString keyAsAsked = caseVariant(key, round + 1);
            const QString value = ini.ReadString(sectionAsAsked, keyAsAsked, absent);
            FUZZ_CHECK(value == absent || value.size() <= TIniFile::MaxTextLength);
            qint32 number = 0;
            if (TIniFile::parseInteger(value, &number))
                FUZZ_CHECK(ini.ReadInteger(sectionAsAsked, keyAsAsked, 7) == number);
            ++round;
        }
    }

    // One write under the first names found, read back in another case: the last line as a
    // value, or the first four bytes as a number.
    const QList<QByteArrayView> lines = firstLines(content, std::numeric_limits<qsizetype>::max());
    const QString written = QString::fromUtf8(lines.isEmpty() ? QByteArrayView() : lines.last());
    const QString &section = names.sections.first();
    const QString &key = names.keys.first();
    const bool plainNames = isPlainName(section) && isPlainName(key);
    qint32 number = 0;
    if (size > 0)
        std::memcpy(&number, data, qMin(size, sizeof number));
    try {
        if (number & 1) {
            ini.WriteInteger(section.toLower(), key.toUpper(), number);
            ini.UpdateFile();
            if (plainNames)
                FUZZ_CHECK(ini.ReadInteger(section, key, number ^ 1) == number);
        } else {
            ini.WriteString(section, key, written);
            ini.UpdateFile();
            if (plainNames && isPlainValue(written))
                FUZZ_CHECK(ini.ReadString(section.toUpper(), key.toLower(), absent) == written);
        }
    } catch (const AppError &error) {
        // The file is the harness's own on a writable folder: nothing may refuse the write.
        std::fprintf(stderr, "%s\n", error.what());
        std::abort();
    }
    return 0;
}
