/*
 * Tells whether a filter group holds any condition, and compares groups.
 */
#include "filter/FilterGroup.h"

#include "filter/FilterItem.h"

#include <algorithm>

bool FilterGroup::isEmpty() const
{
    // A condition makes the group non-empty; no items at all counts as empty.
    return std::all_of(items.begin(), items.end(), [](const FilterItem &item) {
        return item.group() && item.group()->isEmpty();
    });
}

bool operator==(const FilterGroup &a, const FilterGroup &b)
{
    return a.boolOperator == b.boolOperator && a.items == b.items;
}
