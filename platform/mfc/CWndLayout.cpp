// Window placement and scrolling of the headless windows: positions, deferred moves, scroll
// bars, client scrolling, extended styles and class names, the system's wheel setting, and
// the user's keys, wheel, frame and scroll bars.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/SystemMetrics.h"
#include "platform/mfc/UiState.h"

// ---- positions -----------------------------------------------------------------------------

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
  // Client coordinates start at the window rectangle's top-left corner, with no frame or caption
  // taken off: for a window at (100, 50), screen point (130, 70) becomes (30, 20).
  CRect origin;
  GetWindowRect(&origin);
  rect->left -= origin.left;
  rect->right -= origin.left;
  rect->top -= origin.top;
  rect->bottom -= origin.top;
}

void CWnd::ScreenToClient(LPPOINT point) const {
  if (!point) return;
  CRect origin;
  GetWindowRect(&origin);
  point->x -= origin.left;
  point->y -= origin.top;
}

void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect) return;
  CRect origin;
  GetWindowRect(&origin);
  rect->left += origin.left;
  rect->right += origin.left;
  rect->top += origin.top;
  rect->bottom += origin.top;
}

// Position is applied before size, so the new right and bottom are measured from the new corner.
// With m_rect at (10, 10, 110, 60), SWP_NOMOVE and a size of 200 by 80 give (10, 10, 210, 90).
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
  if (!m_hWnd) return FALSE;
  CRect r = m_rect;
  if (!(flags & SWP_NOMOVE)) r = CRect(x, y, x + r.Width(), y + r.Height());
  if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
  // Compared before m_rect is overwritten; a pure move therefore sends no WM_SIZE.
  bool resized = r.Width() != m_rect.Width() || r.Height() != m_rect.Height();
  m_rect = r;
  if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  // Sent after m_rect is stored, so a handler reads the new size. The handle is tested again
  // because ShowWindow ran in between.
  if (resized && m_hWnd) SendMessage(WM_SIZE, 0, MAKELPARAM(WORD(r.Width()), WORD(r.Height())));
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  DWORD old = m_exStyle;
  // Removal comes first, so a bit named in both masks ends up set. The result tells whether
  // anything changed, not whether the call was accepted.
  m_exStyle = (m_exStyle & ~remove) | add;
  return old != m_exStyle;
}

CString CWnd::GetClassName() const { return m_className.IsEmpty() ? CString(DefaultClassName()) : m_className; }

int GetClassName(HWND wnd, LPTSTR name, int count) {
  CWnd* w = CWnd::FromHandle(wnd);
  if (!w || !name || count <= 0) return 0;
  CString text = w->GetClassName();
  // One place is kept for the terminator: with a count of 5, "Button" is cut to "Butt" and 4 is
  // returned.
  int n = std::min(count - 1, text.GetLength());
  std::memcpy(name, text.GetString(), std::size_t(n));
  name[n] = '\0';
  return n;
}

// ---- deferred moves ------------------------------------------------------------------------

struct HDWP__ {
  struct Move {
    HWND wnd;
    int x, y, cx, cy;
    UINT flags;
  };
  // Moves wait here in the order they were added. The batch is freed by EndDeferWindowPos, or by
  // DeferWindowPos when it is given an unknown window.
  std::vector<Move> moves;
};

HDWP BeginDeferWindowPos(int count) {
  auto* batch = new HDWP__;
  // The count only reserves room; more moves may follow, and a negative count reserves none.
  batch->moves.reserve(std::size_t(std::max(count, 0)));
  return batch;
}

HDWP DeferWindowPos(HDWP batch, HWND wnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (!batch) return nullptr;
  // One unknown window drops the whole batch, including the moves already gathered. Callers must
  // go on with the returned handle, since the one they passed in is then freed; a null handle
  // passes harmlessly through the later calls.
  if (!CWnd::FromHandle(wnd)) {
    delete batch;
    return nullptr;
  }
  batch->moves.push_back({wnd, x, y, cx, cy, flags});
  return batch;
}

BOOL EndDeferWindowPos(HDWP batch) {
  if (!batch) return FALSE;
  // The batch is emptied and freed before any window moves, so nothing done by a WM_SIZE handler
  // can touch the list being walked.
  std::vector<HDWP__::Move> moves = std::move(batch->moves);
  delete batch;
  // Each handle is looked up again at its turn, since handling an earlier move may have destroyed
  // a later window; that entry is skipped.
  for (const auto& m : moves)
    if (CWnd* w = CWnd::FromHandle(m.wnd)) w->SetWindowPos(nullptr, m.x, m.y, m.cx, m.cy, m.flags);
  return TRUE;
}

// ---- scroll bars ---------------------------------------------------------------------------

namespace {

// The range includes both ends. For 0 to 99, a page of 100 shows everything and needs no bar,
// while a page of 99 does; a page of 0 means no page size, so any range wider than one position
// counts.
bool Needed(int min, int max, UINT page) { return page == 0 ? max > min : int(page) <= max - min; }

}  // namespace

// Range, page and position are applied in that order because each is limited by the one before.
// The return value is the position after limiting, which may differ from the one asked for.
int CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL) {
  if ((bar != SB_HORZ && bar != SB_VERT) || !info) return 0;
  SyncScrollBars();
  ScrollBarState& sb = m_scroll[bar];
  if (info->fMask & SIF_RANGE) {
    sb.min = info->nMin;
    sb.max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) sb.page = std::min<UINT>(info->nPage, UINT(sb.max - sb.min + 1));
  if (info->fMask & SIF_POS) sb.pos = info->nPos;
  // The last reachable position leaves a full page in view: range 0 to 99 with page 10 stops at
  // 90, so 95 becomes 90. This runs whatever the mask holds, so a shrunken range also pulls in an
  // old position.
  sb.pos = std::clamp(sb.pos, sb.min, std::max(sb.min, sb.max - std::max(int(sb.page) - 1, 0)));
  const DWORD style = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  // Showing or hiding follows only from a new range or page; a call that sets just the position
  // leaves the style bits alone.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool needed = Needed(sb.min, sb.max, sb.page);
    if (needed) {
      m_style |= style;
      sb.enabled = true;
    } else if (info->fMask & SIF_DISABLENOSCROLL) {
      // The caller asked to keep an unneeded bar in sight, so it stays shown but disabled.
      m_style |= style;
      sb.enabled = false;
    } else {
      m_style &= ~style;
      sb.enabled = true;
    }
  }
  return sb.pos;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const {
  if ((bar != SB_HORZ && bar != SB_VERT) || !info) return FALSE;
  const_cast<CWnd*>(this)->SyncScrollBars();
  const ScrollBarState& sb = m_scroll[bar];
  // Only the fields named by the mask argument are written; fMask in the structure is not read but
  // overwritten with that mask.
  if (mask & SIF_RANGE) info->nMin = sb.min, info->nMax = sb.max;
  if (mask & SIF_PAGE) info->nPage = sb.page;
  if (mask & SIF_POS) info->nPos = sb.pos;
  if (mask & SIF_TRACKPOS) info->nTrackPos = sb.trackPos;
  info->fMask = mask;
  return TRUE;
}

int CWnd::GetScrollPos(int bar) const {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  const_cast<CWnd*>(this)->SyncScrollBars();
  return m_scroll[bar].pos;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
  // Read first, because SetScrollInfo returns the new position and the caller expects the old one.
  int old = GetScrollPos(bar);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(bar, &info, redraw);
  return old;
}

void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const {
  bool known = bar == SB_HORZ || bar == SB_VERT;
  if (known) const_cast<CWnd*>(this)->SyncScrollBars();
  if (minPos) *minPos = known ? m_scroll[bar].min : 0;
  if (maxPos) *maxPos = known ? m_scroll[bar].max : 0;
}

int CWnd::GetScrollLimit(int bar) const {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  const_cast<CWnd*>(this)->SyncScrollBars();
  const ScrollBarState& sb = m_scroll[bar];
  // Same upper bound as the clamp in SetScrollInfo, so a position equal to this limit is accepted
  // unchanged.
  return std::max(sb.min, sb.max - std::max(int(sb.page) - 1, 0));
}

bool CWnd::IsScrollBarShown(int bar) const {
  const_cast<CWnd*>(this)->SyncScrollBars();
  return (bar == SB_HORZ && (m_style & WS_HSCROLL)) || (bar == SB_VERT && (m_style & WS_VSCROLL));
}

bool CWnd::IsScrollBarEnabled(int bar) const {
  // The style bit alone is not enough: a window made with WS_VSCROLL but nothing to scroll has a
  // bar that is shown yet not usable.
  return IsScrollBarShown(bar) && m_scroll[bar].enabled && Needed(m_scroll[bar].min, m_scroll[bar].max, m_scroll[bar].page);
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT, LPCRECT) {
  // Child rectangles are shifted directly rather than through SetWindowPos, so no child receives a
  // message. The offsets add up in m_scrolled.
  for (CWnd* child : m_children) child->m_rect.OffsetRect(dx, dy);
  m_scrolled.x += dx;
  m_scrolled.y += dy;
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT) {
  if (action == SPI_GETWHEELSCROLLLINES) {
    if (!pvParam) return FALSE;
    *static_cast<UINT*>(pvParam) = halvory_ui_wheel_lines();
    return TRUE;
  }
  if (action == SPI_SETWHEELSCROLLLINES) {
    halvory_ui_set_wheel_lines(uiParam);
    return TRUE;
  }
  if (action == SPI_GETNONCLIENTMETRICS) return halvory::platform::ReadNonClientMetrics(uiParam, pvParam);
  return FALSE;
}

// ---- the user ------------------------------------------------------------------------------

bool CWnd::UserFocus() {
  if (!m_hWnd || !m_enabled) return false;
  SetFocus();
  return true;
}

bool CWnd::UserPressKey(UINT vk) {
  if (!m_hWnd || !m_enabled) return false;
  // Hooks, pre-translation and handlers may destroy this window. From here on it is reached by
  // looking this handle up again.
  HWND self = m_hWnd;
  // The thread's keyboard hooks hear the key going down before any window (one may take it), and
  // going up once the window had it.
  struct KeyUp {
    UINT vk;
    // Runs on each return below, also when a hook took the key going down; the answer for the key
    // going up is ignored.
    ~KeyUp() { halvory::platform::KeyboardHooksSwallow(vk, halvory::platform::KeyStrokeFlags(vk, false)); }
  } keyUp{vk};
  if (halvory::platform::KeyboardHooksSwallow(vk, halvory::platform::KeyStrokeFlags(vk, true)) || !FromHandle(self))
    return true;
  MSG msg{self, WM_KEYDOWN, WPARAM(vk), 0, 0, {0, 0}};
  // The dialog that holds the focus, found before the pre-translation may change the chain: the
  // nearest dialog of the window's chain, or, when that is a child dialog inside another dialog
  // (a page on a tab, a panel), the dialog holding it, whose controls its controls are. The walk
  // ends at the first window that is not a child. Windows are told by their window class, which
  // also holds for those of a module with its own copy of the class library (an add-in's).
  HWND dialog = nullptr;
  for (CWnd* w = this; w; w = w->GetParent()) {
    // The class is tested before the child style, so the top-level dialog that ends the walk is
    // itself counted and replaces any page found below it.
    if (w->GetClassName() == "#32770") dialog = w->m_hWnd;
    if (!(w->GetStyle() & WS_CHILD)) break;
  }
  if (halvory::platform::WalkPreTranslate(&msg)) return true;
  if (vk == VK_F1) {
    // F1 asks for help: WM_HELP to the window, then up through its parents until one takes it.
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = 1;  // HELPINFO_WINDOW
    info.iCtrlId = m_id;
    info.hItemHandle = reinterpret_cast<HANDLE>(self);
    for (CWnd* w = FromHandle(self); w; w = w->GetParent()) {
      // Kept before sending, because a WM_HELP handler may destroy the window, and its parent
      // could then no longer be asked for.
      const HWND at = w->m_hWnd;
      if (w->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)) || !::IsWindow(at)) break;
    }
    return true;
  }
  CWnd* d = FromHandle(dialog);
  if (d && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    int id = IDCANCEL;
    if (vk == VK_RETURN) {
      id = IDOK;
      // Enter presses the first default push button among the dialog's direct children, and falls
      // back to IDOK when there is none.
      for (CWnd* child : d->GetChildren())
        if (child->GetClassName().CompareNoCase("Button") == 0 && (child->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
          id = child->GetDlgCtrlID();
          break;
        }
    }
    CWnd* button = d->GetDlgItem(id);
    // A disabled button uses up the key without a command. When no control has the id, the command
    // is still sent, with a null handle.
    if (button && !button->IsWindowEnabled()) return true;
    d->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
    return true;
  }
  if (CWnd* w = FromHandle(self)) w->SendMessage(WM_KEYDOWN, WPARAM(vk), 0);
  return true;
}

bool CWnd::UserResize(int width, int height) {
  if (!m_hWnd) return false;
  MINMAXINFO info{};
  info.ptMaxSize = {1920, 1080};
  info.ptMinTrackSize = {1, 1};
  info.ptMaxTrackSize = {16384, 16384};
  SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The upper bound is raised to the minimum where needed, since clamp requires ordered bounds: a
  // handler answering minimum 300 and maximum 200 yields 300.
  width = std::clamp<int>(width, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
  height = std::clamp<int>(height, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
  MoveWindow(m_rect.left, m_rect.top, width, height);
  return true;
}

LRESULT CWnd::UserWheel(int delta) {
  if (!m_hWnd) return 0;
  // The delta travels as a signed 16-bit value in the high word: -120 becomes 0xFF88, which a
  // handler reads back as a short.
  return SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(delta))), 0);
}

bool CWnd::UserScroll(int bar, UINT code, int trackPos) {
  if (!m_hWnd || (bar != SB_HORZ && bar != SB_VERT) || !IsScrollBarEnabled(bar)) return false;
  // Stored in full before the message goes out, because the message word holds 16 bits: 70000
  // arrives there as 4464, while GetScrollInfo with SIF_TRACKPOS still gives 70000.
  m_scroll[bar].trackPos = trackPos;
  UINT pos = code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? UINT(trackPos) : 0;
  SendMessage(bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), 0);
  return true;
}
