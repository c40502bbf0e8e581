// Storage for the rows of the list table: rows are made in blocks, so that a list of 100,000
// entries costs no allocation header per row and its rows lie side by side in memory, which
// keeps a pass over all of them (a filter, a select-all) in the processor's caches.
#pragma once

#include "list/ListRow.h"

#include <memory>
#include <vector>

class RowPool
{
public:
    // A fresh row, with every value empty.
    ListRow *take()
    {
        if (!m_free.empty()) {
            ListRow *row = m_free.back();
            m_free.pop_back();
            return row;
        }
        if (m_used == BlockSize || m_blocks.empty()) {
            m_blocks.push_back(std::make_unique<ListRow[]>(BlockSize));
            m_used = 0;
        }
        return &m_blocks.back()[m_used++];
    }

    // The row is no longer in the table; it is handed out again later.
    void give(ListRow *row)
    {
        *row = ListRow();
        m_free.push_back(row);
    }

    // Forgets every row at once.
    void clear()
    {
        m_blocks.clear();
        m_free.clear();
        m_used = 0;
    }

private:
    static constexpr size_t BlockSize = 4096;
    std::vector<std::unique_ptr<ListRow[]>> m_blocks;
    std::vector<ListRow *> m_free;
    size_t m_used = 0;
};
