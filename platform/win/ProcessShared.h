// State that must be one per process although every deliverable links its own copy of this
// layer: the request records of the shell and HTML Help, and the open registry key handles
// (a handle opened in one deliverable may be used and closed in another). Internal to
// platform/win.
#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/win/Shell.h"

namespace halvory::platform::detail {

struct ProcessShared {
  std::size_t layout = sizeof(ProcessShared);
  std::mutex mutex;  // guards the records
  std::vector<ShellRequest> shell;
  std::vector<HelpRequest> help;
  std::mutex handleMutex;  // guards the handles
  std::unordered_set<const void*> registryHandles;
  // State a copy of the layer keeps for the life of the process; listed here so that it stays
  // reachable when the object holding that copy is unloaded before the process ends.
  std::vector<const void*> keptStates;
};

// The store of the first loaded object that offers one (that object is then kept loaded).
ProcessShared& Shared();

}  // namespace halvory::platform::detail
