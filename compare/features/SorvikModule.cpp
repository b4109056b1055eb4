// The Sorvik module: the feature compare control's classes, their class objects, unload test
// and self-registration on the control base's factories, and the automation object for macros.
// Its application object is exported as g_pSRVApp (featuremodel/qmsrvServices.h), which the
// document compare control reads.
#include "compare/features/CSorvikCtrl.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvcvInterface.h"

#define SORVIK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kSorvikMiscStatus = 0x20191;

// The module object, started when the module is loaded.
CSorvikApp g_sorvikModule;
const bool g_sorvikModuleStarted = g_sorvikModule.InitInstance() != FALSE;

// The class registration names the type library's own version, so that unregistering finds
// what registering wrote.
COleControlFactory g_sorvikControlFactory(
    CLSID_Sorvik, RUNTIME_CLASS(CSorvikCtrl), kSorvikProgId,
    COleControlFactory::Registration{"Sorvik Control", 1, afxRegApartmentThreading, kSorvikMiscStatus,
                                     LIBID_SorvikLib, kSorvikLibMajor, kSorvikLibMinor});
COlePropertyPageFactory g_sorvikPageFactory(CLSID_SorvikPropPage, RUNTIME_CLASS(CSorvikPropPage),
                                            kSorvikPropPageProgId, "Sorvik Property Page");

}  // namespace

SORVIK_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return AfxDllGetClassObject(rclsid, riid, ppv);
}

SORVIK_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

SORVIK_EXPORT HRESULT DllRegisterServer() {
  if (!AfxOleRegisterTypeLib(LIBID_SorvikLib, kSorvikLibMajor, kSorvikLibMinor, "Sorvik ActiveX Control module",
                             {&SorvikDispatchDescription(), &SorvikEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

SORVIK_EXPORT HRESULT DllUnregisterServer() {
  if (!AfxOleUnregisterTypeLib(LIBID_SorvikLib, kSorvikLibMajor, kSorvikLibMinor,
                               {&SorvikDispatchDescription(), &SorvikEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}

SORVIK_EXPORT HRESULT GetToolObject1(ICorvane* host, IDispatch** out) { return SrvGetToolObject1(host, out); }
