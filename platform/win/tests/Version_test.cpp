/*
 * Checks that a product version can be read out of binary files, both directly by path and through
 * the Windows version-information calls. The version is found as a text marker inside the file, so
 * the tests compare built modules with the build's own version and then write files with
 * malformed, missing or deeply buried markers.
 */
#include "platform/win/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/Module.h"
#include "platform/win/tests/WinTestSupport.h"

using halvory::test::TempDir;
using halvory::test::WriteFileBytes;

namespace {

const std::string kModuleDir = WIN_TEST_MODULE_DIR;
const std::string kKey = std::string("HALVORY-VERSION") + "-BLOCK:";

TEST(Version, BuildVersionComesFromTheBuild) {
  EXPECT_EQ(halvory::platform::BuildVersion().Text(), WIN_PRODUCT_VERSION);
}

TEST(Version, FilesThatLinkTheLayerCarryTheBuildVersion) {
  const auto build = halvory::platform::BuildVersion();
  struct Case {
    std::string path;
    bool carries;
  } cases[] = {
      {halvory::platform::ModuleFileName(GetModuleHandle(nullptr)), true},
      {kModuleDir + "/libWinTestModule.so", true},
      {kModuleDir + "/WinTestModule.dll", true},  // module names map as for LoadLibrary
      {kModuleDir + "/libWinBrokenModule.so", false},
      {kModuleDir + "/none.dll", false},
  };
  for (const auto& c : cases) {
    auto v = halvory::platform::GetModuleVersion(c.path);
    // A file without a version, or one that doesn't exist, must give an empty optional.
    EXPECT_EQ(v.has_value(), c.carries) << c.path;
    if (v) {
      EXPECT_EQ(*v, build) << c.path;
    }
  }
}

// The loader's way: translation table, then the product version text of the first language.
TEST(Version, VersionBlockAnswersTheWindowsQueries) {
  std::string self = halvory::platform::ModuleFileName(GetModuleHandle(nullptr));
  // Starts nonzero so that the later check proves the call wrote a zero.
  DWORD handle = 99;
  DWORD size = GetFileVersionInfoSizeW(self.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  // A buffer one byte short of the reported size must be refused.
  EXPECT_FALSE(GetFileVersionInfo(self.c_str(), 0, size - 1, block.data()));
  ASSERT_TRUE(GetFileVersionInfoW(self.c_str(), 0, size, block.data()));

  WORD* translation = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<LPVOID*>(&translation), &len));
  // Four bytes are one pair of 16-bit values, language then code page.
  ASSERT_EQ(len, 4u);
  char sub[64];
  // Padding to four hex digits matters: the pair 0x0409 and 0x04B0 becomes 040904b0 in the path.
  std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                translation[1], "ProductVersion");
  char* text = nullptr;
  ASSERT_TRUE(VerQueryValue(block.data(), sub, reinterpret_cast<LPVOID*>(&text), &len));
  EXPECT_STREQ(text, WIN_PRODUCT_VERSION);
  EXPECT_EQ(len, std::string(WIN_PRODUCT_VERSION).size() + 1);

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len));
  auto v = halvory::platform::BuildVersion();
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwProductVersionMS, (v.major << 16) | v.minor);
  EXPECT_EQ(fixed->dwProductVersionLS, (v.build << 16) | v.revision);

  // A language that is not in the block must fail, not fall back to the one that is.
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040704b0\\ProductVersion",
                             reinterpret_cast<LPVOID*>(&text), &len));
}

TEST(Version, FilesWithoutVersionHaveNone) {
  TempDir dir;
  // Lookalike markers are not versions.
  std::string fake = dir / "fake.dll";
  // Three near misses: too few parts, no digits, and a last part above 65535, too large for 16
  // bits.
  WriteFileBytes(fake, "xx " + kKey + "2020.1;" + kKey + "abc;" + kKey + "1.2.3.99999;");
  DWORD handle = 0;
  // Cleared so that the code read below can only come from the call under test.
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSize(fake.c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSize((dir / "missing.dll").c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A real marker far into a large file is still found.
  std::string big = dir / "big.bin";
  // (Built from pieces so that this test program does not itself carry the marker.)
  WriteFileBytes(big, std::string(3 << 20, 'z') + kKey + "7.6.5.4;");
  // The marker sits behind 3 MiB of filler, so reading just the start of the file would miss it.
  auto v = halvory::platform::GetModuleVersion(big);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->Text(), "7.6.5.4");
}

}  // namespace
