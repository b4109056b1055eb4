/*
 * Keeps a list of request names and a table of prepared failures or answers, both behind one
 * mutex. Enter is the gate: it notes the name while recording is on, then looks for an injection
 * under that name and hands its result and answer back for the caller to act on.
 */
#include "platform/host/RequestLog.h"

#include <map>
#include <mutex>

namespace halvory::platform::requestlog {
namespace {

struct Injection {
  HRESULT hr = S_OK;
  std::optional<double> answer;
  int times = -1;
};

struct State {
  std::mutex mutex;
  bool recording = false;
  std::vector<std::string> names;
  std::map<std::string, Injection, std::less<>> injections;
};

State& GetState() {
  static State* state = new State;  // never destroyed: requests may run during static exit
  return *state;
}

}  // namespace

void SetRecording(bool on) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.recording = on;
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

void Clear() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.names.clear();
}

void InjectFailure(std::string_view name, HRESULT hr, int times) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  // A code that is no failure is replaced by E_FAIL, and a second injection under a name replaces
  // the first.
  s.injections[std::string(name)] = Injection{FAILED(hr) ? hr : E_FAIL, std::nullopt, times};
}

void InjectAnswer(std::string_view name, double value, int times) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.injections[std::string(name)] = Injection{S_OK, value, times};
}

void ClearInjections() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.injections.clear();
}

Decision Enter(std::string_view name) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  if (s.recording) s.names.emplace_back(name);
  Decision d;
  if (s.injections.empty()) return d;
  auto it = s.injections.find(name);
  if (it == s.injections.end()) return d;
  d.hr = it->second.hr;
  d.answer = it->second.answer;
  // A count of 2 serves two calls and is erased on the second; -1 never runs out.
  if (it->second.times > 0 && --it->second.times == 0) s.injections.erase(it);
  return d;
}

}  // namespace halvory::platform::requestlog
