// The folder tree's view cxTreeView1, with the manners of a classic tree control: a click that
// hits no node leaves the selected node selected (once a node is selected, only another node
// takes its place), connecting lines in dots and boxed expand buttons whatever the style
// draws, and the whole text of a node that is cut as its tooltip. Its current node is current only
// while the tree has the focus, so that screen readers, which take the current node for the
// focused object, see one focused object in the window.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

class TcxTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TcxTreeView(QWidget *parent = nullptr);

    // Whether the node's text is not wholly visible in the view.
    bool isTextCut(const QModelIndex &index) const;

protected:
    QItemSelectionModel::SelectionFlags
    selectionCommand(const QModelIndex &index, const QEvent *event = nullptr) const override;
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The current node while the focus is elsewhere; it is current again when the focus returns.
    QPersistentModelIndex m_currentWhileAway;
};
