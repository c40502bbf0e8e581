/*
 * Forwards each window dialog to ScriptedAnswers and drops the parent widget and the file filters.
 * confirm and confirmError both take from confirmAnswers and are both recorded as questions.
 * showError records a box that is closed before it returns, while showErrorWithoutWaiting records
 * one that stays open until closeOpenBoxes().
 */
#include "ScriptedDialogs.h"

bool ScriptedDialogs::confirm(QWidget *, const QString &caption, const QString &text)
{
    return answerConfirm(caption, text);
}

bool ScriptedDialogs::confirmError(QWidget *, const QString &caption, const QString &text)
{
    return answerConfirm(caption, text);
}

void ScriptedDialogs::showError(QWidget *, const QString &caption, const QString &text,
                                const QString &details)
{
    recordError(caption, text, details);
}

void ScriptedDialogs::showErrorWithoutWaiting(QWidget *, const QString &caption,
                                              const QString &text)
{
    recordOpenError(caption, text);
}

QString ScriptedDialogs::getSaveFileName(QWidget *, const QString &title,
                                         const QString &initialPath, const QString &,
                                         const QString &)
{
    // Save and open differ only in the recorded kind; both take the next path from fileAnswers.
    return answerFile(QStringLiteral("save"), title, initialPath);
}

QString ScriptedDialogs::getOpenFileName(QWidget *, const QString &title,
                                         const QString &initialPath, const QString &)
{
    return answerFile(QStringLiteral("open"), title, initialPath);
}

bool ScriptedDialogs::editFilter(QWidget *, FilterCriteria &criteria)
{
    return answerFilter(criteria);
}
