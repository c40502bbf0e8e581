// Conditions of the grid view's filter joined by AND or OR; groups nest.
#pragma once

#include "filter/FilterCondition.h"

#include <variant>
#include <vector>

class FilterItem;

struct FilterGroup
{
    FilterBoolOperator boolOperator = FilterBoolOperator::And;
    std::vector<FilterItem> items;

    // True when the group holds no condition, also through nested groups.
    bool isEmpty() const;

    friend bool operator==(const FilterGroup &, const FilterGroup &);
};

// A condition or a nested group.
class FilterItem : public std::variant<FilterCondition, FilterGroup>
{
public:
    using std::variant<FilterCondition, FilterGroup>::variant;

    const FilterCondition *condition() const { return std::get_if<FilterCondition>(this); }
    const FilterGroup *group() const { return std::get_if<FilterGroup>(this); }
    FilterCondition *condition() { return std::get_if<FilterCondition>(this); }
    FilterGroup *group() { return std::get_if<FilterGroup>(this); }
};
