// The document's run command on real OCCT parts: accuracy of the thin analysis on plates and
// tubes, what a second run command recomputes, and the faults of a failed run.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/QMFpArray.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/tests/WelthamFixture.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/WindowSubclass.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

// Runs every part at three resolutions. Each turn gets its own document, which is ended and its
// bodies released at the bottom of the loop, so no turn can reuse the result of the one before.
TEST_F(WelthamRunTest, ThinAnalysisOfPlatesAndTubesFindsTheWallAtEachResolution) {
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    double wall;
  };
  // Both cylinders are 0.06 high, so the cut goes right through and leaves a wall of 0.02 - 0.018
  // = 0.002, as thick as the plate. Shapes are built in metres.
  const TopoDS_Shape tube = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(0.02, 0.06).Shape(),
                                            BRepPrimAPI_MakeCylinder(0.018, 0.06).Shape())
                                .Shape();
  const Case cases[] = {{"plate", BRepPrimAPI_MakeBox(0.1, 0.06, 0.002).Shape(), 0.002},
                        {"tube", tube, 0.002}};
  for (const Case& c : cases) {
    for (double resolution : {40.0, 60.0, 80.0}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(resolution));
      qmwltCvDoc* doc = StartOn(c.shape, c.name);
      ASSERT_NE(doc, nullptr);
      // The 3 mm target lies above the 2 mm wall, so the walls count as too thin and the critical
      // area and faces below are not empty.
      Live(0.003, resolution);
      ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
      ASSERT_EQ(doc->GetStatus(), 1);
      qmwltAnalysisRunner* runner = doc->GetRunner();
      ASSERT_NE(runner, nullptr);
      double lo = 0, hi = 0;
      runner->GetRange(lo, hi);
      // GetRange answers in millimetres while the case holds metres, hence the division. The
      // margin is 5 % of 2 mm, so a smallest thickness from 1.9 to 2.1 mm passes.
      EXPECT_NEAR(lo / 1000.0, c.wall, 0.05 * c.wall);
      EXPECT_NEAR(runner->GetTotalArea(), OcctArea(c.shape), 0.03 * OcctArea(c.shape));
      EXPECT_GT(runner->GetCriticalArea(), 0.5 * runner->GetTotalArea());
      // The largest deviation is the target less the smallest thickness, in metres: with lo = 2 mm
      // it is 0.003 - 0.002 = 0.001. Taking the measured lo instead of the nominal wall allows the
      // tight 1e-12.
      EXPECT_NEAR(runner->GetMaxDeviation(), 0.003 - lo / 1000.0, 1e-12);
      std::vector<int> critical;
      runner->CollectCriticalFaces(critical);
      // A thin wall has two sides, and both have to be reported.
      EXPECT_GE(int(critical.size()), 2);
      EXPECT_GE(runner->GetAlgorithmTime(), 0.0);
      doc->SetAutomation(true);
      GetWltApp()->OnDocDestroyNotify(doc);
      ReleaseBodies();
    }
  }
}

// The host works in metres and the kernel body in millimetres, so this checks the scaling of the
// surface records as well as their types.
TEST_F(WelthamRunTest, KernelFacesCarryTheirHostSurfacesInMillimetres) {
  const TopoDS_Shape tube = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(0.02, 0.06).Shape(),
                                            BRepPrimAPI_MakeCylinder(0.018, 0.06).Shape())
                                .Shape();
  qmwltCvDoc* doc = StartOn(tube, "tube");
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  Live(0.003, 60);
  ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
  const qmtklLibBody* body = doc->GetRunner()->GetKernelBody();
  ASSERT_NE(body, nullptr);
  std::vector<double> radii;
  int planes = 0;
  for (int i = 0; i < body->GetFaceCount(); ++i) {
    const qmtklSurfaceInfo* info = body->GetFace(i)->GetSurfaceRecord();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->defined, 1);
    if (info->type == 1) ++planes;
    // In these records type 1 is counted as a plane and type 2 as a cylinder with a radius, an
    // axis and an origin.
    if (info->type == 2) {
      radii.push_back(info->radius);
      // The axis may point either way along Z, so only its size is compared.
      EXPECT_NEAR(std::abs(info->axis[2]), 1.0, 1e-9);
      EXPECT_NEAR(info->origin[0], 0.0, 1e-6);
    }
  }
  // The order of the kernel's faces is not relied on. Sorting puts the bore, 0.018 m or 18 mm,
  // before the outer wall of 20 mm.
  std::sort(radii.begin(), radii.end());
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_NEAR(radii[0], 18.0, 1e-6);
  EXPECT_NEAR(radii[1], 20.0, 1e-6);
  // The two planes are the ring-shaped ends of the tube.
  EXPECT_EQ(planes, 2);
}

// The steps build on one another: each changes the same parameters and is compared with the run
// just before it, so moving or removing a row can change what the later rows should expect.
TEST_F(WelthamRunTest, SecondRunRecomputesOnlyWhatTheChangeNeeds) {
  qmwltCvDoc* doc = StartOn(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_NE(doc, nullptr);
  // This is a reference to the parameters the document reads, so a change made through it reaches
  // the next RunAnalysis with no further call.
  qmwltAnalysisParams& p = Live(0.004, 40);
  const std::vector<IBody2*> bodies = Bodies(doc);
  ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
  ASSERT_EQ(doc->GetLastRunKind(), qmwltCvDoc::kRunFull);
  struct Step {
    const char* change;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*apply)(qmwltAnalysisParams&);
    qmwltCvDoc::RunKind expected;
  };
  // From cheapest to dearest: nothing, colours only, kernel only, full. Flipping the low byte with
  // ^= 0xFF changes the colour whatever it was before. The sphere condition needs its three
  // parameters set together, and the new resolution forces a full run even though a kernel result
  // exists.
  const Step steps[] = {
      {"nothing", [](qmwltAnalysisParams&) {}, qmwltCvDoc::kRunNothing},
      {"target colour", [](qmwltAnalysisParams& q) { q.TargetThicknessColor ^= 0xFF; }, qmwltCvDoc::kRunRecolour},
      {"target", [](qmwltAnalysisParams& q) { q.TargetThickness = 0.0025; }, qmwltCvDoc::kRunRecolour},
      {"band count", [](qmwltAnalysisParams& q) { q.NumberOfColorBands = 5; }, qmwltCvDoc::kRunNothing},
      {"sphere condition", [](qmwltAnalysisParams& q) { q.AnalysisType = 1, q.ThickRegionLimit = 0.01, q.CornersZeroThickness = 1; },
       qmwltCvDoc::kRunKernel},
      {"resolution", [](qmwltAnalysisParams& q) { q.Resolution = 60; }, qmwltCvDoc::kRunFull},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.change);
    s.apply(p);
    ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
    EXPECT_EQ(doc->GetLastRunKind(), s.expected);
    // A run that had nothing to recompute still reads as done and keeps its runner.
    EXPECT_EQ(doc->GetStatus(), 1);
    ASSERT_NE(doc->GetRunner(), nullptr);
  }
  doc->SetAutomation(true);
}

TEST_F(WelthamRunTest, ThickAnalysisWithCornersTakesTheSphereMethod) {
  qmwltCvDoc* doc = StartOn(BRepPrimAPI_MakeBox(0.04, 0.04, 0.01).Shape(), "block");
  ASSERT_NE(doc, nullptr);
  // Live sets the target and resolution first; the lines after it turn the run into a thick
  // analysis with corners at zero. The limit of 50 mm is well above the 10 mm slab.
  qmwltAnalysisParams& p = Live(0.003, 40);
  p.AnalysisType = 1;
  p.ThickRegionLimit = 0.05;
  p.CornersZeroThickness = 1;
  ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
  ASSERT_EQ(doc->GetStatus(), 1);
  double lo = 0, hi = 0;
  doc->GetRunner()->GetRange(lo, hi);
  // The inscribed sphere of a 10 mm slab is 10 mm across at most.
  EXPECT_LE(hi, 10.0 + 1e-6);
  // The lower bound catches a range that was never filled, since hi starts at 0.
  EXPECT_GT(hi, 5.0);
  doc->SetAutomation(true);
}

// SnapToBand is called directly and needs no run, only a document and the band count held in the
// application's parameters.
TEST_F(WelthamRunTest, MidSurfaceToleranceStartsAtTheKernelDefaultAndSnapToBandNeverDividesByZero) {
  EXPECT_DOUBLE_EQ(qmwltAnalysisParams().MidSurfaceTolerance, 1e-5);
  qmwltCvDoc* doc = StartOn(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_NE(doc, nullptr);
  qmwltAnalysisParams& p = *GetWltApp()->GetAnalysisParams();
  p.NumberOfColorBands = 0;
  // With no bands the whole range acts as a single one, and the answer is its middle: 1 + (3 - 1)
  // / 2 = 2. A value outside the range, such as 3.5, gives -1.
  EXPECT_DOUBLE_EQ(doc->SnapToBand(1.0, 3.0, 2.5), 2.0);
  EXPECT_DOUBLE_EQ(doc->SnapToBand(1.0, 3.0, 3.5), -1.0);
  p.NumberOfColorBands = 4;
  // Four bands over 1 to 3 are 0.5 wide. 2.6 falls in the band from 2.5 to 3 and snaps to its
  // middle, 2.75; the lower end of the range belongs to the first band, whose middle is 1.25.
  EXPECT_DOUBLE_EQ(doc->SnapToBand(1.0, 3.0, 2.6), 2.75);
  EXPECT_DOUBLE_EQ(doc->SnapToBand(1.0, 3.0, 1.0), 1.25);
  doc->SetAutomation(true);
}

TEST_F(WelthamRunTest, ThinAnalysisOfTheHousingSampleFindsItsShell) {
  for (double resolution : {40.0, 60.0, 80.0}) {
    SCOPED_TRACE(resolution);
    StartTool();
    OpenSample("housing.crvprt");
    // Here the document comes from the tool's own command on an opened sample rather than from
    // StartOn.
    g_OnWeltham();
    qmwltCvDoc* doc = ActiveToolDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetAutomation(true);
    Live(0.003, resolution);
    ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
    ASSERT_EQ(doc->GetStatus(), 1);
    qmwltAnalysisSummary s;
    ASSERT_TRUE(doc->FillSummary(s));
    // The chord tolerance of the resolution: 6, 4 or 2 % of the 60 mm extent.
    const double chord = 0.06 * (100.0 - resolution) / 1000.0;
    // The margin narrows as the resolution rises: at 80 it is 0.06 * 20 / 1000 = 0.0012 m.
    EXPECT_NEAR(s.MinThickness, 0.002, chord);
    EXPECT_GT(s.CriticalArea, 0.5 * s.TotalArea) << "the 2 mm walls are most of the housing";
    EXPECT_GE(s.CriticalFaceCount, 5);
    EXPECT_GE(s.CriticalFeatureCount, 1);
    EXPECT_GT(s.TotalArea, 0.0);
    GetWltApp()->OnDocDestroyNotify(doc);
    ReleaseBodies();
  }
}

// A file that cannot be opened gives an empty list, so callers check the size before they index.
// Blank lines inside the file are kept, which the fixed line numbers below depend on.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(WelthamRunTest, TheDebugSwitchFileMakesTheRunWriteItsDataFiles) {
  StartTool();
  {
    // The inner block closes the stream, so the switch file is complete on disk before the run
    // looks for it.
    std::ofstream trv(InstallFolder() + "/debug.trv");
    // The first line names the folder for the data files; the two words after it turn on the
    // detail mode and the debug window checked below.
    trv << m_dir.Path() << "\nDETAIL\nshow_debug_ui\n";
  }
  qmwltCvDoc* doc = StartOn(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  Live(0.004, 40);
  ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
  qmwltAnalysisRunner* runner = doc->GetRunner();
  ASSERT_NE(runner, nullptr);
  EXPECT_TRUE(runner->IsDebugMode());
  EXPECT_TRUE(runner->IsDetailMode());
  EXPECT_TRUE(runner->IsDebugUiEnabled());
  const std::string base = m_dir / std::string(doc->GetTitle().GetString());
  const std::vector<std::string> data = ReadLines(base + ".wlt");
  // Stops the test before the fixed indices below could run past the end of a short or absent
  // file.
  ASSERT_GT(data.size(), 20u);
  EXPECT_EQ(data[0], "FileName\t\t: " + std::string(doc->GetTitle().GetString()));
  EXPECT_EQ(data[1], "Resolution\t: 40.000000");
  // Lengths are held in metres and written in millimetres: 0.004 becomes 4.000000, and the default
  // mid-surface tolerance of 1e-5 becomes 0.010000.
  EXPECT_EQ(data[2], "Target Thickness\t: 4.000000 mm");
  EXPECT_EQ(data[3], "Analysis Type\t: thin");
  EXPECT_EQ(data[6], "Tolerance Mid-Surface\t: 0.010000 mm");
  EXPECT_EQ(data[7], "");
  EXPECT_EQ(data[8], "--------------------------------------");
  EXPECT_EQ(data[12], "");
  // rfind with position 0 can match only at the start of the line, so this is a test for a prefix.
  EXPECT_EQ(data[11].rfind("FaceID\tFacetID RayID", 0), 0u);
  EXPECT_NE(data[11].find("\tOtherRay-C"), std::string::npos) << "detail columns";
  int facets = 0;
  for (int i = 0; i < runner->GetKernelBody()->GetFaceCount(); ++i)
    facets += runner->GetKernelBody()->GetFace(i)->GetFacetCount();
  // Thirteen lines of header, one row per facet, a blank, eight summary lines.
  ASSERT_EQ(int(data.size()), 13 + facets + 1 + 8);
  // After the 13 header lines and the facet rows, offset 0 is the blank line, so offset 3 is the
  // third summary line. The count is left-aligned in eight places, so 12 would be followed by six
  // spaces; the width stays set through std::left until the number is written.
  EXPECT_EQ(data[13 + facets + 3], "Valid Thickness Triangle Count\t: " + [&] {
    std::ostringstream s;
    s.width(8);
    s << std::left << facets;
    return s.str();
  }());
  // Only the label is compared, as the time differs from run to run.
  EXPECT_EQ(data.back().rfind("Algorithm time required\t\t: ", 0), 0u);
  // Detail rows: the nine detail columns after the vertex colours.
  int tabs = 0;
  for (char c : data[13]) tabs += c == '\t';
  EXPECT_EQ(tabs, 19 + 9);

  const std::vector<std::string> faces = ReadLines(base + ".wltf");
  // The box has six faces and each takes nine lines, the ninth being a dashed rule, so there are
  // 54 lines.
  ASSERT_EQ(faces.size(), 9u * 6);
  EXPECT_EQ(faces[0], "FaceID\t\t\t\t:   1");
  EXPECT_EQ(faces[8], "---------------------------------------------------");
}

TEST_F(WelthamRunTest, TheApplicationToggleIsOffWhileTheToolRunsAndComesBackAfter) {
  StartTool();
  // Both earlier states are tried because the toggle must return to what it was, not simply be
  // switched on.
  for (VARIANT_BOOL before : {VARIANT_TRUE, VARIANT_FALSE}) {
    m_host->SetUserPreferenceToggle(136, before);
    qmwltCvDoc* doc = StartOn(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
    ASSERT_NE(doc, nullptr);
    // Starts as true so that a getter which wrote nothing would fail the next check.
    VARIANT_BOOL now = VARIANT_TRUE;
    m_host->GetUserPreferenceToggle(136, &now);
    EXPECT_EQ(now, VARIANT_FALSE);
    doc->SetAutomation(true);
    GetWltApp()->OnDocDestroyNotify(doc);
    m_host->GetUserPreferenceToggle(136, &now);
    EXPECT_EQ(now, before);
  }
}

TEST_F(WelthamRunTest, StatisticsOfAThinAnalysisOfASteppedPlate) {
  const TopoDS_Shape plate = SteppedPlate();
  qmwltCvDoc* doc = StartOn(plate, "stepped");
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  // The 2.5 mm target lies above the 1 mm and 2 mm steps, so their faces are the critical ones.
  Live(0.0025, 80);
  ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
  ASSERT_EQ(doc->GetStatus(), 1);
  qmwltAnalysisSummary s;
  ASSERT_TRUE(doc->FillSummary(s));
  // Critical: the top and bottom faces of the 1 mm and 2 mm steps, 200 mm² each.
  const double tol = 1e-9;
  EXPECT_EQ(s.CriticalFaceCount, 4);
  EXPECT_NEAR(s.CriticalArea, 4 * 200e-6, tol);
  // The thin and the less thin faces have equal areas, so the mean is (1 + 2) / 2 = 1.5 mm. The
  // largest deviation is also 1.5 mm, but as 2.5 - 1.
  EXPECT_NEAR(s.AvgThicknessOnCriticalArea, 0.0015, 1e-6);
  EXPECT_NEAR(s.MinThickness, 0.001, 1e-6);
  EXPECT_NEAR(s.MaxDeviation, 0.0015, 1e-6);
  EXPECT_NEAR(s.TotalArea, OcctArea(plate), 1e-9);
  ASSERT_EQ(s.CriticalFeatureCount, 1);
  EXPECT_EQ(std::string(s.CriticalFeatureNames[0]), "Boss1");
  // Intervals from the target down: 2.5-2.125, 2.125-1.75, 1.75-1.375, 1.375-1 mm.
  const double bounds[5] = {0.0025, 0.002125, 0.00175, 0.001375, 0.001};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(s.Bounds[k], bounds[k], 1e-6) << k;
  // The two 2 mm faces fall in the second interval, 2.125 to 1.75 mm, and the two 1 mm faces in
  // the last, which includes its lower end. Each pair adds 2 * 200 = 400 mm².
  const int counts[4] = {0, 2, 0, 2};
  const double areas[4] = {0, 400e-6, 0, 400e-6};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.FaceCounts[k], counts[k]) << k;
    EXPECT_NEAR(s.Areas[k], areas[k], tol) << k;
    // Shares are taken of the whole surface of the part, not of the critical area.
    EXPECT_NEAR(s.Percentages[k], areas[k] / s.TotalArea * 100.0, 1e-9) << k;
  }
}

// The user presses Cancel in the progress window (dialog 313). The outer indicator keeps the
// window that the run's own indicator shares, so the run sees the cancel at its first report.
void PressCancel(platform::ScriptedUserAgent& agent) {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  // A fatal check in a helper leaves only the helper; the calling test carries on.
  ASSERT_NE(window, nullptr);
  // The click has to be scripted before the dialog is run, since RunDialog is what consumes it.
  agent.ExpectDialog(platform::DialogScript(313).Click(IDCANCEL));
  platform::CurrentUserAgent().RunDialog(*window);
}

TEST_F(WelthamRunTest, ACancelledRunStaysFailedDiscardsTheResultAndRestoresTheToggles) {
  qmwltCvDoc* doc = StartOn(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  qmwltAnalysisParams& p = Live(0.004, 40);
  const std::vector<IBody2*> bodies = Bodies(doc);
  // Both toggles are put on first, so that their return after the cancel can be seen.
  doc->SetUserPreferenceToggle(32, 1);
  doc->SetUserPreferenceToggle(197, 1);
  {
    qmMultiProgressIndicator outer(1);
    PressCancel(m_agent);
    // RunAnalysis returns true for a cancelled run too; the cancel shows only in the status of 0
    // and the absent runner.
    ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
  }
  EXPECT_EQ(doc->GetStatus(), 0) << "a cancelled first run reads as failed";
  EXPECT_EQ(doc->GetRunner(), nullptr);
  EXPECT_TRUE(doc->GetUserPreferenceToggle(32));
  EXPECT_TRUE(doc->GetUserPreferenceToggle(197));

  // A finished run, then a kernel re-run (new sphere condition) that the user cancels: the
  // status was 1 when the re-run began and must not read as done.
  ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
  ASSERT_EQ(doc->GetStatus(), 1);
  EXPECT_FALSE(doc->GetUserPreferenceToggle(32)) << "switched off while the result shows";
  // Changing the sphere condition asks for a new kernel pass on the bodies already built, so this
  // cancel meets a document that still holds a finished result.
  p.AnalysisType = 1;
  p.ThickRegionLimit = 0.01;
  p.CornersZeroThickness = 1;
  {
    qmMultiProgressIndicator outer(1);
    PressCancel(m_agent);
    ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
  }
  EXPECT_EQ(doc->GetLastRunKind(), qmwltCvDoc::kRunKernel);
  EXPECT_EQ(doc->GetStatus(), 0);
  EXPECT_EQ(doc->GetRunner(), nullptr);
  // The discarded result must not leave a face selection behind in the shared parameters.
  EXPECT_EQ(GetWltApp()->GetAnalysisParams()->SelectedFaceCount, 0);
  EXPECT_TRUE(doc->GetUserPreferenceToggle(32));
  EXPECT_TRUE(doc->GetUserPreferenceToggle(197));
}

// Presses Cancel in the run's progress window once the run has reached `step` (1 the kernel
// body, 2 the kernel's first phase, 3 its second): a message to the window's spinner line
// goes round at every report of the run until then.
class CancelAtStep {
 public:
  explicit CancelAtStep(int step) : m_step(step) {
    // The window exists only while an indicator is alive, so one has to be made before this
    // object. Without it the object stays unarmed, which the test checks through Armed().
    qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
    CWnd* line = window ? window->GetDlgItem(qmMultiProgressDlg::IDC_SPINNER) : nullptr;
    if (!line) return;
    m_line = line->GetSafeHwnd();
    SetWindowSubclass(m_line, &CancelAtStep::Watch, 0, DWORD_PTR(this));
    ::PostMessage(m_line, kWatch, 0, 0);
  }
  // The subclass holds a raw pointer to this object, so it must be taken off before the object
  // goes.
  ~CancelAtStep() {
    if (m_line) RemoveWindowSubclass(m_line, &CancelAtStep::Watch, 0);
  }
  CancelAtStep(const CancelAtStep&) = delete;
  CancelAtStep& operator=(const CancelAtStep&) = delete;
  bool Armed() const { return m_line != nullptr; }
  int CancelledAt() const { return m_cancelledAt; }

 private:
  static constexpr UINT kWatch = WM_USER + 77;
  static LRESULT Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // Everything but the private message goes on to the control, which keeps working as usual.
    if (message != kWatch) return DefSubclassProc(window, message, wParam, lParam);
    auto* self = reinterpret_cast<CancelAtStep*>(data);
    qmMultiProgressDlg* progress = qmMultiProgressIndicator::GetWindow();
    // Using >= cancels even if the run jumps past the wanted step; the step recorded then differs
    // from the wanted one and the test notices. After the cancel the message is not posted again,
    // which ends the round.
    if (progress && progress->GetCurrentStep() >= self->m_step) {
      self->m_cancelledAt = progress->GetCurrentStep();
      progress->OnCancel();
    } else {
      ::PostMessage(window, kWatch, 0, 0);
    }
    return 0;
  }
  int m_step;
  HWND m_line = nullptr;
  int m_cancelledAt = 0;
};

TEST_F(WelthamRunTest, ACancelInEitherKernelPhaseOfAFullRunOrAReRunDiscardsTheResult) {
  struct Case {
    const char* what;
    bool rerun;  // a finished run first, then a kernel re-run that is cancelled
    int step;
  };
  const Case cases[] = {{"full run, first phase", false, 2},
                        {"full run, second phase", false, 3},
                        {"kernel re-run, first phase", true, 2},
                        {"kernel re-run, second phase", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmwltCvDoc* doc = StartOn(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
    ASSERT_NE(doc, nullptr);
    doc->SetAutomation(true);
    qmwltAnalysisParams& p = Live(0.004, 40);
    const std::vector<IBody2*> bodies = Bodies(doc);
    doc->SetUserPreferenceToggle(33, 1);
    if (c.rerun) {
      ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
      ASSERT_EQ(doc->GetStatus(), 1);
      p.AnalysisType = 1;
      p.ThickRegionLimit = 0.01;
      p.CornersZeroThickness = 1;
    }
    {
      qmMultiProgressIndicator outer(1);
      // Declared after the outer indicator and so destroyed before it, while the spinner line
      // still exists.
      CancelAtStep cancel(c.step);
      ASSERT_TRUE(cancel.Armed());
      ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
      EXPECT_EQ(cancel.CancelledAt(), c.step) << "the run reached the phase and saw the cancel there";
    }
    EXPECT_EQ(doc->GetLastRunKind(), c.rerun ? qmwltCvDoc::kRunKernel : qmwltCvDoc::kRunFull);
    EXPECT_EQ(doc->GetStatus(), 0);
    EXPECT_EQ(doc->GetRunner(), nullptr);
    EXPECT_TRUE(doc->GetUserPreferenceToggle(33)) << "the user's toggle is back";
    // The next run starts afresh and finishes.
    ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
    EXPECT_EQ(doc->GetStatus(), 1);
    // Full in the re-run cases as well: the cancel threw away the earlier result, so there is
    // nothing left to build on although the parameters are unchanged.
    EXPECT_EQ(doc->GetLastRunKind(), qmwltCvDoc::kRunFull);
    GetWltApp()->OnDocDestroyNotify(doc);
    ReleaseBodies();
  }
}

}  // namespace
}  // namespace halvory::test
