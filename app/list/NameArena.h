// Storage for the rows' FileNames: the bytes of every name one after another in large blocks,
// each followed by a NUL, instead of a heap block per name. A list of 100,000 entries then
// costs no allocation header per name, and its names lie side by side in memory in the order
// they came, which keeps a pass over all of them (a filter, an export) in the processor's
// caches.
//
// A stored name is handed out as a QByteArray over the block's bytes: copies of it share those
// bytes and must not outlive the arena's clear(). Where a copy is kept (a rename that runs
// while the user may clear the list), it is made a deep one.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

class NameArena
{
public:
    QByteArray store(QByteArrayView bytes);
    // Forgets every name at once.
    void clear();

    // Bytes taken by names stored since the last clear(), NULs included.
    qsizetype storedBytes() const { return m_stored; }

private:
    static constexpr qsizetype BlockSize = 256 * 1024;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_free = nullptr;
    qsizetype m_left = 0;
    qsizetype m_stored = 0;
};
