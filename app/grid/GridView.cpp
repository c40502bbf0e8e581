/*
 * A custom-painted grid on QAbstractScrollArea: the vertical scroll bar's value is the top display
 * row, every row has one height derived from the font, and the ColumnFilterHeader above the
 * viewport supplies column order, positions and widths. Mouse and key input become controller
 * calls for focus and selection, using an anchor row for Shift ranges and a pending row that
 * defers a click on an already selected row until release. Model and controller signals do not
 * repaint at once; they schedule one queued sync that updates the scroll bar, scrolls to the focus
 * and announces it. Commands run inside the dialogs' guarded, so a thrown error ends in the error
 * box.
 */
#include "grid/GridView.h"

#include "grid/GridAccessible.h"

#include "grid/ColumnFilterHeader.h"
#include "grid/GridDataController.h"
#include "grid/GridDialogs.h"
#include "grid/GridModel.h"
#include "list/TdxMemData.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

GridView::GridView(GridModel *model, GridDialogs *dialogs, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_dialogs(dialogs)
    , m_header(new ColumnFilterHeader(this))
{
    GridAccessible::install();
    setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    setAccessibleName(QStringLiteral("Entries"));
    setAccessibleDescription(QStringLiteral(
            "Every collected path with its attributes; the selected rows can be dragged out"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);

    m_header->setObjectName(QStringLiteral("cxGrid1DBTableView1Header"));
    m_header->setAccessibleName(QStringLiteral("Columns"));
    m_header->setAccessibleDescription(QStringLiteral(
            "A click sorts by the column; its button filters the column by a value"));
    m_header->setModel(model);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With RecId hidden, only FileName and Attributes show at first, and FileName starts as the
    // key column.
    m_header->setSectionHidden(GridDataController::RecIdColumn, true);
    m_header->setMinimumSectionSize(20);
    m_keyColumn = GridDataController::FileNameColumn;
    connect(m_header, &QHeaderView::sectionClicked, this, &GridView::sectionClicked);
    // fitColumns itself resizes sections, which emits sectionResized again; m_fitting stops that
    // from recursing.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            fitColumns();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
    // The header's mouse belongs to the view as well; a press on a column's edge resizes the
    // column and so does not lead to a drag of the rows.
    connect(m_header, &ColumnFilterHeader::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos) {
                // Remembered so that moves during a column resize are not forwarded as mouseMoved.
                m_headerEdgePressed = m_header->isOnSectionEdge(pos);
                hideKeyColumn();
                if (button == Qt::RightButton)
                    setKeyColumn(m_header->logicalIndexAt(pos.x()));
                // Header coordinates are mapped to view coordinates, matching what the view's own
                // mouse events emit.
                Q_EMIT mousePressed(button, modifiers, m_header->viewport()->mapTo(this, pos));
            });
    connect(m_header, &ColumnFilterHeader::mouseMoved, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint &pos) {
                if (!m_headerEdgePressed)
                    Q_EMIT mouseMoved(buttons, modifiers, m_header->viewport()->mapTo(this, pos));
            });

    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                const int inserted = last - first + 1;
                // Rows inserted at or above the anchor push it down so it keeps naming the same
                // row: anchor 5 with rows 2 to 4 inserted becomes 8.
                if (m_anchor >= first)
                    m_anchor += inserted;
                scheduleSync();
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the pending row pointer may name a row no longer in view, so it is dropped
        // and the anchor restarts at the focus.
        m_pendingRow = nullptr;
        m_anchor = controller()->focusedIndex();
        updateScrollBar();
        viewport()->update();
    });
    connect(controller(), &GridDataController::focusChanged, this, &GridView::focusChanged);
    connect(controller(), &GridDataController::selectionChanged, this, &GridView::scheduleSync);

    updateGeometries();
}

GridDataController *GridView::controller() const
{
    return m_model->controller();
}

int GridView::topRow() const
{
    // The scroll bar counts rows, not pixels.
    return verticalScrollBar()->value();
}

int GridView::pageRowCount() const
{
    // Never 0, so paging and scroll ranges always move by at least one row: height 100 with row
    // height 20 gives 5.
    return qMax(1, viewport()->height() / m_rowHeight);
}

int GridView::rowAt(const QPoint &pos) const
{
    if (pos.y() < 0)
        return -1;
    // Top row 10, y 45 and row height 20 give row 12; a point above the viewport or below the last
    // row gives -1.
    const int row = topRow() + pos.y() / m_rowHeight;
    return row < m_model->rowCount() ? row : -1;
}

QRect GridView::rowRect(int displayRow) const
{
    return QRect(0, (displayRow - topRow()) * m_rowHeight, viewport()->width(), m_rowHeight);
}

QRect GridView::cellTextRect(int displayRow, int column) const
{
    const QRect row = rowRect(displayRow);
    // The same inset rect, 3 pixels each side, is used for painting, the cut-text check and the
    // tooltip area.
    return QRect(m_header->sectionViewportPosition(column), row.top(),
                 m_header->sectionSize(column), row.height())
            .adjusted(3, 0, -3, 0);
}

QString GridView::cellText(int displayRow, int column) const
{
    return m_model->data(m_model->index(displayRow, column)).toString();
}

bool GridView::isCellTextCut(int displayRow, int column) const
{
    // Outside the rows, with no column or with a hidden column, the text counts as not cut, so no
    // tooltip is shown.
    if (displayRow < 0 || displayRow >= m_model->rowCount() || column < 0
        || m_header->isSectionHidden(column))
        return false;
    return fontMetrics().horizontalAdvance(cellText(displayRow, column))
            > cellTextRect(displayRow, column).width();
}

bool GridView::viewportEvent(QEvent *event)
{
    // The tooltip event is always consumed here, so the base class never shows a tip of its own; a
    // tip appears only for text that does not fit.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int row = rowAt(help->pos());
        const int column = m_header->logicalIndexAt(help->pos().x());
        if (isCellTextCut(row, column)) {
            QString whole = m_model->data(m_model->index(row, column), Qt::ToolTipRole).toString();
            // The tooltip role may be empty (Attributes answers only the display role), so the
            // display text is the fallback.
            if (whole.isEmpty())
                whole = cellText(row, column);
            // Passing the cell's rect makes the tip close when the pointer leaves that cell.
            QToolTip::showText(help->globalPos(), whole, viewport(), cellTextRect(row, column));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void GridView::scrollToRow(int displayRow)
{
    if (displayRow < 0)
        return;
    // The range is refreshed first because rows may have changed since the last sync, so the new
    // value is not clamped to an old maximum.
    updateScrollBar();
    // Scrolls as little as possible: top 10, page 5 and row 17 set the value to 13, leaving row 17
    // as the last one visible.
    if (displayRow < topRow())
        verticalScrollBar()->setValue(displayRow);
    else if (displayRow >= topRow() + pageRowCount())
        verticalScrollBar()->setValue(displayRow - pageRowCount() + 1);
}

void GridView::updateGeometries()
{
    // The viewport margins must be set before the viewport's geometry is read for placing the
    // header in the space above it.
    m_rowHeight = fontMetrics().height() + 4;
    const int headerHeight = m_header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    fitColumns();
    updateScrollBar();
}

void GridView::updateScrollBar()
{
    const int rows = m_model->rowCount();
    const int page = pageRowCount();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    // The maximum is rows minus one page so the last page is full: 12 rows with a page of 5 give a
    // range of 0 to 7.
    verticalScrollBar()->setRange(0, qMax(0, rows - page));
}

void GridView::fitColumns()
{
    // The visible columns always share the view's width, keeping their proportions.
    const int width = viewport()->width();
    QList<int> visible;
    int total = 0;
    for (int i = 0; i < m_header->count(); ++i) {
        const int logical = m_header->logicalIndex(i);
        if (!m_header->isSectionHidden(logical)) {
            visible.append(logical);
            total += m_header->sectionSize(logical);
        }
    }
    // Returning when the widths already add up to the viewport's width also ends the chain of
    // resize signals.
    if (visible.isEmpty() || width <= 0 || total == width)
        return;
    m_fitting = true;
    if (!m_columnsSized) {
        m_columnsSized = true;
        // First layout: FileName takes the larger share.
        for (int logical : visible)
            m_header->resizeSection(logical,
                                    logical == GridDataController::FileNameColumn
                                            ? width - width / 4 * (int(visible.size()) - 1)
                                            : width / 4);
    } else {
        // Later layouts scale each column by width over total, in 64-bit to avoid overflow: 300
        // and 100 in a total of 400 become 600 and 200 at width 800. The last column takes what is
        // left, so the sum matches unless a minimum size pushes a column up.
        int used = 0;
        for (int i = 0; i < visible.size(); ++i) {
            const int logical = visible[i];
            const int size = i + 1 == visible.size()
                    ? width - used
                    : qMax(m_header->minimumSectionSize(),
                           int(qint64(m_header->sectionSize(logical)) * width / total));
            m_header->resizeSection(logical, qMax(m_header->minimumSectionSize(), size));
            used += size;
        }
    }
    m_fitting = false;
}

void GridView::sectionClicked(int section)
{
    // A click sorts the view by the column, a second one reverses it; Ctrl+click drops the
    // sort. Only the view changes order, never the table.
    GridDataController *c = controller();
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        clearSort();
        return;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    // Any other case, including a descending sort on this column or a different column, starts
    // ascending.
    if (c->sortColumn() == section && c->sortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    sortByColumn(section, order);
}

void GridView::sortByColumn(int column, Qt::SortOrder order)
{
    GridDataController *c = controller();
    c->setSort(column, order);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(column, order);
    // The focused row keeps its place on screen after the reorder moved it.
    scrollToRow(c->focusedIndex());
}

void GridView::clearSort()
{
    controller()->clearSort();
    m_header->setSortIndicatorShown(false);
}

void GridView::setKeyColumn(int column)
{
    // Out-of-range or hidden columns are ignored, such as -1 from a right press past the last
    // section.
    if (column < 0 || column >= m_header->count() || m_header->isSectionHidden(column))
        return;
    m_keyColumn = column;
    markKeyColumn();
}

void GridView::moveKeyColumn(int step)
{
    // Among the shown columns in the order they stand, stopping at either end.
    int visual = m_header->visualIndex(m_keyColumn);
    // With no shown column in that direction the key column stays where it is.
    for (visual += step; visual >= 0 && visual < m_header->count(); visual += step) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical)) {
            setKeyColumn(logical);
            return;
        }
    }
}

void GridView::hideKeyColumn()
{
    // Called on every mouse press, so the key column's mark shows only while the keyboard is
    // driving it.
    if (!m_keyColumnInUse)
        return;
    m_keyColumnInUse = false;
    markKeyColumn();
}

void GridView::markKeyColumn()
{
    // A key column that has since been hidden moves to the next shown column on its right.
    if (m_header->isSectionHidden(m_keyColumn))
        moveKeyColumn(1);
    // The header marks the key section only while it is in keyboard use and the view has the
    // focus.
    m_header->setKeySection(m_keyColumn, m_keyColumnInUse && hasFocus());
}

void GridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    const int rows = m_model->rowCount();
    // With no rows in view the text sits centred in a band two rows high, and nothing else is
    // drawn.
    if (rows == 0) {
        painter.setPen(pal.color(QPalette::Disabled, QPalette::Text));
        painter.drawText(QRect(0, 0, viewport()->width(), m_rowHeight * 2), Qt::AlignCenter,
                         noDataText());
        return;
    }
    GridDataController *c = controller();
    const bool active = hasFocus() && isActiveWindow();
    // Without the focus or in an inactive window, the highlight uses the Inactive colour group.
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    // Only the rows touching the area to repaint are drawn, clamped to the last row.
    const int first = topRow() + event->rect().top() / m_rowHeight;
    const int last = qMin(rows - 1, topRow() + event->rect().bottom() / m_rowHeight);
    const ListRow *focused = c->focusedRow();
    const QColor gridLine = pal.color(QPalette::Mid);
    for (int r = first; r <= last; ++r) {
        const ListRow *row = c->rowAt(r);
        const QRect rect = rowRect(r);
        const bool selected = row && c->isSelected(row);
        if (selected)
            painter.fillRect(rect, pal.color(group, QPalette::Highlight));
        painter.setPen(selected ? pal.color(group, QPalette::HighlightedText)
                                : pal.color(group, QPalette::Text));
        for (int i = 0; i < m_header->count(); ++i) {
            const int logical = m_header->logicalIndex(i);
            if (m_header->isSectionHidden(logical))
                continue;
            const QRect cell(m_header->sectionViewportPosition(logical), rect.top(),
                             m_header->sectionSize(logical), rect.height());
            const QRect textRect = cellTextRect(r, logical);
            const bool path = logical == GridDataController::FileNameColumn;
            // Paths are left aligned and elided in the middle, keeping both ends visible; other
            // columns are right aligned and elided at the end.
            const Qt::Alignment align =
                    path ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
            painter.drawText(textRect, int(align),
                             painter.fontMetrics().elidedText(
                                     cellText(r, logical), path ? Qt::ElideMiddle : Qt::ElideRight,
                                     textRect.width()));
            painter.save();
            painter.setPen(gridLine);
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.restore();
        }
        painter.save();
        painter.setPen(gridLine);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.restore();
        // The dotted focus frame shows only while the view has the keyboard focus; it is inset so
        // it stays above the bottom grid line.
        if (row == focused && hasFocus()) {
            painter.save();
            QPen pen(selected ? pal.color(group, QPalette::HighlightedText)
                              : pal.color(group, QPalette::Text));
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.drawRect(rect.adjusted(0, 0, -1, -2));
            painter.restore();
        }
    }
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void GridView::scrollContentsBy(int, int)
{
    // Rows are never shifted in pixels: paintEvent derives every row from topRow, so the whole
    // viewport is repainted.
    viewport()->update();
}

void GridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The key column's mark depends on hasFocus, so it is refreshed on every focus change.
    markKeyColumn();
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    markKeyColumn();
    viewport()->update();
}

void GridView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font or style changes the row height and the header's height.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometries();
}

void GridView::pressOnRow(int displayRow, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    GridDataController *c = controller();
    ListRow *row = c->rowAt(displayRow);
    if (!row)
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Buttons other than the left one leave the anchor on the pressed row as well.
    if (button != Qt::LeftButton) {
        // Other buttons keep a selection they press on, and otherwise select the row alone.
        if (!c->isSelected(row))
            c->selectRange(displayRow, displayRow, true);
        c->focusRow(row);
        m_anchor = displayRow;
        return;
    }
    // Shift selects from the anchor to this row; with Ctrl too the rows already selected stay.
    if (shift && m_anchor >= 0) {
        // The batch makes the range and the focus move report one selectionChanged.
        c->beginSelectionBatch();
        c->selectRange(m_anchor, displayRow, !ctrl);
        c->focusRow(row);
        c->endSelectionBatch();
        return;
    }
    // The choice between keeping and toggling is made in mouseReleaseEvent, and only if the
    // pointer is still on this row.
    if (c->isSelected(row)) {
        // Keep the selection until the release, so that a drag takes all of it.
        c->focusRow(row);
        m_pendingRow = row;
        m_pendingToggle = ctrl;
    } else {
        c->beginSelectionBatch();
        if (ctrl)
            c->setSelected(row, true);
        else
            c->selectRange(displayRow, displayRow, true);
        c->focusRow(row);
        c->endSelectionBatch();
    }
    // Every left press except a Shift range moves the anchor to the pressed row.
    m_anchor = displayRow;
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    hideKeyColumn();
    // A right press picks the column the context menu's column entries act on.
    if (event->button() == Qt::RightButton)
        setKeyColumn(m_header->logicalIndexAt(event->position().toPoint().x()));
    // Cleared before each press so a pending row left by an earlier press never acts on this one's
    // release.
    m_pendingRow = nullptr;
    const QPoint pos = event->position().toPoint();
    m_dialogs->guarded([&] {
        const int displayRow = rowAt(pos);
        if (displayRow >= 0)
            pressOnRow(displayRow, event->button(), event->modifiers());
    });
    // Emitted for every press, on a row or not, in view coordinates.
    Q_EMIT mousePressed(event->button(), event->modifiers(), viewport()->mapTo(this, pos));
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMoved(event->buttons(), event->modifiers(),
                      viewport()->mapTo(this, event->position().toPoint()));
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    ListRow *pending = m_pendingRow;
    m_pendingRow = nullptr;
    // Only a left release after a press that left a pending row changes the selection.
    if (!pending || event->button() != Qt::LeftButton)
        return;
    m_dialogs->guarded([&] {
        GridDataController *c = controller();
        const int displayRow = c->displayIndexOf(pending);
        // The row must still be in view and under the pointer, so a release elsewhere after a drag
        // keeps the whole selection; Ctrl deselects the row, otherwise it becomes the only
        // selected row.
        if (displayRow >= 0 && displayRow == rowAt(event->position().toPoint())) {
            if (m_pendingToggle)
                c->setSelected(pending, false);
            else
                c->selectRange(displayRow, displayRow, true);
        }
    });
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is handled as one more press.
    mousePressEvent(event);
}

void GridView::cancelPendingClick()
{
    // After this the next release changes no selection.
    m_pendingRow = nullptr;
}

void GridView::moveFocusTo(int displayRow, Qt::KeyboardModifiers modifiers)
{
    GridDataController *c = controller();
    const int rows = c->rowCount();
    if (rows == 0)
        return;
    // Clamped to the rows in view: PageDown from row 8 with a page of 5 among 10 rows lands on row
    // 9.
    displayRow = qBound(0, displayRow, rows - 1);
    ListRow *row = c->rowAt(displayRow);
    c->beginSelectionBatch();
    if (modifiers & Qt::ShiftModifier) {
        // With no anchor the range starts at the focused row, or at row 0 when nothing has the
        // focus.
        if (m_anchor < 0)
            m_anchor = qMax(0, c->focusedIndex());
        c->selectRange(m_anchor, displayRow, !(modifiers & Qt::ControlModifier));
    } else if (!(modifiers & Qt::ControlModifier)) {
        c->selectRange(displayRow, displayRow, true);
        m_anchor = displayRow;
    }
    c->focusRow(row);
    c->endSelectionBatch();
    scrollToRow(displayRow);
    viewport()->update();
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Starts true so a key whose handler threw counts as handled and is not passed on to the base
    // class.
    bool handled = true;
    m_dialogs->guarded([&] { handled = handleKey(event); });
    if (!handled)
        QAbstractScrollArea::keyPressEvent(event);
}

bool GridView::handleKey(QKeyEvent *event)
{
    GridDataController *c = controller();
    const int focused = c->focusedIndex();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int page = pageRowCount();
    if (event->matches(QKeySequence::SelectAll)) {
        c->selectAll();
        return true;
    }
    // The key column's filter drop-down opens as a drop-down list's does.
    const Qt::KeyboardModifiers plainMods = mods & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if ((event->key() == Qt::Key_F4 && plainMods == Qt::NoModifier)
        || (event->key() == Qt::Key_Down && plainMods == Qt::AltModifier)) {
        m_keyColumnInUse = true;
        markKeyColumn();
        m_header->openFilter(m_keyColumn);
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right with modifiers are passed on to the base class.
        if (plainMods != Qt::NoModifier)
            break;
        m_keyColumnInUse = true;
        moveKeyColumn(event->key() == Qt::Key_Left ? -1 : 1);
        markKeyColumn();
        return true;
    case Qt::Key_Up:
        // With no focused row, every arrow and page key goes to row 0.
        moveFocusTo(focused < 0 ? 0 : focused - 1, mods);
        return true;
    case Qt::Key_Down:
        moveFocusTo(focused < 0 ? 0 : focused + 1, mods);
        return true;
    case Qt::Key_PageUp:
        moveFocusTo(focused < 0 ? 0 : focused - page, mods);
        return true;
    case Qt::Key_PageDown:
        moveFocusTo(focused < 0 ? 0 : focused + page, mods);
        return true;
    case Qt::Key_Home:
        moveFocusTo(0, mods);
        return true;
    case Qt::Key_End:
        moveFocusTo(c->rowCount() - 1, mods);
        return true;
    case Qt::Key_Space:
        // Ctrl+Space toggles the focused row's selection without moving the focus or the anchor.
        if ((mods & Qt::ControlModifier) && focused >= 0) {
            ListRow *row = c->rowAt(focused);
            c->setSelected(row, !c->isSelected(row));
            return true;
        }
        break;
    case Qt::Key_Insert:
        // Insert works only with no modifier other than the keypad's; Delete works plain or with
        // Ctrl.
        if (!(mods & ~Qt::KeypadModifier)) {
            insertRow();
            return true;
        }
        break;
    case Qt::Key_Delete:
        if (!(mods & ~(Qt::ControlModifier | Qt::KeypadModifier))) {
            deleteSelection();
            return true;
        }
        break;
    case Qt::Key_Menu:
        // The X11 and Wayland platforms send the context menu event for the Menu key before the
        // key itself, which then goes to the menu already open: it reaches the view only where
        // the platform did not ask for a menu.
        if (!(mods & ~Qt::KeypadModifier)) {
            Q_EMIT contextMenuRequested(keyboardMenuPoint());
            return true;
        }
        break;
    case Qt::Key_F10:
        if ((mods & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            Q_EMIT contextMenuRequested(keyboardMenuPoint());
            return true;
        }
        break;
    case Qt::Key_Escape:
        // Escape cancels only while the table is inserting or editing; otherwise it goes to the
        // base class.
        if (c->table()->state() == TdxMemData::State::Insert
            || c->table()->state() == TdxMemData::State::Edit) {
            c->table()->cancel();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A keyboard's event carries where the pointer happens to be: the menu goes to the focus.
    Q_EMIT contextMenuRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                            : keyboardMenuPoint());
}

QPoint GridView::keyboardMenuPoint() const
{
    const int focused = controller()->focusedIndex();
    // When the focused row is off screen or nothing has the focus, the menu opens at the
    // viewport's top-left corner.
    QPoint at(0, 0);
    if (focused >= topRow() && focused < topRow() + pageRowCount()) {
        const QRect row = rowRect(focused);
        const int name = GridDataController::FileNameColumn;
        // Just under the focused row, 3 pixels into the FileName column, with x kept inside the
        // viewport.
        at = QPoint(m_header->sectionViewportPosition(name) + 3, row.bottom());
        at.setX(qBound(0, at.x(), qMax(0, viewport()->width() - 1)));
    }
    return viewport()->mapToGlobal(at);
}

void GridView::insertRow()
{
    TdxMemData *table = controller()->table();
    // Nothing happens while the table is inactive.
    if (!table->active())
        return;
    table->insert();
}

void GridView::deleteSelection()
{
    GridDataController *c = controller();
    TdxMemData *table = c->table();
    if (!table->active() || c->rowCount() == 0)
        return;
    ListRow *focused = c->focusedRow();
    const int selected = c->selectedCount();
    // The whole selection is deleted when more than one row is selected, or when the only selected
    // row is not the focused one; otherwise the focused row goes alone. With nothing selected and
    // no focus, nothing happens.
    if (selected > 1 || (selected == 1 && !(focused && c->isSelected(focused)))) {
        // A cancelled confirmation deletes nothing.
        if (!m_dialogs->confirm(window(), confirmCaption(), deleteSelectedText()))
            return;
        table->deleteRows(c->selectedRows());
    } else if (focused) {
        if (!m_dialogs->confirm(window(), confirmCaption(), deleteRecordText()))
            return;
        table->deleteRows({focused});
    }
}

void GridView::focusChanged()
{
    // The flags tell the next sync to scroll to the focus and announce it; selection changes alone
    // do neither.
    m_scrollToFocus = true;
    m_announceFocus = true;
    scheduleSync();
}

void GridView::scheduleSync()
{
    // Rows arrive one by one during a drop: the scroll bar and the scroll position follow
    // once per pass of the event loop, not once per row.
    if (m_syncPending)
        return;
    // Cleared again in sync, so changes made after that pass schedule a new one.
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &GridView::sync, Qt::QueuedConnection);
}

void GridView::sync()
{
    // Cleared first so a change set off during this pass schedules another sync instead of being
    // lost.
    m_syncPending = false;
    updateScrollBar();
    if (m_scrollToFocus) {
        m_scrollToFocus = false;
        scrollToRow(controller()->focusedIndex());
    }
    if (m_announceFocus) {
        m_announceFocus = false;
        // A screen reader speaks the row the focus moved to.
        if (hasFocus())
            GridAccessible::announceFocusedRow(this, controller()->focusedIndex());
    }
    viewport()->update();
}
