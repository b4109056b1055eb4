// The entry points of the Ketrova module: class objects, unload test and self-registration.
#include "treecontrol/CKetrovaCtrl.h"
#include "treecontrol/CKetrovaPropPage.h"
#include "treecontrol/KetrovaRegistry.h"

#define KETROVA_EXPORT extern "C" __attribute__((visibility("default")))

KETROVA_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  if (rclsid == CLSID_Ketrova)
    factory = new CKetrovaCtrl::CKetrovaCtrlFactory;
  else if (rclsid == CLSID_KetrovaPropPage)
    factory = new CKetrovaPropPage::CKetrovaPropPageFactory;
  else
    return CLASS_E_CLASSNOTAVAILABLE;
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

KETROVA_EXPORT HRESULT DllCanUnloadNow() {
  const bool busy = CKetrovaCtrl::LiveCount() > 0 || CKetrovaPropPage::LiveCount() > 0 ||
                    CKetrovaCtrl::CKetrovaCtrlFactory::LockCount() > 0 ||
                    CKetrovaPropPage::CKetrovaPropPageFactory::LockCount() > 0;
  return busy ? S_FALSE : S_OK;
}

KETROVA_EXPORT HRESULT DllRegisterServer() {
  const std::string path = halvory::ketrova::ModulePath();
  if (FAILED(halvory::ketrova::RegisterTypeLibrary(path))) return SELFREG_E_TYPELIB;
  if (FAILED(CKetrovaCtrl::CKetrovaCtrlFactory::UpdateRegistry(true, path))) return SELFREG_E_CLASS;
  if (FAILED(halvory::ketrova::RegisterPropPageClass(path))) return SELFREG_E_CLASS;
  return S_OK;
}

KETROVA_EXPORT HRESULT DllUnregisterServer() {
  if (FAILED(halvory::ketrova::UnregisterTypeLibrary())) return SELFREG_E_TYPELIB;
  if (FAILED(CKetrovaCtrl::CKetrovaCtrlFactory::UpdateRegistry(false, std::string()))) return SELFREG_E_CLASS;
  if (FAILED(halvory::ketrova::UnregisterPropPageClass())) return SELFREG_E_CLASS;
  return S_OK;
}
