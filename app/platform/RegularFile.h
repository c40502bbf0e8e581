// Reading a file that has to be a regular file, such as a list the user chose.
#pragma once

#include <QByteArray>
#include <QString>

namespace RegularFile {

// What readAll reports for a FIFO, a device or a socket, which no error number of the system
// says.
constexpr int NotRegular = -1;

// "Not a regular file" for NotRegular, else the system's words for the error number.
QString errorText(int error);

// Reads the whole regular file at path (links followed) into *content: 0, or EISDIR for a
// folder, NotRegular for anything else that is not a regular file, or the system's error number.
// Nothing but a regular file is read, and nothing is waited for: the type is checked before the
// open, so a device is never opened, and again on what was opened, without blocking
// (O_NONBLOCK), in case a FIFO took the file's place in between.
int readAll(const QByteArray &path, QByteArray *content);

} // namespace RegularFile
