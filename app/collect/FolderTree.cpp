#include "collect/FolderTree.h"

#include <algorithm>
#include <bit>

namespace {

// Below this many children a node is searched by a scan (hashes first, so that texts are read
// only on a likely match); from here on through its index.
constexpr size_t kIndexFrom = 8;

constexpr char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// FNV-1a over the folded code units, then a finalizer so that the low bits, which pick the
// slot, depend on every unit. Fed unit by unit, so that the walk hashes a piece while it looks
// for the separator behind it.
struct FoldedHasher
{
    quint32 h = 2166136261u;

    void add(char16_t c)
    {
        h ^= foldAscii(c);
        h *= 16777619u;
    }
    quint32 result() const
    {
        quint32 r = h;
        r ^= r >> 16;
        r *= 0x85ebca6bu;
        r ^= r >> 13;
        r *= 0xc2b2ae35u;
        r ^= r >> 16;
        return r;
    }
};

quint32 foldedHash(QStringView text)
{
    FoldedHasher hasher;
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        hasher.add(units[i]);
    return hasher.result();
}

bool foldedEqual(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(pa[i]) != foldAscii(pb[i]))
            return false;
    }
    return true;
}

void indexInsert(std::vector<FolderNode *> &table, FolderNode *node, quint32 hash)
{
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    while (table[i])
        i = (i + 1) & mask;
    table[i] = node;
}

} // namespace

FolderTree::FolderTree(QChar separator, QObject *parent)
    : QObject(parent)
    , m_separator(separator)
    , m_style(separator == QLatin1Char('/') ? PathStyle::Posix : PathStyle::Windows)
{
    m_root.m_text = QStringLiteral("Tamberlink");
}

FolderTree::~FolderTree() = default;

QString FolderTree::PathPart(QStringView text, QStringView delimiter, int n, PathStyle style)
{
    if (style == PathStyle::Posix && n == 0 && !delimiter.isEmpty() && text.startsWith(delimiter))
        return delimiter.toString();

    qsizetype start = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype at = text.indexOf(delimiter, start);
        if (at < 0)
            return QString();
        start = at + delimiter.size();
    }
    const qsizetype at = text.indexOf(delimiter, start);
    if (at < 0)
        return QString();
    return text.sliced(start, at - start).toString();
}

FolderNode *FolderTree::findChild(const FolderNode *node, QStringView text, quint32 hash) const
{
    if (node->m_slots.empty()) {
        for (FolderNode *child : node->m_children) {
            ++m_childProbes;
            if (child->m_hash == hash && foldedEqual(child->m_text, text))
                return child;
        }
        return nullptr;
    }
    const size_t mask = node->m_slots.size() - 1;
    for (size_t i = hash & mask; FolderNode *child = node->m_slots[i]; i = (i + 1) & mask) {
        ++m_childProbes;
        if (child->m_hash == hash && foldedEqual(child->m_text, text))
            return child;
    }
    return nullptr;
}

FolderNode *FolderTree::appendChild(FolderNode *parent, QStringView text, quint32 hash)
{
    // Everything that can fail is done before the views hear of the node, so that a failure
    // leaves the tree as it was and no insertion is left half announced.
    FolderNode &node = m_pool.emplace_back();
    const size_t row = parent->m_children.size();
    try {
        node.m_text = text.toString();
        if (parent->m_children.capacity() == row)
            parent->m_children.reserve(std::max<size_t>(4, row * 2));
        const size_t count = row + 1;
        if (count >= kIndexFrom && parent->m_slots.size() < count * 2) {
            std::vector<FolderNode *> table(std::bit_ceil(count * 4), nullptr);
            for (FolderNode *child : parent->m_children)
                indexInsert(table, child, child->m_hash);
            parent->m_slots.swap(table);
        }
    } catch (...) {
        m_pool.pop_back();
        throw;
    }
    node.m_parent = parent;
    node.m_level = parent->m_level + 1;
    node.m_row = int(row);
    node.m_hash = hash;

    Q_EMIT nodeAboutToBeAdded(parent, int(row));
    parent->m_children.push_back(&node);
    if (!parent->m_slots.empty())
        indexInsert(parent->m_slots, &node, hash);
    Q_EMIT nodeAdded(&node);
    return &node;
}

void FolderTree::AddToTree(const QString &path)
{
    const QStringView text(path);
    const char16_t separator = m_separator.unicode();

    // The pieces that end inside the text this path shares with the previous one are the same
    // pieces, and nodes are only ever appended, so the walk can start below them.
    qsizetype shared = 0;
    if (!m_lastChain.empty()) {
        const auto [a, b] =
                std::mismatch(text.utf16(), text.utf16() + text.size(), m_lastPath.utf16(),
                              m_lastPath.utf16() + m_lastPath.size());
        shared = a - text.utf16();
        Q_UNUSED(b);
    }
    size_t depth = 0;
    while (depth < m_lastChain.size() && m_lastEnds[depth] < shared)
        ++depth;
    FolderNode *current = depth > 0 ? m_lastChain[depth - 1] : &m_root;
    qsizetype start = depth > 0 ? m_lastEnds[depth - 1] + 1 : 0;

    // Until the walk is done the remembered chain does not describe any path.
    m_lastPath.clear();
    m_lastChain.resize(depth);
    m_lastEnds.resize(depth);

    const auto step = [&](QStringView piece, quint32 hash, qsizetype end) {
        FolderNode *child = findChild(current, piece, hash);
        if (!child)
            child = appendChild(current, piece, hash);
        m_lastChain.push_back(child);
        m_lastEnds.push_back(end);
        current = child;
        start = end + 1;
    };

    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    if (depth == 0 && m_style == PathStyle::Posix && size > 0 && units[0] == separator)
        step(text.first(1), foldedHash(text.first(1)), 0);

    for (;;) {
        FoldedHasher hasher;
        qsizetype end = start;
        for (; end < size && units[end] != separator; ++end)
            hasher.add(units[end]);
        if (end == size || end == start) // no separator left, or an empty piece
            break;
        step(text.sliced(start, end - start), hasher.result(), end);
    }
    m_lastPath = path;
}

const FolderNode *FolderTree::FindChildAtLevel(const FolderNode *node, QStringView text,
                                               int level) const
{
    Q_ASSERT(!node || node->m_level == level);
    Q_UNUSED(level);
    if (!node)
        return nullptr;
    return findChild(node, text, foldedHash(text));
}

void FolderTree::forgetLastPath()
{
    m_lastPath.clear();
    m_lastChain.clear();
    m_lastEnds.clear();
}

void FolderTree::ClearTree()
{
    Q_EMIT aboutToClear();
    forgetLastPath();
    std::vector<FolderNode *>().swap(m_root.m_children);
    std::vector<FolderNode *>().swap(m_root.m_slots);
    m_pool.clear();
    m_pool.shrink_to_fit();
    Q_EMIT cleared();
}

QString FolderTree::nodePath(const FolderNode *node) const
{
    std::vector<const FolderNode *> chain;
    qsizetype length = 0;
    for (; node && node->m_parent; node = node->m_parent) {
        chain.push_back(node);
        length += node->m_text.size() + 1;
    }
    QString path;
    path.reserve(length);
    bool separate = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const FolderNode *piece = *it;
        if (separate)
            path.append(m_separator);
        path.append(piece->m_text);
        // Only the root piece can be "/" under Posix rules: no piece holds a separator.
        separate = !(m_style == PathStyle::Posix && piece->m_text.size() == 1
                     && piece->m_text.front() == m_separator);
    }
    return path;
}
