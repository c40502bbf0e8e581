// Binds the grid's own filter tools to the view's filter: the filter bar under the rows, the
// filter buttons in the column headers, and the filter builder (from the bar and from the
// navigator). What the user sets here stays until the window sets a filter of its own.
#pragma once

#include <QObject>

class GridDialogs;
class FilterBar;
class FilterCriteria;
class GridView;
class TcxNavigator;

class GridFilterTools : public QObject
{
    Q_OBJECT

public:
    GridFilterTools(GridView *view, FilterBar *bar, TcxNavigator *navigator, GridDialogs *dialogs,
                    QObject *parent = nullptr);

    // The builder over the current filter; a filter built there is applied and remembered.
    void customize();
    // The drop-down of a column's header button.
    void showColumnFilter(int column, const QPoint &globalPos);

private:
    void apply(const FilterCriteria &criteria, bool remember);
    void filterChanged();

    GridView *m_view;
    FilterBar *m_bar;
    GridDialogs *m_dialogs;
};
