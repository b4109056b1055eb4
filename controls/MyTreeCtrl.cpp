/*
 * Runs a tree of results with multiple selection, where the results are the direct children of one
 * root and their item data is an index into the host's result list. Mouse, key and rectangle
 * handling set the selected state of items around the tree's single caret. OnSelectionChanged then
 * carries that selection to the list and the host's model. The context menu works on the same
 * selection and leaves the chosen direction in m_bMark for its command. Handlers that run messages
 * or call the host check the window handle again afterwards, as the window may be gone.
 */
#include "controls/MyTreeCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "framework/CCvApp.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "platform/host/IFeature.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Keyboard.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/SystemMetrics.h"
#include "platform/mfc/Timers.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(MyTreeCtrl, CTreeCtrl)

qmResultTreeHost* g_pResultTreeHost = nullptr;

namespace {

constexpr long kResultPreference = 64;
constexpr UINT kRootText = 106;
constexpr UINT kLeaveResultsQuestion = 105;
constexpr UINT kSelectingText = 3050;
constexpr UINT kCheckText = 3068;
constexpr UINT kUncheckText = 3069;
constexpr UINT kRButtonDown = 0x0204;  // WM_RBUTTONDOWN

// Keystroke flags (the high word of a key message's lParam) that belong to the key's scan code:
// keys other than the navigation keys carrying any of them go to the tree's own processing.
constexpr UINT kScanCodeBits = 0x2 | 0x4 | 0x8;

// The casts to short keep the sign: with the mouse captured, a point left of or above the client
// area is negative, and 0xFFFB must become -5 and not 65531.
CPoint MousePoint(LPARAM l) { return CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l)))); }

bool IsNavigationKey(UINT key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
      return true;
    default:
      return false;
  }
}

CString LoadToolString(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(MyTreeCtrl, CTreeCtrl)
  ON_WM_LBUTTONDOWN()
  HALVORY_ON_WM(kRButtonDown, { t.OnRButtonDown(UINT(w), MousePoint(l)); return 0; })
  HALVORY_ON_WM(WM_KEYDOWN, { t.OnKeyDown(UINT(w), l); return 0; })
  ON_NOTIFY_REFLECT(NM_KILLFOCUS, &MyTreeCtrl::OnKillFocusNotify)
  ON_COMMAND(MyTreeCtrl::kCheckCommand, &MyTreeCtrl::OnCheckCommand)
END_MESSAGE_MAP()

MyTreeCtrl::MyTreeCtrl() {
  CCvApp* app = GetToolApp();
  CString text;
  {
    CResHandleScope scope;
    text = LoadToolString(kCheckText);
  }
  m_menu.CreatePopupMenu();
  // Starts greyed; ShowContextMenu enables it once it knows the check marks of the selected
  // results.
  m_menu.AppendMenu(MF_STRING | MF_GRAYED | MF_DISABLED, kCheckCommand, text.GetString());
  if (app && app->GetCorvaneApp()) m_toggle.emplace(app->GetCorvaneApp(), kResultPreference, true);
}

MyTreeCtrl::~MyTreeCtrl() {
  // Ends the preference change that the constructor began through m_toggle; without a host
  // application there was none.
  if (m_toggle) m_toggle->Restore();
  m_menu.DestroyMenu();
  DestroyWindow();
}

// Results -----------------------------------------------------------------------------------

HTREEITEM MyTreeCtrl::ChildAt(int n) const {
  HTREEITEM root = Root();
  return root ? GetChildItemAt(root, n) : nullptr;
}

bool MyTreeCtrl::IsResult(HTREEITEM item) const { return item && Root() && GetParentItem(item) == Root(); }

LPARAM MyTreeCtrl::GetItemDataAt(int n) const {
  HTREEITEM item = ChildAt(n);
  // -1 stands for a missing item, because 0 is a valid list index.
  return item ? LPARAM(GetItemData(item)) : -1;
}

void MyTreeCtrl::SetItemDataAt(int n, DWORD_PTR data) {
  if (HTREEITEM item = ChildAt(n)) SetItemData(item, data);
}

bool MyTreeCtrl::IsChecked(HTREEITEM item) const {
  int image = 0, selected = 0;
  if (!item || !GetItemImage(item, image, selected)) return false;
  // Images come in pairs, the even one unchecked and the odd one next to it checked.
  return image % 2 != 0;
}

bool MyTreeCtrl::IsCheckedAt(int n) const { return IsChecked(ChildAt(n)); }

void MyTreeCtrl::SetCheck(HTREEITEM item, bool checked) {
  int image = 0, selected = 0;
  // An item already in the wanted state must be left alone: image 4 becomes 5 when checked, and a
  // second step would reach 6, the unchecked image of the next pair.
  if (!item || !GetItemImage(item, image, selected) || IsChecked(item) == checked) return;
  const int step = checked ? 1 : -1;
  SetItemImage(item, image + step, selected + step);
}

void MyTreeCtrl::SetCheckAt(int n, bool checked) { SetCheck(ChildAt(n), checked); }

CString MyTreeCtrl::GetItemTextAt(int n) const {
  HTREEITEM item = ChildAt(n);
  return item ? GetItemText(item) : CString();
}

void MyTreeCtrl::SetItemTextAt(int n, const CString& text) {
  if (HTREEITEM item = ChildAt(n)) SetItemText(item, text.GetString());
}

int MyTreeCtrl::FindChildByText(const CString& text) const {
  int n = 0;
  // Counts positions as ChildAt does, so the result fits the functions that take a position. Of
  // several equal texts the first wins.
  for (HTREEITEM item = GetChildItem(Root()); item; item = GetNextSiblingItem(item), ++n)
    if (GetItemText(item) == text) return n;
  return -1;
}

// Selection ---------------------------------------------------------------------------------

void MyTreeCtrl::ResetTree() {
  DeleteAllItems();
  CString text;
  {
    CResHandleScope scope;
    text = LoadToolString(kRootText);
  }
  HTREEITEM root = InsertItem(text.GetString(), TVI_ROOT);
  SetSelected(root, false);
  // The anchor's item was deleted with the others, so its handle must not be kept.
  m_hAnchor = nullptr;
}

bool MyTreeCtrl::IsItemSelected(HTREEITEM item) const {
  return item && (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

void MyTreeCtrl::SetSelected(HTREEITEM item, bool selected) {
  // Changes the selected state alone and leaves the caret where it is, which is what lets several
  // items be selected at once.
  if (item) SetItemState(item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

int MyTreeCtrl::GetSelectedCount() const {
  int count = 0;
  for (HTREEITEM item = GetFirstSelectedResult(); item; item = GetNextSelectedResult(item)) ++count;
  return count;
}

HTREEITEM MyTreeCtrl::GetFirstSelectedResult() const {
  // Looks at the root's direct children only, so a selected root is neither returned nor counted.
  HTREEITEM item = GetChildItem(Root());
  while (item && !IsItemSelected(item)) item = GetNextSiblingItem(item);
  return item;
}

HTREEITEM MyTreeCtrl::GetNextSelectedResult(HTREEITEM item) const {
  if (!IsResult(item)) return nullptr;
  item = GetNextSiblingItem(item);
  while (item && !IsItemSelected(item)) item = GetNextSiblingItem(item);
  return item;
}

void MyTreeCtrl::ClearSelection(HTREEITEM except) {
  // Reaches the root and its direct children; ClearVisibleSelection covers every visible row
  // instead.
  if (Root() != except) SetSelected(Root(), false);
  for (HTREEITEM item = GetChildItem(Root()); item; item = GetNextSiblingItem(item))
    if (item != except && IsItemSelected(item)) SetSelected(item, false);
}

bool MyTreeCtrl::CopySelectionToList(qmResultTreeList& list) {
  // Emptied first, so the list ends up with exactly the tree's current selection, in tree order.
  list.ClearSelection();
  bool any = false;
  for (HTREEITEM item = GetFirstSelectedResult(); item; item = GetNextSelectedResult(item)) {
    const int index = int(GetItemData(item));
    // An index outside the list names no entry: nothing is appended for it.
    if (modFeature* entry = list.GetEntry(index)) list.AddSelection(entry, index);
    // Set even when the list has no such entry: the result tells whether the tree has a selection,
    // not whether something was added.
    any = true;
  }
  return any;
}

void MyTreeCtrl::SelectRange(HTREEITEM anchor, HTREEITEM item) {
  if (!IsItem(item)) return;
  // Without an anchor (nothing was the caret) the range is the item alone, not everything
  // below it.
  if (!IsItem(anchor)) anchor = item;
  HTREEITEM v = GetFirstVisibleItem();
  // The visible walk of the whole tree, from the top row.
  for (HTREEITEM up = v ? GetPrevVisibleItem(v) : nullptr; up; up = GetPrevVisibleItem(up)) v = up;
  // Clears the rows above the range and stops at whichever end comes first, so the anchor may lie
  // above or below the item.
  for (; v && v != anchor && v != item; v = GetNextVisibleItem(v)) SetSelected(v, false);
  // Neither end is a visible row, for example under a collapsed parent; the visible rows are then
  // all deselected.
  if (!v) return;
  // With rows A to E, anchor D and item B, the walk stops at B and this is D: A is cleared, B to D
  // are selected and E is cleared below.
  const HTREEITEM other = v == anchor ? item : anchor;
  SetSelected(item, true);
  for (; v; v = GetNextVisibleItem(v)) {
    SetSelected(v, true);
    if (v == other) break;
  }
  if (!v) return;
  for (v = GetNextVisibleItem(v); v; v = GetNextVisibleItem(v)) SetSelected(v, false);
}

void MyTreeCtrl::CollectSelected(std::vector<HTREEITEM>& items) const {
  items.clear();
  HTREEITEM v = GetFirstVisibleItem();
  // The first visible item is just the top row of the window, so the walk goes up to the real
  // first row before it collects downwards. Selected items under a collapsed parent are not
  // collected.
  for (HTREEITEM up = v ? GetPrevVisibleItem(v) : nullptr; up; up = GetPrevVisibleItem(up)) v = up;
  for (; v; v = GetNextVisibleItem(v))
    if (IsItemSelected(v)) items.push_back(v);
}

void MyTreeCtrl::ClearVisibleSelection() {
  HTREEITEM v = GetFirstVisibleItem();
  for (HTREEITEM up = v ? GetPrevVisibleItem(v) : nullptr; up; up = GetPrevVisibleItem(up)) v = up;
  for (; v; v = GetNextVisibleItem(v)) SetSelected(v, false);
}

bool MyTreeCtrl::OnItem(CPoint point, HTREEITEM* item) const {
  UINT flags = 0;
  *item = HitTest(point, &flags);
  // HitTest can also give an item for a point beside its label, so the flags decide whether the
  // point is really on it.
  return *item && (flags & TVHT_ONITEM) != 0;
}

void MyTreeCtrl::SelectItemAtPoint(CPoint screen) {
  CPoint point = screen;
  ScreenToClient(&point);
  HTREEITEM item = nullptr;
  // A point on a selected item keeps the whole selection, so the context menu can act on several
  // results.
  if (!OnItem(point, &item) || IsItemSelected(item)) return;
  if (item != Root()) SetSelected(Root(), false);
  ClearSelection(nullptr);
  SetSelected(item, true);
  SelectItem(item);
  // Set again because moving the caret changes selected states.
  SetSelected(item, true);
  OnSelectionChanged(true);
}

void MyTreeCtrl::SelectItemAtCursor() {
  POINT cursor{};
  GetCursorPos(&cursor);
  SelectItemAtPoint(CPoint(cursor.x, cursor.y));
}

qmResultTreeList* MyTreeCtrl::ResultList() const {
  qmResultTreeHost* host = g_pResultTreeHost;
  if (!host) return nullptr;
  qmResultTreeList* part = host->GetPartList();
  // The assembly list is used in the assembly application and also as the fallback when there is
  // no part list.
  return host->IsAssemblyApp() || !part ? host->GetAssemblyList() : part;
}

// Mouse and keys ----------------------------------------------------------------------------

void MyTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  const bool ctrl = (flags & MK_CONTROL) != 0;
  const bool shift = (flags & MK_SHIFT) != 0;
  if (m_hAnchor && !IsItem(m_hAnchor)) m_hAnchor = nullptr;  // deleted since
  HTREEITEM item = nullptr;
  const bool onItem = OnItem(point, &item);
  if (!ctrl) {
    if (!onItem) {
      TrackSelectionRectangle(true, flags, point);
      return;
    }
    // Clicking the only selected result changes nothing, so the selection is not sent to the host
    // again.
    if (IsResult(item) && IsItemSelected(item) && GetSelectedCount() == 1) {
      SetFocus();
      return;
    }
  } else if (!onItem) {
    TrackSelectionRectangle(true, flags, point);
    // The rectangle runs its own message loop, during which the window can be destroyed.
    if (!::IsWindow(m_hWnd)) return;
  }
  if (shift && !ctrl) {
    // Taken before the caret moves and kept for further Shift clicks: from caret row 2,
    // Shift+click on row 5 selects 2 to 5, and then on row 3 selects 2 to 3. A click without Shift
    // drops the anchor.
    if (!m_hAnchor) m_hAnchor = GetSelectedItem();
    SetSelected(item, true);
    SelectItem(item);
    SelectRange(m_hAnchor, item);
  } else if (!ctrl) {
    ClearSelection(item);
    if (item) {
      SetSelected(item, true);
      SelectItem(item);
    }
    m_hAnchor = nullptr;
  } else if (onItem) {
    const bool wasSelected = IsItemSelected(item);
    const HTREEITEM caret = GetSelectedItem();
    const bool caretSelected = IsItemSelected(caret);
    std::vector<HTREEITEM> remembered;
    // Collected before anything changes, because SelectItem below disturbs the states.
    CollectSelected(remembered);
    SetSelected(item, !wasSelected);
    if (item != caret) {
      // Moving the caret changes the selected state of the old and the new caret: both are put
      // back, and so is every item selected before.
      SelectItem(item);
      if (caret) SetSelected(caret, caretSelected);
      for (HTREEITEM r : remembered)
        if (IsItem(r)) SetSelected(r, true);
    }
    // The toggle is repeated because the remembered items include this one if it was selected, and
    // restoring them would undo it.
    SetSelected(item, !wasSelected);
    m_hAnchor = nullptr;
  }
  OnSelectionChanged(true);
}

void MyTreeCtrl::OnRButtonDown(UINT flags, CPoint point) {
  SetFocus();
  HTREEITEM item = nullptr;
  if (OnItem(point, &item)) {
    CTreeCtrl::DefWindowProc(kRButtonDown, flags, MAKELPARAM(WORD(point.x), WORD(point.y)));
    return;
  }
  // Beside the items the right button draws a rectangle too, and the tracking loop ends on its
  // release.
  TrackSelectionRectangle(false, flags, point);
}

void MyTreeCtrl::OnKeyDown(UINT key, LPARAM keyFlags) {
  const UINT flags = HIWORD(UINT_PTR(keyFlags));
  if (!IsNavigationKey(key) && (flags & kScanCodeBits)) {
    CTreeCtrl::DefWindowProc(WM_KEYDOWN, key, keyFlags);
    return;
  }
  if ((key == VK_UP || key == VK_DOWN) && GetKeyState(VK_SHIFT) < 0) {
    const HTREEITEM caret = GetSelectedItem();
    const HTREEITEM next = key == VK_UP ? GetPrevVisibleItem(caret) : GetNextVisibleItem(caret);
    if (!caret || !next) return;
    if (m_hAnchor && !IsItem(m_hAnchor)) m_hAnchor = nullptr;
    // The first Shift+arrow starts a new range at the caret and drops the selection held before;
    // later ones extend or shrink that range.
    if (!m_hAnchor) {
      m_hAnchor = caret;
      ClearSelection(nullptr);
    }
    // Tells growing from shrinking. Moving from row 3 to an unselected row 4 grows the range, so
    // row 3 is selected again below. Moving back from 4 to a selected 3 leaves row 4 as the caret
    // move left it, out of the range.
    const bool wasSelected = IsItemSelected(next);
    SetSelected(next, true);
    SelectItem(next);
    SetSelected(next, true);
    if (!wasSelected) SetSelected(caret, true);
    OnSelectionChanged(true);
    return;
  }
  if (key >= 32) {
    const HTREEITEM before = GetSelectedItem();
    const HWND self = m_hWnd;
    // The tree moves the caret itself; comparing the caret before and after shows whether the key
    // had an effect.
    CTreeCtrl::DefWindowProc(WM_KEYDOWN, key, keyFlags);
    if (!::IsWindow(self)) return;
    const HTREEITEM caret = GetSelectedItem();
    if (caret == before) return;
    m_hAnchor = nullptr;
    // A move without Shift ends a multiple selection and leaves the new caret alone selected.
    if (GetSelectedCount() > 1) {
      ClearSelection(nullptr);
      SetSelected(caret, true);
    }
  }
  OnSelectionChanged(true);
}

void MyTreeCtrl::OnKillFocusNotify(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  qmResultTreeHost* host = g_pResultTreeHost;
  if (host && host->IsResultDocumentActive()) host->UpdateCommandStates();
}

// The selection rectangle ---------------------------------------------------------------------

void MyTreeCtrl::DrawDragRect(const CRect& rect) {
  // The focus-style rectangle inverts its border: drawing it twice erases it.
  CDC* dc = GetDC();
  if (!dc) return;
  dc->DrawFocusRect(&rect);
  ReleaseDC(dc);
}

void MyTreeCtrl::TrackSelectionRectangle(bool left, UINT flags, CPoint start) {
  // Tracks the drag in a message loop of its own, which lasts until the button is released, Escape
  // is pressed, the capture or the window is lost, or the application quits. The selection is
  // updated on each move, and the parent gets its click notification only after the loop.
  const HWND self = m_hWnd;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  const bool shift = (flags & MK_SHIFT) != 0;
  SetFocus();
  CWnd::SetCapture();
  // With Shift or Ctrl the rectangle adds to (or toggles within) the selection held before.
  std::vector<HTREEITEM> remembered;
  if (shift || ctrl) CollectSelected(remembered);
  ClearSelection(nullptr);
  OnSelectionChanged(true);
  if (!::IsWindow(self)) return;

  const int dragX = GetSystemMetrics(SM_CXDRAG), dragY = GetSystemMetrics(SM_CYDRAG);
  const int rowHeight = std::max(1, int(GetItemHeight()));
  ::SetTimer(self, kDragTimer, kDragTimerElapse, nullptr);
  // The start is kept relative to the content, so it stays on its row while the tree scrolls. The
  // vertical position counts rows: at position 3 with rows of 16 pixels, a click at y 10 gives 58,
  // and after one more row of scrolling the corner is drawn at 58 - 64 = -6.
  const CPoint origin(GetScrollPos(SB_HORZ) + start.x, GetScrollPos(SB_VERT) * rowHeight + start.y);
  bool started = false;
  bool drawn = false;
  MSG ending{};
  bool haveEnding = false;

  auto moveTo = [&](CPoint point) {
    if (!started) {
      // Until the mouse leaves the system's drag distance this is still a click, and no rectangle
      // is drawn.
      if (std::abs(point.x - start.x) <= dragX && std::abs(point.y - start.y) <= dragY) return;
      started = true;
      if (!shift && !ctrl) ClearVisibleSelection();
      UpdateWindow();
    } else if (drawn) {
      // Erases the old rectangle before scrolling or repainting moves the pixels under it;
      // afterwards a second drawing would no longer cancel the first.
      DrawDragRect(m_dragRect);
    }
    CRect client;
    GetClientRect(&client);
    // Each call with a point outside the client area scrolls by one line; the timer supplies such
    // calls while the mouse rests there.
    if (point.y < client.top) SendMessage(WM_VSCROLL, SB_LINEUP);
    else if (point.y >= client.bottom) SendMessage(WM_VSCROLL, SB_LINEDOWN);
    if (point.x < client.left) SendMessage(WM_HSCROLL, SB_LINEUP);
    else if (point.x >= client.right) SendMessage(WM_HSCROLL, SB_LINEDOWN);
    const CPoint from(origin.x - GetScrollPos(SB_HORZ), origin.y - GetScrollPos(SB_VERT) * rowHeight);
    CRect rect(from.x, from.y, point.x, point.y);
    rect.NormalizeRect();
    HTREEITEM v = GetFirstVisibleItem();
    for (HTREEITEM up = v ? GetPrevVisibleItem(v) : nullptr; up; up = GetPrevVisibleItem(up)) v = up;
    for (; v; v = GetNextVisibleItem(v)) {
      CRect text, meet;
      GetItemRect(v, &text, m_bTextOnly);
      const auto at = std::find(remembered.begin(), remembered.end(), v);
      const bool wasRemembered = at != remembered.end();
      if (meet.IntersectRect(text, rect)) {
        // With Ctrl, an item selected before the drag is deselected while the rectangle touches it
        // and comes back when the rectangle leaves.
        SetSelected(v, !(wasRemembered && ctrl));
        // With Shift alone, a touched item is forgotten, so it is deselected when the rectangle
        // leaves it, like an item that was not selected before.
        if (wasRemembered && shift && !ctrl) remembered.erase(at);
      } else {
        SetSelected(v, wasRemembered);
      }
    }
    // Paints the changed rows now, so that they do not overwrite part of the inverted border drawn
    // next.
    UpdateWindow();
    m_dragRect = rect;
    DrawDragRect(m_dragRect);
    drawn = true;
    OnSelectionChanged(true);
  };

  MSG msg{};
  // Both conditions are tested on every round, since a dispatched message or a selection change
  // can destroy the window or take the capture away.
  while (::IsWindow(self) && ::GetCapture() == self) {
    const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The application is asked to quit: the request stays for its own loop.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (got < 0) break;  // nothing more will come
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      ClearVisibleSelection();
      ending = msg;
      haveEnding = true;
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == self && msg.wParam == kDragTimer) {
      POINT cursor{};
      GetCursorPos(&cursor);
      CPoint point(cursor.x, cursor.y);
      ScreenToClient(&point);
      CRect client;
      GetClientRect(&client);
      // With the cursor inside the client area the timer has nothing to scroll, and its message is
      // dispatched normally.
      if (!client.PtInRect(point)) {
        moveTo(point);
        continue;
      }
      ::DispatchMessage(&msg);
      continue;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == self) {
      moveTo(MousePoint(msg.lParam));
      continue;
    }
    if ((left && msg.message == WM_LBUTTONUP) || (!left && msg.message == WM_RBUTTONUP)) {
      // The release is held back and dispatched at the very end, after the capture is released and
      // the parent notified.
      ending = msg;
      haveEnding = true;
      break;
    }
    ::DispatchMessage(&msg);
  }
  // A destroyed window takes its timer with it, so there is nothing left to tidy up.
  if (!::IsWindow(self)) return;

  ::KillTimer(self, kDragTimer);
  if (::GetCapture() == self) ReleaseCapture();
  if (drawn) {
    // Drawing the last rectangle once more removes it from the screen.
    DrawDragRect(m_dragRect);
    m_dragRect = CRect();
  } else if (!shift && !ctrl) {
    ClearVisibleSelection();
  } else if (!haveEnding || ending.message != WM_KEYDOWN) {
    // A click without a rectangle keeps what was selected before.
    for (HTREEITEM r : remembered)
      if (IsItem(r)) SetSelected(r, true);
    if (!remembered.empty()) OnSelectionChanged(true);
    if (!::IsWindow(self)) return;
  }
  NMHDR hdr{};
  // The loop kept the mouse messages from the tree's own click handling, so the parent is told of
  // the click here. m_bInNotify is set just for the length of that call.
  hdr.code = left ? NM_CLICK : NM_RCLICK;
  m_bInNotify = true;
  NotifyParent(hdr);
  m_bInNotify = false;
  if (haveEnding && ::IsWindow(self)) ::DispatchMessage(&ending);
}

// The context menu and its command ----------------------------------------------------------

void MyTreeCtrl::SetMenuText(UINT stringId) {
  const CString text = LoadToolString(stringId);
  // The item is deleted and inserted anew to change its text, so its greyed state is read first
  // and carried over.
  const UINT state = m_menu.GetMenuState(kCheckCommand, MF_BYCOMMAND);
  m_menu.DeleteMenu(kCheckCommand, MF_BYCOMMAND);
  m_menu.InsertMenu(0, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED)), kCheckCommand,
                    text.GetString());
}

void MyTreeCtrl::ShowContextMenu(CPoint screen) {
  // Stays open for the whole method, because SetMenuText loads its string without a scope of its
  // own.
  CResHandleScope scope;
  const HWND self = m_hWnd;
  SelectItemAtPoint(screen);
  if (!::IsWindow(self)) return;
  qmResultTreeList* list = ResultList();
  if (GetSelectedCount() == 0 || !list) return;
  int checked = 0, unchecked = 0;
  // The list's indices are used as positions under the root, so the results must stand in the same
  // order as the list's entries.
  for (int index : list->GetSelectedIndices()) (IsCheckedAt(index) ? checked : unchecked)++;
  // A mix of checked and unchecked results gives the command no clear direction, so it is greyed.
  if (checked > 0 && unchecked > 0) {
    m_menu.EnableMenuItem(kCheckCommand, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  } else {
    m_menu.EnableMenuItem(kCheckCommand, MF_BYCOMMAND | MF_ENABLED);
    qmResultTreeHost* host = g_pResultTreeHost;
    // Three unchecked results offer checking, three checked ones offer unchecking.
    const bool check = checked == 0;
    SetMenuText(check ? kCheckText : kUncheckText);
    const CBitmap* bitmap = host ? host->GetMenuBitmap(check ? 0 : 1) : nullptr;
    // Must follow SetMenuText, which replaces the item and with it its bitmaps.
    m_menu.SetMenuItemBitmaps(kCheckCommand, MF_BYCOMMAND, bitmap, bitmap);
    m_bMark = check;
  }
  m_menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
  if (::IsWindow(self)) SetFocus();
}

void MyTreeCtrl::OnCheckCommand() {
  qmResultTreeHost* host = g_pResultTreeHost;
  if (!host) return;
  // The direction comes from m_bMark, set when the menu was shown. The two pages take it in
  // opposite senses, hence the negation for the second.
  if (host->HasFindPage())
    host->FindPageApplyCheck(m_bMark);
  else
    host->SimplifyPageApplyCheck(host->IsResultFromAssembly(), !m_bMark, 0);
  OnSelectionChanged(false);
}

// Selection changes -------------------------------------------------------------------------

void MyTreeCtrl::OnSelectionChanged(bool report) {
  // Passes the tree's selection on to the host. With report false the status messages are left
  // out, but the selection is still passed on.
  qmResultTreeHost* host = g_pResultTreeHost;
  if (!host) return;
  CResHandleScope scope;
  const HWND self = m_hWnd;
  if (!host->IsResultDocumentActive()) {
    // Outside the result document the user chooses: OK resets the results, Cancel just drops the
    // selection. In both cases nothing is passed on.
    if (AfxMessageBox(LoadToolString(kLeaveResultsQuestion), MB_ICONQUESTION | MB_OKCANCEL) == IDOK)
      host->ResetResults();
    else if (::IsWindow(self))
      ClearSelection(nullptr);
    return;
  }
  qmResultTreeList* assembly = host->GetAssemblyList();
  qmResultTreeList* part = host->GetPartList();
  if (host->IsAssemblyApp() && assembly && !host->IsBusy()) {
    CWaitCursor wait;
    // The host's selection is emptied first, because the loop below only adds to it.
    host->ClearAssemblySelection();
    if (report) {
      host->ReportStatus(11, -1);
      host->ReportStatus(3, GetSelectedCount());
    }
    if (CWnd* running = host->GetRunningControl()) running->EnableWindow(TRUE);
    if (report)
      if (CWnd* status = host->GetStatusText()) status->SetWindowText(LoadToolString(kSelectingText));
    int handled = 0;
    for (HTREEITEM item = GetFirstSelectedResult(); item; item = GetNextSelectedResult(item)) {
      modFeature* entry = assembly->GetEntry(int(GetItemData(item)));
      if (!entry) continue;
      IFeature* feature = host->FindHostFeature(entry, host->GetEntryName(entry));
      // Second attempt with the text shown in the tree, when the entry's own name finds nothing.
      if (!feature) feature = host->FindHostFeature(entry, GetItemText(item));
      if (!feature) continue;
      host->SelectInAssembly(feature);
      // Gives back the reference that came with the lookup, once the feature has been selected.
      feature->Release();
      ++handled;
    }
    if (report) host->ReportStatus(7, -1);
    if (CWnd* running = host->GetRunningControl()) running->EnableWindow(FALSE);
    CopySelectionToList(*assembly);
    // Reports the features really found: with 5 results selected and 2 not found, the number is 3.
    if (report) host->ReportStatus(4, handled);
  } else if (part) {
    CopySelectionToList(*part);
    if (report) host->ReportStatus(4, GetSelectedCount());
  }
  host->UpdateCommandStates();
  if (!host->IsResultFromAssembly() && part && !host->IsBusy()) {
    // Goes through all results and not just the selected ones, so that deselected ones are also
    // switched off in the part.
    for (HTREEITEM item = GetChildItem(Root()); item; item = GetNextSiblingItem(item))
      host->SelectInPart(IsItemSelected(item), part->GetEntry(int(GetItemData(item))));
    if (report) host->ReportStatus(4, GetSelectedCount());
    host->UpdateCommandStates();
  }
  if (::IsWindow(self)) SetFocus();
}
