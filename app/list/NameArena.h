// Storage for the rows' FileNames: the bytes of every name one after another in large blocks,
// each followed by a NUL, instead of a heap block per name. A list of 100,000 entries then
// costs no allocation header per name, and its names lie side by side in memory in the order
// they came, which keeps a pass over all of them (a filter, an export) in the processor's
// caches.
//
// A stored name is handed out as a StoredName over the block's bytes, which must not outlive
// the arena's clear(). Where a copy is kept (a rename that runs while the user may clear the
// list), it is made a deep one.
#pragma once

#include "list/StoredName.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

class NameArena
{
public:
    StoredName store(QByteArrayView bytes);
    // What a name takes of a block: its length, its bytes and the NUL after them.
    static qsizetype footprint(qsizetype size) { return qsizetype(sizeof(quint32)) + size + 1; }
    // Forgets every name at once.
    void clear();

    // Bytes taken by names stored since the last clear(), lengths and NULs included.
    qsizetype storedBytes() const { return m_stored; }

private:
    static constexpr qsizetype BlockSize = 256 * 1024;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_free = nullptr;
    qsizetype m_left = 0;
    qsizetype m_stored = 0;
};
