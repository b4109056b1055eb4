/*
 * Keeps a process-wide record of request names and decides, for each request passing through
 * Enter, whether it proceeds, fails or answers a preset value. The setters change the shared state
 * under its mutex and then refresh an atomic flag, which lets Enter return without locking when
 * nothing is being watched.
 */
#include "platform/win/RequestLog.h"

#include <algorithm>
#include <mutex>

#include "platform/win/ProcessShared.h"

namespace halvory::platform::requestlog {
namespace {

using State = detail::RequestLogState;
using Injection = detail::RequestInjection;

State& GetState() { return detail::Shared().requests; }

// Called with the mutex held after any change of what a request must do.
void Update(State& s) {
  // Must follow each change to recording, observer or injections; a stale false would make Enter
  // skip them.
  s.watched.store(s.recording || s.observer || !s.injections.empty(), std::memory_order_release);
}

}  // namespace

void SetRecording(bool on) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.recording = on;
  Update(s);
}

bool IsRecording() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return s.recording;
}

std::vector<std::string> Names() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return s.names;
}

long Count(const std::vector<std::string>& names, std::string_view name) {
  return long(std::count(names.begin(), names.end(), name));
}

long Count(std::string_view name) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return Count(s.names, name);
}

void Clear() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.names.clear();
}

void InjectFailure(std::string_view name, HRESULT hr, int times) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  // A success code becomes E_FAIL, since Decision reads S_OK as "no failure". Assignment replaces
  // an earlier injection for the same name, including its remaining count.
  s.injections[std::string(name)] = Injection{FAILED(hr) ? hr : E_FAIL, std::nullopt, times};
  Update(s);
}

void InjectAnswer(std::string_view name, double value, int times) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.injections[std::string(name)] = Injection{S_OK, value, times};
  Update(s);
}

void ClearInjections() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.injections.clear();
  Update(s);
}

void SetObserver(void (*observer)(std::string_view name, void* data), void* data) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.observer = observer;
  s.observerData = data;
  Update(s);
}

Decision Enter(std::string_view name) {
  State& s = GetState();
  if (!s.watched.load(std::memory_order_acquire)) return Decision{};
  void (*observer)(std::string_view, void*) = nullptr;
  void* data = nullptr;
  {
    // The callback is copied out and run unlocked because a request it makes re-enters Enter and
    // takes this mutex. Such nested names are therefore logged before the outer one, and an
    // injection the observer sets can still affect this request.
    std::lock_guard lock(s.mutex);
    observer = s.observer;
    data = s.observerData;
  }
  if (observer) observer(name, data);
  std::lock_guard lock(s.mutex);
  if (s.recording) s.names.emplace_back(name);
  Decision d;
  if (s.injections.empty()) return d;
  auto it = s.injections.find(name);
  if (it == s.injections.end()) return d;
  d.hr = it->second.hr;
  d.answer = it->second.answer;
  // With times 2, the first call leaves 1 and the second reaches 0 and erases the entry; negative
  // counts never run down. The decision is copied beforehand because erasing invalidates the
  // iterator.
  if (it->second.times > 0 && --it->second.times == 0) {
    s.injections.erase(it);
    Update(s);
  }
  return d;
}

}  // namespace halvory::platform::requestlog
