/*
 * Maintains the grid's view of a TdxMemData table: which rows pass the filter (each row's inView
 * flag in the table's row sequence), their display order (table order, or m_sorted while a sort
 * column is set), the focused row and the selection. Table signals for reset, inserted rows and
 * current-row changes come in, lead to a full rebuild or an incremental insertion, and go out
 * again as this controller's aboutToReset, reset and rowsInserted signals. The selection is kept
 * as a mark number on each row: a row whose selectionMark equals m_mark counts as selected, so the
 * selection is cleared by advancing m_mark rather than by visiting rows, and selecting every row
 * is held as a flag until one row must change. Changes set m_selectionDirty, and selectionChanged
 * is emitted once the batch depth is back to zero.
 */
#include "grid/GridDataController.h"

#include "filter/FilterEvaluator.h"
#include "list/TdxMemData.h"

#include <algorithm>
#include <utility>

namespace {

// The grid's columns that the filter knows.
constexpr std::pair<GridDataController::Column, FilterColumn> FilteredColumns[] = {
        {GridDataController::FileNameColumn, FilterColumn::FileName},
        {GridDataController::AttributesColumn, FilterColumn::Attributes},
};

} // namespace

std::optional<FilterColumn> GridDataController::filterColumnOf(int column)
{
    for (const auto &[gridColumn, filterColumn] : FilteredColumns)
        if (gridColumn == column)
            return filterColumn;
    return std::nullopt;
}

GridDataController::Column GridDataController::columnOf(FilterColumn column)
{
    // Every FilterColumn is expected to appear in the table; the return after Q_UNREACHABLE only
    // satisfies the compiler.
    for (const auto &[gridColumn, filterColumn] : FilteredColumns)
        if (filterColumn == column)
            return gridColumn;
    Q_UNREACHABLE();
    return FileNameColumn;
}

GridDataController::GridDataController(TdxMemData *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    connect(table, &TdxMemData::aboutToReset, this, &GridDataController::tableAboutToReset);
    connect(table, &TdxMemData::reset, this, &GridDataController::tableReset);
    connect(table, &TdxMemData::rowsInserted, this, &GridDataController::tableRowsInserted);
    connect(table, &TdxMemData::currentChanged, this, &GridDataController::tableCurrentChanged);
    // Built at construction so the view, order and counts match the table before any signal
    // arrives.
    rebuild();
}

int GridDataController::rowCount() const
{
    return m_table->rows().inViewCount();
}

ListRow *GridDataController::rowAt(int displayIndex) const
{
    // Returns null out of range; otherwise takes the row from m_sorted while sorted, or else from
    // the table's in-view order.
    if (displayIndex < 0 || displayIndex >= rowCount())
        return nullptr;
    if (m_sortColumn >= 0)
        return m_sorted[displayIndex];
    return m_table->rows().inViewAt(displayIndex);
}

int GridDataController::displayIndexOf(const ListRow *row) const
{
    // Returns -1 for null or filtered-out rows.
    if (!row || !row->inView)
        return -1;
    if (m_sortColumn >= 0)
        return sortedPositionFor(row);
    return m_table->rows().inViewRank(row);
}

void GridDataController::setFilter(const FilterCriteria &criteria)
{
    m_criteria = criteria;
    // Compiled once per change (LIKE patterns included), then asked for every row.
    auto evaluator = std::make_shared<const FilterEvaluator>(criteria);
    // A filter that lets everything through is dropped, so rebuild takes its fastest path and no
    // row is evaluated. Otherwise the lambda shares ownership of the evaluator.
    if (evaluator->passesAll()) {
        m_filter = nullptr;
        m_evaluator.reset();
    } else {
        m_filter = [evaluator](const ListRow &row) { return evaluator->accepts(row); };
        m_evaluator = evaluator;
    }
    refilter();
    Q_EMIT filterChanged();
}

void GridDataController::setRowFilter(RowFilter filter)
{
    // An arbitrary predicate replaces the filter. Resetting m_evaluator stops rebuild from using a
    // prefix filter from earlier criteria; m_criteria is left unchanged and filterChanged is not
    // emitted.
    m_filter = std::move(filter);
    m_evaluator.reset();
    refilter();
}

void GridDataController::refilter()
{
    // The views are told before and after the rows change, and the selection is reported
    // afterwards because rebuild may have dropped selected rows.
    Q_EMIT aboutToReset();
    rebuild();
    Q_EMIT reset();
    notifySelection();
}

const ListRow *GridDataController::pendingRow() const
{
    // The row being inserted through the grid stays in view until it is stored.
    return m_table->state() == TdxMemData::State::Insert ? m_table->currentRow() : nullptr;
}

bool GridDataController::accepts(const ListRow &row) const
{
    // The pending row is accepted before the filter is asked, so a row being inserted never
    // vanishes.
    return &row == pendingRow() || !m_filter || m_filter(row);
}

void GridDataController::rebuild()
{
    const ListRow *pending = pendingRow();
    // The prefix filter is used only when a criteria evaluator is set, never with a predicate from
    // setRowFilter.
    const FilterEvaluator::PrefixFilter *prefix =
            m_evaluator ? m_evaluator->prefixFilter() : nullptr;
    // A pass over every row: the filter of a folder of the tree is tested without the general
    // path, which would cost more than the test itself.
    if (!m_filter)
        decideRows([](const ListRow &) { return true; });
    else if (prefix)
        decideRows([prefix, pending](const ListRow &row) {
            return &row == pending || prefix->accepts(row);
        });
    else
        decideRows([this](const ListRow &row) { return accepts(row); });
    sortRows();
}

template<typename Accepts>
void GridDataController::decideRows(Accepts accepts)
{
    // Every row that was in view selected: those that stay in view stay selected, marked now.
    const bool allSelected = std::exchange(m_allSelected, false);
    // For example, with the all-selected flag set, 5 rows in view and a filter that keeps 3 of
    // them, a fresh mark is put on those 3 and the count becomes 3. Rows just entering the view
    // had inView false and stay unselected.
    if (allSelected)
        nextMark();
    int selected = 0;
    m_table->rowsForView().decideInView([&](ListRow *row) {
        const bool inView = accepts(*row);
        // Only rows in view can be selected; row->inView is still what it was.
        if (allSelected) {
            if (inView && row->inView) {
                row->selectionMark = m_mark;
                ++selected;
            }
        } else if (row->selectionMark == m_mark) {
            if (inView)
                ++selected;
            else
                row->selectionMark = 0;
        }
        return inView;
    });
    // Rows can only lose selection here, so an unchanged count means an unchanged selection.
    if (selected != m_selectedCount) {
        m_selectedCount = selected;
        m_selectionDirty = true;
    }
}

void GridDataController::setSort(int column, Qt::SortOrder order)
{
    // Nothing is done when the column and order are unchanged, or when the grid stays unsorted
    // whatever the order. Sorting never changes which rows are in view, so the selection is left
    // alone.
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder))
        return;
    Q_EMIT aboutToReset();
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    Q_EMIT reset();
}

namespace {

// Gives a three-way result; any other column compares equal. For example, a row without a file
// name sorts before one that has a name.
int compareRows(const ListRow *a, const ListRow *b, int column)
{
    // Empty values come first, as the smallest.
    switch (column) {
    case GridDataController::RecIdColumn:
        return a->recId < b->recId ? -1 : (a->recId > b->recId ? 1 : 0);
    case GridDataController::FileNameColumn:
        if (a->hasFileName != b->hasFileName)
            return a->hasFileName ? 1 : -1;
        return QString::compare(TdxMemData::fileNameText(a), TdxMemData::fileNameText(b),
                                Qt::CaseInsensitive);
    case GridDataController::AttributesColumn:
        if (a->hasAttributes != b->hasAttributes)
            return a->hasAttributes ? 1 : -1;
        return a->attributes < b->attributes ? -1 : (a->attributes > b->attributes ? 1 : 0);
    }
    return 0;
}

} // namespace

bool GridDataController::lessInSortOrder(const ListRow *a, const ListRow *b) const
{
    // Descending order flips the key result, but ties always fall back to ascending table index,
    // so this is a strict total order.
    int c = compareRows(a, b, m_sortColumn);
    if (m_sortOrder == Qt::DescendingOrder)
        c = -c;
    if (c != 0)
        return c < 0;
    // Equal keys keep table order.
    return m_table->indexOf(a) < m_table->indexOf(b);
}

void GridDataController::sortRows()
{
    m_sorted.clear();
    // m_sorted stays empty while unsorted, and rowAt then reads the table's order.
    if (m_sortColumn < 0)
        return;
    const RowSequence &rows = m_table->rows();
    m_sorted.reserve(rows.inViewCount());
    rows.forEach([&](ListRow *row) {
        if (row->inView)
            m_sorted.push_back(row);
    });
    if (m_sortColumn == FileNameColumn) {
        // Decode every name once rather than at each comparison.
        std::vector<std::pair<QString, ListRow *>> keyed;
        keyed.reserve(m_sorted.size());
        for (ListRow *row : m_sorted)
            keyed.emplace_back(TdxMemData::fileNameText(row), row);
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // In ascending order rows without a name come first; in descending order they come last.
        // The stable sort keeps table order for ties in both directions, as lessInSortOrder does,
        // so sortedPositionFor can binary-search the result.
        std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
            if (a.second->hasFileName != b.second->hasFileName)
                return descending ? a.second->hasFileName : b.second->hasFileName;
            const int c = QString::compare(a.first, b.first, Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            m_sorted[i] = keyed[i].second;
    } else {
        const int column = m_sortColumn;
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // The rows were gathered in table order, so a stable sort keeps it for equal keys.
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](const ListRow *a, const ListRow *b) {
            const int c = compareRows(a, b, column);
            return descending ? c > 0 : c < 0;
        });
    }
}

int GridDataController::sortedPositionFor(const ListRow *row) const
{
    // The order is total, so while no key has changed, lower_bound lands on the row itself.
    const auto it = std::lower_bound(
            m_sorted.begin(), m_sorted.end(), row,
            [this](const ListRow *a, const ListRow *b) { return a != b && lessInSortOrder(a, b); });
    if (it != m_sorted.end() && *it == row)
        return int(it - m_sorted.begin());
    // Fall back to a scan should the keys have changed under the sort.
    const auto found = std::find(m_sorted.begin(), m_sorted.end(), row);
    return found == m_sorted.end() ? -1 : int(found - m_sorted.begin());
}

void GridDataController::tableAboutToReset()
{
    Q_EMIT aboutToReset();
}

void GridDataController::tableReset()
{
    // The rebuild happens before reset is emitted, so views that reload find the new rows and
    // order.
    rebuild();
    Q_EMIT reset();
    notifySelection();
}

void GridDataController::tableRowsInserted(int index, int count)
{
    // New rows come in unselected.
    markAllSelected();
    RowSequence &rows = m_table->rowsForView();
    std::vector<ListRow *> accepted;
    accepted.reserve(size_t(count));
    for (int i = index; i < index + count; ++i) {
        ListRow *row = rows.at(i);
        // Cleared so that no leftover value on a new row can equal m_mark.
        row->selectionMark = 0;
        if (accepts(*row))
            accepted.push_back(row);
    }
    if (m_sortColumn >= 0) {
        // Each row goes to its own place in the sort order.
        for (ListRow *row : accepted) {
            // Each row's position is computed against the rows already placed, including those
            // placed earlier in this loop, and each is announced as a single-row insert with
            // setInView called between the two signals.
            const int position = int(std::upper_bound(m_sorted.begin(), m_sorted.end(), row,
                                                      [this](const ListRow *a, const ListRow *b) {
                                                          return lessInSortOrder(a, b);
                                                      })
                                     - m_sorted.begin());
            Q_EMIT rowsAboutToBeInserted(position, position);
            rows.setInView(row, true);
            m_sorted.insert(m_sorted.begin() + position, row);
            Q_EMIT rowsInserted(position, position);
        }
        return;
    }
    // In table order the rows that pass the filter lie side by side in the view, where the
    // first of them goes.
    if (accepted.empty())
        return;
    const int position = rows.inViewRank(accepted.front());
    // For example, if the first accepted row goes to position 4 and 3 rows are accepted, the
    // signals cover positions 4 to 6.
    const int last = position + int(accepted.size()) - 1;
    Q_EMIT rowsAboutToBeInserted(position, last);
    for (ListRow *row : accepted)
        rows.setInView(row, true);
    Q_EMIT rowsInserted(position, last);
}

ListRow *GridDataController::focusedRow() const
{
    // A row counts as focused only while the table is active and its current row is in view.
    ListRow *row = m_table->active() ? m_table->currentRow() : nullptr;
    return row && row->inView ? row : nullptr;
}

int GridDataController::focusedIndex() const
{
    return displayIndexOf(focusedRow());
}

void GridDataController::focusRow(ListRow *row)
{
    if (!row || !row->inView || row == m_table->currentRow())
        return;
    // The flag makes tableCurrentChanged, raised during setCurrentRow, skip its reselection. It is
    // cleared again before an exception is rethrown, and focusChanged is emitted once afterwards.
    m_focusFromView = true;
    try {
        m_table->setCurrentRow(row);
    } catch (...) {
        m_focusFromView = false;
        throw;
    }
    m_focusFromView = false;
    Q_EMIT focusChanged();
}

void GridDataController::tableCurrentChanged()
{
    if (m_focusFromView)
        return;
    // The table moved on its own (a walk, an insert): the grid focuses the row and selects
    // it alone, as a plain keyboard move does.
    if (ListRow *row = focusedRow())
        selectOnly(row);
    Q_EMIT focusChanged();
}

QList<ListRow *> GridDataController::selectedRows() const
{
    QList<ListRow *> result;
    // Rows come out in display order: from m_sorted while sorted, otherwise in table order.
    result.reserve(m_selectedCount);
    if (m_selectedCount == 0)
        return result;
    if (m_sortColumn >= 0) {
        for (ListRow *row : m_sorted)
            if (isSelected(row))
                result.append(row);
    } else {
        m_table->rows().forEach([&](ListRow *row) {
            if (row->inView && isSelected(row))
                result.append(row);
        });
    }
    return result;
}

void GridDataController::setSelected(ListRow *row, bool selected)
{
    // Does nothing for null, filtered-out or unchanged rows. markAllSelected runs first so that
    // per-row marks stand for the all-selected set before one row changes.
    if (!row || !row->inView || isSelected(row) == selected)
        return;
    markAllSelected();
    row->selectionMark = selected ? m_mark : 0;
    m_selectedCount += selected ? 1 : -1;
    m_selectionDirty = true;
    notifySelection();
}

void GridDataController::selectRange(int from, int to, bool clearFirst)
{
    // The ends are swapped and clamped; for example selectRange(5, 2, ...) selects rows 2 to 5. In
    // an empty view, to becomes -1 and the whole-view branch does nothing.
    if (from > to)
        std::swap(from, to);
    from = qMax(from, 0);
    to = qMin(to, rowCount() - 1);
    // The batch turns the many setSelected calls into at most one selectionChanged.
    beginSelectionBatch();
    if (clearFirst)
        clearMarks();
    if (from == 0 && to == rowCount() - 1) {
        // Every row in view: no need to mark them one by one.
        if (rowCount() > 0 && !m_allSelected) {
            m_allSelected = true;
            m_selectedCount = rowCount();
            m_selectionDirty = true;
        }
    } else {
        for (int i = from; i <= to; ++i)
            setSelected(rowAt(i), true);
    }
    endSelectionBatch();
}

void GridDataController::selectAll()
{
    if (rowCount() > 0)
        selectRange(0, rowCount() - 1, false);
}

void GridDataController::clearSelection()
{
    if (m_selectedCount == 0)
        return;
    clearMarks();
    notifySelection();
}

void GridDataController::selectOnly(ListRow *row)
{
    // Returns early when the row is already the only selected row, so nothing is emitted.
    if (m_selectedCount == 1 && isSelected(row))
        return;
    beginSelectionBatch();
    clearMarks();
    setSelected(row, true);
    endSelectionBatch();
}

void GridDataController::clearMarks()
{
    if (m_selectedCount == 0)
        return;
    // Advancing the mark makes every old mark stale at once, without visiting the rows.
    m_allSelected = false;
    nextMark();
    m_selectedCount = 0;
    m_selectionDirty = true;
}

void GridDataController::nextMark()
{
    // On wrap, every row's mark is reset to 0 and counting starts again at 1, so m_mark is never 0
    // and 0 always means unselected.
    if (++m_mark == 1u << ListRow::MarkBits) {
        // The marks wrapped: forget every old one so none can match again.
        m_table->rows().forEach([](ListRow *row) { row->selectionMark = 0; });
        m_mark = 1;
    }
}

void GridDataController::markAllSelected()
{
    if (!m_allSelected)
        return;
    m_allSelected = false;
    nextMark();
    // Puts the new mark on every row in view, which turns the flag into an explicit selection.
    m_table->rowsForView().forEachInView([this](ListRow *row) { row->selectionMark = m_mark; });
}

void GridDataController::endSelectionBatch()
{
    // Must be paired with beginSelectionBatch; only the outermost end notifies.
    if (--m_batchDepth == 0)
        notifySelection();
}

void GridDataController::notifySelection()
{
    // Nothing is emitted while a batch is open or when nothing has changed since the last
    // notification.
    if (m_batchDepth > 0 || !m_selectionDirty)
        return;
    m_selectionDirty = false;
    Q_EMIT selectionChanged();
}
