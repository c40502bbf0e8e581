// The grid's table view cxGrid1DBTableView1: rows of uniform height painted straight from the
// model, so that a view of 100,000 rows costs only the rows on screen, and an insert costs no
// layout of the others.
//
// Selection follows the data grid's rules: whole rows, several at once; a press on a row that
// is already selected keeps the selection (so that all of it can be dragged) and narrows it to
// that row only when the button is released without a drag.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

class GridDialogs;
class GridDataController;
class GridModel;
class ColumnFilterHeader;
class QHeaderView;
struct ListRow;

class GridView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    GridView(GridModel *model, GridDialogs *dialogs, QWidget *parent = nullptr);

    GridModel *model() const { return m_model; }
    GridDataController *controller() const;
    ColumnFilterHeader *header() const { return m_header; }

    int rowHeight() const { return m_rowHeight; }
    // Rows that fit wholly in the view, at least 1: the step of Page Up and Page Down.
    int pageRowCount() const;
    int topRow() const;
    // Display row under a point of the viewport, or -1.
    int rowAt(const QPoint &viewportPos) const;
    QRect rowRect(int displayRow) const; // in viewport coordinates
    // The text a cell shows, with the room it has: paths too long for their column lose their
    // middle, so that the start and the name stay; a cut cell shows its whole text as tooltip.
    QRect cellTextRect(int displayRow, int column) const;
    QString cellText(int displayRow, int column) const;
    bool isCellTextCut(int displayRow, int column) const;
    void scrollToRow(int displayRow);
    // Focuses the row in view and selects it alone, as a plain arrow key does; the row is
    // clamped to the rows in view.
    void focusDisplayRow(int displayRow) { moveFocusTo(displayRow, Qt::NoModifier); }

    // The grid's own delete command (Del, Ctrl+Del): asks, then deletes.
    void deleteSelection();
    // The grid's insert command (Ins): an empty row above the focused row.
    void insertRow();
    // A drag of the selection has started: the pending narrowing of the press is dropped.
    void cancelPendingClick();

    // The column the keys act on (a logical index; FileName at first): Left and Right move it
    // among the shown columns, F4 and Alt+Down open its filter drop-down. Once one of these keys
    // was used, the header marks it while the grid has the focus, until the next mouse press.
    int keyColumn() const { return m_keyColumn; }
    void setKeyColumn(int column);
    // Sorts the view by a column, as a click on its header does; clearSort() drops the sort,
    // as a Ctrl+click does.
    void sortByColumn(int column, Qt::SortOrder order);
    void clearSort();

    static QString noDataText() { return QStringLiteral("<No data to display>"); }
    static QString confirmCaption() { return QStringLiteral("Confirm"); }
    static QString deleteRecordText() { return QStringLiteral("Delete record?"); }
    static QString deleteSelectedText() { return QStringLiteral("Delete all selected records?"); }

Q_SIGNALS:
    // The mouse over the whole view (rows, column header, the space below the rows), in the
    // view's own coordinates, for the window's handlers: every press, and every move while a
    // button is down. They come after the view has handled the event itself.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    // The view's context menu is asked for, at a point of the screen: by the right button (at
    // the pointer, after the press has been handled), or by the Menu key or Shift+F10 (below
    // the focused row).
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void moveKeyColumn(int step);
    void markKeyColumn();
    void hideKeyColumn();
    // Where a context menu asked for from the keyboard opens: below the focused row where it is
    // in sight, else at the top of the rows.
    QPoint keyboardMenuPoint() const;
    void updateGeometries();
    void updateScrollBar();
    void fitColumns();
    void sectionClicked(int section);
    void moveFocusTo(int displayRow, Qt::KeyboardModifiers modifiers);
    void pressOnRow(int displayRow, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void focusChanged();
    void scheduleSync();
    void sync();

    GridModel *m_model;
    GridDialogs *m_dialogs;
    ColumnFilterHeader *m_header;
    int m_rowHeight = 17;
    int m_anchor = -1; // display row where a Shift range starts
    ListRow *m_pendingRow = nullptr; // pressed selected row, narrowed or toggled on release
    bool m_pendingToggle = false;
    bool m_fitting = false;
    bool m_columnsSized = false;
    bool m_syncPending = false;
    bool m_scrollToFocus = false;
    bool m_announceFocus = false; // the focused row changed since the last pass
    bool m_headerEdgePressed = false; // the header's last press took a column's edge
    int m_keyColumn = 1; // FileName
    bool m_keyColumnInUse = false; // the header marks the key column
};
