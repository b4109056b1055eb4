/*
 * Keeps the user interface's shared state in one object behind one mutex and offers it through C
 * functions. Windows, hooks and fonts are known by made-up handles that are looked up in tables.
 * The mutex is not recursive, so outside code is never called under it: the pump observer runs
 * after the lock is released, and hook and subclass procedures are only handed out for the caller
 * to run. Chain walks and the messages being handled are stacks of each thread, so a push or a
 * successful begin needs its pop or end on the same thread.
 */
#include "platform/mfc/UiState.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Hook {
  void* handle;
  int kind;
  void* proc;
  unsigned long thread;  // 0: every thread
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
  std::deque<HalvoryQueuedMessage> queues[2];  // posted messages, the user's input
  // A counter rather than a clock: both queues draw from it, so a message queued later has the
  // higher number until the counter wraps.
  unsigned messageTime = 1000;
  long cursorX = 0, cursorY = 0;
  bool quit = false;
  int quitCode = 0;
  // False at the start, so that the very first look at the queue begins pump 1.
  bool lastLookFound = false;
  unsigned pumps = 0;
  HalvoryPumpObserver pumpObserver = nullptr;
  void* pumpContext = nullptr;
  // The focus is kept as the window object's pointer, while the capture, foreground and main
  // window below are kept as handles. Code that compares or clears them must not mix the two.
  void* focus = nullptr;
  void* capture = nullptr;
  void* foreground = nullptr;
  void* mainWindow = nullptr;
  unsigned wheelLines = 3;
  std::map<void*, std::vector<Subclass>> subclasses;  // newest first
  std::vector<Hook> hooks;                            // newest first
  std::uintptr_t nextHook = 1;
  std::map<void*, std::vector<unsigned char>> fonts;
  std::uintptr_t nextFont = 1;
  std::map<void*, void*> windowFonts;
  std::map<std::string, std::vector<unsigned char>> settings;
};

// Never destroyed: windows that are static objects of some library may still be destroyed
// after this library's own statics are gone.
State& Shared() {
  static State* state = new State;
  return *state;
}

// A message some window object is in the middle of handling. Entries nest when a handler sends a
// further message on the same thread.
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

// One hook chain being walked on this thread.
struct HookWalk {
  std::vector<Hook> chain;
  std::size_t next;
};
thread_local std::vector<HookWalk> t_hookWalks;

// Atomic because tokens are handed out without taking the state's mutex.
std::atomic<std::uintptr_t> g_token{1};

// The caller must already hold the state's mutex; locking it here again would deadlock.
bool HookSet(State& s, void* handle) {
  for (const Hook& h : s.hooks)
    if (h.handle == handle) return true;
  return false;
}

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
  // Only a known handle is rebound; plain assignment would bring a forgotten one back into the
  // table.
  if (s.windows.count(handle)) s.windows[handle] = wnd;
}

void halvory_ui_forget_window(void* handle) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  // The object is fetched before its entry is erased because the focus can only be compared by
  // object, whereas everything else below is matched by handle.
  void* wnd = nullptr;
  if (auto it = s.windows.find(handle); it != s.windows.end()) {
    wnd = it->second;
    s.windows.erase(it);
  }
  if (wnd && s.focus == wnd) s.focus = nullptr;
  for (void** kept : {&s.capture, &s.foreground, &s.mainWindow})
    if (*kept == handle) *kept = nullptr;
  s.subclasses.erase(handle);
  s.windowFonts.erase(handle);
  for (auto& queue : s.queues)
    std::erase_if(queue, [handle](const HalvoryQueuedMessage& p) { return p.handle == handle; });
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
  // A null handle is never in the table, so it is refused here; messages of the thread itself go
  // in through halvory_ui_queue.
  if (!s.windows.count(handle)) return 0;
  s.queues[0].push_back({handle, message, wParam, lParam, s.messageTime++, s.cursorX, s.cursorY});
  return 1;
}

int halvory_ui_take_posted(void** handle, unsigned* message, std::uintptr_t* wParam, std::intptr_t* lParam) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  // Messages of the thread itself wait for the application's own pump.
  auto it = std::find_if(s.queues[0].begin(), s.queues[0].end(),
                         [](const HalvoryQueuedMessage& p) { return p.handle != nullptr; });
  if (it == s.queues[0].end()) return 0;
  HalvoryQueuedMessage p = *it;
  s.queues[0].erase(it);
  *handle = p.handle;
  *message = p.message;
  *wParam = p.wParam;
  *lParam = p.lParam;
  return 1;
}

int halvory_ui_queue(int queue, const HalvoryQueuedMessage* message) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if ((queue != 0 && queue != 1) || !message) return 0;
  // Null passes as a message of the thread; any other handle must name a live window.
  if (message->handle && !s.windows.count(message->handle)) return 0;
  HalvoryQueuedMessage m = *message;
  m.time = s.messageTime++;
  // Input moves the cursor to its own point, and a posted message is stamped with wherever the
  // cursor is. After input at (40, 25), the next posted message carries (40, 25) whatever the
  // caller filled in.
  if (queue == 1) {
    s.cursorX = m.x;
    s.cursorY = m.y;
  } else {
    m.x = s.cursorX;
    m.y = s.cursorY;
  }
  s.queues[queue].push_back(m);
  return 1;
}

int halvory_ui_queued(int queue, std::size_t index, HalvoryQueuedMessage* out) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if ((queue != 0 && queue != 1) || index >= s.queues[queue].size()) return 0;
  // A null `out` only asks whether there is an entry at that position.
  if (out) *out = s.queues[queue][index];
  return 1;
}

int halvory_ui_unqueue(int queue, std::size_t index) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if ((queue != 0 && queue != 1) || index >= s.queues[queue].size()) return 0;
  // Later entries move down by one, so a caller that goes on scanning must look at the same index
  // again.
  s.queues[queue].erase(s.queues[queue].begin() + std::ptrdiff_t(index));
  return 1;
}

void halvory_ui_cursor(long* x, long* y) {
  std::lock_guard lock(Shared().mutex);
  if (x) *x = Shared().cursorX;
  if (y) *y = Shared().cursorY;
}

void halvory_ui_post_quit(int code) {
  std::lock_guard lock(Shared().mutex);
  // A quit is a flag rather than a queue entry: posting a second one before the first is taken
  // just replaces the exit code.
  Shared().quit = true;
  Shared().quitCode = code;
}

int halvory_ui_quit(int* code, int take) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!s.quit) return 0;
  if (code) *code = s.quitCode;
  // Without `take` the quit stays posted and the next call answers it again.
  if (take) s.quit = false;
  return 1;
}

// Begins a pump only if the previous look was answered with nothing found. The first look answers
// 1; after halvory_ui_queue_answered(0) the next answers 2, but after halvory_ui_queue_answered(1)
// it answers 0. Each look therefore has to be followed by its answer, or no further pump is
// counted.
unsigned halvory_ui_look_at_queue() {
  State& s = Shared();
  HalvoryPumpObserver observer = nullptr;
  void* context = nullptr;
  unsigned pump = 0;
  {
    std::lock_guard lock(s.mutex);
    if (s.lastLookFound) return 0;
    s.lastLookFound = true;  // until the look is answered: the observer's own looks are no new pumps
    pump = ++s.pumps;
    observer = s.pumpObserver;
    context = s.pumpContext;
  }
  // Called with the lock released, since the observer may look at the queue or post messages, and
  // either takes the mutex again. The observer and context were copied together under the lock, so
  // they belong to each other.
  if (observer) observer(context, pump);
  return pump;
}

void halvory_ui_queue_answered(int found) {
  std::lock_guard lock(Shared().mutex);
  Shared().lastLookFound = found != 0;
}

unsigned halvory_ui_pump_count() {
  std::lock_guard lock(Shared().mutex);
  return Shared().pumps;
}

HalvoryPumpObserver halvory_ui_set_pump_observer(HalvoryPumpObserver observer, void* context, void** previousContext) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (previousContext) *previousContext = s.pumpContext;
  s.pumpContext = context;
  return std::exchange(s.pumpObserver, observer);
}

void* halvory_ui_capture() {
  std::lock_guard lock(Shared().mutex);
  return Shared().capture;
}

void* halvory_ui_set_capture(void* handle) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  // A handle that names no live window counts as null, so passing one releases the capture rather
  // than leaving it as it was.
  return std::exchange(s.capture, handle && s.windows.count(handle) ? handle : nullptr);
}

void* halvory_ui_foreground() {
  std::lock_guard lock(Shared().mutex);
  return Shared().foreground;
}

void* halvory_ui_set_foreground(void* handle) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  return std::exchange(s.foreground, handle && s.windows.count(handle) ? handle : nullptr);
}

void* halvory_ui_main_window() {
  std::lock_guard lock(Shared().mutex);
  return Shared().mainWindow;
}

void* halvory_ui_set_main_window(void* handle) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  return std::exchange(s.mainWindow, handle && s.windows.count(handle) ? handle : nullptr);
}

std::size_t halvory_ui_windows(void** handles, std::size_t count) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  std::size_t i = 0;
  // Handles grow with every window made, so the table's order is the order of making.
  for (auto it = s.windows.begin(); it != s.windows.end() && i < count; ++it) handles[i++] = it->first;
  // The total is answered even when fewer handles were written: with five windows and a count of
  // 2, two are written and the answer is 5. A count of 0 therefore just asks for the size needed.
  return s.windows.size();
}

void* halvory_ui_set_hook(int kind, void* proc, unsigned long thread) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!proc) return nullptr;
  // Hook handles are tokens of a range of their own; never dereferenced.
  auto* handle = reinterpret_cast<void*>(0x48000000u + (s.nextHook++ << 4));
  // Inserting at the front keeps the newest hook first, which is the order walks copy and follow.
  s.hooks.insert(s.hooks.begin(), Hook{handle, kind, proc, thread});
  return handle;
}

int halvory_ui_remove_hook(void* hook) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  const std::size_t before = s.hooks.size();
  std::erase_if(s.hooks, [hook](const Hook& h) { return h.handle == hook; });
  return s.hooks.size() != before ? 1 : 0;
}

int halvory_ui_hook_begin(int kind, unsigned long thread) {
  State& s = Shared();
  std::vector<Hook> chain;
  {
    std::lock_guard lock(s.mutex);
    for (const Hook& h : s.hooks)
      if (h.kind == kind && (h.thread == 0 || h.thread == thread)) chain.push_back(h);
  }
  // Nothing is pushed for an empty chain, so the caller must not call end after a 0: that would
  // close an outer walk still in progress.
  if (chain.empty()) return 0;
  t_hookWalks.push_back({std::move(chain), 0});
  return 1;
}

int halvory_ui_hook_next(void* after, void** hook, void** proc) {
  if (t_hookWalks.empty()) return 0;
  HookWalk& walk = t_hookWalks.back();
  // Moves the walk to just past `after`, but only forward. If `after` sits at index 2 and the walk
  // stands at 1, it goes on from 3; if the walk is already further, or `after` is null or not in
  // the chain, its position stays.
  for (std::size_t i = 0; i < walk.chain.size(); ++i)
    if (walk.chain[i].handle == after && i + 1 > walk.next) walk.next = i + 1;
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  while (walk.next < walk.chain.size()) {
    const Hook& h = walk.chain[walk.next++];
    // A hook taken off while the message passes is silent from then on.
    if (!HookSet(s, h.handle)) continue;
    *hook = h.handle;
    *proc = h.proc;
    return 1;
  }
  return 0;
}

void halvory_ui_hook_end() {
  if (!t_hookWalks.empty()) t_hookWalks.pop_back();
}

void* halvory_ui_new_font(const void* description, std::size_t size) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!description || !size) return nullptr;
  auto* handle = reinterpret_cast<void*>(0x46000000u + (s.nextFont++ << 4));
  const auto* bytes = static_cast<const unsigned char*>(description);
  // The bytes are copied, so the caller's description need not outlive the call.
  s.fonts[handle].assign(bytes, bytes + size);
  return handle;
}

int halvory_ui_font(void* font, void* description, std::size_t size) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto it = s.fonts.find(font);
  if (it == s.fonts.end()) return 0;
  // Copies no more than the smaller of the two sizes; the rest of a larger buffer keeps what it
  // held.
  if (description) std::memcpy(description, it->second.data(), std::min(size, it->second.size()));
  return 1;
}

int halvory_ui_delete_font(void* font) {
  std::lock_guard lock(Shared().mutex);
  return Shared().fonts.erase(font) ? 1 : 0;
}

void halvory_ui_set_window_font(void* handle, void* font) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!s.windows.count(handle)) return;
  // A null font removes the entry, so the window answers null again as if it had never been given
  // one.
  if (font) s.windowFonts[handle] = font;
  else s.windowFonts.erase(handle);
}

void* halvory_ui_window_font(void* handle) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto it = s.windowFonts.find(handle);
  return it == s.windowFonts.end() ? nullptr : it->second;
}

std::size_t halvory_ui_setting(const char* name, void* data, std::size_t size) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto it = name ? s.settings.find(name) : s.settings.end();
  if (it == s.settings.end()) return 0;
  if (data) std::memcpy(data, it->second.data(), std::min(size, it->second.size()));
  // Answers the full stored size, which may differ from the number of bytes copied. A caller can
  // compare it with the size it expects, as GetSystemMetrics does, to tell a fitting value from a
  // missing one.
  return it->second.size();
}

void halvory_ui_set_setting(const char* name, const void* data, std::size_t size) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!name) return;
  // Null data removes the setting just as a size of 0 does, and the reader's default applies
  // again.
  if (!data || !size) {
    s.settings.erase(name);
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  s.settings[name].assign(bytes, bytes + size);
}

void halvory_ui_reset_settings() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  s.settings.clear();
  // The wheel's lines live outside the settings table, so clearing that table does not reach them.
  s.wheelLines = 3;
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
  // Searched from the innermost outwards and matched by object: if A's handler sends a message to
  // B, a lookup for A passes over B's entry and finds A's own message.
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
  // The procedure and id together identify an entry, so one procedure may be installed several
  // times under different ids. Replacing the data keeps the entry's place in the chain; only a new
  // pair goes to the front.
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
  // Erased only after `removed` is worked out, because erasing the map entry destroys the chain
  // that `it` refers to.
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
    // The chain is copied under the lock and walked without it. Unlike a hook walk, nothing is
    // checked again later, so a procedure removed meanwhile is still handed out by this walk.
    chain = it->second;
  }
  t_walks.push_back({handle, std::move(chain), 0});
  return 1;
}

// Finds the innermost walk of this window, passing over walks of other windows nested inside it.
// When a window gets a second message while handling a first, each has its own position; once the
// inner chain is used up the answer is 0, without falling back to the outer walk.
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
  // Closes the walk begun last, whichever window it belongs to, so nested walks must end in the
  // reverse order of their begins.
  if (!t_walks.empty()) t_walks.pop_back();
}

// Answers the value before the addition, so the first token is 1.
std::uintptr_t halvory_ui_next_token() { return g_token.fetch_add(1); }
