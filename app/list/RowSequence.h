// The rows of the list table in table order.
//
// New rows go in at the current row, again and again at the same place while a drop runs, so
// the rows are kept in a gap buffer whose gap moves only when the insertion point does. Beside
// it a bit per slot says whether the view shows the row there, and a Fenwick tree counts those
// rows by blocks of 64 slots, so that the position of a row in the view and the row at a view
// position are found in logarithmic time, without walking the table, for a few bytes a row.
#pragma once

#include "list/ListRow.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

class RowSequence
{
public:
    int size() const { return int(m_capacity - gapSize()); }
    bool isEmpty() const { return size() == 0; }

    ListRow *at(int index) const { return m_slots[slotOf(index)]; }
    int indexOf(const ListRow *row) const
    {
        return row->slot < m_gapBegin ? int(row->slot) : int(row->slot - gapSize());
    }

    // Takes the row in at the index; rows from there on move down by one.
    void insert(int index, ListRow *row);
    // Removes the rows for which drop(row) is true, keeping the others in order, and hands
    // each removed row to dispose(row). Linear in the number of rows.
    template<typename Drop, typename Dispose>
    void removeIf(Drop drop, Dispose dispose);
    // Forgets every row (handing each to dispose) and releases the storage.
    template<typename Dispose>
    void clear(Dispose dispose);

    // Rows that the view shows ("in view").
    int inViewCount() const { return m_inViewCount; }
    void setInView(ListRow *row, bool inView);
    // Decides anew for every row, in table order, whether the view shows it (decide(row)
    // answers), and counts them in the same pass.
    template<typename Decide>
    void decideInView(Decide decide);
    // Number of rows in view before the row in table order.
    int inViewRank(const ListRow *row) const { return prefix(row->slot); }
    // The k-th row in view in table order (0-based), k < inViewCount().
    ListRow *inViewAt(int k) const;
    // Counts the rows in view again, after they moved.
    void recount();

    template<typename F>
    void forEach(F f) const
    {
        for (quint32 s = 0; s < m_gapBegin; ++s)
            f(m_slots[s]);
        for (quint32 s = m_gapEnd; s < m_capacity; ++s)
            f(m_slots[s]);
    }

    // The rows in view in table order, found by their bits without reading the others.
    template<typename F>
    void forEachInView(F f) const
    {
        for (std::size_t block = 0; block < m_bits.size(); ++block) {
            for (quint64 bits = m_bits[block]; bits != 0; bits &= bits - 1)
                f(m_slots[block * BlockSlots + std::size_t(std::countr_zero(bits))]);
        }
    }

private:
    quint32 gapSize() const { return m_gapEnd - m_gapBegin; }
    quint32 slotOf(int index) const
    {
        return quint32(index) < m_gapBegin ? quint32(index) : quint32(index) + gapSize();
    }
    static constexpr quint32 BlockSlots = 64; // the bits of one word
    void moveGapTo(quint32 index);
    void renumber(); // every row's slot and bit, after the rows moved
    void grow();
    void setBit(quint32 slot, bool inView)
    {
        const quint64 bit = quint64(1) << (slot % BlockSlots);
        if (inView)
            m_bits[slot / BlockSlots] |= bit;
        else
            m_bits[slot / BlockSlots] &= ~bit;
    }
    void addAt(quint32 slot, int delta); // to the count of the slot's block
    void buildTree(); // from the counts of the blocks, in m_tree[block + 1]
    int prefix(quint32 slot) const; // rows in view in slots [0, slot)

    // The gap's slots are never read: left as allocated, a gap that is never filled costs no
    // memory page.
    std::unique_ptr<ListRow *[]> m_slots;
    quint32 m_capacity = 0; // slots, the gap's included
    quint32 m_gapBegin = 0;
    quint32 m_gapEnd = 0;
    // Whether the row in a slot is in view, a bit per slot; the gap's bits are clear.
    std::vector<quint64> m_bits;
    std::vector<int> m_tree; // Fenwick tree over the blocks of slots, 1-based
    int m_inViewCount = 0;
};

template<typename Decide>
void RowSequence::decideInView(Decide decide)
{
    const quint32 n = m_capacity;
    m_tree.assign(m_bits.size() + 1, 0);
    int counted = 0;
    for (quint32 block = 0; block < m_bits.size(); ++block) {
        quint64 bits = 0;
        const quint32 end = std::min(n, (block + 1) * BlockSlots);
        for (quint32 slot = block * BlockSlots; slot < end; ++slot) {
            if (slot >= m_gapBegin && slot < m_gapEnd)
                continue;
            ListRow *row = m_slots[slot];
            const bool inView = decide(row);
            row->inView = inView;
            bits |= quint64(inView) << (slot % BlockSlots);
        }
        m_bits[block] = bits;
        m_tree[block + 1] = std::popcount(bits);
        counted += m_tree[block + 1];
    }
    buildTree();
    m_inViewCount = counted;
}

template<typename Drop, typename Dispose>
void RowSequence::removeIf(Drop drop, Dispose dispose)
{
    auto kept = std::make_unique_for_overwrite<ListRow *[]>(std::size_t(size()));
    quint32 count = 0;
    forEach([&](ListRow *row) {
        if (drop(row))
            dispose(row);
        else
            kept[count++] = row;
    });
    m_slots = std::move(kept);
    m_capacity = m_gapBegin = m_gapEnd = count;
    renumber();
    recount();
}

template<typename Dispose>
void RowSequence::clear(Dispose dispose)
{
    forEach(dispose);
    m_slots.reset();
    m_capacity = 0;
    std::vector<int>().swap(m_tree);
    std::vector<quint64>().swap(m_bits);
    m_gapBegin = m_gapEnd = 0;
    m_inViewCount = 0;
}
