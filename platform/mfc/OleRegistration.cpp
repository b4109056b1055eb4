// Self-registration of control modules: the registry entries of a type library, a control
// class and a property page class, written as the Windows registration of an ActiveX control
// writes them.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/mfc/COleControl.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace {

using halvory::com::GuidToString;

// Writes the unnamed value of a key, creating the key if needed. A REG_SZ size counts the
// terminator, hence the + 1. The key is closed whether or not the write succeeded.
bool SetDefault(const std::string& key, const std::string& value) {
  HKEY h = nullptr;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  LSTATUS s = RegSetValueEx(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
  RegCloseKey(h);
  return s == ERROR_SUCCESS;
}

// Leaf first; keys already gone count as removed.
void DeleteKeys(const std::vector<std::string>& keys) {
  // The order matters because RegDeleteKey on Windows refuses a key that still has subkeys.
  // Results are ignored, which lets removal run twice or after a partial registration.
  for (const std::string& key : keys) RegDeleteKey(HKEY_CLASSES_ROOT, key.c_str());
}

std::string Version(WORD major, WORD minor) { return std::to_string(major) + "." + std::to_string(minor); }

// The module file: the one given, else this module's own.
bool ModuleFile(LPCTSTR given, std::string& file) {
  // An empty name counts as failure, and callers then return before writing any key.
  file = given ? std::string(given) : AfxModuleFileName();
  return !file.empty();
}

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

// Lists what AfxOleRegisterControlClass adds beyond the server entry, so a key added there belongs
// here too. "MiscStatus\1" stands before "MiscStatus", its parent.
std::vector<std::string> ControlKeys(REFCLSID clsid, const std::string& progId) {
  const std::string cls = ClassKey(clsid);
  std::vector<std::string> keys = {cls + "\\Control",      cls + "\\Insertable", cls + "\\ToolboxBitmap32",
                                   cls + "\\MiscStatus\\1", cls + "\\MiscStatus", cls + "\\TypeLib",
                                   cls + "\\Version"};
  if (!progId.empty()) keys.push_back(progId + "\\Insertable");
  return keys;
}

}  // namespace

// Uses its own address to find the module that contains it, so a control library linked with this
// code names its own file and not the host's executable.
std::string AfxModuleFileName() {
  return halvory::platform::ModuleFileName(
      halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&AfxModuleFileName)));
}

BOOL AfxOleRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LPCTSTR helpString,
                           const std::vector<const halvory::com::InterfaceDescription*>& interfaces,
                           LPCTSTR moduleFile) {
  std::string file;
  if (!ModuleFile(moduleFile, file)) return FALSE;
  const std::string lib = "TypeLib\\" + GuidToString(libid) + "\\" + Version(major, minor);
  // Keeps the slash: "/opt/ctl/a.so" gives "/opt/ctl/". Without a slash, npos + 1 wraps to 0 and
  // the folder is empty.
  const std::string folder = file.substr(0, file.find_last_of('/') + 1);
  // The chain stops at the first failed write; keys already written stay until
  // AfxOleUnregisterTypeLib removes them.
  bool ok = SetDefault(lib, helpString ? helpString : "") && SetDefault(lib + "\\0\\linux64", file) &&
            SetDefault(lib + "\\FLAGS", "0") && SetDefault(lib + "\\HELPDIR", folder);
  for (const halvory::com::InterfaceDescription* i : interfaces) {
    if (!ok || !i) break;
    const std::string key = "Interface\\" + GuidToString(i->iid);
    // Dispatch interfaces are marshalled by the system's automation marshaller.
    ok = SetDefault(key, i->name) && SetDefault(key + "\\ProxyStubClsid32", "{00020420-0000-0000-C000-000000000046}") &&
         SetDefault(key + "\\TypeLib", GuidToString(libid));
  }
  return ok ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID libid, WORD major, WORD minor,
                             const std::vector<const halvory::com::InterfaceDescription*>& interfaces) {
  const std::string top = "TypeLib\\" + GuidToString(libid);
  const std::string lib = top + "\\" + Version(major, minor);
  std::vector<std::string> keys;
  for (const halvory::com::InterfaceDescription* i : interfaces) {
    if (!i) continue;
    const std::string key = "Interface\\" + GuidToString(i->iid);
    // The interface's own key follows its two subkeys, to satisfy the leaf-first order of
    // DeleteKeys.
    keys.insert(keys.end(), {key + "\\TypeLib", key + "\\ProxyStubClsid32", key});
  }
  // The version's key comes before `top`, which is shared by all versions of the library; under
  // the Windows rule `top` stays while another version lies below it.
  keys.insert(keys.end(), {lib + "\\0\\linux64", lib + "\\0", lib + "\\FLAGS", lib + "\\HELPDIR", lib, top});
  DeleteKeys(keys);
  return TRUE;
}

BOOL AfxOleRegisterControlClass(REFCLSID clsid, LPCTSTR progId, LPCTSTR typeName, UINT bitmapId, int regFlags,
                                DWORD miscStatus, REFGUID libid, WORD major, WORD minor, LPCTSTR moduleFile) {
  std::string file;
  if (!ModuleFile(moduleFile, file)) return FALSE;
  const std::string prog = progId ? progId : "";
  const char* threading = (regFlags & afxRegApartmentThreading) ? "Apartment" : "";
  // The basic server entry comes first; if it fails, none of the control's own keys are written.
  if (FAILED(halvory::com::RegisterInprocServer(clsid, prog, typeName ? typeName : "", file, threading))) return FALSE;
  const std::string cls = ClassKey(clsid);
  bool ok = SetDefault(cls + "\\Control", "") &&
            SetDefault(cls + "\\ToolboxBitmap32", file + ", " + std::to_string(bitmapId)) &&
            SetDefault(cls + "\\MiscStatus", "0") && SetDefault(cls + "\\MiscStatus\\1", std::to_string(miscStatus)) &&
            SetDefault(cls + "\\TypeLib", GuidToString(libid)) && SetDefault(cls + "\\Version", Version(major, minor));
  // The mark is written under the class and, if there is a ProgID, under that too; ControlKeys
  // lists both places for removal.
  if (ok && (regFlags & afxRegInsertable)) {
    ok = SetDefault(cls + "\\Insertable", "");
    if (ok && !prog.empty()) ok = SetDefault(prog + "\\Insertable", "");
  }
  return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(REFCLSID clsid, LPCTSTR progId, LPCTSTR typeName, LPCTSTR moduleFile) {
  std::string file;
  if (!ModuleFile(moduleFile, file)) return FALSE;
  return SUCCEEDED(halvory::com::RegisterInprocServer(clsid, progId ? progId : "", typeName ? typeName : "", file))
             ? TRUE
             : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR progId) {
  const std::string prog = progId ? progId : "";
  // The control's subkeys go first, so that they are not in the way when UnregisterInprocServer
  // removes the class. Property pages come through here as well; the control keys they lack do no
  // harm. Only the second step decides the answer.
  DeleteKeys(ControlKeys(clsid, prog));
  return SUCCEEDED(halvory::com::UnregisterInprocServer(clsid, prog)) ? TRUE : FALSE;
}

BOOL COleControlFactory::UpdateRegistry(BOOL bRegister) {
  // Removal uses the same class id and ProgID as registration, which is what makes it find the
  // same keys.
  if (!bRegister) return AfxOleUnregisterClass(m_clsid, GetProgID());
  const Registration& r = m_registration;
  return AfxOleRegisterControlClass(m_clsid, GetProgID(), r.typeName, r.bitmapId, r.regFlags, r.miscStatus, r.libid,
                                    r.major, r.minor);
}

BOOL COlePropertyPageFactory::UpdateRegistry(BOOL bRegister) {
  if (!bRegister) return AfxOleUnregisterClass(m_clsid, GetProgID());
  return AfxOleRegisterPropertyPageClass(m_clsid, GetProgID(), m_typeName.c_str());
}
