// The comparison's HTML report on real parts: the pages of the plates' report against golden
// files, the mass properties against Open CASCADE's, the standard views with the views put back,
// the questions before a report or archive is replaced, the archive attached to both parts and
// read back, names holding markup and bars, the fragments other tools embed, the report through
// the result dialog, and the report as headless Chromium shows it. Without both documents
// nothing is written and the answer is false.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Shape.hxx>
#include <gp.hxx>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CDumpHtml.h"
#include "compare/geometry/CFacePairDetails.h"
#include "compare/geometry/CNuvantaDriver.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtcvCmdNuvanta.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISurface.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Registry.h"
#include "ui/HtmlText.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"
#include "ui/qmReportElement.h"
#include "ui/qmRepWriter.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using platform::DialogScript;

void DhWriteRegString(const std::string& key, const char* name, const std::string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()), DWORD(value.size()));
  RegCloseKey(handle);
}

// A solid whose side is a surface of revolution (a B-spline profile turned about Z).
TopoDS_Shape DhRevolvedSheet() {
  const double poles[4][3] = {{0.004, 0, 0.02}, {0.006, 0, 0.014}, {0.005, 0, 0.006}, {0.005, 0, 0}};
  return RevolvedProfile(poles);
}

// The markup pieces of the fragments, as other tools' reports embed them.
std::string DhHeading(const std::string& text) {
  return "<p><b><u><FONT face=\"Arial\" color=DarkBlue size=3>" + text +
         "</FONT></u></b></p><table BORDER=1 CELLPADDING=5>";
}
std::string DhHeaderRow(const std::vector<std::string>& cells) {
  std::string row = "<tr>";
  for (const std::string& c : cells)
    row += "<td bgcolor=\"#000088\"><b><font face=\"Arial\" color = \"yellow\">\r\n" + c + "</font></b></td>\r\n";
  return row + "</tr>";
}
std::string DhDataRow(const std::vector<std::string>& cells) {
  std::string row = "<tr>";
  for (size_t i = 0; i < cells.size(); ++i)
    row += i == 0 ? "<td><b><font face=\"Arial\" size=-1>\r\n" + cells[i] + "</font></b></td>\r\n"
                  : "<td><font face=\"Arial\" size=-1>\r\n" + cells[i] + "</font></td>\r\n";
  return row + "</tr>";
}
const char* const kDhTableEnd = "</table>";

class DumpHtmlTest : public NuvantaTest {
 protected:
  void SetUp() override {
    NuvantaTest::SetUp();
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
    DhWriteRegString(NuvantaCommonSettingsPath().str(), "ReportRepositoryPath", Repository());
  }
  void TearDown() override {
    if (m_pTheApp) m_pTheApp->DeleteAllDiffSets();
    DeleteReportWriter();
    if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
    halvory::ui::SetReportUserForTests(std::nullopt);
    halvory::ui::SetReportClockForTests(std::nullopt);
    NuvantaTest::TearDown();
  }
  std::string Repository() const { return m_dir / "reports"; }

  // The two files compared as the compare dialog does (face and volume comparison); the
  // comparison is the application's current one.
  CDiffSet* Compare(const std::string& first, const std::string& second) {
    OpenTwoAndStart(first, second, m_doc1, m_doc2);
    if (HasFatalFailure()) return nullptr;
    qmMultiProgressIndicator::EnableWindow(false);
    m_pTheApp->GetQMAdmin()->SetToolRunning(2);
    CDiffSet* set = NuvantaDriver(m_doc1, m_doc2, mil_transform::identity(), true);
    EXPECT_NE(set, nullptr);
    EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), set);
    return set;
  }
  CDiffSet* ComparePlates() { return Compare(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt")); }
  void Setting(const char* name, int value) { m_pTheApp->GetAppSettings()->SetValue(name, value); }
  void Setting(const char* name, const char* value) { m_pTheApp->GetAppSettings()->SetValue(name, CString(value)); }
  static std::string Text(int id) {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    return LoadResString(id).str();
  }
  // The report's name as the silent report makes it.
  static std::string Named(const std::string& name) { return name + " - " + Text(97); }
  // A page of a report as text, the test's folder written as "@FOLDER@".
  std::string Page(const std::string& report, const std::string& page) {
    const std::string bytes = ReadBytes(fs::path(Repository()) / report / page);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << page;
    std::string text = halvory::ui::FromUtf16LE(std::string_view(bytes).substr(std::min<size_t>(2, bytes.size())));
    const std::string folder = m_dir.Path();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "@FOLDER@");
    return text;
  }
  std::vector<std::string> Pictures(const std::string& report) {
    std::vector<std::string> names;
    const fs::path folder = fs::path(Repository()) / report / "qmReport" / "Jpeg";
    if (fs::exists(folder))
      for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Open CASCADE's volume properties of the document's solid bodies and the area of all its
  // faces.
  static void OcctMass(CAddInDoc* doc, GProp_GProps& volume, GProp_GProps& surface) {
    CAddInDoc::BodyList bodies;
    doc->GetBodies(0, bodies);
    for (IBody2* body : bodies) {
      std::string text;
      ASSERT_TRUE(SUCCEEDED(platform::BodyToBrepText(body, &text)));
      std::istringstream in(text);
      TopoDS_Shape shape;
      BRep_Builder builder;
      BRepTools::Read(shape, in, builder);
      BRepGProp::VolumeProperties(shape, volume);
      BRepGProp::SurfaceProperties(shape, surface);
      body->Release();
    }
  }

  static constexpr const char* kGoldenFolder = HALVORY_SOURCE_DIR "/compare/geometry/tests/golden";
  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
  CWnd m_parent;
};

// Without a diff set, or without both compared documents, nothing is written and the answer is
// false, so that no caller names a report that is not there.
TEST_F(DumpHtmlTest, WithoutBothDocumentsNothingIsWrittenAndTheAnswerIsFalse) {
  CAddInDoc* doc1 = nullptr;
  CAddInDoc* doc2 = nullptr;
  OpenTwoAndStart(WriteBoxPart("a.crvprt", 0.01, 0.02, 0.03), WriteBoxPart("b.crvprt", 0.01, 0.02, 0.04), doc1,
                  doc2);
  EXPECT_FALSE(CDumpHtml(nullptr).CreateReport(1, "r", Repository().c_str(), 0, 0));
  struct Case {
    CAddInDoc* first;
    CAddInDoc* second;
  } cases[] = {{nullptr, nullptr}, {doc1, nullptr}, {nullptr, doc2}};
  for (const Case& c : cases) {
    auto* set = new CDiffSet(c.first, c.second);
    EXPECT_FALSE(CDumpHtml(set).CreateReport(1, "r", Repository().c_str(), 0, 0));
    CreateReportWriter(NuvantaCommonSettingsPath(), "Nuvanta");
    EXPECT_FALSE(CDumpHtml(set).WriteReportPages("r"));
    DeleteReportWriter();
    delete set;
  }
  EXPECT_TRUE(fs::is_empty(Repository()));
  EXPECT_EQ(GetReportWriter(), nullptr);
}

// The plates' report written without questions, against golden files: the title block with both
// parts and configurations, each comparison's status, the mass properties, the body check, the
// changed pairs with their plane rows, the colour key, the current views and the options. The
// mass properties are Open CASCADE's of the same bodies.
TEST_F(DumpHtmlTest, ReportPagesMatchTheGoldenFiles) {
  // Face numbers come from a counter of the process: the page names them from 21 on.
  const long firstFace = qmnvtCvFace::PeekFaceNumber();
  CDiffSet* set = ComparePlates();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->m_FaceDiffStatus, DiffStatusDone);
  ASSERT_EQ(set->m_VolDiffStatus, DiffStatusDone);
  Setting(kNvtDetails, 0);
  CDumpHtml dump(set);
  ASSERT_TRUE(dump.CreateReport(1, "Plates", (fs::path(Repository()) / "Plates").c_str(), 0, 0));
  EXPECT_TRUE(m_agent.MessageBoxTexts().empty());
  const std::string report = Named("Plates");
  EXPECT_EQ(GetReportPath().str(), Repository() + "/" + report);
  for (const char* page : {"qmReportIndex.htm", "qmReport/details.htm", "qmReport/contents.htm"}) {
    SCOPED_TRACE(page);
    std::string written;
    const std::string text = Page(report, page);
    const std::regex face("Face ([0-9]+) \\(");
    auto from = text.cbegin();
    for (std::smatch m; std::regex_search(from, text.cend(), m, face); from = m.suffix().first)
      written += m.prefix().str() + "Face " + std::to_string(std::stol(m[1].str()) - firstFace + 21) + " (";
    written.append(from, text.cend());
    const fs::path golden = fs::path(kGoldenFolder) / ("report-" + fs::path(page).filename().string());
    if (std::getenv("HALVORY_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, ReadBytes(golden));
  }
  // With "Details" 0 the current views only.
  EXPECT_EQ(Pictures(report), (std::vector<std::string>{"Current1.jpg", "Current2.jpg"}));

  const std::string details = Page(report, "qmReport/details.htm");
  std::unique_ptr<qmCvLengthUnit> length(NewNvtLengthUnit());
  CAddInDoc* docs[2] = {m_doc1, m_doc2};
  std::string areas[2], volumes[2], centres[2];
  for (int i = 0; i < 2; ++i) {
    GProp_GProps volume, surface;
    OcctMass(docs[i], volume, surface);
    const gp_Pnt c = volume.CentreOfMass();
    areas[i] = length->FormatArea(surface.Mass()).str();
    volumes[i] = length->FormatVolume(volume.Mass()).str();
    centres[i] = length->FormatPoint(c.X(), c.Y(), c.Z()).str();
  }
  EXPECT_NE(details.find(DhDataRow({Text(136) + " ", areas[0] + " ", areas[1] + " "})), std::string::npos) << areas[0];
  EXPECT_NE(details.find(DhDataRow({Text(137) + " ", volumes[0] + " ", volumes[1] + " "})), std::string::npos)
      << volumes[0];
  EXPECT_NE(details.find(DhDataRow({Text(138) + " ", centres[0] + " ", centres[1] + " "})), std::string::npos)
      << centres[0];
  // The face counts are the comparison's.
  EXPECT_NE(details.find(DhDataRow({Text(102) + " ", std::to_string(m_doc1->GetChangedFaces().GetSize()),
                                    std::to_string(m_doc2->GetChangedFaces().GetSize())})),
            std::string::npos);
}

// Each status of the face and the volume comparison in the results: a table when the comparison
// ran to the end, nothing when it did not run, else its heading and its text (the volume
// comparison's failed operations line by line for status 3).
TEST_F(DumpHtmlTest, EachComparisonStatusHasItsText) {
  CAddInDoc* doc1 = nullptr;
  CAddInDoc* doc2 = nullptr;
  OpenTwoAndStart(WriteBoxPart("a.crvprt", 0.01, 0.02, 0.03), WriteBoxPart("b.crvprt", 0.01, 0.02, 0.04), doc1,
                  doc2);
  CDiffSet* set = nullptr;
  qmnvtCvAPI::CreateDiffSet(set, doc1->GetModelDoc(), doc2->GetModelDoc());
  ASSERT_NE(set, nullptr);
  set->m_AmBResult = 0;
  set->m_BmAResult = 2;
  set->m_CommonResult = 6;
  const std::string indent = "<br>&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp";
  const std::string faceHeading = "<a name =\"" + Text(99) + "\">";
  const std::string volumeHeading = "<a name =\"" + Text(103) + "\">";
  const struct {
    DiffStatus face;
    DiffStatus volume;
    std::string faceText;    // empty: no face heading
    std::string volumeText;  // empty: no volume heading
  } cases[] = {
      {DiffStatusNotRun, DiffStatusNotRun, "", ""},
      {DiffStatusDone, DiffStatusDone, DhHeaderRow({"Faces", "First model", "Second model"}),
       Text(2828) + indent + Text(111) + "<br><br>" + DhHeaderRow({"Volume result", "Bodies"})},
      {DiffStatusNoFaces, DiffStatusNoFaces, "<p>" + Text(178) + "</p>\r\n",
       Text(2828) + indent + Text(110) + indent + Text(111) + indent + Text(112) + "<br><br>"},
      {DiffStatusFailed, DiffStatusFailed, "<p>" + Text(177) + "</p>\r\n", "<p>" + Text(179) + "</p>\r\n"},
      {DiffStatusNoDifference, DiffStatusNoDifference, "<p>" + Text(234) + "</p>\r\n", "<p>" + Text(2824) + "</p>\r\n"},
      {DiffStatusNothingInCommon, DiffStatusNothingInCommon, "<p>" + Text(235) + "</p>\r\n",
       "<p>" + Text(235) + "</p>\r\n"},
      {DiffStatusOther, DiffStatusOther, "<p></p>\r\n", "<p>" + Text(2825) + "</p>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.face));
    set->m_FaceDiffStatus = c.face;
    set->m_VolDiffStatus = c.volume;
    CreateReportWriter(NuvantaCommonSettingsPath(), "Nuvanta");
    CDumpHtml(set).WriteResults();
    const std::string html = GetReportWriter()->result->detailsHtml.str();
    DeleteReportWriter();
    const std::size_t face = html.find(faceHeading);
    const std::size_t volume = html.find(volumeHeading);
    EXPECT_EQ(face == std::string::npos, c.faceText.empty());
    EXPECT_EQ(volume == std::string::npos, c.volumeText.empty());
    // The text right after its heading: a table after a sub-heading, a paragraph after a heading.
    const auto after = [](DiffStatus status, const std::string& title) {
      return ">" + title + "</a></FONT></u></b></p>" +
             (status == DiffStatusDone ? "<table BORDER=1 CELLPADDING=5>" : "\r\n");
    };
    if (!c.faceText.empty()) {
      EXPECT_NE(html.find(after(c.face, Text(99)) + c.faceText), std::string::npos) << html;
    }
    if (!c.volumeText.empty()) {
      EXPECT_NE(html.find(after(c.volume, Text(103)) + c.volumeText), std::string::npos) << html;
    }
  }
}

// An assembly comparison with its result document: no mass properties, the result document's
// current view and, with "Details" 1, its standard view after the two documents'.
TEST_F(DumpHtmlTest, AssembliesShowTheResultDocument) {
  OpenAssembliesAsParts(m_doc1, m_doc2);
  ASSERT_FALSE(HasFatalFailure());
  qmMultiProgressIndicator::EnableWindow(false);
  m_pTheApp->GetQMAdmin()->SetToolRunning(2);
  CDiffSet* set = nullptr;
  {
    platform::ScriptedUserAgent agent;
    agent.ExpectMessageBox(IDOK);
    platform::ScopedUserAgent scope(agent);
    set = NuvantaDriver(m_doc1, m_doc2, mil_transform::identity(), false);
  }
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->GetResultDoc(), nullptr);
  Setting(kNvtDetails, 1);
  Setting(kNvtViewIDList, "7,");
  ASSERT_TRUE(CDumpHtml(set).CreateReport(1, "Assembly", (fs::path(Repository()) / "Assembly").c_str(), 0, 0));
  const std::string report = Named("Assembly");
  EXPECT_EQ(Pictures(report), (std::vector<std::string>{"7.jpg", "71.jpg", "72.jpg", "Current.jpg", "Current1.jpg",
                                                         "Current2.jpg"}));
  const std::string details = Page(report, "qmReport/details.htm");
  EXPECT_EQ(details.find(Text(134)), std::string::npos) << "no mass properties of assemblies";
  std::size_t at = 0;
  for (const char* picture : {"Current2.jpg", "Current.jpg", "72.jpg", "7.jpg"}) {
    const std::size_t found = details.find(std::string("jpeg//") + picture, at);
    ASSERT_NE(found, std::string::npos) << picture;
    at = found;
  }
  EXPECT_NE(details.find("<P>" + Text(2890) + "</P>"), std::string::npos);
}

// A part without material (a sheet) has its centre of mass written as a dash; two of them leave
// the centre row and, without volume, the volume row out.
TEST_F(DumpHtmlTest, CentreOfMassIsADashWithoutMass) {
  const TopoDS_Shape sheet = DhRevolvedSheet();
  const std::string sheetA = WriteShapePart("sheet-a.crvprt", &sheet);
  const std::string sheetB = WriteShapePart("sheet-b.crvprt", &sheet);
  CDiffSet* set = Compare(WriteBoxPart("box.crvprt", 0.01, 0.02, 0.03), sheetA);
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(CDumpHtml(set).CreateReport(1, "Sheet", (fs::path(Repository()) / "Sheet").c_str(), 0, 0));
  std::string details = Page(Named("Sheet"), "qmReport/details.htm");
  std::unique_ptr<qmCvLengthUnit> length(NewNvtLengthUnit());
  EXPECT_NE(details.find(DhDataRow({Text(138) + " ", length->FormatPoint(0.005, 0.01, 0.015).str() + " ", "- "})),
            std::string::npos);
  EXPECT_NE(details.find("<td><b><font face=\"Arial\" size=-1>\r\n" + Text(137) + " </font></b></td>"),
            std::string::npos)
      << "one volume is not 0";
  DeleteReportWriter();

  CAddInDoc* other = WrapperOf(Open(sheetB));
  ASSERT_NE(other, nullptr);
  set = nullptr;
  qmnvtCvAPI::CreateDiffSet(set, other->GetModelDoc(), m_doc2->GetModelDoc());
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(CDumpHtml(set).CreateReport(1, "Sheets", (fs::path(Repository()) / "Sheets").c_str(), 0, 0));
  details = Page(Named("Sheets"), "qmReport/details.htm");
  EXPECT_NE(details.find(Text(136)), std::string::npos);
  EXPECT_EQ(details.find(Text(137) + " "), std::string::npos);
  EXPECT_EQ(details.find(Text(138)), std::string::npos);
}

// With "Details" 1 each listed standard view of both parts follows the current views, in list
// order, and the views are put back afterwards. Pieces of the list that are no view id (0, 10,
// text, a sign) are skipped.
TEST_F(DumpHtmlTest, StandardViewsFollowAndTheViewsAreRestored) {
  CDiffSet* set = ComparePlates();
  ASSERT_NE(set, nullptr);
  Setting(kNvtDetails, 1);
  Setting(kNvtViewIDList, "7,0,10,x,-3,9,");
  CCvGraphicsView* views[2] = {m_doc1->GetActiveView(), m_doc2->GetActiveView()};
  ASSERT_TRUE(views[0] && views[1]);
  double before[2][16], scale[2], translation[2][3];
  for (int i = 0; i < 2; ++i) views[i]->GetViewState(before[i], &scale[i], translation[i]);

  CDumpHtml dump(set);
  std::vector<CString> names;
  dump.GetReportViewNames(names);
  CString top, left;
  m_pTheApp->GetViewNameFromViewID("7", top);
  m_pTheApp->GetViewNameFromViewID("9", left);
  EXPECT_EQ(names, (std::vector<CString>{CString(Text(249).c_str()), top, left}));

  ASSERT_TRUE(dump.CreateReport(1, "Views", (fs::path(Repository()) / "Views").c_str(), 0, 0));
  const std::string report = Named("Views");
  EXPECT_EQ(Pictures(report),
            (std::vector<std::string>{"71.jpg", "72.jpg", "91.jpg", "92.jpg", "Current1.jpg", "Current2.jpg"}));
  const std::string details = Page(report, "qmReport/details.htm");
  std::size_t at = 0;
  for (const char* picture : {"Current1.jpg", "Current2.jpg", "71.jpg", "72.jpg", "91.jpg", "92.jpg"}) {
    const std::size_t found = details.find(std::string("jpeg//") + picture, at);
    ASSERT_NE(found, std::string::npos) << picture;
    at = found;
  }
  // The navigation bar of the views names the current view and both standard views.
  EXPECT_NE(details.find("BM_FloatingModelView_" + top.str()), std::string::npos);
  for (int i = 0; i < 2; ++i) {
    double after[16], s = 0, t[3];
    views[i]->GetViewState(after, &s, t);
    EXPECT_EQ(std::vector<double>(after, after + 16), std::vector<double>(before[i], before[i] + 16)) << i;
    EXPECT_EQ(s, scale[i]);
    EXPECT_EQ(std::vector<double>(t, t + 3), std::vector<double>(translation[i], translation[i] + 3));
  }
}

// Before a report folder or an archive is replaced the user is asked (2899 archive only, 2900
// both, 2901 folder with the archive to store, 2815 folder only); No writes nothing. A name the
// file system cannot take is refused with 2884.
TEST_F(DumpHtmlTest, QuestionsBeforeAFolderOrArchiveIsReplaced) {
  CDiffSet* set = ComparePlates();
  ASSERT_NE(set, nullptr);
  struct Case {
    const char* name;
    bool folderExists;
    bool archiveIn2;  // part 2 holds the report's archive already
    int attach;
    int message;  // 0: no question
    int answer;
    bool written;
  } cases[] = {
      {"NewArchive", false, true, 1, 2899, IDNO, false},  {"NewArchiveYes", false, true, 1, 2899, IDYES, true},
      {"BothExist", true, true, 1, 2900, IDYES, true},    {"BothExistNo", true, true, 1, 2900, IDNO, false},
      {"FolderStore", true, false, 1, 2901, IDNO, false}, {"FolderStoreYes", true, false, 1, 2901, IDYES, true},
      {"FolderOnly", true, false, 0, 2815, IDYES, true},  {"FolderOnlyNo", true, false, 0, 2815, IDNO, false},
      {"Fresh", false, false, 1, 0, 0, true},             {"Bad*Name", false, false, 0, 2884, IDOK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = Named(c.name);
    const fs::path folder = fs::path(Repository()) / report;
    if (c.folderExists) fs::create_directories(folder);
    if (c.archiveIn2) {
      const std::string stale = m_dir / (report + ".hvr");
      std::ofstream(stale) << "old";
      ASSERT_EQ(m_doc2->AttachFile(CString(stale.c_str())), 1);
    }
    platform::ScriptedUserAgent agent;
    if (c.message) agent.ExpectMessageBox(c.answer, Text(c.message));
    platform::ScopedUserAgent scope(agent);
    EXPECT_EQ(CDumpHtml(set).CreateReport(1, c.name, (fs::path(Repository()) / c.name).c_str(), c.attach, 0),
              c.written);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
    EXPECT_EQ(agent.Pending(), 0u);
    EXPECT_EQ(agent.MessageBoxTexts().size(), c.message ? 1u : 0u);
    EXPECT_EQ(fs::exists(folder / "qmReportIndex.htm"), c.written);
    // A refused report leaves no writer behind; a written one stays for the caller.
    EXPECT_EQ(GetReportWriter() != nullptr, c.written);
    DeleteReportWriter();
  }
}

// With the attach option both parts get the report folder packed as "<report>.hvr", which reads
// back as the report written; an archive of that name held before is replaced.
TEST_F(DumpHtmlTest, TheArchiveIsAttachedToBothPartsAndReadsBack) {
  CDiffSet* set = ComparePlates();
  ASSERT_NE(set, nullptr);
  const std::string report = Named("Stored");
  const std::string stale = m_dir / (report + ".hvr");
  std::ofstream(stale) << "old";
  ASSERT_EQ(m_doc1->AttachFile(CString(stale.c_str())), 1);
  platform::ScriptedUserAgent agent;
  agent.ExpectMessageBox(IDYES, Text(2899));
  platform::ScopedUserAgent scope(agent);
  CDumpHtml dump(set);
  ASSERT_TRUE(dump.CreateReport(1, "Stored", (fs::path(Repository()) / "Stored").c_str(), 1, 0));
  EXPECT_TRUE(dump.GetAttach());
  for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  int n = 0;
  for (CAddInDoc* doc : {m_doc1, m_doc2}) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(ExpectArchiveHoldsReport(doc, report + ".hvr", m_dir.Path(), n++, fs::path(Repository()) / report));
  }
  EXPECT_FALSE(fs::exists(fs::path(Repository()) / (report + ".hvr")));
}

// Paths and configurations holding markup and bars enter the pages escaped and each stays in
// its own cell: the title block, the body check and the captions of the pictures.
TEST_F(DumpHtmlTest, NamesAreEscapedAndABarSplitsNoCell) {
  CDiffSet* set = Compare(WriteBoxPart("a|<b>&.crvprt", 0.01, 0.02, 0.03), WriteBoxPart("b.crvprt", 0.01, 0.02, 0.04));
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(CDumpHtml(set).CreateReport(1, "Marked", (fs::path(Repository()) / "Marked").c_str(), 0, 0));
  const std::string details = Page(Named("Marked"), "qmReport/details.htm");
  const std::string shown = "@FOLDER@/a|&lt;b&gt;&amp;.crvprt";
  EXPECT_NE(details.find("<td><font face=\"Arial\" size=-1>\r\n" + shown + "</font></td>"), std::string::npos)
      << "the title block";
  EXPECT_NE(details.find("<tr><td><b><font face=\"Arial\" size=-1>\r\n" + shown + " </font></b></td>"),
            std::string::npos)
      << "the body check";
  EXPECT_NE(details.find("<P>" + Text(2888) + " (" + shown + ")</P>"), std::string::npos) << "the caption";
  EXPECT_EQ(details.find("<b>&"), std::string::npos);
  EXPECT_EQ(details.find("a|<b>"), std::string::npos);
}

// The fragments other tools embed, exact: the body check without any comparison (names escaped,
// a bar kept in its cell), the volume table with B minus A failed, the face summary without its
// heading text, and the pairs of a cylinder against a surface of revolution and against a cone,
// which hold the common rows only.
TEST_F(DumpHtmlTest, FragmentsAreExact) {
  CAddInDoc* doc1 = nullptr;
  CAddInDoc* doc2 = nullptr;
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(0.005, 0.02).Shape();
  const TopoDS_Shape revolved = DhRevolvedSheet();
  OpenTwoAndStart(WriteShapePart("cylinder.crvprt", &cylinder), WriteShapePart("revolved.crvprt", &revolved), doc1,
                  doc2);
  using namespace qmnvtCvAPI;
  const std::string notChecked = Text(139);
  EXPECT_EQ(ModelCheckHTMLReport("a|<b>", "B", true).str(),
            DhHeading(Text(142)) + DhHeaderRow({"Model", "Body check"}) +
                DhDataRow({"a|&lt;b&gt; ", notChecked + " "}) + DhDataRow({"B ", notChecked + " "}) + kDhTableEnd);
  EXPECT_EQ(ModelCheckHTMLReport("A", "B", false).str().substr(0, DhHeading("").size()), DhHeading(""));
  for (auto* fragment : {&VolDiffHTMLReport, &FaceDiffSummaryHTMLReport, &FaceDiffPairsHTMLReport})
    EXPECT_TRUE(fragment(true).IsEmpty()) << "no comparison";

  CDiffSet* set = nullptr;
  CreateDiffSet(set, doc1->GetModelDoc(), doc2->GetModelDoc());
  ASSERT_NE(set, nullptr);
  set->m_VolDiffStatus = DiffStatusDone;
  set->m_AmBResult = 0;
  set->m_BmAResult = 2;
  set->m_CommonResult = 6;
  EXPECT_EQ(VolDiffHTMLReport(true).str(),
            DhHeading(Text(103)) + Text(2828) + "<br>&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp" + Text(111) + "<br><br>" +
                DhHeaderRow({"Volume result", "Bodies"}) + DhDataRow({Text(110) + " ", "0"}) +
                DhDataRow({Text(112) + " ", "0"}) + kDhTableEnd);

  // One changed pair of each kind: the cylinder's side against the revolved side.
  set->m_FaceDiffStatus = DiffStatusDone;
  set->m_PosTolerance = 0.0001;
  set->m_AngTolerance = 0.5;
  std::vector<IFace2*> faces1 = FacesOf(doc1), faces2 = FacesOf(doc2);
  auto surfaceType = [](IFace2* face) {
    ISurface* surface = nullptr;
    face->IGetSurface(&surface);
    long code = -1;
    if (surface) surface->Identity(&code), surface->Release();
    return code;
  };
  IFace2* side1 = nullptr;
  IFace2* side2 = nullptr;
  for (IFace2* f : faces1)
    if (surfaceType(f) == 4002) side1 = f;
  for (IFace2* f : faces2)
    if (surfaceType(f) == 4010) side2 = f;
  ASSERT_TRUE(side1 && side2);
  doc1->GetChangedFaces().Add(new qmnvtCvFace(side1, doc1));
  doc2->GetChangedFaces().Add(new qmnvtCvFace(side2, doc2));
  doc2->GetNewFaces().Add(new qmnvtCvFace(faces2.front(), doc2));
  for (IFace2* f : faces1) f->Release();
  for (IFace2* f : faces2) f->Release();

  const std::string summary = FaceDiffSummaryHTMLReport(false).str();
  std::string lengthText, angleText;
  {
    std::unique_ptr<qmCvLengthUnit> length(NewNvtLengthUnit());
    std::unique_ptr<qmCvAngleUnit> angle(NewNvtAngleUnit());
    length->SetDecimalPlaces(8);
    angle->SetDecimalPlaces(8);
    lengthText = length->FormatValue(0.0001, true, false).str();
    angleText = angle->FormatValue(0.5, true, false).str();
  }
  EXPECT_EQ(summary, DhHeading("") + DhHeaderRow({"Tolerance", "Value"}) +
                         DhDataRow({Text(2871) + " ", lengthText + " "}) + DhDataRow({Text(2872) + " ", angleText + " "}) +
                         kDhTableEnd + DhHeading("") + DhHeaderRow({"Faces", "First model", "Second model"}) +
                         DhDataRow({Text(101) + " ", "0", "1"}) + DhDataRow({Text(102) + " ", "1", "1"}) + kDhTableEnd);
  EXPECT_NE(lengthText.find("0.10000000"), std::string::npos) << lengthText;
  // The user's decimal places are back after the fragment.
  EXPECT_EQ(m_pTheApp->GetLengthUnitOpt()->decimalPlaces, 2);

  CFacePairDetails pair;
  pair.Compute(doc1->GetChangedFaces()[0], doc2->GetChangedFaces()[0]);
  const CFacePairDetails::Face& a = pair.face[0];
  const CFacePairDetails::Face& b = pair.face[1];
  const std::vector<std::string> commonRows = {
      DhDataRow({"Perimeter ", a.perimeterText.str() + " ", b.perimeterText.str() + " "}),
      DhDataRow({"Area ", a.areaText.str() + " ", b.areaText.str() + " "}),
      DhDataRow({"Loops ", std::to_string(a.loopCount) + " ", std::to_string(b.loopCount) + " "}),
      DhDataRow({"Edges ", std::to_string(a.edgeCount) + " ", std::to_string(b.edgeCount) + " "}),
      DhDataRow({"Surface ", Text(152) + " ", Text(162) + " "})};
  std::string expected = "<p><b><u><FONT face=\"Arial\" color=DarkBlue size=3><a name =\"" + Text(102) + "\">" +
                         Text(102) + "</a></FONT></u></b></p>\r\n" + DhHeading("Face pair 1") +
                         DhHeaderRow({"Property", "Face " + std::to_string(a.id) + " (first model)",
                                      "Face " + std::to_string(b.id) + " (second model)"});
  for (const std::string& row : commonRows) expected += row;
  expected += kDhTableEnd;
  EXPECT_EQ(FaceDiffPairsHTMLReport(true).str(), expected);
  EXPECT_EQ(FaceDiffPairsHTMLReport(false).str(), expected.substr(expected.find(DhHeading("Face pair 1"))));

  // The report adds the mixed rows: the cylinder's origin against the revolution's point, and
  // their axes.
  ASSERT_TRUE(CDumpHtml(set).CreateReport(1, "Mixed", (fs::path(Repository()) / "Mixed").c_str(), 0, 0));
  const std::string details = Page(Named("Mixed"), "qmReport/details.htm");
  auto triple = [](const double* v) {
    CString t;
    t.Format("(%2.4f, %2.4f, %2.4f)", v[0], v[1], v[2]);
    return t.str();
  };
  const std::string mixed = commonRows.back() + DhDataRow({"Origin ", triple(a.cylinder) + " ", triple(b.revolution) + " "}) +
                            DhDataRow({"Axis ", triple(a.cylinder + 3) + " ", triple(b.revolution + 3) + " "}) +
                            kDhTableEnd;
  EXPECT_NE(details.find(mixed), std::string::npos) << details;
}

// A cylinder against a cone: the common rows and no type rows, in the fragment and the report.
TEST_F(DumpHtmlTest, ACylinderAgainstAConeHasTheCommonRowsOnly) {
  CAddInDoc* doc1 = nullptr;
  CAddInDoc* doc2 = nullptr;
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(0.005, 0.02).Shape();
  const TopoDS_Shape cone = BRepPrimAPI_MakeCone(0.005, 0.003, 0.02).Shape();
  OpenTwoAndStart(WriteShapePart("cylinder.crvprt", &cylinder), WriteShapePart("cone.crvprt", &cone), doc1, doc2);
  CDiffSet* set = nullptr;
  qmnvtCvAPI::CreateDiffSet(set, doc1->GetModelDoc(), doc2->GetModelDoc());
  ASSERT_NE(set, nullptr);
  set->m_FaceDiffStatus = DiffStatusDone;
  std::vector<IFace2*> faces1 = FacesOf(doc1), faces2 = FacesOf(doc2);
  doc1->GetChangedFaces().Add(new qmnvtCvFace(faces1.front(), doc1));
  doc2->GetChangedFaces().Add(new qmnvtCvFace(faces2.front(), doc2));
  for (IFace2* f : faces1) f->Release();
  for (IFace2* f : faces2) f->Release();
  const std::string fragment = qmnvtCvAPI::FaceDiffPairsHTMLReport(false).str();
  EXPECT_NE(fragment.find(Text(152) + " "), std::string::npos);
  EXPECT_NE(fragment.find(Text(156) + " "), std::string::npos);
  ASSERT_TRUE(CDumpHtml(set).CreateReport(1, "Kinds", (fs::path(Repository()) / "Kinds").c_str(), 0, 0));
  const std::string details = Page(Named("Kinds"), "qmReport/details.htm");
  const std::string pairs = details.substr(details.find(DhHeading("Face pair 1")));
  EXPECT_EQ(pairs.substr(0, pairs.find(kDhTableEnd) + 8), fragment);
  for (const char* row : {"Origin ", "Axis ", "Radius ", "Half angle ", "Centre "})
    EXPECT_EQ(fragment.find(std::string("\r\n") + row), std::string::npos) << row;
  // Five data rows.
  std::size_t rows = 0;
  for (std::size_t at = 0; (at = fragment.find("<td><b>", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 5u);
}

// The result dialog's report button asks for the name (the archive option disabled for a
// temporary copy), writes the report and deletes the writer; a cancelled dialog writes nothing.
TEST_F(DumpHtmlTest, TheResultDialogsReportButtonWritesTheReport) {
  CDiffSet* set = ComparePlates();
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "pane", WS_VISIBLE, 0, 0, 400, 800, nullptr, 0));
  auto* dialog = new CResultDlg(set, &m_parent);
  set->SetResultDialog(dialog);
  dialog->SetFreeOnDestroy(true);
  {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    ASSERT_TRUE(dialog->Create(CResultDlg::IDD, &m_parent));
  }
  dialog->ShowWindow(SW_SHOW);
  bool archiveEnabled = true;
  {
    platform::ScriptedUserAgent agent;
    agent.ExpectDialog(DialogScript(326).Do([&](CDialog& d) {
      archiveEnabled = d.GetDlgItem(405)->IsWindowEnabled() != FALSE;
    }).Click(IDCANCEL));
    platform::ScopedUserAgent scope(agent);
    m_doc1->SetOriginalPath(CString((m_dir / "original.crvprt").c_str()));
    dialog->SendMessage(WM_COMMAND, CResultDlg::IDC_REPORT, 0);
    m_doc1->SetOriginalPath(CString());
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  }
  EXPECT_FALSE(archiveEnabled);
  EXPECT_TRUE(fs::is_empty(Repository()));
  const std::string unwritten = dialog->GetCompareCmd() ? dialog->GetCompareCmd()->reportPath.str() : "";
  EXPECT_EQ(unwritten.find(Repository()), std::string::npos) << "a cancelled report is named nowhere";
  EXPECT_TRUE(dialog->IsWindowVisible());

  platform::ScriptedUserAgent agent;
  agent.ExpectDialog(DialogScript(326).SetText(400, "Asked").Check(405).Click(IDOK));
  platform::ScopedUserAgent scope(agent);
  dialog->SendMessage(WM_COMMAND, CResultDlg::IDC_REPORT, 0);
  for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  EXPECT_TRUE(fs::exists(fs::path(Repository()) / "Asked" / "qmReportIndex.htm"));
  EXPECT_TRUE(m_doc2->HasAttachment("Asked.hvr"));
  EXPECT_EQ(GetReportWriter(), nullptr);
  // The comparison's journal line names the written report and its stored archive.
  ASSERT_NE(dialog->GetCompareCmd(), nullptr);
  EXPECT_EQ(dialog->GetCompareCmd()->reportPath.str(), Repository() + "/Asked");
  EXPECT_TRUE(dialog->GetCompareCmd()->attach);
  EXPECT_TRUE(dialog->IsWindowVisible());
}

// Headless Chromium loads the details page in a frame of a check page: every link finds its
// anchor and every picture loads.
TEST_F(DumpHtmlTest, ChromiumShowsTheReportWithWorkingLinks) {
  if (!fs::exists("/usr/bin/chromium")) {
    GTEST_SKIP() << "no Chromium";
  }
  CDiffSet* set = ComparePlates();
  ASSERT_NE(set, nullptr);
  Setting(kNvtDetails, 1);
  Setting(kNvtViewIDList, "7,");
  ASSERT_TRUE(CDumpHtml(set).CreateReport(1, "Shown", (fs::path(Repository()) / "Shown").c_str(), 0, 0));
  const fs::path pages = fs::path(Repository()) / Named("Shown") / "qmReport";
  std::string text;
  ASSERT_NO_FATAL_FAILURE(
      DumpReportLinks(pages, "  out.push('tables ' + d.querySelectorAll('table').length);\n", m_dir.Path(), text));
  for (const char* expected : {"img shown jpeg//Current1.jpg", "img shown jpeg//Current2.jpg", "img shown jpeg//71.jpg",
                               "img shown jpeg//72.jpg", "link 1 BM_FloatingModelView_"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("link 0 "), std::string::npos) << text;
  EXPECT_EQ(text.find("img broken"), std::string::npos) << text;
}

}  // namespace
}  // namespace halvory::test
