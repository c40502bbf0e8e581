// The system's own words for an error number.
#pragma once

#include <QString>

class QFileDevice;

namespace SystemText {

// strerror(), trailing blanks and periods removed.
QString forError(int errorNumber);

// A system's message as the program quotes it inside its own sentences: trailing blanks and
// periods removed.
QString trimmed(QString message);

// The system's words for a failed open, write or rename of a file. The error number caught right
// after the call decides; Qt's own text stands in where the call left none.
QString forFile(const QFileDevice &file, int savedErrno);

} // namespace SystemText
