// The grid's filter builder: edits a group of filter conditions.
#pragma once

#include "filter/FilterCriteria.h"

#include <QDialog>

class FilterBuilderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FilterBuilderDialog(const FilterCriteria &criteria, QWidget *parent = nullptr);

    FilterCriteria criteria() const { return m_criteria; }

private:
    FilterCriteria m_criteria;
};
