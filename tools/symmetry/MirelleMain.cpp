// The exports of the symmetry tool library: registration, the loader's start call, the tool
// command and its enable state.
#include "platform/host/ICorvane.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlSettings.h"

namespace {

// Process detach: the application ends here unless the host's destroy event ended it first.
__attribute__((destructor)) void MirelleDetach() {
  if (g_pToolApp) g_pToolApp->OnAppDestroyNotify();
}

}  // namespace

extern "C" {

MIRELLE_EXPORT HRESULT DllRegisterServer() { return RegisterMirelleSettings(); }

MIRELLE_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

MIRELLE_EXPORT int InitUserDLL3(ICorvane* host) { return MirelleStart(host); }

MIRELLE_EXPORT void OnMirelle() { MirelleCommand(); }

MIRELLE_EXPORT int OnUpdateMirelle() { return MirelleEnableState(); }

}  // extern "C"
