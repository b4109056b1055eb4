#pragma once
// Doubly linked list with a movable cursor, for collections that grow and shrink in the
// middle of a walk. It never owns its elements. There is no head or tail: the ends are
// reached by walking from the cursor, and a sequential GoTo(0..n-1) costs one link a step.

template <class T>
class qmtklList {
    struct Node {
        T* element;
        Node* next;
        Node* prev;
    };

public:
    qmtklList() = default;
    qmtklList(const qmtklList&) = delete;
    qmtklList& operator=(const qmtklList&) = delete;
    ~qmtklList() { Clear(); }

    int Count() const { return m_nCount; }
    int Index() const { return m_nIndex; }

    void Rewind()
    {
        if (!m_pCursor)
            return;
        while (m_pCursor->prev)
            m_pCursor = m_pCursor->prev;
        m_nIndex = 0;
    }

    void ToLast()
    {
        if (!m_pCursor)
            return;
        while (m_pCursor->next) {
            m_pCursor = m_pCursor->next;
            ++m_nIndex;
        }
    }

    void Next()
    {
        if (m_pCursor && m_pCursor->next) {
            m_pCursor = m_pCursor->next;
            ++m_nIndex;
        }
    }

    void Previous()
    {
        if (m_pCursor && m_pCursor->prev) {
            m_pCursor = m_pCursor->prev;
            --m_nIndex;
        }
    }

    bool AtEnd() const { return !m_pCursor || !m_pCursor->next; }

    // Null on an empty list.
    T* Current() const { return m_pCursor ? m_pCursor->element : nullptr; }

    void InsertAfter(T* element)
    {
        Node* node = new Node{element, nullptr, m_pCursor};
        if (m_pCursor) {
            node->next = m_pCursor->next;
            if (m_pCursor->next)
                m_pCursor->next->prev = node;
            m_pCursor->next = node;
        }
        m_pCursor = node;
        ++m_nIndex;
        ++m_nCount;
    }

    void InsertBefore(T* element)
    {
        if (!m_pCursor) {
            InsertAfter(element);
            return;
        }
        Node* node = new Node{element, m_pCursor, m_pCursor->prev};
        if (m_pCursor->prev)
            m_pCursor->prev->next = node;
        m_pCursor->prev = node;
        m_pCursor = node;
        ++m_nCount;
    }

    void RemoveCurrent()
    {
        Node* node = m_pCursor;
        if (!node)
            return;
        if (node->prev)
            node->prev->next = node->next;
        if (node->next)
            node->next->prev = node->prev;
        if (node->next) {
            m_pCursor = node->next;
        } else {
            m_pCursor = node->prev;
            --m_nIndex;
        }
        --m_nCount;
        delete node;
    }

    // Stops on the first element that equals e by the element's IsSame.
    int Find(const T* e)
    {
        Rewind();
        for (Node* n = m_pCursor; n; n = n->next) {
            if (n->element && n->element->IsSame(e)) {
                m_pCursor = n;
                return 1;
            }
            if (n->next)
                ++m_nIndex;
        }
        Rewind();
        return 0;
    }

    // Stops on the node that holds exactly this object (not an equal one).
    int FindPointer(const T* e)
    {
        Rewind();
        for (Node* n = m_pCursor; n; n = n->next) {
            if (n->element == e) {
                m_pCursor = n;
                return 1;
            }
            if (n->next)
                ++m_nIndex;
        }
        Rewind();
        return 0;
    }

    void Clear()
    {
        Rewind();
        Node* n = m_pCursor;
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        m_pCursor = nullptr;
        m_nCount = 0;
        m_nIndex = -1;
    }

    void Reverse()
    {
        if (!m_pCursor)
            return;
        Rewind();
        for (Node* n = m_pCursor; n;) {
            Node* next = n->next;
            n->next = n->prev;
            n->prev = next;
            n = next;
        }
        // The old first node is now the last; walk back to the new first.
        m_nIndex = m_nCount - 1;
        Rewind();
    }

    // The list must not be empty (null when it is).
    T* GoTo(int i)
    {
        if (!m_pCursor)
            return nullptr;
        if (i < 0) {
            Rewind();
        } else if (i >= m_nCount) {
            ToLast();
        } else {
            while (m_nIndex < i)
                Next();
            while (m_nIndex > i)
                Previous();
        }
        return m_pCursor->element;
    }

private:
    Node* m_pCursor = nullptr;
    int m_nCount = 0;
    int m_nIndex = -1;
};
