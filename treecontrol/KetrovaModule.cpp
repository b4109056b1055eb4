// The entry points of the Ketrova module: class objects, unload test and self-registration,
// on the control base's factories.
#include "treecontrol/CKetrovaCtrl.h"
#include "treecontrol/CKetrovaPropPage.h"
#include "treecontrol/KetrovaRegistry.h"

#define KETROVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Containers that never activate the control (the tools' pages read the tree at once) find
// its window and its tree made with the control.
class CKetrovaCtrlFactory final : public COleControlFactory {
 public:
  CKetrovaCtrlFactory()
      : COleControlFactory(CLSID_Ketrova, RUNTIME_CLASS(CKetrovaCtrl), kKetrovaProgId,
                           halvory::ketrova::kControlRegistration) {}

 protected:
  CCmdTarget* OnCreateObject() override {
    auto* control = new CKetrovaCtrl;
    if (!control->CreateControl(nullptr, CRect(0, 0, 200, 200), 0) || !control->GetTree()) {
      control->ExternalRelease();
      return nullptr;
    }
    return control;
  }
};

CKetrovaCtrlFactory g_controlFactory;
COlePropertyPageFactory g_pageFactory(CLSID_KetrovaPropPage, RUNTIME_CLASS(CKetrovaPropPage), kKetrovaPropPageProgId,
                                      "Ketrova Property Page");

}  // namespace

KETROVA_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return AfxDllGetClassObject(rclsid, riid, ppv);
}

KETROVA_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }

KETROVA_EXPORT HRESULT DllRegisterServer() {
  if (FAILED(halvory::ketrova::RegisterTypeLibrary(halvory::ketrova::ModulePath()))) return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

KETROVA_EXPORT HRESULT DllUnregisterServer() {
  if (FAILED(halvory::ketrova::UnregisterTypeLibrary())) return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}
