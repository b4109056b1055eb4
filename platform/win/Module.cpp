/*
 * Module handles, symbol lookup and module paths in Win32 form, built on the dlopen family. A
 * handle is the object's link_map pointer, so dlopen, dladdr1 and a walk of the linker's chain
 * give the same value for one library. LoadLibrary and GetModuleHandle ask the system modules
 * first, then map the name with SharedLibraryName and try the paths from Candidates in order.
 * Those two calls must be entered directly, because their return address tells which module is
 * asking.
 */
#include "platform/win/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/win/Path.h"
#include "platform/win/SystemModules.h"

namespace fs = std::filesystem;

namespace {

// Kept per thread, like the last error. Success does not clear it, so it is meaningful only right
// after a failed LoadLibrary or GetProcAddress; the other calls leave it untouched.
thread_local std::string t_moduleError;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  auto tail = text.substr(text.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

bool IsSharedObjectName(std::string_view file) {
  return EndsWithNoCase(file, ".so") || file.find(".so.") != std::string_view::npos;
}

std::string ExecutablePath() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// glibc's dlopen handle is the object's link_map; a handle is valid while its map is in the
// dynamic linker's chain of loaded objects.
bool IsLoaded(HMODULE h) {
  if (!h) return false;
  // The handle is only compared, not dereferenced, so a stale or foreign value can be tested here
  // before dlclose, dlsym or a link_map read touches it.
  for (link_map* m = _r_debug.r_map; m; m = m->l_next)
    if (reinterpret_cast<HMODULE>(m) == h) return true;
  return false;
}

HMODULE MainModule() { return reinterpret_cast<HMODULE>(dlopen(nullptr, RTLD_LAZY)); }

// Keeps a trailing slash so that a file name can be appended: "/opt/app/run" gives "/opt/app/", a
// bare name gives an empty string.
std::string FolderOf(const std::string& path) {
  auto folder = fs::path(path).parent_path().string();
  return folder.empty() ? std::string() : folder + "/";
}

// Where a module name may be found, in search order.
std::vector<std::string> Candidates(std::string_view name, const void* caller) {
  std::string mapped = halvory::platform::SharedLibraryName(name);
  // A name with a folder is looked for there alone. A bare "Tool.dll" is tried as libTool.so
  // beside the executable, then beside the calling module, then wherever the linker looks.
  if (mapped.find('/') != std::string::npos) return {mapped};
  std::vector<std::string> out;
  if (auto exe = ExecutablePath(); !exe.empty()) out.push_back(FolderOf(exe) + mapped);
  if (HMODULE self = halvory::platform::ModuleOfAddress(caller)) {
    auto folder = halvory::platform::ModuleFolder(self);
    if (!folder.empty()) out.push_back(folder + mapped);
  }
  out.push_back(mapped);  // the dynamic linker's own search
  return out;
}

HMODULE FindLoaded(std::string_view name, const void* caller) {
  for (const auto& candidate : Candidates(name, caller)) {
    if (candidate.find('/') != std::string::npos) {
      std::error_code ec;
      if (!fs::exists(candidate, ec)) continue;
    }
    if (void* h = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      // The library stays loaded through its other references, so GetModuleHandle hands out a
      // handle the caller does not own.
      dlclose(h);  // NOLOAD still counts a reference
      return reinterpret_cast<HMODULE>(h);
    }
  }
  // A library the program was linked with, found by its file name alone.
  std::string file = fs::path(halvory::platform::SharedLibraryName(name)).filename().string();
  for (link_map* m = _r_debug.r_map; m; m = m->l_next) {
    if (m->l_name && *m->l_name && fs::path(m->l_name).filename() == file)
      return reinterpret_cast<HMODULE>(m);
  }
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(LPCSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    t_moduleError = "no module name";
    return nullptr;
  }
  if (HMODULE system = halvory::platform::SystemModuleByName(lpLibFileName)) return system;
  const void* caller = __builtin_return_address(0);
  std::string failures;
  bool foundFile = false;
  for (const auto& candidate : Candidates(lpLibFileName, caller)) {
    bool bare = candidate.find('/') == std::string::npos;
    if (!bare) {
      std::error_code ec;
      if (!fs::is_regular_file(candidate, ec)) continue;
      foundFile = true;
    }
    // Imports are bound at once, as a Windows loader would: a library missing one fails here.
    if (void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return static_cast<HMODULE>(h);
    const char* why = dlerror();
    // An error from a file that exists replaces earlier text, while the linker's answer for the
    // bare name is kept only if there is none. Otherwise its plain "not found" would hide, say,
    // the missing symbol that stopped the copy beside the executable.
    if (!bare || failures.empty()) failures = why ? why : candidate;
    // For a bare name the linker's message is the only hint that it found something it could not
    // load; this picks the last error below.
    if (bare && why && !std::strstr(why, "No such file")) foundFile = true;
  }
  t_moduleError = failures.empty() ? std::string("module not found: ") + lpLibFileName
                                   : failures;
  SetLastError(foundFile ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule) {
  // System modules are not dlopen handles and must not reach dlclose; releasing one succeeds
  // without effect.
  if (halvory::platform::IsSystemModule(hLibModule)) return TRUE;
  if (!IsLoaded(hLibModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (dlclose(hLibModule) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if (halvory::platform::IsSystemModule(hModule)) {
    FARPROC proc = lpProcName ? halvory::platform::SystemModuleProc(hModule, lpProcName) : nullptr;
    if (!proc) {
      t_moduleError = std::string("symbol not found: ") + (lpProcName ? lpProcName : "");
      SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return proc;
  }
  // Null stands for the main program, whose dlsym search also covers the libraries loaded at
  // startup. Those from LoadLibrary are RTLD_LOCAL and need their own handle.
  if (!hModule) hModule = MainModule();
  if (!IsLoaded(hModule) || !lpProcName) {
    SetLastError(ERROR_INVALID_HANDLE);
    t_moduleError = "not a loaded module";
    return nullptr;
  }
  // Drops any older error, so that the text read after dlsym belongs to this lookup.
  dlerror();
  void* sym = dlsym(hModule, lpProcName);
  if (!sym) {
    const char* why = dlerror();
    t_moduleError = why ? why : std::string("symbol not found: ") + lpProcName;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandle(LPCSTR lpModuleName) {
  if (!lpModuleName) return MainModule();
  if (HMODULE system = halvory::platform::SystemModuleByName(lpModuleName)) return system;
  HMODULE h = FindLoaded(lpModuleName, __builtin_return_address(0));
  if (!h) SetLastError(ERROR_MOD_NOT_FOUND);
  return h;
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path = halvory::platform::ModuleFileName(hModule ? hModule : MainModule());
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A cut path returns nSize, a whole one less than nSize: 20 characters with nSize 10 store 9 and
  // a zero and return 10; with nSize 21 they fit and return 20.
  if (path.size() + 1 > nSize) {
    std::memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

namespace halvory::platform {

HMODULE ModuleOfAddress(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
      !map)
    return nullptr;
  return reinterpret_cast<HMODULE>(map);
}

std::string ModuleFileName(HMODULE module) {
  if (!IsLoaded(module)) return {};
  auto* map = reinterpret_cast<link_map*>(module);
  // The main program's map carries an empty name, so its path comes from /proc instead.
  if (!map->l_name || !*map->l_name) return ExecutablePath();
  std::error_code ec;
  auto abs = fs::absolute(map->l_name, ec);
  return ec ? std::string(map->l_name) : abs.lexically_normal().string();
}

std::string ModuleFolder(HMODULE module) { return FolderOf(ModuleFileName(module)); }

// "Grid" and "Grid.dll" become "libGrid.so", "Grid.ocx" becomes "libGrid.ocx.so", and
// "bin/Grid.dll" becomes "bin/libGrid.so". Names such as "libz.so.1" or "data.bin" keep their file
// name.
std::string SharedLibraryName(std::string_view moduleName) {
  std::string native = NativePath(moduleName);
  fs::path p(native);
  std::string file = p.filename().string();
  if (IsSharedObjectName(file)) return native;
  std::string ext = p.extension().string();
  std::string stem = p.stem().string();
  bool mapped = ext.empty() || EndsWithNoCase(ext, ".dll") || EndsWithNoCase(ext, ".ocx");
  if (!mapped) return native;
  // A control ("X.ocx") is a file of its own beside a library of the same name ("X.dll"), as
  // it is where the extension tells them apart.
  std::string lib = "lib" + stem + (EndsWithNoCase(ext, ".ocx") ? ".ocx.so" : ".so");
  return p.has_parent_path() ? (p.parent_path() / lib).string() : lib;
}

std::string ModuleLastError() { return t_moduleError; }

}  // namespace halvory::platform
