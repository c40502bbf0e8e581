#include "list/RowSequence.h"

#include <algorithm>
#include <bit>

void RowSequence::insert(int index, ListRow *row)
{
    Q_ASSERT(index >= 0 && index <= size());
    if (gapSize() == 0)
        grow();
    moveGapTo(quint32(index));
    const quint32 slot = m_gapBegin++;
    m_slots[slot] = row;
    row->slot = slot;
    if (row->inView) {
        setBit(slot, true);
        addAt(slot, 1);
        ++m_inViewCount;
    }
}

void RowSequence::setInView(ListRow *row, bool inView)
{
    if (row->inView == inView)
        return;
    row->inView = inView;
    setBit(row->slot, inView);
    addAt(row->slot, inView ? 1 : -1);
    m_inViewCount += inView ? 1 : -1;
}

ListRow *RowSequence::inViewAt(int k) const
{
    Q_ASSERT(k >= 0 && k < m_inViewCount);
    // Descend the Fenwick tree to the block holding the (k+1)-th counted row, then find its
    // bit in the block.
    const quint32 blocks = quint32(m_tree.size() - 1);
    quint32 pos = 0;
    int remaining = k + 1;
    quint32 step = 1;
    while (step * 2 <= blocks)
        step *= 2;
    for (; step > 0; step /= 2) {
        const quint32 next = pos + step;
        if (next <= blocks && m_tree[next] < remaining) {
            pos = next;
            remaining -= m_tree[next];
        }
    }
    quint64 bits = m_bits[pos]; // 1-based pos is the block before it: block pos, 0-based
    while (--remaining > 0)
        bits &= bits - 1;
    return m_slots[pos * BlockSlots + quint32(std::countr_zero(bits))];
}

void RowSequence::renumber()
{
    m_bits.assign((m_capacity + BlockSlots - 1) / BlockSlots, 0);
    const quint32 n = m_capacity;
    for (quint32 s = 0; s < n; ++s) {
        if (s < m_gapBegin || s >= m_gapEnd) {
            m_slots[s]->slot = s;
            if (m_slots[s]->inView)
                setBit(s, true);
        }
    }
}

void RowSequence::recount()
{
    m_tree.assign(m_bits.size() + 1, 0);
    int counted = 0;
    for (std::size_t block = 0; block < m_bits.size(); ++block) {
        m_tree[block + 1] = std::popcount(m_bits[block]);
        counted += m_tree[block + 1];
    }
    buildTree();
    m_inViewCount = counted;
}

void RowSequence::buildTree()
{
    // Linear build: each node, complete once the pass reaches it, adds itself to its parent.
    const std::size_t n = m_tree.size() - 1;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}

void RowSequence::moveGapTo(quint32 index)
{
    if (index == m_gapBegin)
        return;
    const quint32 gap = gapSize();
    // A row in view takes its bit along; the block counts change where it changes block.
    const auto move = [this](quint32 from, quint32 to) {
        ListRow *row = m_slots[from];
        m_slots[to] = row;
        row->slot = to;
        if (row->inView) {
            setBit(from, false);
            setBit(to, true);
            if (from / BlockSlots != to / BlockSlots) {
                addAt(from, -1);
                addAt(to, 1);
            }
        }
    };
    if (index < m_gapBegin) {
        // Rows [index, gapBegin) move up behind the gap.
        for (quint32 s = m_gapBegin; s-- > index;)
            move(s, s + gap);
    } else {
        // Rows [gapEnd, index + gap) move down in front of the gap.
        for (quint32 s = m_gapEnd; s < index + gap; ++s)
            move(s, s - gap);
    }
    m_gapBegin = index;
    m_gapEnd = index + gap;
}

void RowSequence::grow()
{
    const quint32 count = quint32(size());
    const quint32 capacity = std::max<quint32>(64, count * 2);
    auto grown = std::make_unique_for_overwrite<ListRow *[]>(capacity);
    // Rows keep their order; the new gap sits where the old one was.
    const quint32 tail = m_capacity - m_gapEnd;
    std::copy(m_slots.get(), m_slots.get() + m_gapBegin, grown.get());
    std::copy(m_slots.get() + m_gapEnd, m_slots.get() + m_capacity, grown.get() + capacity - tail);
    m_slots = std::move(grown);
    m_capacity = capacity;
    m_gapEnd = capacity - tail;
    renumber();
    recount();
}

void RowSequence::addAt(quint32 slot, int delta)
{
    for (std::size_t i = slot / BlockSlots + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

int RowSequence::prefix(quint32 slot) const
{
    int sum = 0;
    for (std::size_t i = slot / BlockSlots; i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    const quint64 below = (quint64(1) << (slot % BlockSlots)) - 1;
    return sum + std::popcount(m_bits[slot / BlockSlots] & below);
}
