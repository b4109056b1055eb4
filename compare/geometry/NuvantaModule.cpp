// The Nuvanta module: the geometry compare control's class objects, unload test,
// self-registration on the control base's factories and the automation object's export
// GetToolObject2. Its application object is exported as m_pTheApp, with the programming
// interface and the tolerance functions (qmnvtCvAPI.h).
#include "compare/geometry/CNuvantaCtrl.h"
#include "compare/geometry/qmnvtcvInterface.h"

#define NUVANTA_MODULE_EXPORT extern "C" NUVANTA_EXPORT

namespace {

// The module object, started when the module is loaded.
CNuvantaApp g_nuvantaModule;
const bool g_nuvantaModuleStarted = g_nuvantaModule.InitInstance() != FALSE;

// The class registration names the type library's own version, so that unregistering finds
// what registering wrote.
COleControlFactory g_nuvantaControlFactory(
    CLSID_Nuvanta, RUNTIME_CLASS(CNuvantaCtrl), kNuvantaProgId,
    COleControlFactory::Registration{kNuvantaTypeName, kNuvantaToolboxBitmap, afxRegApartmentThreading,
                                     kNuvantaMiscStatus, LIBID_NuvantaLib, kNuvantaLibMajor, kNuvantaLibMinor});
COlePropertyPageFactory g_nuvantaPageFactory(CLSID_NuvantaPropPage, RUNTIME_CLASS(CNuvantaPropPage),
                                             kNuvantaPropPageProgId, kNuvantaPropPageTypeName);

}  // namespace

NUVANTA_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return AfxDllGetClassObject(rclsid, riid, ppv);
}

NUVANTA_MODULE_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

// The loader's road to the automation object.
NUVANTA_MODULE_EXPORT HRESULT GetToolObject2(ICorvane* host, IDispatch** out) { return NvtGetToolObject2(host, out); }

NUVANTA_MODULE_EXPORT HRESULT DllRegisterServer() {
  if (!AfxOleRegisterTypeLib(LIBID_NuvantaLib, kNuvantaLibMajor, kNuvantaLibMinor, "Nuvanta ActiveX Control module",
                             {&NuvantaDispatchDescription(), &NuvantaEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

NUVANTA_MODULE_EXPORT HRESULT DllUnregisterServer() {
  if (!AfxOleUnregisterTypeLib(LIBID_NuvantaLib, kNuvantaLibMajor, kNuvantaLibMinor,
                               {&NuvantaDispatchDescription(), &NuvantaEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}
