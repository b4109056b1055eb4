// Creating objects by class: the COM runtime calls (CoCreateInstance and its kin), ProgID and
// CLSID lookups in the registry, and self-registration of in-process servers.
//
// A class is registered as Windows does it, under HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                  default = description
//   CLSID\{clsid}\InprocServer32   default = the library's path, ThreadingModel = "Apartment"
//   CLSID\{clsid}\ProgID           default = ProgID
//   <ProgID>                       default = description
//   <ProgID>\CLSID                 default = {clsid}
// Lookups read HKEY_CLASSES_ROOT first, then HKEY_LOCAL_MACHINE\SOFTWARE\Classes and
// HKEY_CURRENT_USER\Software\Classes, the stores Windows merges into it.
//
// CoCreateInstance with CLSCTX_INPROC_SERVER finds the class's library, loads it with the
// module layer (LoadLibrary) and calls its exported
//   extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void**);
// A loaded server library stays loaded until CoFreeUnusedLibraries finds its
// DllCanUnloadNow answering S_OK.
//
// The runtime's tables (class objects registered in-process, loaded libraries) belong to the
// copy of this layer linked into each deliverable, like every global of a static platform
// library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/com/ComBase.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                             CLSCTX_REMOTE_SERVER;

constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;

// Signatures of the exports of an in-process server.
using DllGetClassObjectFunc = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFunc = HRESULT (*)();
using DllRegisterServerFunc = HRESULT (*)();
using DllUnregisterServerFunc = HRESULT (*)();

// Nothing to set up here; answered as Windows does for a thread's first and later calls.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();
// Objects here are always running.
HRESULT OleRun(IUnknown* object);

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pServerInfo, REFIID riid,
                         void** ppv);
// Makes a class object (normally an IClassFactory) available to CoGetClassObject and
// CoCreateInstance of this process ahead of the registry; it holds one reference until
// CoRevokeClassObject.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags,
                              DWORD* lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);
void CoFreeUnusedLibraries();

// CO_E_CLASSSTRING when the ProgID is not registered or is not a valid name.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// *lplpszProgID is allocated with CoTaskMemAlloc. REGDB_E_CLASSNOTREG when none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// "{...}" text, or a registered ProgID.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
// "{XXXXXXXX-...}" with its terminating zero into lpsz; the characters written (39), or 0
// when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// Allocated with CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);

namespace halvory::com {

// Writes the keys of an in-process class (see the top of this file). The ProgID may be empty
// (no ProgID keys). E_INVALIDARG for a ProgID that is not a plain name (empty parts, a
// backslash); SELFREG_E_CLASS when the registry refuses a write.
HRESULT RegisterInprocServer(REFCLSID clsid, std::string_view progId, std::string_view description,
                             std::string_view libraryPath, std::string_view threadingModel = "Apartment");
// Removes the keys RegisterInprocServer wrote (the ProgID's only when it names this class).
HRESULT UnregisterInprocServer(REFCLSID clsid, std::string_view progId);

// The library registered for the class (InprocServer32), empty when none.
std::string InprocServerPath(REFCLSID clsid);

// Loads the library and calls its DllRegisterServer / DllUnregisterServer, answering its
// result; CO_E_DLLNOTFOUND when it does not load, CO_E_ERRORINDLL when it lacks the export.
HRESULT RegisterServer(std::string_view libraryPath);
HRESULT UnregisterServer(std::string_view libraryPath);

}  // namespace halvory::com
