// What a report list does for its user beyond its rows: the column header and its dividers,
// the column order, clicks (selection, NM_CLICK, the label edit), scrolling, and the texts it
// paints itself.
#include <algorithm>
#include <string>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CListCtrl.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace {

// The edit a list puts over a label: Return ends the edit, Escape cancels it, before any dialog
// sees the key. It deletes itself when its window goes.
class CListLabelEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (!msg || msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE)) return FALSE;
    CWnd* parent = GetParent();
    // EndLabelEdit posts WM_CLOSE instead of destroying the edit at once, so this object still
    // exists when the call returns here.
    if (parent && parent->IsKindOf(RUNTIME_CLASS(CListCtrl)))
      static_cast<CListCtrl*>(parent)->EndLabelEdit(msg->wParam == VK_ESCAPE);
    return TRUE;
  }

 protected:
  // MFC calls this last, after the window is gone. Once Create has succeeded, the object made in
  // EditLabel needs no other delete.
  void PostNcDestroy() override { delete this; }
};

// Pixels FitColumn adds to the widest text; in a list without rows they are the whole width.
constexpr int kFitMargin = 12;

}  // namespace

// CHeaderCtrl ---------------------------------------------------------------------------------

CListCtrl* CHeaderCtrl::List() const {
  // The header keeps no column data: count, order, widths and headings are read from the parent
  // list at each call. Under any other kind of parent this gives nullptr, and the getters answer 0
  // or FALSE.
  CWnd* parent = GetParent();
  return parent && parent->IsKindOf(RUNTIME_CLASS(CListCtrl)) ? static_cast<CListCtrl*>(parent) : nullptr;
}

int CHeaderCtrl::GetItemCount() const {
  const CListCtrl* list = List();
  return list ? list->GetColumnCount() : 0;
}

BOOL CHeaderCtrl::GetOrderArray(LPINT order, int count) const {
  const CListCtrl* list = List();
  return list ? list->GetColumnOrderArray(order, count) : FALSE;
}

BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const {
  const CListCtrl* list = List();
  if (!list || !rect || index < 0 || index >= list->GetColumnCount()) return FALSE;
  CRect client;
  GetClientRect(&client);
  // ColumnLeft counts from the unscrolled row start, while the header window stays at x 0. The
  // scroll position therefore comes off here: a column at 180 in a list scrolled by 30 starts at
  // 150.
  const int left = list->ColumnLeft(index) - list->GetScrollPos(SB_HORZ);
  *rect = CRect(left, 0, left + list->GetColumnWidth(index), client.Height());
  return TRUE;
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
  const CListCtrl* list = List();
  if (!list || !item || index < 0 || index >= list->GetColumnCount()) return FALSE;
  if (item->mask & HDI_WIDTH) item->cxy = list->GetColumnWidth(index);
  if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
    const CString text = list->GetColumnText(index);
    // One place is kept for the terminator: with cchTextMax 5, a heading of 6 characters is cut to
    // 4.
    const int n = std::min(item->cchTextMax - 1, text.GetLength());
    std::copy_n(text.GetString(), n, item->pszText);
    item->pszText[n] = '\0';
  }
  return TRUE;
}

// hdr is the first member of NMHEADER, so a handler given its address can cast back to the whole
// struct, as CListCtrl::DefWindowProc does for WM_NOTIFY. The struct lives on the stack, so the
// pointer is good only during the call.
LRESULT CHeaderCtrl::Notify(UINT code, int index, HDITEM* item) {
  NMHEADER header{};
  header.hdr.code = code;
  header.iItem = index;
  header.iButton = 0;
  header.pitem = item;
  return NotifyParent(header.hdr);
}

bool CHeaderCtrl::UserDragDivider(int index, int width) {
  if (!m_hWnd || index < 0 || index >= GetItemCount()) return false;
  HWND self = m_hWnd;
  HDITEM item{};
  item.mask = HDI_WIDTH;
  item.cxy = std::max(0, width);
  // A nonzero answer to the begin notice refuses the drag. The handler may also destroy the
  // header, so the saved handle is tested before any member is used again.
  if (Notify(HDN_BEGINTRACKW, index, &item) != 0 || !::IsWindow(self)) return false;
  CListCtrl* list = List();
  if (!list) return false;
  // The width is read back from item, so a handler that changed cxy through pitem decides the
  // width that is set.
  list->SetColumnWidth(index, item.cxy);
  Notify(HDN_ENDTRACKW, index, &item);
  if (::IsWindow(self)) Notify(HDN_ITEMCHANGEDW, index, &item);
  return true;
}

bool CHeaderCtrl::UserDoubleClickDivider(int index) {
  if (!m_hWnd || index < 0 || index >= GetItemCount()) return false;
  HDITEM item{};
  item.mask = HDI_WIDTH;
  // List() cannot be null here: without a list GetItemCount gives 0, and the index test above has
  // already returned.
  item.cxy = List()->GetColumnWidth(index);
  Notify(HDN_DIVIDERDBLCLICKW, index, &item);
  return true;
}

// The list's header and column order -----------------------------------------------------

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  if (!m_hWnd) return nullptr;
  CRect client;
  GetClientRect(&client);
  const CRect place(0, 0, client.Width(), HeaderBottom());
  // The window is created when there is none yet; otherwise it is resized only if the client width
  // or the header height has changed since.
  if (!m_header.GetSafeHwnd()) {
    m_header.Create("SysHeader32", "", WS_CHILD | WS_VISIBLE, place, this, 0);
  } else {
    CRect now;
    m_header.GetClientRect(&now);
    if (now.Size() != place.Size()) m_header.MoveWindow(place.left, place.top, place.Width(), place.Height(), FALSE);
  }
  return &m_header;
}

BOOL CListCtrl::SetColumnOrderArray(int count, LPINT order) {
  if (!order || count != int(m_columns.size())) return FALSE;
  std::vector<int> next(order, order + count);
  std::vector<int> sorted = next;
  // The sorted copy must read 0, 1, 2 and so on, which proves that each column occurs once. {2, 0,
  // 1} passes; {0, 0, 2} has 0 at place 1 and is refused, leaving the old order in force.
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < count; ++i)
    if (sorted[std::size_t(i)] != i) return FALSE;
  m_order = std::move(next);
  return TRUE;
}

BOOL CListCtrl::GetColumnOrderArray(LPINT order, int count) const {
  // A negative count stands for all columns; the caller's array must then have room for that many.
  if (count < 0) count = int(m_columns.size());
  if (!order || count != int(m_columns.size())) return FALSE;
  const std::vector<int> shown = DisplayOrder();
  std::copy(shown.begin(), shown.end(), order);
  return TRUE;
}

// Hit testing and clicks ---------------------------------------------------------------------

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  if (flags) *flags = LVHT_NOWHERE;
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point) || point.y < HeaderBottom()) return -1;
  for (int i = GetTopIndex(); i < GetItemCount(); ++i) {
    CRect row;
    GetItemRect(i, &row, LVIR_BOUNDS);
    // Rows run downwards, so the first one starting below the client ends the search.
    if (row.top >= client.bottom) break;
    if (!row.PtInRect(point)) continue;
    CRect icon, label;
    GetItemRect(i, &icon, LVIR_ICON);
    GetItemRect(i, &label, LVIR_LABEL);
    // With the first column at 0 and 100 wide, and state and small images 16 wide each, x 5 is the
    // state icon, 20 the icon, 50 the label, and 120 in a later column plain LVHT_ONITEM.
    if (flags) {
      if (icon.PtInRect(point))
        *flags = LVHT_ONITEMICON;
      else if (label.PtInRect(point))
        *flags = LVHT_ONITEMLABEL;
      else if (point.x < icon.left && point.x >= row.left + ColumnLeft(0))
        *flags = LVHT_ONITEMSTATEICON;
      else
        *flags = LVHT_ONITEM;
    }
    return i;
  }
  return -1;
}

bool CListCtrl::DefaultClick(CPoint point) {
  HWND self = m_hWnd;
  // Focus and row state are taken before SetFocus and UserSelect change them. Read afterwards,
  // they could make a first click look like a second one and open the label edit.
  const bool hadFocus = GetFocus() == this;
  const int hit = (m_style & LVS_TYPEMASK) == LVS_REPORT ? HitTest(point) : -1;
  const bool wasCurrent =
      hit >= 0 && GetItemState(hit, LVIS_SELECTED | LVIS_FOCUSED) == (LVIS_SELECTED | LVIS_FOCUSED);
  if (!hadFocus) SetFocus();
  if (!::IsWindow(self)) return true;
  if (hit >= 0) UserSelect(hit);
  int subItem = -1;
  if (hit >= 0)
    for (int c = 0; c < GetColumnCount() && subItem < 0; ++c) {
      // Column 0 is passed over because its LVIR_BOUNDS is the whole row and would match every
      // point. A hit in no other column becomes subitem 0 below.
      CRect cell;
      if (GetSubItemRect(hit, c, LVIR_BOUNDS, cell) && c > 0 && cell.PtInRect(point)) subItem = c;
    }
  if (hit >= 0 && subItem < 0) subItem = 0;
  NMITEMACTIVATE click{};
  click.hdr.code = NM_CLICK;
  click.iItem = hit;
  click.iSubItem = subItem;
  click.ptAction = point;
  NotifyParent(click.hdr);
  // The NM_CLICK handler may have destroyed the list or deleted rows, so both are checked before
  // the label is measured.
  if (!::IsWindow(self) || hit < 0 || hit >= GetItemCount()) return true;
  // A second click on the label of the current row, the list holding the focus, edits it.
  CRect label;
  GetItemRect(hit, &label, LVIR_LABEL);
  if (hadFocus && wasCurrent && (m_style & LVS_EDITLABELS) && label.PtInRect(point)) EditLabel(hit);
  return true;
}

bool CListCtrl::UserClickCell(int index, int subItem) {
  if (!m_hWnd || !Valid(index) || subItem < 0 || subItem >= std::max(1, GetColumnCount())) return false;
  CRect cell, client;
  // For subitem 0 the label is taken, since its bounds span the row and their centre could fall in
  // another column.
  if (!GetSubItemRect(index, subItem, subItem == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell)) return false;
  GetClientRect(&client);
  client.top = HeaderBottom();
  CRect shown;
  // Only the part of the cell in view can be clicked.
  if (!shown.IntersectRect(cell, client)) return false;
  return UserClickAt(shown.CenterPoint());
}

// Label editing -------------------------------------------------------------------------------

CEdit* CListCtrl::GetEditControl() const {
  CWnd* edit = CWnd::FromHandle(m_labelEdit);
  return edit ? static_cast<CEdit*>(edit) : nullptr;
}

CEdit* CListCtrl::EditLabel(int index) {
  if (!m_hWnd || !(m_style & LVS_EDITLABELS) || !Valid(index)) return nullptr;
  // An edit still open is ended and its text offered to the owner first. That handler may delete
  // rows, hence the second Valid test.
  EndLabelEdit(false);
  if (!Valid(index)) return nullptr;
  HWND self = m_hWnd;
  std::string text = GetItemText(index, 0).str();
  NMLVDISPINFO begin{};
  begin.hdr.code = LVN_BEGINLABELEDITW;
  begin.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  begin.item.iItem = index;
  begin.item.iSubItem = 0;
  begin.item.state = m_items[std::size_t(index)].state;
  begin.item.pszText = text.data();
  begin.item.cchTextMax = int(text.size());
  begin.item.lParam = LPARAM(m_items[std::size_t(index)].data);
  // A nonzero answer to LVN_BEGINLABELEDITW forbids the edit. Window and row are tested again
  // because the handler may have removed either.
  if (NotifyParent(begin.hdr) != 0 || !::IsWindow(self) || !Valid(index)) return nullptr;
  CRect label;
  GetItemRect(index, &label, LVIR_LABEL);
  auto* edit = new CListLabelEdit;
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label, this, 1)) {
    delete edit;
    return nullptr;
  }
  // The text is fetched again, so a change the handler made to the row shows in the edit.
  edit->SetWindowText(GetItemText(index, 0));
  edit->SetSel(0, -1);
  m_labelEdit = edit->GetSafeHwnd();
  m_labelItem = index;
  edit->SetFocus();
  return ::IsWindow(edit->GetSafeHwnd()) ? edit : nullptr;
}

void CListCtrl::EndLabelEdit(bool cancel) {
  CWnd* edit = CWnd::FromHandle(m_labelEdit);
  // The flag stops a second ending from inside the notice below. A handle whose window no longer
  // exists is simply forgotten.
  if (m_endingLabelEdit || !edit) {
    if (!edit) m_labelEdit = nullptr;
    return;
  }
  m_endingLabelEdit = true;
  const int index = m_labelItem;
  HWND self = m_hWnd;
  HWND editHandle = m_labelEdit;
  // Cleared before the edit is hidden: the EN_KILLFOCUS that hiding can cause then no longer
  // matches m_labelEdit in DefWindowProc.
  m_labelEdit = nullptr;
  m_labelItem = -1;
  const bool hadFocus = GetFocus() == edit;
  CString typed;
  edit->GetWindowText(typed);
  edit->ShowWindow(SW_HIDE);
  std::string text = typed.str();
  NMLVDISPINFO end{};
  end.hdr.code = LVN_ENDLABELEDITW;
  end.item.mask = LVIF_TEXT;
  end.item.iItem = index;
  end.item.iSubItem = 0;
  // A null pszText tells the owner that the edit was cancelled.
  end.item.pszText = cancel ? nullptr : text.data();
  end.item.cchTextMax = int(text.size());
  const LRESULT keep = NotifyParent(end.hdr);
  // The edit closes once the notice is through; the list may be gone by then.
  ::PostMessage(editHandle, WM_CLOSE, 0, 0);
  // With the window gone the list object may be gone too, so no member is touched, not even the
  // flag.
  if (!::IsWindow(self)) return;
  // The typed text is stored only if the owner answered nonzero and the row still exists.
  if (!cancel && keep && Valid(index)) SetItemText(index, 0, text.c_str());
  m_endingLabelEdit = false;
  if (hadFocus) SetFocus();
}

// Scrolling and painting ---------------------------------------------------------------------

void CListCtrl::DefaultScroll(int bar, UINT code, int thumb) {
  CRect client;
  GetClientRect(&client);
  // Vertical positions count rows and horizontal ones pixels, so a line is one row or one
  // character width. The SB_LINEUP family has the same values as SB_LINELEFT and its kin, and the
  // switch serves both bars.
  const int line = bar == SB_VERT ? 1 : halvory::platform::kHeadlessCharWidth;
  const int page = bar == SB_VERT ? std::max(1, GetCountPerPage()) : std::max(1, int(client.Width()));
  const int pos = GetScrollPos(bar);
  switch (code) {
    case SB_LINEUP: SetScrollPos(bar, pos - line); break;
    case SB_LINEDOWN: SetScrollPos(bar, pos + line); break;
    case SB_PAGEUP: SetScrollPos(bar, pos - page); break;
    case SB_PAGEDOWN: SetScrollPos(bar, pos + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetScrollPos(bar, thumb); break;
    case SB_TOP: SetScrollPos(bar, 0); break;
    case SB_BOTTOM: SetScrollPos(bar, GetScrollLimit(bar)); break;
    default: break;
  }
}

void CListCtrl::PaintTexts(CDC* dc) {
  if (!dc || (m_style & LVS_TYPEMASK) != LVS_REPORT) return;
  const int last = LastRowInView();
  // Cells are drawn in display order, each row from the left as the user sees it.
  for (int i = GetTopIndex(); i <= last && i < GetItemCount(); ++i)
    for (int c : DisplayOrder()) {
      CRect cell;
      if (!GetSubItemRect(i, c, LVIR_LABEL, cell)) continue;
      dc->DrawText(GetItemText(i, c), &cell, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    }
}

void CListCtrl::FitColumn(int col) {
  if (col < 0 || col >= GetColumnCount()) return;
  int widest = 0;
  // All rows count, not just those in view; the heading is not measured.
  for (int i = 0; i < GetItemCount(); ++i)
    widest = std::max(widest, GetItemText(i, col).GetLength() * halvory::platform::kHeadlessCharWidth);
  SetColumnWidth(col, widest + kFitMargin);
}
