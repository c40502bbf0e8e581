// One condition of the grid view's filter: a column, an operator and a value.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

enum class FilterColumn { FileName, Attributes };

enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,
    NotLike,
    IsBlank, // the row has no value
    IsNotBlank,
    Between, // value: a list of two bounds, both included
    NotBetween,
    InList, // value: a list of values (a single value counts as a list of one)
    NotInList,
};

enum class FilterBoolOperator { And, Or };

struct FilterCondition
{
    FilterColumn column = FilterColumn::FileName;
    FilterOperator op = FilterOperator::Equal;
    QVariant value;
    // Shown in the filter bar in place of the value when not empty.
    QString displayText;

    friend bool operator==(const FilterCondition &, const FilterCondition &) = default;
};

// What an operator tests; a negated operator is the exact complement of its positive one.
enum class FilterTest { Blank, Compare, Like, Between, InList };
struct FilterOperation
{
    FilterTest test;
    bool negated;
};
FilterOperation filterOperationOf(FilterOperator op);

// A condition's value as a list (the bounds of BETWEEN, the items of IN); a single value is a
// list of one.
QVariantList filterValueList(const QVariant &value);
// A condition's value as a number for Attributes; none for a value that is not a number.
std::optional<double> filterNumberOf(const QVariant &value);

QString filterOperatorText(FilterOperator op);
QString filterColumnName(FilterColumn column);
