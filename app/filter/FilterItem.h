// One item of a filter group: a condition or a nested group.
#pragma once

#include "filter/FilterCondition.h"
#include "filter/FilterGroup.h"

#include <variant>

class FilterItem : public std::variant<FilterCondition, FilterGroup>
{
public:
    using std::variant<FilterCondition, FilterGroup>::variant;

    const FilterCondition *condition() const { return std::get_if<FilterCondition>(this); }
    const FilterGroup *group() const { return std::get_if<FilterGroup>(this); }
    FilterCondition *condition() { return std::get_if<FilterCondition>(this); }
    FilterGroup *group() { return std::get_if<FilterGroup>(this); }
};
