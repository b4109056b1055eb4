/*
 * Implements windows as plain objects behind handles: the halvory_ui functions map a handle to its
 * CWnd, and each CWnd keeps its text, style, rectangle, parent and children itself. A message goes
 * from SendMessage through any subclass procedures to WindowProc, then to OnWndMsg, which tries
 * the child's reflected entry and the message map before DefWindowProc answers. Handlers may
 * destroy windows at any point, so code that goes on after sending keeps handles and looks the
 * object up again. Two lists tie the tree together: m_children gives the order, m_owned the
 * ownership. Dialog data exchange at the end works through the same messages.
 */
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UiState.h"
#include "platform/mfc/UserAgent.h"
#include "platform/mfc/WindowSubclass.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

HWND NewHandle(CWnd* wnd) { return static_cast<HWND>(halvory_ui_new_window(wnd)); }
void Rebind(HWND h, CWnd* wnd) { halvory_ui_rebind_window(h, wnd); }
void Forget(HWND h) { halvory_ui_forget_window(h); }

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct ExchangeFailed {};

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // The derived parts are already gone here, so virtual calls made during this destruction reach
  // CWnd's own versions.
  if (m_hWnd) DestroyWindow();
  DetachFromParent();
  // Children that remain must not keep a pointer to this object: their own destructors would
  // otherwise try to leave a list that no longer exists.
  for (CWnd* child : m_children) child->m_parent = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  return static_cast<CWnd*>(halvory_ui_find_window(hWnd));
}

void CWnd::AttachWindow(CWnd* parent, UINT id, LPCTSTR text, DWORD style, const RECT& rect) {
  m_hWnd = NewHandle(this);
  m_hWndOwner = nullptr;
  m_id = int(id);
  m_text = text;
  m_style = style;
  m_enabled = !(style & WS_DISABLED);
  m_visible = (style & WS_VISIBLE) != 0;
  m_rect = rect;
  // A child that AdoptChild has already entered keeps its place; a second entry would make it
  // appear twice in every walk over the children.
  if (parent && m_parent != parent) {
    DetachFromParent();
    m_parent = parent;
    parent->m_children.push_back(this);
  }
}

// Refuses an object that already has a window. The answer to WM_CREATE is not looked at, so a
// handler cannot stop the creation through its result.
BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (m_hWnd) return FALSE;
  // A new window starts as a fresh control, also when the object had a window before.
  ResetControlState();
  AttachWindow(parent, id, windowName, style, rect);
  if (className) m_className = className;
  SendMessage(WM_CREATE);
  return TRUE;
}

// Takes ownership through m_owned and enters the child in m_children as well. The child must not
// be null. It lives until this window is destroyed, this object goes, or SubclassDlgItem replaces
// it.
CWnd* CWnd::AdoptChild(std::unique_ptr<CWnd> child) {
  CWnd* raw = child.get();
  m_owned.push_back(std::move(child));
  if (raw->m_parent != this) {
    raw->DetachFromParent();
    raw->m_parent = this;
    m_children.push_back(raw);
  }
  return raw;
}

// Moves only the links of the tree; ownership in the former parent's m_owned stays as it was. Null
// can mean no window, a refused cycle or simply no previous parent.
CWnd* CWnd::SetParent(CWnd* newParent) {
  if (!m_hWnd) return nullptr;
  // Refuses a new parent that is this window or one of its descendants; the walks up the parents
  // would never end in such a cycle.
  for (CWnd* w = newParent; w; w = w->m_parent)
    if (w == this) return nullptr;
  CWnd* previous = m_parent;
  if (previous == newParent) return previous;
  DetachFromParent();
  if (newParent) {
    m_parent = newParent;
    newParent->m_children.push_back(this);
  }
  return previous;
}

HWND SetParent(HWND child, HWND newParent) {
  CWnd* wnd = CWnd::FromHandle(child);
  CWnd* parent = newParent ? CWnd::FromHandle(newParent) : nullptr;
  // A handle that names no window is refused, while a null new parent is valid and detaches the
  // child.
  if (!wnd || (newParent && !parent)) return nullptr;
  CWnd* previous = wnd->GetParent();
  HWND previousHandle = previous ? previous->GetSafeHwnd() : nullptr;
  wnd->SetParent(parent);
  return previousHandle;
}

// Offers a message to the window and its ancestors in two passes. For a control C in a dialog D in
// a frame F, PreTranslateForChildren is asked in the order F, D, C, then PreTranslateMessage in
// the order C, D, F. The first to answer TRUE ends the walk.
BOOL halvory::platform::WalkPreTranslate(MSG* msg) {
  if (!msg) return FALSE;
  // By handle: a pre-translation may destroy windows of the chain.
  std::vector<HWND> chain;
  for (CWnd* w = CWnd::FromHandle(msg->hwnd); w; w = w->GetParent()) chain.push_back(w->GetSafeHwnd());
  std::vector<HWND> asked;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    CWnd* w = CWnd::FromHandle(*it);
    if (!w) continue;
    HWND done = nullptr;
    if (w->PreTranslateForChildren(msg, &done)) return TRUE;
    // A window reported here is left out of the second pass.
    if (done) asked.push_back(done);
  }
  for (HWND h : chain) {
    if (std::find(asked.begin(), asked.end(), h) != asked.end()) continue;
    if (CWnd* w = CWnd::FromHandle(h); w && w->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

// Leaves m_owned alone, so a detached child may still be owned by its former parent.
void CWnd::DetachFromParent() {
  if (!m_parent) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_parent = nullptr;
}

namespace {
// The minimised and maximised positions of windows whose placement was written.
struct PlacementPositions {
  POINT minimised{-1, -1};
  POINT maximised{-1, -1};
  UINT showCmd = 0;  // 0: from the window's visibility
};
// Keyed by handle. DestroyWindow removes the entry, so a later window with the same handle value
// would not inherit old positions.
std::map<HWND, PlacementPositions>& Placements() {
  static std::map<HWND, PlacementPositions> placements;
  return placements;
}
}  // namespace

// Takes the window down in a fixed order: WM_DESTROY while the children still exist, then the
// children, then WM_NCDESTROY, and only then the handle. Messages need m_hWnd, so it must stay set
// until the last one has been sent.
BOOL CWnd::DestroyWindow() {
  if (m_hWnd) Placements().erase(m_hWnd);
  // A WM_DESTROY handler that destroys the window again must not start over.
  if (!m_hWnd || m_destroying) return FALSE;
  m_destroying = true;
  // The capture ends with its window, which hears that it lost it.
  if (halvory_ui_capture() == m_hWnd) ::ReleaseCapture();
  SendMessage(WM_DESTROY);
  // Children go first, each with its own notifications.
  std::vector<CWnd*> children = m_children;
  // Walks a copy, because each child removes itself from m_children as it goes.
  for (CWnd* child : children)
    if (child->m_hWnd) child->DestroyWindow();
  // Moved to a local first, so code run by the children's destructors finds m_owned empty, not
  // half cleared.
  std::vector<std::unique_ptr<CWnd>> owned = std::move(m_owned);
  m_owned.clear();
  owned.clear();
  // Members that subclassed our items stay objects but leave the tree.
  for (CWnd* child : std::vector<CWnd*>(m_children)) child->DetachFromParent();
  SendMessage(WM_NCDESTROY);
  FreeWindowRegion();
  HWND h = m_hWnd;
  Forget(h);
  m_hWnd = nullptr;
  m_destroying = false;
  DetachFromParent();
  // Comes last because an override may delete the object, as modeless dialogs commonly do; no
  // member may be touched after it.
  PostNcDestroy();
  return TRUE;
}

// Puts this object in the place of the item the dialog created: it copies the item's state, takes
// its handle and its position, then frees the item if the parent owned it. Fails without a parent,
// without such an item, or when this object already has a window.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || m_hWnd) return FALSE;
  CWnd* item = parent->GetDlgItem(int(id));
  if (!item || item == this) return FALSE;
  ResetControlState();
  m_text = item->m_text;
  m_id = item->m_id;
  m_style = item->m_style;
  m_enabled = item->m_enabled;
  m_visible = item->m_visible;
  m_rect = item->m_rect;
  m_className = item->m_className;
  m_exStyle = item->m_exStyle;
  // Take the placeholder's handle and its place among the parent's children.
  HWND h = item->m_hWnd;
  // Without this the placeholder's destructor would destroy the window whose handle has just been
  // taken over.
  item->m_hWnd = nullptr;
  m_hWnd = h;
  Rebind(h, this);
  if (halvory_ui_focus() == item) halvory_ui_set_focus(this);
  DetachFromParent();
  auto& siblings = parent->m_children;
  // Replaced in the same slot, since GetWindow and DDX_Radio depend on the order of the children.
  std::replace(siblings.begin(), siblings.end(), item, this);
  m_parent = parent;
  item->m_parent = nullptr;
  auto owned = std::find_if(parent->m_owned.begin(), parent->m_owned.end(),
                            [item](const auto& p) { return p.get() == item; });
  // Deletes the placeholder, so nothing may use item from here on.
  if (owned != parent->m_owned.end()) parent->m_owned.erase(owned);
  return TRUE;
}

// Walks the parent's children in list order and skips objects without a window. A window without a
// parent has no siblings here, so the sibling relations answer null for it.
CWnd* CWnd::GetWindow(UINT relation) const {
  if (!m_hWnd) return nullptr;
  if (relation == GW_CHILD) {
    for (CWnd* child : m_children)
      if (child->m_hWnd) return child;
    return nullptr;
  }
  if (relation == GW_OWNER) return FromHandle(m_hWndOwner);
  if (!m_parent) return nullptr;
  std::vector<CWnd*> siblings;
  for (CWnd* w : m_parent->m_children)
    if (w->m_hWnd) siblings.push_back(w);
  auto at = std::find(siblings.begin(), siblings.end(), this);
  if (at == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings.begin() ? nullptr : *(at - 1);
    default: return nullptr;
  }
}

int CWnd::SetDlgCtrlID(int id) {
  int old = m_id;
  m_id = id;
  return old;
}

// Looks at direct children only and takes the first with the id that has a window. DDX_Control
// members not yet attached are therefore never found.
CWnd* CWnd::GetDlgItem(int id) const {
  for (CWnd* child : m_children)
    if (child->m_id == id && child->m_hWnd) return child;
  return nullptr;
}

void CWnd::GetDlgItem(int id, HWND* phWnd) const {
  if (!phWnd) return;
  CWnd* item = GetDlgItem(id);
  *phWnd = item ? item->m_hWnd : nullptr;
}

void CWnd::SetWindowText(LPCTSTR text) {
  m_text = text;
  // The hook runs only for a live window; text set before creation is merely stored.
  if (m_hWnd) OnWindowTextSet();
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const {
  if (!buffer || maxCount <= 0) return 0;
  // maxCount includes the terminator: with room for 5, "Hello!" is cut to "Hell" and 4 is
  // returned.
  int n = std::min(maxCount - 1, m_text.GetLength());
  std::memcpy(buffer, m_text.GetString(), std::size_t(n));
  buffer[n] = '\0';
  return n;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  CWnd* item = GetDlgItem(id);
  if (!item) {
    text.Empty();
    return 0;
  }
  item->GetWindowText(text);
  return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPTSTR buffer, int maxCount) const {
  CWnd* item = GetDlgItem(id);
  if (!item) {
    if (buffer && maxCount > 0) buffer[0] = '\0';
    return 0;
  }
  return item->GetWindowText(buffer, maxCount);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL bSigned) {
  CString text;
  if (bSigned)
    text.Format("%d", int(value));
  else
    text.Format("%u", value);
  SetDlgItemText(id, text);
}

// Zero is both a valid number and the answer on failure; only the translated flag tells them
// apart. It is cleared first, so each early return counts as a failure.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL bSigned) const {
  if (translated) *translated = FALSE;
  CString text;
  if (!GetDlgItem(id)) return 0;
  GetDlgItemText(id, text);
  text.Trim();
  if (text.IsEmpty()) return 0;
  char* end = nullptr;
  errno = 0;
  long long v = bSigned ? std::strtoll(text.GetString(), &end, 10)
                        : static_cast<long long>(std::strtoull(text.GetString(), &end, 10));
  // The whole text must be a number: "12a" stops at the letter and is refused.
  if (errno != 0 || !end || *end != '\0') return 0;
  // strtoull accepts a minus sign and wraps the value, so the sign is tested in the text itself.
  // 3000000000 passes as unsigned but is out of range as signed.
  if (bSigned ? (v < INT32_MIN || v > INT32_MAX) : (text.GetAt(0) == '-' || v > UINT32_MAX)) return 0;
  if (translated) *translated = TRUE;
  return UINT(v);
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (CWnd* item = GetDlgItem(id)) item->SendMessage(0x00F1 /*BM_SETCHECK*/, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  CWnd* item = GetDlgItem(id);
  return item ? UINT(item->SendMessage(0x00F0 /*BM_GETCHECK*/, 0, 0)) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

// Goes by ascending id, so the lowest checked id wins; 0 means that none is checked.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
  for (int id = firstId; id <= lastId; ++id)
    if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
  return 0;
}

// Keeps m_enabled and WS_DISABLED in step, as ModifyStyle does from the other side. The answer
// tells whether the window was disabled before, not whether the call worked.
BOOL CWnd::EnableWindow(BOOL enable) {
  BOOL wasDisabled = m_enabled ? FALSE : TRUE;
  m_enabled = enable != FALSE;
  if (m_enabled)
    m_style &= ~WS_DISABLED;
  else
    m_style |= WS_DISABLED;
  return wasDisabled;
}

BOOL CWnd::ShowWindow(int cmdShow) {
  BOOL wasVisible = m_visible ? TRUE : FALSE;
  // Each command except SW_HIDE simply shows the window. WM_SHOWWINDOW goes out only when the
  // visibility really changes.
  bool show = cmdShow != SW_HIDE;
  if (show != m_visible) {
    m_visible = show;
    if (m_visible)
      m_style |= WS_VISIBLE;
    else
      m_style &= ~WS_VISIBLE;
    if (m_hWnd) SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  }
  return wasVisible;
}

// A window counts as visible only if all its ancestors are too; its own WS_VISIBLE bit is not
// enough.
BOOL CWnd::IsWindowVisible() const {
  for (const CWnd* w = this; w; w = w->m_parent)
    if (!w->m_visible) return FALSE;
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  DWORD old = m_style;
  m_style = (m_style & ~remove) | add;
  m_enabled = !(m_style & WS_DISABLED);
  m_visible = (m_style & WS_VISIBLE) != 0;
  return old != m_style;
}

// The rectangle is relative to the parent, which GetWindowRect relies on. WM_SIZE is sent even
// when only the position changed.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
  m_rect = CRect(x, y, x + width, y + height);
  if (m_hWnd) SendMessage(WM_SIZE, 0, MAKELPARAM(WORD(width), WORD(height)));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::GetWindowRect(LPRECT rect) const {
  if (!rect) return;
  CRect r = m_rect;
  // Adds up the offsets of all ancestors: a child at (10, 20) in a dialog at (100, 50) starts at
  // (110, 70).
  for (const CWnd* p = m_parent; p; p = p->m_parent) r.OffsetRect(p->m_rect.left, p->m_rect.top);
  *rect = r;
}

void CWnd::GetClientRect(LPRECT rect) const {
  if (rect) *rect = CRect(0, 0, m_rect.Width(), m_rect.Height());
}

// The window losing the focus hears WM_KILLFOCUS after the focus has moved (it may take it
// back); the new one hears WM_SETFOCUS when it still has it then.
CWnd* CWnd::SetFocus() {
  auto* old = static_cast<CWnd*>(halvory_ui_focus());
  if (old == this && m_hWnd) return old;
  halvory_ui_set_focus(m_hWnd ? this : nullptr);
  // Kept as a handle because the WM_KILLFOCUS handler may delete the old window; the lookup at the
  // end then answers null and no dangling pointer is returned.
  HWND oldHandle = old ? old->m_hWnd : nullptr;
  if (old && oldHandle) old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
  if (m_hWnd && halvory_ui_focus() == this) SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(oldHandle), 0);
  return CWnd::FromHandle(oldHandle);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->GetSafeHdc()) : 0; }

// Only records what the window wants to hear; UserMouseMove and UserMouseLeave read the bits.
// TME_CANCEL drops just the kinds it names.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  CWnd* wnd = CWnd::FromHandle(track->hwndTrack);
  if (!wnd) return FALSE;
  const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
  if (track->dwFlags & TME_CANCEL) wnd->m_mouseTracking &= ~kinds;
  else wnd->m_mouseTracking |= kinds;
  return TRUE;
}

namespace {
// A mouse message passes the pre-translation of its window and the window's ancestors first,
// as the message loop does with what it takes from the queue (tool tips hear the mouse there);
// true when one of them took it.
bool PreTranslateMouse(HWND wnd, UINT message, LPARAM where) {
  CWnd* target = CWnd::FromHandle(wnd);
  if (!target) return false;
  CRect origin;
  target->GetWindowRect(&origin);
  // The message's point is in screen coordinates. The casts to short bring back the sign: an x of
  // -3 travels as 0xFFFD and would otherwise become 65533.
  MSG msg{wnd, message, 0, where, 0, {origin.left + short(LOWORD(UINT_PTR(where))), origin.top + short(HIWORD(UINT_PTR(where)))}};
  return halvory::platform::WalkPreTranslate(&msg) != FALSE;
}
}  // namespace

bool CWnd::UserMouseMove(CPoint point, bool rest) {
  if (!m_hWnd) return false;
  const LPARAM where = MAKELPARAM(WORD(point.x), WORD(point.y));
  HWND self = m_hWnd;
  // The pre-translation may destroy the window, so the object is looked up again by its handle
  // before the message is sent.
  if (!PreTranslateMouse(self, WM_MOUSEMOVE, where))
    if (CWnd* wnd = FromHandle(self)) wnd->SendMessage(WM_MOUSEMOVE, 0, where);
  if (!rest) return true;
  // The pointer resting: the pre-translation hears a WM_MOUSEHOVER (tool tips show their tip);
  // the window itself only when it tracks hovering.
  const bool taken = PreTranslateMouse(self, WM_MOUSEHOVER, where);
  CWnd* wnd = FromHandle(self);
  if (wnd && (wnd->m_mouseTracking & TME_HOVER)) {
    // Hover tracking is good for one message. The bit is cleared before sending, so a handler can
    // ask for the next hover without having its request wiped out.
    wnd->m_mouseTracking &= ~TME_HOVER;
    if (!taken) wnd->SendMessage(WM_MOUSEHOVER, 0, where);
  }
  return true;
}

// Plays a press and a release at one point. The two are looked up separately, so a window
// destroyed by the press gets no release. True means the click was started, not that a handler
// used it.
bool CWnd::UserClickAt(CPoint point) {
  if (!m_hWnd || !m_enabled) return false;
  const LPARAM where = MAKELPARAM(WORD(point.x), WORD(point.y));
  HWND self = m_hWnd;
  if (!PreTranslateMouse(self, WM_LBUTTONDOWN, where))
    if (CWnd* wnd = FromHandle(self)) wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, where);
  if (!PreTranslateMouse(self, WM_LBUTTONUP, where))
    if (CWnd* wnd = FromHandle(self)) wnd->SendMessage(WM_LBUTTONUP, 0, where);
  return true;
}

bool CWnd::UserMouseLeave() {
  if (!m_hWnd) return false;
  HWND self = m_hWnd;
  // The pre-translation hears the pointer leave; the window only when it tracks leaving.
  const bool taken = PreTranslateMouse(self, WM_MOUSELEAVE, 0);
  CWnd* wnd = FromHandle(self);
  if (wnd && (wnd->m_mouseTracking & TME_LEAVE)) {
    wnd->m_mouseTracking = 0;  // leaving ends hover tracking as well
    if (!taken) wnd->SendMessage(WM_MOUSELEAVE, 0, 0);
  }
  return true;
}

CWnd* CWnd::GetFocus() { return static_cast<CWnd*>(halvory_ui_focus()); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return 0;
  // A handler may delete this window (a modeless dialog closing itself): nothing here
  // touches the object after WindowProc returns.
  halvory_ui_push_handling(this, message, wParam, lParam);
  // Stays 0 unless a procedure returns normally.
  LRESULT r = 0;
  // Subclass procedures hear the message first; the last of them hands it to WindowProc.
  const bool subclassed = halvory_ui_subclass_begin(m_hWnd);
  try {
    r = subclassed ? DefSubclassProc(m_hWnd, message, wParam, lParam) : WindowProc(message, wParam, lParam);
  } catch (CException* e) {
    // A handler's class-library exception ends the message, as the home library's window
    // procedure does; the sender gets 0.
    e->Delete();
    r = 0;
  }
  // Closes what halvory_ui_subclass_begin opened; a call that began no subclass chain must not end
  // one. The handling entry is popped after it, and Default() can find the message only until
  // then.
  if (subclassed) halvory_ui_subclass_end();
  halvory_ui_pop_handling();
  return r;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* item = GetDlgItem(id);
  return item ? item->SendMessage(message, wParam, lParam) : 0;
}

// The message map goes first; DefWindowProc sees only what was not handled, and its answer then
// replaces the result.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// Finds the control a message comes from, offers it the message first, and then falls back to this
// window's command, notification or plain message entries. The result is written even when nothing
// handled the message.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  bool handled = false;
  // A control's notification goes first to the control's own reflected entry.
  HWND from = nullptr;
  if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL)
    from = reinterpret_cast<HWND>(lParam);
  else if (message == WM_NOTIFY && lParam)
    from = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
  else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    from = reinterpret_cast<HWND>(lParam);
  else if (message == WM_DRAWITEM && lParam)
    from = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
  else if (message == WM_MEASUREITEM && lParam)
    from = GetDlgItem(int(wParam)) ? GetDlgItem(int(wParam))->m_hWnd : nullptr;  // told by its id
  // Commands from menus carry no control handle, so from stays null and no reflection is tried. A
  // window's own handle is left out too, or it would reflect to itself.
  CWnd* child = from && from != m_hWnd ? FromHandle(from) : nullptr;
  if (child && child->GetParent() == this && child->OnChildNotify(message, wParam, lParam, &r)) {
    handled = true;
  } else if (message == WM_COMMAND) {
    handled = OnCommand(wParam, lParam) != FALSE;
    r = handled ? 1 : 0;
  } else if (message == WM_NOTIFY) {
    handled = OnNotify(wParam, lParam, &r) != FALSE;
  } else {
    handled = RunMessageMap(message, 0, 0, wParam, lParam, r);
  }
  if (result) *result = r;
  return handled ? TRUE : FALSE;
}

// Runs the control's own reflected entry for a message its parent received. False lets the parent
// handle it as usual.
bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    LRESULT brush = 0;
    // All the colour messages share one reflected entry, told apart by their offset:
    // WM_CTLCOLORSTATIC (0x0138) less WM_CTLCOLORMSGBOX (0x0132) passes 6. An entry that returns
    // no brush counts as not handled, so the parent can still choose one.
    if (!RunMessageMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, wParam, LPARAM(message - WM_CTLCOLORMSGBOX), brush) ||
        !brush)
      return false;
    if (result) *result = brush;
    return true;
  }
  // Not reflected at this level, so the parent's message map gets its turn.
  if (message == WM_DRAWITEM) return false;
  UINT code = 0;
  if (message == WM_COMMAND) code = HIWORD(wParam);
  else if (message == WM_NOTIFY) code = reinterpret_cast<NMHDR*>(lParam)->code;
  LRESULT r = 0;
  if (!RunMessageMap(WM_REFLECT_BASE + message, code, 0, wParam, lParam, r)) return false;
  // A handled command answers 1 whatever the entry returned, just as OnWndMsg does for the
  // parent's own commands.
  if (result) *result = message == WM_COMMAND ? 1 : r;
  return true;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  switch (message) {
    case WM_SETTEXT:
      SetWindowText(reinterpret_cast<LPCTSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return GetWindowText(reinterpret_cast<LPTSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH:
      return GetWindowTextLength();
    case WM_SETFONT:
      halvory_ui_set_window_font(m_hWnd, reinterpret_cast<void*>(wParam));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(halvory_ui_window_font(m_hWnd));
    // Closing destroys the window unless a handler takes WM_CLOSE and leaves out the default.
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_CONTEXTMENU:
      // A child hands a menu request nobody answered on to its parent, as the system does.
      if ((GetStyle() & WS_CHILD) != 0)
        if (CWnd* parent = GetParent()) return parent->SendMessage(message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

// Lets a handler run the default treatment with the parameters the message arrived with, as
// SendMessage recorded them. Outside of any message it does nothing and answers 0.
LRESULT CWnd::Default() {
  unsigned message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  if (!halvory_ui_find_handling(this, &message, &wParam, &lParam)) return 0;
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return FALSE;
  LRESULT r = 0;
  // The entry is found by code and control id, both taken from the header and not from wParam.
  bool handled = RunMessageMap(WM_NOTIFY, hdr->code, UINT(hdr->idFrom), 0, lParam, r);
  if (result) *result = r;
  return handled ? TRUE : FALSE;
}

void CWnd::NotifyParent(UINT code) {
  if (m_parent && m_parent->m_hWnd)
    m_parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(m_id), WORD(code)), reinterpret_cast<LPARAM>(m_hWnd));
}

// The caller sets only the code; sender and id are filled in here. The header is passed by
// address, so what the parent writes into the surrounding structure comes back to the caller, as
// CTreeCtrl::PaintColours needs. Without a parent window the answer is 0.
LRESULT CWnd::NotifyParent(NMHDR& hdr) {
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = UINT_PTR(m_id);
  if (!m_parent || !m_parent->m_hWnd) return 0;
  return m_parent->SendMessage(WM_NOTIFY, WPARAM(m_id), reinterpret_cast<LPARAM>(&hdr));
}

bool CWnd::UserSetText(const CString& text) {
  if (!m_hWnd || !m_enabled) return false;
  SetWindowText(text);
  return true;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  return ::MessageBox(m_hWnd, text, caption ? caption : halvory::platform::GetAppName().c_str(), type);
}

// Runs the DDX calls in DoDataExchange in one direction: TRUE reads the controls into the members,
// FALSE fills the controls. A failure ends the exchange at once, and members read before it keep
// their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const ExchangeFailed&) {
    return FALSE;
  }
  return TRUE;
}

// Never returns null: a missing control ends the exchange through Fail, so the DDX functions use
// the result unchecked.
CWnd* CDataExchange::PrepareCtrl(int id) {
  CWnd* item = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  if (!item) {
    // The code and the dialog template disagree: say so where resource problems are told.
    CString caption;
    if (m_pDlgWnd) m_pDlgWnd->GetWindowText(caption);
    halvory::platform::SetLastResourceError("dialog \"" + caption.str() + "\" has no control " + std::to_string(id));
    Fail();
  }
  return item;
}

void CDataExchange::Fail() { throw ExchangeFailed{}; }

namespace {

// Shared by the numeric DDX_Text overloads. The format must suit the type of value, since it goes
// through a printf-style call. On bad input the user is told before Fail unwinds to UpdateData,
// and the parsers leave value as it was.
void ExchangeNumber(CDataExchange* pDX, int id, const char* what, auto& value, auto parse, const char* format) {
  CWnd* item = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    CString text;
    item->GetWindowText(text);
    text.Trim();
    if (!parse(text, value)) {
      AfxMessageBox(what, MB_ICONEXCLAMATION);
      pDX->Fail();
    }
  } else {
    CString text;
    text.Format(format, value);
    item->SetWindowText(text);
  }
}

// Parses in the wider type and then checks the limits of T: "3000000000" fits UINT but not int,
// and "-1" is refused for UINT because its minimum is 0.
template <class T>
bool ParseWhole(const CString& text, T& out) {
  if (text.IsEmpty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.GetString(), &end, 10);
  if (errno || *end) return false;
  if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
      v > static_cast<long long>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}

// Trailing characters and values outside the range of double, such as "1e999", are refused.
template <class T>
bool ParseReal(const CString& text, T& out) {
  if (text.IsEmpty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.GetString(), &end);
  if (errno || *end) return false;
  out = static_cast<T>(v);
  return true;
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // Exchanges run repeatedly in both directions; only the first one attaches the control, later
  // ones find it attached.
  if (control.m_hWnd) return;
  if (!control.SubclassDlgItem(UINT(id), pDX->m_pDlgWnd)) pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  CWnd* item = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    item->GetWindowText(value);
  else
    item->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
  ExchangeNumber(pDX, id, "Please enter an integer.", value, ParseWhole<int>, "%d");
}
void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
  ExchangeNumber(pDX, id, "Please enter a positive integer.", value, ParseWhole<UINT>, "%u");
}
void DDX_Text(CDataExchange* pDX, int id, long& value) {
  ExchangeNumber(pDX, id, "Please enter an integer.", value, ParseWhole<long>, "%ld");
}
void DDX_Text(CDataExchange* pDX, int id, double& value) {
  // Fifteen digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
  ExchangeNumber(pDX, id, "Please enter a number.", value, ParseReal<double>, "%.15g");
}
void DDX_Text(CDataExchange* pDX, int id, float& value) {
  ExchangeNumber(pDX, id, "Please enter a number.", value, ParseReal<float>, "%.6g");
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  CWnd* item = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    value = int(item->SendMessage(0x00F0 /*BM_GETCHECK*/));
  else
    item->SendMessage(0x00F1 /*BM_SETCHECK*/, WPARAM(value));
}

// Maps a radio group to the zero-based position of the checked button: the second of three gives
// 1. Each control in the run counts, so one placed between the radios shifts the positions after
// it.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  // The group runs from the radio `id` to the next control that starts a group.
  CWnd* first = pDX->PrepareCtrl(id);
  CWnd* dlg = pDX->m_pDlgWnd;
  const auto& items = dlg->GetChildren();
  auto it = std::find(items.begin(), items.end(), first);
  std::vector<CWnd*> group;
  for (; it != items.end(); ++it) {
    // The first radio usually carries WS_GROUP itself, so it must not end its own group.
    if (it != items.begin() && *it != first && ((*it)->GetStyle() & WS_GROUP)) break;
    group.push_back(*it);
  }
  if (pDX->m_bSaveAndValidate) {
    // Stays -1 when nothing is checked; writing -1 back matches no position and unchecks the whole
    // group.
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->SendMessage(0x00F0 /*BM_GETCHECK*/) == BST_CHECKED) value = int(i);
  } else {
    for (std::size_t i = 0; i < group.size(); ++i)
      group[i]->SendMessage(0x00F1 /*BM_SETCHECK*/, int(i) == value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  CWnd* item = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    index = int(item->SendMessage(0x0147 /*CB_GETCURSEL*/));
  else
    item->SendMessage(0x014E /*CB_SETCURSEL*/, WPARAM(index));
}

void DDX_CBString(CDataExchange* pDX, int id, CString& value) {
  CWnd* item = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    item->GetWindowText(value);
  } else {
    // The search starts at the top of the list (-1). If no entry matches, the text is set
    // directly, so a value outside the list still shows in the control.
    LRESULT found = item->SendMessage(0x014D /*CB_SELECTSTRING*/, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
    if (found < 0) item->SetWindowText(value);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
  CWnd* item = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    index = int(item->SendMessage(0x0188 /*LB_GETCURSEL*/));
  else
    item->SendMessage(0x0186 /*LB_SETCURSEL*/, WPARAM(index));
}

void DDX_Slider(CDataExchange* pDX, int id, int& value) {
  CWnd* item = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    value = int(item->SendMessage(WM_USER /*TBM_GETPOS*/));
  else
    item->SendMessage(WM_USER + 5 /*TBM_SETPOS*/, TRUE, LPARAM(value));
}

namespace halvory::platform {

// Runs until the queue is empty, including messages that handlers post meanwhile; a handler that
// always posts again would keep it from returning. Messages for windows that no longer exist are
// dropped and not counted.
int PumpMessages() {
  int delivered = 0;
  void* handle = nullptr;
  unsigned message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  while (halvory_ui_take_posted(&handle, &message, &wParam, &lParam)) {
    if (CWnd* wnd = CWnd::FromHandle(static_cast<HWND>(handle))) {
      wnd->SendMessage(message, wParam, lParam);
      ++delivered;
    }
  }
  return delivered;
}

std::size_t LiveWindowCount() { return halvory_ui_window_count(); }

}  // namespace halvory::platform

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandle(hWnd);
  return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) {
    // A message of the thread: only the application's own pump (MessageQueue.h) takes it.
    HalvoryQueuedMessage m{nullptr, message, wParam, lParam, 0, 0, 0};
    return halvory_ui_queue(0, &m) ? TRUE : FALSE;
  }
  return halvory_ui_post(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd) { return CWnd::FromHandle(hWnd) ? TRUE : FALSE; }

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement) {
  CWnd* wnd = CWnd::FromHandle(hWnd);
  if (!wnd || !placement) return FALSE;
  // Tests with count first, because operator[] alone would insert an entry for each window merely
  // asked about.
  const PlacementPositions kept = Placements().count(hWnd) ? Placements()[hWnd] : PlacementPositions{};
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  const bool visible = (wnd->GetStyle() & WS_VISIBLE) != 0;
  // Visibility wins over the stored command: a hidden window reports SW_HIDE, and a shown one
  // without a stored command reports SW_SHOWNORMAL.
  placement->showCmd = !visible ? UINT(SW_HIDE) : kept.showCmd ? kept.showCmd : UINT(SW_SHOWNORMAL);
  placement->ptMinPosition = kept.minimised;
  placement->ptMaxPosition = kept.maximised;
  wnd->GetWindowRect(&placement->rcNormalPosition);
  return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement) {
  CWnd* wnd = CWnd::FromHandle(hWnd);
  if (!wnd || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
  PlacementPositions& kept = Placements()[hWnd];
  // The minimised position is taken only with its flag, the maximised one each time.
  if (placement->flags & WPF_SETMINPOSITION) kept.minimised = placement->ptMinPosition;
  kept.maximised = placement->ptMaxPosition;
  const INT show = INT(placement->showCmd);
  // Hiding stores 0, so a window shown again later reports SW_SHOWNORMAL. A command such as
  // SW_MAXIMIZE is only remembered for GetWindowPlacement; the window gets the normal rectangle
  // and is simply shown.
  kept.showCmd = show == SW_HIDE ? 0 : show == SW_RESTORE ? UINT(SW_SHOWNORMAL) : UINT(show);
  wnd->MoveWindow(&placement->rcNormalPosition, FALSE);
  wnd->ShowWindow(show == SW_HIDE ? SW_HIDE : SW_SHOW);
  return TRUE;
}

// Paints nothing; the answer only tells whether the handle names a window.
BOOL UpdateWindow(HWND hWnd) { return CWnd::FromHandle(hWnd) ? TRUE : FALSE; }
