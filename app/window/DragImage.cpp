/*
 * Builds the drag card. The count line is drawn in bold over the first path's name, elided in the
 * middle, on a rounded tooltip-coloured card sized to the wider of the two lines.
 */
#include "window/DragImage.h"

#include "platform/PathText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace {

// Logical pixels between the card's edge and its text, on every side.
constexpr int Padding = 6;

} // namespace

QString DragImage::countText(int count)
{
    return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
}

QString DragImage::shownName(const QString &path)
{
    QString name = path;
    // Trailing slashes go, but never the last character, so "/a/dir//" becomes "/a/dir" and then
    // "dir", while "/" and "///" both end as "/".
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && name.size() > 1)
        name = name.mid(slash + 1);
    return PathText::forDisplay(name);
}

QStringList DragImage::lines(int count, const QString &firstPath, const QFontMetrics &metrics)
{
    return {countText(count),
            metrics.elidedText(shownName(firstPath), Qt::ElideMiddle, MaxTextWidth)};
}

QPixmap DragImage::make(int count, const QString &firstPath, const QFont &font,
                        const QPalette &palette, qreal devicePixelRatio)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics plainMetrics(font);
    const QFontMetrics boldMetrics(bold);
    const QStringList text = lines(count, firstPath, plainMetrics);
    const int width = qMax(boldMetrics.horizontalAdvance(text.at(0)),
                           plainMetrics.horizontalAdvance(text.at(1)))
            + 2 * Padding;
    const int height = boldMetrics.height() + plainMetrics.height() + 2 * Padding;

    // A non-positive ratio falls back to 1. Otherwise a 100 by 40 card at 1.5 becomes a 150 by 60
    // pixmap, painted in logical pixels.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QPixmap card(QSize(qCeil(width * ratio), qCeil(height * ratio)));
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette.color(QPalette::Mid));
    painter.setBrush(palette.color(QPalette::ToolTipBase));
    // Inset by half a pixel so the one-pixel pen lies on whole pixels inside the card.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 4, 4);
    painter.setPen(palette.color(QPalette::ToolTipText));
    painter.setFont(bold);
    painter.drawText(QPoint(Padding, Padding + boldMetrics.ascent()), text.at(0));
    painter.setFont(font);
    // The name's baseline sits one bold line height below the top padding.
    painter.drawText(QPoint(Padding, Padding + boldMetrics.height() + plainMetrics.ascent()),
                     text.at(1));
    return card;
}
