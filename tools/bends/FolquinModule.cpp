// The library's process detach: the application, when it still exists, ends as it would on
// the host's application-destroy event (its options reach the registry).
#include "tools/bends/FolquinExports.h"

namespace {

__attribute__((destructor)) void FolquinModuleDetach() { FolquinDetach(); }

}  // namespace
