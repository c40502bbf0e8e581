// Conditions of the grid view's filter joined by AND or OR; groups nest.
#pragma once

#include "filter/FilterCondition.h"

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

// FilterItem holds a whole group, so it can only be defined after it; included here so that this
// header alone gives a group that can be copied and compared.
#include "filter/FilterItem.h"
