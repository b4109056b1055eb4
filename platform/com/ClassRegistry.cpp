/*
 * Provides the COM runtime calls that find, create and register classes, on top of the registry
 * and library loading. CoCreateInstance asks CoGetClassObject for a factory; that looks among the
 * class objects registered in this process first and then loads the library the registry names for
 * the class. Registered objects, loaded libraries and the initialisation count sit in one Runtime
 * behind one mutex. The mutex is not recursive, so calls into servers and objects that may come
 * back here are made after it is released. The registration functions write and delete the same
 * keys that the lookups read.
 */
#include "platform/com/ClassRegistry.h"
#include "platform/com/RunningObjects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace {

using halvory::com::GuidToString;
using halvory::com::TryParseGuid;

// One registration made by CoRegisterClassObject. It owns its reference to the object until
// CoRevokeClassObject takes the entry out.
struct ClassObjectEntry {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;  // one reference
  DWORD context;
  DWORD flags;
  // Matters for REGCLS_SINGLEUSE entries, which are passed over once this is set.
  bool used = false;
};

struct Runtime {
  std::mutex mutex;
  std::vector<ClassObjectEntry> classObjects;
  // Starts at 1, since CoRegisterClassObject presets the caller's cookie to 0, meaning none.
  DWORD nextCookie = 1;
  // Server libraries loaded for their classes, each holding one load count.
  std::map<HMODULE, DllCanUnloadNowFunc> libraries;
  int initCount = 0;
};

Runtime& TheRuntime() {
  static Runtime* runtime = new Runtime;  // never destroyed: objects may outlive static teardown
  return *runtime;
}

// The stores Windows merges into HKEY_CLASSES_ROOT, in the order a lookup reads them.
struct ClassesStore {
  HKEY root;
  const char* prefix;
};
constexpr int kStoreCount = 3;
ClassesStore Store(int i) {
  switch (i) {
    case 0: return {HKEY_CLASSES_ROOT, ""};
    case 1: return {HKEY_CURRENT_USER, "Software\\Classes\\"};
    default: return {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\"};
  }
}

// Asks for the size first and then for the data. Values that are not strings count as missing, and
// out keeps its old content on failure. A null valueName reads the key's default value.
bool ReadString(HKEY root, const std::string& subKey, const char* valueName, std::string& out) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  bool ok = false;
  if (RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::string buffer(size, '\0');
    if (size == 0 ||
        RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
            ERROR_SUCCESS) {
      buffer.resize(std::min<std::size_t>(size, buffer.size()));
      // The stored size normally includes the terminator, and a value may also lack one; cutting
      // at the first zero gives the same text in both cases.
      auto zero = buffer.find('\0');
      if (zero != std::string::npos) buffer.resize(zero);
      out = buffer;
      ok = true;
    }
  }
  RegCloseKey(key);
  return ok;
}

// Reads a class key's value through the merged view.
bool ReadClassesString(const std::string& subKey, const char* valueName, std::string& out) {
  // The first store that has the string wins, even if the string is empty, and later stores are
  // not asked.
  for (int i = 0; i < kStoreCount; ++i) {
    ClassesStore s = Store(i);
    if (ReadString(s.root, s.prefix + subKey, valueName, out)) return true;
  }
  return false;
}

bool WriteString(HKEY root, const std::string& subKey, const char* valueName, std::string_view value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                     &key, nullptr) != ERROR_SUCCESS)
    return false;
  // The copy guarantees a terminator, which a string_view does not have; the size written below
  // counts it, so "abc" is stored as 4 bytes.
  std::string data(value);
  bool ok = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// Deletes a key with everything below it; true when it is gone afterwards.
bool DeleteTree(HKEY root, const std::string& subKey) {
  HKEY key = nullptr;
  LSTATUS st = RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &key);
  if (st == ERROR_FILE_NOT_FOUND) return true;
  if (st != ERROR_SUCCESS) return false;
  // The names are collected before anything is deleted, because deleting a subkey during
  // enumeration shifts the indexes and would skip keys. RegDeleteKey refuses a key that still has
  // subkeys, hence children first.
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD len = sizeof name;
    if (RegEnumKeyEx(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, len);
  }
  RegCloseKey(key);
  bool ok = true;
  // The recursive call stands before "&& ok" so that the remaining children are still deleted
  // after one has failed.
  for (const std::string& child : children) ok = DeleteTree(root, subKey + "\\" + child) && ok;
  st = RegDeleteKey(root, subKey.c_str());
  return ok && (st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND);
}

// A ProgID names one key right below the classes root: nothing that could reach elsewhere.
bool IsValidProgId(std::string_view progId) {
  if (progId.empty() || progId.size() > 255) return false;
  // A backslash would lead to a deeper key. The cast keeps characters above 0x7F from turning
  // negative where char is signed and being refused as control characters.
  for (char c : progId)
    if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

std::string ClsidKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

// The caller owns the copy and frees it with CoTaskMemFree; null means that memory ran out.
LPOLESTR CopyToTaskMem(std::string_view text) {
  auto* p = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
  if (!p) return nullptr;
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

// Loads the class's library and asks its DllGetClassObject for the factory. Whatever that call
// answers, the library stays in the table until CoFreeUnusedLibraries lets it go.
HRESULT GetFromLibrary(REFCLSID clsid, REFIID riid, void** ppv) {
  std::string path = halvory::com::InprocServerPath(clsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE module = LoadLibrary(path.c_str());
  if (!module) return CO_E_DLLNOTFOUND;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunc>(GetProcAddress(module, "DllGetClassObject"));
  if (!getClassObject) {
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    // LoadLibrary adds a load count on each call, but the table stands for just one. After three
    // lookups in the same library, two of the counts have been given back and one remains.
    auto [it, inserted] = rt.libraries.try_emplace(module, nullptr);
    if (inserted) {
      it->second = reinterpret_cast<DllCanUnloadNowFunc>(GetProcAddress(module, "DllCanUnloadNow"));
    } else {
      FreeLibrary(module);  // the library keeps the one load count taken when first loaded
    }
  }
  // Called after the lock is released, since the server may use this runtime while it makes its
  // factory.
  return getClassObject(clsid, riid, ppv);
}

// The library is loaded just for this call, and the export's own result is handed back. A library
// without the export gives CO_E_ERRORINDLL.
HRESULT CallServerExport(std::string_view libraryPath, const char* exportName) {
  std::string path(libraryPath);
  HMODULE module = LoadLibrary(path.c_str());
  if (!module) return CO_E_DLLNOTFOUND;
  auto fn = reinterpret_cast<DllRegisterServerFunc>(GetProcAddress(module, exportName));
  HRESULT hr = fn ? fn() : CO_E_ERRORINDLL;
  FreeLibrary(module);
  return hr;
}

}  // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// The count belongs to the whole process, not to a thread, and both arguments are ignored. The
// call that raises it from 0 gets S_OK, later ones S_FALSE, which is also a success code.
HRESULT CoInitializeEx(void*, DWORD) {
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  return rt.initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  // A surplus call is ignored, so the count cannot go negative and spoil the next S_OK.
  if (rt.initCount > 0) --rt.initCount;
}

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

// A request for 0 bytes still allocates one, so a null result can only mean failure.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }

void CoTaskMemFree(void* block) { std::free(block); }

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IUnknown* registered = nullptr;
  {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    for (ClassObjectEntry& e : rt.classObjects) {
      // An entry fits if it shares at least one context bit with the request. A single-use entry
      // serves one request; the next one goes on to a later entry or to the library.
      if (e.clsid == rclsid && (e.context & dwClsContext) && !(e.flags == REGCLS_SINGLEUSE && e.used)) {
        e.used = true;
        registered = e.object;
        // This reference is taken under the lock, because another thread could revoke the entry
        // and release the object before QueryInterface runs below.
        registered->AddRef();
        break;
      }
    }
  }
  if (registered) {
    HRESULT hr = registered->QueryInterface(riid, ppv);
    registered->Release();
    return hr;
  }
  // Only requests that allow an in-process server go on to the registry and its library.
  if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  return GetFromLibrary(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_OF(IClassFactory),
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (!factory) return E_UNEXPECTED;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  // The factory was needed for this one object, which holds its own reference for the caller.
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags,
                              DWORD* lpdwRegister) {
  if (!pUnk || !lpdwRegister) return E_INVALIDARG;
  *lpdwRegister = 0;
  pUnk->AddRef();
  Runtime& rt = TheRuntime();
  std::lock_guard lock(rt.mutex);
  DWORD cookie = rt.nextCookie++;
  // A context of 0 is stored as in-process, since the bit test in CoGetClassObject would never
  // match it.
  rt.classObjects.push_back({cookie, rclsid, pUnk, dwClsContext ? dwClsContext : CLSCTX_INPROC_SERVER, flags});
  *lpdwRegister = cookie;
  return S_OK;
}

// Takes the entry out under the lock and releases the object after it, because a last release may
// run a destructor that calls back into this runtime. A second revoke with the same cookie finds
// nothing and gives CO_E_OBJNOTREG.
HRESULT CoRevokeClassObject(DWORD dwRegister) {
  IUnknown* object = nullptr;
  {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    for (auto it = rt.classObjects.begin(); it != rt.classObjects.end(); ++it) {
      if (it->cookie == dwRegister) {
        object = it->object;
        rt.classObjects.erase(it);
        break;
      }
    }
  }
  if (!object) return CO_E_OBJNOTREG;
  object->Release();
  return S_OK;
}

void CoFreeUnusedLibraries() {
  Runtime& rt = TheRuntime();
  std::vector<std::pair<HMODULE, DllCanUnloadNowFunc>> loaded;
  {
    std::lock_guard lock(rt.mutex);
    loaded.assign(rt.libraries.begin(), rt.libraries.end());
  }
  // Asked without the lock: a server may call back into this runtime while answering.
  for (auto [module, canUnloadNow] : loaded) {
    // A library without DllCanUnloadNow cannot say that it is idle, so it stays loaded.
    if (!canUnloadNow || canUnloadNow() != S_OK) continue;
    bool ours = false;
    {
      std::lock_guard lock(rt.mutex);
      // Two threads may get the same answer from one library; the one whose erase removes the
      // entry frees it, so the single load count is given back once.
      ours = rt.libraries.erase(module) > 0;
    }
    if (ours) FreeLibrary(module);
  }
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  std::string_view progId(lpszProgID);
  // Checked before the name becomes part of a registry path.
  if (!IsValidProgId(progId)) return CO_E_CLASSSTRING;
  // A running object registered under the name answers for it (platform/com/RunningObjects.h).
  CLSID running{};
  if (halvory::com::RunningClassOfProgId(progId, running)) {
    *lpclsid = running;
    return S_OK;
  }
  std::string text;
  if (!ReadClassesString(std::string(progId) + "\\CLSID", nullptr, text)) return CO_E_CLASSSTRING;
  CLSID clsid{};
  if (!TryParseGuid(text, clsid)) return CO_E_CLASSSTRING;
  *lpclsid = clsid;
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (!lplpszProgID) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  std::string progId;
  // An empty ProgID value counts as none.
  if (!ReadClassesString(ClsidKey(clsid) + "\\ProgID", nullptr, progId) || progId.empty())
    return REGDB_E_CLASSNOTREG;
  *lplpszProgID = CopyToTaskMem(progId);
  return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!lpsz || !pclsid) return E_INVALIDARG;
  std::string_view text(lpsz);
  // A leading brace decides that the text is a GUID, and a malformed one fails without being tried
  // as a ProgID. The 38 characters are 32 digits, 4 hyphens and 2 braces. Other text is looked up
  // as a ProgID.
  if (!text.empty() && text.front() == '{') {
    CLSID clsid{};
    if (text.size() != 38 || !TryParseGuid(text, clsid)) return CO_E_CLASSSTRING;
    *pclsid = clsid;
    return S_OK;
  }
  return CLSIDFromProgID(lpsz, pclsid);
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) {
  if (!lpsz || !lpiid) return E_INVALIDARG;
  std::string_view text(lpsz);
  IID iid{};
  if (text.size() != 38 || !TryParseGuid(text, iid)) return E_INVALIDARG;
  *lpiid = iid;
  return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  std::string text = GuidToString(rguid);
  // The count includes the terminator: a text of 38 characters needs a buffer of 39 and returns
  // 39. A buffer that is too small is left untouched and gives 0.
  int needed = static_cast<int>(text.size()) + 1;
  if (!lpsz || cchMax < needed) return 0;
  std::memcpy(lpsz, text.c_str(), text.size() + 1);
  return needed;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  if (!lplpsz) return E_INVALIDARG;
  *lplpsz = CopyToTaskMem(GuidToString(rclsid));
  return *lplpsz ? S_OK : E_OUTOFMEMORY;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

namespace halvory::com {

HRESULT RegisterInprocServer(REFCLSID clsid, std::string_view progId, std::string_view description,
                             std::string_view libraryPath, std::string_view threadingModel) {
  if (!progId.empty() && !IsValidProgId(progId)) return E_INVALIDARG;
  if (libraryPath.empty()) return E_INVALIDARG;
  std::string clsidText = GuidToString(clsid);
  std::string classKey = ClsidKey(clsid);
  // Each write depends on the one before, so the first failure stops the rest; keys already
  // written stay.
  bool ok = WriteString(HKEY_CLASSES_ROOT, classKey, nullptr, description);
  ok = ok && WriteString(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", nullptr, libraryPath);
  if (ok && !threadingModel.empty())
    ok = WriteString(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel", threadingModel);
  if (ok && !progId.empty()) {
    std::string prog(progId);
    ok = WriteString(HKEY_CLASSES_ROOT, classKey + "\\ProgID", nullptr, progId) &&
         WriteString(HKEY_CLASSES_ROOT, prog, nullptr, description) &&
         WriteString(HKEY_CLASSES_ROOT, prog + "\\CLSID", nullptr, clsidText);
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterInprocServer(REFCLSID clsid, std::string_view progId) {
  if (!progId.empty() && !IsValidProgId(progId)) return E_INVALIDARG;
  bool ok = DeleteTree(HKEY_CLASSES_ROOT, ClsidKey(clsid));
  if (!progId.empty()) {
    std::string prog(progId);
    std::string text;
    CLSID registered{};
    // The ProgID is deleted only while it still points to this class. If another class has since
    // been registered under the name, its key is left alone and the result does not suffer.
    if (ReadString(HKEY_CLASSES_ROOT, prog + "\\CLSID", nullptr, text) && TryParseGuid(text, registered) &&
        registered == clsid)
      ok = DeleteTree(HKEY_CLASSES_ROOT, prog) && ok;
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}

// An empty result means that no store names a library; GetFromLibrary turns it into
// REGDB_E_CLASSNOTREG.
std::string InprocServerPath(REFCLSID clsid) {
  std::string path;
  if (!ReadClassesString(ClsidKey(clsid) + "\\InprocServer32", nullptr, path)) return {};
  return path;
}

HRESULT RegisterServer(std::string_view libraryPath) {
  return CallServerExport(libraryPath, "DllRegisterServer");
}

HRESULT UnregisterServer(std::string_view libraryPath) {
  return CallServerExport(libraryPath, "DllUnregisterServer");
}

}  // namespace halvory::com
