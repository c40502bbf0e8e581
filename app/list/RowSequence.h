// The rows of the list table in table order.
//
// New rows go in at the current row, again and again at the same place while a drop runs, so
// the rows are kept in a gap buffer whose gap moves only when the insertion point does. Beside
// it a Fenwick tree counts the rows the view shows, so that the position of a row in the view
// and the row at a view position are found in logarithmic time, without walking the table.
#pragma once

#include "list/ListRow.h"

#include <vector>

class RowSequence
{
public:
    int size() const { return int(m_slots.size() - gapSize()); }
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
        for (quint32 s = m_gapEnd; s < m_slots.size(); ++s)
            f(m_slots[s]);
    }

    // The rows in view in table order, found by their flags without reading the others.
    template<typename F>
    void forEachInView(F f) const
    {
        for (quint32 s = 0; s < m_gapBegin; ++s)
            if (m_inViewBySlot[s])
                f(m_slots[s]);
        for (quint32 s = m_gapEnd; s < m_slots.size(); ++s)
            if (m_inViewBySlot[s])
                f(m_slots[s]);
    }

private:
    quint32 gapSize() const { return m_gapEnd - m_gapBegin; }
    quint32 slotOf(int index) const
    {
        return quint32(index) < m_gapBegin ? quint32(index) : quint32(index) + gapSize();
    }
    void moveGapTo(quint32 index);
    void renumber(); // every row's slot, after the rows moved
    void grow();
    void addAt(quint32 slot, int delta);
    int prefix(quint32 slot) const; // rows in view in slots [0, slot)

    std::vector<ListRow *> m_slots; // capacity includes the gap
    quint32 m_gapBegin = 0;
    quint32 m_gapEnd = 0;
    std::vector<int> m_tree; // Fenwick tree over the slots, 1-based
    // The rows' inView flags by slot, so that counting them again reads one compact array
    // instead of every row.
    std::vector<quint8> m_inViewBySlot;
    int m_inViewCount = 0;
};

template<typename Decide>
void RowSequence::decideInView(Decide decide)
{
    // As recount() builds the Fenwick tree, each node complete once the pass reaches it.
    const quint32 n = quint32(m_slots.size());
    m_tree.assign(n + 1, 0);
    int counted = 0;
    int *tree = m_tree.data();
    quint8 *flags = m_inViewBySlot.data();
    for (quint32 i = 1; i <= n; ++i) {
        const quint32 slot = i - 1;
        if (slot < m_gapBegin || slot >= m_gapEnd) {
            ListRow *row = m_slots[slot];
            const bool inView = decide(row);
            row->inView = inView;
            flags[slot] = inView;
            if (inView) {
                ++tree[i];
                ++counted;
            }
        }
        const quint32 parent = i + (i & (~i + 1));
        if (parent <= n)
            tree[parent] += tree[i];
    }
    m_inViewCount = counted;
}

template<typename Drop, typename Dispose>
void RowSequence::removeIf(Drop drop, Dispose dispose)
{
    std::vector<ListRow *> kept;
    kept.reserve(size());
    forEach([&](ListRow *row) {
        if (drop(row))
            dispose(row);
        else
            kept.push_back(row);
    });
    m_slots = std::move(kept);
    m_gapBegin = m_gapEnd = quint32(m_slots.size());
    renumber();
    recount();
}

template<typename Dispose>
void RowSequence::clear(Dispose dispose)
{
    forEach(dispose);
    std::vector<ListRow *>().swap(m_slots);
    std::vector<int>().swap(m_tree);
    std::vector<quint8>().swap(m_inViewBySlot);
    m_gapBegin = m_gapEnd = 0;
    m_inViewCount = 0;
}
