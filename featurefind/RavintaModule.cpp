// The entry points of the Ravinta module: class objects, unload test and self-registration on
// the control base's factories.
#include "featurefind/CRavintaCtrl.h"
#include "featurefind/qmAutoPartSimpInterface.h"

// C linkage keeps the names unmangled and default visibility exports them, so the loader can find
// the entry points by name.
#define RAVINTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kRavintaMiscStatus = 0x20191;

const halvory::com::InterfaceDescription kRavintaDispatch{
    DIID__DRavinta, "_DRavinta", {{-552, "AboutBox"}, {CRavintaCtrl::kDispConnect, "ConnectToHalvory"}}};
// This 1 is an event id and does not clash with the method ids of the control, because the two
// belong to different interfaces.
const halvory::com::InterfaceDescription kRavintaEvents{DIID__DRavintaEvents, "_DRavintaEvents", {{1, "EndRavinta"}}};

// The factories are globals so that they exist once the library is loaded; AfxDllGetClassObject
// and UpdateRegistryAll are given no factory and work through those that have put themselves on
// the module's list.
COleControlFactory g_ravintaControlFactory(
    CLSID_Ravinta, RUNTIME_CLASS(CRavintaCtrl), kRavintaProgId,
    COleControlFactory::Registration{"Ravinta Control", 1, afxRegApartmentThreading, kRavintaMiscStatus,
                                     LIBID_RavintaLib, 1, 0});
COlePropertyPageFactory g_ravintaPageFactory(CLSID_RavintaPropPage, RUNTIME_CLASS(CRavintaPropPage),
                                             kRavintaPropPageProgId, "Ravinta Property Page");

}  // namespace

RAVINTA_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return AfxDllGetClassObject(rclsid, riid, ppv);
}

RAVINTA_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

RAVINTA_EXPORT HRESULT DllRegisterServer() {
  // The type library goes first: if that fails, no class entries are written.
  if (!AfxOleRegisterTypeLib(LIBID_RavintaLib, 1, 0, "Ravinta ActiveX Control module",
                             {&kRavintaDispatch, &kRavintaEvents}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

RAVINTA_EXPORT HRESULT DllUnregisterServer() {
  // A type library that cannot be unregistered ends the call here, with the class entries left as
  // they are.
  if (!AfxOleUnregisterTypeLib(LIBID_RavintaLib, 1, 0, {&kRavintaDispatch, &kRavintaEvents}))
    return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}

// The automatic part simplification's object for macros (the loader asks for it by name).
RAVINTA_EXPORT HRESULT GetAutoPartSimplification(ICorvane* host, IDispatch** out) {
  return GetAutoPartSimplificationObject(host, out);
}
