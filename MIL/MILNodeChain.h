#pragma once

// The doubly linked chain under MILEntityList and AFRList: positions count from the item added
// first; with `reversed` set a position p is chain position count - 1 - p, so flipping it
// reverses the order at no cost. Reading by position walks from the node last reached (the
// cursor) or from either end, whichever is nearer, so walking in order costs one step a read.

struct MILListNode {
    void* item = nullptr;
    MILListNode* prev = nullptr;
    MILListNode* next = nullptr;
};

class MILNodeChain {
public:
    MILNodeChain() = default;
    MILNodeChain(const MILNodeChain&) = delete;
    MILNodeChain& operator=(const MILNodeChain&) = delete;
    ~MILNodeChain() { FreeAll(); }

    int Count() const { return m_count; }
    bool Reversed() const { return m_reversed; }
    void SetReversed(bool reversed) { m_reversed = reversed; }

    // The node at position p (cursor moved onto it), or null outside [0, count).
    MILListNode* NodeAt(int p) const;
    // Moves the cursor to position p and answers the links stepped over; -1 outside [0, count).
    int MoveCursor(int p) const;
    int CursorChainPosition() const { return m_cursorPos; }

    // Position of a node holding the item, walking from both ends of the chain at once (the
    // cursor stays); -1 when no node holds it. Which of several holders it finds is open.
    int FindFromEnds(const void* item) const;
    // Links a node at the last position; the cursor lands on it.
    MILListNode* LinkLast(void* item);
    // A new node at position i, 0 < i < count; the items from i on move up by one.
    MILListNode* LinkAt(void* item, int i);
    // Unlinks position p (which must be valid) and answers its item.
    void* Unlink(int p);
    void FreeAll();

private:
    int ChainPosition(int p) const { return m_reversed ? m_count - 1 - p : p; }

    int m_count = 0;
    bool m_reversed = false;
    MILListNode* m_first = nullptr;
    MILListNode* m_last = nullptr;
    // Reading moves the cursor, so it changes under const reads.
    mutable MILListNode* m_cursor = nullptr;
    mutable int m_cursorPos = 0;
};
