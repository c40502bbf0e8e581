// What the grid's widgets ask of the user: a confirmation, the filter builder, and the error
// box for a command that failed. The window hands them the program's dialogs; tests hand them
// scripted answers.
#pragma once

#include "platform/AppError.h"

#include <QString>

#include <utility>

class FilterCriteria;
class QWidget;

class GridDialogs
{
public:
    virtual ~GridDialogs() = default;

    // A confirmation box with OK and Cancel; true for OK.
    virtual bool confirm(QWidget *parent, const QString &caption, const QString &text) = 0;
    // The grid's filter builder, editing criteria in place; false when the user cancelled
    // (criteria are then unchanged).
    virtual bool editFilter(QWidget *parent, FilterCriteria &criteria) = 0;
    // The error box for a message, with the program's caption and text rules.
    virtual void reportError(const QString &message) = 0;

    // Runs a command; whatever it throws ends in the error box, and the program goes on.
    template<typename Body>
    bool guarded(Body &&body)
    {
        return reportingErrors(std::forward<Body>(body),
                               [this](const QString &message) { reportError(message); });
    }
};
