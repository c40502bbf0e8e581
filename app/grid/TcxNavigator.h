// The navigator bar cxNavigator1 under the grid: moves through the view's rows, inserts,
// deletes, posts and cancels, keeps a bookmark, and opens the filter builder.
#pragma once

#include <QList>
#include <QWidget>

class GridDialogs;
class GridView;
class QToolButton;

class TcxNavigator : public QWidget
{
    Q_OBJECT

public:
    // In the order of the bar; Append exists but is hidden.
    enum Button {
        First,
        PriorPage,
        Prior,
        Next,
        NextPage,
        Last,
        Insert,
        Append,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        SaveBookmark,
        GotoBookmark,
        Filter,
        ButtonCount
    };

    TcxNavigator(GridView *view, GridDialogs *dialogs, QWidget *parent = nullptr);

    QToolButton *button(Button which) const { return m_buttons.at(which); }
    // Runs a button's command as a click does (disabled buttons do nothing).
    void click(Button which);
    void updateButtons();

    static QString buttonName(Button which);
    static QString buttonHint(Button which);

Q_SIGNALS:
    void filterRequested();

private:
    void run(Button which);
    void goToBookmark();

    GridView *m_view;
    GridDialogs *m_dialogs;
    QList<QToolButton *> m_buttons;
    qint32 m_bookmark = 0; // RecId of the bookmarked row; 0 when none
    quint32 m_enabledMask = ~0u;
};
