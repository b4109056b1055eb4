// Files, folders, time and the user: the Win32 calls the suite makes, on POSIX.
//
// Paths may be written with backslashes or slashes (see Path.h). Results and last errors are
// those of the Windows calls. A file is read-only when nobody may write it (no write bit in
// its mode); names that start with a dot are hidden. A symbolic link carries
// FILE_ATTRIBUTE_REPARSE_POINT besides the attributes of what it points to (a dangling link has
// that attribute alone).
//
// Every file request enters the request log under its Windows name ("CreateFile",
// "DeleteFile", ...; see RequestLog.h); a failure injected for it makes the call fail with the
// injected code as its last error (the code of a Win32 HRESULT, else ERROR_GEN_FAILURE).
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
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
constexpr DWORD SYMBOLIC_LINK_FLAG_DIRECTORY = 0x1;

constexpr LONG ERROR_HANDLE_EOF = 38;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_NEGATIVE_SEEK = 131;
constexpr LONG ERROR_DIRECTORY = 267;
constexpr LONG ERROR_CANT_ACCESS_FILE = 1920;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
struct OVERLAPPED;  // only synchronous requests: always null
using LPOVERLAPPED = OVERLAPPED*;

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
// A link named lpSymlinkFileName whose text is lpTargetFileName, taken as it stands (a relative
// text names a path from the link's folder). dwFlags (SYMBOLIC_LINK_FLAG_DIRECTORY for a
// folder) does not matter here. Fails with ERROR_ALREADY_EXISTS when the name is taken.
BOOL CreateSymbolicLink(LPCSTR lpSymlinkFileName, LPCSTR lpTargetFileName, DWORD dwFlags);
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

// Files opened for reading and writing. The share mode is accepted and not enforced (POSIX has
// no mandatory sharing). CREATE_ALWAYS and OPEN_ALWAYS leave ERROR_ALREADY_EXISTS as the last
// error when the file was there. A folder is not opened (ERROR_ACCESS_DENIED), nor is a
// read-only file for writing. FILE_FLAG_OPEN_REPARSE_POINT does not follow a link in the last
// place of the path: such a link is refused with ERROR_CANT_ACCESS_FILE. Opening never waits on
// a pipe or device (GetFileType tells them apart). Only synchronous requests (no overlapped).
HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                  DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reads up to the count; at the end of the file TRUE with 0 bytes read.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
// Writes all of the bytes or fails (ERROR_DISK_FULL when the disk is).
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
// The low 32 bits of the size, the high ones in *lpFileSizeHigh when asked; INVALID_FILE_SIZE
// on failure.
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
DWORD GetFileType(HANDLE hFile);
// Closes a handle CreateFile returned. The handle is gone even when the request fails.
BOOL CloseHandle(HANDLE hObject);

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
inline HANDLE CreateFileW(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                          DWORD disposition, DWORD flags, HANDLE templateFile) {
  return CreateFile(name, access, share, sa, disposition, flags, templateFile);
}
inline BOOL GetUserNameW(LPSTR buffer, LPDWORD size) { return GetUserName(buffer, size); }

namespace halvory::platform {
// What the Windows temporary folder gives by being the user's own: a folder only the current
// user may enter, made exclusively (it fails with ERROR_ALREADY_EXISTS when anything holds the
// name). Enters the request log as "CreateDirectory".
BOOL CreatePrivateDirectory(LPCSTR path);
// Whether path names a real folder (not a link) owned by the current user: what the owner in a
// folder's security descriptor tells on Windows. Enters the log as "GetNamedSecurityInfo".
bool IsOwnDirectory(LPCSTR path);
// Makes a file readable and writable by its owner alone: what a security descriptor granting
// only the owner does on Windows. Enters the log as "SetNamedSecurityInfo".
BOOL RestrictToOwner(LPCSTR path);
// A folder, and not a link to one, by its attributes.
inline bool IsRealFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
// A file (anything but a folder), and not a link, by its attributes.
inline bool IsRealFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}
// The entries of a real folder (FindFirstFile on folder/*, without "." and ".."), in the byte
// order of their names so that walks are repeatable; none when folder is a link or no folder.
std::vector<WIN32_FIND_DATA> FolderEntries(const std::string& folder);

// A new private folder with the prefix and unpredictable characters, in folder (or the
// temporary folder when folder is null or not a folder); its path, or empty on failure.
std::string CreateTempDirectory(LPCSTR folder, LPCSTR prefix);

// Tests name the random part of the next temporary names (_tempnam), one name a call, in
// order; when they are used up the names are random again.
void SetTempNamesForTests(std::vector<std::string> names);
}  // namespace halvory::platform
