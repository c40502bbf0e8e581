/*
 * Implements the program's error reporting and, in WidgetDialogs, the real Qt boxes and file
 * dialogs behind the Dialogs seam. Dialogs turns a message into the error box by adding the
 * program's caption and AppTitle's text rule, then hands it to the virtual showError or
 * showErrorWithoutWaiting. WidgetDialogs answers those and the other questions with a QMessageBox
 * or QFileDialog that runs in its own event loop, except for the box that does not wait.
 */
#include "window/Dialogs.h"

#include "filter/FilterCriteria.h"
#include "grid/FilterBuilderDialog.h"
#include "ops/AppTitle.h"

#include <QFileDialog>
#include <QMessageBox>

#include <utility>

Dialogs::Dialogs(QString errorCaption)
    : m_errorCaption(std::move(errorCaption))
{ }

void Dialogs::reportError(const QString &message)
{
    // Empty details, so the box has no folded-away part.
    reportError(message, QString());
}

void Dialogs::reportError(const QString &message, const QString &details)
{
    // m_errorWindow is a QPointer, so a window that is already destroyed reads as null here and
    // the box shows without a parent.
    showError(m_errorWindow, m_errorCaption, AppTitle::errorBoxText(message), details);
}

void Dialogs::reportErrorWithoutWaiting(const QString &message)
{
    showErrorWithoutWaiting(m_errorWindow, m_errorCaption, AppTitle::errorBoxText(message));
}

bool WidgetDialogs::confirm(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool WidgetDialogs::confirmError(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape gives Cancel, so dismissing the box by key never counts as OK.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void WidgetDialogs::showError(QWidget *parent, const QString &caption, const QString &text,
                              const QString &details)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

void WidgetDialogs::showErrorWithoutWaiting(QWidget *parent, const QString &caption,
                                            const QString &text)
{
    // Shown with open(): modal to its window only, and the caller's loop keeps running. The
    // box goes once closed, or with its window.
    auto *box = new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString WidgetDialogs::getSaveFileName(QWidget *parent, const QString &title,
                                       const QString &initialPath, const QString &filter,
                                       const QString &defaultSuffix)
{
    QFileDialog dialog(parent, title, initialPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The program asks about replacing a file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    // A rejected dialog, or one accepted with no file, gives an empty string, which callers take
    // as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString WidgetDialogs::getOpenFileName(QWidget *parent, const QString &title,
                                       const QString &initialPath, const QString &filter)
{
    QFileDialog dialog(parent, title, initialPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: opening it then reports why it cannot be read.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool WidgetDialogs::editFilter(QWidget *parent, FilterCriteria &criteria)
{
    FilterBuilderDialog dialog(criteria, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's criteria change only on Accept; on Cancel they stay as they were and false is
    // returned.
    criteria = dialog.criteria();
    return true;
}
