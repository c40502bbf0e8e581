/*
 * Edits the criteria's tree of conditions and renders it as the filter bar's text.
 * removeConditions prunes a column's conditions from the whole tree, and addCondition appends to
 * the root. text walks the tree through groupText and conditionText and quotes values as SQL-like
 * literals.
 */
#include "filter/FilterCriteria.h"

#include "filter/FilterItem.h"

#include <QStringList>

#include <algorithm>

namespace {

QString quoted(const QString &text)
{
    // Single quotes are doubled inside the literal, e.g. it's becomes 'it''s'.
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString valueText(FilterColumn column, const QVariant &value)
{
    // Only Attributes values that read as a number stay unquoted. FileName values, e.g. 16, are
    // quoted, and so are Attributes values that are not numbers.
    if (column == FilterColumn::Attributes && filterNumberOf(value))
        return value.toString();
    return quoted(value.toString());
}

QString conditionText(const FilterCondition &condition)
{
    QString text = filterColumnName(condition.column) + QLatin1Char(' ')
            + filterOperatorText(condition.op);
    const FilterTest test = filterOperationOf(condition.op).test;
    if (test == FilterTest::Blank)
        return text;
    text += QLatin1Char(' ');
    // A display text such as TreeViewFilter replaces the whole value, including BETWEEN bounds and
    // IN lists.
    if (!condition.displayText.isEmpty())
        return text + condition.displayText;
    if (test == FilterTest::Between) {
        // A missing bound reads as an invalid value and prints as ''.
        const QVariantList bounds = filterValueList(condition.value);
        return text + valueText(condition.column, bounds.value(0)) + QLatin1String(" AND ")
                + valueText(condition.column, bounds.value(1));
    }
    if (test == FilterTest::InList) {
        QStringList parts;
        for (const QVariant &item : filterValueList(condition.value))
            parts.append(valueText(condition.column, item));
        return text + QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    return text + valueText(condition.column, condition.value);
}

QString groupText(const FilterGroup &group, bool nested)
{
    QStringList parts;
    for (const FilterItem &item : group.items) {
        if (const FilterCondition *condition = item.condition())
            parts.append(conditionText(*condition));
        else if (!item.group()->isEmpty())
            parts.append(groupText(*item.group(), true));
    }
    const QString joined =
            parts.join(group.boolOperator == FilterBoolOperator::And ? QLatin1String(" AND ")
                                                                     : QLatin1String(" OR "));
    // Only nested groups of two or more parts get parentheses. The root and single-part groups
    // print bare, and empty nested groups were already skipped above.
    if (nested && parts.size() > 1)
        return QLatin1Char('(') + joined + QLatin1Char(')');
    return joined;
}

void removeFromGroup(FilterGroup &group, FilterColumn column)
{
    auto &items = group.items;
    // The predicate recurses before it decides, so nested groups are pruned first and dropped once
    // they are empty. Groups that were empty beforehand are dropped too.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [column](FilterItem &item) {
                                   if (const FilterCondition *condition = item.condition())
                                       return condition->column == column;
                                   removeFromGroup(*item.group(), column);
                                   return item.group()->isEmpty();
                               }),
                items.end());
}

} // namespace

void FilterCriteria::clear()
{
    m_root = FilterGroup();
    m_active = false;
}

void FilterCriteria::addCondition(const FilterCondition &condition)
{
    m_root.items.emplace_back(condition);
}

void FilterCriteria::removeConditions(FilterColumn column)
{
    removeFromGroup(m_root, column);
}

void FilterCriteria::replaceCondition(const FilterCondition &condition)
{
    removeConditions(condition.column);
    addCondition(condition);
}

void FilterCriteria::setTreeViewFilter(const QVariant &value, bool directoriesOnly)
{
    clear();
    m_active = true;
    // Every folder pattern ends in "%"; only a value that was never set comes here empty.
    const QVariant pattern = value.toString().isEmpty() ? QVariant(QStringLiteral("%")) : value;
    replaceCondition({FilterColumn::FileName, FilterOperator::Like, pattern, treeViewFilterText()});
    if (directoriesOnly) {
        // Replacing on Attributes leaves the FileName condition in place, so the fresh root holds
        // both conditions.
        replaceCondition({FilterColumn::Attributes, FilterOperator::Equal,
                          QVariant(PlainFolderAttributes), treeViewFilterAttribText()});
    }
}

QString FilterCriteria::text() const
{
    return groupText(m_root, false);
}
