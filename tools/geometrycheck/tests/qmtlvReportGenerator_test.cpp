// The geometry check's HTML report on a real part checked from the results page: the pages
// against golden files, the option texts, the overwrite questions, the archive stored in the
// part and read back, the journal's save line, and the report as headless Chromium shows it.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "framework/FolderZip.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/Registry.h"
#include "tools/geometrycheck/TlvCheckSelection.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/qmtlvReportGenerator.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"
#include "treecontrol/KetrovaIds.h"
#include "ui/HtmlText.h"
#include "ui/qmRepWriter.h"

namespace halvory::test {
namespace tlvreport {

namespace fs = std::filesystem;
using platform::DialogScript;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A wedge whose 10 degree edge is a knife edge, with a 0.05 mm step that makes a short edge
// and a small face.
TopoDS_Shape Wedge() {
  const double a = 10.0 * M_PI / 180.0;
  BRepBuilderAPI_MakePolygon outline;
  outline.Add(gp_Pnt(0, 0, 0));
  outline.Add(gp_Pnt(0.05, 0, 0));
  outline.Add(gp_Pnt(0.05, 0.00005, 0));
  outline.Add(gp_Pnt(0.05 * std::cos(a), 0.05 * std::sin(a), 0));
  outline.Close();
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 0.01)).Shape();
}

class TlvReport : public GeometryCheckTest {
 protected:
  void SetUp() override {
    GeometryCheckTest::SetUp();
    halvory::ui::SetReportUserForTests(CString("checker"));
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 14;
    t.wHour = 9;
    t.wMinute = 26;
    t.wSecond = 53;
    halvory::ui::SetReportClockForTests(t);
    fs::create_directories(Repository());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, GetTlvCommonSettingsPath(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string folder = Repository();
    RegSetValueEx(key, "ReportRepositoryPath", 0, REG_SZ,
                  reinterpret_cast<const BYTE*>(folder.data()), DWORD(folder.size()));
    RegCloseKey(key);
  }
  void TearDown() override {
    halvory::ui::SetReportUserForTests(std::nullopt);
    halvory::ui::SetReportClockForTests(std::nullopt);
    DeleteReportWriter();
    GeometryCheckTest::TearDown();
  }
  std::string Repository() const { return m_folder / "reports"; }

  // The wedge saved as a part, its page open and run with the default settings.
  void OpenAndRun() {
    ASSERT_EQ(com::RegisterInprocServer(CLSID_Ketrova, kKetrovaProgId, "Ketrova Control",
                                        HALVORY_INSTALL_DIR "/libKetrova.ocx.so"),
              S_OK);
    ASSERT_NE(StartTool(), nullptr);
    const std::string path = m_folder / "wedge.brep";
    ASSERT_TRUE(BRepTools::Write(Wedge(), path.c_str()));
    long errors = 0, warnings = 0;
    std::string reason;
    m_part = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    ASSERT_NE(m_part, nullptr) << reason;
    IModelDoc2* model = nullptr;
    m_part->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&model));
    ASSERT_NE(model, nullptr);
    BSTR saved = SysAllocStringFrom(m_folder / "wedge.crvprt");
    VARIANT_BOOL ok = 0;
    model->SaveAs4(saved, 0, &errors, &warnings, &ok);
    SysFreeString(saved);
    model->Release();
    ASSERT_TRUE(ok);
    // Knife angles that the wedge's 10 degrees fall under.
    GetTlvApp()->GetSettings()->SetValue("ParamKnifeEdge", 30.0);
    GetTlvApp()->GetSettings()->SetValue("ParamKnifeVertex", 30.0);
    g_OnTolvane();
    m_doc = ActiveWrapper();
    ASSERT_NE(m_doc, nullptr);
    m_page = m_doc->GetResultsPage();
    ASSERT_NE(m_page, nullptr);
    ASSERT_EQ(m_page->RunChecks(), 1);
    ASSERT_TRUE(m_page->IsResultsMode());
  }
  // The report button pressed, the name dialog answered with `name` and the two options.
  void SaveReport(const std::string& name, int open = 0, int store = 0) {
    m_agent.ExpectDialog(DialogScript(317)
                             .SetText(400, name)
                             .Check(404, open)
                             .Check(405, store)
                             .Click(IDOK));
    m_page->OnButtonPressed(kTlvReportButton);
  }
  // A page as text, with the part's folder written as "@FOLDER@".
  std::string Page(const std::string& report, const std::string& page) {
    const std::string bytes = ReadFile(fs::path(Repository()) / report / page);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << page;
    std::string text = halvory::ui::FromUtf16LE(std::string_view(bytes).substr(2));
    const std::string folder = m_folder.Path();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
      text.replace(at, folder.size(), "@FOLDER@");
    return text;
  }
  std::string Golden(const std::string& name) {
    return halvory::ui::FromUtf16LE(
        std::string_view(ReadFile(fs::path(kGoldenFolder) / name)).substr(2));
  }

  static constexpr const char* kGoldenFolder = HALVORY_SOURCE_DIR "/tools/geometrycheck/tests/data/report";
  host::HostDocument* m_part = nullptr;
  qmtlvCvDoc* m_doc = nullptr;
  qmPMPropPageTlvResults* m_page = nullptr;
};

// Title rows, the results in their order with every check's count, the model picture and the
// options rows, against golden pages (the part's folder aside, which differs from run to run).
TEST_F(TlvReport, PagesMatchTheGoldenFiles) {
  ASSERT_NO_FATAL_FAILURE(OpenAndRun());
  SaveReport("Wedge check");
  for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
  const char* const pages[] = {"qmReportIndex.htm", "qmReport/details.htm", "qmReport/contents.htm"};
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    const std::string written = Page("Wedge check", page);
    if (std::getenv("HALVORY_WRITE_GOLDEN")) {
      fs::create_directories(kGoldenFolder);
      std::ofstream(fs::path(kGoldenFolder) / fs::path(page).filename(), std::ios::binary)
          << "\xFF\xFE" << halvory::ui::ToUtf16LE(written);
    }
    EXPECT_EQ(written, Golden(fs::path(page).filename()));
    EXPECT_NE(written.find("\r\n"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(fs::path(Repository()) / "Wedge check/qmReport/Jpeg/Current.jpg"));
  // The counts in the results table are those of the driver's views.
  qmtlvLibInterface* driver = m_doc->GetLibInterface();
  EXPECT_GT(driver->GetSortedShortEdges().size(), 0u);
  EXPECT_GT(driver->GetSortedKnifeEdges().size(), 0u);
}

// Without a unit object the thresholds are "%lf" with "m" or "deg"; a check that is off shows
// string 443 and "-"; with the part's units the angle is formatted from radians.
TEST_F(TlvReport, OptionTexts) {
  ASSERT_NE(StartTool(), nullptr);
  OpenSample("bracket.crvprt");
  qmtlvCvDoc* doc = ActiveWrapper();
  ASSERT_NE(doc, nullptr);
  TlvCheckSelection s;
  s.shortEdgeOn = 1;
  s.shortEdgeThreshold = 1e-4;
  s.smallFaceOn = 0;
  s.smallFaceThreshold = 3e-3;
  s.sliverFaceOn = 1;
  s.sliverFaceThreshold = 2.5e-3;
  s.knifeEdgeOn = 1;
  s.knifeEdgeAngle = 5.0;
  s.knifeVertexOn = 0;
  s.discontinuousEdgeOn = 1;
  qmtlvReportGenerator report(doc);
  qmCvLengthUnit noLength;
  qmCvAngleUnit noAngle;
  report.ComputeOptionTexts(s, &noLength, &noAngle);
  struct Row {
    const CString& text;
    const char* expected;
  };
  const Row rows[] = {{report.m_shortEdgeOn, "Checked"},       {report.m_shortEdgeThreshold, "0.000100m"},
                      {report.m_smallFaceOn, "Not checked"},   {report.m_smallFaceThreshold, "-"},
                      {report.m_sliverFaceThreshold, "0.002500m"}, {report.m_knifeEdgeThreshold, "5.000000deg"},
                      {report.m_knifeVertexOn, "Not checked"}, {report.m_knifeVertexThreshold, "-"},
                      {report.m_discontinuousEdgeOn, "Checked"}, {report.m_discontinuousFaceOn, "Not checked"}};
  for (const Row& r : rows) EXPECT_EQ(r.text, r.expected);
  report.ComputeOptionTexts(s, nullptr, nullptr);
  EXPECT_EQ(report.m_shortEdgeThreshold, "0.000100m");

  // The part's own units: millimetres and degrees.
  report.ComputeOptionTexts(s, doc->GetLengthUnit(), doc->GetAngleUnit());
  EXPECT_EQ(report.m_shortEdgeThreshold, doc->GetLengthUnit()->FormatValue(1e-4, true, false));
  EXPECT_EQ(report.m_knifeEdgeThreshold,
            doc->GetAngleUnit()->FormatValue(5.0 * 3.14159265358979 / 180.0, true, false));
  EXPECT_NE(report.m_knifeEdgeThreshold.Find("5"), -1) << report.m_knifeEdgeThreshold;
  EXPECT_EQ(report.m_knifeEdgeThreshold.Find("0.08"), -1) << "not the radians' number";
}

TEST_F(TlvReport, StoredReportViewsAreMatchedAgainstThePartsNames) {
  struct Case {
    const char* stored;
    std::vector<CString> names;
    std::vector<CString> expected;
  };
  const Case cases[] = {
      {"Top@Front@", {"Front"}, {"Front"}},
      {"Top@Front@", {"front", "Top"}, {"Top"}},
      {"", {"Front"}, {}},
      {"A@@B@", {"A", "B", ""}, {"A", "B"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qmtlvReportGenerator::MatchReportViews(c.stored, c.names), c.expected) << c.stored;
}

// The questions before a report folder or archive is replaced: folder there or not, archive in
// the part or not, store option on or off. No keeps the dialog; Yes lets it through.
TEST_F(TlvReport, OverwriteQuestions) {
  ASSERT_NO_FATAL_FAILURE(OpenAndRun());
  // An archive "Held.hvr" in the part.
  fs::create_directories(m_folder / "Held");
  std::ofstream(fs::path(m_folder / "Held") / "x.txt") << "x";
  ASSERT_EQ(m_doc->AttachFolderArchive(CString((m_folder / "Held").c_str())), 1);
  ASSERT_TRUE(m_doc->HasAttachment("Held.hvr"));
  struct Case {
    const char* name;
    bool folderExists;
    int store;
    int question;  // 0: none
  };
  const Case cases[] = {
      {"Held", true, 1, 536},  {"Held", false, 1, 535}, {"Other", true, 1, 537},
      {"Other", true, 0, 493}, {"Held", true, 0, 493},  {"Other", false, 1, 0},
      {"Other", false, 0, 0},
  };
  CreateReportWriter(GetTlvCommonSettingsPath(), "Geometry Check");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.question));
    fs::remove_all(fs::path(Repository()) / c.name);
    if (c.folderExists) fs::create_directories(fs::path(Repository()) / c.name);
    const char* texts[] = {"", "exists. Replace it?", "archive of this name", "Replace both",
                           "store it in the part"};
    const char* part = c.question == 493 ? texts[1]
                       : c.question == 535 ? texts[2]
                       : c.question == 536 ? texts[3]
                                           : texts[4];
    qmtlvReportGenerator report(m_doc);
    if (c.question != 0) {
      m_agent.ExpectMessageBox(IDNO, part);
      EXPECT_FALSE(report.CheckLocation(c.name, c.store));
      m_agent.ExpectMessageBox(IDYES, part);
    }
    EXPECT_TRUE(report.CheckLocation(c.name, c.store));
    EXPECT_TRUE(fs::exists(fs::path(Repository()) / c.name / "qmReport/Jpeg"));
    EXPECT_EQ(m_agent.Pending(), 0u);
  }
  for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
  DeleteReportWriter();
}

// A name with a forbidden character shows message 501 and the dialog again; the second name
// is written, packed into the part as "<name>.hvr" and reads back as the same pages; the
// journal's report line takes the path and the store option.
TEST_F(TlvReport, BadNameAgainThenStoredInThePartAndRecorded) {
  ASSERT_NO_FATAL_FAILURE(OpenAndRun());
  m_agent.ExpectDialog(DialogScript(317).SetText(400, "a/b").Click(IDOK));
  m_agent.ExpectMessageBox(IDOK, "must not hold");
  m_agent.ExpectDialog(DialogScript(317).SetText(400, "Kept").Check(405, 1).Click(IDOK));
  m_page->OnButtonPressed(kTlvReportButton);
  for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(m_agent.Pending(), 0u);
  EXPECT_FALSE(fs::exists(fs::path(Repository()) / "a"));
  const fs::path report = fs::path(Repository()) / "Kept";
  ASSERT_TRUE(fs::exists(report / "qmReport/details.htm"));
  ASSERT_TRUE(m_doc->HasAttachment("Kept.hvr"));
  const CString stored = m_doc->GetAttachmentPath("Kept.hvr");
  const fs::path unpacked = m_folder / "unpacked";
  fs::create_directories(unpacked);
  IModelDoc2* model = m_doc->GetModelDoc2();
  ASSERT_NE(model, nullptr);
  IModelDocExtension* extension = nullptr;
  model->GetExtension(&extension);
  model->Release();
  ASSERT_NE(extension, nullptr);
  BSTR from = SysAllocStringFrom(stored.str());
  BSTR to = SysAllocStringFrom(m_folder / "back.hvr");
  VARIANT_BOOL extracted = 0;
  extension->ExtractAttachment(from, to, &extracted);
  SysFreeString(from);
  SysFreeString(to);
  extension->Release();
  ASSERT_NE(extracted, 0);
  ASSERT_EQ(UnzipToFolder(CString((m_folder / "back.hvr").c_str()), CString(unpacked.c_str())), 0);
  for (const char* page : {"qmReportIndex.htm", "qmReport/details.htm", "qmReport/contents.htm"}) {
    fs::path found;
    for (const auto& e : fs::recursive_directory_iterator(unpacked))
      if (e.path().generic_string().ends_with(page)) found = e.path();
    ASSERT_FALSE(found.empty()) << page;
    EXPECT_EQ(ReadFile(found), ReadFile(report / page)) << page;
  }
  const auto& reports = GetTlvApp()->GetJournalManager()->GetReportCommands();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetPath(), CString(report.c_str()));
  EXPECT_TRUE(reports[0]->GetStoreModel());
}

// While another part is active the report is not made: message 380, no dialog, no folder.
TEST_F(TlvReport, NothingIsWrittenWhileAnotherPartIsActive) {
  ASSERT_NO_FATAL_FAILURE(OpenAndRun());
  OpenSample("bracket.crvprt");
  m_agent.ExpectMessageBox(IDOK, "is not the active document");
  m_page->OnButtonPressed(kTlvReportButton);
  for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(m_agent.Pending(), 0u);
  EXPECT_TRUE(fs::is_empty(Repository()));
}

// Headless Chromium loads the written report: the details page shows the results table with
// its seven rows in order, the options table and the model picture.
TEST_F(TlvReport, ChromiumShowsTheReport) {
  if (!fs::exists("/usr/bin/chromium")) {
    GTEST_SKIP() << "no Chromium";
  }
  ASSERT_NO_FATAL_FAILURE(OpenAndRun());
  SaveReport("Seen");
  const fs::path details = fs::path(Repository()) / "Seen/qmReport/details.htm";
  const std::string dom = m_folder / "dom.html";
  const std::string command = "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu"
                              " --user-data-dir=" + (m_folder / "profile") +
                              " --dump-dom file://" + details.string() + " > " + dom + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = ReadFile(dom);
  std::size_t at = 0;
  for (const char* expected : {"Geometry Check Report", "Report name", "Seen", "wedge.crvprt", "Results", "Short edges",
                               "Small faces", "Sliver faces", "Knife edges", "Knife vertices",
                               "Faces whose surface is not smooth", "Edges with a break in the tangent", "Current.jpg",
                               "Options", "Length below", "Size below", "Width below", "Angle below"}) {
    const std::size_t found = text.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << " after " << at;
    at = found;
  }
}

}  // namespace tlvreport
}  // namespace halvory::test
