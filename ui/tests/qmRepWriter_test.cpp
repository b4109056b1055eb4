/*
 * Drives the report writer through its free functions and checks the files on disk, the shared
 * ReportLocation() and the message boxes. A report needs a run of calls: CreateReportWriter, then
 * InitReportLocation with CreateReportFolders, or SetReportLocation, which does the work of both,
 * then the sections and rows, and last WriteReport, which turns the collected sections into three
 * UTF-16 pages. Writer and location outlive a single call, so the fixture holds a guard beside a
 * settings key and folder of its own. The two functions at the end lend another test a valid
 * location and take it back.
 */
#include "ui/qmRepWriter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/mfc/UiTypes.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"
#include "ui/HtmlText.h"
#include "ui/qmReportElement.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;

SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = WORD(year), t.wMonth = WORD(month), t.wDay = WORD(day);
  t.wHour = WORD(hour), t.wMinute = WORD(minute), t.wSecond = WORD(second);
  return t;
}

std::string Golden(const char* name) {
  std::string path = UI_TEST_DATA_DIR "/";
  path += name;
  return ReadBytes(path);
}

// Members are destroyed in reverse order: the folder first, then the key, and the guard last.
// SetUp stores the folder in the key, which makes CreateReportWriter and InitReportLocation place
// reports below it.
class ReportWriter : public ::testing::Test {
 protected:
  ReportStateGuard guard;
  TestSettingsKey key;
  TestFolder folder;
  void SetUp() override { key.SetFolder(folder.Path()); }

  // A writer whose report folder «test folder»/name exists.
  void StartReport(const char* name) {
    // The key has to hold the folder before this call reads it. InitReportLocation answers 1 only
    // while no folder of that name exists, so this helper works once per name in a folder. A
    // failed ASSERT leaves the helper, not the test that called it.
    CreateReportWriter(key.Key(), "Geometry Check");
    ASSERT_EQ(InitReportLocation(key.Key(), name), 1);
    ASSERT_TRUE(CreateReportFolders("Cannot create %s"));
  }
  std::string Page(const char* report, const char* page) {
    return ReadBytes(folder / (std::string(report) + "/" + page));
  }
};

// Every kind of section, row and image, with model texts that need escaping: the title's
// values are escaped by the writer, the others by the caller.
TEST_F(ReportWriter, WritesPagesByteForByte) {
  // The title shows date and user, so both are pinned before the report is built; otherwise the
  // golden pages would match at one moment and for one login only.
  halvory::ui::SetReportClockForTests(At(2025, 2, 1, 14, 5, 9));
  halvory::ui::SetReportUserForTests(CString("o'neil"));
  // The name serves as folder name and as title value: the ampersand stays raw on disk and is
  // escaped on the page. In the title below, the last value holds U+1D11E, which takes a surrogate
  // pair in the UTF-16 page.
  StartReport("R&D");
  // A value holding a bar stays in one cell.
  SetReportTitle("Check of Part \"7\"", "English", "Report Name|", "R&D", "Model|",
                 "/m/a<b>.crvprt", "Config|", "", "Date|", "User|", "Title & more",
                 "Report \"A\"", "Extra|", "", "Note|", "x|Größe 𝄞");
  BeginReportSection(5, "Options");
  AddReportSubHeading(2, "Settings", false);
  AddReportTableRow("Setting|Value");
  AddReportLinkedRow("Tolerance||0.01|mm");
  AddTextColorRow("Colour", RGB(255, 128, 0));
  EndReportTable();
  BeginReportSection(0, "Results");
  AddReportHeading(EscapeReportText("Faces <3>"), true);
  AddReportSubHeading(2, "Edges", true);
  AddReportTableRow("");
  EndReportTable();
  AppendReportText(MakeReportSubHeading(3, "Loose"));
  BeginReportSection(4, "Views");
  // The items come before the images because a view's navigation bar is built from them. Iso is
  // not among them, and Never lacks a first image, so it adds nothing.
  SetSectionItems({"Front", "Top", "Right"});
  AddReportImages("Top", "/x/Top.jpg", "/x/Top2.jpg", "a", "b");
  AddReportImages("", "/x/Front.jpg", "", "Front view", "");
  AddReportImages("Iso", "/x/Iso.jpg", "", "", "");
  AddReportImages("Never", "", "/x/n.jpg", "", "");
  AddColoredImagePair("Right", "/x/band.bmp", "/x/Right.jpg", RGB(0, 0, 255));
  BeginReportSection(3, "Summary");
  BeginColorKeyTable("Key");
  AddColorKeyRow("thin", RGB(255, 0, 0));
  EndReportTable();
  AppendReportText("<p>raw &amp; ready</p>");
  // Code 0 already has a section, so this continues Results under its first label instead of
  // starting one called Other.
  BeginReportSection(0, "Other");
  AppendReportText("<br>");
  WriteReport(0);

  for (const char* page : {"qmReport/details.htm", "qmReport/contents.htm", "qmReportIndex.htm"}) {
    const std::string name = fs::path(page).filename().string();
    EXPECT_EQ(Page("R&D", page), Golden(name.c_str())) << page;
  }
  // Written again, the pages come out the same.
  WriteReport(0);
  // Writing must neither use up the sections nor append to the old file.
  EXPECT_EQ(Page("R&D", "qmReport/details.htm"), Golden("details.htm"));
}

TEST_F(ReportWriter, ModePlacesOrDropsTheOptions) {
  StartReport("Modes");
  SetReportTitle("TTT", "English", "N|", "Modes", "", "", "", "", "D|", "U|", "TTT", "S", "", "", "", "");
  BeginReportSection(5, "OPTS");
  BeginReportSection(3, "SUMM");
  BeginReportSection(4, "VIEWS");
  // Mode 0 puts the options behind the summary, 1 in front of it, and 2 leaves them out, as does
  // -1. Where hasOptions is false, optionsFirst is not looked at.
  const struct {
    int mode;
    bool hasOptions;
    bool optionsFirst;
  } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}, {-1, false, false}};
  for (const auto& c : cases) {
    WriteReport(c.mode);
    for (const char* page : {"qmReport/details.htm", "qmReport/contents.htm"}) {
      const std::string text = Page("Modes", page);
      // The pages hold UTF-16LE, so a mark is converted before the byte search: SUMM becomes eight
      // bytes, each letter followed by a zero.
      auto at = [&](const char* s) { return text.find(halvory::ui::ToUtf16LE(s)); };
      // A missing mark gives npos, the largest value, and TTT would then compare as smaller
      // without proving anything.
      ASSERT_NE(at("SUMM"), std::string::npos);
      EXPECT_LT(at("TTT"), at("SUMM"));
      EXPECT_LT(at("SUMM"), at("VIEWS"));
      EXPECT_EQ(at("OPTS") != std::string::npos, c.hasOptions) << c.mode << page;
      if (c.hasOptions) {
        EXPECT_EQ(at("OPTS") < at("SUMM"), c.optionsFirst) << c.mode << page;
      }
    }
  }
}

TEST_F(ReportWriter, WithoutTitleTheIndexHoldsOnlyTheByteOrderMark) {
  StartReport("Bare");
  WriteReport(0);
  EXPECT_EQ(Page("Bare", "qmReportIndex.htm"), "\xFF\xFE");
  const std::string details = Page("Bare", "qmReport/details.htm");
  EXPECT_EQ(details, "\xFF\xFE" + halvory::ui::ToUtf16LE((PageHeader() + PageFooter()).view()));
}

TEST_F(ReportWriter, NothingIsWrittenOrShownWithoutValidLocation) {
  CreateReportWriter(key.Key(), "Tool");
  // The answer 1 says only that the name is free. CreateReportFolders, which makes the location
  // usable, is not called here, so WriteReport must not create the folder by itself.
  ASSERT_EQ(InitReportLocation(key.Key(), "Never"), 1);
  WriteReport(0);
  EXPECT_FALSE(fs::exists(folder / "Never"));
}

TEST_F(ReportWriter, PathsFollowTheReportLocation) {
  EXPECT_EQ(GetReportPath(), "");
  EXPECT_EQ(GetReportImagePath("Front"), "");
  EXPECT_EQ(GetReportImageFolder(), "");
  key.SetFolder(folder.Path() + "/");  // one trailing separator is dropped
  StartReport("R1");
  const std::string report = folder / "R1";
  EXPECT_EQ(GetReportPath().str(), report);
  EXPECT_EQ(GetReportImageFolder().str(), report + "/qmReport/Jpeg");
  EXPECT_TRUE(fs::is_directory(GetReportImageFolder().str()));
  // The pages' "jpeg//" image references reach the "Jpeg" folder where letter case counts.
  EXPECT_TRUE(fs::equivalent(report + "/qmReport/jpeg", report + "/qmReport/Jpeg"));
  // View names from models stay inside the image folder.
  const struct {
    const char* view;
    // Slash, backslash and colon each become an underscore, which keeps "../../x" one file name. A
    // name of dots alone has them replaced and gets one more underscore in front: "." gives "__",
    // ".." gives "___", and an empty name gives "_".
    const char* file;
  } cases[] = {{"Front", "Front.jpg"}, {"Top view (2)", "Top view (2).jpg"},
               {"../../x", ".._.._x.jpg"}, {"a/b\\c:d", "a_b_c_d.jpg"}, {"..", "___.jpg"},
               {".", "__.jpg"}, {"", "_.jpg"}};
  for (const auto& c : cases)
    EXPECT_EQ(GetReportImagePath(c.view).str(), report + "/qmReport/Jpeg/" + c.file) << c.view;
}

TEST_F(ReportWriter, InitReportLocationChecksTheFolderAndKeepsTheNameAsGiven) {
  CreateReportWriter(key.Key(), "Tool");
  EXPECT_EQ(InitReportLocation(key.Key(), " Spaced "), 1);
  EXPECT_EQ(ReportLocation().reportName, " Spaced ");
  fs::create_directories(folder / "Old");
  EXPECT_EQ(InitReportLocation(key.Key(), "Old"), 0);
  EXPECT_FALSE(ReportLocation().valid);
}

TEST_F(ReportWriter, SetReportLocationAnswersByCode) {
  CreateReportWriter(key.Key(), "Tool");
  const CString base = CString(folder.Path().c_str()) + "/";
  fs::create_directories(folder / "Taken");
  // Code 15 means a name that cannot be a folder, 13 an existing folder while overwrite is 0, and
  // 0 success. Blanks at both ends do not count, so a name of blanks is refused like an empty one
  // and " New " becomes "New"; InitReportLocation, in contrast, keeps them.
  const struct {
    const char* name;
    int overwrite;
    int code;
    const char* folderName;  // made below the base when the call succeeds
  } cases[] = {
      {"", 0, 15, nullptr},        {"   ", 0, 15, nullptr},     {".", 0, 15, nullptr},
      {"..", 0, 15, nullptr},      {"a/b", 0, 15, nullptr},     {"..\\up", 0, 15, nullptr},
      {"x:y", 0, 15, nullptr},     {"q?", 0, 15, nullptr},      {"a\"b", 0, 15, nullptr},
      {"tab\there", 0, 15, nullptr}, {"Taken", 0, 13, nullptr}, {"Taken", 1, 0, "Taken"},
      {" New ", 0, 0, "New"},
  };
  for (const auto& c : cases) {
    // Clearing the flag and starting code at -1 keeps the result of the case before from passing
    // for this one, as -1 is no expected code.
    ReportLocation().valid = false;
    int code = -1;
    EXPECT_EQ(SetReportLocation(base, c.name, c.overwrite, code), c.code == 0) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(ReportLocation().valid, c.code == 0) << c.name;
    if (c.folderName) {
      EXPECT_EQ(ReportLocation().reportName, c.folderName);
      EXPECT_EQ(ReportLocation().folder.str(), folder.Path());
      EXPECT_TRUE(fs::is_directory(folder / (std::string(c.folderName) + "/qmReport/Jpeg")));
    }
  }
  // Nothing escaped the base folder.
  EXPECT_FALSE(fs::exists(fs::path(folder.Path()).parent_path() / "up"));
}

TEST_F(ReportWriter, SetReportLocationTakesAFolderWithoutSeparator) {
  CreateReportWriter(key.Key(), "Tool");
  int code = -1;
  // Neither deep nor er exists, so the call makes the whole chain. It also has to supply the
  // separator, or the report would land in "deep/erR".
  ASSERT_TRUE(SetReportLocation(CString(folder.Path().c_str()) + "/deep/er", "R", 0, code));
  EXPECT_TRUE(fs::is_directory(folder / "deep/er/R/qmReport/Jpeg"));
  EXPECT_EQ(GetReportPath().str(), folder / "deep/er/R");
}

TEST_F(ReportWriter, CreateReportFolderTreeReportsExistingAndFailedFolders) {
  std::ofstream(folder / "file") << "x";
  // 0 means the tree was made. The next call finds T and answers 13; the last one would need a
  // folder below a regular file, which cannot be made, and answers 14.
  EXPECT_EQ(CreateReportFolderTree((folder / "T").c_str()), 0);
  EXPECT_TRUE(fs::is_directory(folder / "T/qmReport/Jpeg"));
  EXPECT_EQ(CreateReportFolderTree((folder / "T").c_str()), 13);
  EXPECT_EQ(CreateReportFolderTree((folder / "file/T").c_str()), 14);
}

TEST_F(ReportWriter, RefusedNamesAndFailedFoldersShowTheCallersMessage) {
  CreateReportWriter(key.Key(), "Tool");
  std::ofstream(folder / "file") << "x";
  const struct {
    std::string repository;
    const char* name;
    std::string shownPath;
  } cases[] = {
      {folder.Path(), "..", folder / ".."},
      {folder.Path(), "a/b", folder / "a/b"},
      {folder.Path(), "", folder.Path() + "/"},
      {folder / "file", "R", folder / "file/R"},
  };
  for (const auto& c : cases) {
    key.SetFolder(c.repository);
    InitReportLocation(key.Key(), c.name);
    // A new agent per case starts with no messages, so the count of 1 belongs to this case alone.
    // It is declared before the scope and so outlives it.
    ScriptedUserAgent agent;
    ScopedUserAgent scope(agent);
    // The caller's format is filled safely: only its "%s" is read.
    EXPECT_FALSE(CreateReportFolders("Bad %d location %s (100%%)"));
    EXPECT_FALSE(ReportLocation().valid);
    ASSERT_EQ(agent.MessageBoxTexts().size(), 1u) << c.name;
    EXPECT_EQ(agent.MessageBoxTexts()[0], "Bad %d location " + c.shownPath + " (100%)");
  }
  EXPECT_FALSE(fs::exists(fs::path(folder.Path()).parent_path() / "a"));
}

TEST_F(ReportWriter, APageThatCannotBeCreatedIsReportedAndTheOthersWritten) {
  StartReport("Blocked");
  // StartReport runs first because it makes qmReport. The folder then makes opening the page for
  // writing fail whatever rights the test runs with.
  fs::create_directories(folder / "Blocked/qmReport/details.htm");  // a folder in its place
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  WriteReport(0);
  ASSERT_EQ(agent.MessageBoxTexts().size(), 1u);
  EXPECT_EQ(agent.MessageBoxTexts()[0],
            "Could not generate report in location, " + (folder / "Blocked/qmReport/details.htm") + ".");
  EXPECT_TRUE(fs::is_regular_file(folder / "Blocked/qmReport/contents.htm"));
  EXPECT_TRUE(fs::is_regular_file(folder / "Blocked/qmReportIndex.htm"));
}

TEST_F(ReportWriter, OverwritingReusesTheFolderAndRestoresItsPageFolders) {
  // Only the outer folder exists. Overwriting has to add qmReport inside it, or the pages there
  // could not be opened and WriteReport would show a message.
  fs::create_directories(folder / "Again");
  CreateReportWriter(key.Key(), "Tool");
  int code = -1;
  ASSERT_TRUE(SetReportLocation(CString(folder.Path().c_str()) + "/", "Again", 1, code));
  EXPECT_EQ(code, 0);
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  WriteReport(0);
  EXPECT_TRUE(agent.MessageBoxTexts().empty());
  EXPECT_TRUE(fs::is_regular_file(folder / "Again/qmReport/details.htm"));
}

// Without a stored repository folder the report goes to the temporary folder, which is
// stored the way the report-name dialog stores it; never to the root of the file system.
class DefaultRepository : public ReportWriter {
 protected:
  // This replaces ReportWriter::SetUp without calling it, so the key holds no folder until a test
  // stores one.
  void SetUp() override {
    m_temp.emplace(folder / "tmp");
    fs::create_directories(folder / "tmp");
  }
  void TearDown() override { m_temp.reset(); }

 private:
  std::optional<TempFolderSetting> m_temp;
};

TEST_F(DefaultRepository, MissingValueUsesAndStoresTheTemporaryFolder) {
  ASSERT_FALSE(key.Folder().has_value());
  CreateReportWriter(key.Key(), "Tool");
  // The location keeps the folder without a closing separator while the key gets it with one, so
  // the two texts differ for the same folder.
  EXPECT_EQ(ReportLocation().folder.str(), folder / "tmp");
  EXPECT_EQ(key.Folder(), folder / "tmp/");
  ASSERT_EQ(InitReportLocation(key.Key(), "Def"), 1);
  ASSERT_TRUE(CreateReportFolders("fail %s"));
  WriteReport(0);
  EXPECT_TRUE(fs::is_regular_file(folder / "tmp/Def/qmReportIndex.htm"));
  EXPECT_FALSE(fs::exists("/Def"));
}

TEST_F(DefaultRepository, RootOrEmptyValueIsNotUsed) {
  // These values are empty once their separators are dropped, and a path built on them would start
  // at the root. The location is reset each time because a folder already taken could otherwise
  // stand in for the default.
  for (const char* stored : {"", "/", "//", "\\"}) {
    ReportLocation() = qmReportLocation();
    key.SetFolder(stored);
    CreateReportWriter(key.Key(), "Tool");
    EXPECT_EQ(ReportLocation().folder.str(), folder / "tmp") << stored;
  }
  // An automation caller's empty folder means the default as well.
  int code = -1;
  ASSERT_TRUE(SetReportLocation("", "Auto", 0, code));
  EXPECT_TRUE(fs::is_directory(folder / "tmp/Auto/qmReport/Jpeg"));
  EXPECT_FALSE(fs::exists("/Auto"));
}

// The settings' Windows default "C:\\Temp\\" stands for the temporary folder here, in any case and
// with or without its separator; the report never goes to a folder of that name.
TEST_F(DefaultRepository, TheWindowsTemporaryFolderMeansTheTemporaryFolder) {
  // The match ignores letter case, outer blanks and closing separators but covers the whole path:
  // a folder below C:\Temp, or the same name on another drive, is kept, less its closing
  // separator.
  const struct {
    const char* stored;
    std::string folder;
  } cases[] = {{"C:\\Temp\\", folder / "tmp"},
               {"c:\\temp", folder / "tmp"},
               {" C:\\TEMP\\\\ ", folder / "tmp"},
               {"C:\\Temp\\Reports", "C:\\Temp\\Reports"},
               {"D:\\Temp\\", "D:\\Temp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ReportLocation() = qmReportLocation();
    key.SetFolder(c.stored);
    InitReportLocation(key.Key(), "R");
    EXPECT_EQ(ReportLocation().folder.str(), c.folder);
  }
  key.SetFolder("C:\\Temp\\");
  CreateReportWriter(key.Key(), "Tool");
  ASSERT_EQ(InitReportLocation(key.Key(), "Win"), 1);
  ASSERT_TRUE(CreateReportFolders("fail %s"));
  WriteReport(0);
  EXPECT_TRUE(fs::is_regular_file(folder / "tmp/Win/qmReportIndex.htm"));
  EXPECT_FALSE(fs::exists("C:\\Temp"));
}

TEST_F(DefaultRepository, RepositoryFolderThatVanishedIsCreatedAgain) {
  key.SetFolder(folder / "gone/reports");
  CreateReportWriter(key.Key(), "Tool");
  ASSERT_EQ(InitReportLocation(key.Key(), "R"), 1);
  ASSERT_TRUE(CreateReportFolders("fail %s"));
  EXPECT_TRUE(fs::is_directory(folder / "gone/reports/R/qmReport/Jpeg"));
}

TEST(ReportDateTime, FormatsByLanguage) {
  const SYSTEMTIME afternoon = At(2025, 2, 1, 14, 5, 9);
  // The Japanese year is 2025 - 1988 = 37. An unknown language falls back to the English form, and
  // so does plain "Chinese", which is not taken for "Chinese-Simplified"; "FRENCH" is recognised
  // in capitals. In the twelve-hour forms hour 14 gives 2, while hours 0 and 12 both give 12, told
  // apart by am and pm. The hour has no leading zero, the minutes do, and the seconds are left
  // out.
  const struct {
    const char* language;
    SYSTEMTIME time;
    const char* date;
    const char* clock;
  } cases[] = {
      {"English", afternoon, "02/01/2025", "14:05:09"},
      {"German", afternoon, "01.02.25", "2.05pm"},
      {"Chinese-Simplified", afternoon, "2025/02/01", "2:05pm"},
      {"Japanese", afternoon, "37/02/01", "14:05:09"},
      {"Chinese", afternoon, "02/01/2025", "14:05:09"},
      {"korean", afternoon, "02/01/2025", "14:05:09"},
      {"FRENCH", afternoon, "01/02/25", "2.05pm"},
      {"Spanish", At(2009, 12, 31, 23, 59, 1), "31/12/09", "11.59pm"},
      {"Russian", At(2000, 7, 4, 1, 0, 0), "04/07/00", "1.00am"},
      {"Klingon", afternoon, "02/01/2025", "14:05:09"},
      {"Chinese-Simplified", At(2025, 2, 1, 0, 30, 0), "2025/02/01", "12:30am"},
      {"Chinese-Simplified", At(2025, 2, 1, 12, 30, 0), "2025/02/01", "12:30pm"},
      {"German", At(2025, 2, 1, 0, 30, 0), "01.02.25", "12.30am"},
      {"German", At(2025, 2, 1, 12, 30, 0), "01.02.25", "12.30pm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(halvory::ui::ReportDateText(c.language, c.time), c.date) << c.language;
    EXPECT_EQ(halvory::ui::ReportTimeText(c.language, c.time), c.clock) << c.language;
  }
  halvory::ui::SetReportClockForTests(afternoon);
  EXPECT_EQ(GetReportDateTimeText("English"), "02/01/2025 14:05:09");
  EXPECT_EQ(GetReportDateTimeText("German"), "01.02.25 2.05pm");
  // There is no fixture guard in this test, so it has to release the clock itself, or later tests
  // would see the fixed time. The checks above are EXPECTs, which do not return early and skip
  // this line.
  halvory::ui::SetReportClockForTests(std::nullopt);
}

TEST(ReportUser, IsTheLoginName) {
  char buffer[1024] = {};
  DWORD size = sizeof(buffer);
  ASSERT_TRUE(GetUserName(buffer, &size));
  EXPECT_EQ(GetReportUserName(), buffer);
}

TEST(ReportFileNames, RefuseWhatCannotNameAFolderHere) {
  // Only the exact names "." and ".." are refused for their dots, so "...x" passes. The bytes of ö
  // and ß lie above 0x7F and must not be taken for control characters, as a signed comparison
  // would do.
  for (const char* good : {"R1", "Report 2025-02-01", "a.b", "...x", "Größe", "R&D"})
    EXPECT_TRUE(IsValidFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "a\\b", "a/b", "a:b", "a*", "a?", "a<b", "a>b", "a|b",
                          "a\"b", "line\nbreak", "nul\x01"})
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
}

}  // namespace

// For the shell test, which cannot include the class-library headers: a valid report
// location in a folder of its own, and its removal.
namespace {
std::unique_ptr<TestFolder> g_shownFolder;
}  // namespace

// Returns the path meant for the index page, or an empty text when the folders cannot be made. No
// page is written here. The folder is held in a global because it has to outlast this call until
// ForgetReportLocation.
std::string PrepareShownReport() {
  g_shownFolder = std::make_unique<TestFolder>();
  // A folder already taken is kept when the (unused) key holds no value.
  ReportLocation().folder = g_shownFolder->Path().c_str();
  CreateReportWriter("Software\\HalvoryUiTests\\Unused", "Tool");
  InitReportLocation("Software\\HalvoryUiTests\\Unused", "Shown");
  return CreateReportFolders("fail %s") ? *g_shownFolder / "Shown/qmReportIndex.htm" : std::string();
}

// The writer goes first, then the location, and the folder last, so the shared location does not
// name a folder already removed.
void ForgetReportLocation() {
  DeleteReportWriter();
  ReportLocation() = qmReportLocation();
  g_shownFolder.reset();
}

}  // namespace halvory::test
