// Short ways to write filters in tests, and a comparison that prints both filters whole.
#pragma once

#include "filter/FilterCriteria.h"
#include "filter/FilterItem.h"

#include <QMetaType>
#include <QStringList>
#include <QTest>

namespace FilterMaking {

using Op = FilterOperator;

// Fields are set in the order column, operator, value, display text. The value and display text
// default to empty, so a test writes only what its comparison needs.
inline FilterCondition condition(FilterColumn column, Op op, const QVariant &value = {},
                                 const QString &displayText = {})
{
    return {column, op, value, displayText};
}

// Fixes the column to FileName; attr() below does the same for Attributes.
inline FilterCondition name(Op op, const QVariant &value = {}, const QString &displayText = {})
{
    return condition(FilterColumn::FileName, op, value, displayText);
}

inline FilterCondition attr(Op op, const QVariant &value = {}, const QString &displayText = {})
{
    return condition(FilterColumn::Attributes, op, value, displayText);
}

inline FilterGroup group(FilterBoolOperator boolOperator, std::initializer_list<FilterItem> items)
{
    // Items keep the order given, so a group built in a different order counts as a different
    // filter when compared.
    return {boolOperator, items};
}

inline FilterCriteria criteriaOf(std::initializer_list<FilterItem> items,
                                 FilterBoolOperator boolOperator = FilterBoolOperator::And,
                                 bool active = true)
{
    FilterCriteria criteria;
    // Fills the root in place, so everything else in the criteria stays as default construction
    // left it.
    criteria.root().boolOperator = boolOperator;
    criteria.root().items = items;
    criteria.setActive(active);
    return criteria;
}

inline FilterCriteria treeFilter(const QString &pattern, bool directoriesOnly)
{
    FilterCriteria criteria;
    // Apart from what setTreeViewFilter sets, the criteria keeps its defaults.
    criteria.setTreeViewFilter(pattern, directoriesOnly);
    return criteria;
}

// A list value (BETWEEN bounds, IN items).
inline QVariant values(const QVariantList &list)
{
    return QVariant(list);
}

// Everything a filter holds, values behind display texts included, for failure messages.
inline QString describe(const FilterGroup &group)
{
    QStringList parts;
    for (const FilterItem &item : group.items) {
        if (const FilterCondition *c = item.condition()) {
            // A list prints as "[a,b]" through toStringList. Any other value prints with its type
            // name, so the int 5 gives "5:int" and the string "5" gives "5:QString", and a
            // mismatch of type alone still shows in the message.
            QString value = c->value.typeId() == QMetaType::QVariantList
                    ? QLatin1Char('[') + c->value.toStringList().join(QLatin1Char(','))
                            + QLatin1Char(']')
                    : c->value.toString() + QLatin1Char(':') + QLatin1String(c->value.typeName());
            parts.append(filterColumnName(c->column) + QLatin1Char(' ') + filterOperatorText(c->op)
                         + QLatin1Char(' ') + value + QLatin1String(" {") + c->displayText
                         + QLatin1Char('}'));
        } else {
            // Nested groups are described recursively, giving text such as "AND(..., OR(...))".
            parts.append(describe(*item.group()));
        }
    }
    // Any operator other than And prints as "OR(".
    return QLatin1String(group.boolOperator == FilterBoolOperator::And ? "AND(" : "OR(")
            + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

inline QString describe(const FilterCriteria &criteria)
{
    // The active flag is appended so that two criteria differing only in being on or off still
    // print differently.
    return describe(criteria.root()) + QLatin1String(criteria.active() ? " on" : " off");
}

} // namespace FilterMaking

// Registering these types with QMetaType lets them be carried in QVariant, as QTest data columns
// need.
Q_DECLARE_METATYPE(FilterCondition)
Q_DECLARE_METATYPE(FilterCriteria)

#define COMPARE_CRITERIA(actual, expected)                                                         \
    QVERIFY2((actual) == (expected),                                                               \
             qPrintable(QStringLiteral("\n   Actual: %1\n Expected: %2")                           \
                                .arg(FilterMaking::describe(actual),                               \
                                     FilterMaking::describe(expected))))
