#pragma once

// The body comparison's list: the same chain, cursor and index as MILEntityList, with the add
// operations virtual and the key of an item given by a key object. A counted list (counted 1)
// holds host interfaces and releases each item it drops; AddCounted takes the reference that
// Add alone does not. A plain list (counted 0) only links pointers.

#include <cstdint>
#include <unordered_map>

#include "MIL/MILEntityIndex.h"
#include "MIL/MILNodeChain.h"

template <class T>
class basekey {
public:
    virtual ~basekey() = default;
    virtual std::uint64_t key(T item) const = 0;
};

// The item pointer itself is the key.
template <class T>
class voidkey : public basekey<T> {
public:
    std::uint64_t key(T item) const override
    {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
    }
};

// `second` is carried for the instantiations' sake; nothing depends on it.
template <class T, int counted, int second, class K>
class AFRList {
public:
    AFRList() = default;
    // A counted copy takes a reference on every item.
    AFRList(const AFRList& other) { AddAll(other); }
    AFRList& operator=(const AFRList& other)
    {
        if (this == &other) return *this;
        AFRList old;
        old.TakeOver(*this);
        AddAll(other);
        return *this;  // old releases what this list held, after the new references exist
    }
    virtual ~AFRList() { RemoveAll(); }

    // Links the item at the last position and enters it into the index; no reference.
    virtual void Add(T item)
    {
        const MILListNode* node = m_chain.LinkLast(const_cast<void*>(static_cast<const void*>(item)));
        ++m_occurrences[node->item];
        m_index.Insert(node, m_key.key(item));
    }
    virtual void AddAll(const AFRList& other)
    {
        const int n = other.GetCount();
        for (int i = 0; i < n; ++i) AddCounted(other.GetAt(i));
    }
    // Takes a reference (counted lists) and adds.
    virtual void AddCounted(T item)
    {
        if constexpr (counted != 0) {
            if (item) item->AddRef();
        }
        Add(item);
    }

    void Append(const AFRList& other) { AddAll(other); }

    int GetCount() const { return m_chain.Count(); }
    // Without a reference; null outside [0, count).
    T GetAt(int i) const
    {
        const MILListNode* node = m_chain.NodeAt(i);
        return node ? static_cast<T>(node->item) : nullptr;
    }
    bool Find(T item) const { return m_index.Contains(m_key.key(item)); }

    // Unlinks the last item; a counted list releases it first, so the pointer answered carries
    // no reference of the list's. Null for an empty list.
    T Pop()
    {
        if (GetCount() == 0) return nullptr;
        return Drop(GetCount() - 1);
    }
    bool RemoveAt(int i)
    {
        if (i < 0 || i >= GetCount()) return false;
        Drop(i);
        return true;
    }
    // The first occurrence.
    bool Remove(T item)
    {
        const void* held = static_cast<const void*>(item);
        const auto it = m_occurrences.find(held);
        if (it == m_occurrences.end()) return false;
        // Held once: that occurrence is the first, found from whichever end is nearer.
        if (it->second == 1) return RemoveAt(m_chain.FindFromEnds(held));
        for (int i = 0; i < GetCount(); ++i)
            if (GetAt(i) == item) return RemoveAt(i);
        return false;
    }
    // Releases every item (counted lists), frees the nodes and empties the index.
    void RemoveAll()
    {
        if constexpr (counted != 0) {
            for (int i = 0; i < GetCount(); ++i)
                if (T item = GetAt(i)) item->Release();
        }
        m_chain.FreeAll();
        m_occurrences.clear();
        m_index.Clear();
    }

    bool IsReversed() const { return m_chain.Reversed(); }
    const MILEntityIndex& GetIndex() const { return m_index; }

private:
    T Drop(int i)
    {
        T item = static_cast<T>(m_chain.Unlink(i));
        // The index forgets the item with its last occurrence.
        const auto it = m_occurrences.find(static_cast<const void*>(item));
        const bool stillHeld = it != m_occurrences.end() && --it->second > 0;
        if (!stillHeld) {
            if (it != m_occurrences.end()) m_occurrences.erase(it);
            m_index.MarkDeleted(m_key.key(item));
        }
        if constexpr (counted != 0) {
            if (item) item->Release();
        }
        return item;
    }
    // Moves the other's items here without touching references; the other ends up empty.
    void TakeOver(AFRList& other)
    {
        for (int i = 0; i < other.GetCount(); ++i) Add(other.GetAt(i));
        other.m_chain.FreeAll();
        other.m_occurrences.clear();
        other.m_index.Clear();
    }

    K m_key;
    MILEntityIndex m_index;
    MILNodeChain m_chain;
    // How often each item is held.
    std::unordered_map<const void*, int> m_occurrences;
};
