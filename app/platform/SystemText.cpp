/*
 * Turns error numbers and Qt's file errors into text that is quoted inside the program's own
 * sentences; every result passes through trimmed, which strips trailing blanks and periods.
 */
#include "platform/SystemText.h"

#include <QFileDevice>

#include <cstring>

QString SystemText::forError(int errorNumber)
{
    return trimmed(QString::fromLocal8Bit(std::strerror(errorNumber)));
}

QString SystemText::forFile(const QFileDevice &file, int savedErrno)
{
    if (savedErrno != 0)
        return forError(savedErrno);
    return trimmed(file.errorString());
}

QString SystemText::trimmed(QString message)
{
    while (!message.isEmpty() && (message.back().isSpace() || message.back() == QLatin1Char('.')))
        message.chop(1);
    return message;
}
