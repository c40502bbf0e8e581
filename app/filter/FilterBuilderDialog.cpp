/*
 * Keeps a copy of the given criteria and returns it through criteria().
 */
#include "filter/FilterBuilderDialog.h"

FilterBuilderDialog::FilterBuilderDialog(const FilterCriteria &criteria, QWidget *parent)
    : QDialog(parent)
    , m_criteria(criteria)
{
    setObjectName(QStringLiteral("FilterBuilderDialog"));
}
