/*
 * Shows a FolderTree as a one-column item model whose only top-level row is the tree's root node.
 * Each index carries its node as its internal pointer and the node's row as its row, so index()
 * and parent() follow the nodes directly. The tree's append signals map one to one onto
 * beginInsertRows and endInsertRows. Its clear signals map onto one removal of all of the root's
 * children.
 */
#include "collect/FolderTreeModel.h"

#include "platform/PathText.h"

#include "collect/FolderTree.h"

FolderTreeModel::FolderTreeModel(FolderTree *tree, QObject *parent)
    : QAbstractItemModel(parent)
    , m_tree(tree)
{
    // Emitted before the child is pushed, so the parent's row count does not yet include it;
    // nodeAdded ends the insertion once it is in place.
    connect(m_tree, &FolderTree::nodeAboutToBeAdded, this,
            [this](const FolderNode *parentNode, int row) {
                beginInsertRows(indexFromNode(parentNode), row, row);
            });
    connect(m_tree, &FolderTree::nodeAdded, this, [this] { endInsertRows(); });
    connect(m_tree, &FolderTree::aboutToClear, this, &FolderTreeModel::treeAboutToClear);
    connect(m_tree, &FolderTree::cleared, this, &FolderTreeModel::treeCleared);
}

void FolderTreeModel::treeAboutToClear()
{
    const int count = m_tree->root()->childCount();
    // aboutToClear also comes when the root has no children; an empty range is never begun, so
    // treeCleared ends a removal only when one was begun.
    m_removing = count > 0;
    if (m_removing)
        beginRemoveRows(rootIndex(), 0, count - 1);
}

void FolderTreeModel::treeCleared()
{
    if (m_removing) {
        m_removing = false;
        endRemoveRows();
    }
}

const FolderNode *FolderTreeModel::nodeFromIndex(const QModelIndex &index) const
{
    // An index of another model would otherwise be read as a node pointer.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<const FolderNode *>(index.constInternalPointer());
}

QModelIndex FolderTreeModel::indexFromNode(const FolderNode *node) const
{
    if (!node)
        return {};
    return createIndex(node->row(), 0, node);
}

QModelIndex FolderTreeModel::rootIndex() const
{
    return indexFromNode(m_tree->root());
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The invisible top level holds exactly one row, 0, the root.
    if (!parent.isValid())
        return row == 0 ? rootIndex() : QModelIndex();
    const FolderNode *node = nodeFromIndex(parent);
    if (!node || parent.column() != 0 || row >= node->childCount())
        return {};
    return indexFromNode(node->child(row));
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const FolderNode *node = nodeFromIndex(child);
    return node ? indexFromNode(node->parent()) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    const FolderNode *node = nodeFromIndex(parent);
    return node ? node->childCount() : 0;
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const FolderNode *node = nodeFromIndex(index);
    if (!node || role != Qt::DisplayRole)
        return {};
    return PathText::forDisplay(node->text());
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QStringLiteral("Folders");
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
