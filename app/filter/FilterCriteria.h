// The grid view's filter as data: groups of conditions on FileName and Attributes, joined by
// AND or OR, with the switch that turns the whole filter off while keeping its conditions.
// FilterEvaluator tests rows against it.
#pragma once

#include "filter/FilterGroup.h"

#include <QString>
#include <QVariant>

class FilterCriteria
{
public:
    // Display texts of the tree's folder filter.
    static QString treeViewFilterText() { return QStringLiteral("TreeViewFilter"); }
    static QString treeViewFilterAttribText() { return QStringLiteral("TreeViewFilterAttrib"); }
    // Attribute value of a folder without any other attribute bit.
    static constexpr qint32 PlainFolderAttributes = 16;

    // Off: every row passes, the conditions stay.
    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    const FilterGroup &root() const { return m_root; }
    FilterGroup &root() { return m_root; }

    bool isEmpty() const { return m_root.isEmpty(); }

    // Removes every condition and switches the filter off; the root joins with AND again.
    void clear();
    // Appends a condition to the root group.
    void addCondition(const FilterCondition &condition);
    // Removes every condition on the column, in nested groups too (groups left empty go).
    void removeConditions(FilterColumn column);
    // Removes every condition on the condition's column, then appends it to the root group.
    void replaceCondition(const FilterCondition &condition);

    // The folder filter of the tree: everything else removed, switched on, FileName LIKE value
    // ("TreeViewFilter") and, for folders only, Attributes = 16 ("TreeViewFilterAttrib"),
    // joined by AND. A null value is taken as the match-all pattern "%".
    void setTreeViewFilter(const QVariant &value, bool directoriesOnly);

    // The filter bar's text, e.g. "FileName LIKE TreeViewFilter AND Attributes =
    // TreeViewFilterAttrib"; empty when there is no condition.
    QString text() const;

    friend bool operator==(const FilterCriteria &, const FilterCriteria &) = default;

private:
    FilterGroup m_root;
    bool m_active = false;
};
