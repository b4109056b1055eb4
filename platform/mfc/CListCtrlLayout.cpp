// The rows of a report list: their rectangles, the scroll bars that follow them, and the
// owner's measuring and drawing of an owner-drawn list.
#include <algorithm>
#include <cstring>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/CListCtrl.h"

BOOL CListCtrl::GetColumn(int col, LVCOLUMN* column) const {
  if (!column || col < 0 || col >= int(m_columns.size())) return FALSE;
  const Column& c = m_columns[std::size_t(col)];
  if (column->mask & LVCF_FMT) column->fmt = c.format;
  if (column->mask & LVCF_WIDTH) column->cx = c.width;
  // The subitem is the column's own index, whatever its place in the display order.
  if (column->mask & LVCF_SUBITEM) column->iSubItem = col;
  if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0) {
    // The copy is cut to leave room for the terminator, so a buffer of 1 receives an empty string.
    int n = std::min(column->cchTextMax - 1, c.heading.GetLength());
    std::memcpy(column->pszText, c.heading.GetString(), std::size_t(n));
    column->pszText[n] = '\0';
  }
  return TRUE;
}

BOOL CListCtrl::SetColumn(int col, const LVCOLUMN* column) {
  if (!column || col < 0 || col >= int(m_columns.size())) return FALSE;
  Column& c = m_columns[std::size_t(col)];
  if (column->mask & LVCF_FMT) c.format = column->fmt;
  // A negative width is stored as 0, which keeps the sums in ColumnLeft from running backwards.
  if (column->mask & LVCF_WIDTH) c.width = std::max(0, column->cx);
  if ((column->mask & LVCF_TEXT) && column->pszText) c.heading = column->pszText;
  return TRUE;
}

int CListCtrl::ImageWidth(int type) const {
  const CImageList* images = GetImageList(type);
  return images ? std::max(0, int(images->GetImageSize().cx)) : 0;
}

int CListCtrl::GetRowHeight() const {
  // m_rowHeight holds the owner's answer, so WM_MEASUREITEM goes out once and later calls return
  // from here.
  if (m_rowHeight > 0) return m_rowHeight;
  const CImageList* small = GetImageList(LVSIL_SMALL);
  const int proposed = std::max(halvory::platform::kHeadlessCharHeight, small ? int(small->GetImageSize().cy) : 0);
  // Nothing is stored for a list that is not owner-drawn or has no window yet, so a later call can
  // still ask the owner or follow a new image list.
  if (!IsOwnerDrawnReport() || !m_hWnd) return proposed;
  // Asked once: an owner that asks the list back while answering gets the proposal.
  m_rowHeight = proposed;
  CRect client;
  GetClientRect(&client);
  MEASUREITEMSTRUCT item{ODT_LISTVIEW, UINT(m_id), 0, UINT(std::max(0, client.Width())), UINT(proposed), 0};
  halvory::platform::SendMeasureItem(*const_cast<CListCtrl*>(this), item);
  // An answer of 0 falls back to the proposal and a huge one is capped: 40000 becomes 32767.
  // Callers divide by this height, so 0 must not get through.
  m_rowHeight = item.itemHeight >= 1 ? int(std::min<UINT>(item.itemHeight, 0x7FFF)) : proposed;
  return m_rowHeight;
}

int CListCtrl::GetTopIndex() const { return GetScrollPos(SB_VERT); }

int CListCtrl::GetCountPerPage() const {
  CRect client;
  GetClientRect(&client);
  // Whole rows only: a client 100 high with a header of 20 and rows of 18 gives 80 / 18 = 4.
  // LastRowInView counts the cut-off fifth row as well.
  return std::max(0, (client.Height() - HeaderBottom()) / GetRowHeight());
}

std::vector<int> CListCtrl::DisplayOrder() const {
  // A stored order counts only while it has as many entries as there are columns; otherwise
  // columns show in index order.
  if (m_order.size() == m_columns.size()) return m_order;
  std::vector<int> order(m_columns.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  return order;
}

int CListCtrl::ColumnLeft(int col) const {
  // The widths of the columns shown before it; past the last column, all of them.
  int x = 0;
  // With widths 100, 50 and 80 and the order {2, 0, 1}, column 2 starts at 0, column 0 at 80 and
  // column 1 at 180. Asking for column 3 never meets the break and gives the total, 230.
  for (int c : DisplayOrder()) {
    if (c == col) break;
    x += m_columns[std::size_t(c)].width;
  }
  return x;
}

void CListCtrl::SyncScrollBars() {
  // Turns away a nested call made while the bars are being set.
  if (m_syncingScrollBars) return;
  m_syncingScrollBars = true;
  CRect client;
  GetClientRect(&client);
  // The range ends at the last row and the page is the number of whole rows. By the Win32 rule, 20
  // rows with a page of 5 scroll to 19 - 5 + 1 = 15 at most, which puts the last row at the
  // bottom.
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, std::max(0, GetItemCount() - 1), UINT(GetCountPerPage()), 0, 0};
  SetScrollInfo(SB_VERT, &v);
  const int width = ColumnLeft(int(m_columns.size()));
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, std::max(0, width - 1), UINT(std::max(0, client.Width())), 0, 0};
  SetScrollInfo(SB_HORZ, &h);
  m_syncingScrollBars = false;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect || !Valid(index) || code > UINT(LVIR_SELECTBOUNDS)) return FALSE;
  // Any valid row gets a rectangle, in view or not. With the header ending at 20, top index 3 and
  // rows of 18, row 5 starts at 20 + 2 * 18 = 56, while row 2 starts at 2, behind the header.
  const int top = HeaderBottom() + (index - GetTopIndex()) * GetRowHeight();
  const int bottom = top + GetRowHeight();
  const int x = -GetScrollPos(SB_HORZ);
  const CRect bounds(x, top, x + ColumnLeft(int(m_columns.size())), bottom);
  const int firstLeft = x + (m_columns.empty() ? 0 : ColumnLeft(0));
  // From the first column's left edge come the state image, the small image and the label, in that
  // order. A missing image list has width 0 and takes no room.
  const int iconLeft = firstLeft + ImageWidth(LVSIL_STATE);
  const CRect icon(iconLeft, top, iconLeft + ImageWidth(LVSIL_SMALL), bottom);
  const int firstRight = firstLeft + (m_columns.empty() ? 0 : m_columns.front().width);
  // The label ends with column 0 but never before the icon does: a column 20 wide with two images
  // of 16 gives an empty label at 32 instead of a reversed rectangle.
  const CRect label(icon.right, top, std::max(int(icon.right), firstRight), bottom);
  switch (int(code)) {
    case LVIR_BOUNDS:
      *rect = bounds;
      break;
    case LVIR_ICON:
      *rect = icon;
      break;
    case LVIR_LABEL:
      *rect = label;
      break;
    default:  // LVIR_SELECTBOUNDS
      *rect = (m_exStyle & LVS_EX_FULLROWSELECT) ? bounds : CRect(icon.left, top, label.right, bottom);
      break;
  }
  return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int area, CRect& rect) const {
  // Subitem 0 follows the item's rules, so its LVIR_BOUNDS is the whole row and not one cell.
  if (subItem == 0) return GetItemRect(index, &rect, UINT(area));
  if (!Valid(index) || subItem < 0 || subItem >= int(m_columns.size()) || area < LVIR_BOUNDS || area > LVIR_LABEL)
    return FALSE;
  CRect row;
  GetItemRect(index, &row, LVIR_BOUNDS);
  const int left = row.left + ColumnLeft(subItem);
  const CRect cell(left, row.top, left + m_columns[std::size_t(subItem)].width, row.bottom);
  // Without LVS_EX_SUBITEMIMAGES the icon part is empty and the label fills the cell. In a narrow
  // column the icon is cut to the cell, leaving no negative label.
  const int iconWidth = (m_exStyle & LVS_EX_SUBITEMIMAGES) ? std::min(ImageWidth(LVSIL_SMALL), cell.Width()) : 0;
  if (area == LVIR_BOUNDS)
    rect = cell;
  else if (area == LVIR_ICON)
    rect = CRect(cell.left, cell.top, cell.left + iconWidth, cell.bottom);
  else
    rect = CRect(cell.left + iconWidth, cell.top, cell.right, cell.bottom);
  return TRUE;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) {
  if (!Valid(index)) return FALSE;
  const int top = GetTopIndex();
  const int page = GetCountPerPage();
  if (index < top) {
    SetScrollPos(SB_VERT, index);
  } else if (index >= top + page) {
    CRect client, row;
    GetClientRect(&client);
    GetItemRect(index, &row, LVIR_BOUNDS);
    // The row becomes the last whole one: with a page of 4, row 6 moves the top to 6 - 4 + 1 = 3.
    // If not even one row fits, the page counts as 1 and the row goes to the top. With partialOK,
    // a row whose top is already in view stays put.
    if (!(partialOK && row.top < client.bottom)) SetScrollPos(SB_VERT, index - std::max(page, 1) + 1);
  }
  return TRUE;
}

BOOL CListCtrl::Scroll(CSize size) {
  if (size.cx) SetScrollPos(SB_HORZ, GetScrollPos(SB_HORZ) + size.cx);
  // cy comes in pixels and is turned into rows, dropping the rest: with rows of 18, 30 scrolls one
  // row and 10 none.
  if (size.cy) SetScrollPos(SB_VERT, GetTopIndex() + size.cy / GetRowHeight());
  return TRUE;
}

int CListCtrl::LastRowInView() const {
  CRect client;
  GetClientRect(&client);
  const int height = GetRowHeight();
  const int top = GetTopIndex();
  // Rows from the top index while their top lies above the client's bottom.
  const int rows = std::max(0, (client.Height() - HeaderBottom() + height - 1) / height);
  // An empty list gives -1, so loops from the top index up to this row do not run.
  return std::min(GetItemCount(), top + rows) - 1;
}

bool CListCtrl::PaintItem(CDC* dc, int index, UINT action) {
  if (!m_hWnd || !dc || !IsOwnerDrawnReport() || !Valid(index)) return false;
  CRect bounds;
  GetItemRect(index, &bounds, LVIR_BOUNDS);
  const Item& it = m_items[std::size_t(index)];
  // A focused row gets ODS_FOCUS only while the list itself has the focus, which is why
  // DefWindowProc repaints it on focus changes.
  const UINT state = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) |
                     ((it.state & LVIS_FOCUSED) && GetFocus() == this ? ODS_FOCUS : 0) | (m_enabled ? 0 : ODS_DISABLED);
  DRAWITEMSTRUCT item{ODT_LISTVIEW, UINT(m_id), UINT(index), action, state, m_hWnd, dc->GetSafeHdc(), bounds, it.data};
  return halvory::platform::SendDrawItem(*this, item);
}

void CListCtrl::PaintItems(CDC* dc) {
  const int last = LastRowInView();
  // A handler may delete rows: each row is looked up again.
  for (int i = GetTopIndex(); i <= last && i < GetItemCount(); ++i) PaintItem(dc, i, ODA_DRAWENTIRE);
}

void CListCtrl::Repaint(int index, UINT action) {
  // An index of -1, as GetNextItem gives when no row is focused, lies before the top row and ends
  // here.
  if (!IsOwnerDrawnReport() || index < GetTopIndex() || index > LastRowInView()) return;
  // During a paint the row goes to the DC in use; otherwise one is borrowed and released.
  if (m_paintDC) {
    PaintItem(m_paintDC, index, action);
    return;
  }
  HDC hdc = ::GetDC(m_hWnd);
  PaintItem(CDC::FromHandle(hdc), index, action);
  ::ReleaseDC(m_hWnd, hdc);
}

BOOL CListCtrl::RedrawItems(int first, int last) {
  if (first < 0 || last < first) return FALSE;
  for (int i = first; i <= last && i < GetItemCount(); ++i) Repaint(i, ODA_DRAWENTIRE);
  return TRUE;
}

bool CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // WM_DRAWITEM sent to the parent comes back here, so a derived list can draw its rows by
  // overriding DrawItem.
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (result) *result = TRUE;
  return true;
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CDC* dc = m_paintDC;
      // A DC is fetched only if no paint DC is set, and hdc stays null otherwise, so the release
      // below touches only what was fetched here.
      HDC hdc = dc ? nullptr : ::GetDC(m_hWnd);
      if (!dc) dc = CDC::FromHandle(hdc);
      if (IsOwnerDrawnReport())
        PaintItems(dc);
      else
        PaintTexts(dc);
      if (hdc) ::ReleaseDC(m_hWnd, hdc);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The casts to short keep the sign: 0xFFFF is -1, a point just outside the client, and not
      // 65535.
      DefaultClick(CPoint(short(LOWORD(UINT_PTR(lParam))), short(HIWORD(UINT_PTR(lParam)))));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      DefaultScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam), int(HIWORD(wParam)));
      return 0;
    case WM_COMMAND:
      // The label edit losing the focus ends the edit.
      if (m_labelEdit && reinterpret_cast<HWND>(lParam) == m_labelEdit && HIWORD(wParam) == EN_KILLFOCUS)
        EndLabelEdit(false);
      return 0;
    case WM_NOTIFY: {
      // A divider double-clicked and left to the list fits its column to the texts.
      const auto* header = reinterpret_cast<const NMHEADER*>(lParam);
      // The sender is compared with the list's own header, since notices from other children
      // arrive here too.
      if (header && m_header.GetSafeHwnd() && header->hdr.hwndFrom == m_header.GetSafeHwnd() &&
          (header->hdr.code == HDN_DIVIDERDBLCLICKW || header->hdr.code == HDN_DIVIDERDBLCLICKA))
        FitColumn(header->iItem);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focused row shows whether the list has the focus.
      Repaint(GetNextItem(-1, LVNI_FOCUSED), ODA_FOCUS);
      return 0;
    case WM_KEYDOWN: {
      // Up and down move the selection (and the focus) to the row above or below the focused
      // one; without a focused row, to the first row.
      if (wParam != VK_UP && wParam != VK_DOWN) return CWnd::DefWindowProc(message, wParam, lParam);
      const int focused = GetNextItem(-1, LVNI_FOCUSED);
      const int target = focused < 0 ? 0 : focused + (wParam == VK_DOWN ? 1 : -1);
      // Up on row 0 gives -1 and Down on the last row gives the item count; both are refused and
      // the selection stays. Scrolling follows only if UserSelect succeeded.
      if (target >= 0 && target < GetItemCount() && target != focused && UserSelect(target)) EnsureVisible(target, FALSE);
      return 0;
    }
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
