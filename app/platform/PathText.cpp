#include "platform/PathText.h"

#include <QStringDecoder>

namespace PathText {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isEscape(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at bytes[i], or 0 where none starts there.
int sequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto byte = [&](qsizetype at) { return quint8(bytes[at]); };
    const quint8 lead = byte(i);
    const qsizetype left = bytes.size() - i;
    const auto continuation = [&](qsizetype at) { return (byte(at) & 0xC0) == 0x80; };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !continuation(i + 1) || !continuation(i + 2))
            return 0;
        const quint8 second = byte(i + 1);
        if (lead == 0xE0 && second < 0xA0) // overlong
            return 0;
        if (lead == 0xED && second >= 0xA0) // a surrogate
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
            return 0;
        const quint8 second = byte(i + 1);
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
            return 0; // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

// Valid UTF-8 decoded as it stands: QString::fromUtf8 would drop a byte-order mark at the
// start, which in a name is a character like any other.
QString decodeValid(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless
                                   | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace

QString fromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return decodeValid(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(bytes, i);
        if (length == 0) {
            text.append(QChar(char16_t(EscapeBase + quint8(bytes[i]))));
            ++i;
            continue;
        }
        qsizetype end = i + length;
        // A run of valid sequences is decoded at once.
        while (end < bytes.size()) {
            const int next = sequenceLength(bytes, end);
            if (next == 0)
                break;
            end += next;
        }
        text.append(decodeValid(bytes.sliced(i, end - i)));
        i = end;
    }
    return text;
}

bool toBytes(QStringView text, QByteArray *bytes)
{
    // Most texts hold no stand-in: they are plain UTF-8, made at once at the end.
    QByteArray out;
    bool escapes = false;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        if (!isEscape(c.unicode()))
            return false;
        escapes = true;
        out += text.sliced(runStart, i - runStart).toUtf8();
        out += char(c.unicode() - EscapeBase);
        runStart = i + 1;
    }
    *bytes = escapes ? out + text.sliced(runStart).toUtf8() : text.toUtf8();
    return true;
}

QByteArray toBytes(QStringView text)
{
    QByteArray bytes;
    if (toBytes(text, &bytes))
        return bytes;
    return text.toUtf8(); // with Qt's stand-in for the lone surrogate
}

QString forDisplay(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString fromFileUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return url.toLocalFile(); // a share: "//host/path"
    return fromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QUrl toFileUrl(QStringView path)
{
    // What a path may hold of a URL's reserved characters stays as it is, as in Qt's own file
    // URLs; "#", "?", "%" and blanks are encoded.
    return QUrl::fromEncoded("file://" + toBytes(path).toPercentEncoding("/!$&'()*+,;=:@"),
                             QUrl::StrictMode);
}

} // namespace PathText
