// The suite's growable array of pointers (or small plain values). Arrays of host pointers and
// of compare records cross library boundaries (the coordination library fills one for its
// callers), so the member layout and the growth rule are shared by every deliverable and stay
// exactly as they are: items, count, capacity, step; capacity grows by the step, then the step
// grows. Header only, with no dependency, so the thickness kernel uses it too.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T>
class QMFpArray {
    static_assert(std::is_trivially_copyable_v<T>, "QMFpArray holds pointers or plain values");

public:
    QMFpArray() : QMFpArray(10, 1) {}

    QMFpArray(int capacity, int step)
    {
        m_nCapacity = capacity > 0 ? capacity : 0;
        m_nStep = step > 0 ? step : 1;
        m_pItems = m_nCapacity > 0 ? static_cast<T*>(std::calloc(size_t(m_nCapacity), sizeof(T))) : nullptr;
        if (!m_pItems)
            m_nCapacity = 0;
    }

    QMFpArray(const QMFpArray& other) { CopyFrom(other); }

    QMFpArray& operator=(const QMFpArray& other)
    {
        if (this != &other) {
            std::free(m_pItems);
            CopyFrom(other);
        }
        return *this;
    }

    ~QMFpArray()
    {
        if (m_nCapacity > 0)
            std::free(m_pItems);
    }

    // Appends and returns the new count. A full array that cannot grow any further (the
    // count would pass INT_MAX, or memory ran out) refuses the item and answers -1, so a
    // count or an index never wraps.
    int Add(T item)
    {
        if (m_nCount == m_nCapacity) {
            T* grown = Grow();
            if (!grown)
                return -1;
            if (m_nCount > 0)
                std::memcpy(static_cast<void*>(grown), m_pItems, size_t(m_nCount) * sizeof(T));
            std::free(m_pItems);
            m_pItems = grown;
        }
        m_pItems[m_nCount] = item;
        return ++m_nCount;
    }

    // Raises capacity and step and returns a zeroed buffer of the new capacity; the caller
    // moves the items. Null (and nothing changed) when no larger buffer can be had.
    T* Grow()
    {
        long long capacity = (long long)m_nCapacity + m_nStep;
        if (capacity > INT_MAX)
            capacity = INT_MAX;
        if (capacity <= m_nCapacity)
            return nullptr;
        T* buffer = static_cast<T*>(std::calloc(size_t(capacity), sizeof(T)));
        if (!buffer)
            return nullptr;
        m_nCapacity = int(capacity);
        long long step = m_nStep < 10 ? (long long)m_nStep + 3 : (long long)(m_nStep * 1.2);
        m_nStep = step > INT_MAX / 2 ? INT_MAX / 2 : int(step);
        return buffer;
    }

    int GetSize() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    int GetGrowStep() const { return m_nStep; }

    // No range check: callers stay below the count.
    T* ElementAt(int i) { return m_pItems + i; }
    const T* ElementAt(int i) const { return m_pItems + i; }
    T& operator[](int i) { return m_pItems[i]; }
    const T& operator[](int i) const { return m_pItems[i]; }

    T* begin() { return m_pItems; }
    T* end() { return m_pItems + m_nCount; }
    const T* begin() const { return m_pItems; }
    const T* end() const { return m_pItems + m_nCount; }

    bool RemoveAt(int i)
    {
        if (i < 0 || i >= m_nCount)
            return false;
        std::memmove(static_cast<void*>(m_pItems + i), m_pItems + i + 1, size_t(m_nCount - i - 1) * sizeof(T));
        --m_nCount;
        std::memset(static_cast<void*>(m_pItems + m_nCount), 0, sizeof(T));
        return true;
    }

    bool Remove(T item)
    {
        for (int i = 0; i < m_nCount; ++i)
            if (std::memcmp(&m_pItems[i], &item, sizeof(T)) == 0)
                return RemoveAt(i);
        return false;
    }

    // Removes the first element whose first pointer-sized field equals key (for arrays of
    // pointers to records that start with the key).
    bool RemoveByKey(const void* key)
    {
        static_assert(std::is_pointer_v<T>);
        for (int i = 0; i < m_nCount; ++i)
            if (m_pItems[i] && *reinterpret_cast<const void* const*>(m_pItems[i]) == key)
                return RemoveAt(i);
        return false;
    }

    void RemoveAll()
    {
        m_nCount = 0;
        m_nStep = 1;
        if (m_nCapacity != 10) {
            std::free(m_pItems);
            m_pItems = static_cast<T*>(std::calloc(10, sizeof(T)));
            m_nCapacity = m_pItems ? 10 : 0;
        }
        if (m_pItems)
            std::memset(static_cast<void*>(m_pItems), 0, size_t(m_nCapacity) * sizeof(T));
    }

    // The predicate compares like a sort comparator: called with the address of an element and
    // the address of the key, 0 means equal.
    template <class Pred>
    T* Find(const T& key, Pred predicate)
    {
        for (int i = 0; i < m_nCount; ++i)
            if (predicate(&m_pItems[i], &key) == 0)
                return &m_pItems[i];
        return nullptr;
    }

private:
    void CopyFrom(const QMFpArray& other)
    {
        m_nCapacity = other.m_nCapacity;
        m_nStep = other.m_nStep;
        m_nCount = other.m_nCount;
        m_pItems = m_nCapacity > 0 ? static_cast<T*>(std::calloc(size_t(m_nCapacity), sizeof(T))) : nullptr;
        if (!m_pItems) {
            m_nCapacity = 0;
            m_nCount = 0;
            return;
        }
        if (m_nCount > 0)
            std::memcpy(static_cast<void*>(m_pItems), other.m_pItems, size_t(m_nCount) * sizeof(T));
    }

    T* m_pItems = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nStep = 1;
};
