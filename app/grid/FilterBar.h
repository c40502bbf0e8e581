// The strip under the grid's rows that shows the filter in force: a check box that switches it
// off and on, a close button that removes every condition, the conditions as text, the filters
// built earlier, and "Customize..." for the filter builder. It only shows and asks; the window
// changes the filter and hands the result back through setCriteria.
#pragma once

#include "filter/FilterCriteria.h"

#include <QFrame>
#include <QList>

class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

class FilterBar : public QFrame
{
    Q_OBJECT

public:
    // Earlier filters kept in the drop-down.
    static constexpr int MaxHistory = 10;

    explicit FilterBar(QWidget *parent = nullptr);

    // Shows the filter: the bar is visible exactly while it holds a condition. Cheap enough for
    // every filter change.
    void setCriteria(const FilterCriteria &criteria);

    // Records a filter the user built (builder, column drop-downs) at the top of the drop-down.
    // An equal filter already listed moves up instead of appearing twice; filters without a
    // condition are not recorded. History entries are kept switched on.
    void remember(const FilterCriteria &criteria);
    // Most recent first.
    const QList<FilterCriteria> &history() const { return m_history; }

    static QString customizeText() { return QStringLiteral("Customize..."); }

Q_SIGNALS:
    // The user switched the filter off or on with the check box (never sent by setCriteria).
    void activeToggled(bool active);
    void clearRequested();
    void customizeRequested();
    void historyChosen(const FilterCriteria &criteria);

private:
    void rebuildHistoryMenu();

    QToolButton *m_close;
    QCheckBox *m_active;
    QLabel *m_text;
    QToolButton *m_historyButton;
    QMenu *m_historyMenu;
    QToolButton *m_customize;
    QList<FilterCriteria> m_history;
};
