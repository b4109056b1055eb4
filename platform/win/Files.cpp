/*
 * Carries out Windows file, search, time and handle calls with POSIX system calls, and answers as
 * Windows does: FALSE, zero or an invalid value, with the reason in the last error. Paths go
 * through NativePath, and most calls enter the request log before doing any work, so that a test
 * can make them fail. Search handles and file handles are pointers held in two mutex-guarded sets,
 * and a handle is followed only while its set holds it. The whole-file helpers at the end are
 * built from these calls and rely on the last error they leave.
 */
#include "platform/win/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/win/FileWrites.h"
#include "platform/win/Path.h"
#include "platform/win/RequestLog.h"

using halvory::platform::NativePath;

namespace {

// Seconds between 1 January 1601 and 1 January 1970.
constexpr std::int64_t kEpochDifference = 11644473600LL;
// A FILETIME tick is 100 nanoseconds.
constexpr std::int64_t kTicksPerSecond = 10000000LL;

// ENOENT becomes "file not found" here; callers for which it can only mean a missing parent folder
// turn it into ERROR_PATH_NOT_FOUND themselves. Likewise EEXIST becomes ERROR_ALREADY_EXISTS, and
// CopyFile and CreateFile answer ERROR_FILE_EXISTS on their own.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Must directly follow the call that failed: a close or unlink in between may overwrite errno. The
// FALSE also serves as the 0 of functions that return a number.
BOOL FailErrno() {
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Enters a file request in the request log; true when a failure was injected for it, which is
// then the last error.
bool Refused(const char* name) {
  const HRESULT hr = halvory::platform::requestlog::Enter(name).hr;
  if (!FAILED(hr)) return false;
  const auto code = static_cast<std::uint32_t>(hr);
  // An HRESULT of the form 0x8007xxxx carries a Win32 code in its low 16 bits: 0x80070005 leaves
  // 5, ERROR_ACCESS_DENIED. A failure of another form has no such code and becomes
  // ERROR_GEN_FAILURE.
  SetLastError((code & 0xFFFF0000u) == 0x80070000u ? code & 0xFFFFu : ERROR_GEN_FAILURE);
  return true;
}

// Read-only means that nobody has a write bit: 0444 is, 0644 is not. Whether this process may
// write is not asked.
bool IsReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// A null path becomes an empty one, which the system calls answer with ENOENT.
std::string Native(LPCSTR path) { return path ? NativePath(path) : std::string(); }

std::string BaseName(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

// "/x" gives "/", "a/x" gives "a" and a bare "x" gives ".", so that a sibling name can be built by
// adding a slash and a name.
std::string ParentFolder(const std::string& path) {
  auto pos = path.find_last_of('/');
  if (pos == std::string::npos) return ".";
  return pos == 0 ? "/" : path.substr(0, pos);
}

// A random text from a generator seeded by the system's entropy, for names others must not
// guess.
std::string RandomText(std::size_t length) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // One generator for each thread, so that no lock is needed.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  // The bounds are inclusive and sizeof counts the terminating zero: 62 characters make 63 bytes,
  // and the last index is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string s(length, ' ');
  for (auto& c : s) c = kChars[pick(rng)];
  return s;
}

// Names that _tempnam tries before any random one, in order. No lock guards the list, so it must
// not change while another thread makes temporary names.
std::vector<std::string> g_tempNamesForTests;

// Each preset name is used up by one attempt, taken or not; when the list is empty, random names
// follow. A test can thus force a collision and see the next attempt.
std::string NextTempNamePart() {
  if (g_tempNamesForTests.empty()) return RandomText(10);
  std::string part = g_tempNamesForTests.front();
  g_tempNamesForTests.erase(g_tempNamesForTests.begin());
  return part;
}

// Shifts the Unix time to the 1601 epoch and counts in ticks: 1 January 1970 gives 11644473600 *
// 10000000 = 116444736000000000.
FILETIME ToFileTime(const timespec& ts) {
  std::int64_t ticks = (static_cast<std::int64_t>(ts.tv_sec) + kEpochDifference) * kTicksPerSecond +
                       ts.tv_nsec / 100;
  // A time before 1601 would be negative and turn into a huge unsigned number; it becomes zero
  // instead.
  if (ticks < 0) ticks = 0;
  auto u = static_cast<std::uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

// The tm fields count years from 1900 and months from 0: March 2024 arrives as 124 and 2 and
// leaves as 2024 and 3.
SYSTEMTIME ToSystemTime(const std::tm& tm, long nanoseconds) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  // A tm may hold second 60 for a leap second, which SystemTimeToFileTime would refuse.
  st.wSecond = static_cast<WORD>(std::min(tm.tm_sec, 59));
  st.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
  return st;
}

// FILE_ATTRIBUTE_NORMAL is given only when no other bit is set, so a caller that adds a bit must
// take it out first, as AttributesAt does.
DWORD AttributesOf(const std::string& name, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (IsReadOnlyMode(st.st_mode)) a |= FILE_ATTRIBUTE_READONLY;
  // Hidden goes by the leading dot of the name; "." and ".." are left out, as they stand for
  // folders and not for hidden entries.
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

// std::tolower is undefined for negative values, which a plain char above 127 can be, hence the
// cast to unsigned char.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Windows wildcard match, without regard to case.
bool Matches(const char* pattern, const char* name) {
  while (*pattern) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      // A star at the end takes whatever is left of the name, even nothing.
      if (!*pattern) return true;
      // Lets the star take ever more of the name and tries the rest of the pattern at each place:
      // "a*c" against "abcbc" fails at the first "c", where "bc" is left over, and succeeds at the
      // last.
      for (const char* n = name; *n; ++n)
        if (Matches(pattern, n)) return true;
      return Matches(pattern, name + std::strlen(name));
    }
    // A question mark needs a character too: "a?" does not match "a".
    if (!*name) return false;
    if (*pattern != '?' && Lower(*pattern) != Lower(*name)) return false;
    ++pattern;
    ++name;
  }
  return !*name;
}

// The results of one search, collected in full by FindFirstFile; later changes to the folder do
// not show in them.
struct FindState {
  std::vector<WIN32_FIND_DATA> entries;
  // Index of the entry the next FindNextFile delivers.
  std::size_t next = 0;
};

// Guards the set and also the states in it: FindNextFile holds it while it reads and advances one,
// so that FindClose can't delete the state meanwhile.
std::mutex g_findMutex;
std::unordered_set<FindState*>& FindStates() {
  // Allocated and not freed, so that the set still exists for code that runs while static objects
  // are destroyed.
  static auto* states = new std::unordered_set<FindState*>;
  return *states;
}

// The attributes of what is at path (named name), and its status in st: a link's target's,
// with FILE_ATTRIBUTE_REPARSE_POINT added (a dangling link has that alone). False, with errno,
// when nothing is there.
bool AttributesAt(const std::string& path, const std::string& name, struct stat& st, DWORD& attributes) {
  // Looks at the entry itself first; stat alone could not tell a link from its target, nor a
  // dangling link from nothing.
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISLNK(st.st_mode)) {
    attributes = AttributesOf(name, st);
    return true;
  }
  struct stat target {};
  // When the target can't be reached, st keeps the status of the link itself, so its times and
  // size are the link's.
  const bool dangling = stat(path.c_str(), &target) != 0;
  if (!dangling) st = target;
  // The name is the link's, so hidden goes by the link while read-only and folder go by the
  // target. FILE_ATTRIBUTE_NORMAL is removed because the reparse bit is about to join.
  attributes = dangling ? 0 : AttributesOf(name, st) & ~FILE_ATTRIBUTE_NORMAL;
  attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return true;
}

// False means that the entry is to be left out: its name does not fit, or it vanished after the
// folder was read.
bool FillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATA& fd) {
  if (name.size() >= MAX_PATH) return false;
  struct stat st {};
  DWORD attributes = 0;
  if (!AttributesAt(folder + "/" + name, name, st, attributes)) return false;
  fd = WIN32_FIND_DATA{};
  fd.dwFileAttributes = attributes;
  // POSIX status change time stands in for a creation time, so a change of mode or a rename may
  // move it.
  fd.ftCreationTime = ToFileTime(st.st_ctim);
  fd.ftLastAccessTime = ToFileTime(st.st_atim);
  fd.ftLastWriteTime = ToFileTime(st.st_mtim);
  // Folders keep size zero. A file of 5 GiB, 0x140000000 bytes, gives 1 as the high part and
  // 0x40000000 as the low part.
  if (!S_ISDIR(st.st_mode)) {
    auto size = static_cast<std::uint64_t>(st.st_size);
    fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  std::memcpy(fd.cFileName, name.c_str(), name.size() + 1);
  return true;
}

// Copies the bytes of an open file into another.
bool CopyBytes(int from, int to) {
  char buf[1 << 16];
  while (true) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      // A signal interrupted the call before any byte was moved; asking again loses nothing.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take less than it was given: with 65536 bytes read and 40000 written, the next
    // round writes the remaining 25536. On failure errno is left for the caller.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

// Answers the length without the terminating zero when the text was copied, and the size needed
// with it when it was not. "/tmp/" gives 5 for a buffer of 6, but 6 for a buffer of 5. A caller
// must therefore treat an answer not below its buffer size as "nothing written".
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
  if (Refused("GetTempPath")) return 0;
  std::string folder = "/tmp/";
  if (const char* env = std::getenv("TMPDIR"); env && *env) {
    folder = env;
    if (folder.back() != '/') folder += '/';
  }
  if (!lpBuffer || folder.size() + 1 > nBufferLength) return static_cast<DWORD>(folder.size() + 1);
  std::memcpy(lpBuffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

// With a nonzero uUnique it only forms the name from the low 16 bits and touches no file. With
// zero it looks for a free number, creates an empty file of that name and returns the number.
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                     LPSTR lpTempFileName) {
  if (Refused("GetTempFileName")) return 0;
  if (!lpPathName || !lpTempFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string folder = Native(lpPathName);
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : std::string();
  auto nameFor = [&](unsigned n) {
    // Room enough, as the numbers stop at 0xFFFF: four digits and the zero.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", n);
    return folder + prefix + hex + ".tmp";
  };
  // The caller's buffer has no size parameter and must hold MAX_PATH characters.
  auto deliver = [&](const std::string& name) {
    if (name.size() >= MAX_PATH) return false;
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return true;
  };

  if (uUnique != 0) {
    uUnique &= 0xFFFF;
    if (!deliver(nameFor(uUnique))) return Fail(ERROR_BUFFER_OVERFLOW);
    return uUnique;
  }
  // Tested with the longest possible name before anything is created. Any name formed below then
  // fits, which is why the result of deliver is not looked at there.
  if (nameFor(0xFFFF).size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
  // Start at a random number so that concurrent callers rarely collide, and create the file
  // exclusively so that a name is never handed out twice.
  thread_local std::mt19937 rng{std::random_device{}()};
  unsigned start = std::uniform_int_distribution<unsigned>(1, 0xFFFF)(rng);
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    // Runs through 1 to 0xFFFF and wraps round: a start of 0xFFFF gives 65534 % 65535 + 1 = 65535,
    // then 65535 % 65535 + 1 = 1. Zero is left out because it is the answer for failure.
    unsigned n = (start + i - 1) % 0xFFFF + 1;
    std::string name = nameFor(n);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      close(fd);
      deliver(name);
      return n;
    }
    // Only a taken name is worth another number; a missing folder or a refused access would fail
    // the same way each time.
    if (errno != EEXIST) return FailErrno();
  }
  return Fail(ERROR_FILE_EXISTS);
}

// The security attributes are ignored; the mode is 0777 less the process's umask.
BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  if (Refused("CreateDirectory")) return FALSE;
  if (!lpPathName || !*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  if (mkdir(Native(lpPathName).c_str(), 0777) != 0) {
    // mkdir reports ENOENT when a folder above the new one is missing.
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR lpPathName) {
  if (Refused("RemoveDirectory")) return FALSE;
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
  std::string path = Native(lpPathName);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return FailErrno();
  // lstat does not follow links, so a link to a folder ends here and is not removed.
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // rmdir goes by the permissions of the parent folder and would remove a read-only folder, so the
  // refusal is made here.
  if (IsReadOnlyMode(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (rmdir(path.c_str()) != 0) return FailErrno();
  return TRUE;
}

// Removes the name itself: for a link that is the link, and its target stays.
BOOL DeleteFile(LPCSTR lpFileName) {
  if (Refused("DeleteFile")) return FALSE;
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string path = Native(lpFileName);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return FailErrno();
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // unlink does not look at the file's own mode, so read-only files are refused by hand. The mode
  // of a link says nothing about its target and is passed over.
  if (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(path.c_str()) != 0) return FailErrno();
  return TRUE;
}

// The flags are ignored and the target need not exist. A relative target is resolved from the
// folder of the link, not from the current one.
BOOL CreateSymbolicLink(LPCSTR lpSymlinkFileName, LPCSTR lpTargetFileName, DWORD) {
  if (Refused("CreateSymbolicLink")) return FALSE;
  if (!lpSymlinkFileName || !*lpSymlinkFileName || !lpTargetFileName || !*lpTargetFileName)
    return Fail(ERROR_INVALID_PARAMETER);
  if (symlink(Native(lpTargetFileName).c_str(), Native(lpSymlinkFileName).c_str()) != 0) return FailErrno();
  return TRUE;
}

// Copies into a hidden sibling file and only then gives it the final name, so that a reader of the
// target finds the old file or the whole new one, and a failed copy leaves the target as it was.
BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  if (Refused("CopyFile")) return FALSE;
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = Native(lpExistingFileName);
  std::string to = Native(lpNewFileName);
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailErrno();
  struct stat src {};
  if (fstat(in, &src) != 0 || S_ISDIR(src.st_mode)) {
    close(in);
    return Fail(ERROR_ACCESS_DENIED);
  }
  struct stat dst {};
  if (stat(to.c_str(), &dst) == 0) {
    // The same device and inode mean that both paths lead to one file, by the same name, a link or
    // a hard link.
    if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) {
      close(in);
      return Fail(bFailIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
    }
    if (bFailIfExists) {
      close(in);
      return Fail(ERROR_FILE_EXISTS);
    }
    // rename would replace a read-only file without asking, as only the folder's permissions count
    // for it.
    if (S_ISDIR(dst.st_mode) || IsReadOnlyMode(dst.st_mode)) {
      close(in);
      return Fail(ERROR_ACCESS_DENIED);
    }
  }

  // In the target's own folder, so that link and rename stay within one file system: "a/b.txt" is
  // first written as "a/.b.txt." and eight random characters.
  std::string temp = ParentFolder(to) + "/." + BaseName(to) + "." + RandomText(8);
  // Only the owner can open the copy until it is complete and takes over the source's mode.
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return FailErrno();
  }
  bool ok = CopyBytes(in, out);
  // Kept at once, because the close and unlink calls that follow may change errno.
  int copyErrno = errno;
  if (ok) {
    // The times come after the last write, which would otherwise set a new modification time.
    timespec times[2] = {src.st_atim, src.st_mtim};
    futimens(out, times);
    // The mode comes last; a read-only one does no harm now, since the descriptor is already open
    // for writing.
    ok = fchmod(out, src.st_mode & 07777) == 0;
    copyErrno = errno;
  }
  // close can be the first to report that data did not reach the disk. An earlier failure keeps
  // its own code.
  if (close(out) != 0 && ok) {
    ok = false;
    copyErrno = errno;
  }
  close(in);
  if (ok) {
    // Without replacing, a hard link claims the name only if it is still free.
    if (bFailIfExists) {
      ok = link(temp.c_str(), to.c_str()) == 0;
      copyErrno = errno;
      // The temporary name goes in either case: after a successful link the file lives on under
      // its final name.
      unlink(temp.c_str());
      if (!ok) return Fail(copyErrno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(copyErrno));
      return TRUE;
    }
    ok = rename(temp.c_str(), to.c_str()) == 0;
    copyErrno = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return Fail(ErrorFromErrno(copyErrno));
  }
  return TRUE;
}

// Looks at both ends with lstat, so that a link is moved or replaced as such. Within one file
// system this is a single rename; across two it becomes a copy and a delete, if the flags allow
// it.
BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (Refused("MoveFileEx")) return FALSE;
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = Native(lpExistingFileName);
  std::string to = Native(lpNewFileName);
  struct stat src {};
  if (lstat(from.c_str(), &src) != 0) return FailErrno();
  bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
  struct stat dst {};
  if (lstat(to.c_str(), &dst) == 0) {
    if (!replace) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dst.st_mode) || IsReadOnlyMode(dst.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  }
  // Without the replace flag the kernel itself must refuse a taken name, as another process may
  // create it after the check above.
  int rc = replace ? rename(from.c_str(), to.c_str())
                   : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without no-replace renames: the check above has to do.
    rc = rename(from.c_str(), to.c_str());
  }
  if (rc == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // rename can't cross file systems. A folder can't be moved this way, as CopyFile copies single
  // files only.
  if (errno == EXDEV) {
    if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(src.st_mode))
      return Fail(ERROR_NOT_SAME_DEVICE);
    // The copy enters the request log as a CopyFile of its own, and its last error stands for the
    // move. Without the replace flag it must fail on a name that is taken.
    if (!CopyFile(lpExistingFileName, lpNewFileName, !replace)) return FALSE;
    // If the source can't be deleted the answer is FALSE, though the new file is complete: both
    // then exist.
    if (unlink(from.c_str()) != 0) return FailErrno();
    return TRUE;
  }
  return FailErrno();
}

// Does not replace an existing file. It has no log entry of its own and shows up as "MoveFileEx".
BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileEx(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

DWORD GetFileAttributes(LPCSTR lpFileName) {
  if (Refused("GetFileAttributes")) return INVALID_FILE_ATTRIBUTES;
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  // With a slash at the end BaseName would be empty and lstat would look through a link, so
  // "/a/.b/" is asked as "/a/.b". The root "/" stays.
  std::string path = Native(lpFileName);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  DWORD attributes = 0;
  if (!AttributesAt(path, BaseName(path), st, attributes)) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes;
}

// Only the read-only bit has an effect; the others are ignored. A link is followed, so the mode of
// its target changes.
BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes) {
  if (Refused("SetFileAttributes")) return FALSE;
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string path = Native(lpFileName);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return FailErrno();
  mode_t mode = st.st_mode & 07777;
  // Setting read-only takes the write bit from all three classes, 0664 to 0444; clearing it gives
  // write back to the owner alone, 0444 to 0644.
  mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  if (chmod(path.c_str(), mode) != 0) return FailErrno();
  return TRUE;
}

// A dangling link counts as existing, since GetFileAttributes reports the link itself. After FALSE
// for a path that isn't null, the last error tells why.
BOOL PathFileExists(LPCSTR pszPath) {
  return pszPath && GetFileAttributes(pszPath) != INVALID_FILE_ATTRIBUTES;
}

// In mode, 2 asks for writing and 4 for reading; 0 asks only whether the path exists. Writing is
// judged by the read-only attribute, reading by the real permissions of the user.
int _access(const char* path, int mode) {
  DWORD a = GetFileAttributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) {
    // Whatever kept the attributes from being read, an injected failure included, is reported as a
    // missing file.
    errno = ENOENT;
    return -1;
  }
  if ((mode & 2) && (a & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return -1;
  }
  if ((mode & 4) && access(Native(path).c_str(), R_OK) != 0) return -1;
  return 0;
}

// Finds a name that is free at the moment and creates nothing, so the caller must claim it
// exclusively, as CreateTempDirectory does. The text comes from strdup and must be released with
// free.
char* _tempnam(const char* dir, const char* prefix) {
  if (Refused("_tempnam")) return nullptr;
  std::string folder;
  if (dir && *dir) {
    struct stat st {};
    folder = Native(dir);
    // A folder that is missing or is no folder does not fail the call; the temporary folder is
    // used instead.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) folder.clear();
  }
  if (folder.empty()) {
    char buf[4096];
    DWORD n = GetTempPath(sizeof buf, buf);
    // An answer of sizeof buf or more is the size needed, and buf was not filled.
    if (n == 0 || n >= sizeof buf) return nullptr;
    folder = buf;
  }
  if (folder.back() != '/') folder += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder + (prefix ? prefix : "") + NextTempNamePart();
    struct stat st {};
    // Only ENOENT shows that the name is free; after any other answer the next name is tried.
    if (lstat(name.c_str(), &st) != 0 && errno == ENOENT) return strdup(name.c_str());
  }
  return nullptr;
}

// Reads the whole folder at once, keeps the entries that match the last part of the path, and
// delivers the first. Wildcards work in that last part only; the folder before it is taken
// literally.
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData) {
  if (Refused("FindFirstFile")) return INVALID_HANDLE_VALUE;
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string pattern = Native(lpFileName);
  auto slash = pattern.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
  // For a pattern directly under the root, such as "/x?", the text before the slash is empty.
  if (folder.empty()) folder = "/";
  std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // In Windows this mask means every name, also one without a dot, which Matches would refuse.
  bool all = mask == "*.*";

  DIR* d = opendir(folder.c_str());
  if (!d) {
    // A missing folder is a path error, so that a caller can tell it from a folder in which
    // nothing matched.
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                     : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto state = std::make_unique<FindState>();
  // readdir also yields "." and "..", and they stay in the results when the mask matches them;
  // FolderEntries filters them out.
  while (dirent* e = readdir(d)) {
    if (!all && !Matches(mask.c_str(), e->d_name)) continue;
    WIN32_FIND_DATA fd;
    if (FillFindData(folder, e->d_name, fd)) state->entries.push_back(fd);
  }
  closedir(d);
  // Directory order differs between file systems; name order makes runs repeatable.
  std::sort(state->entries.begin(), state->entries.end(),
            [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
              return strcasecmp(a.cFileName, b.cFileName) < 0;
            });
  if (state->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *lpFindFileData = state->entries[0];
  state->next = 1;
  std::lock_guard<std::mutex> lock(g_findMutex);
  // Entered in the set before release gives up ownership, so that the state is still freed if the
  // insertion throws.
  FindStates().insert(state.get());
  return state.release();
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData) {
  if (Refused("FindNextFile")) return FALSE;
  std::lock_guard<std::mutex> lock(g_findMutex);
  auto* state = static_cast<FindState*>(hFindFile);
  // The pointer is only looked up, not followed, until the set confirms it; a closed or foreign
  // handle is thus answered with an error.
  if (!FindStates().count(state) || !lpFindFileData) return Fail(ERROR_INVALID_HANDLE);
  // The normal end of a search, which callers tell from a real failure by this code.
  if (state->next >= state->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *lpFindFileData = state->entries[state->next++];
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  std::lock_guard<std::mutex> lock(g_findMutex);
  auto* state = static_cast<FindState*>(hFindFile);
  // Erasing reports whether the handle was there, so a second close finds nothing and frees
  // nothing.
  if (!FindStates().erase(state)) return Fail(ERROR_INVALID_HANDLE);
  delete state;
  return TRUE;
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  *lpSystemTime = ToSystemTime(tm, ts.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  gmtime_r(&ts.tv_sec, &tm);
  *lpSystemTime = ToSystemTime(tm, ts.tv_nsec);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  *lpSystemTimeAsFileTime = ToFileTime(ts);
}

// The inverse of FileTimeToSystemTime down to the millisecond. wDayOfWeek is not looked at.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
  const SYSTEMTIME& st = *lpSystemTime;
  // Years before 1601 lie before the first tick of a FILETIME. The day is only checked against 31
  // here.
  if (st.wYear < 1601 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > 31 ||
      st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
    return Fail(ERROR_INVALID_PARAMETER);
  std::tm tm{};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  // timegm reads the fields as UTC and puts them in order in place: 31 April becomes 1 May, which
  // the changed day gives away.
  time_t t = timegm(&tm);
  if (tm.tm_mday != st.wDay) return Fail(ERROR_INVALID_PARAMETER);  // 31 April and the like
  timespec ts{t, static_cast<long>(st.wMilliseconds) * 1000000L};
  *lpFileTime = ToFileTime(ts);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) return Fail(ERROR_INVALID_PARAMETER);
  std::uint64_t ticks =
      (static_cast<std::uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
  // With the top bit set the count would be negative as a signed number.
  if (ticks > 0x7FFFFFFFFFFFFFFFull) return Fail(ERROR_INVALID_PARAMETER);
  // 116444736000000000 ticks are 11644473600 seconds, less the epoch difference 0: 1 January 1970.
  // Earlier counts give negative seconds.
  auto secs = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDifference;
  // The ticks beyond the full second: 1234567 become 123456700 nanoseconds and then 123
  // milliseconds.
  long rest = static_cast<long>(ticks % kTicksPerSecond);
  time_t t = static_cast<time_t>(secs);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return Fail(ERROR_INVALID_PARAMETER);
  *lpSystemTime = ToSystemTime(tm, rest * 100);
  return TRUE;
}

// The low 32 bits only: it starts again from 0 after 2^32 milliseconds, about 49.7 days, so
// differences must be taken in DWORD arithmetic.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
  timespec ts{};
  // The monotonic clock does not jump when the system time is set, which makes it fit for
  // measuring spans but not for dates.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}

void Sleep(DWORD dwMilliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) return Fail(ERROR_INVALID_PARAMETER);
  std::string name;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // The name of the effective user comes first; the environment is asked only when the user
  // database has none.
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_name)
    name = found->pw_name;
  if (name.empty())
    for (const char* var : {"USER", "LOGNAME"})
      if (const char* v = std::getenv(var); v && *v && name.empty()) name = v;
  if (name.empty()) return Fail(ERROR_GEN_FAILURE);
  auto needed = static_cast<DWORD>(name.size() + 1);
  // The size counts the terminating zero: "root" needs 5. It is written back both when the buffer
  // is too small and on success.
  if (!lpBuffer || *pcbBuffer < needed) {
    *pcbBuffer = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(lpBuffer, name.c_str(), needed);
  *pcbBuffer = needed;
  return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// ---- File handles -----------------------------------------------------------------------------

namespace {

// A HANDLE is the address of such an object, not the descriptor number, so that it can be checked
// against the set.
struct FileHandle {
  int fd = -1;
};

// Guards the set only. Reads and writes run on the descriptor after the lock is released, so a
// handle must not be closed while another thread still uses it.
std::mutex g_fileMutex;
std::unordered_set<FileHandle*>& FileHandles() {
  static auto* handles = new std::unordered_set<FileHandle*>;
  return *handles;
}

// The descriptor of an open file handle, or -1 (ERROR_INVALID_HANDLE) when it is none.
int DescriptorOf(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_fileMutex);
  auto* handle = static_cast<FileHandle*>(h);
  if (!FileHandles().count(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return handle->fd;
}

HANDLE FailHandle(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// The share mode, the security attributes and the template are ignored. On success the last error
// is set as well, and AppendToFile depends on it to learn whether the file was there before.
HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                  DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  if (Refused("CreateFile")) return INVALID_HANDLE_VALUE;
  if (!lpFileName || !*lpFileName) return FailHandle(ERROR_PATH_NOT_FOUND);
  const bool reading = (dwDesiredAccess & GENERIC_READ) != 0;
  const bool writing = (dwDesiredAccess & GENERIC_WRITE) != 0;
  // Without O_NONBLOCK, opening a pipe could wait for its other end. Regular files lose the flag
  // again below.
  int flags = O_CLOEXEC | O_NONBLOCK;
  flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
  switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      // Emptying a file needs write access, so the request is refused before the file is touched.
      if (!writing) return FailHandle(ERROR_INVALID_PARAMETER);
      flags |= O_TRUNC;
      break;
    default: return FailHandle(ERROR_INVALID_PARAMETER);
  }
  const bool ownLink = (dwFlagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  if (ownLink) flags |= O_NOFOLLOW;
  const std::string path = Native(lpFileName);
  struct stat before {};
  // Asked before the open, because afterwards a file just created looks like one that was there.
  // It looks at the link itself only when the open will not follow it.
  const bool existed = (ownLink ? lstat(path.c_str(), &before) : stat(path.c_str(), &before)) == 0;
  // Read-only means read-only for everybody, the superuser included.
  if (existed && writing && S_ISREG(before.st_mode) && IsReadOnlyMode(before.st_mode))
    return FailHandle(ERROR_ACCESS_DENIED);
  // For a new file only, and less the umask. With 0444 this handle can still write; the mode
  // counts for later opens.
  const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  const int fd = open(path.c_str(), flags, mode);
  if (fd < 0) {
    // O_NOFOLLOW makes the open of a link fail with ELOOP.
    if (errno == ELOOP && ownLink) return FailHandle(ERROR_CANT_ACCESS_FILE);
    if (errno == EEXIST) return FailHandle(ERROR_FILE_EXISTS);
    // A creating open would have made a missing file, so ENOENT then points to the folder.
    if (errno == ENOENT)
      return FailHandle(dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING
                            ? ERROR_FILE_NOT_FOUND
                            : ERROR_PATH_NOT_FOUND);
    return FailHandle(ErrorFromErrno(errno));
  }
  struct stat st {};
  // POSIX lets a folder be opened for reading; here it is refused like any other folder.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return FailHandle(ERROR_ACCESS_DENIED);
  }
  if (S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto* handle = new FileHandle{fd};
  {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    FileHandles().insert(handle);
  }
  const bool reportExisting =
      existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Makes a single read, so fewer bytes than asked may come back. The end of the file is TRUE with a
// count of 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  // Set before the first exit, so that the count is valid after a failure too.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  if (Refused("ReadFile")) return FALSE;
  const int fd = DescriptorOf(hFile);
  if (fd < 0) return FALSE;
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) return Fail(ERROR_INVALID_PARAMETER);
  ssize_t n;
  do n = read(fd, lpBuffer, nNumberOfBytesToRead);
  while (n < 0 && errno == EINTR);
  if (n < 0) return FailErrno();
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  if (Refused("WriteFile")) return FALSE;
  const int fd = DescriptorOf(hFile);
  if (fd < 0) return FALSE;
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) return Fail(ERROR_INVALID_PARAMETER);
  const char* data = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  // Goes on until every byte is written, unlike ReadFile; a request for 0 bytes succeeds without a
  // write.
  while (done < nNumberOfBytesToWrite) {
    const ssize_t w = write(fd, data + done, nNumberOfBytesToWrite - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      // The caller learns how much went out before the failure.
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      return FailErrno();
    }
    done += static_cast<DWORD>(w);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
  if (Refused("SetFilePointerEx")) return FALSE;
  const int fd = DescriptorOf(hFile);
  if (fd < 0) return FALSE;
  const int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
                     : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
                     : dwMoveMethod == FILE_END     ? SEEK_END
                                                    : -1;
  // An unknown move method; a distance of 0 from FILE_CURRENT, by contrast, is the way to ask for
  // the position.
  if (whence < 0) return Fail(ERROR_INVALID_PARAMETER);
  const off_t at = lseek(fd, static_cast<off_t>(liDistanceToMove.QuadPart), whence);
  // The method is known to be valid here, so EINVAL means that the new position would lie before
  // the start of the file.
  if (at < 0) return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = static_cast<LONGLONG>(at);
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  if (Refused("GetFileSizeEx")) return FALSE;
  const int fd = DescriptorOf(hFile);
  if (fd < 0) return FALSE;
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st {};
  if (fstat(fd, &st) != 0) return FailErrno();
  lpFileSize->QuadPart = static_cast<LONGLONG>(st.st_size);
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  if (Refused("GetFileSize")) return INVALID_FILE_SIZE;
  const int fd = DescriptorOf(hFile);
  if (fd < 0) return INVALID_FILE_SIZE;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);  // a size whose low part is INVALID_FILE_SIZE is told apart by this
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

DWORD GetFileType(HANDLE hFile) {
  if (Refused("GetFileType")) return FILE_TYPE_UNKNOWN;
  const int fd = DescriptorOf(hFile);
  if (fd < 0) return FILE_TYPE_UNKNOWN;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FILE_TYPE_UNKNOWN;
  }
  // FILE_TYPE_UNKNOWN is both the answer for failure and for other kinds of file; the cleared last
  // error tells them apart.
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

// An injected failure is reported only after the handle was really closed, so that a test of the
// failure path leaks no descriptor.
BOOL CloseHandle(HANDLE hObject) {
  const bool refused = Refused("CloseHandle");
  const DWORD injected = refused ? GetLastError() : ERROR_SUCCESS;
  auto* handle = static_cast<FileHandle*>(hObject);
  {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    // Out of the set before the close, so that no other call can still look it up. An invalid
    // handle is reported as such even when a failure was injected.
    if (!FileHandles().erase(handle)) return Fail(ERROR_INVALID_HANDLE);
  }
  const int closed = close(handle->fd);
  delete handle;
  if (refused) return Fail(injected);
  // The handle is gone even when close reports an error, and must not be closed again.
  return closed == 0 ? TRUE : FailErrno();
}

namespace halvory::platform {

BOOL CreatePrivateDirectory(LPCSTR path) {
  if (Refused("CreateDirectory")) return FALSE;
  if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
  // The mode is given at creation, so there is no moment at which others could enter the folder.
  // The log shows it as "CreateDirectory".
  if (mkdir(Native(path).c_str(), 0700) != 0)
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return TRUE;
}

bool IsOwnDirectory(LPCSTR path) {
  if (Refused("GetNamedSecurityInfo")) return false;
  if (!path) return false;
  struct stat st {};
  // lstat keeps a link from passing as the folder it leads to.
  return lstat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// The folder's entries without "." and "..". An empty list may mean an empty folder or one that
// could not be read.
std::vector<WIN32_FIND_DATA> FolderEntries(const std::string& folder) {
  std::vector<WIN32_FIND_DATA> entries;
  if (!IsRealFolder(GetFileAttributes(folder.c_str()))) return entries;
  WIN32_FIND_DATA found{};
  const HANDLE find = FindFirstFile((folder + "/*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
      entries.push_back(found);
  } while (FindNextFile(find, &found));
  FindClose(find);
  std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
    // Byte order also settles names that differ only in case, which the order of FindFirstFile
    // leaves open.
    return std::strcmp(a.cFileName, b.cFileName) < 0;
  });
  return entries;
}

BOOL RestrictToOwner(LPCSTR path) {
  if (Refused("SetNamedSecurityInfo")) return FALSE;
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  // The mode becomes 0600 whatever it was, so execute bits go as well. chmod follows a link to its
  // target.
  return chmod(Native(path).c_str(), S_IRUSR | S_IWUSR) == 0 ? TRUE : FailErrno();
}

// _tempnam only proposes a name and the exclusive mkdir claims it. If another process took the
// name in between, a new one is tried, up to 100 times; any other failure gives an empty string.
std::string CreateTempDirectory(LPCSTR folder, LPCSTR prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::unique_ptr<char, decltype(&std::free)> name(_tempnam(folder, prefix), &std::free);
    if (!name) return std::string();
    if (CreatePrivateDirectory(name.get())) return name.get();
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

namespace {

// Writes the bytes from the file's position on and closes the file: TRUE when every byte went
// and the close succeeded, else FALSE with the first failure's last error.
BOOL WriteAllAndClose(HANDLE file, const void* bytes, std::size_t size) {
  const char* at = static_cast<const char*>(bytes);
  std::size_t left = size;
  BOOL ok = TRUE;
  while (ok && left > 0) {
    // WriteFile counts in a DWORD, so large data goes in pieces of at most 1 GiB: 2.5 GiB take
    // three requests.
    const DWORD chunk = DWORD(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    // A write that succeeds with 0 bytes counts as failed; the loop would not end otherwise.
    ok = WriteFile(file, at, chunk, &written, nullptr) && written > 0;
    at += written;
    left -= written;
  }
  // Kept before CloseHandle, which may change the last error.
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (!CloseHandle(file) && ok) {
    ok = FALSE;
    error = GetLastError();
  }
  // A write of 0 bytes may leave no error code behind, and a FALSE with ERROR_SUCCESS would
  // mislead the caller.
  return ok ? TRUE : Fail(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error);
}

}  // namespace

// With CREATE_ALWAYS the old contents are gone once the file is open, so a failed write leaves no
// file; ReplaceFileContents keeps the old one. A failed open deletes nothing.
BOOL WriteWholeFile(LPCSTR path, const void* bytes, std::size_t size, DWORD creation) {
  if (!path || (!bytes && size > 0)) return Fail(ERROR_INVALID_PARAMETER);
  const HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  if (WriteAllAndClose(file, bytes, size)) return TRUE;
  const DWORD error = GetLastError();
  DeleteFile(path);
  return Fail(error);
}

BOOL AppendToFile(LPCSTR path, const void* bytes, std::size_t size) {
  if (!path || (!bytes && size > 0)) return Fail(ERROR_INVALID_PARAMETER);
  const HANDLE file =
      CreateFile(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  // Must be read before the next call, which may change the last error.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(file, none, nullptr, FILE_END)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return Fail(error);
  }
  if (WriteAllAndClose(file, bytes, size)) return TRUE;
  const DWORD error = GetLastError();
  // A file that was there before is kept, along with any bytes that were added before the failure.
  if (!existed) DeleteFile(path);
  return Fail(error);
}

BOOL ReplaceFileContents(LPCSTR path, const void* bytes, std::size_t size) {
  if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
  const std::string target = Native(path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp = ParentFolder(target) + "/." + BaseName(target) + "." + RandomText(8);
    if (!WriteWholeFile(temp.c_str(), bytes, size, CREATE_NEW)) {
      // Only a temporary name already taken is worth another try; WriteWholeFile has cleaned up
      // after any other failure.
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return FALSE;
    }
    // Refused when the target is a folder or read-only; the temporary file is then removed and the
    // old contents stay.
    if (MoveFileEx(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return TRUE;
    const DWORD error = GetLastError();
    DeleteFile(temp.c_str());
    return Fail(error);
  }
  return Fail(ERROR_FILE_EXISTS);
}

BOOL CreateDirectoryPath(LPCSTR path) {
  if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
  const std::string folder = Native(path);
  // Each level from the top down: one that exists is passed over, a missing one is made.
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    // "/a/b/c" gives "/a", "/a/b" and "/a/b/c" in turn; the search starts at 1 to pass over the
    // leading slash.
    const std::string level = at == std::string::npos ? folder : folder.substr(0, at);
    // A level that ends in a slash comes from a doubled or final slash and was already handled
    // without it. ERROR_ALREADY_EXISTS is accepted, as another process may make the folder between
    // the two calls.
    if (!level.empty() && level.back() != '/' && GetFileAttributes(level.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !CreateDirectory(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return FALSE;
    if (at == std::string::npos) break;
  }
  // The loop also passes over a plain file or a dangling link of that name, so the result itself
  // is checked. A link to a folder is accepted.
  const DWORD attributes = GetFileAttributes(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Fail(ERROR_PATH_NOT_FOUND);
  return TRUE;
}

// Replaces what is left of an earlier list; an empty one brings back random names.
void SetTempNamesForTests(std::vector<std::string> names) { g_tempNamesForTests = std::move(names); }
}  // namespace halvory::platform
