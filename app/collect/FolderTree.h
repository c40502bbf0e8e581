// The folder tree: the folders of every collected path, merged under one root node.
//
// Built from path text alone. A path contributes the pieces in front of its separators, down
// to the first empty piece; pieces match existing nodes with only a-z/A-Z folded, and a node
// keeps the spelling of the first path that made it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

class FolderNode
{
public:
    const QString &text() const { return m_text; }
    const FolderNode *parent() const { return m_parent; }
    // Number of ancestors: the root is 0.
    int level() const { return m_level; }
    // Position among the parent's children; never changes, children are only appended.
    int row() const { return m_row; }
    int childCount() const { return int(m_children.size()); }
    const FolderNode *child(int row) const { return m_children[size_t(row)]; }

private:
    friend class FolderTree;

    QString m_text;
    FolderNode *m_parent = nullptr;
    int m_level = 0;
    int m_row = 0;
    quint32 m_hash = 0; // of the text with a-z folded
    std::vector<FolderNode *> m_children;
    // Open-addressing index over the children, kept once there are enough of them that a
    // scan would cost more than a probe; empty below that.
    std::vector<FolderNode *> m_slots;
};

class FolderTree : public QObject
{
    Q_OBJECT

public:
    // Windows: piece 0 is whatever stands before the first separator. Posix: a path that
    // starts with the separator has the separator itself ("/") as piece 0.
    enum class PathStyle { Windows, Posix };

    static constexpr QChar nativeSeparator() { return QLatin1Char('/'); }

    // '/' takes the Posix rules, any other separator the Windows ones.
    explicit FolderTree(QChar separator, QObject *parent = nullptr);
    ~FolderTree() override;

    QChar separator() const { return m_separator; }
    PathStyle style() const { return m_style; }

    const FolderNode *root() const { return &m_root; }
    // Nodes below the root.
    qsizetype nodeCount() const { return qsizetype(m_pool.size()); }

    // Piece n of text: the text in front of the (n+1)-th delimiter, after the n-th one. Empty
    // when that delimiter is missing (the name after the last delimiter is never a piece), or
    // when n lies beyond the last delimiter.
    static QString PathPart(QStringView text, QStringView delimiter, int n,
                            PathStyle style = PathStyle::Windows);

    // Adds the folder pieces of path below the root, reusing the nodes that exist.
    void AddToTree(const QString &path);
    // The child of node whose text equals text with a-z and A-Z taken as equal, or null.
    // level must be the level of node.
    const FolderNode *FindChildAtLevel(const FolderNode *node, QStringView text, int level) const;
    // Removes every node below the root.
    void ClearTree();

    // The texts below the root from the top down, joined by the separator; no separator
    // follows the Posix root piece "/". The root and null give the empty path.
    QString nodePath(const FolderNode *node) const;

    // Children looked at by lookups so far. Tests read it to check that intake stays linear
    // however many subfolders one folder has.
    quint64 childProbeCount() const { return m_childProbes; }

Q_SIGNALS:
    // A node is about to be appended to parent at row; nodeAdded follows once it is in place.
    void nodeAboutToBeAdded(const FolderNode *parent, int row);
    void nodeAdded(const FolderNode *node);
    // Emitted around ClearTree, also when there is nothing below the root.
    void aboutToClear();
    void cleared();

private:
    FolderNode *findChild(const FolderNode *node, QStringView text, quint32 hash) const;
    FolderNode *appendChild(FolderNode *parent, QStringView text, quint32 hash);
    void forgetLastPath();

    QChar m_separator;
    PathStyle m_style;
    FolderNode m_root;
    // Owns every node below the root; a deque keeps them in place and frees them without
    // recursion, however deep a path went.
    std::deque<FolderNode> m_pool;
    mutable quint64 m_childProbes = 0;

    // The previous path and the nodes of its pieces, with the position of the separator that
    // ends each piece. The next path reuses the pieces that lie in the text both share.
    QString m_lastPath;
    std::vector<FolderNode *> m_lastChain;
    std::vector<qsizetype> m_lastEnds;
};
