/*
 * Keeps a doubly linked list that is addressed by position. Calls take positions, which
 * ChainPosition turns into places counted from m_first; m_cursorPos holds such a place, so
 * flipping the direction does not disturb it. NodeAt, LinkAt and removals from the middle reach
 * their node through MoveCursor. Each change of links must leave m_cursor and m_cursorPos naming
 * the same node, or null and 0 in an empty chain. Nodes are created and deleted here, the items
 * they point to are not.
 */
#include "MIL/MILNodeChain.h"

#include <algorithm>
#include <cstdlib>

int MILNodeChain::MoveCursor(int p) const
{
    if (p < 0 || p >= m_count) return -1;
    const int t = ChainPosition(p);
    if (!m_cursor) {
        m_cursor = m_first;
        m_cursorPos = 0;
    }
    const int dc = std::abs(t - m_cursorPos);
    const int df = t;
    const int dl = std::abs(m_count - 1 - t);
    // A cursor within 4 links is used without weighing the ends; otherwise the shortest walk wins.
    // With 100 nodes, the cursor at 50 and t at 90, dc is 40, df 90 and dl 9, so the walk starts
    // at m_last.
    const int m = dc <= 4 ? dc : std::min({dc, df, dl});
    if (df == m) {
        m_cursor = m_first;
        m_cursorPos = 0;
    }
    if (dl == m) {
        m_cursor = m_last;
        m_cursorPos = m_count - 1;
    }
    int steps = 0;
    while (m_cursorPos < t) {
        m_cursor = m_cursor->next;
        ++m_cursorPos;
        ++steps;
    }
    while (m_cursorPos > t) {
        m_cursor = m_cursor->prev;
        --m_cursorPos;
        ++steps;
    }
    return steps;
}

MILListNode* MILNodeChain::NodeAt(int p) const { return MoveCursor(p) < 0 ? nullptr : m_cursor; }

int MILNodeChain::FindFromEnds(const void* item) const
{
    const MILListNode* front = m_first;
    const MILListNode* back = m_last;
    // An empty chain starts with j at -1, so the null ends are not read.
    for (int i = 0, j = m_count - 1; i <= j; ++i, --j) {
        // Chain positions map to positions by the same reflection in both directions.
        if (front->item == item) return ChainPosition(i);
        if (back->item == item) return ChainPosition(j);
        front = front->next;
        back = back->prev;
    }
    return -1;
}

MILListNode* MILNodeChain::LinkLast(void* item)
{
    auto* node = new MILListNode{item, nullptr, nullptr};
    if (!m_first) {
        m_first = m_last = node;
        m_cursorPos = 0;
    } else if (m_reversed) {
        // The last position is chain place 0 here. The older nodes' places and the count both grow
        // by one, so their positions stay the same.
        node->next = m_first;
        m_first->prev = node;
        m_first = node;
        m_cursorPos = 0;
    } else {
        node->prev = m_last;
        m_last->next = node;
        m_last = node;
        m_cursorPos = m_count;
    }
    m_cursor = node;
    ++m_count;
    return node;
}

MILListNode* MILNodeChain::LinkAt(void* item, int i)
{
    MILListNode* at = NodeAt(i);
    // Position 0 is refused.
    if (!at || i == 0) return nullptr;
    auto* node = new MILListNode{item, nullptr, nullptr};
    if (m_reversed) {
        // Chain order is the reverse of position order: the new node follows `at` in the chain.
        node->prev = at;
        node->next = at->next;
        if (at->next) at->next->prev = node;
        else m_last = node;
        at->next = node;
        // NodeAt left m_cursorPos at the place of `at`, and the node comes one after. With 3 nodes
        // and i = 1, `at` is at place 1 and the node at 2; once the count is 4, 4 - 1 - 2 gives
        // position 1.
        ++m_cursorPos;
    } else {
        // The node takes over the place of `at`, so m_cursorPos is already right.
        node->next = at;
        node->prev = at->prev;
        if (at->prev) at->prev->next = node;
        else m_first = node;
        at->prev = node;
    }
    m_cursor = node;
    ++m_count;
    return node;
}

void* MILNodeChain::Unlink(int p)
{
    if (p < 0 || p >= m_count) return nullptr;
    const int t = ChainPosition(p);
    MILListNode* node = nullptr;
    if (m_count == 1) {
        node = m_first;
        m_first = m_last = m_cursor = nullptr;
        m_cursorPos = 0;
    } else if (t == 0) {
        node = m_first;
        m_first = node->next;
        m_first->prev = nullptr;
        m_cursor = m_first;
        m_cursorPos = 0;
    } else if (t == m_count - 1) {
        node = m_last;
        m_last = node->prev;
        m_last->next = nullptr;
        m_cursor = m_last;
        // m_count still includes the removed node: going from 5 nodes to 4, the last place is 3.
        m_cursorPos = m_count - 2;
    } else {
        node = NodeAt(p);
        node->prev->next = node->next;
        node->next->prev = node->prev;
        m_cursor = node->next;  // its successor now sits at the same chain position
    }
    --m_count;
    void* item = node->item;
    delete node;
    return item;
}

void MILNodeChain::FreeAll()
{
    MILListNode* node = m_first;
    while (node) {
        MILListNode* next = node->next;
        delete node;
        node = next;
    }
    m_first = m_last = m_cursor = nullptr;
    m_count = 0;
    m_cursorPos = 0;
}
