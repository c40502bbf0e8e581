// Every question, message box and file dialog of the program goes through this seam, so that
// tests answer them without a person.
#pragma once

#include "grid/GridDialogs.h"

#include <QString>

class QWidget;

class Dialogs : public GridDialogs
{
public:
    // The error box: critical icon, one OK button.
    virtual void showError(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A confirmation with the error icon, OK and Cancel, OK the default and Escape Cancel;
    // true for OK.
    virtual bool confirmError(QWidget *parent, const QString &caption, const QString &text) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString getSaveFileName(QWidget *parent, const QString &title,
                                    const QString &initialPath, const QString &filter,
                                    const QString &defaultSuffix) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &title,
                                    const QString &initialPath, const QString &filter) = 0;

    // Through the error guard, which knows the window and the caption of the box.
    void reportError(const QString &message) final;
};

// The real boxes and dialogs.
class WidgetDialogs : public Dialogs
{
public:
    bool confirm(QWidget *parent, const QString &caption, const QString &text) override;
    void showError(QWidget *parent, const QString &caption, const QString &text) override;
    bool confirmError(QWidget *parent, const QString &caption, const QString &text) override;
    QString getSaveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                            const QString &filter, const QString &defaultSuffix) override;
    QString getOpenFileName(QWidget *parent, const QString &title, const QString &initialPath,
                            const QString &filter) override;
    bool editFilter(QWidget *parent, FilterCriteria &criteria) override;
};
