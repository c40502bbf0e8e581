#include "ops/RenameList.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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
    return splitLines(QStringView(text), QChar(u'\r'), QChar(u'\n'), [](QStringView line) {
        // Every unit takes a byte at least: the units past MaxLineBytes cannot be among the
        // bytes kept. A pair of surrogates stays whole, so the bytes kept are the line's own.
        qsizetype units = qMin(line.size(), RenameList::MaxLineBytes);
        if (units < line.size() && line[units - 1].isHighSurrogate())
            ++units;
        QByteArray bytes = QFile::encodeName(line.first(units).toString());
        bytes.truncate(RenameList::MaxLineBytes);
        return bytes;
    });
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
    return splitLines(data, '\r', '\n', [](QByteArrayView line) {
        return line.first(qMin(line.size(), RenameList::MaxLineBytes)).toByteArray();
    });
}

QList<QByteArray> RenameList::read(const QString &path)
{
    QByteArray data;
    if (const int error = RegularFile::readAll(QFile::encodeName(path), &data)) {
        throw AppError::cannotOpenFile(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                       RegularFile::errorText(error));
    }
    return decode(data);
}
