#include "window/TcxTreeView.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// A dotted line one pixel wide, its dots on the pixels whose coordinates add up to an even
// number, so that the pieces drawn row by row join into one pattern.
void dottedLine(QPainter *painter, QPoint from, QPoint to)
{
    if (from.x() == to.x()) {
        for (int y = qMin(from.y(), to.y()); y <= qMax(from.y(), to.y()); ++y)
            if (((from.x() + y) & 1) == 0)
                painter->drawPoint(from.x(), y);
    } else {
        for (int x = qMin(from.x(), to.x()); x <= qMax(from.x(), to.x()); ++x)
            if (((x + from.y()) & 1) == 0)
                painter->drawPoint(x, from.y());
    }
}

bool hasNextSibling(const QModelIndex &index)
{
    return index.sibling(index.row() + 1, 0).isValid();
}

} // namespace

TcxTreeView::TcxTreeView(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("cxTreeView1"));
    setAccessibleName(QStringLiteral("Folders"));
    setAccessibleDescription(QStringLiteral(
            "The folders of all entries; a click on one shows and selects the entries below it"));
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    // Deep folders scroll sideways instead of losing their names to the tree's width.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

QItemSelectionModel::SelectionFlags TcxTreeView::selectionCommand(const QModelIndex &index,
                                                                  const QEvent *event) const
{
    // Qt's single selection clears on a click into the blank area and toggles on Ctrl+click;
    // a tree control keeps its node selected until another node is chosen.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void TcxTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // The branch area holds one slot per level, the node's own slot last.
    const int indent = indentation();
    int depth = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    const int slotCount = depth + (rootIsDecorated() ? 1 : 0);
    if (slotCount == 0 || indent <= 0)
        return;
    const bool reverse = isRightToLeft();
    const auto slotRect = [&](int slot) {
        const int x =
                reverse ? rect.right() + 1 - (slot + 1) * indent : rect.left() + slot * indent;
        return QRect(x, rect.top(), indent, rect.height());
    };

    painter->save();
    painter->setPen(palette().color(QPalette::Dark));
    const QRect own = slotRect(slotCount - 1);
    const QPoint mid = own.center();
    // Up to the parent or the sibling above, down to the sibling below, across to the text.
    const bool lineAbove = index.row() > 0 || index.parent().isValid();
    dottedLine(painter, QPoint(mid.x(), lineAbove ? own.top() : mid.y()),
               QPoint(mid.x(), hasNextSibling(index) ? own.bottom() : mid.y()));
    dottedLine(painter, mid, QPoint(reverse ? own.left() : own.right(), mid.y()));
    // Ancestors whose siblings continue below pass their line through this row.
    int slot = slotCount - 2;
    for (QModelIndex ancestor = index.parent(); ancestor.isValid() && slot >= 0;
         ancestor = ancestor.parent(), --slot) {
        if (hasNextSibling(ancestor)) {
            const QRect r = slotRect(slot);
            dottedLine(painter, QPoint(r.center().x(), r.top()),
                       QPoint(r.center().x(), r.bottom()));
        }
    }

    if (model()->hasChildren(index)) {
        // A box of 9 by 9 pixels with a minus, and a plus while the node is collapsed.
        const QRect box(mid.x() - 4, mid.y() - 4, 8, 8);
        painter->fillRect(box, palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(box.left() + 2, mid.y(), box.right() - 2, mid.y());
        if (!isExpanded(index))
            painter->drawLine(mid.x(), box.top() + 2, mid.x(), box.bottom() - 2);
    }
    painter->restore();
}

bool TcxTreeView::isTextCut(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    const QRect item = visualRect(index);
    // The text with the margins the style gives it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int textWidth = fontMetrics().horizontalAdvance(index.data().toString()) + 2 * margin;
    const QRect text(item.left(), item.top(), textWidth, item.height());
    const QRect visible = viewport()->rect();
    return text.left() < visible.left() || text.right() > visible.right();
}

bool TcxTreeView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (isTextCut(index))
            QToolTip::showText(help->globalPos(), index.data().toString(), viewport(),
                               visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TcxTreeView::focusInEvent(QFocusEvent *event)
{
    // Back on the node the keyboard left, unless something made another node current meanwhile;
    // the selection stays as it is.
    if (!currentIndex().isValid() && m_currentWhileAway.isValid())
        selectionModel()->setCurrentIndex(m_currentWhileAway, QItemSelectionModel::NoUpdate);
    m_currentWhileAway = QPersistentModelIndex();
    QTreeView::focusInEvent(event);
}

void TcxTreeView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    // Qt's items report the current node as focused whatever holds the focus: a reader would
    // hear of two focused objects, the node and the control that has the focus now.
    if (selectionModel() && currentIndex().isValid()) {
        m_currentWhileAway = currentIndex();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}
