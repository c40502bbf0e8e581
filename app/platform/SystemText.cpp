#include "platform/SystemText.h"

#include <QFileDevice>

#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString SystemText::forError(int errorNumber)
{
#ifdef Q_OS_WIN
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                                | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(errorNumber), 0,
                                        reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)) : QString();
    LocalFree(buffer);
#else
    QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
#endif
    return trimmed(std::move(text));
}

QString SystemText::forFile(const QFileDevice &file, int savedErrno)
{
#ifdef Q_OS_UNIX
    if (savedErrno != 0)
        return forError(savedErrno);
#else
    Q_UNUSED(savedErrno);
#endif
    return trimmed(file.errorString());
}

QString SystemText::trimmed(QString message)
{
    while (!message.isEmpty() && (message.back().isSpace() || message.back() == QLatin1Char('.')))
        message.chop(1);
    return message;
}
