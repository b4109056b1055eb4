/*
 * Mouse presses reach the message-map handlers first: they hit-test, select, fire the control's
 * event and then call Default(), which lands in DefWindowProc for focus and expansion. Key presses
 * go to DefWindowProc directly; SelectByKeyboard marks the selection with m_keyboardSelection, and
 * the change notification, handed back through OnReflectedNotify, fires NodeClick. Expand and
 * collapse events come from notifications too. An item is moved by copying its subtree to the new
 * place and deleting the original, so callers must go on with the returned handle.
 */
#include "treecontrol/CxTreeCtrl.h"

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

// The casts to short keep the sign: a low word of 0xFFFB gives x = -5 instead of 65531.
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

// Mouse and keyboard --------------------------------------------------------------------------

void CxTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  ControlHold hold(m_pControl);
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  if (item && (hit & kHitOnItem)) {
    // Selected before the event, so that a handler asking for the selected item gets the clicked
    // one. The change notification this causes fires no second NodeClick, as m_keyboardSelection
    // is down.
    Select(item, TVGN_CARET);
    if (m_pControl) m_pControl->FireNodeClick();
  }
  // The handler may have deleted `item`, so it is not used after the event; DefWindowProc
  // hit-tests anew.
  Default();
}

void CxTreeCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  ControlHold hold(m_pControl);
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  // Fired ahead of Default(), so DblClick reaches the container before the Expand or Collapse of
  // the toggle.
  if (item && (hit & kHitOnItem) && m_pControl) m_pControl->FireDblClick();
  Default();
}

void CxTreeCtrl::OnLButtonUp(UINT flags, CPoint point) { Default(); }

// Null is ignored, so callers pass a missing parent or child unchecked. The flag is up while
// Select runs because the notification arrives inside that call.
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
      // A hit on the button toggles without selecting. The indent and the space right of the label
      // match neither mask, so a click there just sets the focus.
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
      HTREEITEM first = GetRootItem();
      // In an empty tree keys do nothing; below, `first` can be taken as non-null.
      if (!first) return 0;
      HTREEITEM current = GetSelectedItem();
      // A caret hidden under a collapsed item counts as none: the moves start at the top.
      CRect row;
      const bool shown = current && GetItemRect(current, &row, FALSE);
      switch (UINT(wParam)) {
        case kVkUp: {
          HTREEITEM above = shown ? GetPrevVisibleItem(current) : nullptr;
          // On the top row `above` is null and `current` is selected again, which changes nothing
          // and fires nothing.
          SelectByKeyboard(!shown ? first : above ? above : current);
          break;
        }
        case kVkDown: {
          HTREEITEM below = shown ? GetNextVisibleItem(current) : nullptr;
          SelectByKeyboard(!shown ? first : below ? below : current);
          break;
        }
        case kVkHome:
          SelectByKeyboard(first);
          break;
        case kVkEnd:
          SelectByKeyboard(GetLastVisibleItem());
          break;
        case kVkLeft:
          if (!current) break;
          // The first press collapses, the next climbs to the parent; a root item has none, and
          // SelectByKeyboard ignores the null.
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
    default:
      return CTreeCtrl::DefWindowProc(message, wParam, lParam);
  }
}

void CxTreeCtrl::UserClick(CPoint point) {
  const LPARAM at = MAKELPARAM(WORD(point.x), WORD(point.y));
  // Copied because `this` may be gone after the first message.
  HWND self = m_hWnd;
  SendMessage(WM_LBUTTONDOWN, kMouseLeftButton, at);
  // The click may have ended the control (an event handler released it).
  if (::IsWindow(self)) SendMessage(WM_LBUTTONUP, 0, at);
}

void CxTreeCtrl::UserDoubleClick(CPoint point) {
  const LPARAM at = MAKELPARAM(WORD(point.x), WORD(point.y));
  HWND self = m_hWnd;
  // Windows replaces the second press by WM_LBUTTONDBLCLK, so NodeClick fires once for the pair. A
  // message may end the window, hence the test before each.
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
  // At the start a non-zero answer refuses the edit, the reverse of its meaning at the end. The
  // item is looked up again afterwards, since a handler may have deleted it.
  if (NotifyParent(info.hdr) != 0) return false;
  if (!IsItem(item)) return false;
  CString edited = text;
  info.item.pszText = edited.GetBuffer();
  info.hdr.code = kEndLabelEdit;
  // A non-zero answer takes the edited text; otherwise the label keeps its text.
  if (NotifyParent(info.hdr) != 0 && IsItem(item)) SetItemText(item, text);
  // True says that the edit ran, not that the text was taken.
  return true;
}

// Notifications -------------------------------------------------------------------------------

BOOL CxTreeCtrl::OnReflectedNotify(NMHDR* header, LRESULT* result) {
  if (!header) return FALSE;
  // `r` stays 0 on every path: it lets an expansion go ahead and refuses an edited text.
  LRESULT r = 0;
  BOOL handled = TRUE;
  if (header->code == TVN_ITEMEXPANDING) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    const LONGLONG item = LONGLONG(reinterpret_cast<std::intptr_t>(nm->itemNew.hItem));
    ControlHold hold(m_pControl);
    // TVE_TOGGLE (3) serves as a mask for the low two bits: 0x8001, a collapse with an extra flag,
    // gives 1, TVE_COLLAPSE.
    if ((nm->action & TVE_TOGGLE) == TVE_EXPAND && m_pControl)
      m_pControl->FireExpand(item);
    else if ((nm->action & TVE_TOGGLE) == TVE_COLLAPSE && m_pControl)
      m_pControl->FireCollapse(item);
  } else if (header->code == kBeginLabelEdit || header->code == kEndLabelEdit) {
    // Labels are results: an edit may start, but its text is never taken.
    r = 0;
  } else if (header->code == TVN_SELCHANGED) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
    // Mouse selections are left out, since OnLButtonDown fires NodeClick for them; selections made
    // from code fire none.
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
  // Going up means standing behind the item two places before: x, b, a becomes x, a, b. When b is
  // first that item is null, and MoveAfter inserts at the front.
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
  // `item` and `after` are siblings, so either yields the parent; null means root level.
  HTREEITEM parent = GetParentItem(after ? after : item);
  HTREEITEM copy = InsertCopy(item, parent ? parent : TVI_ROOT, after ? after : TVI_FIRST);
  // A failed insertion leaves the original in place.
  if (!copy) return nullptr;
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
    CopySubtree(child, copy);
  // Deleted last, because the copy is read from it; its old children go with it.
  DeleteItem(item);
  return copy;
}
