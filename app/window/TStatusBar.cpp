/*
 * A hand-painted bar of three text panels. setPanelText and setTotals store what each panel shows,
 * and changes mark a single pending paint and a single queued announcement. At paint time, panel
 * 0's totals line is turned into text, and every panel's text is drawn cut to fit. The queued
 * announceChanges compares each panel with what screen readers were last told, and reports only
 * the panels that differ through StatusBarAccessible. Hover tips and the stop button are placed
 * using panelRect, which lays the panels out from PanelWidths.
 */
#include "window/TStatusBar.h"

#include "ops/StatusText.h"
#include "window/StatusBarAccessible.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <utility>

TStatusBar::TStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_texts(PanelCount)
    , m_details(PanelCount)
    , m_announced(PanelCount)
    , m_announcedDetails(PanelCount)
{
    StatusBarAccessible::install();
    setObjectName(QStringLiteral("StatusBar1"));
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *stop = new QToolButton(this);
    stop->setObjectName(QStringLiteral("StopDrop"));
    stop->setText(QStringLiteral("Stop"));
    stop->setToolTip(QStringLiteral("Stop the drop (Esc)"));
    stop->setAccessibleDescription(
            QStringLiteral("Stops taking in the dropped paths; the entries taken in so far stay"));
    stop->setAutoRaise(true);
    // Escape stops the drop from anywhere in the window; the control never takes the focus
    // from where the user works.
    stop->setFocusPolicy(Qt::NoFocus);
    stop->hide();
    connect(stop, &QToolButton::clicked, this, &TStatusBar::stopClicked);
    m_stop = stop;
}

QString TStatusBar::panelText(int panel) const
{
    // While totals are set they win over m_texts[0]; setPanelText on panel 0 resets them.
    if (panel == 0 && m_totals)
        return StatusText::totals(m_totals->inView, m_totals->selected, m_totals->message);
    return m_texts.value(panel);
}

void TStatusBar::setPanelText(int panel, const QString &text)
{
    setPanelText(panel, text, QStringList());
}

void TStatusBar::setPanelText(int panel, const QString &text, const QStringList &details)
{
    // Out-of-range panels are ignored.
    if (panel < 0 || panel >= PanelCount)
        return;
    const bool detailsChanged = m_details[panel] != details;
    m_details[panel] = details;
    if (panel == 0)
        m_totals.reset();
    // An unchanged text needs no repaint, but new details must still reach screen readers.
    if (m_texts[panel] == text) {
        if (detailsChanged)
            scheduleAnnouncement();
        return;
    }
    m_texts[panel] = text;
    schedulePaint();
}

QString TStatusBar::panelDetails(int panel) const
{
    return m_details.value(panel).join(QLatin1Char('\n'));
}

void TStatusBar::setTotals(int inView, int selected, const QString &message)
{
    // Totals never carry details, so any details left on panel 0 go, and readers hear of it.
    if (!m_details[0].isEmpty()) {
        m_details[0].clear();
        scheduleAnnouncement();
    }
    // Identical totals change nothing on screen.
    if (m_totals && m_totals->inView == inView && m_totals->selected == selected
        && m_totals->message == message)
        return;
    m_totals = Totals {inView, selected, message};
    schedulePaint();
}

void TStatusBar::schedulePaint()
{
    // Every repaint request also queues an announcement; m_paintPending folds repeated calls into
    // one update() until paintEvent clears it.
    scheduleAnnouncement();
    if (m_paintPending)
        return;
    m_paintPending = true;
    update();
}

void TStatusBar::scheduleAnnouncement()
{
    // Without a screen reader nobody listens, and the totals' text is not worth making.
    if (m_announcementPending || !QAccessible::isActive())
        return;
    m_announcementPending = true;
    QMetaObject::invokeMethod(this, &TStatusBar::announceChanges, Qt::QueuedConnection);
}

void TStatusBar::announceChanges()
{
    // Cleared first, so a change made from here on queues a fresh announcement.
    m_announcementPending = false;
    for (int i = 0; i < PanelCount; ++i) {
        const QString text = panelText(i);
        const bool detailsChanged = m_announcedDetails[i] != m_details[i];
        if (text == m_announced[i] && !detailsChanged)
            continue;
        // For example, panel 1 going from "a" to "b" gives before "a", and m_announced[1] becomes
        // "b".
        const QString before = std::exchange(m_announced[i], text);
        m_announcedDetails[i] = m_details[i];
        StatusBarAccessible::announce(this, i, before, text, detailsChanged);
    }
}

QRect TStatusBar::panelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidths[i];
    // For example, in a bar 600 px wide, panel 2 starts at 500 and is 100 wide; a bar narrower
    // than 500 gives it width 0.
    const int width = panel == PanelCount - 1 ? qMax(0, this->width() - left) : PanelWidths[panel];
    return QRect(left, 0, width, height());
}

void TStatusBar::setStopVisible(bool visible)
{
    if (visible)
        placeStopControl();
    m_stop->setVisible(visible);
}

QAbstractButton *TStatusBar::stopControl() const
{
    return m_stop;
}

void TStatusBar::placeStopControl()
{
    const QRect panel = panelRect(1);
    // The button sits 2 px inside panel 1, is never wider than the panel less 4 px, and is inset 1
    // px from the top and bottom.
    const int width = qMin(m_stop->sizeHint().width(), qMax(0, panel.width() - 4));
    m_stop->setGeometry(panel.left() + 2, 1, width, qMax(0, height() - 2));
}

void TStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button's height matched to the bar's.
    placeStopControl();
}

QSize TStatusBar::sizeHint() const
{
    // Width is the sum of the declared widths, 550 px; height is fixed.
    return QSize(PanelWidths[0] + PanelWidths[1] + PanelWidths[2], 19);
}

bool TStatusBar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = panelRect(i);
        if (!r.contains(help->pos()))
            continue;
        const QString tip = panelToolTip(i);
        // A panel with nothing to tip falls through to hiding any shown tip, as does a point
        // outside every panel.
        if (tip.isEmpty())
            break;
        // As plain text: a path may hold "<" and would otherwise be taken for markup. The
        // details wrap; the panel's own text is one line, its runs of blanks kept.
        const Qt::WhiteSpaceMode mode =
                m_details[i].isEmpty() ? Qt::WhiteSpacePre : Qt::WhiteSpaceNormal;
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, mode), this, r);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

QString TStatusBar::panelToolTip(int panel) const
{
    if (panel < 0 || panel >= PanelCount)
        return QString();
    if (!m_details[panel].isEmpty())
        return panelDetails(panel);
    // A long count with a message (a stopped drop's, say) does not fit the totals' panel.
    const QString text = panelText(panel);
    // A tip is shown only when the text is wider than the rectangle it is drawn in, that is, when
    // painting cuts it short.
    return fontMetrics().horizontalAdvance(text) > panelTextRect(panel).width() ? text : QString();
}

QRect TStatusBar::panelTextRect(int panel) const
{
    // 3 px of margin on the left and 4 px on the right.
    return panelRect(panel).adjusted(3, 0, -4, 0);
}

void TStatusBar::paintEvent(QPaintEvent *)
{
    m_paintPending = false;
    // Turns the totals into text only now, so that repeated setTotals calls between paints build
    // one string.
    if (m_totals)
        m_texts[0] = panelText(0);
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = panelRect(i);
        painter.setPen(palette().color(QPalette::Mid));
        if (i < PanelCount - 1)
            painter.drawLine(r.topRight() + QPoint(-1, 2), r.bottomRight() + QPoint(-1, -2));
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect text = panelTextRect(i);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_texts[i], Qt::ElideRight, text.width()));
    }
}
