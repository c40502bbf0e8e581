// A choice in the filter drop-down of a column header, and how it changes the filter.
#pragma once

#include "filter/FilterCriteria.h"

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class TdxMemData;

// What the user picked in a column's drop-down.
struct ColumnFilterChoice
{
    enum Kind { All, Custom, Blanks, NonBlanks, Value };

    Kind kind = All;
    QVariant value; // for Value only

    static ColumnFilterChoice valueChoice(const QVariant &value) { return {Value, value}; }

    friend bool operator==(const ColumnFilterChoice &, const ColumnFilterChoice &) = default;
};
Q_DECLARE_METATYPE(ColumnFilterChoice)

// Applies a choice to the filter for one column. All removes the column's conditions; Blanks,
// NonBlanks and Value replace them with one condition (IS BLANK, IS NOT BLANK, = value without a
// display text) and switch the filter on. The new condition always narrows what is in view: when
// the root group joins with OR, it is moved into a nested group and the root becomes
// "(old root) AND new condition". Custom changes nothing (the caller opens the builder).
void applyColumnFilterChoice(FilterCriteria &criteria, FilterColumn column,
                             const ColumnFilterChoice &choice);

// The distinct values of a column, ascending, without blanks (null or invalid values).
// FileName: texts, unique as written (case-sensitive, as the filter compares them) and ordered
// as the grid sorts the column (ignoring case; names that differ only in case in code-unit
// order). Attributes: 32-bit integers in numeric order; values that are not integers are left
// out. O(n log n).
QVariantList distinctColumnValues(FilterColumn column, const QVariantList &values);
QStringList distinctTexts(QStringList texts);
QList<qint32> distinctNumbers(QList<qint32> numbers);

// The value of every row of the table in a column, as the grid shows it (null for none).
QVariantList columnValues(const TdxMemData &table, FilterColumn column);
