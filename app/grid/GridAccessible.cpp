/*
 * Presents a GridView to screen readers as a table whose children are one header object for each
 * shown column, followed by one cell object for each row in view and shown column, row by row.
 * TableAccessible answers table queries from the view's header and its GridDataController. It
 * creates CellAccessible objects only when they are asked for, and keeps their registered ids by
 * (row, column) so a position keeps yielding the same object until the table interface is
 * destroyed. Cells hold only the view and their position, and recompute text, geometry and state
 * on every query through tableOf, so they follow the current rows and column order.
 * announceFocusedRow uses the same child numbering to send focus to a row's first cell.
 */
#include "grid/GridAccessible.h"

#include "grid/AccessibleFactory.h"
#include "grid/AccessiblePart.h"
#include "grid/ColumnFilterHeader.h"
#include "grid/GridDataController.h"
#include "grid/GridModel.h"
#include "grid/GridView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QScrollBar>

namespace {

class TableAccessible;

// A cell of the table, or with row -1 the header of a column.
class CellAccessible : public AccessiblePart<GridView>, public QAccessibleTableCellInterface
{
public:
    // The column is an index among the shown columns, not a model column; a row of -1 makes a
    // column header.
    CellAccessible(GridView *view, int row, int column)
        : AccessiblePart(view)
        , m_row(row)
        , m_column(column)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only real cells offer the table-cell interface; a header (row -1) answers as a plain
        // object.
        return type == QAccessible::TableCellInterface && m_row >= 0
                ? static_cast<QAccessibleTableCellInterface *>(this)
                : nullptr;
    }
    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override;

    // The table cell.
    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int rowIndex() const override { return m_row; }
    bool isSelected() const override;
    QAccessibleInterface *table() const override { return parent(); }

private:
    // Returns -1 once the shown columns no longer reach m_column, so callers must check isValid
    // first.
    int modelColumn() const;

    int m_row;
    int m_column; // among the columns shown
};

class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TableAccessible(GridView *view)
        : QAccessibleWidget(view, QAccessible::Table)
    { }
    ~TableAccessible() override
    {
        // Each cell registered by cell() is released here by its id, because the cached cells die
        // with the table.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    GridView *view() const { return static_cast<GridView *>(widget()); }

    // The model's columns the header shows, in their order.
    QList<int> shownColumns() const
    {
        QList<int> columns;
        const QHeaderView *header = view()->header();
        // Walks the visual order and skips hidden sections. For example, with visual order 2, 0, 1
        // and section 0 hidden, the result is [2, 1].
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                columns.append(logical);
        }
        return columns;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Children: the column headers, then the cells row by row.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        // For example, with 3 columns, indices 0 to 2 are the headers (row -1), and index 4 gives
        // row 0, column 1.
        return cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // This is the inverse of child(), found by scanning the cache; only cells already made can
        // be found.
        for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return (it.key().first + 1) * columnCount() + it.key().second;
        return -1;
    }
    QAccessible::State state() const override
    {
        // Click, Ctrl+click, Shift+click and the selecting keys take any number of rows.
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = true;
        state.extSelectable = true;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        // A default name is used only when the widget has no accessible name of its own.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QStringLiteral("Entries");
        return QAccessibleWidget::text(t);
    }

    // The table.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    // Selection is by whole rows, so each selected row counts once for every shown column.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column)
                cells.append(cell(row, column));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        const QList<int> columns = shownColumns();
        return column >= 0 && column < columns.size()
                ? view()->model()->headerData(columns.at(column), Qt::Horizontal).toString()
                : QString();
    }
    // Recomputed from the header on each call, so it follows columns that are hidden or moved.
    int columnCount() const override { return int(shownColumns().size()); }
    int rowCount() const override { return view()->controller()->rowCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return view()->controller()->selectedCount(); }
    QString rowDescription(int) const override { return QString(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const GridDataController *controller = view()->controller();
        // Scans every row in view, so the cost grows with the number of rows shown.
        for (int row = 0; row < controller->rowCount(); ++row)
            if (controller->isSelected(controller->rowAt(row)))
                rows.append(row);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const GridDataController *controller = view()->controller();
        return row >= 0 && row < controller->rowCount()
                && controller->isSelected(controller->rowAt(row));
    }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        // Adds the row to the selection without clearing the rows already selected.
        view()->controller()->selectRange(row, row, false);
        return true;
    }
    bool selectColumn(int) override { return false; }
    // Unselecting through accessibility is not supported and reports failure.
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cached cells are keyed by position only, so a model change leaves them in place; they
    // re-read their data on each query.
    void modelChange(QAccessibleTableModelChangeEvent *) override { }

private:
    // Makes and registers the cell the first time a position is asked for, then hands back the
    // same interface each time.
    QAccessibleInterface *cell(int row, int column) const
    {
        const QPair<int, int> key(row, column);
        auto found = m_cells.constFind(key);
        if (found != m_cells.constEnd())
            return QAccessible::accessibleInterface(found.value());
        const QAccessible::Id id =
                QAccessible::registerAccessibleInterface(new CellAccessible(view(), row, column));
        m_cells.insert(key, id);
        return QAccessible::accessibleInterface(id);
    }

    // Mutable because the cache is filled from const queries such as child() and cellAt().
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

TableAccessible *tableOf(GridView *view)
{
    // The static_cast relies on install() having made TableAccessible the interface for every
    // GridView.
    return static_cast<TableAccessible *>(QAccessible::queryAccessibleInterface(view));
}

bool CellAccessible::isValid() const
{
    // False once the view is gone. Only the upper bounds are checked, so row -1 stays valid as a
    // header.
    if (!m_widget)
        return false;
    TableAccessible *table = tableOf(m_widget);
    return m_column < table->columnCount() && m_row < table->rowCount();
}

int CellAccessible::modelColumn() const
{
    const QList<int> columns = tableOf(m_widget)->shownColumns();
    return m_column < columns.size() ? columns.at(m_column) : -1;
}

QString CellAccessible::text(QAccessible::Text t) const
{
    // Only the Name and Value texts are answered, and both are the same text.
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
        return QString();
    if (m_row < 0)
        return tableOf(m_widget)->columnDescription(m_column);
    return m_widget->cellText(m_row, modelColumn());
}

QRect CellAccessible::rect() const
{
    if (!isValid())
        return QRect();
    const QHeaderView *header = m_widget->header();
    const int column = modelColumn();
    // The x position comes from the model section's place in the viewport. The header rect spans
    // the header's height, and a cell rect spans its row's rect; both are mapped to global
    // coordinates.
    const int x = header->sectionViewportPosition(column);
    if (m_row < 0)
        return QRect(header->mapToGlobal(QPoint(x, 0)),
                     QSize(header->sectionSize(column), header->height()));
    const QRect row = m_widget->rowRect(m_row);
    return QRect(m_widget->viewport()->mapToGlobal(QPoint(x, row.top())),
                 QSize(header->sectionSize(column), row.height()));
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    // Headers are only read-only; they are never selectable or focused.
    if (m_row < 0 || !isValid())
        return state;
    state.selectable = true;
    state.selected = isSelected();
    state.focusable = true;
    // The grid focuses whole rows; the row's first cell stands for it, so that one object has
    // the focus.
    state.focused = m_column == 0 && m_widget->hasFocus()
            && m_widget->controller()->focusedIndex() == m_row;
    return state;
}

QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const
{
    // Children 0 to columnCount() - 1 are the headers, so child(m_column) is this cell's header.
    QAccessibleInterface *header = tableOf(m_widget)->child(m_column);
    return header ? QList<QAccessibleInterface *> {header} : QList<QAccessibleInterface *> {};
}

bool CellAccessible::isSelected() const
{
    return m_row >= 0 && isValid() && tableOf(m_widget)->isRowSelected(m_row);
}

} // namespace

void GridAccessible::install()
{
    // Every GridView created after this answers accessibility queries with a TableAccessible.
    installAccessibleFactory<GridView, TableAccessible>();
}

void GridAccessible::announceFocusedRow(GridView *view, int displayRow)
{
    // Nothing is made while no reader listens.
    if (!QAccessible::isActive() || displayRow < 0)
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    // Returns without an event when the row is past the rows in view or no column is shown,
    // because such a child index would point at nothing.
    if (!cells || displayRow >= cells->rowCount() || cells->columnCount() == 0)
        return;
    // The table's children: the column headers, then the cells row by row.
    QAccessibleEvent event(view, QAccessible::Focus);
    // For example, with 4 columns, displayRow 2 gives child (2 + 1) * 4 = 12, the first cell of
    // that row, which CellAccessible::state reports as focused.
    event.setChild((displayRow + 1) * cells->columnCount());
    QAccessible::updateAccessibility(&event);
}
