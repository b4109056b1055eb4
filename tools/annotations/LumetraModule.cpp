// The library's process detach: the application, when it still exists, goes as it would on
// the host's application-destroy event.
#include "tools/annotations/LumetraExports.h"

namespace {

__attribute__((destructor)) void LumetraModuleDetach() { LumetraDetach(); }

}  // namespace
