/*
 * Converts paths between the two separator styles and splits them into drive, folder, name and
 * extension, with a table of inputs and expected parts.
 */
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Path, SeparatorsConvertBothWays) {
  EXPECT_EQ(halvory::platform::NativePath("lang\\english\\MirelleResu.dll"),
            "lang/english/MirelleResu.dll");
  EXPECT_EQ(halvory::platform::WindowsPath("/opt/halvory/lang/"), "\\opt\\halvory\\lang\\");
  EXPECT_EQ(halvory::platform::NativePath(""), "");
}

// The last dot in the file name starts the extension, so a.b.c gives a.b and .c, while the dot in
// dir.d/name belongs to the folder. A path ending in a separator has no name.
TEST(Path, SplitsAsTheRuntimeDoes) {
  struct Case {
    std::string path, drive, dir, fname, ext;
  } cases[] = {
      {"C:\\a\\b\\file.ext", "C:", "\\a\\b\\", "file", ".ext"},
      {"C:\\x.txt", "C:", "\\", "x", ".txt"},
      {"a.b.c", "", "", "a.b", ".c"},
      {"/tmp/reports/R1/", "", "/tmp/reports/R1/", "", ""},
      {"dir.d/name", "", "dir.d/", "name", ""},
      {".hidden", "", "", "", ".hidden"},
      {"", "", "", "", ""},
      // Parts longer than the buffers are cut, never overrun.
      {"/" + std::string(300, 'n') + ".e", "", "/", std::string(255, 'n'), ".e"},
  };
  for (const auto& c : cases) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _wsplitpath(c.path.c_str(), drive, dir, fname, ext);
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(fname, c.fname) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
  char fname[_MAX_FNAME];
  // Null skips a part the caller does not want.
  _splitpath("C:\\a\\only.txt", nullptr, nullptr, fname, nullptr);
  EXPECT_STREQ(fname, "only");
}

}  // namespace
