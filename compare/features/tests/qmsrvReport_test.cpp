// The report of a comparison of two revisions made by the stand-in host, written silently into
// the repository folder: its pages against golden files, the pictures of both documents in
// their order, the questions before a folder or archive is replaced, the archive attached to
// both documents, and the report as headless Chromium shows it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/tests/SorvikFixture.h"
#include "framework/CCvGraphicsView.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/UserAgent.h"
#include "ui/HtmlText.h"
#include "ui/qmRepWriter.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

PartFeature ReportPainted(PartFeature f, double red, double green, double blue, double ambient) {
  f.display = std::array<double, 9>{red, green, blue, ambient, 0.5, 0.5, 0.3, 0.0, 0.0};
  return f;
}

class SorvikReportTest : public SorvikStartedTest {
 protected:
  void SetUp() override {
    SorvikStartedTest::SetUp();
    halvory::ui::SetReportUserForTests(CString("checker"));
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 19;
    t.wHour = 10;
    t.wMinute = 30;
    t.wSecond = 5;
    halvory::ui::SetReportClockForTests(t);
    fs::create_directories(Repository());
    WriteRegString(GetSorvikCommonSettingsPath().str(), "ReportRepositoryPath", Repository());
  }
  void TearDown() override {
    if (qmsrvApp* app = GetSRVApp()) app->DeleteAllDiffSets();
    DeleteReportWriter();
    halvory::ui::SetReportUserForTests(std::nullopt);
    halvory::ui::SetReportClockForTests(std::nullopt);
    SorvikStartedTest::TearDown();
  }
  std::string Repository() const { return m_dir / "reports"; }

  // Revision 1 and 2 under one file name, compared; the comparison is the application's current
  // one, as when its result window is open.
  qmsrvDiffSet* Compare(const std::string& file, const std::vector<PartFeature>& rev1,
                        const std::vector<PartFeature>& rev2) {
    std::tie(m_part1, m_part2) = OpenRevisions(file, rev1, rev2);
    if (!m_part1 || !m_part2) return nullptr;
    auto* set = new qmsrvDiffSet(Wrapper(m_part1), Wrapper(m_part2));
    EXPECT_TRUE(set->PerformFeatureDiff());
    GetSRVApp()->AddDiffSet(set);
    return set;
  }
  // Three bosses deeper in revision 2, the second one also red with another ambient light, and
  // a cut that only revision 2 has, with a name that holds markup and a bar.
  qmsrvDiffSet* CompareBosses(const std::string& file) {
    return Compare(file, {BossFeature("A", 0.01), BossFeature("B", 0.01), BossFeature("C", 0.01)},
                   {BossFeature("A", 0.02), ReportPainted(BossFeature("B", 0.02), 1.0, 0.0, 0.0, 0.0),
                    BossFeature("C", 0.02), CutFeature("Slot|<b>#1")});
  }
  void AdditionalViews(int on) {
    CSettingsKey* key = GetSRVApp()->GetSettingsKey();
    key->SetValue(kSrvAdditionalViewsOpt, on);
    key->SetValue(kSrvViewIDList, CString("7,9,8,"));
  }
  // A page of the report as text, the test's folder written as "@FOLDER@".
  std::string Page(const std::string& report, const std::string& page) {
    const std::string bytes = ReadBytes(fs::path(Repository()) / report / page);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << page;
    std::string text = halvory::ui::FromUtf16LE(std::string_view(bytes).substr(std::min<size_t>(2, bytes.size())));
    const std::string folder = m_dir.Path();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "@FOLDER@");
    return text;
  }
  static std::string Golden(const std::string& name) {
    return halvory::ui::FromUtf16LE(std::string_view(ReadBytes(fs::path(kGoldenFolder) / name)).substr(2));
  }
  // The pictures of a report's image folder, by name.
  std::vector<std::string> Pictures(const std::string& report) {
    std::vector<std::string> names;
    const fs::path folder = fs::path(Repository()) / report / "qmReport" / "Jpeg";
    if (fs::exists(folder))
      for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr const char* kGoldenFolder = HALVORY_SOURCE_DIR "/compare/features/tests/data/report";
  host::HostDocument* m_part1 = nullptr;
  host::HostDocument* m_part2 = nullptr;
};

// The pages of a silent report against golden files: title block with both parts and
// configurations, the counts, the tables by kind (three modified pairs in one block, a kind only
// in revision 2), every pair's differences with lengths in the tool's units, the colour swatches
// and a light value of zero, the legend, and the pictures: the current views, then the standard
// views 7, 9 and 8 of both parts.
TEST_F(SorvikReportTest, SilentReportPagesMatchTheGoldenFiles) {
  AdditionalViews(1);
  qmsrvDiffSet* set = CompareBosses("bosses.crvprt");
  ASSERT_NE(set, nullptr);
  CCvGraphicsView* view1 = set->GetDocument1()->GetActiveView();
  CCvGraphicsView* view2 = set->GetDocument2()->GetActiveView();
  ASSERT_TRUE(view1 && view2);
  double before[2][16], scale[2], translation[2][3];
  view1->GetViewState(before[0], &scale[0], translation[0]);
  view2->GetViewState(before[1], &scale[1], translation[1]);

  set->OutputHTMLReport(true, "Bosses", (fs::path(Repository()) / "Bosses").string(), 0, 0);
  EXPECT_TRUE(m_agent.MessageBoxTexts().empty());
  const std::string report = "Bosses -Feature Compare";
  EXPECT_EQ(GetReportPath().str(), Repository() + "/" + report);
  for (const char* page : {"qmReportIndex.htm", "qmReport/details.htm", "qmReport/contents.htm"}) {
    SCOPED_TRACE(page);
    const std::string written = Page(report, page);
    if (std::getenv("HALVORY_WRITE_GOLDEN")) {
      fs::create_directories(kGoldenFolder);
      std::ofstream(fs::path(kGoldenFolder) / fs::path(page).filename(), std::ios::binary)
          << "\xFF\xFE" << halvory::ui::ToUtf16LE(written);
    }
    EXPECT_EQ(written, Golden(fs::path(page).filename()));
  }

  const std::string details = Page(report, "qmReport/details.htm");
  const std::string boss = ShippedString(362);
  const struct {
    const char* what;
    std::string piece;
  } pieces[] = {
      {"three modified pairs: rowspan 3, the first row left open",
       "<td rowspan=\"3\"><p align=\"center\"><strong>" + boss + "</strong></td>\r\n"
       "<td><a href=\"#AA\">A</a></td>\r\n<td><a href=\"#AA\">A</a></td>\r\n<tr> \r\n"},
      {"a kind only in revision 2", "<td>&nbsp;</td>\r\n<td><a >Slot|&lt;b&gt;#1</a></td>\r\n</tr>\r\n"},
      {"the pair's anchor", "<p><a name=\"BB\"></a></p>\r\n"},
      {"the red swatch of revision 2", "<td bgcolor = \"#FF0000\"> &nbsp;</td> \r\n"},
      {"a light value of zero", "<td>0.000000 </td>\r\n"},
      {"the depth in the tool's units", "<td>10mm </td>\r\n<td>20mm </td>\r\n"},
  };
  for (const auto& p : pieces) EXPECT_NE(details.find(p.piece), std::string::npos) << p.what;
  // The pictures in their order: the current views, then each listed view for both parts.
  std::size_t at = 0;
  for (const char* picture : {"Current1.jpg", "Current2.jpg", "71.jpg", "72.jpg", "91.jpg", "92.jpg", "81.jpg", "82.jpg"}) {
    const std::size_t found = details.find(std::string("jpeg//") + picture, at);
    ASSERT_NE(found, std::string::npos) << picture;
    at = found;
  }
  EXPECT_EQ(Pictures(report), (std::vector<std::string>{"71.jpg", "72.jpg", "81.jpg", "82.jpg", "91.jpg", "92.jpg",
                                                         "Current1.jpg", "Current2.jpg"}));
  // Both views are back where they were.
  double after[16], s = 0, t[3];
  view1->GetViewState(after, &s, t);
  EXPECT_EQ(std::vector<double>(after, after + 16), std::vector<double>(before[0], before[0] + 16));
  EXPECT_EQ(s, scale[0]);
  view2->GetViewState(after, &s, t);
  EXPECT_EQ(std::vector<double>(after, after + 16), std::vector<double>(before[1], before[1] + 16));
  // Nothing was attached.
  EXPECT_FALSE(set->GetDocument1()->HasAttachment(CString((report + ".hvr").c_str())));
}

// A comparison without unique or modified features: the title block, the counts, the legend and
// the current views only, even with the additional views on.
TEST_F(SorvikReportTest, AnAllEqualComparisonHasNoTablesAndNoAdditionalViews) {
  AdditionalViews(1);
  const std::vector<PartFeature> same{BossFeature("A", 0.01), CutFeature("Slot")};
  qmsrvDiffSet* set = Compare("same.crvprt", same, same);
  ASSERT_NE(set, nullptr);
  set->OutputHTMLReport(true, "Same", (fs::path(Repository()) / "Same").string(), 0, 0);
  const std::string details = Page("Same -Feature Compare", "qmReport/details.htm");
  for (int heading : {396, 397, 398})
    EXPECT_EQ(details.find("<a name =\"" + ShippedString(heading) + "\">"), std::string::npos) << heading;
  EXPECT_EQ(details.find("<table border=\"1\" width=\"700\">"), std::string::npos);
  for (int present : {389, 390, 490, 399}) EXPECT_NE(details.find(ShippedString(present)), std::string::npos) << present;
  EXPECT_NE(details.find("<td><font face=\"Arial\" size=-1>\r\n2</font></td>"), std::string::npos) << "same count";
  EXPECT_EQ(Pictures("Same -Feature Compare"), (std::vector<std::string>{"Current1.jpg", "Current2.jpg"}));
}

// Before a folder or archive is replaced the user is asked; No writes nothing. A name the file
// system cannot take is refused with its message.
TEST_F(SorvikReportTest, QuestionsBeforeAFolderOrArchiveIsReplaced) {
  qmsrvDiffSet* set = CompareBosses("asked.crvprt");
  ASSERT_NE(set, nullptr);
  struct Case {
    const char* name;
    bool folderExists;
    bool archiveIn2;  // revision 2 holds the report's archive already
    int quorlin;
    int message;  // 0: no question
    int answer;
    bool written;
  } cases[] = {
      {"NewArchive", false, true, 1, 1191, IDNO, false},  {"NewArchiveYes", false, true, 1, 1191, IDYES, true},
      {"BothExist", true, true, 1, 1192, IDYES, true},    {"FolderStore", true, false, 1, 1193, IDNO, false},
      {"FolderOnly", true, false, 0, 497, IDYES, true},   {"FolderOnlyNo", true, false, 0, 497, IDNO, false},
      {"Fresh", false, false, 1, 0, 0, true},             {"Bad:Name", false, false, 0, 1052, IDOK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = std::string(c.name) + " -Feature Compare";
    const fs::path folder = fs::path(Repository()) / report;
    if (c.folderExists) fs::create_directories(folder);
    if (c.archiveIn2) {
      const std::string stale = m_dir / (report + ".hvr");
      std::ofstream(stale) << "old";
      ASSERT_EQ(set->GetDocument2()->AttachFile(CString(stale.c_str())), 1);
    }
    platform::ScriptedUserAgent agent;
    if (c.message) agent.ExpectMessageBox(c.answer, ShippedString(c.message));
    platform::ScopedUserAgent scope(agent);
    set->OutputHTMLReport(true, c.name, (fs::path(Repository()) / c.name).string(), c.quorlin, 0);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
    EXPECT_EQ(agent.Pending(), 0u);
    EXPECT_EQ(agent.MessageBoxTexts().size(), c.message ? 1u : 0u);
    EXPECT_EQ(fs::exists(folder / "qmReportIndex.htm"), c.written);
    // A refused report leaves no writer behind; a written one stays for the caller.
    EXPECT_EQ(GetReportWriter() != nullptr, c.written);
    EXPECT_EQ(set->GetAddToQuorlinFlag(), c.quorlin);
  }
}

// With the archive option both parts get the report folder packed as "<report>.hvr"; an
// archive of that name they held before is replaced.
TEST_F(SorvikReportTest, TheArchiveIsAttachedToBothParts) {
  qmsrvDiffSet* set = CompareBosses("stored.crvprt");
  ASSERT_NE(set, nullptr);
  const std::string report = "Stored -Feature Compare";
  const std::string stale = m_dir / (report + ".hvr");
  std::ofstream(stale) << "old";
  ASSERT_EQ(set->GetDocument1()->AttachFile(CString(stale.c_str())), 1);
  platform::ScriptedUserAgent agent;
  agent.ExpectMessageBox(IDYES, ShippedString(1191));
  platform::ScopedUserAgent scope(agent);
  set->OutputHTMLReport(true, "Stored", (fs::path(Repository()) / "Stored").string(), 1, 0);
  for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  int n = 0;
  for (qmsrvDoc* doc : {set->GetDocument1(), set->GetDocument2()}) {
    SCOPED_TRACE(n);
    // The archive holds the report as written.
    ASSERT_NO_FATAL_FAILURE(ExpectArchiveHoldsReport(doc, report + ".hvr", m_dir.Path(), n++, fs::path(Repository()) / report));
  }
  // The packed copy is not left beside the report.
  EXPECT_FALSE(fs::exists(fs::path(Repository()) / (report + ".hvr")));
}

// Headless Chromium loads the details page in a frame of a check page: every link of the page
// (the pairs' links, the views' navigation) finds its anchor, every picture loads, and the
// swatches show their colours.
TEST_F(SorvikReportTest, ChromiumShowsTheReportWithWorkingLinks) {
  if (!fs::exists("/usr/bin/chromium")) {
    GTEST_SKIP() << "no Chromium";
  }
  AdditionalViews(1);
  qmsrvDiffSet* set = CompareBosses("shown.crvprt");
  ASSERT_NE(set, nullptr);
  set->OutputHTMLReport(true, "Shown", (fs::path(Repository()) / "Shown").string(), 0, 0);
  const fs::path pages = fs::path(Repository()) / "Shown -Feature Compare" / "qmReport";
  std::string text;
  ASSERT_NO_FATAL_FAILURE(DumpReportLinks(pages,
                                          "  d.querySelectorAll('td[bgcolor]').forEach(function(c) {\n"
                                          "    out.push('swatch ' + getComputedStyle(c).backgroundColor); });\n",
                                          m_dir.Path(), text));
  for (const char* expected :
       {"link 1 AA\n", "link 1 BB\n", "link 1 CC\n", "img shown jpeg//Current1.jpg", "img shown jpeg//Current2.jpg",
        "img shown jpeg//92.jpg", "img shown jpeg//82.jpg", "swatch rgb(255, 0, 0)"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("link 0 "), std::string::npos) << text;
  EXPECT_EQ(text.find("img broken"), std::string::npos) << text;
  EXPECT_NE(text.find("link 1 BM_FloatingModelView_"), std::string::npos) << text;
}

}  // namespace
}  // namespace halvory::test
