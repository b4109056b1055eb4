// Modules: the project's shared libraries, loaded with the dynamic linker.
//
// A module name of the suite's home platform maps to the shared library of that deliverable:
// "Tolvane.dll" (any case of the extension, or no extension at all) names "libTolvane.so"
// in the same folder, a control "Ketrova.ocx" names "libKetrova.ocx.so", so that a control
// and a library of one name are two files; a name that ends in ".so" (or has ".so." in it)
// is loaded as it is. A name without a folder is looked for in the folder of the main
// program, then in the folder of the calling module, then where the dynamic linker looks.
//
// The system's own libraries without a file here ("comctl32.dll") answer a handle of
// SystemModules.h instead.
//
// An HMODULE is the dynamic linker's own handle, so it means the same module in every
// deliverable (each links its own copy of this layer). GetModuleHandle(nullptr) is the main
// program. Loading the same library twice gives the same handle and needs two FreeLibrary.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

// Null on failure; GetLastError() is ERROR_MOD_NOT_FOUND (no such file) or
// ERROR_BAD_EXE_FORMAT (the file did not load), and ModuleLastError() tells why.
HMODULE LoadLibrary(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// The module only when it is already loaded; takes no reference.
HMODULE GetModuleHandle(LPCSTR lpModuleName);
// The module's full path; nSize counts the terminating zero. A path that does not fit is
// truncated (still terminated), the result is nSize and the last error
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

inline HMODULE LoadLibraryW(LPCSTR lpLibFileName) { return LoadLibrary(lpLibFileName); }
inline HMODULE GetModuleHandleW(LPCSTR lpModuleName) { return GetModuleHandle(lpModuleName); }
inline DWORD GetModuleFileNameW(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  return GetModuleFileName(hModule, lpFilename, nSize);
}

namespace halvory::platform {

// The module holding this address (code or data), null when none does. A deliverable finds
// itself with ModuleOfAddress(reinterpret_cast<const void*>(&SomeFunctionOfIt)).
HMODULE ModuleOfAddress(const void* address);

// GetModuleFileName as a string; empty for an unknown module.
std::string ModuleFileName(HMODULE module);

// The folder of the module's file, ending with '/'.
std::string ModuleFolder(HMODULE module);

// The shared library file a module name maps to (folder kept, no search).
std::string SharedLibraryName(std::string_view moduleName);

// Why the calling thread's last LoadLibrary or GetProcAddress failed.
std::string ModuleLastError();

}  // namespace halvory::platform
