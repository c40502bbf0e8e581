/*
 * Binds the filter bar, the navigator's filter command and the header's column buttons to the
 * controller's filter. Each user action copies the controller's current criteria, changes the
 * copy, and passes it to apply, which sets it on the controller and, for the builder, history and
 * column choices, also adds it to the bar's history. The controller's filterChanged comes back
 * through filterChanged, which refreshes the bar and marks the header columns that an active
 * filter uses. Every handler is connected through connectGuarded with the dialogs.
 */
#include "grid/GridFilterTools.h"

#include "filter/FilterCriteria.h"
#include "filter/FilterItem.h"
#include "grid/ColumnFilterHeader.h"
#include "grid/ColumnFilterPopup.h"
#include "grid/FilterBar.h"
#include "grid/GridDataController.h"
#include "grid/GridDialogs.h"
#include "grid/GridView.h"
#include "grid/GuardedConnect.h"
#include "grid/TcxNavigator.h"
#include "list/TdxMemData.h"

#include <QSet>

namespace {

// Walks the condition tree depth first: an item is either a condition, whose filter column maps to
// a grid column, or a nested group to recurse into. The QSet drops duplicates, so a column used by
// two conditions is marked once.
void collectColumns(const FilterGroup &group, QSet<int> &columns)
{
    for (const FilterItem &item : group.items) {
        if (const FilterCondition *condition = item.condition())
            columns.insert(GridDataController::columnOf(condition->column));
        else
            collectColumns(*item.group(), columns);
    }
}

} // namespace

GridFilterTools::GridFilterTools(GridView *view, FilterBar *bar, TcxNavigator *navigator,
                                 GridDialogs *dialogs, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_bar(bar)
    , m_dialogs(dialogs)
{
    GridDataController *controller = view->controller();
    connect(controller, &GridDataController::filterChanged, this, &GridFilterTools::filterChanged);
    // Toggling and clearing pass false to apply, so they change the view's filter without adding
    // an entry to the bar's history.
    connectGuarded(bar, &FilterBar::activeToggled, this, dialogs, [this](bool active) {
        FilterCriteria criteria = m_view->controller()->filter();
        criteria.setActive(active);
        apply(criteria, false);
    });
    connectGuarded(bar, &FilterBar::clearRequested, this, dialogs, [this] {
        FilterCriteria criteria = m_view->controller()->filter();
        criteria.clear();
        apply(criteria, false);
    });
    // The bar's customize button and the navigator's filter command both open the same builder.
    connectGuarded(bar, &FilterBar::customizeRequested, this, dialogs, &GridFilterTools::customize);
    connectGuarded(bar, &FilterBar::historyChosen, this, dialogs,
                   [this](const FilterCriteria &criteria) { apply(criteria, true); });
    connectGuarded(navigator, &TcxNavigator::filterRequested, this, dialogs,
                   &GridFilterTools::customize);
    connectGuarded(view->header(), &ColumnFilterHeader::filterButtonClicked, this, dialogs,
                   &GridFilterTools::showColumnFilter);
    // Run once here so the bar and the header marks match a filter the controller already had
    // before these tools were built.
    filterChanged();
}

void GridFilterTools::customize()
{
    // The builder edits a copy; on cancel the copy is dropped and the controller's filter stays as
    // it was.
    FilterCriteria criteria = m_view->controller()->filter();
    if (m_dialogs->editFilter(m_view->window(), criteria))
        apply(criteria, true);
}

void GridFilterTools::showColumnFilter(int column, const QPoint &globalPos)
{
    // RecId has no filter column, so its header button opens nothing.
    const std::optional<FilterColumn> filterColumn = GridDataController::filterColumnOf(column);
    if (!filterColumn)
        return;
    // The popup's choices are the distinct values of this column, read from the table.
    const QVariantList values = columnValues(*m_view->controller()->table(), *filterColumn);
    auto *popup = new ColumnFilterPopup(*filterColumn, distinctColumnValues(*filterColumn, values),
                                        m_view);
    // The popup frees itself when closed; filterColumn is captured by value because the lambda
    // runs after this method has returned.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connectGuarded(popup, &ColumnFilterPopup::chosen, this, m_dialogs,
                   [this, filterColumn](const ColumnFilterChoice &choice) {
                       // The popup's Custom choice opens the full builder instead of changing the
                       // criteria directly.
                       if (choice.kind == ColumnFilterChoice::Custom) {
                           customize();
                           return;
                       }
                       FilterCriteria criteria = m_view->controller()->filter();
                       applyColumnFilterChoice(criteria, *filterColumn, choice);
                       apply(criteria, true);
                   });
    popup->popup(globalPos, m_view->header()->sectionSize(column));
}

void GridFilterTools::apply(const FilterCriteria &criteria, bool remember)
{
    // Only the controller changes here; the bar's criteria and the header marks are updated in
    // filterChanged.
    m_view->controller()->setFilter(criteria);
    if (remember)
        m_bar->remember(criteria);
}

void GridFilterTools::filterChanged()
{
    const FilterCriteria &criteria = m_view->controller()->filter();
    m_bar->setCriteria(criteria);
    QSet<int> columns;
    // An inactive filter marks no columns, even if it still holds conditions; the empty set then
    // clears every mark.
    if (criteria.active())
        collectColumns(criteria.root(), columns);
    m_view->header()->setFilteredColumns(columns);
}
