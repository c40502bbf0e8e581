// The program's dialogs seam answered from a script, for tests of the main window.
#pragma once

#include "ScriptedAnswers.h"
#include "window/Dialogs.h"

class ScriptedDialogs : public Dialogs, public ScriptedAnswers
{
public:
    ScriptedDialogs()
        : Dialogs(QStringLiteral("Tamberlink"))
    { }

    bool confirm(QWidget *parent, const QString &caption, const QString &text) override;
    void showError(QWidget *parent, const QString &caption, const QString &text,
                   const QString &details) override;
    // Recorded as an error box, left open until closeOpenBoxes().
    void showErrorWithoutWaiting(QWidget *parent, const QString &caption,
                                 const QString &text) override;
    // Answered like confirm(), and recorded as a question as well.
    bool confirmError(QWidget *parent, const QString &caption, const QString &text) override;
    QString getSaveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                            const QString &filter, const QString &defaultSuffix) override;
    QString getOpenFileName(QWidget *parent, const QString &title, const QString &initialPath,
                            const QString &filter) override;
    bool editFilter(QWidget *parent, FilterCriteria &criteria) override;
};
