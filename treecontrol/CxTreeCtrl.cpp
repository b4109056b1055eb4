#include "treecontrol/CxTreeCtrl.h"

#include <cstring>

#include "treecontrol/CKetrovaCtrl.h"

IMPLEMENT_DYNAMIC(CxTreeCtrl, CTreeCtrl)

namespace {

constexpr UINT kVkEnd = 0x23;
constexpr UINT kVkHome = 0x24;
constexpr UINT kVkLeft = 0x25;
constexpr UINT kVkUp = 0x26;
constexpr UINT kVkRight = 0x27;
constexpr UINT kVkDown = 0x28;
constexpr WPARAM kMouseLeftButton = 0x0001;

// Characters of a UTF-8 text (continuation bytes do not count).
int CharacterCount(const CString& text) {
  int n = 0;
  for (char c : text.view())
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

CPoint PointOf(LPARAM l) { return CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l)))); }

// Holds a reference on the control while one of its events runs: a container may drop its
// last reference from inside an event handler, and the handler that fired must not return into
// a deleted control. The reference is given back last, when nothing touches the tree any more.
class ControlHold {
 public:
  explicit ControlHold(CKetrovaCtrl* control) : m_control(control) {
    if (m_control) m_control->InternalAddRef();
  }
  ~ControlHold() {
    if (m_control) m_control->InternalRelease();
  }
  ControlHold(const ControlHold&) = delete;
  ControlHold& operator=(const ControlHold&) = delete;

 private:
  CKetrovaCtrl* m_control;
};

}  // namespace

BEGIN_MESSAGE_MAP(CxTreeCtrl, CTreeCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  HALVORY_ON_WM(WM_LBUTTONDBLCLK, {
    t.OnLButtonDblClk(UINT(w), PointOf(l));
    return 0;
  })
END_MESSAGE_MAP()

CxTreeCtrl::CxTreeCtrl(CKetrovaCtrl* control) : m_pControl(control) {}

CxTreeCtrl::~CxTreeCtrl() = default;

COLORREF CxTreeCtrl::SetTextColor(COLORREF color) {
  COLORREF old = m_textColor;
  m_textColor = color;
  Invalidate();
  return old;
}

// Layout --------------------------------------------------------------------------------------

std::vector<CxTreeCtrl::Row> CxTreeCtrl::VisibleRows() const {
  std::vector<Row> rows;
  for (HTREEITEM item : AllItems()) {
    int depth = 0;
    bool shown = true;
    for (HTREEITEM p = GetParentItem(item); p; p = GetParentItem(p)) {
      ++depth;
      if (!(GetItemState(p, TVIS_EXPANDED) & TVIS_EXPANDED)) shown = false;
    }
    if (shown) rows.push_back({item, depth});
  }
  return rows;
}

CxTreeCtrl::ItemLayout CxTreeCtrl::Layout(const Row& row, int index) const {
  ItemLayout out;
  CRect client;
  GetClientRect(&client);
  const int top = index * kRowHeight;
  const int bottom = top + kRowHeight;
  out.row = CRect(0, top, client.Width(), bottom);
  const bool atRoot = (GetStyle() & kStyleLinesAtRoot) != 0;
  int x = (row.depth + (atRoot ? 1 : 0)) * kIndent;
  if ((GetStyle() & kStyleHasButtons) && ItemHasChildren(row.item) && (row.depth > 0 || atRoot))
    out.button = CRect(x - kIndent, top, x, bottom);
  if (GetImageList(TVSIL_STATE) && (GetItemState(row.item, TVIS_STATEIMAGEMASK) >> 12) != 0) {
    out.stateIcon = CRect(x, top, x + kIconWidth, bottom);
    x += kIconWidth;
  }
  if (GetImageList(TVSIL_NORMAL)) {
    out.icon = CRect(x, top, x + kIconWidth, bottom);
    x += kIconWidth;
  }
  out.label = CRect(x, top, x + CharacterCount(GetItemText(row.item)) * kCharWidth + kLabelPadding, bottom);
  return out;
}

HTREEITEM CxTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  if (flags) *flags = kHitNowhere;
  CRect client;
  GetClientRect(&client);
  if (!m_hWnd || !client.PtInRect(point)) return nullptr;
  const std::vector<Row> rows = VisibleRows();
  const std::size_t index = std::size_t(point.y / kRowHeight);
  if (index >= rows.size()) return nullptr;
  const ItemLayout l = Layout(rows[index], int(index));
  UINT hit = kHitOnItemIndent;
  if (l.button.PtInRect(point))
    hit = kHitOnItemButton;
  else if (l.stateIcon.PtInRect(point))
    hit = kHitOnItemStateIcon;
  else if (l.icon.PtInRect(point))
    hit = kHitOnItemIcon;
  else if (l.label.PtInRect(point))
    hit = kHitOnItemLabel;
  else if (point.x >= l.label.right)
    hit = kHitOnItemRight;
  if (flags) *flags = hit;
  return rows[index].item;
}

BOOL CxTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  const std::vector<Row> rows = VisibleRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].item != item) continue;
    const ItemLayout l = Layout(rows[i], int(i));
    *rect = textOnly ? l.label : l.row;
    return TRUE;
  }
  return FALSE;
}

// Mouse and keyboard --------------------------------------------------------------------------

void CxTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  ControlHold hold(m_pControl);
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  if (item && (hit & kHitOnItem)) {
    Select(item, TVGN_CARET);
    if (m_pControl) m_pControl->FireNodeClick();
  }
  Default();
}

void CxTreeCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  ControlHold hold(m_pControl);
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  if (item && (hit & kHitOnItem) && m_pControl) m_pControl->FireDblClick();
  Default();
}

void CxTreeCtrl::OnLButtonUp(UINT flags, CPoint point) { Default(); }

void CxTreeCtrl::SelectByKeyboard(HTREEITEM item) {
  if (!item) return;
  m_keyboardSelection = true;
  Select(item, TVGN_CARET);
  m_keyboardSelection = false;
}

LRESULT CxTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      SetFocus();
      UINT hit = 0;
      HTREEITEM item = HitTest(PointOf(lParam), &hit);
      if (item && (hit & kHitOnItemButton))
        Expand(item, TVE_TOGGLE);
      else if (item && (hit & kHitOnItem))
        UserSelectItem(item);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      UINT hit = 0;
      HTREEITEM item = HitTest(PointOf(lParam), &hit);
      if (item && (hit & kHitOnItem)) Expand(item, TVE_TOGGLE);
      return 0;
    }
    case WM_KEYDOWN: {
      const std::vector<Row> rows = VisibleRows();
      if (rows.empty()) return 0;
      HTREEITEM current = GetSelectedItem();
      std::size_t at = rows.size();
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == current) at = i;
      switch (UINT(wParam)) {
        case kVkUp:
          SelectByKeyboard(at == rows.size() ? rows.front().item : rows[at == 0 ? 0 : at - 1].item);
          break;
        case kVkDown:
          SelectByKeyboard(at == rows.size() ? rows.front().item
                                             : rows[at + 1 < rows.size() ? at + 1 : at].item);
          break;
        case kVkHome:
          SelectByKeyboard(rows.front().item);
          break;
        case kVkEnd:
          SelectByKeyboard(rows.back().item);
          break;
        case kVkLeft:
          if (!current) break;
          if (GetItemState(current, TVIS_EXPANDED) & TVIS_EXPANDED)
            Expand(current, TVE_COLLAPSE);
          else
            SelectByKeyboard(GetParentItem(current));
          break;
        case kVkRight:
          if (!current || !ItemHasChildren(current)) break;
          if (GetItemState(current, TVIS_EXPANDED) & TVIS_EXPANDED)
            SelectByKeyboard(GetChildItem(current));
          else
            Expand(current, TVE_EXPAND);
          break;
        default:
          break;
      }
      return 0;
    }
    case TVM_ENSUREVISIBLE: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
      if (!IsItem(item)) return FALSE;
      for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent))
        if (!(GetItemState(parent, TVIS_EXPANDED) & TVIS_EXPANDED)) Expand(parent, TVE_EXPAND);
      return TRUE;
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      HTREEITEM item = nullptr;
      std::memcpy(&item, rect, sizeof item);
      return IsItem(item) ? GetItemRect(item, rect, BOOL(wParam)) : FALSE;
    }
    default:
      return CTreeCtrl::DefWindowProc(message, wParam, lParam);
  }
}

void CxTreeCtrl::UserClick(CPoint point) {
  const LPARAM at = MAKELPARAM(WORD(point.x), WORD(point.y));
  HWND self = m_hWnd;
  SendMessage(WM_LBUTTONDOWN, kMouseLeftButton, at);
  // The click may have ended the control (an event handler released it).
  if (::IsWindow(self)) SendMessage(WM_LBUTTONUP, 0, at);
}

void CxTreeCtrl::UserDoubleClick(CPoint point) {
  const LPARAM at = MAKELPARAM(WORD(point.x), WORD(point.y));
  HWND self = m_hWnd;
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    if (!::IsWindow(self)) return;
    SendMessage(message, message == WM_LBUTTONUP ? 0 : kMouseLeftButton, at);
  }
}

void CxTreeCtrl::UserKey(UINT virtualKey) { SendMessage(WM_KEYDOWN, virtualKey, 0); }

bool CxTreeCtrl::UserEditLabel(HTREEITEM item, const CString& text) {
  if (!m_hWnd || !IsItem(item) || !(GetStyle() & kStyleEditLabels)) return false;
  LabelEditInfo info{};
  info.item.mask = TVIF_TEXT | TVIF_HANDLE;
  info.item.hItem = item;
  CString old = GetItemText(item);
  info.item.pszText = old.GetBuffer();
  info.hdr.code = kBeginLabelEdit;
  if (NotifyParent(info.hdr) != 0) return false;
  if (!IsItem(item)) return false;
  CString edited = text;
  info.item.pszText = edited.GetBuffer();
  info.hdr.code = kEndLabelEdit;
  // A non-zero answer takes the edited text; otherwise the label keeps its text.
  if (NotifyParent(info.hdr) != 0 && IsItem(item)) SetItemText(item, text);
  return true;
}

// Notifications -------------------------------------------------------------------------------

BOOL CxTreeCtrl::OnReflectedNotify(NMHDR* header, LRESULT* result) {
  if (!header) return FALSE;
  LRESULT r = 0;
  BOOL handled = TRUE;
  if (header->code == TVN_ITEMEXPANDING) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    const LONGLONG item = LONGLONG(reinterpret_cast<std::intptr_t>(nm->itemNew.hItem));
    ControlHold hold(m_pControl);
    if ((nm->action & TVE_TOGGLE) == TVE_EXPAND && m_pControl)
      m_pControl->FireExpand(item);
    else if ((nm->action & TVE_TOGGLE) == TVE_COLLAPSE && m_pControl)
      m_pControl->FireCollapse(item);
  } else if (header->code == kBeginLabelEdit || header->code == kEndLabelEdit) {
    // Labels are results: an edit may start, but its text is never taken.
    r = 0;
  } else if (header->code == TVN_SELCHANGED) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    if (nm->action == TVC_BYKEYBOARD || m_keyboardSelection) {
      ControlHold hold(m_pControl);
      Select(nm->itemNew.hItem, TVGN_CARET);
      if (m_pControl) m_pControl->FireNodeClick();
    }
  } else {
    handled = FALSE;
  }
  if (result) *result = r;
  return handled;
}

// Moving items --------------------------------------------------------------------------------

HTREEITEM CxTreeCtrl::MoveDown() {
  if (!m_hWnd) return nullptr;
  HTREEITEM a = GetSelectedItem();
  if (!a) return nullptr;
  HTREEITEM b = GetNextSiblingItem(a);
  if (!b) return a;
  return MoveAfter(a, b);
}

HTREEITEM CxTreeCtrl::MoveUp() {
  if (!m_hWnd) return nullptr;
  HTREEITEM a = GetSelectedItem();
  if (!a) return nullptr;
  HTREEITEM b = GetPrevSiblingItem(a);
  if (!b) return a;
  return MoveAfter(a, GetPrevSiblingItem(b));
}

HTREEITEM CxTreeCtrl::InsertCopy(HTREEITEM source, HTREEITEM parent, HTREEITEM after) {
  int image = 0, selectedImage = 0;
  GetItemImage(source, image, selectedImage);
  // Everything a user sees of the item goes with it except selection and drop highlight,
  // which belong to the place, not to the item.
  const UINT keep = ~(TVIS_SELECTED | TVIS_DROPHILITED);
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE,
                    GetItemText(source), image, selectedImage, GetItemState(source, keep), keep,
                    LPARAM(GetItemData(source)), parent, after);
}

void CxTreeCtrl::CopySubtree(HTREEITEM source, HTREEITEM parent) {
  HTREEITEM copy = InsertCopy(source, parent, TVI_LAST);
  if (!copy) return;
  for (HTREEITEM child = GetChildItem(source); child; child = GetNextSiblingItem(child))
    CopySubtree(child, copy);
}

HTREEITEM CxTreeCtrl::MoveAfter(HTREEITEM item, HTREEITEM after) {
  HTREEITEM parent = GetParentItem(after ? after : item);
  HTREEITEM copy = InsertCopy(item, parent ? parent : TVI_ROOT, after ? after : TVI_FIRST);
  if (!copy) return nullptr;
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
    CopySubtree(child, copy);
  DeleteItem(item);
  return copy;
}
