#include "reports/CRepositoryMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/mfc/UserAgent.h"
#include "platform/win/RequestLog.h"
#include "reports/ReportPage.h"
#include "reports/tests/RepositoryFixture.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;

std::vector<std::string> Strings(const std::vector<CString>& texts) {
  std::vector<std::string> out;
  for (const CString& t : texts) out.push_back(t.str());
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

using RepositoryManager = Repository;

// A text in the ISO-8859-1 index page: markup characters as references, Latin-1 as its bytes,
// the rest (and bytes of no valid UTF-8 sequence) as numeric references.
TEST(RepositoryIndexText, EscapesMarkupAndWritesLatin1) {
  const std::pair<const char*, const char*> cases[] = {
      {"R&D <1> \"a\" 'b'", "R&amp;D &lt;1&gt; &quot;a&quot; &#39;b&#39;"},
      {"Gr\xC3\xB6\xC3\x9F" "e", "Gr\xF6\xDF" "e"},
      {"\xE2\x98\xBA & \xF0\x9F\x98\x80", "&#9786; &amp; &#128512;"},
      {"\xC3<\xFF>", "&#65533;&lt;&#65533;&gt;"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& [text, page] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(halvory::reports::IndexPageText(CString(text)), page);
  }
}

TEST_F(RepositoryManager, FindsTheReportsOfTheTreeButNotHiddenRecentOrUnmarkedOnes) {
  MakeRepository();
  CRepositoryMgr manager;
  std::vector<CString> pages;
  manager.FindReports(CString(Root() + "/"), pages);
  const std::vector<std::string> expected = {Page("Bracket"), Page("Legacy"), Page("nested/deeper/Deep one"),
                                             Page("plain/Below plain"), Page("R&D #1")};
  EXPECT_EQ(Strings(pages), expected);
  EXPECT_EQ(manager.m_nFoundCount, 5);
  // Below a "Recent" folder nothing is found, also when the search starts there.
  pages.clear();
  manager.FindReports(CString(Root() + "/Recent"), pages);
  EXPECT_TRUE(pages.empty());
}

TEST_F(RepositoryManager, ReadsTheFieldsOfTheWritersUtf16PagesAndOfLatin1Pages) {
  MakeRepository();
  CString text;
  ASSERT_TRUE(halvory::reports::ReadReportPageText(Page("R&D #1").c_str(), true, text));
  ASSERT_TRUE(halvory::reports::IsReportPageText(text));
  auto fields = halvory::reports::ParseReportPageFields(text);
  // Stored escaped by the writer, shown decoded.
  EXPECT_EQ(fields.reportName, "R&amp;D #1");
  fields = halvory::reports::DecodeReportPageFields(fields);
  EXPECT_EQ(fields.reportName, "R&D #1");
  EXPECT_EQ(fields.toolName, "Geometry Check");
  EXPECT_EQ(fields.user, "<b>o'neil</b>");
  EXPECT_FALSE(fields.date.IsEmpty());
  ASSERT_TRUE(halvory::reports::ReadReportPageText(Page("Legacy").c_str(), true, text));
  fields = halvory::reports::DecodeReportPageFields(halvory::reports::ParseReportPageFields(text));
  EXPECT_EQ(fields.reportName, "Gr\xC3\xB6\xC3\x9F" "e & Ma\xC3\x9F");
  EXPECT_EQ(fields.user, "M\xC3\xBCller");
  EXPECT_EQ(fields.date, "3/4/2001");
}

// The repository index page, byte for byte (the test folder's path stands as @ROOT@): fields
// decoded from the pages and escaped again, package names percent-encoded in the links,
// ISO-8859-1 text.
TEST_F(RepositoryManager, WritesIndexPageByteForByte) {
  MakeRepository();
  CRepositoryMgr manager;
  ASSERT_EQ(manager.WriteIndexPage(CString(Root() + "/")), 1);
  const std::string page = Replace(ReadBytes(Root() + "/Index.html"), Root(), "@ROOT@");
  const std::string golden = std::string(REPORTS_TEST_DATA_DIR) + "/Index.html";
  // REPORTS_WRITE_GOLDEN=1 writes the page anew after a deliberate change of its form.
  if (std::getenv("REPORTS_WRITE_GOLDEN")) WriteBytes(golden, page);
  EXPECT_EQ(page, ReadBytes(golden));
  EXPECT_EQ(page.find("<b>o'neil"), std::string::npos) << "markup from a page reached the index";
  // A folder without packages: the header and an empty table.
  fs::create_directories(folder / "empty");
  ASSERT_EQ(manager.WriteIndexPage(CString(folder / "empty")), 1);
  const std::string empty = ReadBytes(folder / "empty/Index.html");
  EXPECT_TRUE(empty.ends_with("<td><b>FileLocation</b></td></tr>\r\n</table>\r\n</body>\r\n</html>")) << empty;
  EXPECT_NE(empty.find("14 : 7 : 0"), std::string::npos);
  EXPECT_NE(empty.find("5/9/2019"), std::string::npos);
}

// An index page that cannot be written is reported and leaves nothing behind: a missing folder,
// a link standing at the page (what it names stays as it was), a write the file layer refuses.
TEST_F(RepositoryManager, IndexPageThatCannotBeWrittenIsReported) {
  namespace requestlog = halvory::platform::requestlog;
  WriteBytes(folder / "elsewhere.html", "theirs");
  fs::create_directories(folder / "linked");
  fs::create_symlink(folder / "elsewhere.html", folder / "linked/Index.html");
  fs::create_directories(folder / "refused");
  struct Case {
    const char* folder;
    const char* injected;
  };
  for (const Case& c : {Case{"missing", nullptr}, Case{"linked", nullptr}, Case{"refused", "WriteFile"}}) {
    SCOPED_TRACE(c.folder);
    ScriptedUserAgent agent;
    ScopedUserAgent scope(agent);
    agent.ExpectMessageBox(IDOK, "Index.html could not be written");
    requestlog::Scope log;
    if (c.injected) requestlog::InjectFailure(c.injected, E_FAIL);
    CRepositoryMgr manager;
    EXPECT_EQ(manager.WriteIndexPage(CString(folder / c.folder)), 0);
    EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
    if (std::string(c.folder) != "linked") {
      EXPECT_FALSE(fs::exists(folder / (std::string(c.folder) + "/Index.html")));
    }
  }
  EXPECT_TRUE(fs::is_symlink(folder / "linked/Index.html"));
  EXPECT_EQ(ReadBytes(folder / "elsewhere.html"), "theirs");
}

TEST_F(RepositoryManager, RemovesOnlyVisibleIndexPages) {
  fs::create_directories(folder / "r");
  WriteBytes(folder / "r/INDEX.HTML", "x");
  WriteBytes(folder / "r/.Index.html", "x");
  WriteBytes(folder / "r/Other.html", "x");
  CRepositoryMgr manager;
  manager.RemoveIndexPage(CString(folder / "r"));
  EXPECT_FALSE(fs::exists(folder / "r/INDEX.HTML"));
  EXPECT_TRUE(fs::exists(folder / "r/.Index.html"));
  EXPECT_TRUE(fs::exists(folder / "r/Other.html"));
}

TEST_F(RepositoryManager, RepositoryPathOfAnyLengthIsStoredAndReadWhole) {
  const CString key = "SOFTWARE\\TARVEL\\Tarvelon\\Corvane2000\\QM3.1\\CommonSettings";
  CRepositoryMgr manager;
  CString folderText = "untouched";
  EXPECT_EQ(manager.ReadRepositoryPath(key, folderText), 0);
  EXPECT_EQ(folderText, "untouched");
  for (int length : {1, 1023, 1024, 3000}) {
    CString written = CString("/") + CString(std::string(length - 1, 'f'));
    ASSERT_EQ(manager.WriteRepositoryPath(key, written), 1);
    EXPECT_EQ(written.GetLength(), length);
    CString read;
    ASSERT_EQ(manager.ReadRepositoryPath(key, read), 1);
    EXPECT_EQ(read, written) << length;
  }
}

TEST_F(RepositoryManager, CopyPackageCreatesTheDestinationAndReplacesFilesOfTheSameName) {
  MakeRepository();
  const std::string destination = folder / "out/a/b";
  WriteBytes(destination + "/Bracket/qmReport/contents.htm", "old");
  WriteBytes(destination + "/Bracket/qmReport/mine.txt", "kept");
  CRepositoryMgr manager;
  halvory::platform::requestlog::Scope log;
  ASSERT_EQ(manager.CopyPackage(CString(destination), CString(Page("Bracket"))), 1);
  const std::vector<std::string> requests = halvory::platform::requestlog::Names();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "CreateSymbolicLink"), 1);
  EXPECT_EQ(ReadBytes(destination + "/Bracket/qmReportIndex.htm"), ReadBytes(Page("Bracket")));
  EXPECT_EQ(ReadBytes(destination + "/Bracket/qmReport/contents.htm"),
            ReadBytes(Root() + "/Bracket/qmReport/contents.htm"));
  EXPECT_EQ(ReadBytes(destination + "/Bracket/qmReport/mine.txt"), "kept");
  // The images' second name comes along as a link, not as a second copy, made by the file
  // layer.
  EXPECT_TRUE(fs::is_symlink(destination + "/Bracket/qmReport/jpeg"));
  EXPECT_EQ(fs::read_symlink(destination + "/Bracket/qmReport/jpeg"), "Jpeg");
}

// Links are never followed: a package that links to an outside folder is copied without it
// and deleted without touching it; the search does not enter a linked folder.
TEST_F(RepositoryManager, CopyDeleteAndSearchNeverFollowLinks) {
  MakeRepository();
  const std::string outside = folder / "outside";
  WriteBytes(outside + "/precious.txt", "precious");
  WriteSuiteReport(outside, "Thickness", "Elsewhere", "x", ReportTime(2020, 1, 1, 0, 0, 0));
  fs::create_directory_symlink(outside, Root() + "/Bracket/qmReport/link");
  fs::create_directory_symlink(outside, Root() + "/linked");
  CRepositoryMgr manager;
  std::vector<CString> pages;
  manager.FindReports(CString(Root()), pages);
  for (const CString& p : pages) EXPECT_EQ(p.Find("Elsewhere"), -1) << p;
  const std::string destination = folder / "copy";
  ASSERT_EQ(manager.CopyPackage(CString(destination), CString(Page("Bracket"))), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination + "/Bracket/qmReport/link")));
  // A destination package folder that is a link is not written through.
  fs::create_directory_symlink(outside, folder / "copy/Legacy");
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectMessageBox(IDOK);
  EXPECT_EQ(manager.CopyPackage(CString(destination), CString(Page("Legacy"))), 0);
  EXPECT_FALSE(fs::exists(outside + "/qmReportIndex.htm"));
  ASSERT_EQ(manager.DeleteFolder(CString(Root() + "/Bracket/qmReport")), 1);
  EXPECT_FALSE(fs::exists(Root() + "/Bracket/qmReport"));
  EXPECT_EQ(ReadBytes(outside + "/precious.txt"), "precious");
  EXPECT_TRUE(fs::exists(outside + "/Elsewhere/qmReportIndex.htm"));
}

TEST_F(RepositoryManager, DeleteFolderStopsAtAReadOnlyFolder) {
  WriteBytes(folder / "ro/sub/a.txt", "a");
  fs::permissions(folder / "ro/sub", fs::perms::owner_read | fs::perms::owner_exec);
  CRepositoryMgr manager;
  EXPECT_EQ(manager.DeleteFolder(CString(folder / "ro")), 0);
  EXPECT_TRUE(fs::exists(folder / "ro/sub/a.txt"));
  fs::permissions(folder / "ro/sub", fs::perms::owner_all);
}

TEST_F(RepositoryManager, DateAndTimeTextsHaveNoLeadingZeros) {
  CRepositoryMgr manager;
  CString date, time;
  manager.GetDateTimeText(date, time);
  EXPECT_EQ(date, "5/9/2019");
  EXPECT_EQ(time, "14 : 7 : 0");
}

}  // namespace
}  // namespace halvory::test
