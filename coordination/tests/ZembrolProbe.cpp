// A stand-in for a deliverable that links the coordination library: it reaches the
// coordination object only through Zembrol's exports, as the tool libraries do.
#include "coordination/qmcvAdminInterface.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT const char* ProbeName() { return ZEMBROL_PROBE_NAME; }
PROBE_EXPORT qmcvAdminInterface* ProbeAdmin() { return GetAdmin(); }
PROBE_EXPORT void ProbeSetRunning(long id) { GetAdmin()->SetToolRunning(id); }
PROBE_EXPORT bool ProbeIsRunning(long id) { return GetAdmin()->GetToolRunning(id); }
PROBE_EXPORT void ProbeHold() { GetAdmin()->ExternalAddRef(); }
PROBE_EXPORT void ProbeLetGo() { GetAdmin()->ExternalRelease(); }
PROBE_EXPORT int ProbeHasAutomationObjects() { return qmcvAdminInterface::HasAutomationObjects(); }
