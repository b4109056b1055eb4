// The thread's message queue, the application's pump, thread hooks, the mouse capture and the
// user's queued input. The queue itself lives in halvory_uistate, so that a deliverable pumps
// what the host or a test queued, and hooks set by one deliverable hear the pumps of another.
#include "platform/mfc/MessageQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/UiState.h"

namespace {

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// Whether `wnd` is `filter` or lies below it (parents and owners).
bool PassesWindowFilter(HWND wnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return wnd == nullptr;
  // A null handle gives no window to start from, so a message of the thread fails the filter of
  // any particular window.
  for (CWnd* w = CWnd::FromHandle(wnd); w; w = w->GetParent())
    if (w->GetSafeHwnd() == filter) return true;
  return false;
}

// Only the pair 0, 0 means no limit; otherwise both ends count as inside, so 0x0100 to 0x0109
// takes key messages and leaves WM_QUIT (0x0012).
bool PassesRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

MSG ToMsg(const HalvoryQueuedMessage& q) {
  return MSG{static_cast<HWND>(q.handle), q.message, WPARAM(q.wParam), LPARAM(q.lParam), DWORD(q.time),
             POINT{LONG(q.x), LONG(q.y)}};
}

// Runs the hooks of `kind` of this thread from the first; answers the first hook's answer.
LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
  // The begin and end calls bracket one run of the chain, and CallNextHookEx finds its place in
  // that run. A null hook asks for the first one; later hooks are reached only if each earlier one
  // calls CallNextHookEx itself. When no run begins, the answer is 0, which for a key means not
  // swallowed.
  if (!halvory_ui_hook_begin(kind, GetCurrentThreadId())) return 0;
  LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
  halvory_ui_hook_end();
  return result;
}

// The oldest queued message (posted first, then input) that passes the filter; its queue and
// position in `where`.
bool FindQueued(HWND window, UINT first, UINT last, int& queue, std::size_t& index, HalvoryQueuedMessage& found) {
  // Queue 0 (posted) is searched to its end before queue 1 (input), so a posted match wins over
  // input that was queued earlier. On success `queue` and `index` are left pointing at the match
  // for halvory_ui_unqueue, and hold only until the queue changes.
  for (queue = 0; queue < 2; ++queue) {
    HalvoryQueuedMessage m{};
    for (index = 0; halvory_ui_queued(queue, index, &m); ++index)
      if (PassesRange(m.message, first, last) && PassesWindowFilter(static_cast<HWND>(m.handle), window)) {
        found = m;
        return true;
      }
  }
  return false;
}

// The character a key types when translated; 0 for keys that type none. No shift state is
// kept: letters type lower case.
char TypedCharacter(UINT vk) {
  // The codes of these keys equal their ASCII control characters or the blank, as do those of the
  // digits, so a cast is enough. Letter keys carry the upper-case code: 0x41 becomes 'a', 0x61.
  if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE) return char(vk);
  if (vk >= '0' && vk <= '9') return char(vk);
  if (vk >= 'A' && vk <= 'Z') return char(vk - 'A' + 'a');
  return 0;
}

// The scan code of a key on the standard keyboard (those the suite's keys need).
UINT ScanCode(UINT vk) {
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_SPACE: return 0x39;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    default: return 0;
  }
}

// Puts a message in the input queue (1), behind everything posted. `screen` is kept beside the
// message in screen coordinates, while a mouse message carries client coordinates in lParam.
bool Queue(HWND target, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) {
  HalvoryQueuedMessage m{target, message, wParam, lParam, 0, long(screen.x), long(screen.y)};
  return halvory_ui_queue(1, &m) != 0;
}

// GetParent answers an owner as well as a parent, so a window that has one is still top-level if
// it is missing from that window's children.
bool IsTopLevel(CWnd* wnd) {
  CWnd* parent = wnd->GetParent();
  if (!parent) return true;
  for (CWnd* child : parent->GetChildren())
    if (child == wnd) return false;
  return true;  // an owned popup
}

// Descends into the first eligible child that holds the point and does not come back to try its
// siblings. A hidden or disabled child is skipped with everything below it, and the point then
// belongs to a sibling or to `wnd` itself.
CWnd* DeepestAt(CWnd* wnd, POINT point) {
  for (CWnd* child : wnd->GetChildren()) {
    if (!child->GetSafeHwnd() || !child->IsWindowVisible() || !child->IsWindowEnabled()) continue;
    CRect rect;
    child->GetWindowRect(&rect);
    if (rect.PtInRect(point)) return DeepestAt(child, point);
  }
  return wnd;
}

}  // namespace

// ---- the queue -----------------------------------------------------------------------------

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  // Must come before the search, as input queued while a pump begins should be found by this same
  // look. Each way out then reports once through halvory_ui_queue_answered whether something was
  // found, which is how the start of the next pump is told.
  halvory_ui_look_at_queue();
  for (;;) {
    int queue = 0;
    std::size_t index = 0;
    HalvoryQueuedMessage found{};
    if (!FindQueued(window, first, last, queue, index, found)) break;
    MSG m = ToMsg(found);
    // Looking without taking leaves the message in place and runs no hooks, so they hear it once,
    // when it is taken.
    if (!(remove & PM_REMOVE)) {
      if (msg) *msg = m;
      halvory_ui_queue_answered(1);
      return TRUE;
    }
    // Taken out before the hooks run, so a hook that looks at the queue itself does not meet the
    // same message again. If a keyboard hook swallows the key, the search restarts from the
    // beginning, because hooks may have changed the queue.
    halvory_ui_unqueue(queue, index);
    if (IsKeyMessage(m.message) && RunHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam) != 0) continue;
    // The hooks get the address of the local copy and may rewrite it, so `*msg` is filled only
    // afterwards. Their answer is ignored.
    RunHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
    if (msg) *msg = m;
    halvory_ui_queue_answered(1);
    return TRUE;
  }
  int code = 0;
  // Reached only when no queued message passes the filter. Quit belongs to the thread, so a search
  // for one window or for a range without WM_QUIT leaves it pending; the last argument clears it
  // only when the caller removes.
  if ((window == nullptr || window == reinterpret_cast<HWND>(-1)) && PassesRange(WM_QUIT, first, last) &&
      halvory_ui_quit(&code, (remove & PM_REMOVE) ? 1 : 0)) {
    MSG m{nullptr, WM_QUIT, WPARAM(code), 0, 0, {0, 0}};
    if (remove & PM_REMOVE) RunHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
    if (msg) *msg = m;
    halvory_ui_queue_answered(1);
    return TRUE;
  }
  halvory_ui_queue_answered(0);
  return FALSE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  MSG m{};
  // Received in a local, so the WM_QUIT test also works when `msg` is null. The -1 is non-zero:
  // callers must test for it apart from a real message, as AfxPumpMessage does.
  if (!PeekMessage(&m, window, first, last, PM_REMOVE)) return -1;
  if (msg) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  const char c = TypedCharacter(UINT(msg->wParam));
  if (!c) return FALSE;
  // Goes into the posted queue and so overtakes input still waiting: for a queued A key the order
  // becomes key-down, WM_CHAR 'a', key-up. The cast through unsigned char keeps the code from
  // being sign-extended.
  HalvoryQueuedMessage m{msg->hwnd, WM_CHAR, std::uintptr_t(static_cast<unsigned char>(c)), msg->lParam, 0, 0, 0};
  return halvory_ui_queue(0, &m) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  CWnd* wnd = CWnd::FromHandle(msg->hwnd);
  return wnd ? wnd->SendMessage(msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) { halvory_ui_post_quit(exitCode); }

BOOL AfxPreTranslateMessage(MSG* msg) {
  return halvory::platform::WalkPreTranslate(msg);
}

BOOL AfxPumpMessage() {
  MSG msg{};
  const BOOL got = GetMessage(&msg, nullptr, 0, 0);
  if (got == 0) return FALSE;
  // Nothing was waiting, so there is nothing to dispatch; TRUE because only WM_QUIT ends the pump.
  if (got < 0) return TRUE;
  CWinApp* app = AfxGetApp();
  // The application object, if there is one, gets the message before the plain walk through the
  // windows. A non-zero answer means the message is used up: it is neither translated nor
  // dispatched.
  if (!(app ? app->PreTranslateMessage(&msg) : AfxPreTranslateMessage(&msg))) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return TRUE;
}

// ---- hooks ---------------------------------------------------------------------------------

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc || (kind != WH_KEYBOARD && kind != WH_GETMESSAGE)) return nullptr;
  return static_cast<HHOOK>(halvory_ui_set_hook(kind, reinterpret_cast<void*>(proc), threadId));
}

BOOL UnhookWindowsHookEx(HHOOK hook) { return halvory_ui_remove_hook(hook) ? TRUE : FALSE; }

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  void* next = nullptr;
  void* proc = nullptr;
  if (!halvory_ui_hook_next(hook, &next, &proc)) return 0;
  return reinterpret_cast<HOOKPROC>(proc)(code, wParam, lParam);
}

// The kernel's thread id, which RunHooks passes on to select the hooks of the calling thread.
DWORD GetCurrentThreadId() { return DWORD(::syscall(SYS_gettid)); }

// ---- capture -------------------------------------------------------------------------------

HWND SetCapture(HWND window) {
  // An unknown window leaves the capture untouched and answers the present holder.
  if (!CWnd::FromHandle(window)) return GetCapture();
  HWND previous = static_cast<HWND>(halvory_ui_set_capture(window));
  // Sent after the change, so a handler that asks GetCapture already sees the new holder. A window
  // that captures again while holding the capture hears nothing.
  if (previous && previous != window) ::SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return previous;
}

HWND GetCapture() { return static_cast<HWND>(halvory_ui_capture()); }

BOOL ReleaseCapture() {
  // Cleared before the message is sent, so a handler that calls ReleaseCapture again finds no
  // holder and the calls do not recurse.
  HWND previous = static_cast<HWND>(halvory_ui_set_capture(nullptr));
  if (previous) ::SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  long x = 0, y = 0;
  halvory_ui_cursor(&x, &y);
  *point = POINT{LONG(x), LONG(y)};
  return TRUE;
}

// ---- the foreground and the window under a point ---------------------------------------------

BOOL SetForegroundWindow(HWND window) {
  if (!CWnd::FromHandle(window)) return FALSE;
  halvory_ui_set_foreground(window);
  return TRUE;
}

HWND GetForegroundWindow() { return static_cast<HWND>(halvory_ui_foreground()); }

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

HWND WindowFromPoint(POINT point) {
  // The first call only counts the windows, the second fills the list and trims it to what was
  // written. The list is walked backwards because windows made later lie on top.
  std::vector<void*> handles(halvory_ui_windows(nullptr, 0));
  handles.resize(halvory_ui_windows(handles.data(), handles.size()));
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    CWnd* wnd = CWnd::FromHandle(static_cast<HWND>(*it));
    if (!wnd || !IsTopLevel(wnd) || !wnd->IsWindowVisible() || !wnd->IsWindowEnabled()) continue;
    CRect rect;
    wnd->GetWindowRect(&rect);
    if (rect.PtInRect(point)) return DeepestAt(wnd, point)->GetSafeHwnd();
  }
  return nullptr;
}

namespace halvory::platform {

// For VK_LEFT (scan code 0x4B) down gives 0x004B0001 and up 0xC04B0001. A key without a scan code
// here keeps 0 in those bits.
LPARAM KeyStrokeFlags(UINT vk, bool down) {
  LPARAM flags = 1 | LPARAM(ScanCode(vk) << 16);
  if (!down) flags |= LPARAM(0xC0000000u);
  return flags;
}

bool KeyboardHooksSwallow(UINT vk, LPARAM flags) { return RunHooks(WH_KEYBOARD, HC_ACTION, vk, flags) != 0; }

bool QueueKey(UINT vk, HWND target) {
  if (!target) {
    // The focus is kept as a CWnd pointer, unlike the capture and the foreground window, which are
    // handles.
    auto* focus = static_cast<CWnd*>(halvory_ui_focus());
    target = focus ? focus->GetSafeHwnd() : ::GetForegroundWindow();
  }
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  return Queue(target, WM_KEYDOWN, vk, KeyStrokeFlags(vk, true), cursor) &&
         Queue(target, WM_KEYUP, vk, KeyStrokeFlags(vk, false), cursor);
}

bool QueueMouse(UINT message, POINT screenPoint, WPARAM keys) {
  HWND target = ::GetCapture();
  if (!target) target = ::WindowFromPoint(screenPoint);
  CWnd* wnd = CWnd::FromHandle(target);
  if (!wnd) return false;
  POINT client = screenPoint;
  wnd->ScreenToClient(&client);
  // For a client area starting at screen (100, 50), the point (130, 70) is packed as (30, 20).
  // With a capture the point may lie outside the window: -5 is packed as 0xFFFB, so a reader must
  // take each half as signed.
  return Queue(target, message, keys, MAKELPARAM(WORD(client.x), WORD(client.y)), screenPoint);
}

bool QueueClick(HWND window) {
  CWnd* wnd = CWnd::FromHandle(window);
  if (!wnd || !wnd->IsWindowVisible() || !wnd->IsWindowEnabled()) return false;
  CRect rect;
  wnd->GetWindowRect(&rect);
  const POINT centre = rect.CenterPoint();
  // A window holding the capture hears the click instead.
  CWnd* target = CWnd::GetCapture();
  // The checks above concern the window clicked, not the capture holder; the holder gets the
  // centre of the clicked window converted to its own client coordinates.
  if (!target) target = wnd;
  POINT client = centre;
  target->ScreenToClient(&client);
  const LPARAM where = MAKELPARAM(WORD(client.x), WORD(client.y));
  const HWND h = target->GetSafeHwnd();
  return Queue(h, WM_LBUTTONDOWN, MK_LBUTTON, where, centre) && Queue(h, WM_LBUTTONUP, 0, where, centre);
}

unsigned MessagePumpCount() { return halvory_ui_pump_count(); }

PumpObserver SetPumpObserver(PumpObserver observer, void* context, void** previousContext) {
  return halvory_ui_set_pump_observer(observer, context, previousContext);
}

void SetThreadMainWindow(HWND window) { halvory_ui_set_main_window(window); }

HWND GetThreadMainWindow() { return static_cast<HWND>(halvory_ui_main_window()); }

void ClearMessageQueue() {
  for (int queue = 0; queue < 2; ++queue)
    while (halvory_ui_unqueue(queue, 0)) {
    }
  halvory_ui_quit(nullptr, 1);
  // Leaves the state as after a look that found nothing, so the next look begins a new pump.
  halvory_ui_queue_answered(0);
}

}  // namespace halvory::platform
