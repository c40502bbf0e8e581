// The system's own words for an error number.
#pragma once

#include <QString>

class QFileDevice;

namespace SystemText {

// strerror() on POSIX, FormatMessage() on Windows; trailing blanks and periods removed.
QString forError(int errorNumber);

// A system's message as the program quotes it inside its own sentences: trailing blanks and
// periods removed.
QString trimmed(QString message);

// The system's words for a failed open, write or rename of a file. On POSIX the error number
// caught right after the call decides; Qt's own text stands in where the call left none, and
// on Windows, where Qt already words it with FormatMessage.
QString forFile(const QFileDevice &file, int savedErrno);

} // namespace SystemText
