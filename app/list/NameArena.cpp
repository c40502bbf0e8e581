#include "list/NameArena.h"

#include <algorithm>
#include <cstring>

QByteArray NameArena::store(QByteArrayView bytes)
{
    const qsizetype size = bytes.size() + 1;
    if (size > m_left) {
        // The rest of the block stays unused: a name is at most a path, far smaller.
        const qsizetype blockSize = std::max(size, BlockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(blockSize)));
        m_free = m_blocks.back().get();
        m_left = blockSize;
    }
    char *at = m_free;
    m_free += size;
    m_left -= size;
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.data(), size_t(bytes.size()));
    at[bytes.size()] = '\0';
    m_stored += size;
    return QByteArray::fromRawData(at, bytes.size());
}

void NameArena::clear()
{
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
    m_stored = 0;
}
