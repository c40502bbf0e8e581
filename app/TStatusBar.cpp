#include "TStatusBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TStatusBar::TStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_texts(PanelCount)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TStatusBar::setPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= PanelCount || m_texts[panel] == text)
        return;
    m_texts[panel] = text;
    update(panelRect(panel));
}

QRect TStatusBar::panelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidths[i];
    const int width = panel == PanelCount - 1 ? qMax(0, this->width() - left) : PanelWidths[panel];
    return QRect(left, 0, width, height());
}

QSize TStatusBar::sizeHint() const
{
    return QSize(PanelWidths[0] + PanelWidths[1] + PanelWidths[2], 19);
}

void TStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = panelRect(i);
        painter.setPen(palette().color(QPalette::Mid));
        if (i < PanelCount - 1)
            painter.drawLine(r.topRight() + QPoint(-1, 2), r.bottomRight() + QPoint(-1, -2));
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textRect = r.adjusted(3, 0, -4, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_texts[i], Qt::ElideRight, textRect.width()));
    }
}
