/*
 * A horizontal header that draws a funnel button at the right end of each wide enough section. The
 * funnel is filled for columns in the filtered set and raised while hovered. A left press on a
 * funnel emits filterButtonClicked with the section's bottom-left corner in global coordinates
 * instead of reaching QHeaderView. Its release, or a double click on the funnel, is then swallowed
 * through m_swallowRelease, so the base neither sorts, moves nor selects. Hover needs the
 * viewport's mouse tracking, set in the constructor, and is cleared when the pointer leaves. The
 * header also draws a dotted frame around a marked key section and forwards presses and
 * button-held moves as signals.
 */
#include "grid/ColumnFilterHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QStyleOptionToolButton>

#include <algorithm>

namespace {

// The funnel's width and height. sectionSizeFromContents adds it, with the margin, to each
// section's content width.
constexpr int ButtonSize = 16;
// Keeps the button clear of the resize grip at the section's right edge.
constexpr int ButtonMargin = 4;

} // namespace

ColumnFilterHeader::ColumnFilterHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("ColumnFilterHeader"));
    viewport()->setMouseTracking(true);
}

void ColumnFilterHeader::setFilteredColumns(const QSet<int> &columns)
{
    if (columns == m_filteredColumns)
        return;
    m_filteredColumns = columns;
    viewport()->update();
}

QRect ColumnFilterHeader::buttonRectIn(const QRect &sectionRect) const
{
    // A narrow section keeps its whole width for the section click.
    if (sectionRect.width() < 2 * ButtonSize + ButtonMargin)
        return {};
    // The button shrinks for short sections, keeping one pixel spare: a section 12 high gets a
    // 10-pixel button, and one 2 high or less gets none.
    const int size = std::min(ButtonSize, sectionRect.height() - 2);
    if (size <= 0)
        return {};
    // The button is right-aligned ButtonMargin short of the edge and centred vertically. For a
    // section spanning x 0..99 with height 20, it comes to QRect(80, 2, 16, 16), covering x 80..95
    // and leaving 96..99 free.
    return QRect(sectionRect.right() - ButtonMargin - size + 1,
                 sectionRect.top() + (sectionRect.height() - size) / 2, size, size);
}

QRect ColumnFilterHeader::filterButtonRect(int logicalIndex) const
{
    // An out-of-range or hidden section has no button. The empty rect contains no point, so
    // filterButtonAt gives -1 there.
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    // Built in viewport coordinates, the same space as mouse positions and the rect paintSection
    // receives.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                        viewport()->height());
    return buttonRectIn(section);
}

int ColumnFilterHeader::filterButtonAt(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return -1;
    return filterButtonRect(logical).contains(pos) ? logical : -1;
}

QSize ColumnFilterHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Makes resize-to-contents leave room for the button beside the label.
    size.rwidth() += ButtonSize + ButtonMargin;
    return size;
}

void ColumnFilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QRect button = buttonRectIn(rect);

    // The section as the style draws it, with the label and sort arrow kept left of the button.
    QStyleOptionHeader option;
    // Header-wide state comes first, then the per-section text, sort indicator and position, which
    // override it.
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    painter->save();
    // The clip keeps the style's drawing inside the section. The save/restore pair undoes the
    // clip, pen, brush and antialiasing before the next section is painted.
    painter->setClipRect(rect, Qt::IntersectClip);
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // A separate option lets the background span the whole section while the label and arrow are
    // laid out in the narrowed rect.
    QStyleOptionHeader label = option;
    if (!button.isNull())
        label.rect.setRight(button.left() - 1);
    const QRect labelRect = style()->subElementRect(QStyle::SE_HeaderLabel, &label, this);
    if (labelRect.isValid()) {
        QStyleOptionHeader text = label;
        text.rect = labelRect;
        style()->drawControl(QStyle::CE_HeaderLabel, &text, painter, this);
    }
    if (label.sortIndicator != QStyleOptionHeader::None) {
        QStyleOptionHeader arrow = label;
        arrow.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &label, this);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
    if (!button.isNull())
        paintButton(painter, button, m_filteredColumns.contains(logicalIndex),
                    logicalIndex == m_hoveredButton);
    if (m_keySectionMarked && logicalIndex == m_keySection) {
        // Drawn here rather than by the style, which may draw a focus frame only after a
        // focus change by key.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter->drawRect(rect.adjusted(2, 2, -3, -3));
    }
    painter->restore();
}

void ColumnFilterHeader::setKeySection(int logicalIndex, bool marked)
{
    // Repaints only on a real change, since the whole viewport is updated.
    if (logicalIndex == m_keySection && marked == m_keySectionMarked)
        return;
    m_keySection = logicalIndex;
    m_keySectionMarked = marked;
    viewport()->update();
}

void ColumnFilterHeader::openFilter(int logicalIndex)
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return;
    // The bottom-left corner of the section, so a popup placed there opens just below the header
    // at the column's left edge.
    const QPoint corner(sectionViewportPosition(logicalIndex), viewport()->height());
    Q_EMIT filterButtonClicked(logicalIndex, viewport()->mapToGlobal(corner));
}

void ColumnFilterHeader::paintButton(QPainter *painter, const QRect &rect, bool filtered,
                                     bool hovered) const
{
    if (hovered) {
        QStyleOptionToolButton panel;
        panel.initFrom(this);
        panel.rect = rect;
        panel.state |= QStyle::State_MouseOver | QStyle::State_Raised | QStyle::State_AutoRaise;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &panel, painter, this);
    }

    // A funnel: a wide top narrowing to a short stem.
    const QRectF r = QRectF(rect).adjusted(3.5, 3.5, -3.5, -3.5);
    const qreal midX = r.center().x();
    // The stem's half-width is an eighth of the funnel's width, at least 1. A 16-pixel button
    // leaves r 9 wide, so the half-width is 1.125.
    const qreal stem = std::max<qreal>(1.0, r.width() / 8);
    const qreal neckY = r.top() + r.height() * 0.5;
    QPainterPath funnel;
    funnel.moveTo(r.left(), r.top());
    funnel.lineTo(r.right(), r.top());
    funnel.lineTo(midX + stem, neckY);
    funnel.lineTo(midX + stem, r.bottom());
    // The left stem edge stops one stem width higher than the right, slanting the stem's bottom.
    funnel.lineTo(midX - stem, r.bottom() - stem);
    funnel.lineTo(midX - stem, neckY);
    funnel.closeSubpath();

    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPalette &pal = palette();
    if (filtered) {
        painter->setPen(QPen(pal.color(QPalette::Highlight).darker(130), 1.0));
        painter->setBrush(pal.color(QPalette::Highlight));
    } else {
        painter->setPen(QPen(pal.color(QPalette::ButtonText), 1.0));
        painter->setBrush(Qt::NoBrush);
    }
    painter->drawPath(funnel);
}

void ColumnFilterHeader::setHoveredButton(int logicalIndex)
{
    if (logicalIndex == m_hoveredButton)
        return;
    const int previous = m_hoveredButton;
    m_hoveredButton = logicalIndex;
    // Only the old and new button rects are repainted, not the whole header.
    if (previous >= 0)
        viewport()->update(filterButtonRect(previous));
    if (logicalIndex >= 0)
        viewport()->update(filterButtonRect(logicalIndex));
}

void ColumnFilterHeader::mousePressEvent(QMouseEvent *event)
{
    // Cleared on every press, so a flag left from an earlier press cannot swallow an unrelated
    // release.
    m_swallowRelease = false;
    const QPoint pos = event->position().toPoint();
    const int section = event->button() == Qt::LeftButton ? filterButtonAt(pos) : -1;
    if (section >= 0) {
        // The base class never sees this press, so it neither sorts, moves nor selects.
        m_swallowRelease = true;
        event->accept();
        openFilter(section);
    } else {
        QHeaderView::mousePressEvent(event);
    }
    // Emitted for every press, on a button or not, after it has been handled.
    Q_EMIT mousePressed(event->button(), event->modifiers(), pos);
}

void ColumnFilterHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_swallowRelease && event->button() == Qt::LeftButton) {
        m_swallowRelease = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void ColumnFilterHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The funnel is not opened again here. The release that follows is swallowed like the one
    // after a press.
    if (event->button() == Qt::LeftButton && filterButtonAt(event->position().toPoint()) >= 0) {
        m_swallowRelease = true;
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void ColumnFilterHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Hover is tracked only while no mouse button is held, so dragging across the header raises no
    // funnel.
    setHoveredButton(event->buttons() == Qt::NoButton ? filterButtonAt(pos) : -1);
    QHeaderView::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton)
        Q_EMIT mouseMoved(event->buttons(), event->modifiers(), pos);
}

bool ColumnFilterHeader::isOnSectionEdge(const QPoint &pos) const
{
    // As the header itself finds its handles: near the end of a section, or near the start of
    // any but the first visible one.
    const int visual = visualIndexAt(pos.x());
    if (visual < 0)
        return false;
    const int logical = logicalIndex(visual);
    const int start = sectionViewportPosition(logical);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    // With a grip margin of 4 and a section spanning 0..99, points with x above 95 count as its
    // end handle.
    if (pos.x() > start + sectionSize(logical) - grip)
        return true;
    // A point near the start counts only when a visible section comes before it in visual order.
    if (pos.x() < start + grip)
        for (int before = visual - 1; before >= 0; --before)
            if (!isSectionHidden(logicalIndex(before)))
                return true;
    return false;
}

bool ColumnFilterHeader::viewportEvent(QEvent *event)
{
    // Both leave events clear the hover, so a funnel does not stay raised after the pointer exits.
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
        setHoveredButton(-1);
    return QHeaderView::viewportEvent(event);
}
