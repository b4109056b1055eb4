#include "treecontrol/KetrovaRegistry.h"

#include <string_view>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "treecontrol/KetrovaIds.h"

namespace halvory::ketrova {
namespace {

constexpr const char* kMiscStatus = "131473";  // 0x20191
constexpr const char* kVersion = "1.0";

bool SetDefault(const std::string& key, std::string_view value) {
  HKEY h = nullptr;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    return false;
  std::string text(value);
  LSTATUS s = RegSetValueEx(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            DWORD(text.size() + 1));
  RegCloseKey(h);
  return s == ERROR_SUCCESS;
}

// Deletes the keys leaf first; keys that are already gone count as deleted.
void DeleteKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) RegDeleteKey(HKEY_CLASSES_ROOT, key.c_str());
}

std::string ClassKey(const GUID& clsid) { return "CLSID\\" + com::GuidToString(clsid); }
std::string LibraryKey() { return "TypeLib\\" + com::GuidToString(LIBID_KETROVALib) + "\\" + kVersion; }

std::vector<std::string> TypeLibraryKeys() {
  const std::string lib = LibraryKey();
  std::vector<std::string> keys = {lib + "\\0\\linux64", lib + "\\0", lib + "\\FLAGS", lib + "\\HELPDIR", lib,
                                   "TypeLib\\" + com::GuidToString(LIBID_KETROVALib)};
  for (const GUID& iid : {DIID_IKetrova, DIID_IKetrovaEvents}) {
    const std::string key = "Interface\\" + com::GuidToString(iid);
    keys.insert(keys.begin(), {key + "\\TypeLib", key + "\\ProxyStubClsid32", key});
  }
  return keys;
}

std::vector<std::string> ControlExtraKeys() {
  const std::string cls = ClassKey(CLSID_Ketrova);
  return {cls + "\\Control",   cls + "\\Insertable",   cls + "\\ToolboxBitmap32", cls + "\\MiscStatus\\1",
          cls + "\\MiscStatus", cls + "\\TypeLib",     cls + "\\Version",         std::string(kKetrovaProgId) + "\\Insertable"};
}

}  // namespace

std::string ModulePath() {
  return platform::ModuleFileName(platform::ModuleOfAddress(reinterpret_cast<const void*>(&ModulePath)));
}

HRESULT RegisterTypeLibrary(const std::string& libraryPath) {
  if (libraryPath.empty()) return SELFREG_E_TYPELIB;
  const std::string lib = LibraryKey();
  std::string folder = platform::ModuleFolder(platform::ModuleOfAddress(reinterpret_cast<const void*>(&ModulePath)));
  bool ok = SetDefault(lib, "Ketrova ActiveX Control module") && SetDefault(lib + "\\0\\linux64", libraryPath) &&
            SetDefault(lib + "\\FLAGS", "0") && SetDefault(lib + "\\HELPDIR", folder);
  const std::pair<GUID, const char*> interfaces[] = {{DIID_IKetrova, "IKetrova"},
                                                     {DIID_IKetrovaEvents, "IKetrovaEvents"}};
  for (const auto& [iid, name] : interfaces) {
    const std::string key = "Interface\\" + com::GuidToString(iid);
    ok = ok && SetDefault(key, name) &&
         SetDefault(key + "\\ProxyStubClsid32", "{00020420-0000-0000-C000-000000000046}") &&
         SetDefault(key + "\\TypeLib", com::GuidToString(LIBID_KETROVALib));
  }
  return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterTypeLibrary() {
  DeleteKeys(TypeLibraryKeys());
  return S_OK;
}

HRESULT RegisterControlClass(const std::string& libraryPath) {
  if (libraryPath.empty()) return SELFREG_E_CLASS;
  HRESULT hr = com::RegisterInprocServer(CLSID_Ketrova, kKetrovaProgId, "Ketrova Control", libraryPath);
  if (FAILED(hr)) return SELFREG_E_CLASS;
  const std::string cls = ClassKey(CLSID_Ketrova);
  bool ok = SetDefault(cls + "\\Control", "") && SetDefault(cls + "\\Insertable", "") &&
            SetDefault(cls + "\\ToolboxBitmap32", libraryPath + ", 1") && SetDefault(cls + "\\MiscStatus", "0") &&
            SetDefault(cls + "\\MiscStatus\\1", kMiscStatus) &&
            SetDefault(cls + "\\TypeLib", com::GuidToString(LIBID_KETROVALib)) &&
            SetDefault(cls + "\\Version", kVersion) && SetDefault(std::string(kKetrovaProgId) + "\\Insertable", "");
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterControlClass() {
  DeleteKeys(ControlExtraKeys());
  return FAILED(com::UnregisterInprocServer(CLSID_Ketrova, kKetrovaProgId)) ? SELFREG_E_CLASS : S_OK;
}

HRESULT RegisterPropPageClass(const std::string& libraryPath) {
  if (libraryPath.empty()) return SELFREG_E_CLASS;
  HRESULT hr =
      com::RegisterInprocServer(CLSID_KetrovaPropPage, kKetrovaPropPageProgId, "Ketrova Property Page", libraryPath);
  return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

HRESULT UnregisterPropPageClass() {
  return FAILED(com::UnregisterInprocServer(CLSID_KetrovaPropPage, kKetrovaPropPageProgId)) ? SELFREG_E_CLASS : S_OK;
}

}  // namespace halvory::ketrova
