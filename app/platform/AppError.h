// The program's one error type: an exception that carries the message the error box shows.
#pragma once

#include <QString>

#include <exception>
#include <utility>

class AppError : public std::exception
{
public:
    explicit AppError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    { }

    // "Cannot create file "path". reason" and "Cannot open file "path". reason".
    static AppError cannotCreateFile(const QString &path, const QString &reason)
    {
        return AppError(QStringLiteral("Cannot create file \"") + path + QStringLiteral("\". ")
                        + reason);
    }
    static AppError cannotOpenFile(const QString &path, const QString &reason)
    {
        return AppError(QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ")
                        + reason);
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Runs body; whatever it throws is handed to report as the text the user sees: an AppError's
// message, a standard exception's what(), or "Unknown error". True when nothing was thrown.
// Every place that stops an error on its way out of a handler goes through this.
template<typename Body, typename Report>
bool reportingErrors(Body &&body, Report &&report)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const AppError &error) {
        report(error.message());
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("Unknown error"));
    }
    return false;
}
