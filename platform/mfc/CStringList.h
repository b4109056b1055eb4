// The class library's list of texts, in order. Positions are the texts' places plus one, so
// that no text stands at the null position; a position outside the list names no text.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CString.h"

class CStringList {
 public:
  POSITION AddTail(const CString& text) {
    m_items.push_back(text);
    return At(m_items.size() - 1);
  }
  POSITION AddHead(const CString& text) {
    m_items.insert(m_items.begin(), text);
    return At(0);
  }
  int GetCount() const { return int(m_items.size()); }
  int GetSize() const { return GetCount(); }
  bool IsEmpty() const { return m_items.empty(); }
  void RemoveAll() { m_items.clear(); }
  POSITION GetHeadPosition() const { return m_items.empty() ? nullptr : At(0); }
  // The text at `pos`, which moves on to the next one (null after the last).
  const CString& GetNext(POSITION& pos) const {
    const std::size_t i = Index(pos);
    pos = i + 1 < m_items.size() ? At(i + 1) : nullptr;
    return m_items[i];
  }
  // The position of the index-th text; null outside the list.
  POSITION FindIndex(int index) const {
    return index >= 0 && index < GetCount() ? At(std::size_t(index)) : nullptr;
  }
  const CString& GetAt(POSITION pos) const { return m_items[Index(pos)]; }
  bool IsValid(POSITION pos) const {
    const auto v = reinterpret_cast<std::uintptr_t>(pos);
    return v >= 1 && v <= m_items.size();
  }

 private:
  static POSITION At(std::size_t i) { return reinterpret_cast<POSITION>(std::uintptr_t(i) + 1); }
  // Callers pass positions of this list (IsValid).
  static std::size_t Index(POSITION pos) { return std::size_t(reinterpret_cast<std::uintptr_t>(pos)) - 1; }
  std::vector<CString> m_items;
};
