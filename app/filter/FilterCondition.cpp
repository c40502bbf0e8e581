/*
 * Maps filter operators and columns to their test kinds and display names. It also converts
 * condition values to lists and numbers for the evaluator and the filter bar text. Each switch
 * ends with a fallback return, which is reached only for enum values outside the listed cases.
 */
#include "filter/FilterCondition.h"

#include <cmath>

FilterOperation filterOperationOf(FilterOperator op)
{
    switch (op) {
    // All order operators share the Compare test; the evaluator tells them apart by the operator
    // itself. NotEqual is Compare negated, the exact complement of Equal.
    case FilterOperator::Equal:
    case FilterOperator::Less:
    case FilterOperator::LessEqual:
    case FilterOperator::Greater:
    case FilterOperator::GreaterEqual:
        return {FilterTest::Compare, false};
    case FilterOperator::NotEqual:
        return {FilterTest::Compare, true};
    case FilterOperator::Like:
        return {FilterTest::Like, false};
    case FilterOperator::NotLike:
        return {FilterTest::Like, true};
    case FilterOperator::IsBlank:
        return {FilterTest::Blank, false};
    case FilterOperator::IsNotBlank:
        return {FilterTest::Blank, true};
    case FilterOperator::Between:
        return {FilterTest::Between, false};
    case FilterOperator::NotBetween:
        return {FilterTest::Between, true};
    case FilterOperator::InList:
        return {FilterTest::InList, false};
    case FilterOperator::NotInList:
        return {FilterTest::InList, true};
    }
    return {FilterTest::Compare, false};
}

// Only a QVariantList or a QStringList is split. Any other value, an invalid one included, becomes
// a list holding just that value, so BETWEEN with a single bound yields one item.
QVariantList filterValueList(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return value.toList();
    return {value};
}

std::optional<double> filterNumberOf(const QVariant &value)
{
    // An unset value, a value that does not convert and NaN all give no number. E.g. "16" gives
    // 16.0 and "abc" gives none.
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || std::isnan(number))
        return std::nullopt;
    return number;
}

QString filterColumnName(FilterColumn column)
{
    switch (column) {
    case FilterColumn::FileName:
        return QStringLiteral("FileName");
    case FilterColumn::Attributes:
        return QStringLiteral("Attributes");
    }
    // A column value outside the listed ones gets an empty name.
    return QString();
}

QString filterOperatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("=");
    case FilterOperator::NotEqual:
        return QStringLiteral("<>");
    case FilterOperator::Less:
        return QStringLiteral("<");
    case FilterOperator::LessEqual:
        return QStringLiteral("<=");
    case FilterOperator::Greater:
        return QStringLiteral(">");
    case FilterOperator::GreaterEqual:
        return QStringLiteral(">=");
    case FilterOperator::Like:
        return QStringLiteral("LIKE");
    case FilterOperator::NotLike:
        return QStringLiteral("NOT LIKE");
    case FilterOperator::IsBlank:
        return QStringLiteral("IS BLANK");
    case FilterOperator::IsNotBlank:
        return QStringLiteral("IS NOT BLANK");
    case FilterOperator::Between:
        return QStringLiteral("BETWEEN");
    case FilterOperator::NotBetween:
        return QStringLiteral("NOT BETWEEN");
    case FilterOperator::InList:
        return QStringLiteral("IN");
    case FilterOperator::NotInList:
        return QStringLiteral("NOT IN");
    }
    return QString();
}
