// The class library's array of untyped pointers, as callers hand several arguments through
// one message parameter. It does not own what its entries point at.
#pragma once

#include <vector>

#include "platform/mfc/CObject.h"

class CPtrArray : public CObject {
 public:
  CPtrArray() = default;
  ~CPtrArray() override = default;

  INT_PTR GetSize() const { return INT_PTR(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // Null for an index out of range.
  void* GetAt(INT_PTR index) const {
    return index >= 0 && index < GetSize() ? m_items[std::size_t(index)] : nullptr;
  }
  void SetAt(INT_PTR index, void* item) {
    if (index >= 0 && index < GetSize()) m_items[std::size_t(index)] = item;
  }
  INT_PTR Add(void* item) {
    m_items.push_back(item);
    return GetSize() - 1;
  }
  void SetSize(INT_PTR size) { m_items.resize(size > 0 ? std::size_t(size) : 0, nullptr); }
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<void*> m_items;
};
