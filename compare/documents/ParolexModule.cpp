// The Parolex module: the document compare control's class objects, unload test,
// self-registration on the control base's factories and the automation object's exports.
#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmprxcvInterface.h"

#define PAROLEX_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The module object, started when the module is loaded.
CParolexApp g_parolexModule;
const bool g_parolexModuleStarted = g_parolexModule.InitInstance() != FALSE;

COleControlFactory g_parolexControlFactory(
    CLSID_Parolex, RUNTIME_CLASS(CParolexCtrl), kParolexProgId,
    COleControlFactory::Registration{kParolexTypeName, kParolexToolboxBitmap, afxRegApartmentThreading,
                                     kParolexMiscStatus, LIBID_ParolexLib, kParolexLibMajor, kParolexLibMinor});
COlePropertyPageFactory g_parolexPageFactory(CLSID_ParolexPropPage, RUNTIME_CLASS(CParolexPropPage),
                                             kParolexPropPageProgId, kParolexPropPageTypeName);

}  // namespace

PAROLEX_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return AfxDllGetClassObject(rclsid, riid, ppv);
}

PAROLEX_MODULE_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

PAROLEX_MODULE_EXPORT HRESULT DllRegisterServer() {
  if (!AfxOleRegisterTypeLib(LIBID_ParolexLib, kParolexLibMajor, kParolexLibMinor, "Parolex ActiveX Control module",
                             {&ParolexDispatchDescription(), &ParolexEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

PAROLEX_MODULE_EXPORT HRESULT DllUnregisterServer() {
  if (!AfxOleUnregisterTypeLib(LIBID_ParolexLib, kParolexLibMajor, kParolexLibMinor,
                               {&ParolexDispatchDescription(), &ParolexEventsDescription()}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}

// The loader's road to the automation object, and its question before it lets the module go.
PAROLEX_MODULE_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** out) { return PrxGetToolObject(host, out); }

PAROLEX_MODULE_EXPORT int HasAutomationObject() { return PrxHasAutomationObject(); }
