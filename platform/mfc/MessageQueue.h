// The thread's message queue, the application's message pump, thread hooks, the mouse capture
// and the foreground window.
//
// The queue holds posted messages (PostMessage; a null window is a message of the thread) and,
// behind them, the user's input (keys and mouse buttons queued while the application is busy,
// halvory::platform::QueueKey / QueueMouse / QueueClick). PeekMessage and GetMessage take posted
// messages first, then input, then a posted quit (WM_QUIT) once both are empty. Taking a message
// out runs the thread's hooks: WH_KEYBOARD for each key message (a hook that answers non-zero
// swallows the key), then WH_GETMESSAGE (which may change the message). AfxPumpMessage is the
// application's one-message pump: it takes one message, lets the target window and its parents
// pre-translate it, translates key-downs into WM_CHAR and dispatches it.
//
// Nothing ever waits here: where Windows would block for input, GetMessage answers -1 and
// AfxPumpMessage does nothing. A pump is a run of looks at the queue: a look (PeekMessage,
// GetMessage) that follows a look which found nothing begins the next pump; an observer
// (SetPumpObserver) hears each pump begin, which is where scripted users act "while the
// application works".
//
// halvory::platform::PumpMessages (CWnd.h) stays the stand-in's own delivery of posted window
// messages for modal runs: it passes no hooks and leaves input and thread messages alone.
#pragma once

#include "platform/mfc/CWnd.h"

// Messages of the queue.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_CAPTURECHANGED = 0x0215;

// Virtual keys beyond those of CWnd.h.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;

// Mouse-button state of mouse messages (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;

// PeekMessage: whether the message is taken out.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// FALSE when nothing waits that passes the filter (window: it and its descendants; null: any
// message of the thread; (HWND)-1: messages of the thread only. Message range: 0, 0 for all).
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// 1 for a message, 0 for WM_QUIT, -1 when nothing waits (Windows would wait).
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
// Posts WM_CHAR (the key's character) after a WM_KEYDOWN of a key that types one; TRUE then.
BOOL TranslateMessage(const MSG* msg);
// Sends the message to its window; 0 for a message of the thread or a window that is gone.
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

// The application's one-message pump: FALSE when the message taken is WM_QUIT.
BOOL AfxPumpMessage();
// Pre-translation of a taken message: the target window, then each parent (or owner), until one
// takes it.
BOOL AfxPreTranslateMessage(MSG* msg);

// Thread hooks.
struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int HC_ACTION = 0;
// A hook of `kind` for thread `threadId` (0: every thread); null for a null procedure or a kind
// other than the two above. The module is not used.
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
// FALSE for a hook that is not set; a hook taken off is silent from the next call on, also
// within the message passing now.
BOOL UnhookWindowsHookEx(HHOOK hook);
// Hands the call to the next hook of the chain now running; 0 after the last.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();

// The mouse capture: mouse input goes to the capture window. The window that loses the capture
// hears WM_CAPTURECHANGED (lParam: the window gaining it, null when released); the capture
// ends with its window.
HWND SetCapture(HWND window);
HWND GetCapture();
BOOL ReleaseCapture();
// The foreground window: the host's frame from the host's start; FALSE for no window.
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// The deepest visible window under a screen point: top-level windows made later lie above
// those made earlier, children above their parent. Null when none.
HWND WindowFromPoint(POINT point);
// Where the mouse was when the latest input was queued ((0, 0) at start).
BOOL GetCursorPos(LPPOINT point);

namespace halvory::platform {

// Keystroke flags of a key message (lParam): repeat count 1, the key's scan code in bits 16 to
// 23, bits 30 and 31 set for a key going up.
LPARAM KeyStrokeFlags(UINT vk, bool down);
// Runs the thread's keyboard hooks for a key; true when one swallowed it.
bool KeyboardHooksSwallow(UINT vk, LPARAM flags);

// The user acting while the application is busy: the input waits in the queue until a pump
// takes it. A key goes down and up to `target`, else the focus window, else the foreground
// window (a message of the thread when there is none). A mouse message goes to the capture
// window, else to the window under the screen point, with the point in that window's client
// coordinates. A click is a left-button press and release at the middle of a window. False when
// the input has nowhere to go.
bool QueueKey(UINT vk, HWND target = nullptr);
bool QueueMouse(UINT message, POINT screenPoint, WPARAM keys = 0);
bool QueueClick(HWND window);

// Pumps: how many began so far in the process, and the one observer that hears each begin
// (null: none). Answers the previous observer.
using PumpObserver = void (*)(void* context, unsigned pump);
unsigned MessagePumpCount();
PumpObserver SetPumpObserver(PumpObserver observer, void* context, void** previousContext = nullptr);

// The thread's main window: what AfxGetMainWnd answers in a module whose application object has
// none (the host's frame, which sets itself here and as the foreground window at start).
void SetThreadMainWindow(HWND window);
HWND GetThreadMainWindow();

// Empties the queue (posted messages, input and a posted quit); for tests.
void ClearMessageQueue();

}  // namespace halvory::platform
