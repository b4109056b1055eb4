// The suite's growable array. Arrays of host pointers and of compare records cross library
// boundaries (the coordination library fills one for its callers), so the member layout and
// the growth rule below are shared by every deliverable and must stay as they are.
#pragma once

#include <cstring>
#include <type_traits>

template <class T>
class QMFpArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with a block copy");

 public:
  QMFpArray() : m_pItems(NewZeroed(10)), m_nCount(0), m_nCapacity(10), m_nStep(1) {}

  // Copies the element values (pointers, not what they point to).
  QMFpArray(const QMFpArray& other) : m_pItems(nullptr), m_nCount(0), m_nCapacity(0), m_nStep(1) {
    *this = other;
  }

  ~QMFpArray() {
    if (m_nCapacity > 0) delete[] m_pItems;
  }

  QMFpArray& operator=(const QMFpArray& other) {
    if (this == &other) return *this;
    T* fresh = NewZeroed(other.m_nCapacity);
    if (other.m_nCount > 0) std::memcpy(fresh, other.m_pItems, sizeof(T) * other.m_nCount);
    if (m_nCapacity > 0) delete[] m_pItems;
    m_pItems = fresh;
    m_nCapacity = other.m_nCapacity;
    m_nStep = other.m_nStep;
    m_nCount = other.m_nCount;
    return *this;
  }

  // No range check: callers keep within GetSize().
  T* ElementAt(int i) { return m_pItems + i; }
  const T* ElementAt(int i) const { return m_pItems + i; }

  void Add(T value) {
    if (m_nCount >= m_nCapacity) {
      T* bigger = Grow();
      if (m_nCount > 0) std::memcpy(bigger, m_pItems, sizeof(T) * m_nCount);
      delete[] m_pItems;
      m_pItems = bigger;
    }
    m_pItems[m_nCount++] = value;
  }

  // Raises capacity and step and hands back a zeroed buffer of the new capacity; moving the
  // elements over is the caller's job.
  T* Grow() {
    m_nCapacity += m_nStep;
    if (m_nStep < 10)
      m_nStep += 3;
    else
      m_nStep = static_cast<int>(m_nStep * 1.2);
    return NewZeroed(m_nCapacity);
  }

  int GetSize() const { return m_nCount; }
  int GetCapacity() const { return m_nCapacity; }
  int GetGrowStep() const { return m_nStep; }

  void RemoveAll() {
    m_nCount = 0;
    m_nStep = 1;
    if (m_nCapacity != 10) {
      if (m_nCapacity > 0) delete[] m_pItems;
      m_pItems = NewZeroed(10);
      m_nCapacity = 10;
    }
    std::memset(static_cast<void*>(m_pItems), 0, sizeof(T) * m_nCapacity);
  }

  bool RemoveAt(int i) {
    if (i < 0 || i >= m_nCount) return false;
    std::memmove(m_pItems + i, m_pItems + i + 1, sizeof(T) * (m_nCount - i - 1));
    --m_nCount;
    // Keep the slot past the end zero, as a new buffer is.
    std::memset(static_cast<void*>(m_pItems + m_nCount), 0, sizeof(T));
    return true;
  }

  // The predicate compares like a sort comparator: called with the address of an element and
  // the address of the key, 0 means equal.
  template <class Pred>
  T* Find(T key, Pred pred) {
    for (int i = 0; i < m_nCount; ++i)
      if (pred(m_pItems + i, &key) == 0) return m_pItems + i;
    return nullptr;
  }

 private:
  static T* NewZeroed(int n) { return n > 0 ? new T[n]() : nullptr; }

  T* m_pItems;
  int m_nCount;
  int m_nCapacity;
  int m_nStep;
};
