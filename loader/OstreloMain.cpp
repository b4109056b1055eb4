// The loader's library entry, registration and the exports the host and the suite bind to.
#include <cstring>
#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "loader/OstreloExport.h"
#include "loader/qmcvInterface.h"
#include "loader/qmoslApp.h"
#include "loader/qmoslToolModules.h"
#include "loader/qmoslVersion.h"
#include "platform/host/ICommandManager.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace {

constexpr const char* kClassId = "{F80FA0F1-B13D-11d4-944A-000629992CFE}";
constexpr const char* kAddInKey = "SOFTWARE\\Corvane\\Applications\\Corvane Halvory";
constexpr const char* kClassKey = "CLSID\\{F80FA0F1-B13D-11d4-944A-000629992CFE}";
constexpr const char* kServerKey = "CLSID\\{F80FA0F1-B13D-11d4-944A-000629992CFE}\\InProcServer32";
constexpr const char* kProgIdKey = "SOFTWARE\\Classes\\Halvory.HalvoryApp\\CLSID";

IDispatch* g_pAddInObject = nullptr;

// True when the value was written.
bool WriteString(HKEY root, const char* keyName, const char* valueName, const std::string& value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(root, keyName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                     &disposition) != ERROR_SUCCESS)
    return false;
  LSTATUS written =
      RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

void DeleteKeyIfItOpens(HKEY root, const char* keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  RegCloseKey(key);
  RegDeleteKey(root, keyName);  // refused while the key has subkeys
}

// The loader's own library file.
std::string OwnModuleFile() {
  HMODULE self = halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&OwnModuleFile));
  return halvory::platform::ModuleFileName(self);
}

// Teardown at detach, when the host never destroyed its application.
BOOL DllMain(HINSTANCE, DWORD reason, void*) {
  constexpr DWORD kProcessDetach = 0;
  if (reason == kProcessDetach) {
    if (qmoslApp* app = GetOslApp()) app->OnAppDestroyNotify();
  }
  return TRUE;
}

__attribute__((destructor)) void OstreloDetach() { DllMain(nullptr, 0, nullptr); }

}  // namespace

extern "C" {

OSTRELO_EXPORT HRESULT DllRegisterServer() {
  // Every entry is tried; an installation whose writes failed must hear of it, or the host
  // later finds no add-in and cannot say why.
  bool written = WriteString(HKEY_LOCAL_MACHINE, kAddInKey, "CLSID", kClassId);
  written = WriteString(HKEY_CLASSES_ROOT, kClassKey, "", "Corvane Halvory.") && written;
  // The library's own full path: a path relative to whatever folder the host happens to run in
  // would let a library of that name planted there be loaded instead.
  written = WriteString(HKEY_CLASSES_ROOT, kServerKey, "", OwnModuleFile()) && written;
  written = WriteString(HKEY_LOCAL_MACHINE, kProgIdKey, "", kClassId) && written;
  return written ? S_OK : SELFREG_E_CLASS;
}

OSTRELO_EXPORT HRESULT DllUnregisterServer() {
  DeleteKeyIfItOpens(HKEY_LOCAL_MACHINE, kAddInKey);
  DeleteKeyIfItOpens(HKEY_CLASSES_ROOT, kServerKey);
  DeleteKeyIfItOpens(HKEY_CLASSES_ROOT, kClassKey);
  return S_OK;
}

OSTRELO_EXPORT int GetAddInObject(IDispatch** out) {
  qmcvInterface* object = qmcvInterface::GetInstance();
  if (out) *out = object ? object->GetIDispatch(FALSE) : nullptr;
  return 0;
}

OSTRELO_EXPORT int InitUserDLL3(ICorvane* host) {
  try {
    GetAddInObject(&g_pAddInObject);
    std::vector<char> file(1000, '\0');
    GetModuleFileName(GetModuleHandle("Ostrelo"), file.data(), 999);
    std::string hostVersion = ReadProductVersion(halvory::platform::ModuleFileName(GetModuleHandle(nullptr)));
    std::string ownVersion = ReadProductVersion(file.data());
    (void)CompareProductVersions(hostVersion, ownVersion);  // nothing depends on it

    qmoslApp* app = new qmoslApp;
    SetOslApp(app);
    if (app->Init(host)) {
      CString folder = app->m_strLoaderFolder;
      int cut = std::max(folder.ReverseFind('/'), folder.ReverseFind('\\'));
      CString typeLibrary = folder.Left(cut + 1) + "qmcvHalvory.tlb";
      BSTR paths[1] = {SysAllocStringFrom(typeLibrary.str())};
      VARIANT_BOOL ok = VARIANT_FALSE;
      if (host) host->AddTypeLibraries(1, paths, &ok);
      SysFreeString(paths[0]);
    }
    if (g_pAddInObject) g_pAddInObject->Release();
    g_pAddInObject = nullptr;
    return 0;
  } catch (...) {
    AfxMessageBox("Could not initialize Corvane Halvory.", MB_OK);
    return -1;
  }
}

OSTRELO_EXPORT int ExitUserDLL() {
  bool held = false;
  if (qmcvInterface* object = qmcvInterface::Peek()) held = object->GetRefCount() > 1;
  if (!held) {
    // The bend sequence library last: a macro may hold its object as well, which must not
    // outlive the library.
    for (int index : {kToolParolex, kToolNuvanta, kToolTolvane, kToolWeltham, kToolRavinta, kToolSelvora,
                      kToolDabrino, kToolLumetra, kToolFolquin})
      if (HasToolAutomationObject(index)) {
        held = true;
        break;
      }
  }
  if (!held)
    if (qmcvOptionInterface* options = qmcvOptionInterface::Peek()) held = options->GetRefCount() > 1;
  if (ICommandManager*& manager = OslCommandManager()) {
    manager->Release();
    manager = nullptr;
  }
  return held ? 0 : 1;
}

OSTRELO_EXPORT ICorvane* GetCorvanePtr() {
  qmoslApp* app = GetOslApp();
  return app ? app->GetCorvaneApp() : nullptr;
}

OSTRELO_EXPORT int GetHVRAddinCookie() {
  qmoslApp* app = GetOslApp();
  return app ? int(app->GetAddinCookie()) : 0;
}

}  // extern "C"
