// The tooltip a hover over a status bar panel shows, as the user reads it.
#pragma once

#include "window/TStatusBar.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

// Empty for none.
inline QString toolTipOver(TStatusBar *bar, int panel)
{
    // A tooltip goes a moment after it is told to.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tooltip stays)");
    const QPoint at = bar->panelRect(panel).center();
    QHelpEvent hover(QEvent::ToolTip, at, bar->mapToGlobal(at));
    QCoreApplication::sendEvent(bar, &hover);
    if (!QToolTip::isVisible())
        return QString();
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    return shown.toPlainText();
}
