#include "ops/RenameList.h"

#include "platform/AppError.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

namespace {

// Splits at CR LF, CR and LF.
template<typename Text, typename Unit, typename Convert>
QList<QByteArray> splitLines(const Text &text, Unit cr, Unit lf, Convert convert)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] != cr && text[i] != lf)
            continue;
        lines.append(convert(text.sliced(start, i - start)));
        if (text[i] == cr && i + 1 < size && text[i + 1] == lf)
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(convert(text.sliced(start)));
    return lines;
}

QList<QByteArray> decodeUtf16(QByteArrayView data, QStringConverter::Encoding encoding)
{
    QString text = QStringDecoder(encoding, QStringConverter::Flag::Stateless)(data);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    return splitLines(QStringView(text), QChar(u'\r'), QChar(u'\n'),
                      [](QStringView line) { return QFile::encodeName(line.toString()); });
}

} // namespace

QList<QByteArray> RenameList::decode(QByteArrayView data)
{
    if (data.startsWith("\xFF\xFE"))
        return decodeUtf16(data.sliced(2), QStringConverter::Utf16LE);
    if (data.startsWith("\xFE\xFF"))
        return decodeUtf16(data.sliced(2), QStringConverter::Utf16BE);
    // UTF-8 is the system's 8-bit encoding here: its bytes are the path bytes.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    const qsizetype end = data.indexOf('\0');
    if (end >= 0)
        data.truncate(end);
    return splitLines(data, '\r', '\n', [](QByteArrayView line) { return line.toByteArray(); });
}

QList<QByteArray> RenameList::read(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(path).isDir())
        throw AppError::cannotOpenFile(shown, SystemText::forError(EISDIR));
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        throw AppError::cannotOpenFile(shown, SystemText::forFile(file, error));
    }
    errno = 0;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        const int error = errno;
        throw AppError::cannotOpenFile(shown, SystemText::forFile(file, error));
    }
    return decode(data);
}
