/*
 * Serves loads of system libraries by name from a fixed table, using the address of a table record
 * as the module handle. SystemModuleByName gives the handle and SystemModuleProc turns it into an
 * entry, which the caller casts back to its real type before calling. The version setter and the
 * entry share one value per process.
 */
#include "platform/win/SystemModules.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

struct CommonControlsVersion {
  DWORD major = 6;
  DWORD minor = 10;
};

CommonControlsVersion& Version() {
  static CommonControlsVersion version;
  return version;
}

// cbSize must match exactly, or nothing is written. The version is read at each call, so an entry
// fetched earlier reports a later change.
HRESULT CommonControlsGetVersion(DLLVERSIONINFO* info) {
  if (!info || info->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  info->dwMajorVersion = Version().major;
  info->dwMinorVersion = Version().minor;
  info->dwBuildNumber = 0;
  info->dwPlatformID = DLLVER_PLATFORM_WINDOWS;
  return S_OK;
}

// The handle is the address of the library's record: unique, and no dynamic linker's map.
struct SystemModule {
  const char* name;
  const char* procName;
  FARPROC proc;
};

const SystemModule kModules[] = {
    {"comctl32", "DllGetVersion", reinterpret_cast<FARPROC>(&CommonControlsGetVersion)},
};

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Compares addresses and never dereferences the handle, so null or a foreign handle simply finds
// nothing.
const SystemModule* FromHandle(HMODULE module) {
  for (const auto& m : kModules)
    if (reinterpret_cast<HMODULE>(const_cast<SystemModule*>(&m)) == module) return &m;
  return nullptr;
}

}  // namespace

namespace halvory::platform {

void SetCommonControlsVersion(DWORD major, DWORD minor) { Version() = {major, minor}; }
DWORD CommonControlsMajorVersion() { return Version().major; }

HMODULE SystemModuleByName(std::string_view name) {
  std::string lower = Lower(name);
  // "COMCTL32.DLL" becomes "comctl32"; a folder in front stays, so a full path matches nothing.
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0) lower.resize(lower.size() - 4);
  for (const auto& m : kModules)
    if (lower == m.name) return reinterpret_cast<HMODULE>(const_cast<SystemModule*>(&m));
  return nullptr;
}

bool IsSystemModule(HMODULE module) { return FromHandle(module) != nullptr; }

FARPROC SystemModuleProc(HMODULE module, std::string_view name) {
  const SystemModule* m = FromHandle(module);
  // Entry names must match in case, unlike library names.
  return m && name == m->procName ? m->proc : nullptr;
}

}  // namespace halvory::platform
