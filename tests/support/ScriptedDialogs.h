// Answers the program's questions and dialogs from a queue, and records what was shown.
#pragma once

#include "filter/FilterCriteria.h"
#include "platform/Dialogs.h"

#include <QQueue>
#include <QStringList>

class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "confirm", "error", "save", "open"
        QString caption;
        QString text;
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

    QStringList errors() const;
    QStringList questions() const;
    void clear();

    bool confirm(QWidget *parent, const QString &caption, const QString &text) override;
    void showError(QWidget *parent, const QString &caption, const QString &text) override;
    QString getSaveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                            const QString &filter, const QString &defaultSuffix) override;
    QString getOpenFileName(QWidget *parent, const QString &title, const QString &initialDir,
                            const QString &filter) override;
    bool editFilter(QWidget *parent, FilterCriteria &criteria) override;
};
