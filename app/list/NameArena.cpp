/*
 * Copies each name into the current block behind its 4-byte length and ahead of a NUL, opening a
 * new block when the rest of the block cannot take it; clear() drops every block at once.
 */
#include "list/NameArena.h"

#include <algorithm>
#include <cstring>

StoredName NameArena::store(QByteArrayView bytes)
{
    const quint32 length = quint32(bytes.size());
    Q_ASSERT(qsizetype(length) == bytes.size());
    // A 10-byte name takes 4 + 10 + 1 = 15 bytes.
    const qsizetype size = footprint(bytes.size());
    if (size > m_left) {
        // The rest of the block stays unused: a name is at most a path, far smaller.
        const qsizetype blockSize = std::max(size, BlockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(blockSize)));
        m_free = m_blocks.back().get();
        m_left = blockSize;
    }
    // StoredName::size() reads this length back from the 4 bytes before the pointer it is given.
    std::memcpy(m_free, &length, sizeof(length));
    char *at = m_free + sizeof(length);
    m_free += size;
    m_left -= size;
    // An empty view may hold no data pointer to copy from.
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.data(), size_t(bytes.size()));
    at[bytes.size()] = '\0';
    m_stored += size;
    return StoredName(at);
}

void NameArena::clear()
{
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
    m_stored = 0;
}
