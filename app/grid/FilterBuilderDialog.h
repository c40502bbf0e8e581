// The grid's filter builder: edits the filter's root group of conditions (and nested groups),
// each a column, an operator and a value, joined by AND or OR.
//
// Every editor has an objectName, so that tests drive the dialog without exec():
//   group   "FilterBuilderRootGroup" / "FilterBuilderGroup", holding "FilterBuilderBoolOperator",
//           "FilterBuilderAddCondition", "FilterBuilderAddGroup", "FilterBuilderRemoveGroup"
//           (nested groups only) and "FilterBuilderItems", whose direct children are the
//           group's items in order;
//   item    "FilterBuilderCondition" with "FilterBuilderColumn", "FilterBuilderOperator",
//           "FilterBuilderValue", "FilterBuilderValue2" (second bound of between),
//           "FilterBuilderValueList" (one value a line) and "FilterBuilderRemoveCondition",
//           or a nested "FilterBuilderGroup";
//   buttons "FilterBuilderButtons" (OK, Cancel).
#pragma once

#include "filter/FilterCriteria.h"

#include <QDialog>

class FilterBuilderGroupEditor;
class QPushButton;

class FilterBuilderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FilterBuilderDialog(const FilterCriteria &criteria, QWidget *parent = nullptr);

    // The filter handed in until the user accepts, then the filter built: switched on when it
    // holds a condition, else cleared (no condition, off).
    FilterCriteria criteria() const { return m_criteria; }

    // True when every value can be used (Attributes values must be 32-bit integers, a list
    // needs a value); OK is enabled only then.
    bool isValid() const;

    // The operator as the builder names it, e.g. "is less than or equal to".
    static QString operatorText(FilterOperator op);
    static QString titleText() { return QStringLiteral("Filter Builder"); }

public Q_SLOTS:
    // Keeps the dialog open and focuses the first unusable value while the filter is invalid.
    void accept() override;

private:
    void updateOkButton();

    FilterCriteria m_criteria;
    FilterBuilderGroupEditor *m_root = nullptr;
    QPushButton *m_ok = nullptr;
};
