// Window timers and invalidated rectangles. No clock runs here: a live timer ticks when the
// test (or the program standing in for the passing time) calls halvory::platform::TickTimers,
// which posts one WM_TIMER (wParam the timer's id) to each live timer's window, to be taken
// from the queue like any posted message. Timers go with their window.
#pragma once

#include "platform/mfc/CWnd.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Sets (or resets) timer `id` of the window; answers the id, 0 for a window that is not live
// or an id of 0. The procedure is not called: the tick is a WM_TIMER.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
// FALSE for a timer that is not set.
BOOL KillTimer(HWND window, UINT_PTR id);
// Marks part of a window's client area (null: all of it) for painting: the window counts an
// invalidation (CWnd::GetInvalidationCount). FALSE for a window that is not live.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

namespace halvory::platform {

// Posts WM_TIMER for every live timer, in the order they were set; answers how many. Timers
// of windows that are gone are dropped.
int TickTimers();
// Whether timer `id` of the window is set, and its interval (0 when not set).
bool IsTimerSet(HWND window, UINT_PTR id);
UINT TimerElapse(HWND window, UINT_PTR id);

}  // namespace halvory::platform
