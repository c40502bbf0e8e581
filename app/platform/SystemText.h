// The system's own words for an error number.
#pragma once

#include <QString>

namespace SystemText {

// strerror() on POSIX, FormatMessage() on Windows; trailing blanks and periods removed.
QString forError(int errorNumber);

// A system's message as the program quotes it inside its own sentences: trailing blanks and
// periods removed.
QString trimmed(QString message);

} // namespace SystemText
