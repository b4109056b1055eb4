// The rows of a tree view: which items are shown, where each part of a row lies, hit-testing,
// the scroll bars that follow the rows, and the tree-view messages of the layout.
#include <algorithm>
#include <cstring>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/CTreeCtrl.h"

namespace {

// Room around a label's text.
constexpr int kLabelPadding = 4;
// An image list without images answers no size: its images count as this wide.
constexpr int kDefaultImageWidth = 16;

}  // namespace

// Answers the shown rows from a cache and rebuilds it only when LayoutChanged has dropped it or
// the style differs from the one it was built with. The rebuild also fills m_rowOf and
// m_contentWidth, so both are current only after a call of this method. The reference stays bound
// to m_rows, whose elements the next rebuild replaces; copy what you need before anything that may
// change the tree.
const std::vector<CTreeCtrl::Row>& CTreeCtrl::Rows() const {
  // The style decides where labels end (TVS_LINESATROOT), and it changes without a word.
  if (m_layoutValid && m_layoutStyle == m_style) return m_rows;
  m_layoutStyle = m_style;
  m_rows.clear();
  m_rowOf.clear();
  m_contentWidth = 0;
  // Labels are measured in the window's font.
  HDC hdc = ::GetDC(m_hWnd);
  const CDC* dc = CDC::FromHandle(hdc);
  const bool atRoot = (m_style & TVS_LINESATROOT) != 0;
  const int images = (m_stateImages ? ImageWidth(TVSIL_STATE) : 0);
  const int icon = m_normalImages ? ImageWidth(TVSIL_NORMAL) : 0;
  // Depth first, leaving out the children of collapsed items.
  struct Pending {
    HTREEITEM item;
    int depth;
  };
  std::vector<Pending> stack;
  // The stack gives back the last entry first, so siblings are pushed in reverse. With roots A and
  // B, and A expanded over A1 and A2, the pops run A, A1, A2, B, which is the order on screen.
  for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) stack.push_back({*it, 0});
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    const Node& n = m_items.at(p.item);
    const int width = dc->GetTextExtent(n.text).cx + kLabelPadding;
    // Taken before the push, so the size is the index this row is about to get.
    m_rowOf[p.item] = int(m_rows.size());
    m_rows.push_back({p.item, p.depth, width});
    // An item whose state image index is zero takes no room for one, even when the control has a
    // state image list. Layout applies the same test, and the two must agree or the content width
    // no longer fits the rows.
    const int stateWidth = (n.state & TVIS_STATEIMAGEMASK) ? images : 0;
    // The right edge of the widest row, unscrolled. At depth 2 with lines at the root, an indent
    // of 19, a 16 pixel icon and a 40 pixel label it is (2 + 1) * 19 + 0 + 16 + 40 = 113.
    m_contentWidth = std::max(m_contentWidth, (p.depth + (atRoot ? 1 : 0)) * m_indent + stateWidth + icon + width);
    if (n.state & TVIS_EXPANDED)
      for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back({*it, p.depth + 1});
  }
  ::ReleaseDC(m_hWnd, hdc);
  m_layoutValid = true;
  return m_rows;
}

// Answers -1 both for an unknown item and for one hidden below a collapsed ancestor. The call of
// Rows() is there for its side effect: it brings m_rowOf up to date before the lookup.
int CTreeCtrl::RowOf(HTREEITEM item) const {
  if (!Find(item)) return -1;
  Rows();
  auto it = m_rowOf.find(item);
  return it == m_rowOf.end() ? -1 : it->second;
}

// Tells a missing list (0, so no column) from a list that reports no width (kDefaultImageWidth).
int CTreeCtrl::ImageWidth(int type) const {
  const CImageList* images = GetImageList(type);
  if (!images) return 0;
  const int cx = images->GetImageSize().cx;
  return cx > 0 ? cx : kDefaultImageWidth;
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6, and the strip of a
// seventh is left out. The division relies on SetItemHeight raising heights below 1.
UINT CTreeCtrl::GetVisibleCount() const {
  CRect client;
  GetClientRect(&client);
  return UINT(std::max(0, client.Height() / m_itemHeight));
}

// Passes the row count and content width on to the scroll bars. The flag turns a nested call into
// a no-op, so nothing that SetScrollInfo sets off can recurse through here.
void CTreeCtrl::SyncScrollBars() {
  if (m_syncingScrollBars) return;
  m_syncingScrollBars = true;
  const std::vector<Row>& rows = Rows();
  CRect client;
  GetClientRect(&client);
  // The vertical bar counts rows, not pixels, and its range includes both ends: 20 rows give 0 to
  // 19. SIF_POS is left out of the mask, so the zero position in the structure is no request to
  // scroll to the top.
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, std::max(0, int(rows.size()) - 1), GetVisibleCount(), 0, 0};
  SetScrollInfo(SB_VERT, &v);
  // The horizontal bar counts pixels: the range is the content width and the page the client
  // width.
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, std::max(0, m_contentWidth - 1), UINT(std::max(0, client.Width())), 0, 0};
  SetScrollInfo(SB_HORZ, &h);
  m_syncingScrollBars = false;
}

void CTreeCtrl::ScrollTo(int bar, int pos) { SetScrollPos(bar, pos); }

// Places the parts of one row from left to right in client coordinates, with the scroll positions
// already taken off. The index must be a valid one of Rows(); it is not checked here. Parts the
// row lacks keep the rectangle RowLayout starts with.
CTreeCtrl::RowLayout CTreeCtrl::Layout(int index) const {
  const Row& r = Rows()[std::size_t(index)];
  const Node& n = m_items.at(r.item);
  RowLayout out;
  CRect client;
  GetClientRect(&client);
  // The vertical position is in rows, so it is subtracted before the multiplication. Row 7 at
  // position 5 with a height of 16 has its top at 32; rows scrolled off above get a negative top.
  const int top = (index - GetScrollPos(SB_VERT)) * m_itemHeight;
  const int bottom = top + m_itemHeight;
  out.row = CRect(0, top, client.Width(), bottom);
  const bool atRoot = (m_style & TVS_LINESATROOT) != 0;
  // The horizontal position is in pixels and comes off after the indent is multiplied: depth 1
  // with lines at the root, an indent of 19 and a position of 10 gives 2 * 19 - 10 = 28.
  int x = (r.depth + (atRoot ? 1 : 0)) * m_indent - GetScrollPos(SB_HORZ);
  // The button fills the indent column just left of x. A root item has such a column only with
  // TVS_LINESATROOT, hence the last condition.
  if ((m_style & TVS_HASBUTTONS) && !n.children.empty() && (r.depth > 0 || atRoot))
    out.button = CRect(x - m_indent, top, x, bottom);
  if (m_stateImages && (n.state & TVIS_STATEIMAGEMASK)) {
    out.stateIcon = CRect(x, top, x + ImageWidth(TVSIL_STATE), bottom);
    x = out.stateIcon.right;
  }
  if (m_normalImages) {
    out.icon = CRect(x, top, x + ImageWidth(TVSIL_NORMAL), bottom);
    x = out.icon.right;
  }
  out.label = CRect(x, top, x + r.labelWidth, bottom);
  return out;
}

// Turns a client point into a row by arithmetic, then asks Layout which part of it was hit. The
// flags are set to TVHT_NOWHERE first, so each early return leaves a definite answer. A point
// beside the label still yields the row's item; callers that care must look at the flags.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  if (flags) *flags = TVHT_NOWHERE;
  CRect client;
  GetClientRect(&client);
  if (!m_hWnd || !client.PtInRect(point)) return nullptr;
  // With a position of 5 and rows of 16, y = 37 gives 5 + 2 = row 7. The client test above has
  // already ruled out a negative y, which would round towards zero.
  const int index = GetScrollPos(SB_VERT) + point.y / m_itemHeight;
  if (index < 0 || index >= int(Rows().size())) return nullptr;
  const RowLayout l = Layout(index);
  // What remains when no part matches and the point is not right of the label: the empty indent
  // before the row's first part.
  UINT hit = TVHT_ONITEMINDENT;
  if (l.button.PtInRect(point))
    hit = TVHT_ONITEMBUTTON;
  else if (l.stateIcon.PtInRect(point))
    hit = TVHT_ONITEMSTATEICON;
  else if (l.icon.PtInRect(point))
    hit = TVHT_ONITEMICON;
  else if (l.label.PtInRect(point))
    hit = TVHT_ONITEMLABEL;
  else if (point.x >= l.label.right)
    hit = TVHT_ONITEMRIGHT;
  if (flags) *flags = hit;
  return Rows()[std::size_t(index)].item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const {
  if (!info) return nullptr;
  info->hItem = HitTest(CPoint(info->pt), &info->flags);
  return info->hItem;
}

// Answers FALSE and leaves the rectangle untouched for an item without a row. TRUE does not mean
// the row is in sight: a scrolled-off row gets a rectangle outside the client area.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  const int index = RowOf(item);
  if (!rect || index < 0) return FALSE;
  const RowLayout l = Layout(index);
  *rect = textOnly ? l.label : l.row;
  return TRUE;
}

SHORT CTreeCtrl::SetItemHeight(SHORT height) {
  const SHORT old = SHORT(m_itemHeight);
  // -1 restores the default height. Other values are held at 1 or more, because the height is a
  // divisor in GetVisibleCount and HitTest.
  m_itemHeight = height == -1 ? kDefaultItemHeight : std::max<int>(1, height);
  LayoutChanged();
  return old;
}

BOOL CTreeCtrl::SetIndent(UINT indent) {
  // Limited while still unsigned, so a huge value cannot turn into a negative indent.
  m_indent = int(std::min<UINT>(indent, 0x7FFF));
  LayoutChanged();
  return TRUE;
}

// Opens closed ancestors, then scrolls by the least that brings the row in. It answers FALSE for
// an unknown item or when an ancestor does not expand; ancestors opened before that stay open.
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  if (!Find(item)) return FALSE;
  std::vector<HTREEITEM> ancestors;
  for (HTREEITEM p = GetParentItem(item); p; p = GetParentItem(p)) ancestors.push_back(p);
  // From the top down, so that each expansion shows the next one's item.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    if (!(GetItemState(*it, TVIS_EXPANDED) & TVIS_EXPANDED) && !Expand(*it, TVE_EXPAND)) return FALSE;
  // Looked up only after the expansions, since they insert rows and shift the indexes.
  const int row = RowOf(item);
  if (row < 0) return FALSE;
  const int top = GetScrollPos(SB_VERT);
  const int visible = int(GetVisibleCount());
  // A row above the top becomes the top; one below becomes the last whole row. With top 5 and 6
  // visible rows, row 12 scrolls to 12 - 6 + 1 = 7, showing rows 7 to 12.
  if (row < top)
    ScrollTo(SB_VERT, row);
  else if (visible > 0 && row >= top + visible)
    ScrollTo(SB_VERT, row - visible + 1);
  return TRUE;
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
      CRect client;
      GetClientRect(&client);
      // Steps follow the units of the bars: one row vertically, one character width in pixels
      // horizontally.
      const int line = bar == SB_VERT ? 1 : halvory::platform::kHeadlessCharWidth;
      const int page = bar == SB_VERT ? std::max(1, int(GetVisibleCount())) : std::max(1, client.Width());
      const int pos = GetScrollPos(bar);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          ScrollTo(bar, pos - line);
          break;
        case SB_LINEDOWN:
          ScrollTo(bar, pos + line);
          break;
        case SB_PAGEUP:
          ScrollTo(bar, pos - page);
          break;
        case SB_PAGEDOWN:
          ScrollTo(bar, pos + page);
          break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          ScrollTo(bar, int(HIWORD(wParam)));
          break;
        case SB_TOP:
          ScrollTo(bar, 0);
          break;
        case SB_BOTTOM:
          ScrollTo(bar, GetScrollLimit(bar));
          break;
        default:
          break;
      }
      return 0;
    }
    case TVM_GETITEMRECT: {
      // The item comes in the first bytes of the rectangle.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      HTREEITEM item = nullptr;
      // The handle shares its bytes with the rectangle that GetItemRect fills, so it is copied out
      // first. IsItem then checks it, as the bytes may hold something that is no item.
      std::memcpy(&item, rect, sizeof item);
      return IsItem(item) ? GetItemRect(item, rect, BOOL(wParam)) : FALSE;
    }
    case TVM_HITTEST:
      return reinterpret_cast<LRESULT>(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_ENSUREVISIBLE:
      return EnsureVisible(reinterpret_cast<HTREEITEM>(lParam));
    case WM_COMMAND:
      // The label edit losing the focus ends the edit.
      if (m_labelEdit && reinterpret_cast<HWND>(lParam) == m_labelEdit && HIWORD(wParam) == EN_KILLFOCUS)
        EndEditLabelNow(FALSE);
      return 0;
    case WM_KEYDOWN: {
      // The parent hears the key first (TVN_KEYDOWN).
      {
        // The parent may destroy the control while it handles the notification, so the handle is
        // kept in a local and tested before any member is used again.
        HWND self = m_hWnd;
        NMTVKEYDOWN key{};
        key.hdr.code = TVN_KEYDOWN;
        key.wVKey = WORD(wParam);
        NotifyParent(key.hdr);
        if (!::IsWindow(self)) return 0;
      }
      // The keyboard moves the selection through the shown items: up, down, Home, End and the
      // page keys by rows; right opens a closed item or goes to its first child, left closes an
      // open item or goes to its parent. Without a selection the first item is chosen.
      if (MoveCaretByKey(UINT(wParam))) return 0;
      // The row keys have been dealt with by now; only Left, Right and unrelated keys get this
      // far.
      HTREEITEM current = GetSelectedItem();
      HTREEITEM target = nullptr;
      const bool open = current && (GetItemState(current, TVIS_EXPANDED) & TVIS_EXPANDED);
      switch (wParam) {
        case VK_RIGHT:
          if (!current) target = GetRootItem();
          else if (ItemHasChildren(current) && !open) Expand(current, TVE_EXPAND);
          else target = GetChildItem(current);
          break;
        case VK_LEFT:
          if (!current) target = GetRootItem();
          else if (open) Expand(current, TVE_COLLAPSE);
          else target = GetParentItem(current);
          break;
        default: return CWnd::DefWindowProc(message, wParam, lParam);
      }
      // A key that expanded or collapsed leaves the target null, so the selection stays. The view
      // scrolls only when ChangeSelection succeeds.
      if (target && target != current && ChangeSelection(target, TVC_BYKEYBOARD)) EnsureVisible(target);
      return 0;
    }
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// Answers whether the key is one of the row keys, not whether the selection moved: Up on the first
// row still counts as used, which keeps DefWindowProc from looking at it again.
bool CTreeCtrl::MoveCaretByKey(UINT key) {
  const std::vector<Row>& rows = Rows();
  const int at = m_selected ? RowOf(m_selected) : -1;
  const int last = int(rows.size()) - 1;
  // One row less than fits, so a row of the old page stays in sight: with 6 visible rows, Page
  // Down goes from row 10 to row 15, or to the last row if that comes sooner.
  const int page = std::max(1, int(GetVisibleCount()) - 1);
  int to = at;
  switch (key) {
    case 0x26:  // Up
      to = at < 0 ? 0 : std::max(0, at - 1);
      break;
    case 0x28:  // Down
      to = at < 0 ? 0 : std::min(last, at + 1);
      break;
    case 0x24:  // Home
      to = 0;
      break;
    case 0x23:  // End
      to = last;
      break;
    case 0x21:  // Page Up
      to = std::max(0, (at < 0 ? 0 : at) - page);
      break;
    case 0x22:  // Page Down
      to = std::min(last, (at < 0 ? 0 : at) + page);
      break;
    default:
      return false;
  }
  // An empty tree has last = -1, and Home would still ask for row 0; this test stops both before
  // the rows are indexed.
  if (rows.empty() || to == at || to < 0) return true;
  // Copied out of the row, because changing the selection runs handlers that may rebuild the rows.
  const HTREEITEM item = rows[std::size_t(to)].item;
  if (ChangeSelection(item, TVC_BYKEYBOARD)) EnsureVisible(item);
  return true;
}

// ---- Custom drawing ------------------------------------------------------------------------

COLORREF CTreeCtrl::SetBkColor(COLORREF colour) { return std::exchange(m_bkColor, colour); }

// Works out each shown row's colours by playing the custom-draw dialogue with the parent: one
// CDDS_PREPAINT for the control, then one CDDS_ITEMPREPAINT per row if the parent asked for it. A
// disabled control sends neither and shows its rows in grey text.
std::vector<CTreeCtrl::ItemColours> CTreeCtrl::PaintColours() {
  std::vector<ItemColours> out;
  if (!m_hWnd) return out;
  // COLORREF(-1) means that no colour of its own is set, so the system's window colour is used.
  const COLORREF background = m_bkColor == COLORREF(-1) ? GetSysColor(COLOR_WINDOW) : m_bkColor;
  const HWND self = m_hWnd;
  const bool enabled = IsWindowEnabled() != FALSE;
  NMTVCUSTOMDRAW draw{};
  draw.nmcd.hdr.code = NM_CUSTOMDRAW;
  draw.nmcd.dwDrawStage = CDDS_PREPAINT;
  const LRESULT answer = enabled ? NotifyParent(draw.nmcd.hdr) : CDRF_DODEFAULT;
  for (const Row& row : Rows()) {
    // The notification for the row before may have destroyed the window; the colours gathered so
    // far are returned.
    if (!::IsWindow(self)) return out;
    const bool selected = (GetItemState(row.item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
    ItemColours colours{row.item, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT), background, false};
    if (enabled && selected) {
      colours.text = GetSysColor(COLOR_HIGHLIGHTTEXT);
      colours.background = GetSysColor(COLOR_HIGHLIGHT);
    }
    if (enabled && (answer & CDRF_NOTIFYITEMDRAW)) {
      NMTVCUSTOMDRAW item{};
      item.nmcd.hdr.code = NM_CUSTOMDRAW;
      item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      item.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(row.item);
      item.nmcd.uItemState = selected ? CDIS_SELECTED : 0;
      item.nmcd.lItemlParam = LPARAM(GetItemData(row.item));
      // Filled in beforehand, so a parent that leaves the fields alone keeps the default or
      // selection colours.
      item.clrText = colours.text;
      item.clrTextBk = colours.background;
      item.iLevel = row.depth;
      NotifyParent(item.nmcd.hdr);
      // Must be compared before the next two lines overwrite the old colours.
      colours.changed = item.clrText != colours.text || item.clrTextBk != colours.background;
      colours.text = item.clrText;
      colours.background = item.clrTextBk;
    }
    out.push_back(colours);
  }
  return out;
}
