#include "platform/mfc/UiState.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Posted {
  void* handle;
  unsigned message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

struct State {
  std::mutex mutex;
  void* agent = nullptr;
  std::map<void*, void*> windows;
  std::uintptr_t nextWindow = 1;
  std::deque<Posted> posted;
  void* focus = nullptr;
  unsigned wheelLines = 3;
};

// Never destroyed: windows that are static objects of some library may still be destroyed
// after this library's own statics are gone.
State& Shared() {
  static State* state = new State;
  return *state;
}

struct Handling {
  const void* wnd;
  unsigned message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};
thread_local std::vector<Handling> t_handling;

std::atomic<std::uintptr_t> g_token{1};

}  // namespace

void* halvory_ui_agent() {
  std::lock_guard lock(Shared().mutex);
  return Shared().agent;
}

void* halvory_ui_set_agent(void* agent) {
  std::lock_guard lock(Shared().mutex);
  return std::exchange(Shared().agent, agent);
}

void* halvory_ui_new_window(void* wnd) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  // Handles are tokens in a range no allocation uses; they are never dereferenced.
  auto* handle = reinterpret_cast<void*>(0x57000000u + (s.nextWindow++ << 4));
  s.windows[handle] = wnd;
  return handle;
}

void halvory_ui_rebind_window(void* handle, void* wnd) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (s.windows.count(handle)) s.windows[handle] = wnd;
}

void halvory_ui_forget_window(void* handle) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  void* wnd = nullptr;
  if (auto it = s.windows.find(handle); it != s.windows.end()) {
    wnd = it->second;
    s.windows.erase(it);
  }
  if (wnd && s.focus == wnd) s.focus = nullptr;
  std::erase_if(s.posted, [handle](const Posted& p) { return p.handle == handle; });
}

void* halvory_ui_find_window(void* handle) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto it = s.windows.find(handle);
  return it == s.windows.end() ? nullptr : it->second;
}

std::size_t halvory_ui_window_count() {
  std::lock_guard lock(Shared().mutex);
  return Shared().windows.size();
}

int halvory_ui_post(void* handle, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!s.windows.count(handle)) return 0;
  s.posted.push_back({handle, message, wParam, lParam});
  return 1;
}

int halvory_ui_take_posted(void** handle, unsigned* message, std::uintptr_t* wParam, std::intptr_t* lParam) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (s.posted.empty()) return 0;
  Posted p = s.posted.front();
  s.posted.pop_front();
  *handle = p.handle;
  *message = p.message;
  *wParam = p.wParam;
  *lParam = p.lParam;
  return 1;
}

void* halvory_ui_focus() {
  std::lock_guard lock(Shared().mutex);
  return Shared().focus;
}

void halvory_ui_set_focus(void* wnd) {
  std::lock_guard lock(Shared().mutex);
  Shared().focus = wnd;
}

void halvory_ui_push_handling(const void* wnd, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  t_handling.push_back({wnd, message, wParam, lParam});
}

void halvory_ui_pop_handling() {
  if (!t_handling.empty()) t_handling.pop_back();
}

int halvory_ui_find_handling(const void* wnd, unsigned* message, std::uintptr_t* wParam, std::intptr_t* lParam) {
  for (auto it = t_handling.rbegin(); it != t_handling.rend(); ++it)
    if (it->wnd == wnd) {
      *message = it->message;
      *wParam = it->wParam;
      *lParam = it->lParam;
      return 1;
    }
  return 0;
}

unsigned halvory_ui_wheel_lines() {
  std::lock_guard lock(Shared().mutex);
  return Shared().wheelLines;
}

void halvory_ui_set_wheel_lines(unsigned lines) {
  std::lock_guard lock(Shared().mutex);
  Shared().wheelLines = lines;
}

std::uintptr_t halvory_ui_next_token() { return g_token.fetch_add(1); }
