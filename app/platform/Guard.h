// The one place where errors end: every handler that Qt calls runs its body through guarded(),
// so an uncaught error shows the error box and the program goes on.
#pragma once

#include "platform/AppError.h"

#include <QString>

#include <exception>
#include <utility>

class Dialogs;
class QWidget;

namespace Guard {

// Where errors are shown: the dialogs seam, the window that owns the box, and its caption.
void install(Dialogs *dialogs, QWidget *parent, const QString &applicationTitle);
void uninstall(Dialogs *dialogs);

// Shows the error box for a message (with the "." rule applied).
void showError(const QString &message);

template<typename F>
bool guarded(F &&body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const AppError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace Guard
