// The one place where errors end: every handler that Qt calls runs its body guarded, so an
// uncaught error shows the error box and the program goes on.
#pragma once

#include "platform/AppError.h"

#include <QString>

#include <utility>

class Dialogs;
class QWidget;

namespace Guard {

// Where errors are shown: the dialogs seam, the window that owns the box, and its caption.
void install(Dialogs *dialogs, QWidget *parent, const QString &applicationTitle);
void uninstall(Dialogs *dialogs);

// Shows the error box for a message (with the "." rule applied).
void showError(const QString &message);

template<typename Body>
bool guarded(Body &&body)
{
    return reportingErrors(std::forward<Body>(body), &showError);
}

} // namespace Guard
