// The system's own libraries that the suite loads by name but that have no file here. A load
// of such a name answers a handle of this layer (never a dynamic linker's handle) whose
// entries are the few the suite calls. The common-controls library "comctl32.dll" is one: its
// DllGetVersion answers the version set here (6.10 unless a test sets another).
#pragma once

#include <string_view>

#include "platform/com/ComBase.h"
#include "platform/win/WinTypes.h"

struct DLLVERSIONINFO {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
};
constexpr DWORD DLLVER_PLATFORM_WINDOWS = 1;
using DLLGETVERSIONPROC = HRESULT (*)(DLLVERSIONINFO*);

namespace halvory::platform {

// The version the common-controls library reports.
void SetCommonControlsVersion(DWORD major, DWORD minor);
DWORD CommonControlsMajorVersion();

// The handle of a system library by its name (any case, with or without ".dll"); null for a
// name that is none.
HMODULE SystemModuleByName(std::string_view name);
bool IsSystemModule(HMODULE module);
// An entry of a system library; null when it has none of that name.
FARPROC SystemModuleProc(HMODULE module, std::string_view name);

}  // namespace halvory::platform
