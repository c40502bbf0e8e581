// The grid's questions answered from a script, for tests of the grid's widgets on their own.
#pragma once

#include "ScriptedAnswers.h"
#include "grid/GridDialogs.h"

class ScriptedGridDialogs : public GridDialogs, public ScriptedAnswers
{
public:
    bool confirm(QWidget *, const QString &caption, const QString &text) override
    {
        return answerConfirm(caption, text);
    }
    bool editFilter(QWidget *, FilterCriteria &criteria) override { return answerFilter(criteria); }
    // Recorded as an error box without a caption (the window's dialogs add one).
    void reportError(const QString &message) override { recordError(QString(), message); }
};
