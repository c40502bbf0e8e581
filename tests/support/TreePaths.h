// The folder tree as the paths of its nodes, for comparing one tree with another.
#pragma once

#include "collect/FolderTree.h"

#include <QStringList>

// Every node below the root by its path, depth first, children in their order.
inline QStringList treePaths(const FolderTree &tree)
{
    QStringList paths;
    const auto visit = [&](const auto &self, const FolderNode *node) -> void {
        for (int i = 0; i < node->childCount(); ++i) {
            paths.append(tree.nodePath(node->child(i)));
            self(self, node->child(i));
        }
    };
    visit(visit, tree.root());
    return paths;
}
