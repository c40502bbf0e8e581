// The folder tree as an item model for cxTreeView1: one column headed "Folders", read-only, the
// root "Tamberlink" as the only top-level row, children in the order they were added.
#pragma once

#include <QAbstractItemModel>

class FolderNode;
class FolderTree;

class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The tree must outlive the model.
    explicit FolderTreeModel(FolderTree *tree, QObject *parent = nullptr);

    // Null for an invalid index or one of another model.
    const FolderNode *nodeFromIndex(const QModelIndex &index) const;
    // Invalid for null.
    QModelIndex indexFromNode(const FolderNode *node) const;
    QModelIndex rootIndex() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The column's heading: the view hides it, but screen readers name the column by it.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void treeAboutToClear();
    void treeCleared();

    FolderTree *m_tree;
    bool m_removing = false;
};
