/*
 * Checks how the loader keeps its list of indexes, finds an already loaded module by its file, and
 * reads and compares product versions. The list is plain text with a comma after each index, so
 * "3,7," holds 3 and 7. The module test loads a real library, while the list and comparison tests
 * run through tables of cases.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "loader/qmoslToolModules.h"
#include "loader/qmoslVersion.h"
#include "platform/testing/TestFolder.h"
#include "platform/win/Module.h"

namespace {

using halvory::loader::ListHasEntry;
using halvory::loader::ListWithoutFirstEntry;

TEST(LoadedList, EntriesMatchWholeNumbersOnly) {
  struct Case {
    const char* list;
    unsigned index;
    bool has;
  } cases[] = {
      {"", 3, false},      {"3,", 3, true},       {"11,", 1, false},  {"3,7,", 7, true},
      {"3,7,", 73, false}, {"11,11,", 11, true},  {"1,11,", 1, true}, {"31,", 3, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ListHasEntry(CString(c.list), c.index), c.has) << c.list << " " << c.index;
}

// An index may be listed twice, and one removal takes one entry: "11,11," without 11 leaves "11,".
// The 3 inside 13 is no entry, so "13,3," without 3 gives "13,", and an index that is not listed
// leaves the text unchanged.
TEST(LoadedList, RemovingTakesTheFirstEntryOfTheIndexOnly) {
  struct Case {
    const char* list;
    unsigned index;
    const char* after;
  } cases[] = {
      {"3,8,", 3, "8,"},       {"8,3,", 3, "8,"},         {"11,11,", 11, "11,"},
      {"11,1,", 1, "11,"},     {"13,3,", 3, "13,"},       {"7,", 3, "7,"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListWithoutFirstEntry(CString(c.list), c.index).str(), c.after) << c.list;
}

TEST(LoadedModules, OnlyTheVeryFileCounts) {
  // Two copies of one library in two folders: loading one does not make the other loaded.
  halvory::test::TestFolder root;
  namespace fs = std::filesystem;
  for (const char* folder : {"a", "b"}) {
    fs::path dir = root / folder;
    fs::create_directories(dir);
    fs::copy_file(LOADER_FAKES_DIR "/libWeltham.so", dir / "libWeltham.so");
  }
  // The paths use the Windows name although the copied file is libWeltham.so, so loading and
  // lookup must both resolve it to the same file.
  CString a(root / "a/Weltham.dll"), b(root / "b/Weltham.dll");
  EXPECT_EQ(halvory::loader::LoadedModuleFile(a), nullptr);
  HMODULE loaded = LoadLibrary(a);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(halvory::loader::LoadedModuleFile(a), loaded);
  EXPECT_EQ(halvory::loader::LoadedModuleFile(b), nullptr);
  EXPECT_EQ(halvory::loader::LoadedModuleFile(CString(root / "c/Weltham.dll")), nullptr);
  FreeLibrary(loaded);
}

TEST(ProductVersions, AreReadFromTheFilesVersionData) {
  // The loader carries the build's version; a file without version data gives nothing.
  std::string own = ReadProductVersion(LOADER_LIBRARY);
  EXPECT_FALSE(own.empty());
  EXPECT_EQ(CompareProductVersions(own, own), 0);
  EXPECT_EQ(ReadProductVersion(LOADER_LANG_DIR "/english/OstreloCvResu.json"), "");
  EXPECT_EQ(ReadProductVersion("/no/such/file"), "");
}

// 2020.10 is above 2020.9 because 10 and 9 compare as numbers, and a comma separates parts as a
// dot does. A host that stops early is equal as far as it goes (2020 against 2020.5 gives 0),
// while a host with further parts is ahead (2020.0.1 against 2020 gives 1).
TEST(ProductVersions, PartsCompareAsNumbersAtTheSamePlace) {
  struct Case {
    const char* host;
    const char* loader;
    int expected;
  } cases[] = {
      {"2020.1.0.0", "2020.1.0.0", 0}, {"2020.1", "2020.2", -1},    {"2021,0", "2020.9", 1},
      {"2020.10", "2020.9", 1},        {"2020", "2020.5", 0},       {"2020.0.1", "2020", 1},
      {"", "", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareProductVersions(c.host, c.loader), c.expected) << c.host << " vs " << c.loader;
}

}  // namespace
