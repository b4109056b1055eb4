/*
 * Keeps the columns and rows of a list in two vectors and answers edits, lookups, sorting and
 * selection straight from them. Rows are addressed by position, so inserting, deleting or sorting
 * changes which row an index means. The calls taking an LVITEM unpack its mask and work on the
 * same rows as the simple setters. Selection, focus and check marks are bits of one state word per
 * row, and changes to existing rows pass through ChangeState, which tells the parent.
 */
#include "platform/mfc/CListCtrl.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysListView32", "", style, rect, parent, id);
}

int CListCtrl::InsertColumn(int col, LPCTSTR heading, int format, int width, int) {
  if (col < 0) return -1;
  // An index past the end appends, so callers should go by the returned index.
  col = std::min(col, int(m_columns.size()));
  m_columns.insert(m_columns.begin() + col, Column{CString(heading), format, width < 0 ? 0 : width});
  for (Item& item : m_items) {
    // Column 0 is left out because a row has its label even before a column exists, and the first
    // column inserted takes that label over. Elsewhere the cells shift: {a, b} with a column
    // inserted at 1 becomes {a, "", b}. Rows with fewer texts stay short, and their missing cells
    // read as empty.
    if (col > 0 && std::size_t(col) <= item.texts.size()) item.texts.insert(item.texts.begin() + col, CString());
    if (col > 0 && std::size_t(col) < item.subImages.size()) item.subImages.insert(item.subImages.begin() + col, -1);
  }
  // A stored display order would no longer name each column once, so the list returns to index
  // order.
  m_order.clear();
  return col;
}

BOOL CListCtrl::DeleteColumn(int col) {
  if (col < 0 || col >= int(m_columns.size())) return FALSE;
  m_columns.erase(m_columns.begin() + col);
  for (Item& item : m_items) {
    // The last text is kept even when its column goes, since every row must hold at least one.
    if (std::size_t(col) < item.texts.size() && item.texts.size() > 1) item.texts.erase(item.texts.begin() + col);
    if (col > 0 && std::size_t(col) < item.subImages.size()) item.subImages.erase(item.subImages.begin() + col);
  }
  m_order.clear();
  return TRUE;
}

CString CListCtrl::GetColumnText(int col) const {
  if (col < 0 || col >= int(m_columns.size())) return CString();
  return m_columns[std::size_t(col)].heading;
}

BOOL CListCtrl::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= int(m_columns.size())) return FALSE;
  m_columns[std::size_t(col)].width = width;
  return TRUE;
}

int CListCtrl::GetColumnWidth(int col) const {
  if (col < 0 || col >= int(m_columns.size())) return 0;
  return m_columns[std::size_t(col)].width;
}

int CListCtrl::InsertItem(int index, LPCTSTR text) { return InsertItem(index, text, -1); }

int CListCtrl::InsertItem(int index, LPCTSTR text, int image) {
  if (index < 0) return -1;
  index = std::min(index, int(m_items.size()));
  Item item;
  // One text per column but at least one, so the label can be written below even in a list without
  // columns.
  item.texts.assign(std::max<std::size_t>(1, m_columns.size()), CString());
  item.texts[0] = text;
  item.image = image;
  m_items.insert(m_items.begin() + index, std::move(item));
  // The mark follows its row: with the mark at 2, an insertion at 1 or 2 moves it to 3. An unset
  // mark (-1) is below every valid index and stays.
  if (m_mark >= index) ++m_mark;
  return index;
}

int CListCtrl::InsertItem(const LVITEM* item) {
  if (!item || item->iSubItem != 0) return -1;
  int at = InsertItem(item->iItem, (item->mask & LVIF_TEXT) ? item->pszText : "",
                      (item->mask & LVIF_IMAGE) ? item->iImage : -1);
  if (at < 0) return at;
  // Looked up by the returned position, which can be lower than the one asked for.
  Item& it = m_items[std::size_t(at)];
  if (item->mask & LVIF_PARAM) it.data = DWORD_PTR(item->lParam);
  // Written straight into the new row, so no LVN_ITEMCHANGED is sent for its initial state.
  if (item->mask & LVIF_STATE) it.state = item->state & item->stateMask;
  return at;
}

BOOL CListCtrl::DeleteItem(int index) {
  if (!Valid(index)) return FALSE;
  m_items.erase(m_items.begin() + index);
  if (m_mark == index)
    m_mark = -1;
  else if (m_mark > index)
    --m_mark;
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  m_items.clear();
  m_mark = -1;
  return TRUE;
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text) {
  if (!Valid(index) || subItem < 0) return FALSE;
  Item& item = m_items[std::size_t(index)];
  // The limit is the number of columns, not the texts stored so far. A short row is then grown
  // with empty cells up to the one being set.
  if (subItem >= int(std::max<std::size_t>(1, m_columns.size()))) return FALSE;
  if (std::size_t(subItem) >= item.texts.size()) item.texts.resize(std::size_t(subItem) + 1);
  item.texts[std::size_t(subItem)] = text;
  return TRUE;
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  if (!Valid(index) || subItem < 0) return CString();
  const Item& item = m_items[std::size_t(index)];
  return std::size_t(subItem) < item.texts.size() ? item.texts[std::size_t(subItem)] : CString();
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  if (!Valid(index)) return FALSE;
  m_items[std::size_t(index)].data = data;
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int index) const { return Valid(index) ? m_items[std::size_t(index)].data : 0; }

BOOL CListCtrl::SetItemImage(int index, int image) {
  if (!Valid(index)) return FALSE;
  m_items[std::size_t(index)].image = image;
  return TRUE;
}

int CListCtrl::GetItemImage(int index) const { return Valid(index) ? m_items[std::size_t(index)].image : -1; }

BOOL CListCtrl::GetItem(LVITEM* item) const {
  if (!item || !Valid(item->iItem)) return FALSE;
  const Item& it = m_items[std::size_t(item->iItem)];
  if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    CString text = GetItemText(item->iItem, item->iSubItem);
    // Leaves room for the terminator: "abcdef" with cchTextMax 4 gives "abc" and a zero.
    int n = std::min(item->cchTextMax - 1, text.GetLength());
    std::memcpy(item->pszText, text.GetString(), std::size_t(n));
    item->pszText[n] = '\0';
  }
  if (item->mask & LVIF_IMAGE) {
    if (item->iSubItem <= 0)
      item->iImage = it.image;
    else
      item->iImage = std::size_t(item->iSubItem) < it.subImages.size() ? it.subImages[std::size_t(item->iSubItem)] : -1;
  }
  if (item->mask & LVIF_PARAM) item->lParam = LPARAM(it.data);
  // Only the bits in the caller's stateMask are answered, so a zero mask yields a zero state.
  if (item->mask & LVIF_STATE) item->state = it.state & item->stateMask;
  return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  if (!item || !Valid(item->iItem)) return FALSE;
  // Text goes first. It refuses the same too-high sub-items as the image branch below, so a
  // refused call has changed nothing in the row.
  if ((item->mask & LVIF_TEXT) && !SetItemText(item->iItem, item->iSubItem, item->pszText)) return FALSE;
  Item& it = m_items[std::size_t(item->iItem)];
  if ((item->mask & LVIF_IMAGE) && item->iSubItem <= 0) it.image = item->iImage;
  if ((item->mask & LVIF_IMAGE) && item->iSubItem > 0) {
    if (item->iSubItem >= int(std::max<std::size_t>(1, m_columns.size()))) return FALSE;
    // Entries skipped by the growth are filled with -1, meaning no image.
    if (std::size_t(item->iSubItem) >= it.subImages.size()) it.subImages.resize(std::size_t(item->iSubItem) + 1, -1);
    it.subImages[std::size_t(item->iSubItem)] = item->iImage;
  }
  if (item->mask & LVIF_PARAM) it.data = DWORD_PTR(item->lParam);
  // Comes last because it can notify the parent, which then finds the text, image and item data
  // already updated. The row reference is not used afterwards, as a handler may alter the list.
  if (item->mask & LVIF_STATE) ChangeState(item->iItem, item->state, item->stateMask);
  return TRUE;
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
                        LPARAM param) {
  LVITEM item{mask, index, subItem, state, stateMask, const_cast<LPTSTR>(text), 0, image, param};
  return SetItem(&item);
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  return Valid(index) ? (m_items[std::size_t(index)].state & mask) : 0;
}

// The index must be valid; callers check it. Bits outside the mask survive: state 0x2003 with new
// state 0x1000 and mask 0xF000 becomes 0x1003.
void CListCtrl::ChangeState(int index, UINT state, UINT mask) {
  Item& it = m_items[std::size_t(index)];
  UINT old = it.state;
  UINT now = (old & ~mask) | (state & mask);
  // Only one row holds the focus, so a row gaining it takes it from the others. The notice sent
  // below covers the gaining row only.
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (int(i) != index) m_items[i].state &= ~LVIS_FOCUSED;
  // Stored before the notice, so a handler that asks for the state sees the new one. Setting bits
  // a row already has sends nothing.
  it.state = now;
  if (now == old) return;
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.iItem = index;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = LPARAM(it.data);
  NotifyParent(nm.hdr);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  if (index == -1) {
    // Index -1 means every row, each changed one sending its own notice. The size is read again on
    // each pass because a handler may remove rows. If the focus bit is set this way, the last row
    // ends up with it.
    for (int i = 0; i < int(m_items.size()); ++i) ChangeState(i, state, mask);
    return TRUE;
  }
  if (!Valid(index)) return FALSE;
  ChangeState(index, state, mask);
  return TRUE;
}

BOOL CListCtrl::GetCheck(int index) const {
  // The check mark is a number in bits 12 to 15: 2 is checked and 1 unchecked. A row never given
  // one has 0 and also reads as unchecked.
  return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2 ? TRUE : FALSE;
}

BOOL CListCtrl::SetCheck(int index, BOOL check) {
  // Stores 0x2000 or 0x1000 under the mask, leaving selection and focus alone. Index -1 sets every
  // row.
  return SetItemState(index, (check ? 2u : 1u) << 12, LVIS_STATEIMAGEMASK);
}

UINT CListCtrl::GetSelectedCount() const {
  return UINT(std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; }));
}

int CListCtrl::SetSelectionMark(int index) {
  int old = m_mark;
  m_mark = index;
  return old;
}

// Positions are the selected index plus one, so that the first row is not the null position.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int next = GetNextItem(-1, LVNI_SELECTED);
  return next < 0 ? nullptr : reinterpret_cast<POSITION>(std::intptr_t(next) + 1);
}

// Finds the following row before answering, so pos turns null together with the last selected row.
// With rows 0 and 3 selected, pos goes 1, 4, null while 0 and 3 are answered. Since pos is only an
// index, inserting or deleting rows during the walk makes it point elsewhere.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int index = int(reinterpret_cast<std::intptr_t>(pos)) - 1;
  int next = GetNextItem(index, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(std::intptr_t(next) + 1);
  return index;
}

int CListCtrl::GetNextItem(int start, int flags) const {
  // The search begins after start, so -1 includes row 0. Flags combine: a row must meet every one
  // given, and LVNI_ALL accepts the next row whatever its state.
  for (int i = std::max(start + 1, 0); i < int(m_items.size()); ++i) {
    UINT s = m_items[std::size_t(i)].state;
    if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  DWORD old = m_exStyle;
  m_exStyle = style;
  return old;
}

CImageList* CListCtrl::SetImageList(CImageList* images, int type) {
  if (type < 0 || type > 2) return nullptr;
  // The list keeps only the pointer and hands back the previous one; neither is deleted here.
  CImageList* old = m_images[type];
  m_images[type] = images;
  return old;
}

CImageList* CListCtrl::GetImageList(int type) const { return (type < 0 || type > 2) ? nullptr : m_images[type]; }

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  if (!compare) return FALSE;
  // The comparison receives the rows' item data, not their indexes, so rows need distinguishing
  // data beforehand. Whole rows move with their texts, images and state, and rows comparing equal
  // keep their order.
  std::stable_sort(m_items.begin(), m_items.end(), [&](const Item& a, const Item& b) {
    return compare(LPARAM(a.data), LPARAM(b.data), LPARAM(data)) < 0;
  });
  return TRUE;
}

bool CListCtrl::UserSelect(int index) {
  if (!m_hWnd || !m_enabled || !Valid(index)) return false;
  // The other rows are deselected first, so the parent hears of the losses before the new
  // selection.
  for (int i = 0; i < int(m_items.size()); ++i)
    if (i != index && (m_items[std::size_t(i)].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED);
  // Checked again because a handler of the notices above may have removed rows.
  if (Valid(index)) ChangeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_mark = index;
  return true;
}
