#include "framework/CPathSplitter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/testing/TestFolder.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* title;
  const char* extension;
  const char* folderWithoutSeparator;
};

TEST(CPathSplitter, SplitsAndJoinsPaths) {
  const SplitCase cases[] = {
      {"C:\\a\\b\\file.ext", "C:", "\\a\\b\\", "file", ".ext", "C:\\a\\b"},
      {"C:\\x.txt", "C:", "\\", "x", ".txt", "C:\\"},
      {"/home/user/report.htm", "", "/home/user/", "report", ".htm", "/home/user"},
      {"/tmp/a.b.c", "", "/tmp/", "a.b", ".c", "/tmp"},
      {"mixed/sep\\name", "", "mixed/sep\\", "name", "", "mixed/sep"},
      {"plain", "", "", "plain", "", ""},
      {"/x", "", "/", "x", "", "/"},
      {"a/", "", "a/", "", "", "a/"},
      {"abc/", "", "abc/", "", "", "abc"},
      {"/dir.d/.hidden", "", "/dir.d/", "", ".hidden", "/dir.d"},
      {"//server/share/f.x", "", "//server/share/", "f", ".x", "//server/share"},
      {"/ü/Grüße.häh", "", "/ü/", "Grüße", ".häh", "/ü"},
  };
  for (const SplitCase& c : cases) {
    CPathSplitter s{CString(c.path)};
    EXPECT_EQ(s.GetDrive(), c.drive) << c.path;
    EXPECT_EQ(s.GetDirectory(), c.directory) << c.path;
    EXPECT_EQ(s.GetFileTitle(), c.title) << c.path;
    EXPECT_EQ(s.GetExtension(), c.extension) << c.path;
    EXPECT_EQ(s.GetFileName(), CString(c.title) + c.extension) << c.path;
    EXPECT_EQ(s.GetFolder(), CString(c.drive) + c.directory) << c.path;
    EXPECT_EQ(s.GetPathWithoutExtension(), CString(c.drive) + c.directory + c.title) << c.path;
    EXPECT_EQ(s.GetFolderWithoutSeparator(), c.folderWithoutSeparator) << c.path;
  }
}

TEST(CPathSplitter, EmptyAndResetPaths) {
  CPathSplitter s;
  EXPECT_TRUE(s.GetFolder().IsEmpty());
  EXPECT_TRUE(s.GetFileName().IsEmpty());
  s.SetPath("/a/b.c");
  s.SetPath("d");
  EXPECT_EQ(s.GetDirectory(), "");
  EXPECT_EQ(s.GetExtension(), "");
  EXPECT_EQ(s.GetFileTitle(), "d");
}

TEST(CPathSplitter, NormalizeSlashesKeepsTheFirstTwoCharacters) {
  const char* cases[][2] = {
      {"//server/share/f", "//server\\share\\f"},
      {"/a/b/c", "/a\\b\\c"},
      {"C:/x/y", "C:\\x\\y"},
      {"ab", "ab"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CPathSplitter::NormalizeSlashes(c[0]), c[1]) << c[0];
}

TEST(CPathSplitter, CreateFoldersMakesEveryLevel) {
  TestFolder tmp;
  CPathSplitter deep{CString(tmp / "one/two/three/file.txt")};
  EXPECT_EQ(deep.CreateFolders(), 1);
  EXPECT_TRUE(fs::is_directory(tmp / "one/two/three"));
  // Existing levels are passed over; the deepest one existing already answers 0.
  EXPECT_EQ(deep.CreateFolders(), 0);
  CPathSplitter deeper{CString(tmp / "one/two/three/four/f")};
  EXPECT_EQ(deeper.CreateFolders(), 1);
  EXPECT_TRUE(fs::is_directory(tmp / "one/two/three/four"));
  // No level after the first character: nothing to create.
  EXPECT_EQ(CPathSplitter(CString("file.txt")).CreateFolders(), 1);
  // A file in the way of a level makes the deepest creation fail.
  std::ofstream(tmp / "blocker").put('x');
  EXPECT_EQ(CPathSplitter(CString(tmp / "blocker/sub/f")).CreateFolders(), 0);
}

TEST(GetDataFolder, CreatesAPrivateFolderInTheTemporaryFolder) {
  TestFolder tmp;
  TempFolderSetting scope(tmp.Path());
  EXPECT_EQ(GetTempFolder(), CString(tmp.Path() + "/"));
  const std::string expected = tmp / "CVHalvory2016";
  EXPECT_EQ(GetDataFolder(), CString(expected));
  struct stat st {};
  ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second call finds the folder of its own.
  std::ofstream(expected + "/keep").put('x');
  EXPECT_EQ(GetDataFolder(), CString(expected));
  EXPECT_TRUE(fs::exists(expected + "/keep"));
}

// A name taken by anything but a folder of our own is never used: the suite works in a
// private folder of the same name inside a new folder with an unpredictable name, the same one
// for every call, and leaves what it found alone.
TEST(GetDataFolder, TakenNameGivesAPrivateFolderNobodyCouldPrepare) {
  std::vector<std::string> kinds = {"file", "link to a folder", "dangling link"};
  if (::geteuid() == 0) kinds.push_back("another user's folder");  // only the superuser can make one
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    TestFolder tmp;
    TempFolderSetting scope(tmp.Path());
    const std::string name = tmp / "CVHalvory2016";
    if (kind == "file") {
      std::ofstream(name).put('x');
    } else if (kind == "link to a folder") {
      fs::create_directory(tmp / "elsewhere");
      fs::create_directory_symlink(tmp / "elsewhere", name);
    } else if (kind == "dangling link") {
      fs::create_symlink(tmp / "nothing", name);
    } else {
      fs::create_directory(name);
      fs::permissions(name, fs::perms::all);
      ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    }
    const auto before = fs::symlink_status(name).type();

    const std::string folder = GetDataFolder().str();
    const fs::path parent = fs::path(folder).parent_path();
    EXPECT_EQ(fs::path(folder).filename(), "CVHalvory2016");
    EXPECT_EQ(parent.parent_path(), fs::path(tmp.Path()));
    EXPECT_NE(parent.filename(), "CVHalvory2016");
    EXPECT_EQ(parent.filename().string().rfind("CVHalvory2016-", 0), 0u) << parent;
    for (const fs::path& own : {fs::path(folder), parent}) {
      struct stat st {};
      ASSERT_EQ(::lstat(own.c_str(), &st), 0) << own;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << own;
      EXPECT_EQ(st.st_uid, ::geteuid()) << own;
      EXPECT_EQ(st.st_mode & 077, 0u) << own << " is open to others";
    }
    // What was there stays as it was, and nothing went through the link.
    EXPECT_EQ(fs::symlink_status(name).type(), before);
    if (kind == "link to a folder") {
      EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
    }
    // Every call answers the same folder; removed (as the loader does at shut-down), it is
    // made again in the same place.
    EXPECT_EQ(GetDataFolder().str(), folder);
    fs::remove_all(folder);
    EXPECT_EQ(GetDataFolder().str(), folder);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
  }
}

TEST(GetDataFolder, FallsBackWhenTheFolderCannotBeCreated) {
  struct Case {
    const char* what;
    bool needsNonRoot;  // permissions do not stop the superuser
  } cases[] = {{"the temporary folder is a file", false}, {"read-only temporary folder", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    TestFolder tmp;
    std::string folder = tmp.Path();
    if (!c.needsNonRoot) {
      folder = tmp / "plain-file";
      std::ofstream(folder).put('x');
    } else {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    TempFolderSetting scope(folder);
    EXPECT_EQ(GetDataFolder(), CString(folder + "/"));
    if (c.needsNonRoot) fs::permissions(folder, fs::perms::owner_all);
  }
}


TEST(GetDataFolder, MakesAndChecksItsFolderThroughThePlatform) {
  namespace log = platform::requestlog;
  TestFolder tmp;
  TempFolderSetting scope(tmp.Path());
  log::Scope requests;
  log::InjectFailure("CreateDirectory", E_FAIL, 1);
  // Nothing of that name, and it cannot be made: the temporary folder serves.
  EXPECT_EQ(GetDataFolder(), CString(tmp.Path() + "/"));
  EXPECT_FALSE(fs::exists(tmp / "CVHalvory2016"));
  log::Clear();
  EXPECT_EQ(GetDataFolder(), CString(tmp / "CVHalvory2016"));
  EXPECT_EQ(log::Names(), (std::vector<std::string>{"GetTempPath", "CreateDirectory"}));
  log::Clear();
  EXPECT_EQ(GetDataFolder(), CString(tmp / "CVHalvory2016"));
  EXPECT_EQ(log::Names(), (std::vector<std::string>{"GetTempPath", "CreateDirectory", "GetNamedSecurityInfo"}));
}

}  // namespace
}  // namespace halvory::test
