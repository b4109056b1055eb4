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

struct Subclass {
  void* proc;
  std::uintptr_t id;
  std::uintptr_t data;
};

struct State {
  std::mutex mutex;
  void* agent = nullptr;
  std::map<void*, void*> windows;
  std::uintptr_t nextWindow = 1;
  std::deque<Posted> posted;
  void* focus = nullptr;
  unsigned wheelLines = 3;
  std::map<void*, std::vector<Subclass>> subclasses;  // newest first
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

// One message passing down a window's subclass chain; the chain is the one of the moment the
// message arrived, so that a procedure removing itself (or another) does not disturb the walk.
struct SubclassWalk {
  void* handle;
  std::vector<Subclass> chain;
  std::size_t next;
};
thread_local std::vector<SubclassWalk> t_walks;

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
  s.subclasses.erase(handle);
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

int halvory_ui_set_subclass(void* handle, void* proc, std::uintptr_t id, std::uintptr_t data) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!proc || !s.windows.count(handle)) return 0;
  std::vector<Subclass>& chain = s.subclasses[handle];
  for (Subclass& entry : chain)
    if (entry.proc == proc && entry.id == id) {
      entry.data = data;
      return 1;
    }
  chain.insert(chain.begin(), Subclass{proc, id, data});
  return 1;
}

int halvory_ui_remove_subclass(void* handle, void* proc, std::uintptr_t id) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto it = s.subclasses.find(handle);
  if (it == s.subclasses.end()) return 0;
  const std::size_t before = it->second.size();
  std::erase_if(it->second, [&](const Subclass& e) { return e.proc == proc && e.id == id; });
  const bool removed = it->second.size() != before;
  if (it->second.empty()) s.subclasses.erase(it);
  return removed ? 1 : 0;
}

int halvory_ui_get_subclass(void* handle, void* proc, std::uintptr_t id, std::uintptr_t* data) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto it = s.subclasses.find(handle);
  if (it == s.subclasses.end()) return 0;
  for (const Subclass& e : it->second)
    if (e.proc == proc && e.id == id) {
      if (data) *data = e.data;
      return 1;
    }
  return 0;
}

int halvory_ui_subclass_begin(void* handle) {
  State& s = Shared();
  std::vector<Subclass> chain;
  {
    std::lock_guard lock(s.mutex);
    auto it = s.subclasses.find(handle);
    if (it == s.subclasses.end() || it->second.empty()) return 0;
    chain = it->second;
  }
  t_walks.push_back({handle, std::move(chain), 0});
  return 1;
}

int halvory_ui_subclass_next(void* handle, void** proc, std::uintptr_t* id, std::uintptr_t* data) {
  for (auto it = t_walks.rbegin(); it != t_walks.rend(); ++it) {
    if (it->handle != handle) continue;
    if (it->next >= it->chain.size()) return 0;
    const Subclass& e = it->chain[it->next++];
    *proc = e.proc;
    *id = e.id;
    *data = e.data;
    return 1;
  }
  return 0;
}

void halvory_ui_subclass_end() {
  if (!t_walks.empty()) t_walks.pop_back();
}

std::uintptr_t halvory_ui_next_token() { return g_token.fetch_add(1); }
