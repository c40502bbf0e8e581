#include "list/RowSequence.h"

#include <algorithm>
#include <cstring>

void RowSequence::insert(int index, ListRow *row)
{
    Q_ASSERT(index >= 0 && index <= size());
    if (gapSize() == 0)
        grow();
    moveGapTo(quint32(index));
    const quint32 slot = m_gapBegin++;
    m_slots[slot] = row;
    row->slot = slot;
    m_inViewBySlot[slot] = row->inView;
    if (row->inView) {
        addAt(slot, 1);
        ++m_inViewCount;
    }
}

void RowSequence::setInView(ListRow *row, bool inView)
{
    if (row->inView == inView)
        return;
    row->inView = inView;
    m_inViewBySlot[row->slot] = inView;
    addAt(row->slot, inView ? 1 : -1);
    m_inViewCount += inView ? 1 : -1;
}

ListRow *RowSequence::inViewAt(int k) const
{
    Q_ASSERT(k >= 0 && k < m_inViewCount);
    // Descend the Fenwick tree to the slot holding the (k+1)-th counted row.
    quint32 pos = 0;
    int remaining = k + 1;
    quint32 step = 1;
    while (step * 2 <= m_tree.size() - 1)
        step *= 2;
    for (; step > 0; step /= 2) {
        const quint32 next = pos + step;
        if (next < m_tree.size() && m_tree[next] < remaining) {
            pos = next;
            remaining -= m_tree[next];
        }
    }
    return m_slots[pos]; // 1-based pos + 1, minus 1 for the slot
}

void RowSequence::renumber()
{
    const quint32 n = quint32(m_slots.size());
    m_inViewBySlot.assign(n, 0);
    for (quint32 s = 0; s < n; ++s) {
        if (s < m_gapBegin || s >= m_gapEnd) {
            m_slots[s]->slot = s;
            m_inViewBySlot[s] = m_slots[s]->inView;
        }
    }
}

void RowSequence::recount()
{
    // Linear build in one pass: each node, complete once the pass reaches it (its children
    // lie before it), adds itself to its parent. Slots of the gap count nothing.
    const quint32 n = quint32(m_slots.size());
    m_tree.assign(n + 1, 0);
    int counted = 0;
    int *tree = m_tree.data();
    const quint8 *inView = m_inViewBySlot.data();
    const auto add = [&](quint32 from, quint32 to, bool countSlots) {
        for (quint32 i = from + 1; i <= to; ++i) {
            if (countSlots && inView[i - 1]) {
                ++tree[i];
                ++counted;
            }
            const quint32 parent = i + (i & (~i + 1));
            if (parent <= n)
                tree[parent] += tree[i];
        }
    };
    add(0, m_gapBegin, true);
    add(m_gapBegin, m_gapEnd, false);
    add(m_gapEnd, n, true);
    m_inViewCount = counted;
}

void RowSequence::moveGapTo(quint32 index)
{
    if (index == m_gapBegin)
        return;
    const quint32 gap = gapSize();
    if (index < m_gapBegin) {
        // Rows [index, gapBegin) move up behind the gap.
        for (quint32 s = m_gapBegin; s-- > index;) {
            ListRow *row = m_slots[s];
            if (row->inView) {
                addAt(s, -1);
                addAt(s + gap, 1);
            }
            m_slots[s + gap] = row;
            m_inViewBySlot[s + gap] = m_inViewBySlot[s];
            row->slot = s + gap;
        }
    } else {
        // Rows [gapEnd, index + gap) move down in front of the gap.
        for (quint32 s = m_gapEnd; s < index + gap; ++s) {
            ListRow *row = m_slots[s];
            if (row->inView) {
                addAt(s, -1);
                addAt(s - gap, 1);
            }
            m_slots[s - gap] = row;
            m_inViewBySlot[s - gap] = m_inViewBySlot[s];
            row->slot = s - gap;
        }
    }
    m_gapBegin = index;
    m_gapEnd = index + gap;
}

void RowSequence::grow()
{
    const quint32 count = quint32(size());
    const quint32 capacity = std::max<quint32>(64, count * 2);
    std::vector<ListRow *> grown(capacity, nullptr);
    // Rows keep their order; the new gap sits where the old one was.
    const quint32 tail = quint32(m_slots.size()) - m_gapEnd;
    std::copy(m_slots.begin(), m_slots.begin() + m_gapBegin, grown.begin());
    std::copy(m_slots.begin() + m_gapEnd, m_slots.end(), grown.end() - tail);
    m_slots = std::move(grown);
    m_gapEnd = capacity - tail;
    renumber();
    recount();
}

void RowSequence::addAt(quint32 slot, int delta)
{
    for (quint32 i = slot + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

int RowSequence::prefix(quint32 slot) const
{
    int sum = 0;
    for (quint32 i = slot; i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}
