// The entry points of the Dabrino module: class objects, unload test and self-registration on
// the control base's factories, and the automation object for macros.
#include "paint/control/CDabrinoCtrl.h"
#include "paint/control/qmdbrcvInterface.h"

#define DABRINO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kDabrinoMiscStatus = 0x20191;

// The class registration names the type library's own version, so that unregistering finds
// what registering wrote.
COleControlFactory g_dabrinoControlFactory(
    CLSID_Dabrino, RUNTIME_CLASS(CDabrinoCtrl), kDabrinoProgId,
    COleControlFactory::Registration{"Dabrino Control", 1, afxRegApartmentThreading, kDabrinoMiscStatus,
                                     LIBID_DabrinoLib, kDabrinoLibMajor, kDabrinoLibMinor});
COlePropertyPageFactory g_dabrinoPageFactory(CLSID_DabrinoPropPage, RUNTIME_CLASS(CDabrinoPropPage),
                                             kDabrinoPropPageProgId, "Dabrino Property Page");

}  // namespace

DABRINO_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return AfxDllGetClassObject(rclsid, riid, ppv);
}

DABRINO_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

DABRINO_EXPORT HRESULT DllRegisterServer() {
  if (!AfxOleRegisterTypeLib(LIBID_DabrinoLib, kDabrinoLibMajor, kDabrinoLibMinor, "Dabrino ActiveX Control module",
                             {&DabrinoDispatchDescription(), &DabrinoEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

DABRINO_EXPORT HRESULT DllUnregisterServer() {
  if (!AfxOleUnregisterTypeLib(LIBID_DabrinoLib, kDabrinoLibMajor, kDabrinoLibMinor,
                               {&DabrinoDispatchDescription(), &DabrinoEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}

DABRINO_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** out) { return DbrGetToolObject(host, out); }
