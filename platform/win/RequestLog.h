// Request log and failure injection of the stand-ins: every host request names itself
// ("IBody2::GetFaceCount") when it starts, and so does every file request of this layer
// ("CreateFile", "DeleteFile", ...); a test can read the names back in order and make a named
// request fail or answer a chosen value. One log per process, whichever deliverable's copy of
// the layer makes the request; guarded by a mutex. Recording is off until a test switches it on
// so long runs do not grow the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

namespace halvory::platform::requestlog {

// Starts or stops recording request names (off at start). Injections work either way.
void SetRecording(bool on);
bool IsRecording();
// The names recorded since the last Clear, oldest first.
std::vector<std::string> Names();
// Forgets the recorded names (injections stay).
void Clear();
// How many of `names` (a copy of the log, or a part of one) are `name`.
long Count(const std::vector<std::string>& names, std::string_view name);
// How many of the names recorded since the last Clear are `name`.
long Count(std::string_view name);

// Makes the named request fail with hr. times < 0: every call until cleared; otherwise the
// next `times` calls.
void InjectFailure(std::string_view name, HRESULT hr = E_FAIL, int times = -1);
// Makes the named request succeed and answer value in place of its own answer (for requests
// whose answer is one number: counts, flags, areas, types ...). Requests with several outputs
// put the value in their first output.
void InjectAnswer(std::string_view name, double value, int times = -1);
// Removes every injection.
void ClearInjections();
// Tells `observer` the name of every request as it starts, before the request does anything
// (tests act at a chosen moment of a long run with it); null removes it. The observer may make
// requests itself.
void SetObserver(void (*observer)(std::string_view name, void* data), void* data);

// What a request must do, as decided by the injections for its name.
struct Decision {
  HRESULT hr = S_OK;                 // a failure code to return at once, or S_OK
  std::optional<double> answer;      // a value to answer instead of computing one
};

// Called by a host request when it starts: records the name (when recording) and consumes an
// injection made for it.
Decision Enter(std::string_view name);

// RAII helper for tests: switches recording on, clears log and injections, and restores a
// clean state at the end of the scope.
class Scope {
 public:
  Scope() {
    Clear();
    ClearInjections();
    SetRecording(true);
  }
  ~Scope() {
    SetRecording(false);
    Clear();
    ClearInjections();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace halvory::platform::requestlog
