/*
 * Keeps a locked list of timers, each known by its window and id, and turns it into WM_TIMER
 * messages on request. Setting, killing and querying work on that list directly, while a tick
 * first drops the timers of dead windows and then posts from a copy. The interval is only stored
 * and answered back; it plays no part in whether a timer ticks. Invalidation uses none of this and
 * goes straight to the window object.
 */
#include "platform/mfc/Timers.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
};

struct TimerTable {
  std::mutex mutex;
  std::vector<Timer> timers;
};

TimerTable& Table() {
  static TimerTable table;
  return table;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC) {
  if (id == 0 || !::IsWindow(window)) return 0;
  TimerTable& t = Table();
  std::lock_guard lock(t.mutex);
  // Setting a timer again changes its interval in place, so it keeps its position in the ticking
  // order and the window never has two timers with one id.
  for (Timer& timer : t.timers)
    if (timer.window == window && timer.id == id) {
      timer.elapse = elapse;
      return id;
    }
  t.timers.push_back(Timer{window, id, elapse});
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  TimerTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = std::find_if(t.timers.begin(), t.timers.end(),
                         [&](const Timer& timer) { return timer.window == window && timer.id == id; });
  if (it == t.timers.end()) return FALSE;
  t.timers.erase(it);
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  CWnd* wnd = CWnd::FromHandle(window);
  if (!wnd) return FALSE;
  wnd->Invalidate(erase);
  return TRUE;
}

namespace halvory::platform {

int TickTimers() {
  std::vector<Timer> live;
  {
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    std::erase_if(t.timers, [](const Timer& timer) { return !::IsWindow(timer.window); });
    live = t.timers;
  }
  // Posted outside the lock: posting may run code that sets or kills timers.
  int posted = 0;
  // The copy decides who is posted to: a timer killed during this loop still gets this tick, and
  // one set during it waits for the next. Only posts that succeed are counted.
  for (const Timer& timer : live)
    if (::PostMessage(timer.window, WM_TIMER, WPARAM(timer.id), 0)) ++posted;
  return posted;
}

bool IsTimerSet(HWND window, UINT_PTR id) {
  TimerTable& t = Table();
  std::lock_guard lock(t.mutex);
  return std::any_of(t.timers.begin(), t.timers.end(),
                     [&](const Timer& timer) { return timer.window == window && timer.id == id; });
}

UINT TimerElapse(HWND window, UINT_PTR id) {
  TimerTable& t = Table();
  std::lock_guard lock(t.mutex);
  for (const Timer& timer : t.timers)
    if (timer.window == window && timer.id == id) return timer.elapse;
  return 0;
}

}  // namespace halvory::platform
