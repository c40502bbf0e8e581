/*
 * A Dialogs that answers from queues and records every call in shown, in order. Confirmations and
 * file dialogs take the next queued answer; when their queue is empty they add one to unexpected
 * and return false or an empty path. The filter builder takes the next queued criteria. errors()
 * and questions() pick texts out of the same record by kind.
 */
#include "ScriptedDialogs.h"

QStringList ScriptedDialogs::errors() const
{
    QStringList result;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("error"))
            result.append(s.text);
    return result;
}

QStringList ScriptedDialogs::questions() const
{
    QStringList result;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("confirm"))
            result.append(s.text);
    return result;
}

void ScriptedDialogs::clear()
{
    shown.clear();
    confirmAnswers.clear();
    fileAnswers.clear();
    unexpected = 0;
}

bool ScriptedDialogs::confirm(QWidget *, const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("confirm"), caption, text});
    if (confirmAnswers.isEmpty()) {
        ++unexpected;
        return false;
    }
    return confirmAnswers.dequeue();
}

void ScriptedDialogs::showError(QWidget *, const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("error"), caption, text});
}

// The initial path is recorded as the text; the file filter and default suffix are ignored.
QString ScriptedDialogs::getSaveFileName(QWidget *, const QString &title, const QString &initialPath,
                                         const QString &, const QString &)
{
    shown.append({QStringLiteral("save"), title, initialPath});
    if (fileAnswers.isEmpty()) {
        ++unexpected;
        return {};
    }
    return fileAnswers.dequeue();
}

QString ScriptedDialogs::getOpenFileName(QWidget *, const QString &title, const QString &initialDir,
                                         const QString &)
{
    shown.append({QStringLiteral("open"), title, initialDir});
    if (fileAnswers.isEmpty()) {
        ++unexpected;
        return {};
    }
    return fileAnswers.dequeue();
}

bool ScriptedDialogs::editFilter(QWidget *, FilterCriteria &criteria)
{
    // The record holds the criteria's text from before any replacement. An empty queue leaves the
    // criteria as it was and is not counted in unexpected, unlike confirmations and file dialogs.
    shown.append({QStringLiteral("filter"), QString(), criteria.text()});
    if (filterAnswers.isEmpty())
        return false;
    criteria = filterAnswers.dequeue();
    return true;
}
