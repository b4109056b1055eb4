/*
 * Looks up and appends the cells of a page, giving null for an index or name that does not exist.
 * The page owns its rows, so the pointers handed out survive further appending but not DeleteRows.
 */
#include "featurefind/dialogs/CPageInfo.h"

CRowInfo* CPageInfo::GetRow(int index) const {
  return index >= 0 && index < GetRowCount() ? m_rows[std::size_t(index)].get() : nullptr;
}

CCellInfo* CPageInfo::GetCell(int row, int column) const {
  const CRowInfo* r = GetRow(row);
  return r ? r->GetCell(column) : nullptr;
}

CRowInfo* CPageInfo::AddRow(CCellInfo* first, CCellInfo* second, CCellInfo* third) {
  auto row = std::make_unique<CRowInfo>();
  row->SetCells(first, second, third);
  m_rows.push_back(std::move(row));
  return m_rows.back().get();
}

CCellInfo* CPageInfo::FindCell(const CString& name) const {
  for (const auto& row : m_rows)
    for (int c = 0; c < row->GetCellCount(); ++c)
      if (CCellInfo* cell = row->GetCell(c); cell && cell->m_strName == name) return cell;
  return nullptr;
}
