/*
 * Draws two report lists with grid lines and embedded buttons, and turns clicks in one of them
 * into cell edits. A click is mapped to a model row and column, the cell's rectangle is scrolled
 * into view, and the cell opens its editor there; the end-of-edit notice then brings the text
 * back. Handlers let the list do its own work first through Default, then test the saved window
 * handle before touching the object again, since that work can end in the window's destruction.
 * Painting also refreshes the window region, so the cut-outs follow the siblings.
 */
#include "featurefind/dialogs/CEditableListCtrl.h"

#include <algorithm>
#include <vector>

#include "controls/CompareButton.h"
#include "featurefind/dialogs/CPageInfo.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/Region.h"
#include "platform/mfc/WindowDC.h"

IMPLEMENT_DYNAMIC(CEditableListCtrl, CListCtrl)
IMPLEMENT_DYNAMIC(ListOverlap, CListCtrl)

namespace {

constexpr int kFirstCaption = 2857;

// The view is a number in a two-bit field, not a flag of its own: report is 1 and list view is 3,
// so testing the report bit without the mask would accept both.
bool IsReport(const CWnd& list) { return (list.GetStyle() & LVS_TYPEMASK) == LVS_REPORT; }

int HeaderHeight(CListCtrl& list) {
  CRect header;
  if (CHeaderCtrl* h = list.GetHeaderCtrl()) h->GetClientRect(&header);
  return header.Height();
}

// Both lists clip their children and siblings.
LRESULT ClipAndCreate(CWnd& list) {
  // Without these styles the list would paint over the buttons and editors that stand on it.
  list.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return list.Default();
}

}  // namespace

// Shared painting ----------------------------------------------------------------------------

bool cvUIGrid::PaintLines(CListCtrl& list, CDC& dc, int rows) {
  CHeaderCtrl* header = list.GetHeaderCtrl();
  const int headerBottom = HeaderHeight(list);
  CRect client;
  list.GetClientRect(&client);
  CRect last(0, headerBottom, 0, headerBottom);
  if (rows > 0) list.GetItemRect(rows - 1, &last, LVIR_BOUNDS);
  // Column edges are counted from the scrolled origin: with a scroll position of 20 and widths 100
  // and 60, the lines fall at 80 and 140.
  int x = -list.GetScrollPos(SB_HORZ);
  const int columns = header ? header->GetItemCount() : list.GetColumnCount();
  for (int c = 0; c < columns; ++c) {
    x += list.GetColumnWidth(c);
    if (x >= client.right) break;
    dc.MoveTo(x, headerBottom);
    dc.LineTo(x, last.bottom);
  }
  CRect first;
  if (!list.GetItemRect(0, &first, LVIR_BOUNDS)) return false;
  const int height = first.Height();
  // Bounded both by the page and by the row count, so no line is drawn below the last row. The
  // first row's height serves for all rows.
  for (int k = 1; k <= list.GetCountPerPage() && k <= rows; ++k) {
    const int y = headerBottom + k * height;
    dc.MoveTo(client.left, y);
    dc.LineTo(client.right, y);
  }
  return true;
}

int cvUIGrid::ClipToSiblings(CListCtrl& list) {
  CRect area;
  list.GetClientRect(&area);
  area.InflateRect(kRegionMargin, kRegionMargin);
  CRgn region;
  region.CreateRectRgnIndirect(&area);
  CRect own;
  list.GetWindowRect(&own);
  int cut = 0;
  CWnd* parent = list.GetParent();
  for (CWnd* w = parent ? parent->GetWindow(GW_CHILD) : nullptr; w && cut < kMaxRegionCutOuts;
       w = w->GetWindow(GW_HWNDNEXT)) {
    if (w == &list || !w->IsWindowVisible()) continue;
    CRect r;
    w->GetWindowRect(&r);
    // The centre decides, in screen coordinates: a sibling from 90 to 130 beside a list ending at
    // 100 has its centre at 110 and is not cut out.
    if (!own.PtInRect(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2))) continue;
    CRect hole;
    w->GetClientRect(&hole);
    w->ClientToScreen(&hole);
    list.ScreenToClient(&hole);
    CRgn cutOut;
    cutOut.CreateRectRgnIndirect(&hole);
    region.CombineRgn(&region, &cutOut, RGN_DIFF);
    ++cut;
  }
  if (!list.IsWindowVisible()) return cut;
  CRgn current;
  current.CreateRectRgn(0, 0, 0, 0);
  // Setting the region redraws the list, and painting calls this function, so an unconditional
  // call would repaint without end. Detach is needed because the system owns the region handle
  // once it is set.
  if (list.GetWindowRgn(current) == ERROR || !current.EqualRgn(&region)) list.SetWindowRgn(region.Detach(), TRUE);
  return cut;
}

void cvUIGrid::CreateCompareButton(CCmpBtn& button, const CRect& rect, CWnd* parent) {
  CString caption;
  {
    CResHandleScope scope;
    caption.LoadString(UINT(kFirstCaption));
  }
  // A button that already has a window is moved and given the new parent instead of being created
  // twice. New ones share one id, so the id cannot tell them apart.
  if (button.GetSafeHwnd()) {
    button.SetParent(parent);
    button.MoveWindow(&rect);
    button.SetWindowText(caption);
  } else {
    button.Create(caption, WS_CHILD | WS_VISIBLE, rect, parent, kButtonId);
  }
  ShowCompareButton(&button, &button.m_nState);
}

// CEditableListCtrl ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditableListCtrl, CListCtrl)
ON_MESSAGE(WM_CREATE, &CEditableListCtrl::OnCreateWindow)
ON_WM_LBUTTONDOWN()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_PAINT()
ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, &CEditableListCtrl::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, &CEditableListCtrl::OnEndLabelEdit)
END_MESSAGE_MAP()

LRESULT CEditableListCtrl::OnCreateWindow(WPARAM, LPARAM) { return ClipAndCreate(*this); }

CCellInfo* CEditableListCtrl::Cell(int row, int column) const {
  return m_pModel ? m_pModel->GetCell(row, column) : nullptr;
}

int CEditableListCtrl::HitTestCell(CPoint point, int* column) {
  if (column) *column = 0;
  if (!IsReport(*this)) return HitTest(point);
  const int first = GetTopIndex();
  // The loop includes this index to reach a row only partly in view at the bottom. With top 5, 10
  // rows per page and 12 items it is 12, a row that does not exist; GetItemRect fails for it and
  // it is skipped.
  const int last = std::min(first + GetCountPerPage(), GetItemCount());
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  std::vector<int> order(std::size_t(std::max(columns, 0)));
  if (columns > 0) header->GetOrderArray(order.data(), columns);
  for (int row = first; row <= last; ++row) {
    CRect rect;
    if (!GetItemRect(row, &rect, LVIR_BOUNDS) || !rect.PtInRect(point)) continue;
    int left = rect.left;
    for (int c : order) {
      const int width = GetColumnWidth(c);
      if (point.x >= left && point.x <= left + width) {
        if (column) *column = c;
        return row;
      }
      left += width;
    }
  }
  return -1;
}

CRect CEditableListCtrl::GetCellRect(int row, int column) {
  const CRect none(0, 0, 0, 0);
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  // EnsureVisible comes first because it may scroll the list, and the row's rectangle is valid
  // only after that.
  if (!EnsureVisible(row, TRUE) || column >= columns || GetColumnWidth(column) < cvUIGrid::kNarrowest) return none;
  int offset = 0;
  for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);
  CRect rect, client;
  GetItemRect(row, &rect, LVIR_BOUNDS);
  GetClientRect(&client);
  const int x = rect.left + offset;
  if (x < 0 || x > client.right) {
    // The rectangle was measured before this scroll, so its left edge is set to 0 rather than
    // computed from the old position.
    Scroll(CSize(x, 0));
    rect.left = 0;
  } else {
    rect.left = x;
  }
  rect.right = std::min(rect.left + GetColumnWidth(column), int(client.right));
  return rect;
}

// Row 0 gives the cell count for all rows. GetCellRect scrolls, so the view may move during the
// loop. A cell with no rectangle gets a button 16 wide and 0 high.
void CEditableListCtrl::CreateCompareButtons() {
  if (!m_pModel) return;
  const CRowInfo* first = m_pModel->GetRow(0);
  const int cells = first ? first->GetCellCount() : 0;
  for (int r = 0; r < m_pModel->GetRowCount(); ++r)
    for (int c = 0; c < cells; ++c) {
      CCellInfo* cell = m_pModel->GetCell(r, c);
      if (!cell || cell->m_nHasCompare != 1 || !cell->m_pCompareButton) continue;
      CRect rect = GetCellRect(r, c);
      rect.right = rect.left + cvUIGrid::kButtonWidth;
      cvUIGrid::CreateCompareButton(*cell->m_pCompareButton, rect, this);
    }
}

void CEditableListCtrl::OnLButtonDown(UINT, CPoint point) {
  HWND self = m_hWnd;
  // The list handles the click first, which can move the focus and so close an editor that is
  // still open; only then is a new one opened.
  Default();
  if (!::IsWindow(self)) return;
  int column = 0;
  const int row = HitTestCell(point, &column);
  if (row == -1 || !(GetStyle() & LVS_EDITLABELS)) return;
  if (CCellInfo* cell = Cell(row, column)) cell->BeginEdit(GetCellRect(row, column), this);
}

namespace {
// Scrolling first takes the focus, which ends an open editor; the whole list is drawn again.
void FocusAndScroll(CEditableListCtrl& grid) {
  // Moving the focus can run handlers that destroy the grid, hence the saved handle. Default
  // passes on the message being handled, so this works only when called from a message handler.
  HWND self = grid.GetSafeHwnd();
  if (CWnd::GetFocus() != &grid) grid.SetFocus();
  if (!::IsWindow(self)) return;
  grid.Invalidate(TRUE);
  grid.Default();
}
}  // namespace

void CEditableListCtrl::OnHScroll(UINT, UINT, CScrollBar*) { FocusAndScroll(*this); }

void CEditableListCtrl::OnVScroll(UINT, UINT, CScrollBar*) { FocusAndScroll(*this); }

void CEditableListCtrl::OnPaint() {
  HWND self = m_hWnd;
  Default();
  if (!::IsWindow(self)) return;
  if (IsReport(*this)) {
    // The list has already painted and validated itself, so the lines go on top through a client
    // device context, not a paint one.
    CClientDC dc(this);
    if (!cvUIGrid::PaintLines(*this, dc, m_pModel ? m_pModel->GetRowCount() : 0)) return;
  }
  cvUIGrid::ClipToSiblings(*this);
}

void CEditableListCtrl::OnBeginLabelEdit(NMHDR* header, LRESULT* result) {
  // The list's own editor is refused: it always edits sub-item 0.
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
  *result = info && info->item.iSubItem == 0 ? 1 : 0;
}

void CEditableListCtrl::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
  // A null text means the edit was cancelled and the cell's text stays; the model still recomputes
  // its rows. The result 0 keeps the list from storing the label itself, as the text is already
  // written here.
  if (info && info->item.pszText) SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText);
  *result = 0;
  if (m_pModel) m_pModel->UpdateRows();
}

BOOL CEditableListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The dividers stay where they are: dragging and double-clicking them are taken here.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header &&
      (header->code == HDN_BEGINTRACKA || header->code == HDN_BEGINTRACKW || header->code == HDN_DIVIDERDBLCLICKW)) {
    // A nonzero result is what stops the header from starting to track; returning TRUE ends the
    // handling here.
    if (result) *result = 1;
    return TRUE;
  }
  return CListCtrl::OnNotify(wParam, lParam, result);
}

// ListOverlap ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ListOverlap, CListCtrl)
ON_MESSAGE(WM_CREATE, &ListOverlap::OnCreateWindow)
ON_WM_PAINT()
END_MESSAGE_MAP()

LRESULT ListOverlap::OnCreateWindow(WPARAM, LPARAM) { return ClipAndCreate(*this); }

void ListOverlap::CreateCompareButtons(int flag) {
  if (flag != 1 || !m_hWnd) return;
  CRect rect;
  if (!GetItemRect(0, &rect, LVIR_BOUNDS)) {
    // No rows yet: where row 0 will stand.
    const int top = HeaderHeight(*this) - GetTopIndex() * GetRowHeight();
    // With a header of 20 and rows of 18, row 0 spans 20 to 38. The right edge is a placeholder,
    // set just below.
    rect = CRect(-GetScrollPos(SB_HORZ), top, 0, top + GetRowHeight());
  }
  rect.right = rect.left + cvUIGrid::kButtonWidth;
  for (CCmpBtn& button : m_buttons) {
    cvUIGrid::CreateCompareButton(button, rect, this);
    // Each button sits one row height lower: in the same example the sixth spans 110 to 128.
    rect.OffsetRect(0, rect.Height());
  }
}

// The row count comes from the list itself, as there is no model. An empty list returns early and
// keeps its region.
void ListOverlap::OnPaint() {
  HWND self = m_hWnd;
  Default();
  if (!::IsWindow(self)) return;
  if (IsReport(*this)) {
    CClientDC dc(this);
    if (!cvUIGrid::PaintLines(*this, dc, GetItemCount())) return;
  }
  CPaintDC paint(this);
  cvUIGrid::ClipToSiblings(*this);
}
