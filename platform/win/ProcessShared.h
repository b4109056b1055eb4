// State that must be one per process although every deliverable links its own copy of this
// layer: the request records of the shell and HTML Help, the request log with its injections,
// the running-object table, and the open registry key handles (a handle opened in one deliverable may be used and closed
// in another). Internal to platform/win.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/win/Shell.h"

namespace halvory::platform::detail {

// One injected outcome of a named request (see RequestLog.h).
struct RequestInjection {
  HRESULT hr = S_OK;
  std::optional<double> answer;
  int times = -1;
};

// One registration of the running-object table (platform/com/RunningObjects.h).
struct RunningObject {
  DWORD cookie = 0;
  CLSID clsid{};
  std::string progId;
  IUnknown* object = nullptr;
  bool strong = false;
};

struct RunningObjectTable {
  std::mutex mutex;
  std::vector<RunningObject> entries;
  DWORD next = 1;
};

struct RequestLogState {
  std::mutex mutex;
  bool recording = false;
  std::vector<std::string> names;
  std::map<std::string, RequestInjection, std::less<>> injections;
  // Told the name of every request as it starts (outside the lock); null when none.
  void (*observer)(std::string_view name, void* data) = nullptr;
  void* observerData = nullptr;
  // Whether a request has anything to do beyond starting: recording, an observer or an
  // injection (kept in step with them under the mutex), so that the millions of requests of
  // a long check take no lock while none is set.
  std::atomic<bool> watched{false};
};

struct ProcessShared {
  std::size_t layout = sizeof(ProcessShared);
  std::mutex mutex;  // guards the records
  std::vector<ShellRequest> shell;
  std::vector<HelpRequest> help;
  std::mutex handleMutex;  // guards the handles
  std::unordered_set<const void*> registryHandles;
  RequestLogState requests;
  RunningObjectTable runningObjects;
  // The registry state each copy of the layer keeps for the life of the process; listed here so
  // that it stays reachable when the object holding that copy is unloaded before the process
  // ends, and so that a reset reaches every copy.
  std::vector<const void*> keptStates;
  // BSTRs alive, whichever copy of the layer made or freed them.
  std::atomic<long> liveStrings{0};
};

// The store of the first loaded object that offers one (that object is then kept loaded).
ProcessShared& Shared();

}  // namespace halvory::platform::detail
