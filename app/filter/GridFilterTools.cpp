/*
 * Connects the filter bar, the navigator and the column header's funnel buttons to the grid
 * controller's filter. Every change works on a copy of the current filter and goes through apply,
 * which sets it on the controller. Edits from the dialog, the history list and the column popup
 * are also handed to the bar's remember; toggling and clearing are not. The controller's
 * filterChanged signal then runs filterChanged, which shows the filter in the bar and marks in the
 * header the columns an active filter uses. Each user-triggered slot runs inside Guard::guarded.
 */
#include "filter/GridFilterTools.h"

#include "filter/ColumnFilterHeader.h"
#include "filter/ColumnFilterPopup.h"
#include "filter/FilterBar.h"
#include "filter/FilterCriteria.h"
#include "list/GridDataController.h"
#include "list/GridView.h"
#include "list/TcxNavigator.h"
#include "list/TdxMemData.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"

#include <QSet>

namespace {

// Only the FileName and Attributes grid columns map to a filter column. Any other column gives
// nullopt, and showColumnFilter then opens no popup.
std::optional<FilterColumn> filterColumnOf(int column)
{
    switch (column) {
    case GridDataController::FileNameColumn:
        return FilterColumn::FileName;
    case GridDataController::AttributesColumn:
        return FilterColumn::Attributes;
    }
    return std::nullopt;
}

// Recurses through nested groups, so a condition at any depth marks its column. A condition not on
// FileName counts as Attributes, so the set holds at most these two columns.
void collectColumns(const FilterGroup &group, QSet<int> &columns)
{
    for (const FilterItem &item : group.items) {
        if (const FilterCondition *condition = item.condition())
            columns.insert(condition->column == FilterColumn::FileName ? int(GridDataController::FileNameColumn)
                                                                        : int(GridDataController::AttributesColumn));
        else
            collectColumns(*item.group(), columns);
    }
}

} // namespace

GridFilterTools::GridFilterTools(GridView *view, FilterBar *bar, TcxNavigator *navigator, Dialogs *dialogs,
                                 QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_bar(bar)
    , m_dialogs(dialogs)
{
    // Connected before the closing filterChanged call, so the header and bar follow every later
    // change, whatever its source.
    GridDataController *controller = view->controller();
    connect(controller, &GridDataController::filterChanged, this, &GridFilterTools::filterChanged);
    // Toggling changes only the active flag of a copy and passes remember false, so it adds
    // nothing to the bar's history.
    connect(bar, &FilterBar::activeToggled, this, [this](bool active) {
        Guard::guarded([&] {
            FilterCriteria criteria = m_view->controller()->filter();
            criteria.setActive(active);
            apply(criteria, false);
        });
    });
    connect(bar, &FilterBar::clearRequested, this, [this] {
        Guard::guarded([&] {
            FilterCriteria criteria = m_view->controller()->filter();
            criteria.clear();
            apply(criteria, false);
        });
    });
    connect(bar, &FilterBar::customizeRequested, this, [this] { Guard::guarded([&] { customize(); }); });
    // A filter picked from history is applied with remember true and so is handed to the bar's
    // remember again.
    connect(bar, &FilterBar::historyChosen, this,
            [this](const FilterCriteria &criteria) { Guard::guarded([&] { apply(criteria, true); }); });
    connect(navigator, &TcxNavigator::filterRequested, this, [this] { Guard::guarded([&] { customize(); }); });
    connect(view->header(), &ColumnFilterHeader::filterButtonClicked, this,
            [this](int column, QPoint globalPos) { Guard::guarded([&] { showColumnFilter(column, globalPos); }); });
    // Brings the bar and header in step with the filter the controller already holds when this
    // object is built.
    filterChanged();
}

void GridFilterTools::customize()
{
    FilterCriteria criteria = m_view->controller()->filter();
    // The dialog edits the local copy. apply runs only when editFilter returns true, so a refused
    // dialog leaves the controller's filter as it was.
    if (m_dialogs->editFilter(m_view->window(), criteria))
        apply(criteria, true);
}

void GridFilterTools::showColumnFilter(int column, const QPoint &globalPos)
{
    const std::optional<FilterColumn> filterColumn = filterColumnOf(column);
    if (!filterColumn)
        return;
    // The values of every entry, as the column shows them.
    QVariantList values;
    const TdxMemData *table = m_view->controller()->table();
    // One value per record in table order, duplicates kept for distinctColumnValues. A row without
    // the field gives a null QVariant rather than an empty text or zero.
    values.reserve(table->recordCount());
    table->rows().forEach([&](const ListRow *row) {
        if (*filterColumn == FilterColumn::FileName)
            values.append(row->hasFileName ? QVariant(TdxMemData::fileNameText(row)) : QVariant());
        else
            values.append(row->hasAttributes ? QVariant(row->attributes) : QVariant());
    });
    // The popup is parented to the view and deletes itself on close. The chosen lambda therefore
    // captures filterColumn by value, since it runs after this call has returned.
    auto *popup = new ColumnFilterPopup(*filterColumn, distinctColumnValues(*filterColumn, values), m_view);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &ColumnFilterPopup::chosen, this, [this, filterColumn](const ColumnFilterChoice &choice) {
        Guard::guarded([&] {
            // The Custom choice opens the full filter dialog instead of changing the filter
            // directly.
            if (choice.kind == ColumnFilterChoice::Custom) {
                customize();
                return;
            }
            // The filter is read again when the choice arrives rather than when the popup opened,
            // so a change made in between is kept.
            FilterCriteria criteria = m_view->controller()->filter();
            applyColumnFilterChoice(criteria, *filterColumn, choice);
            apply(criteria, true);
        });
    });
    // The popup is placed at globalPos and given the section's width.
    popup->popup(globalPos, m_view->header()->sectionSize(column));
}

void GridFilterTools::apply(const FilterCriteria &criteria, bool remember)
{
    m_view->controller()->setFilter(criteria);
    if (remember)
        m_bar->remember(criteria);
}

void GridFilterTools::filterChanged()
{
    const FilterCriteria &criteria = m_view->controller()->filter();
    m_bar->setCriteria(criteria);
    QSet<int> columns;
    // An inactive filter marks no column, so every funnel in the header draws unfilled.
    if (criteria.active())
        collectColumns(criteria.root(), columns);
    m_view->header()->setFilteredColumns(columns);
}
