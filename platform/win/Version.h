// Version information of the project's programs and libraries.
//
// Every program and library that links this layer carries the build's version (the CMake
// cache variable HALVORY_PRODUCT_VERSION, "2020.1.0.0" unless set otherwise), which
// GetFileVersionInfo finds in its file. The version block answers VerQueryValue for "\",
// "\VarFileInfo\Translation" (US English, Unicode: 0x0409, 0x04B0) and
// "\StringFileInfo\040904b0\<name>" for ProductVersion, FileVersion, ProductName and
// CompanyName. A file without the build's version has no version information.
#pragma once

#include <optional>
#include <string>

#include "platform/win/WinTypes.h"

using PUINT = UINT*;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;  // major << 16 | minor
  DWORD dwFileVersionLS;  // build << 16 | revision
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// The size of the file's version block; 0 when it has none (last error
// ERROR_RESOURCE_TYPE_NOT_FOUND) or cannot be read. *lpdwHandle is set to 0.
DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// *lplpBuffer points into pBlock; *puLen is the size in bytes (for texts, the characters with
// the terminating zero).
BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);

inline DWORD GetFileVersionInfoSizeW(LPCSTR file, LPDWORD handle) {
  return GetFileVersionInfoSize(file, handle);
}
inline BOOL GetFileVersionInfoW(LPCSTR file, DWORD handle, DWORD len, LPVOID data) {
  return GetFileVersionInfo(file, handle, len, data);
}
inline BOOL VerQueryValueW(LPCVOID block, LPCSTR sub, LPVOID* buffer, PUINT len) {
  return VerQueryValue(block, sub, buffer, len);
}

namespace halvory::platform {

struct ModuleVersion {
  unsigned major = 0, minor = 0, build = 0, revision = 0;
  std::string Text() const;  // "2020.1.0.0"
  bool operator==(const ModuleVersion&) const = default;
};

// The version this build gives its files.
ModuleVersion BuildVersion();

// The version carried by the file at path (a module name such as "Tolvane.dll" maps as for
// LoadLibrary when no file of that name exists); nothing when it carries none.
std::optional<ModuleVersion> GetModuleVersion(const std::string& path);

}  // namespace halvory::platform
