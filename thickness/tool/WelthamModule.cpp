// The library's process detach: the application, when it still exists, goes as it would on
// the host's application-destroy event.
#include "thickness/tool/WelthamExports.h"

namespace {

__attribute__((destructor)) void WelthamModuleDetach() { WelthamDetach(); }

}  // namespace
