// Every question, message box and file dialog of the program goes through this seam, so that
// tests answer them without a person.
#pragma once

#include "grid/GridDialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// Every error of the program ends in the error box of these dialogs: handlers run through
// guarded() or connectGuarded(), and main()'s last-resort catch reports here too.
class Dialogs : public GridDialogs
{
public:
    // errorCaption is the error box's caption, the application title.
    explicit Dialogs(QString errorCaption);

    // The window the error box shows over; while there is none (the window is being made or is
    // going), the box shows on its own.
    void setErrorWindow(QWidget *window) { m_errorWindow = window; }
    QWidget *errorWindow() const { return m_errorWindow; }

    // The error box: critical icon, one OK button, and the details (none when empty) folded
    // away below the text.
    virtual void showError(QWidget *parent, const QString &caption, const QString &text,
                           const QString &details) = 0;
    // The same box, returning at once: it stays open until the user closes it, and no loop of
    // its own holds up the caller (a run that pumps events goes on while it shows).
    virtual void showErrorWithoutWaiting(QWidget *parent, const QString &caption,
                                         const QString &text) = 0;
    // A confirmation with the error icon, OK and Cancel, OK the default and Escape Cancel;
    // true for OK.
    virtual bool confirmError(QWidget *parent, const QString &caption, const QString &text) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString getSaveFileName(QWidget *parent, const QString &title,
                                    const QString &initialPath, const QString &filter,
                                    const QString &defaultSuffix) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &title,
                                    const QString &initialPath, const QString &filter) = 0;

    // The error box over the error window, with the caption and the "." rule of the program.
    void reportError(const QString &message) final;
    // As above, with details: what the message is about, where the text alone cannot say.
    void reportError(const QString &message, const QString &details);
    // As reportError(), with the box that does not wait.
    void reportErrorWithoutWaiting(const QString &message);

private:
    QString m_errorCaption;
    QPointer<QWidget> m_errorWindow;
};

// The real boxes and dialogs.
class WidgetDialogs : public Dialogs
{
public:
    using Dialogs::Dialogs;

    bool confirm(QWidget *parent, const QString &caption, const QString &text) override;
    void showError(QWidget *parent, const QString &caption, const QString &text,
                   const QString &details) override;
    void showErrorWithoutWaiting(QWidget *parent, const QString &caption,
                                 const QString &text) override;
    bool confirmError(QWidget *parent, const QString &caption, const QString &text) override;
    QString getSaveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                            const QString &filter, const QString &defaultSuffix) override;
    QString getOpenFileName(QWidget *parent, const QString &title, const QString &initialPath,
                            const QString &filter) override;
    bool editFilter(QWidget *parent, FilterCriteria &criteria) override;
};
