/*
 * Holds the module's single ModuleState, created on the first call.
 */
#include "journal/qmDualInterface.h"

namespace halvory::journal {

ModuleState& ThisModuleState() {
  static ModuleState state;
  return state;
}

}  // namespace halvory::journal
