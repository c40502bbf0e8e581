// What the grid view shows of the list table: the rows that pass the view's filter, in table
// order or sorted by a column, which of them are selected, and which one has the focus.
//
// The focused row is the table's current row whenever that row is in view, so the two move
// together in both directions. Nothing here walks all rows except a change of filter or sort
// and a reset of the table; an insert costs logarithmic time.
#pragma once

#include "filter/FilterCriteria.h"
#include "filter/FilterEvaluator.h"
#include "list/ListRow.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TdxMemData;

class GridDataController : public QObject
{
    Q_OBJECT

public:
    enum Column { RecIdColumn = 0, FileNameColumn = 1, AttributesColumn = 2, ColumnCount = 3 };
    // The filter's column for a grid column (RecId has none), and the grid column of a
    // filter's column.
    static std::optional<FilterColumn> filterColumnOf(int column);
    static Column columnOf(FilterColumn column);
    // True when the row passes the view's filter.
    using RowFilter = std::function<bool(const ListRow &)>;

    explicit GridDataController(TdxMemData *table, QObject *parent = nullptr);

    TdxMemData *table() const { return m_table; }

    // Rows in view, in display order.
    int rowCount() const;
    ListRow *rowAt(int displayIndex) const;
    int displayIndexOf(const ListRow *row) const; // -1 when the row is not in view

    // The view's filter conditions (the filter bar shows them). Rows that fail them leave the
    // view; the table keeps them.
    void setFilter(const FilterCriteria &criteria);
    const FilterCriteria &filter() const { return m_criteria; }
    // A plain predicate instead of conditions (tests, tools).
    void setRowFilter(RowFilter filter);
    // Applies the filter again to every row.
    void refilter();

    // View order only: the table keeps its order.
    void setSort(int column, Qt::SortOrder order);
    void clearSort() { setSort(-1, Qt::AscendingOrder); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The focused row: the table's current row while it is in view.
    ListRow *focusedRow() const;
    int focusedIndex() const;
    // Makes the row in view current in the table (the view's side of the link).
    void focusRow(ListRow *row);

    bool isSelected(const ListRow *row) const
    {
        return m_allSelected ? row->inView : row->selectionMark == m_mark;
    }
    int selectedCount() const { return m_selectedCount; }
    // Selected rows in display order.
    QList<ListRow *> selectedRows() const;
    void setSelected(ListRow *row, bool selected);
    // Selects display rows [from, to] (either order); clearFirst drops the rest first.
    void selectRange(int from, int to, bool clearFirst);
    void selectAll();
    void clearSelection();
    // Several selection changes that report once, when the outermost batch ends.
    void beginSelectionBatch() { ++m_batchDepth; }
    void endSelectionBatch();

Q_SIGNALS:
    void aboutToReset();
    void reset();
    // Display rows first to last (both included) come in.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void focusChanged();
    void selectionChanged();
    void filterChanged();

private:
    void tableAboutToReset();
    void tableReset();
    void tableRowsInserted(int index, int count);
    void tableCurrentChanged();
    const ListRow *pendingRow() const;
    bool accepts(const ListRow &row) const;
    void rebuild();
    template<typename Accepts>
    void decideRows(Accepts accepts);
    void sortRows();
    bool lessInSortOrder(const ListRow *a, const ListRow *b) const;
    int sortedPositionFor(const ListRow *row) const;
    void selectOnly(ListRow *row);
    void clearMarks();
    void nextMark();
    void markAllSelected();
    void notifySelection();

    TdxMemData *m_table;
    RowFilter m_filter;
    std::shared_ptr<const FilterEvaluator> m_evaluator; // where m_filter is the criteria's
    FilterCriteria m_criteria;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<ListRow *> m_sorted; // rows in view in display order, while sorted
    quint32 m_mark = 1; // rows whose selectionMark equals this are selected
    // Every row in view is selected, whatever the marks say: selecting them all costs nothing,
    // and the marks are set only once the selection changes otherwise.
    bool m_allSelected = false;
    int m_selectedCount = 0;
    int m_batchDepth = 0;
    bool m_selectionDirty = false;
    bool m_focusFromView = false;
};
