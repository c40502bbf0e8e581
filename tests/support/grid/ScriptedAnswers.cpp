/*
 * Keeps the script and the record behind both the grid's and the window's scripted dialogs. Each
 * answer method first appends a Shown entry and then takes the next answer from its queue. Error
 * boxes reach errorClosed at different times: a waiting box inside recordError itself, and a box
 * shown without waiting only when closeOpenBoxes() goes through the record.
 */
#include "ScriptedAnswers.h"

QStringList ScriptedAnswers::textsShown(const QString &kind) const
{
    QStringList result;
    for (const Shown &s : shown)
        if (s.kind == kind)
            result.append(s.text);
    return result;
}

QStringList ScriptedAnswers::errors() const
{
    return textsShown(QStringLiteral("error"));
}

QStringList ScriptedAnswers::questions() const
{
    return textsShown(QStringLiteral("confirm"));
}

void ScriptedAnswers::clear()
{
    shown.clear();
    // Clearing also drops the callback, so a later error box closes without notifying anyone.
    errorClosed = nullptr;
    confirmAnswers.clear();
    fileAnswers.clear();
    unexpected = 0;
}

bool ScriptedAnswers::answerConfirm(const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("confirm"), caption, text});
    if (confirmAnswers.isEmpty()) {
        ++unexpected;
        return false;
    }
    return confirmAnswers.dequeue();
}

void ScriptedAnswers::recordError(const QString &caption, const QString &text,
                                  const QString &details)
{
    shown.append({QStringLiteral("error"), caption, text, details});
    if (errorClosed)
        errorClosed(Shown(shown.constLast()));
}

void ScriptedAnswers::recordOpenError(const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("error"), caption, text, QString(), true});
}

void ScriptedAnswers::closeOpenBoxes()
{
    // By index: what the user does next may show more.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!shown[i].open)
            continue;
        // The box is marked closed before the callback runs, so a nested closeOpenBoxes() from
        // inside the callback skips it rather than closing it twice.
        shown[i].open = false;
        if (errorClosed)
            errorClosed(Shown(shown[i]));
    }
}

QString ScriptedAnswers::answerFile(const QString &kind, const QString &title, const QString &path)
{
    // A save dialog and an open dialog both draw from the one fileAnswers queue, so paths are
    // queued in the order the dialogs will appear, whatever their kinds.
    shown.append({kind, title, path});
    if (fileAnswers.isEmpty()) {
        ++unexpected;
        return {};
    }
    return fileAnswers.dequeue();
}

bool ScriptedAnswers::answerFilter(FilterCriteria &criteria)
{
    shown.append({QStringLiteral("filter"), QString(), criteria.text()});
    if (filterAnswers.isEmpty())
        return false;
    criteria = filterAnswers.dequeue();
    return true;
}
