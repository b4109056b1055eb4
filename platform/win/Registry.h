// The registry: hierarchical keys holding typed values, kept in one SQLite database per user.
//
// Calls have the shapes and results of their Windows namesakes: each returns ERROR_SUCCESS or a
// system error code; key and value names compare without regard to (ASCII) case; a null or
// empty value name is the key's default value. Names and texts are UTF-8; a REG_SZ value holds
// the bytes the caller passes, normally the text and its terminating zero (strlen + 1 bytes).
//
// The database is $HALVORY_REGISTRY, else $XDG_CONFIG_HOME/halvory/registry.sqlite, else
// ~/.config/halvory/registry.sqlite; the choice is made when a process first reaches the
// registry (and again after ResetRegistryForTests). Several processes may use it at once; each
// write is one transaction. A file that is not a registry database makes every call fail
// (ERROR_BADDB and friends) and is left untouched; RegistryLastError() names the file.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

using REGSAM = DWORD;

// The predefined root keys; always open, closing them does nothing.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights of a key handle.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Options of RegCreateKeyEx; volatile keys are stored like the others.
constexpr DWORD REG_OPTION_RESERVED = 0x0;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
constexpr DWORD REG_OPTION_VOLATILE = 0x1;

// Dispositions reported by RegCreateKeyEx.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPCSTR lpClass, DWORD dwOptions,
                       REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                       PHKEY phkResult, LPDWORD lpdwDisposition);
LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                     PHKEY phkResult);
LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LSTATUS RegCloseKey(HKEY hKey);

LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                      const BYTE* lpData, DWORD cbData);
// Size-then-data: with lpData null, *lpcbData receives the stored size. With a buffer smaller
// than the data, the call fails with ERROR_MORE_DATA, leaves the buffer alone and puts the
// needed size into *lpcbData.
LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                        LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Fails with ERROR_ACCESS_DENIED while the key has subkeys.
LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);

// Subkeys enumerate in name order, values in the order they were first written.
// lpcchName: in, the buffer size in characters including the terminating zero; out, the name's
// length without it. lpClass and lpftLastWriteTime receive an empty class and a zero time.
LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                     LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                     FILETIME* lpftLastWriteTime);
LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                     LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                        LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                        LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        FILETIME* lpftLastWriteTime);

// The wide-character names the suite calls take the same UTF-8 texts.
inline LSTATUS RegCreateKeyExW(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPCSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
  return RegCreateKeyEx(hKey, lpSubKey, Reserved, lpClass, dwOptions, samDesired,
                        lpSecurityAttributes, phkResult, lpdwDisposition);
}
inline LSTATUS RegCreateKeyW(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKey(hKey, lpSubKey, phkResult);
}
inline LSTATUS RegOpenKeyExW(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult) {
  return RegOpenKeyEx(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}
inline LSTATUS RegOpenKeyW(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKey(hKey, lpSubKey, phkResult);
}
inline LSTATUS RegSetValueExW(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
  return RegSetValueEx(hKey, lpValueName, Reserved, dwType, lpData, cbData);
}
inline LSTATUS RegQueryValueExW(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return RegQueryValueEx(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}
inline LSTATUS RegDeleteValueW(HKEY hKey, LPCSTR lpValueName) {
  return RegDeleteValue(hKey, lpValueName);
}
inline LSTATUS RegDeleteKeyW(HKEY hKey, LPCSTR lpSubKey) { return RegDeleteKey(hKey, lpSubKey); }
inline LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                             LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                             FILETIME* lpftLastWriteTime) {
  return RegEnumKeyEx(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                      lpftLastWriteTime);
}
inline LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPSTR lpValueName,
                             LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                             LPBYTE lpData, LPDWORD lpcbData) {
  return RegEnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData,
                      lpcbData);
}

namespace halvory::platform {

// Closes the database connection of every copy of this layer in the process (open key handles stay valid and reconnect on use) so that
// the next registry call reads HALVORY_REGISTRY again; clears RegistryLastError(). A process
// that forks without exec calls it before fork(): a child forked while the database was open
// is refused the registry (ERROR_CANTOPEN) for its whole life, because SQLite's lock state
// cannot be shared across fork().
void ResetRegistryForTests();

// The database file this process uses (resolved now when it has not been yet).
std::string RegistryPath();

// Text of the last database failure (naming the file), empty when the latest call that
// reached the database met none.
std::string RegistryLastError();

// Why the registry database cannot be used (naming the file and the cause), empty when it can:
// opens it when it is not open yet. Callers show it where a lookup failed, so that a damaged
// registry does not read as a missing entry.
std::string RegistryOpenError();

}  // namespace halvory::platform
