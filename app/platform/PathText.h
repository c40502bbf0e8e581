// Paths on POSIX are bytes, which need not be valid UTF-8; the program carries them as text.
//
// The text of a path is its bytes decoded as UTF-8, where every byte that is not part of a
// valid UTF-8 sequence stands as the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF; valid
// UTF-8 never holds surrogates, so nothing else turns into one). Converting back gives exactly
// the bytes again, so a name such as "caf\xE9" is listed, stored, exported, dragged out and
// renamed as the file it is. Only what is shown to the user replaces such bytes with U+FFFD.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace PathText {

QString fromBytes(QByteArrayView bytes);

// The bytes of a path's text. False (and *bytes unset) for a text no bytes give: one holding a
// lone surrogate outside U+DC80 to U+DCFF.
bool toBytes(QStringView text, QByteArray *bytes);
// As above; a lone surrogate that stands for no byte becomes Qt's stand-in for it ("?").
QByteArray toBytes(QStringView text);

// The text as the user sees it: every byte that is not UTF-8 shown as U+FFFD.
QString forDisplay(QString text);

// The local path a file URL names, from the URL's own percent-encoded bytes (QUrl's decoded
// forms replace bytes that are not UTF-8). Empty for a URL that is not a local file.
QString fromFileUrl(const QUrl &url);
// A file URL for the path, every byte that is not unreserved percent-encoded.
QUrl toFileUrl(QStringView path);

} // namespace PathText
