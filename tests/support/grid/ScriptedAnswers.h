// Answers the program's questions and dialogs from queues, and records what was shown: the
// state behind both scripted seams, the grid's and the window's.
#pragma once

#include "filter/FilterCriteria.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

struct ScriptedAnswers
{
    struct Shown
    {
        QString kind; // "confirm", "error", "save", "open", "filter"
        QString caption;
        QString text;
        // An error box's details (the part a user unfolds).
        QString details = {};
        // An error box shown without waiting that the user has not closed yet.
        bool open = false;
    };

    // Answers for the next confirmations (true = OK); an unexpected question is answered
    // Cancel and recorded as such.
    QQueue<bool> confirmAnswers;
    // Paths for the next file dialogs; an empty string cancels.
    QQueue<QString> fileAnswers;
    // Filters the builder "returns" next; an empty queue cancels.
    QQueue<FilterCriteria> filterAnswers;
    QList<Shown> shown;
    int unexpected = 0;
    // Called as the user closes an error box: a box that waits at once, inside the call that
    // shows it (as its own loop would), a box that does not wait only at closeOpenBoxes().
    std::function<void(const Shown &)> errorClosed;

    // The texts of what was shown of one kind, in order.
    QStringList textsShown(const QString &kind) const;
    QStringList errors() const;
    QStringList questions() const;
    void clear();

    bool answerConfirm(const QString &caption, const QString &text);
    // An error box that waits: recorded, and closed before this returns.
    void recordError(const QString &caption, const QString &text,
                     const QString &details = QString());
    // An error box that does not wait: recorded, and left open.
    void recordOpenError(const QString &caption, const QString &text);
    // The user closes every error box that is still open, in the order they were shown.
    void closeOpenBoxes();
    QString answerFile(const QString &kind, const QString &title, const QString &path);
    bool answerFilter(FilterCriteria &criteria);
};
