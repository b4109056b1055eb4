/*
 * Turns the control base's yes-or-no registration calls into the HRESULTs a self-registering
 * module returns. The type library and the two classes are written and removed separately, and
 * SELFREG_E_TYPELIB or SELFREG_E_CLASS tells a caller which kind failed.
 */
#include "treecontrol/KetrovaRegistry.h"

#include "platform/mfc/COleControl.h"
#include "treecontrol/KetrovaIds.h"

namespace halvory::ketrova {
namespace {

constexpr DWORD kMiscStatus = 0x20191;

const com::InterfaceDescription kDispatch{DIID_IKetrova, "IKetrova", {}};
const com::InterfaceDescription kEvents{DIID_IKetrovaEvents, "IKetrovaEvents", {}};

}  // namespace

// The closing 1, 0 is the type library version and must match the one RegisterTypeLibrary and
// UnregisterTypeLibrary pass; otherwise the class entry would name a version that was not
// registered.
const COleControlFactory::Registration kControlRegistration{
    "Ketrova Control", 1, afxRegInsertable | afxRegApartmentThreading, kMiscStatus, LIBID_KETROVALib, 1, 0};

std::string ModulePath() { return AfxModuleFileName(); }

HRESULT RegisterTypeLibrary(const std::string& libraryPath) {
  return AfxOleRegisterTypeLib(LIBID_KETROVALib, 1, 0, "Ketrova ActiveX Control module", {&kDispatch, &kEvents},
                               libraryPath.c_str())
             ? S_OK
             : SELFREG_E_TYPELIB;
}

HRESULT UnregisterTypeLibrary() {
  return AfxOleUnregisterTypeLib(LIBID_KETROVALib, 1, 0, {&kDispatch, &kEvents}) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT RegisterControlClass(const std::string& libraryPath) {
  // The class factory is built from this same record, so the two share their values.
  const auto& r = kControlRegistration;
  return AfxOleRegisterControlClass(CLSID_Ketrova, kKetrovaProgId, r.typeName, r.bitmapId, r.regFlags, r.miscStatus,
                                    r.libid, r.major, r.minor, libraryPath.c_str())
             ? S_OK
             : SELFREG_E_CLASS;
}

HRESULT UnregisterControlClass() { return AfxOleUnregisterClass(CLSID_Ketrova, kKetrovaProgId) ? S_OK : SELFREG_E_CLASS; }

HRESULT RegisterPropPageClass(const std::string& libraryPath) {
  // The page's name is repeated in KetrovaModule.cpp; change both together.
  return AfxOleRegisterPropertyPageClass(CLSID_KetrovaPropPage, kKetrovaPropPageProgId, "Ketrova Property Page",
                                         libraryPath.c_str())
             ? S_OK
             : SELFREG_E_CLASS;
}

HRESULT UnregisterPropPageClass() {
  return AfxOleUnregisterClass(CLSID_KetrovaPropPage, kKetrovaPropPageProgId) ? S_OK : SELFREG_E_CLASS;
}

}  // namespace halvory::ketrova
