/*
 * Keeps one process-wide target for error boxes. install replaces it, and uninstall clears it only
 * while the same dialogs are installed. showError formats the message and shows it there, or logs
 * a warning when nothing is installed.
 */
#include "Guard.h"

#include "AppTitle.h"
#include "Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace {

struct Target
{
    Dialogs *dialogs = nullptr;
    // Becomes null if the window is destroyed, so the box then has no parent.
    QPointer<QWidget> parent;
    QString caption;
};

Target &target()
{
    static Target instance;
    return instance;
}

} // namespace

void Guard::install(Dialogs *dialogs, QWidget *parent, const QString &applicationTitle)
{
    target() = Target {dialogs, parent, applicationTitle};
}

void Guard::uninstall(Dialogs *dialogs)
{
    if (target().dialogs == dialogs)
        target() = Target {};
}

void Guard::showError(const QString &message)
{
    const Target &t = target();
    const QString text = AppTitle::errorBoxText(message);
    if (t.dialogs)
        t.dialogs->showError(t.parent, t.caption, text);
    else
        qWarning("%s", qPrintable(text));
}
