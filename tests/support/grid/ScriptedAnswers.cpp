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

void ScriptedAnswers::recordError(const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("error"), caption, text});
}

QString ScriptedAnswers::answerFile(const QString &kind, const QString &title, const QString &path)
{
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
