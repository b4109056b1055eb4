// The thickness report on real parts: the sections, rows and their order, the intervals of a
// thin and a thick analysis, the report of a run without critical area (with its mass table
// against OCCT), the questions before anything is overwritten, the interactive road through
// the name dialog, and the pages as headless Chromium shows them.
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/win/Registry.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltReportDialogs.h"
#include "thickness/tool/qmwltReportGenerator.h"
#include "thickness/tool/qmwltSettings.h"
#include "thickness/tool/tests/WelthamFixture.h"
#include "ui/qmRepWriter.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

// A page as text: the UTF-16LE bytes after the byte-order mark, ASCII kept.
std::string PageText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  // Starting at 2 skips the byte-order mark, and the low byte comes first, so the bytes 41 00 give
  // "A". A unit whose high byte is not zero becomes one '?', which keeps one character per unit.
  // The bound i + 1 drops an odd last byte, and a file that cannot be opened gives an empty text,
  // so a missing page fails in the caller's searches.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
  return text;
}

// Each expected text occurs, in this order.
void ExpectInOrder(const std::string& text, std::initializer_list<const char*> expected) {
  std::size_t at = 0;
  for (const char* e : expected) {
    // The search starts one character after the start of the previous hit, so a text that occurs
    // twice must be found twice: "Mass" after "Mass properties" needs a later "Mass". Hits may
    // overlap, since only the start moves on. A failed ASSERT leaves this helper alone; the
    // calling test goes on with its next statement.
    const std::size_t found = text.find(e, at);
    ASSERT_NE(found, std::string::npos) << "\"" << e << "\" after " << at << " in\n" << text;
    at = found + 1;
  }
}

// Shared steps of the report tests: Analyse builds and runs the stepped plate, Write puts its
// report under a given name without any dialog, and SetRepository prepares the folder that the
// interactive road and the overwrite questions work in. Tests that pass through the repository
// call SetRepository before they create a writer or a generator.
class WelthamReportTest : public WelthamRunTest {
 protected:
  std::string Repository() { return m_dir / "repository"; }
  void SetRepository() {
    fs::create_directories(Repository());
    HKEY key = nullptr;
    const std::string path = std::string(kHalvorySettingsRoot) + "\\CommonSettings";
    // Opens the key if it exists and creates it otherwise, so the order in which settings are
    // first touched does not matter.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string folder = Repository();
    RegSetValueEx(key, "ReportRepositoryPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.data()),
                  DWORD(folder.size()));
    RegCloseKey(key);
  }
  // The stepped plate analysed with the given live values, in a file and configuration of the
  // given names.
  qmwltCvDoc* Analyse(int type, double target, double limit = 0.0, int corners = 0, const std::string& name = "stepped",
                      const std::string& configuration = "Default") {
    PartFile part;
    part.AddBodyFeature("Boss", "Boss1", part.AddBody(SteppedPlate(), "Body"));
    // The configuration list and the active name are changed together, and before the part is
    // handed to StartOnPart, so that the document starts on a configuration that exists.
    part.Model().configurations.front().name = configuration;
    part.Model().activeConfiguration = configuration;
    qmwltCvDoc* doc = StartOnPart(part, name);
    // EXPECT with an explicit return, because ASSERT can only be used in a function returning
    // void. Callers therefore check for null themselves.
    EXPECT_NE(doc, nullptr);
    if (!doc) return nullptr;
    doc->SetAutomation(true);
    // Live returns a reference, so the assignments below change the values the run works with;
    // they have to come before RunAnalysis. Lengths are in metres: 0.0025 shows up in the report
    // as 2.5000mm.
    qmwltAnalysisParams& p = Live(target, 80);
    p.AnalysisType = type;
    p.ThickRegionLimit = limit;
    p.CornersZeroThickness = corners;
    p.FullColorRange = 0;
    // A failed run is recorded but the document is still returned, which is why the tests look at
    // its status before they write a report.
    EXPECT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
    return doc;
  }
  std::string Write(qmwltCvDoc* doc, const std::string& name) {
    // Starts at -1 so that a call which never sets the code fails the check below instead of
    // passing as 0.
    int code = -1;
    WriteReportTo(doc, (m_dir / ("out/" + name)).c_str(), 1, &code);
    EXPECT_EQ(code, 0);
    return m_dir / ("out/" + name);
  }
};

// The plate's thinnest wall is 1 mm, so a target of 2.5 mm gives a maximum deviation of 1.5 mm.
// The range splits into four intervals of 1.5 / 4 = 0.375 mm with the bounds 2.5, 2.125, 1.75,
// 1.375 and 1, which the page shows as fractions: 2 1/8, 1 3/4, 1 3/8.
TEST_F(WelthamReportTest, AThinReportListsItsSectionsRowsAndIntervalsFromHighToLow) {
  qmwltCvDoc* doc = Analyse(0, 0.0025);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetStatus(), 1);
  const std::string folder = Write(doc, "thin");
  const std::string details = PageText(folder + "/qmReport/details.htm");
  ExpectInOrder(details, {"Wall Thickness Analysis Report", "Report name", "out/thin", "Model", "stepped.crvprt",
                          "Analysis options", "Analysis type", "Thin region analysis", "Target thickness", "2.5000mm",
                          "Full colour range", "No", "Thinnest region", "Faces analysed", "All faces", "Resolution",
                          "Summary", "Total analysed area", "Critical area", "(", "%)",
                          "Maximum deviation from the target thickness", "1.5000mm",
                          "Average thickness on the critical area", "Average thickness on the analysed area",
                          "Critical faces", "4 faces", "Features with critical faces", "1", "Minimum thickness",
                          "1.0000mm", "Maximum thickness", "Thickness details", "Thickness range", "2 1/2mm to 2 1/8mm",
                          "2 1/8mm to 1 3/4mm", "1 3/4mm to 1 3/8mm", "1 3/8mm to 1mm", "Features with critical faces",
                          "Boss1", "Mass properties", "Surface area", "Volume", "Mass", "15.60 grams", "Views",
                          "Current view"});
  EXPECT_EQ(details.find("Thick region limit"), std::string::npos) << "a thin analysis has no limit row";
  // The angle brackets limit the match to an element whose whole text is the body's name, so the
  // word inside a longer sentence does not count.
  EXPECT_EQ(details.find(">Body<"), std::string::npos) << "a part of one body has no body row";
  EXPECT_TRUE(fs::exists(folder + "/qmReport/Jpeg/Current view.jpg"));
  EXPECT_TRUE(fs::exists(folder + "/qmReportIndex.htm"));
}

// The report's, the model's and the configuration's names enter the pages escaped once.
TEST_F(WelthamReportTest, NamesWithMarkupCharactersAreEscapedOnceInThePages) {
  // The names together hold all five characters that need escaping in markup: & < > " and '.
  qmwltCvDoc* doc = Analyse(0, 0.0025, 0.0, 0, "s&t <\"q'>", "A&B <\"c'>");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetStatus(), 1);
  const std::string folder = Write(doc, "r&s 'x'");
  const std::string details = PageText(folder + "/qmReport/details.htm");
  const std::string index = PageText(folder + "/qmReportIndex.htm");
  ExpectInOrder(details, {"Report name", "r&amp;s &#39;x&#39;", "Model", "s&amp;t &lt;&quot;q&#39;&gt;.crvprt",
                          "A&amp;B &lt;&quot;c&#39;&gt;"});
  EXPECT_NE(index.find("r&amp;s &#39;x&#39;"), std::string::npos) << index;
  // Escaping a second time would turn the & of each entity into &amp; again, so "&lt;" would read
  // "&amp;lt;". The search in order above would miss this if a correct copy stood elsewhere on the
  // page.
  for (const std::string* page : {&details, &index})
    for (const char* twice : {"&amp;amp;", "&amp;lt;", "&amp;quot;", "&amp;#39;", "&amp;gt;"})
      EXPECT_EQ(page->find(twice), std::string::npos) << twice;
}

// Here the intervals run between the target and the limit: (3.5 - 1.5) / 4 = 0.5 mm each, so the
// lowest is 1 1/2 to 2 mm and the highest 3 to 3 1/2 mm.
TEST_F(WelthamReportTest, AThickReportListsItsIntervalsFromLowToHighAndItsLimitRows) {
  qmwltCvDoc* doc = Analyse(1, 0.0015, 0.0035, 0);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetStatus(), 1);
  const std::string details = PageText(Write(doc, "thick") + "/qmReport/details.htm");
  ExpectInOrder(details, {"Thick region analysis", "Target thickness", "1.5000mm", "Thick region limit", "3.5000mm",
                          "Treat corners as zero thickness", "No", "Thickest region", "Thickness range"});
  // Both positions are searched from the start of the page, so the comparison below really tests
  // the order.
  const std::size_t low = details.find("1 1/2mm to 2mm"), high = details.find("3mm to 3 1/2mm");
  ASSERT_NE(low, std::string::npos) << details;
  ASSERT_NE(high, std::string::npos) << details;
  EXPECT_LT(low, high) << "from the lowest interval up";
}

TEST_F(WelthamReportTest, WithoutCriticalAreaTheReportHoldsTheFourSummaryRowsAndTheMassTableOnly) {
  // A target of 0.5 mm lies below the plate's thinnest wall of 1 mm, so no region can be critical.
  qmwltCvDoc* doc = Analyse(0, 0.0005);
  ASSERT_NE(doc, nullptr);
  ASSERT_LE(doc->GetRunner()->GetCriticalArea(), 1e-9);
  doc->SetStatus(557);  // as the page's result check leaves it
  const std::string details = PageText(Write(doc, "none") + "/qmReport/details.htm");
  ExpectInOrder(details, {"Analysis options", "Summary", "No region of the body is thinner than the target thickness.",
                          "Total analysed area", "Critical area", "Minimum thickness", "Maximum thickness",
                          "Mass properties", "Mass"});
  // Shortened texts cover several rows at once: "Average thickness" stands for the row on the
  // critical area and the one on the whole analysed area.
  for (const char* absent : {"Maximum deviation", "Average thickness", "Critical faces", "Features with critical",
                             "Thickness details", "Current view"})
    EXPECT_EQ(details.find(absent), std::string::npos) << absent;
  // The mass at the document's density: OCCT's volume of the plate times 7800 kg/m³, in grams.
  GProp_GProps props;
  // With no density given, Mass() is the plain volume, here in cubic metres. The plate has
  // 0.000002 m³, times 7800 is 0.0156 kg, times 1000 is 15.60 grams, the figure the thin report
  // shows too.
  BRepGProp::VolumeProperties(SteppedPlate(), props);
  char mass[64];
  std::snprintf(mass, sizeof mass, "%0.2f grams", props.Mass() * 7800.0 * 1000.0);
  EXPECT_NE(details.find(mass), std::string::npos) << mass << "\n" << details;
}

TEST_F(WelthamReportTest, ItAsksBeforeAnExistingFolderOrArchiveIsOverwritten) {
  qmwltCvDoc* doc = Analyse(0, 0.0025);
  ASSERT_NE(doc, nullptr);
  SetRepository();
  // A report "Attached" is attached to the part; "Kept" has a folder.
  fs::create_directories(Repository() + "/Attached");
  std::ofstream(Repository() + "/Attached/a.txt") << "x";
  // The folder is filled first, so the archive has a file to take in. From here "Attached" exists
  // both as a folder and as an archive, which is what the question about both needs.
  ASSERT_EQ(doc->AttachFolderArchive((Repository() + "/Attached").c_str()), 1);
  fs::create_directories(Repository() + "/Kept");
  // The question depends on what would be overwritten: with attach 0 the archive stays untouched,
  // so "Attached" gets the same question as "Kept".
  struct Case {
    const char* name;
    int attach;
    const char* question;  // null: no question
  } cases[] = {
      {"New", 0, nullptr},
      {"New", 1, nullptr},
      {"Kept", 0, "exists in the report folder. Overwrite it?"},
      {"Kept", 1, "Overwrite it and attach it to the part?"},
      {"Attached", 1, "Overwrite both?"},
      {"Attached", 0, "exists in the report folder. Overwrite it?"},
  };
  for (const Case& c : cases) {
    // An accepted check creates the report's folders, so "New" has to be removed before each case
    // or its second case would find it existing and ask.
    fs::remove_all(Repository() + "/New");
    fs::create_directories(Repository() + "/Attached");
    // The writer is shared rather than owned by the generator, so each case makes a fresh one and
    // deletes it at the end.
    CreateReportWriter((std::string(kHalvorySettingsRoot) + "\\CommonSettings").c_str(), "Wall Thickness");
    qmwltReportGenerator generator(doc);
    if (c.question) {
      // No is answered first: it must leave the folder in place, otherwise the same question would
      // not come up again for Yes.
      m_agent.ExpectMessageBox(IDNO, c.question);
      EXPECT_FALSE(generator.CheckReportLocation(c.attach, c.name)) << c.name << c.attach;
      m_agent.ExpectMessageBox(IDYES, c.question);
    }
    EXPECT_TRUE(generator.CheckReportLocation(c.attach, c.name)) << c.name << c.attach;
    EXPECT_TRUE(fs::exists(Repository() + "/" + c.name + "/qmReport/Jpeg")) << c.name;
    DeleteReportWriter();
    for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
  }
  // Attached, folder gone, attaching: the archive alone is asked about.
  fs::remove_all(Repository() + "/Attached");
  CreateReportWriter((std::string(kHalvorySettingsRoot) + "\\CommonSettings").c_str(), "Wall Thickness");
  m_agent.ExpectMessageBox(IDNO, "An archive of a report of this name is attached");
  EXPECT_FALSE(qmwltReportGenerator(doc).CheckReportLocation(1, "Attached"));
  m_agent.ExpectMessageBox(IDOK, "may not contain");
  EXPECT_FALSE(qmwltReportGenerator(doc).CheckReportLocation(0, "a:b"));
  DeleteReportWriter();
  // An expected box that never appeared would still be pending here.
  EXPECT_EQ(m_agent.Pending(), 0u);
}

TEST_F(WelthamReportTest, TheNameDialogWritesTheReportAndJournalsTheRunWithItsPath) {
  qmwltCvDoc* doc = Analyse(0, 0.0025);
  ASSERT_NE(doc, nullptr);
  SetRepository();
  // Analyse switched automation on; the dialog and the journal entry are tested with it off.
  doc->SetAutomation(false);
  doc->SetJournalSuppressed(false);
  // Cancelled: nothing written, no writer left, nothing journalled.
  const std::size_t before = m_host->Journal().size();
  // A name is typed before Cancel, so the checks below would notice a report written in spite of
  // it.
  m_agent.ExpectDialog(platform::DialogScript(317).SetText(400, "Plate").Click(IDCANCEL));
  qmwltReportGenerator(doc).GenerateReport();
  EXPECT_EQ(GetReportWriter(), nullptr);
  EXPECT_FALSE(fs::exists(Repository() + "/Plate"));
  EXPECT_EQ(m_host->Journal().size(), before);
  // Named and confirmed, the archive attached.
  m_agent.ExpectDialog(platform::DialogScript(317).SetText(400, "Plate").Check(405).Click(IDOK));
  qmwltReportGenerator(doc).GenerateReport();
  for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(GetReportWriter(), nullptr);
  EXPECT_TRUE(fs::exists(Repository() + "/Plate/qmReport/details.htm"));
  EXPECT_TRUE(doc->HasAttachment("Plate.hvr"));
  std::string lines;
  // Only lines added since the count was taken are joined, which leaves out whatever was
  // journalled earlier.
  for (std::size_t i = before; i < m_host->Journal().size(); ++i) lines += m_host->Journal()[i] + "\n";
  // The target is journalled in metres with 14 decimals, and the report's path is its full folder
  // in the repository.
  EXPECT_NE(lines.find("RunThinAnalysis2(0.00250000000000,3, 2, \"" + Repository() + "/Plate\", True , False, True)"),
            std::string::npos)
      << lines;
  const std::size_t after = m_host->Journal().size();
  doc->RecordJournal("");
  EXPECT_EQ(m_host->Journal().size(), after) << "the run is not journalled a second time";
}

TEST_F(WelthamReportTest, TheOptionsDialogKeepsTheNamedViewsInTheReportSettings) {
  qmwltCvDoc* doc = Analyse(0, 0.0025);
  ASSERT_NE(doc, nullptr);
  doc->SetModelViewNames({CString("A"), CString("B")});
  CResHandleScope scope;
  m_agent.ExpectDialog(platform::DialogScript(112).Click(382).Click(IDOK));
  {
    // The inner block destroys the dialog before the settings are read, so the values below come
    // from the store and not from the dialog.
    qmwltReportOptions options(doc);
    EXPECT_EQ(options.DoModal(), IDOK);
  }
  qmwltCvReportSettings* settings = GetWltApp()->GetReportSettings();
  CString views;
  // A value the dialog cannot have stored by choice, so the 1 expected below must come from the
  // settings.
  int choice = -1;
  settings->GetValue(kWltUserDefinedViewList, views);
  settings->GetValue(kWltAdditionalViewsOpt, choice);
  // Each name is followed by its own @, the last one included.
  EXPECT_EQ(std::string(views), "A@B@");
  EXPECT_EQ(choice, 1);
  // Reset: no additional views whatever the settings say; only OK stores it.
  m_agent.ExpectDialog(platform::DialogScript(112).Click(404).Click(IDCANCEL));
  {
    qmwltReportOptions options(doc);
    options.DoModal();
    // The member shows that the reset took effect in the dialog; the stored choice checked
    // afterwards is still the 1 from the first round.
    EXPECT_EQ(options.m_nAdditionalViews, 0);
  }
  settings->GetValue(kWltAdditionalViewsOpt, choice);
  EXPECT_EQ(choice, 1) << "cancel leaves the settings";
  for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
}

// Headless Chromium loads the written report and shows its tables and the view picture.
TEST_F(WelthamReportTest, ChromiumShowsTheReport) {
  if (!fs::exists("/usr/bin/chromium")) {
    GTEST_SKIP() << "no Chromium";
  }
  qmwltCvDoc* doc = Analyse(0, 0.0025);
  ASSERT_NE(doc, nullptr);
  const std::string folder = Write(doc, "seen");
  const std::string dom = m_dir / "dom.html";
  // The page is loaded and its resulting document tree is written to a file. The time limit turns
  // a hanging browser into a non-zero exit code, which fails the check below, and the profile lies
  // in the test's own directory so that no existing one is used.
  const std::string command = "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu --user-data-dir=" +
                              (m_dir / "profile") + " --dump-dom 'file://" + folder + "/qmReport/details.htm' > " +
                              dom + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dom);
  // Read byte by byte without PageText, because the dump is not in the two-byte encoding of the
  // written pages.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The picture's name appears as the page refers to it, with the space written as %20; on disk
  // the file has a plain space.
  ExpectInOrder(text, {"Wall Thickness Analysis Report", "Thin region analysis", "Total analysed area",
                       "2 1/2mm to 2 1/8mm", "Boss1", "Mass properties", "Current%20view.jpg"});
}

}  // namespace
}  // namespace halvory::test
