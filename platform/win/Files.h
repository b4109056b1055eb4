// Files, folders, time and the user: the Win32 calls the suite makes, on POSIX.
//
// Paths may be written with backslashes or slashes (see Path.h). Results and last errors are
// those of the Windows calls. A file is read-only when nobody may write it (no write bit in
// its mode); names that start with a dot are hidden.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_DIRECTORY = 267;

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};
using WIN32_FIND_DATAW = WIN32_FIND_DATA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

// The temporary folder with its trailing separator: $TMPDIR, else /tmp/. Returns the length
// without the terminating zero, or, when the buffer is too small, the size needed with it.
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);
// lpTempFileName (MAX_PATH characters) receives folder + up to 3 prefix characters + a hex
// number + ".tmp". With uUnique 0 the file is created, empty and exclusively (O_EXCL), under a
// name no one else holds; otherwise only the name is formed. Returns the number, 0 on failure.
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                     LPSTR lpTempFileName);

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectory(LPCSTR lpPathName);
BOOL DeleteFile(LPCSTR lpFileName);
// The copy is written beside the target and renamed over it, so a failed copy never leaves a
// half-written target; it keeps the source's permissions (and so its read-only state) and
// modification time.
BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
DWORD GetFileAttributes(LPCSTR lpFileName);
// Only FILE_ATTRIBUTE_READONLY has an effect: set, every write bit goes; clear, the owner may
// write again.
BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes);
BOOL PathFileExists(LPCSTR pszPath);

// The C runtime's checks: mode 0 exists, 2 writable (not read-only), 4 readable, 6 both.
// 0 when granted, else -1.
int _access(const char* path, int mode);
// A fresh temporary name (folder dir, or the temporary folder when dir is null or not a
// folder) with the prefix and random characters; nothing is created. free() the result.
char* _tempnam(const char* dir, const char* prefix);

// Entries of one folder whose names match the last part of the pattern (* and ?, compared
// without regard to case, "*.*" matching every name; "." and ".." included as on Windows).
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD dwMilliseconds);

// The login name; *pcbBuffer counts characters with the terminating zero, in and out.
BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer);
DWORD GetCurrentProcessId();

inline DWORD GetTempPathW(DWORD n, LPSTR buffer) { return GetTempPath(n, buffer); }
inline UINT GetTempFileNameW(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
  return GetTempFileName(path, prefix, unique, out);
}
inline BOOL CreateDirectoryW(LPCSTR path, LPSECURITY_ATTRIBUTES sa) {
  return CreateDirectory(path, sa);
}
inline BOOL RemoveDirectoryW(LPCSTR path) { return RemoveDirectory(path); }
inline BOOL DeleteFileW(LPCSTR path) { return DeleteFile(path); }
inline BOOL CopyFileW(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  return CopyFile(from, to, failIfExists);
}
inline BOOL MoveFileW(LPCSTR from, LPCSTR to) { return MoveFile(from, to); }
inline BOOL MoveFileExW(LPCSTR from, LPCSTR to, DWORD flags) { return MoveFileEx(from, to, flags); }
inline DWORD GetFileAttributesW(LPCSTR path) { return GetFileAttributes(path); }
inline BOOL SetFileAttributesW(LPCSTR path, DWORD attributes) {
  return SetFileAttributes(path, attributes);
}
inline BOOL PathFileExistsW(LPCSTR path) { return PathFileExists(path); }
inline int _waccess(const char* path, int mode) { return _access(path, mode); }
inline char* _wtempnam(const char* dir, const char* prefix) { return _tempnam(dir, prefix); }
inline HANDLE FindFirstFileW(LPCSTR pattern, LPWIN32_FIND_DATA data) {
  return FindFirstFile(pattern, data);
}
inline BOOL FindNextFileW(HANDLE h, LPWIN32_FIND_DATA data) { return FindNextFile(h, data); }
inline BOOL GetUserNameW(LPSTR buffer, LPDWORD size) { return GetUserName(buffer, size); }

namespace halvory::platform {
// Tests name the random part of the next temporary names (_tempnam), one name a call, in
// order; when they are used up the names are random again.
void SetTempNamesForTests(std::vector<std::string> names);
}  // namespace halvory::platform
