/*
 * Checks the file, time and identity calls of the Windows layer against the real file system, each
 * file test inside a temporary folder of its own. Most steps make a call, then compare its result,
 * the last error and what is left on disk, often read back by means other than the call under
 * test. Steps within a test build on the files earlier steps left, so their order matters. The
 * later tests also use the request log, which records the calls in order and can make a named call
 * fail.
 */
#include "platform/win/Files.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/TestFolder.h"
#include "platform/win/FileWrites.h"
#include "platform/win/Path.h"
#include "platform/win/RequestLog.h"
#include "platform/win/tests/WinTestSupport.h"

using halvory::test::ReadFileBytes;
using halvory::test::TempDir;
using halvory::test::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// Only the permission bits, without the file type, so results compare directly with octal modes. A
// path that cannot be examined gives 0, because st starts zeroed.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The two return values count differently: on success the length without the zero (folder plus
// separator), with too small a buffer the room needed with it. Hence folder.size() + 1 in the
// first call and folder.size() + 2 in the second.
TEST(TempFiles, TempPathEndsWithSeparatorAndReportsNeededSize) {
  TempDir dir;
  std::string folder = dir.path().string();
  const halvory::test::TempFolderSetting temp(folder);
  char buf[1000];
  DWORD n = GetTempPathW(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), folder + "/");
  EXPECT_EQ(GetTempPath(3, buf), folder.size() + 2);  // the size needed, zero included
}

// Four threads draw 150 names each from one folder. Number 0 asks the call to pick a free name and
// create the file; if checking and creating were separate steps, two threads could get the same
// name and the set would hold fewer than 600.
TEST(TempFiles, GeneratedNamesAreUniqueAndCreatedExclusively) {
  TempDir dir;
  constexpr int kThreads = 4, kEach = 150;
  std::mutex m;
  std::vector<std::string> names;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        char name[MAX_PATH];
        UINT n = GetTempFileName(dir.path().c_str(), "hvxyz", 0, name);
        // Taken after the call, so that the lock guards only the shared list and the threads still
        // compete for names.
        std::lock_guard<std::mutex> lock(m);
        EXPECT_NE(n, 0u);
        if (n) names.push_back(name);
      }
    });
  for (auto& t : threads) t.join();
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kEach));
  for (const auto& name : unique) {
    EXPECT_EQ(fs::path(name).parent_path(), dir.path());
    EXPECT_EQ(fs::path(name).filename().string().substr(0, 3), "hvx");  // 3 prefix characters
    EXPECT_EQ(fs::path(name).extension(), ".tmp");
    EXPECT_EQ(fs::file_size(name), 0u);
    EXPECT_EQ(ModeOf(name), 0600u);  // private to the user
  }

  // With a number given, only the name is formed; nothing is created.
  char name[MAX_PATH];
  // The number given comes back as the result and goes into the name as upper-case hex without
  // padding: 0x1A2B with prefix "ab" gives "ab1A2B.tmp". The folder is in Windows form and ends in
  // a separator, which must not be doubled in the native name.
  EXPECT_EQ(GetTempFileName((halvory::platform::WindowsPath(dir.path().string()) + "\\").c_str(),
                            "ab", 0x1A2B, name),
            0x1A2Bu);
  EXPECT_EQ(std::string(name), dir / "ab1A2B.tmp");
  EXPECT_FALSE(fs::exists(name));

  // Cleared so that the code checked below must come from the call. A folder part of 300
  // characters cannot fit in MAX_PATH (260), which is a different error from a folder that does
  // not exist.
  SetLastError(0);
  EXPECT_EQ(GetTempFileName((dir / std::string(300, 'd')).c_str(), "x", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(GetTempFileName((dir / "missing").c_str(), "x", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Unlike GetTempFileName, these calls create no file and keep the whole prefix. The two names must
// still differ, although nothing on disk marks the first as used.
TEST(TempFiles, TempnamGivesFreshNamesInTheRightFolder) {
  TempDir dir;
  char* a = _wtempnam(dir.path().c_str(), "AssembVolDiff_");
  char* b = _tempnam(dir.path().c_str(), "AssembVolDiff_");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(std::string(a), std::string(b));
  EXPECT_EQ(fs::path(a).parent_path(), dir.path());
  EXPECT_EQ(fs::path(a).filename().string().rfind("AssembVolDiff_", 0), 0u);
  EXPECT_FALSE(fs::exists(a));
  // The names are allocated for the caller, who releases them with free.
  free(a);
  free(b);

  char* c = _tempnam(nullptr, nullptr);  // the temporary folder
  ASSERT_NE(c, nullptr);
  char temp[1000];
  DWORD n = GetTempPath(sizeof temp, temp);
  // n covers the temporary folder with its closing separator, so this compares the whole folder
  // part and leaves the generated name open.
  EXPECT_EQ(std::string(c).substr(0, n), std::string(temp, n));
  free(c);
}

// Follows one file through the read-only attribute, which stands for a mode without write bits:
// 0644 becomes 0444 and, once set back to normal, 0644 again. Deleting, and copying over such a
// file, must be refused until the attribute is cleared.
TEST(FileAttributes, ReadOnlyMeansNoWriteBits) {
  TempDir dir;
  std::string file = dir / "report.htm";
  WriteFileBytes(file, "page");
  // Set explicitly, because the mode of a new file depends on the umask of whoever runs the test.
  chmod(file.c_str(), 0644);
  EXPECT_EQ(GetFileAttributes(file.c_str()), FILE_ATTRIBUTE_NORMAL);
  // Mode 6 asks for reading and writing, mode 0 below only whether the file exists.
  EXPECT_EQ(_access(file.c_str(), 6), 0);

  ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ModeOf(file), 0444u);
  EXPECT_EQ(GetFileAttributesW(file.c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(_access(file.c_str(), 0), 0);
  EXPECT_EQ(_access(file.c_str(), 6), -1);
  EXPECT_FALSE(DeleteFile(file.c_str()));  // as on Windows, read-only files are not deleted
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // A copy keeps the attribute; a read-only target is not overwritten.
  std::string copy = dir / "copy.htm";
  ASSERT_TRUE(CopyFile(file.c_str(), copy.c_str(), TRUE));
  EXPECT_EQ(GetFileAttributes(copy.c_str()), FILE_ATTRIBUTE_READONLY);
  // FALSE allows replacing an existing target, so the refusal here comes from the target's
  // read-only attribute alone.
  EXPECT_FALSE(CopyFile(file.c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  ASSERT_TRUE(SetFileAttributes(copy.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ModeOf(copy), 0644u);
  EXPECT_TRUE(DeleteFileW(copy.c_str()));
  ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFile(file.c_str()));

  struct Case {
    std::string path;
    DWORD attributes;
  } cases[] = {
      {dir.path().string(), FILE_ATTRIBUTE_DIRECTORY},
      {dir.path().string() + "/", FILE_ATTRIBUTE_DIRECTORY},
      {dir / ".hidden", FILE_ATTRIBUTE_HIDDEN},
      {dir / "missing", INVALID_FILE_ATTRIBUTES},
  };
  // The table above holds only paths, so the hidden file may be made after it, as long as it
  // exists before the loop.
  WriteFileBytes(dir / ".hidden", "x");
  chmod((dir / ".hidden").c_str(), 0600);
  for (const auto& c : cases) EXPECT_EQ(GetFileAttributes(c.path.c_str()), c.attributes) << c.path;
  EXPECT_FALSE(PathFileExists((dir / "missing").c_str()));
  // PathFileExists answers no and also leaves the reason in the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(PathFileExistsW(halvory::platform::WindowsPath(dir / ".hidden").c_str()));
}

// A target is either replaced in full, with the source's contents and modification time, or left
// as it was. The source has 300000 bytes, so that a copy ending early would show in the
// comparison.
TEST(FileOperations, CopyReplacesWholeFilesOrNothing) {
  TempDir dir;
  std::string src = dir / "src.crvprt", dst = dir / "dst.crvprt";
  WriteFileBytes(src, std::string(300000, 's'));
  WriteFileBytes(dst, "old");

  // TRUE means fail if the target exists, so the old three bytes must survive.
  EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFileBytes(dst), "old");

  ASSERT_TRUE(CopyFileW(src.c_str(), dst.c_str(), FALSE));
  EXPECT_EQ(ReadFileBytes(dst), ReadFileBytes(src));
  EXPECT_EQ(fs::last_write_time(dst), fs::last_write_time(src));

  EXPECT_FALSE(CopyFile((dir / "none").c_str(), dst.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Copying a file onto itself must fail before the target is opened for writing, or the source
  // would be emptied; its contents are checked next.
  EXPECT_FALSE(CopyFile(src.c_str(), src.c_str(), FALSE));
  EXPECT_EQ(ReadFileBytes(src), std::string(300000, 's'));
  EXPECT_FALSE(CopyFile(src.c_str(), (dir / "no/such/folder").c_str(), FALSE));

  // Nothing but the two files is left behind.
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"src.crvprt", "dst.crvprt"}));
}

// A plain move never replaces: both files must be intact after the refusal. With the replace flag
// the source's contents take over the target's name and the source name is gone.
TEST(FileOperations, MoveKeepsExistingTargetsUnlessAskedToReplace) {
  TempDir dir;
  std::string a = dir / "a.txt", b = dir / "b.txt";
  WriteFileBytes(a, "A");
  WriteFileBytes(b, "B");
  EXPECT_FALSE(MoveFile(a.c_str(), b.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadFileBytes(b), "B");
  EXPECT_TRUE(fs::exists(a));

  ASSERT_TRUE(MoveFileEx(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadFileBytes(b), "A");
  EXPECT_FALSE(fs::exists(a));

  // A target in Windows form must end up under the same native name, which the next check reads.
  std::string windowsForm = halvory::platform::WindowsPath(dir / "c.txt");
  ASSERT_TRUE(MoveFileW(b.c_str(), windowsForm.c_str()));
  EXPECT_EQ(ReadFileBytes(dir / "c.txt"), "A");
  EXPECT_FALSE(MoveFile((dir / "gone").c_str(), (dir / "d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Separates the ways folder calls fail: the name is taken, a parent is missing, the folder still
// has entries, or the name is a file. Each has its own last error, which callers can tell apart.
TEST(FileOperations, FoldersAreCreatedAndRemovedAsOnWindows) {
  TempDir dir;
  std::string reports = dir / "Reports";
  ASSERT_TRUE(CreateDirectory(reports.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(reports.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last level is ever created, so a missing "a/b" is an error here; CreateDirectoryPath
  // is the call that makes every level.
  EXPECT_FALSE(CreateDirectory((dir / "a/b/c").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(CreateDirectory((halvory::platform::WindowsPath(reports) + "\\qmReport").c_str(),
                              nullptr));

  // Refused because of the qmReport folder just made inside it.
  EXPECT_FALSE(RemoveDirectory(reports.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  WriteFileBytes(reports + "/f", "x");
  EXPECT_FALSE(RemoveDirectory((reports + "/f").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // DeleteFile must not remove folders, even empty ones. The file and the inner folder then go
  // first, since the outer folder can be removed only once it is empty.
  EXPECT_FALSE(DeleteFile((reports + "/qmReport").c_str()));
  EXPECT_TRUE(DeleteFile((reports + "/f").c_str()));
  EXPECT_TRUE(RemoveDirectoryW((reports + "/qmReport").c_str()));
  EXPECT_TRUE(RemoveDirectory(reports.c_str()));
  EXPECT_FALSE(PathFileExists(reports.c_str()));
}

// Patterns ignore case, and the expected lists are compared in order, so the order in which
// entries come back is checked too. "pkg?" needs exactly one character after the prefix and so
// leaves out PKG2.txt, while "*.*" also matches names without a dot, such as PKG1.
TEST(FileSearch, PatternsMatchAsOnWindows) {
  TempDir dir;
  fs::create_directory(dir.path() / "PKG1");
  fs::create_directory(dir.path() / "pkgB");
  WriteFileBytes(dir / "PKG2.txt", "12345");
  WriteFileBytes(dir / "Other.htm", "");
  WriteFileBytes(dir / ".hidden", "");

  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"PKG*", {"PKG1", "PKG2.txt", "pkgB"}},
      {"*.TXT", {"PKG2.txt"}},
      {"pkg?", {"PKG1", "pkgB"}},
      {"other.htm", {"Other.htm"}},
      {"*.*", {".", "..", ".hidden", "Other.htm", "PKG1", "PKG2.txt", "pkgB"}},
      {"*", {".", "..", ".hidden", "Other.htm", "PKG1", "PKG2.txt", "pkgB"}},
      {"none*", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    WIN32_FIND_DATA fd;
    std::string pattern = halvory::platform::WindowsPath(dir.path().string()) + "\\" + c.pattern;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    std::vector<std::string> found;
    // FindFirstFile already delivers the first entry, so its name is taken before FindNextFile is
    // asked. The end of the list is a FALSE with its own last error, which tells it from a real
    // failure.
    if (h != INVALID_HANDLE_VALUE) {
      do found.push_back(fd.cFileName);
      while (FindNextFile(h, &fd));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
      EXPECT_TRUE(FindClose(h));
    } else {
      // No match is reported by the first call itself, with no handle to close.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    EXPECT_EQ(found, c.names);
  }

  WIN32_FIND_DATA fd;
  // A path without wildcards works as a lookup of a single file, here to read its size and
  // attributes.
  HANDLE h = FindFirstFile((dir / "PKG2.txt").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(FindClose(h));
  // A search handle closes once; the second attempt must be noticed and refused.
  EXPECT_FALSE(FindClose(h));
  ASSERT_NE(h = FindFirstFile((dir / ".hidden").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_NE(fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  FindClose(h);
  EXPECT_EQ(FindFirstFile((dir / "missing/*").c_str(), &fd), INVALID_HANDLE_VALUE);
  // A missing folder is told from a folder without a match, which gives ERROR_FILE_NOT_FOUND
  // above.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Converts both ways and compares the clocks with the C library. SYSTEMTIME's third member is the
// day of the week, so the first value reads as Thursday, 1 January 1970.
TEST(Time, FileTimesAndSystemTimesConvert) {
  SYSTEMTIME epoch{1970, 1, 4, 1, 0, 0, 0, 0};
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
  // The two halves join to the 100-nanosecond intervals between 1601 and 1970: 11644473600 seconds
  // times 10000000.
  EXPECT_EQ((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ull);

  // The day of the week is given as 0 but comes back as 6, so the conversion works from the date
  // and ignores what was passed in. The 123 milliseconds must survive as well.
  SYSTEMTIME when{2025, 2, 0, 1, 14, 5, 9, 123};
  ASSERT_TRUE(SystemTimeToFileTime(&when, &ft));
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 2025);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 1);
  EXPECT_EQ(back.wDayOfWeek, 6);  // a Saturday
  EXPECT_EQ(back.wHour, 14);
  EXPECT_EQ(back.wMinute, 5);
  EXPECT_EQ(back.wSecond, 9);
  EXPECT_EQ(back.wMilliseconds, 123);

  // April has 30 days; an impossible date must be refused, not carried over to 1 May.
  SYSTEMTIME bad{2025, 4, 0, 31, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));

  // The clocks agree with the C library's.
  SYSTEMTIME local{};
  GetLocalTime(&local);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(local.wYear, tm.tm_year + 1900);
  EXPECT_EQ(local.wDayOfWeek, tm.tm_wday);
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  FILETIME utcFt{}, nowFt{};
  SystemTimeToFileTime(&utc, &utcFt);
  GetSystemTimeAsFileTime(&nowFt);
  // Joins the halves into one signed count, so that the difference may come out negative before
  // its absolute value is taken.
  auto ticks = [](FILETIME f) { return (std::int64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  EXPECT_LT(std::llabs(ticks(nowFt) - ticks(utcFt)), 20000000);  // within 2 s

  DWORD t0 = GetTickCount();
  Sleep(30);
  // Taken as an unsigned difference, the elapsed time stays right even if the counter wraps during
  // the sleep.
  EXPECT_GE(GetTickCount() - t0, 30u);
}

// The expected name comes from the system's user database for the effective user.
TEST(Identity, UserNameAndProcessId) {
  passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  std::string expected = pw->pw_name;
  char name[1024];
  // The size goes in as the buffer's room and comes out as the characters used, with the zero.
  // When the buffer is too small it comes out as the room needed, so a caller can allocate and ask
  // again.
  DWORD size = sizeof name;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(std::string(name), expected);
  EXPECT_EQ(size, expected.size() + 1);
  size = 1;
  EXPECT_FALSE(GetUserName(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

}  // namespace

// ---- File handles ------------------------------------------------------------------------------

namespace {

// Opens, reads everything and closes; the contents, or "<error N>".
std::string ReadThroughHandle(const std::string& path, DWORD flags = 0) {
  HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, flags, nullptr);
  // Turning the failure into text lets one string comparison check either the contents or the
  // error: a missing file gives "<error 2>".
  if (h == INVALID_HANDLE_VALUE) return "<error " + std::to_string(GetLastError()) + ">";
  std::string out;
  char buf[7];  // small, so that reads end mid-file
  // A read at the end of the file succeeds with 0 bytes, so the loop below needs both the result
  // and this count to stop.
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  EXPECT_TRUE(CloseHandle(h));
  return out;
}

}  // namespace

// Runs one file through a table of open requests, each starting from the contents the previous
// step left. The rows therefore cannot be reordered, and a row that expects to open must supply a
// text to write.
TEST(FileHandles, DispositionsCreateTruncateAndRefuseAsOnWindows) {
  TempDir dir;
  const std::string f = dir / "data.bin";
  struct Step {
    DWORD disposition;
    DWORD access;
    const char* write;
    bool opens;
    DWORD lastError;       // after the call
    const char* contents;  // afterwards
  };
  // OPEN_ALWAYS keeps what is there and starts at offset 0, so writing "F" over "first" gives
  // "First". CREATE_ALWAYS empties the file instead. Both open an existing file successfully and
  // yet set ERROR_ALREADY_EXISTS. Truncating with read access alone is refused and leaves the "3"
  // in place.
  const Step steps[] = {
      {OPEN_EXISTING, GENERIC_READ, nullptr, false, ERROR_FILE_NOT_FOUND, "<error 2>"},
      {TRUNCATE_EXISTING, GENERIC_WRITE, nullptr, false, ERROR_FILE_NOT_FOUND, "<error 2>"},
      {CREATE_NEW, GENERIC_WRITE, "first", true, ERROR_SUCCESS, "first"},
      {CREATE_NEW, GENERIC_WRITE, "again", false, ERROR_FILE_EXISTS, "first"},
      {OPEN_ALWAYS, GENERIC_WRITE, "F", true, ERROR_ALREADY_EXISTS, "First"},
      {CREATE_ALWAYS, GENERIC_WRITE, "second", true, ERROR_ALREADY_EXISTS, "second"},
      {TRUNCATE_EXISTING, GENERIC_WRITE, "3", true, ERROR_SUCCESS, "3"},
      {TRUNCATE_EXISTING, GENERIC_READ, nullptr, false, ERROR_INVALID_PARAMETER, "3"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.disposition) + (s.write ? s.write : ""));
    HANDLE h = CreateFile(f.c_str(), s.access, 0, nullptr, s.disposition, 0, nullptr);
    // Read directly after the call, before anything else can change it, and checked for successful
    // opens too: a plain success must reset the last error to 0.
    EXPECT_EQ(GetLastError(), s.lastError);
    ASSERT_EQ(h != INVALID_HANDLE_VALUE, s.opens);
    if (h != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      EXPECT_TRUE(WriteFile(h, s.write, static_cast<DWORD>(std::strlen(s.write)), &written, nullptr));
      EXPECT_EQ(written, std::strlen(s.write));
      EXPECT_TRUE(CloseHandle(h));
    }
    EXPECT_EQ(ReadThroughHandle(f), s.contents);
  }
  // A closed handle is no handle; nor is a folder a file.
  HANDLE h = CreateFile(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(h));
  char c;
  // Starts at a value no one-byte read can give, so the check for 0 below proves that a failed
  // read still sets the count.
  DWORD got = 7;
  EXPECT_FALSE(ReadFile(h, &c, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(CreateFile(dir.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A read-only file opens for reading only, whoever asks.
  ASSERT_TRUE(SetFileAttributes(f.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CreateFile(f.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadThroughHandle(f), "3");
}

// Works on one handle whose file pointer moves with each seek, read and write, so each step relies
// on the position left by the one before. A second part checks that a named pipe is told from a
// disk file.
TEST(FileHandles, PointerSizeAndTypeOfBigAndSpecialFiles) {
  TempDir dir;
  const std::string f = dir / "big.bin";
  HANDLE h = CreateFileW(f.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A sparse file past 4 GiB: the size's high part must come through.
  LARGE_INTEGER at{};
  // 4 GiB plus 10. Seeking past the end is allowed, and the two bytes written there make the size
  // 4 GiB plus 12, which GetFileSize must split into a high part of 1 and a low part of 12.
  at.QuadPart = (LONGLONG(1) << 32) + 10;
  LARGE_INTEGER now{};
  ASSERT_TRUE(SetFilePointerEx(h, at, &now, FILE_BEGIN));
  EXPECT_EQ(now.QuadPart, at.QuadPart);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "xy", 2, &written, nullptr));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, at.QuadPart + 2);
  DWORD high = 0;
  EXPECT_EQ(GetFileSize(h, &high), 12u);
  EXPECT_EQ(high, 1u);
  // Two bytes before the end is where "xy" was written, so the next read gets exactly those and
  // the one after it meets the end.
  at.QuadPart = -2;
  ASSERT_TRUE(SetFilePointerEx(h, at, &now, FILE_END));
  char two[2] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(h, two, 2, &got, nullptr));
  EXPECT_EQ(std::string(two, got), "xy");
  ASSERT_TRUE(ReadFile(h, two, 2, &got, nullptr));
  EXPECT_EQ(got, 0u);  // the end: success with nothing read
  // A position before the file's start is an error of its own. The null argument shows that the
  // new position need not be asked for.
  at.QuadPart = -1;
  EXPECT_FALSE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
  EXPECT_TRUE(CloseHandle(h));

  // A pipe opens at once (nobody writes to it) and says what it is.
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A plain blocking open of a pipe for reading waits for a writer, so an open that blocked would
  // hang the test here.
  h = CreateFile(fifo.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(h), FILE_TYPE_PIPE);
  EXPECT_TRUE(CloseHandle(h));
}

// Three links are used: to a file, to a folder and to nothing. Attributes describe the link
// itself, with the directory bit added when it leads to a folder, so the dangling one has
// attributes too and is found by a search.
TEST(FileHandles, LinksAreReparsePointsAndAreNotFollowedWhenAsked) {
  TempDir dir;
  const std::string target = dir / "target.txt";
  WriteFileBytes(target, "secret");
  ASSERT_EQ(symlink(target.c_str(), (dir / "file-link").c_str()), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), (dir / "folder-link").c_str()), 0);
  ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);

  EXPECT_EQ(GetFileAttributes(target.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributes((dir / "file-link").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributes((dir / "folder-link").c_str()),
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributes((dir / "dangling").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
  WIN32_FIND_DATA fd{};
  HANDLE find = FindFirstFile((dir / "dang*").c_str(), &fd);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
  FindClose(find);

  // Without the flag a link is followed as usual; with it, opening the same name fails instead of
  // reaching the target.
  EXPECT_EQ(ReadThroughHandle(dir / "file-link"), "secret");
  EXPECT_EQ(ReadThroughHandle(dir / "file-link", FILE_FLAG_OPEN_REPARSE_POINT),
            "<error " + std::to_string(ERROR_CANT_ACCESS_FILE) + ">");
  // Writing through a planted link with the flag leaves the link's target alone.
  EXPECT_EQ(CreateFile((dir / "file-link").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadFileBytes(target), "secret");
}

// A private folder is made with mode 0700, and a second request for the same name fails instead of
// taking over what is there. Recognition looks at the name itself: a link is refused even though
// it leads to the user's own folder.
TEST(PrivateFolders, MadeExclusivelyForTheUserAndRecognisedOnlyAsRealFolders) {
  TempDir dir;
  const std::string own = dir / "own";
  ASSERT_TRUE(halvory::platform::CreatePrivateDirectory(own.c_str()));
  EXPECT_EQ(ModeOf(own), 0700u);
  EXPECT_FALSE(halvory::platform::CreatePrivateDirectory(own.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(halvory::platform::IsOwnDirectory(own.c_str()));
  ASSERT_EQ(symlink(own.c_str(), (dir / "link").c_str()), 0);
  WriteFileBytes(dir / "file", "");
  for (const char* name : {"link", "file", "missing"})
    EXPECT_FALSE(halvory::platform::IsOwnDirectory((dir / name).c_str())) << name;
  // Left out for root, who normally owns "/" and would rightly be told so.
  if (geteuid() != 0) {
    EXPECT_FALSE(halvory::platform::IsOwnDirectory("/"));
  }

  std::set<std::string> made;
  for (int i = 0; i < 20; ++i) {
    const std::string t = halvory::platform::CreateTempDirectory(own.c_str(), "hvr");
    ASSERT_FALSE(t.empty());
    // Each name must begin with the folder and the prefix, and all 20 must differ; the folders are
    // not removed in between, so a repeated name could not be created again.
    EXPECT_EQ(t.rfind(own + "/hvr", 0), 0u) << t;
    EXPECT_EQ(ModeOf(t), 0700u);
    made.insert(t);
  }
  EXPECT_EQ(made.size(), 20u);
  // A name already taken is passed over, not shared.
  halvory::platform::SetTempNamesForTests({"taken", "free"});
  ASSERT_TRUE(CreateDirectory((own + "/xtaken").c_str(), nullptr));
  EXPECT_EQ(halvory::platform::CreateTempDirectory(own.c_str(), "x"), own + "/xfree");
}

// Shows how the request log is used: a scope collects the names of the calls in the order made,
// and an injected failure takes the place of a call's normal result. The layer must then behave as
// if the system itself had refused.
TEST(FileRequests, EveryRequestEntersTheLogAndInjectedFailuresBecomeLastErrors) {
  namespace log = halvory::platform::requestlog;
  TempDir dir;
  const std::string f = dir / "f.txt";
  log::Scope scope;
  HANDLE h = CreateFile(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  WriteFile(h, "abc", 3, &n, nullptr);
  CloseHandle(h);
  GetFileAttributes(f.c_str());
  DeleteFile(f.c_str());
  EXPECT_EQ(log::Names(), (std::vector<std::string>{"CreateFile", "WriteFile", "CloseHandle",
                                                    "GetFileAttributes", "DeleteFile"}));

  // A Win32 code travels as its HRESULT; anything else is a general failure. Counted
  // injections run out.
  log::InjectFailure("CreateDirectory", static_cast<HRESULT>(0x80070000u | ERROR_DISK_FULL), 1);
  EXPECT_FALSE(CreateDirectory((dir / "a").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(PathFileExists((dir / "a").c_str()));
  EXPECT_TRUE(CreateDirectory((dir / "a").c_str(), nullptr));

  // E_FAIL carries no Win32 code, so it appears as ERROR_GEN_FAILURE. No count is given, which
  // keeps the failure in force for further writes.
  log::InjectFailure("WriteFile", E_FAIL);
  h = CreateFile(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A value that differs from both 0 and the 3 bytes asked for, so that the count must really be
  // reset on failure.
  n = 9;
  EXPECT_FALSE(WriteFile(h, "abc", 3, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_EQ(n, 0u);
  // A failed close must not leave a handle open: the second attempt finds no such handle, which a
  // caller must know before trying to close again.
  log::InjectFailure("CloseHandle", E_FAIL, 1);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));  // closed even so
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // CREATE_ALWAYS made the file, but the failed write put nothing in it.
  EXPECT_EQ(ReadFileBytes(f), "");
}

// Whole-file writes: made of logged requests, so injected failures reach them; a failed write
// leaves neither a file cut short nor a stray sibling, and a replacement never goes through a
// link standing at the target.
TEST(FileRequests, WholeFileWritesAreLoggedAndLeaveNothingHalfWritten) {
  namespace log = halvory::platform::requestlog;
  using halvory::platform::CreateDirectoryPath;
  using halvory::platform::ReplaceFileContents;
  using halvory::platform::WriteWholeFile;
  TempDir dir;
  const std::string page = dir / "page.htm";
  {
    log::Scope scope;
    // The 10 is the length of the text without its zero. The log shows one open, one write and one
    // close, so a failure injected into any of these names reaches this function.
    ASSERT_TRUE(WriteWholeFile(page.c_str(), "<p>one</p>", 10, CREATE_ALWAYS));
    EXPECT_EQ(log::Names(), (std::vector<std::string>{"CreateFile", "WriteFile", "CloseHandle"}));
  }
  EXPECT_EQ(ReadFileBytes(page), "<p>one</p>");
  // CREATE_NEW refuses a taken name, and the page must keep its text: the clean-up after a failure
  // may remove only a file this call created.
  EXPECT_FALSE(WriteWholeFile(page.c_str(), "x", 1, CREATE_NEW));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFileBytes(page), "<p>one</p>");
  {
    log::Scope scope;
    log::InjectFailure("WriteFile", E_FAIL);
    // The file is created before the write fails, so it must be removed again rather than left
    // empty.
    EXPECT_FALSE(WriteWholeFile((dir / "cut.htm").c_str(), "abc", 3, CREATE_ALWAYS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_FALSE(PathFileExists((dir / "cut.htm").c_str()));
    // The replacement's sibling goes again; the target keeps its old text.
    EXPECT_FALSE(ReplaceFileContents(page.c_str(), "two", 3));
    // The write failure is lifted so that the next replacement gets as far as moving its finished
    // sibling over the target, and fails there instead.
    log::ClearInjections();
    log::InjectFailure("MoveFileEx", E_FAIL, 1);
    EXPECT_FALSE(ReplaceFileContents(page.c_str(), "two", 3));
  }
  EXPECT_EQ(ReadFileBytes(page), "<p>one</p>");
  // One entry means that only page.htm is left: neither the cut file nor a sibling of the two
  // failed replacements.
  EXPECT_EQ(halvory::platform::FolderEntries(dir.path().string()).size(), 1u);

  // A link at the target is replaced by the file; what it named is untouched.
  const std::string kept = dir / "kept.txt";
  ASSERT_TRUE(WriteWholeFile(kept.c_str(), "kept", 4, CREATE_NEW));
  const std::string summary = dir / "summary.txt";
  // The summary name is a link to kept.txt. Writing through it would change kept.txt, so both
  // contents are checked after the replacement, and then that the name is now a real file.
  ASSERT_EQ(::symlink(kept.c_str(), summary.c_str()), 0);
  ASSERT_TRUE(ReplaceFileContents(summary.c_str(), "new", 3));
  EXPECT_EQ(ReadFileBytes(summary), "new");
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  EXPECT_TRUE(halvory::platform::IsRealFile(GetFileAttributes(summary.c_str())));

  // Appending: to the end of what is there, or a new file; never through a link; a new file
  // whose write failed goes again, an old one keeps what it had.
  using halvory::platform::AppendToFile;
  const std::string index = dir / "index.htm";
  {
    log::Scope scope;
    ASSERT_TRUE(AppendToFile(index.c_str(), "ab", 2));
    // The seek stands between open and write: the file opens at its start, and without the move to
    // the end "cd" would overwrite "ab".
    EXPECT_EQ(log::Names(), (std::vector<std::string>{"CreateFile", "SetFilePointerEx", "WriteFile", "CloseHandle"}));
  }
  ASSERT_TRUE(AppendToFile(index.c_str(), "cd", 2));
  EXPECT_EQ(ReadFileBytes(index), "abcd");
  const std::string linked = dir / "linked.htm";
  ASSERT_EQ(::symlink(kept.c_str(), linked.c_str()), 0);
  // An append must open the existing file itself, so a link in its place is refused, where a
  // replacement would have put a file there instead.
  EXPECT_FALSE(AppendToFile(linked.c_str(), "x", 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  {
    log::Scope scope;
    log::InjectFailure("WriteFile", E_FAIL);
    // The same write failure hits both appends, with different clean-up: the file this call
    // created is removed, while the existing index stays as "abcd".
    EXPECT_FALSE(AppendToFile((dir / "fresh.htm").c_str(), "abc", 3));
    EXPECT_FALSE(PathFileExists((dir / "fresh.htm").c_str()));
    EXPECT_FALSE(AppendToFile(index.c_str(), "ef", 2));
  }
  EXPECT_EQ(ReadFileBytes(index), "abcd");

  // Links: made with the text given, logged; a taken name fails.
  {
    log::Scope scope;
    // The link's own name comes first, then the text it holds. A relative text is resolved from
    // the link's folder, so "kept.txt" leads to the file beside it.
    ASSERT_TRUE(CreateSymbolicLink((dir / "second").c_str(), "kept.txt", 0));
    EXPECT_EQ(log::Names(), std::vector<std::string>{"CreateSymbolicLink"});
  }
  EXPECT_EQ(ReadFileBytes(dir / "second"), "kept");
  // The refused request names another target, so an existing link is not silently pointed
  // elsewhere.
  EXPECT_FALSE(CreateSymbolicLink((dir / "second").c_str(), "page.htm", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // Folders: every missing level is made, existing ones are passed over, a file in the way fails.
  const std::string deep = dir / "a/b/c";
  // The second request below for the same path succeeds as well, so callers need not check first
  // whether the folders exist.
  ASSERT_TRUE(CreateDirectoryPath(deep.c_str()));
  EXPECT_TRUE(halvory::platform::IsRealFolder(GetFileAttributes(deep.c_str())));
  EXPECT_TRUE(CreateDirectoryPath(deep.c_str()));
  // The page is a file, so no folder can be made beneath it.
  EXPECT_FALSE(CreateDirectoryPath((page + "/inner").c_str()));
  log::Scope scope;
  // The single failure stops the first attempt. Repeating the call then makes both levels, so an
  // attempt that failed does not stand in the way of a later one.
  log::InjectFailure("CreateDirectory", E_FAIL, 1);
  EXPECT_FALSE(CreateDirectoryPath((dir / "d/e").c_str()));
  EXPECT_TRUE(CreateDirectoryPath((dir / "d/e").c_str()));
}
