// The check driver over real parts: the samples, occt-misc models and bodies made here; its
// views against each check run alone, the parameter record, the progress window with a cancel
// from the user, the refusal of the discontinuous edge check and the summary file.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <array>
#include <chrono>
#include <functional>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/MILError.h"
#include "framework/CCvModulePaths.h"
#include "journal/qmMacrocvFile.h"
#include "platform/host/IBody2.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/WindowSubclass.h"
#include "platform/win/RequestLog.h"
#include "tools/geometrycheck/TlvExchangeOrder.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtDiscontinuityChecks.h"
#include "tools/geometrycheck/checks/DrtKnifeChecks.h"
#include "tools/geometrycheck/checks/DrtNaming.h"
#include "tools/geometrycheck/checks/DrtProgress.h"
#include "tools/geometrycheck/checks/DrtShortEdgeChecks.h"
#include "tools/geometrycheck/checks/DrtSliverFaceCheck.h"
#include "tools/geometrycheck/qmtlvCheckProgress.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace tlvdriver {

namespace fs = std::filesystem;

constexpr const char* kOcctData = "/usr/share/opencascade/data/occ/";
// The path of a model of Open CASCADE's sample data, by its file name.
std::string OcctDataPath(const char* name) {
  std::string path = kOcctData;
  path += name;
  return path;
}

// Every check on, with values that find something on ordinary parts.
void SelectAll(TlvCheckSelection& s, double length = 0.002) {
  // Starts from a fresh record, so fields left by an earlier case cannot leak in. Lengths are in
  // metres and angles in degrees.
  s = TlvCheckSelection{};
  s.shortEdgeOn = s.smallFaceOn = s.sliverFaceOn = s.knifeEdgeOn = s.knifeVertexOn = 1;
  s.discontinuousEdgeOn = s.discontinuousFaceOn = 1;
  s.shortEdgeThreshold = length;
  // An area limit is derived from the length: 0.002 gives 0.000004 square metres.
  s.smallFaceThreshold = length * length;
  s.sliverFaceThreshold = length;
  s.knifeEdgeAngle = 30;
  s.knifeVertexAngle = 30;
}

// The bodies of a part, holding one reference each while alive.
class PartBodies {
 public:
  // A null wrapper leaves the list empty. Tests keep this object alive across the run because the
  // driver works on the same body pointers.
  explicit PartBodies(qmtlvCvDoc* doc) {
    if (doc) doc->CollectBodies(m_bodies);
  }
  ~PartBodies() {
    for (int i = 0; i < m_bodies.GetSize(); ++i) m_bodies[i]->Release();
  }
  const QMFpArray<IBody2*>& Get() const { return m_bodies; }
  int Count() const { return m_bodies.GetSize(); }

 private:
  QMFpArray<IBody2*> m_bodies;
};

// How many records each check finds on the bodies when run alone, body by body, with the
// driver's parameter record.
std::vector<int> CountsAlone(const QMFpArray<IBody2*>& bodies) {
  // Gives the expected counts without the driver: each check is called directly on one body after
  // another and its finds are summed under the check's index. The parameter record is made anew
  // for every check, so nothing set for one can reach another.
  std::vector<int> counts(kTlvCheckCount, 0);
  for (int check = 0; check < kTlvCheckCount; ++check) {
    DrtParameters params = qmtlvLibInterface::RunParameters();
    qmtlvLibInterface::SetCheckParameters(check, params);
    for (int b = 0; b < bodies.GetSize(); ++b) {
      const MILBody body(bodies[b]);
      // Naming and unnaming form a pair around every check, so that the next one begins on a body
      // without names.
      DrtNameBody(body);
      // The check call is written as an argument and so has run, filling the list, before this
      // body reads the count. The list is taken by reference and emptied at once; the outcome is
      // not looked at.
      auto count = [&](auto& list, Outcome) {
        counts[std::size_t(check)] += list.GetCount();
        DrtClearResults(list);
      };
      switch (check) {
        case kTlvShortEdges: { DrtResultList<DrtShortEdge> l; count(l, DrtFindShortEdges(body, params, l)); break; }
        case kTlvSmallFaces: { DrtResultList<DrtSmallFace> l; count(l, DrtFindSmallFaces(body, params, l)); break; }
        case kTlvSliverFaces: { DrtResultList<DrtSliverFace> l; count(l, DrtFindSliverFaces(body, params, l)); break; }
        case kTlvKnifeEdges: { DrtResultList<DrtSkewEdgeAngle> l; count(l, DrtFindKnifeEdges(body, params, l)); break; }
        case kTlvKnifeVertices: {
          DrtResultList<DrtSkewVertexAngle> l;
          count(l, DrtFindKnifeVertices(body, params, l));
          break;
        }
        case kTlvDiscontinuousEdges: {
          DrtResultList<DrtDiscontinuousEdge> l;
          count(l, DrtFindDiscontinuousEdges(body, l));
          break;
        }
        default: { DrtResultList<DrtDiscontinuousFace> l; count(l, DrtFindDiscontinuousFaces(body, l)); break; }
      }
      DrtUnnameBody(body);
    }
  }
  return counts;
}

std::vector<int> ViewCounts(const qmtlvLibInterface& d) {
  // The order is that of the check constants. Tests compare this list element by element with
  // CountsAlone and index it with those constants, so moving an entry would mix up checks.
  return {int(d.GetSortedShortEdges().size()),    int(d.GetSortedSmallFaces().size()),
          int(d.GetSortedSliverFaces().size()),   int(d.GetSortedKnifeEdges().size()),
          int(d.GetSortedKnifeVertices().size()), int(d.GetSortedDiscontinuousEdges().size()),
          int(d.GetSortedDiscontinuousFaces().size())};
}

template <class T, class Value>
void ExpectSorted(const TlvResultView<T>& view, Value value, bool descending) {
  // Descending keys are negated so that one comparison serves both directions: 170 before 150
  // becomes -170 before -150. Equal neighbours pass, and so does a view with fewer than two
  // records.
  std::vector<double> keys;
  for (T* r : view) keys.push_back(descending ? -value(*r) : value(*r));
  for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1], keys[i]) << "position " << i;
}

double LengthOf(const DrtShortEdge& r) {
  double v = 0;
  r.GetLength(v);
  return v;
}
double AreaOf(const DrtSmallFace& r) {
  double v = 0;
  r.GetArea(v);
  return v;
}
double AreaOfSliver(const DrtSliverFace& r) {
  double v = 0;
  r.GetArea(v);
  return v;
}
double AngleOf(const DrtSkewEdgeAngle& r) {
  double v = 0;
  r.GetAngle(v);
  return v;
}
double VertexAngleOf(const DrtSkewVertexAngle& r) {
  double v = 0;
  r.GetAngle(v);
  return v;
}

std::string ReadAll(const std::string& path) {
  // Binary mode leaves line ends as they are. A file that is missing reads as empty text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The marker beside the loader that asks for summary files, for as long as it lives.
class SummaryMarker {
 public:
  SummaryMarker() {
    // The path comes from the tool's application object, so a marker can only be made after
    // StartTool. The file's presence is the request; it has no content.
    m_path = (CCvModulePaths(GetTlvApp()).GetLoaderFolder() + "TolvaneSummary.txt").str();
    std::ofstream(m_path) << "";
  }
  // Removing the file ends the request, so later runs write no summary.
  ~SummaryMarker() { fs::remove(m_path); }
  SummaryMarker(const SummaryMarker&) = delete;
  SummaryMarker& operator=(const SummaryMarker&) = delete;

 private:
  std::string m_path;
};

// What the modelling layer's error callback was told, while installed.
class ErrorLog {
 public:
  // The callback is a static function and the messages are kept in one static list. A test
  // therefore clears the list itself before each case, and only one log should be alive, because
  // the destructor clears the callback for all.
  ErrorLog() { MILSetErrorCallback(&ErrorLog::Take, nullptr); }
  ~ErrorLog() { MILSetErrorCallback(nullptr, nullptr); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }

 private:
  static int Take(int level, const void* data) {
    // Keeps only level 0 reports that have text.
    if (level == 0 && data) Messages().push_back(static_cast<const char*>(data));
    return 1;
  }
};

// Presses Cancel through the user agent once the run's progress reached `step`: a message to
// the window's spinner line goes round at every pump until then.
class CancelAtStep {
 public:
  CancelAtStep(int step, platform::ScriptedUserAgent& agent) : m_step(step), m_agent(agent) {
    // Has an effect only while a progress window is open. Without one no message is posted and
    // CancelledAt stays at -1.
    qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
    CWnd* line = window ? window->GetDlgItem(qmMultiProgressDlg::IDC_SPINNER) : nullptr;
    if (!line) return;
    // The handle is kept rather than the CWnd, so the destructor can still ask whether the window
    // exists after the run has closed it.
    m_line = line->GetSafeHwnd();
    // The window procedure receives this address with every message. That is why copying is
    // deleted and why the subclass is removed before the object goes.
    SetWindowSubclass(m_line, &CancelAtStep::Watch, 0, DWORD_PTR(this));
    ::PostMessage(m_line, kWatch, 0, 0);
  }
  ~CancelAtStep() {
    if (m_line && ::IsWindow(m_line)) RemoveWindowSubclass(m_line, &CancelAtStep::Watch, 0);
  }
  CancelAtStep(const CancelAtStep&) = delete;
  CancelAtStep& operator=(const CancelAtStep&) = delete;
  int CancelledAt() const { return m_cancelledAt; }

 private:
  static constexpr UINT kWatch = WM_USER + 46;
  static LRESULT Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message != kWatch) return DefSubclassProc(window, message, wParam, lParam);
    auto* self = reinterpret_cast<CancelAtStep*>(data);
    qmMultiProgressDlg* progress = qmMultiProgressIndicator::GetWindow();
    // At or past the step, since the step may move on by more than one between two pumps; the step
    // actually met is recorded. The message is not posted again after the cancel, so Cancel is
    // pressed once.
    if (progress && progress->GetCurrentStep() >= self->m_step) {
      self->m_cancelledAt = progress->GetCurrentStep();
      // The expectation must be queued first; RunDialog then plays it on the progress window that
      // is already open instead of opening one.
      self->m_agent.ExpectDialog(platform::DialogScript(qmMultiProgressDlg::IDD).Click(IDCANCEL));
      platform::CurrentUserAgent().RunDialog(*progress);
    } else {
      ::PostMessage(window, kWatch, 0, 0);
    }
    return 0;
  }
  int m_step;
  platform::ScriptedUserAgent& m_agent;
  HWND m_line = nullptr;
  int m_cancelledAt = -1;
};

// A sheet swept from a cubic B-spline with a corner at its triple knot: two discontinuous
// edges and one discontinuous face.
TopoDS_Shape KinkedSheet() {
  // The counts have to agree: multiplicities 4 + 3 + 4 = 11 equal 7 poles + degree 3 + 1.
  TColgp_Array1OfPnt poles(1, 7);
  const gp_Pnt points[7] = {{0, 0, 0}, {0.01, 0.01, 0}, {0.02, 0.01, 0}, {0.03, 0.02, 0},
                            {0.04, 0.01, 0}, {0.05, 0.01, 0}, {0.06, 0, 0}};
  for (int i = 0; i < 7; ++i) poles.SetValue(i + 1, points[i]);
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots.SetValue(1, 0);
  knots.SetValue(2, 1);
  knots.SetValue(3, 2);
  mults.SetValue(1, 4);
  // A multiplicity equal to the degree makes the curve pass through the fourth pole with no common
  // tangent. It arrives from (0.02, 0.01) rising at 45 degrees and leaves towards (0.04, 0.01)
  // falling at 45, a corner of 90 degrees.
  mults.SetValue(2, 3);
  mults.SetValue(3, 4);
  Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, knots, mults, 3);
  // Sweeping the one edge 0.02 along z gives one face, with the cornered curve as an edge at both
  // ends of the sweep.
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(curve).Edge(), gp_Vec(0, 0, 0.02)).Shape();
}

class TlvDriver : public GeometryCheckTest {
 protected:
  // Opens a file as a part and makes its wrapper current, with a session started.
  qmtlvCvDoc* OpenPart(const std::string& path) {
    // The other openers end here, so a part always has a session before a test asks for its
    // driver. A part that fails to open is reported with the host's reason, and the test's own
    // ASSERT on the wrapper decides whether to go on.
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* doc = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    EXPECT_NE(doc, nullptr) << reason;
    qmtlvCvDoc* wrapper = ActiveWrapper();
    if (wrapper) wrapper->BeginSession();
    return wrapper;
  }
  // A copy of a sample in the test's folder, so that files beside it are the test's own.
  qmtlvCvDoc* OpenSampleCopy(const std::string& name) {
    // The summary file is written beside the part, so the part has to lie in a folder that belongs
    // to the test.
    const std::string copy = m_folder / name;
    fs::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/" + name, copy, fs::copy_options::overwrite_existing);
    return OpenPart(copy);
  }
  qmtlvCvDoc* OpenShapePart(const TopoDS_Shape& shape, const std::string& name) {
    const std::string path = m_folder / (name + ".brep");
    // The shape goes through a file so that it enters the host in the same way as any other part.
    EXPECT_TRUE(BRepTools::Write(shape, path.c_str()));
    return OpenPart(path);
  }
  TlvCheckSelection& Selection() { return *GetTlvApp()->GetCheckSelection(); }
};

TEST_F(TlvDriver, RunsOverRealPartsAsEachCheckAlone) {
  ASSERT_NE(StartTool(), nullptr);
  // A part of two solids and a sheet beside the samples and occt-misc models.
  BRep_Builder builder;
  TopoDS_Compound mixed;
  builder.MakeCompound(mixed);
  // Each of the three bodies has a side below the 0.002 used for this part: 0.001 and 0.0015 for
  // the boxes, 0.0012 for the sheet.
  builder.Add(mixed, BRepPrimAPI_MakeBox(0.02, 0.01, 0.001).Shape());
  builder.Add(mixed, BRepPrimAPI_MakeBox(gp_Pnt(0.05, 0, 0), 0.0015, 0.03, 0.02).Shape());
  builder.Add(mixed, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.1), gp_Dir(0, 0, 1)), 0, 0.03, 0, 0.0012).Face());
  struct Case {
    std::string what;
    // Opening is put off until the case's turn, because the wrapper is that of the active part and
    // the parts are worked through one at a time.
    std::function<qmtlvCvDoc*()> open;
    int bodies;
    double length;
  };
  // The length differs by part so that every one has something to find: 0.002 or 0.01 for the
  // samples and the compound, 2.0 for the Open CASCADE models.
  const std::vector<Case> cases = {
      {"bracket", [&] { return OpenSampleCopy("bracket.crvprt"); }, 1, 0.002},
      {"housing", [&] { return OpenSampleCopy("housing.crvprt"); }, 1, 0.01},
      {"two solids and a sheet", [&] { return OpenShapePart(mixed, "mixed"); }, 3, 0.002},
      {"CrankArm", [&] { return OpenPart(OcctDataPath("CrankArm.brep")); }, 2, 2.0},
      {"Pump_Nut", [&] { return OpenPart(OcctDataPath("Pump_Nut.brep")); }, 1, 2.0},
      {"bottle", [&] { return OpenPart(OcctDataPath("bottle.brep")); }, 1, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmtlvCvDoc* doc = c.open();
    ASSERT_NE(doc, nullptr);
    SelectAll(Selection(), c.length);
    PartBodies bodies(doc);
    EXPECT_EQ(bodies.Count(), c.bodies);
    qmtlvLibInterface* driver = doc->GetLibInterface();
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->Run(bodies.Get()), 0);
    const std::vector<int> counts = ViewCounts(*driver);
    // The driver runs all checks in one go with one parameter record, yet must find as much as
    // each check started alone with a new record.
    EXPECT_EQ(counts, CountsAlone(bodies.Get()));
    int found = 0;
    for (int n : counts) found += n;
    // Without this the comparison above would also hold for two lists of zeros.
    EXPECT_GT(found, 0) << "the part gave the checks nothing to find";
    ExpectSorted(driver->GetSortedShortEdges(), LengthOf, false);
    ExpectSorted(driver->GetSortedSmallFaces(), AreaOf, false);
    ExpectSorted(driver->GetSortedSliverFaces(), AreaOfSliver, false);
    // The knife views begin with the largest angle, while the three views before them begin with
    // the smallest length or area.
    ExpectSorted(driver->GetSortedKnifeEdges(), AngleOf, true);
    ExpectSorted(driver->GetSortedKnifeVertices(), VertexAngleOf, true);
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr) << "the run closes its progress";
    doc->EndSession();
  }
}

TEST_F(TlvDriver, EachCheckReceivesItsFieldsOfOneRecordForTheRun) {
  ASSERT_NE(StartTool(), nullptr);
  TlvCheckSelection& s = Selection();
  SelectAll(s, 0.0001);
  s.knifeEdgeAngle = 30;
  s.knifeVertexAngle = 30;
  // One record serves all checks of a run: the common tolerances are set here, and
  // SetCheckParameters then overwrites only the fields of the check about to start.
  DrtParameters p = qmtlvLibInterface::RunParameters();
  int absolute = 0, mode = -1;
  double length = 0, area = 0, angleTolerance = 0, value = 0;
  p.GetAbsolute(absolute);
  p.GetMode(mode);
  p.GetLengthTolerance(length);
  p.GetAreaTolerance(area);
  p.GetAngleTolerance(angleTolerance);
  EXPECT_EQ(absolute, 1);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(length, 1e-8);
  // The area tolerance is the square of the length tolerance, 1e-8 times 1e-8.
  EXPECT_EQ(area, 1e-16);
  EXPECT_EQ(angleTolerance, 1e-11);

  qmtlvLibInterface::SetCheckParameters(kTlvSmallFaces, p);
  p.GetThreshold(value);
  EXPECT_EQ(value, s.smallFaceThreshold);
  qmtlvLibInterface::SetCheckParameters(kTlvKnifeEdges, p);
  p.GetAngle(value);
  // The record holds the supplement of the chosen angle: 180 - 30 = 150. The knife edge check adds
  // the angle tolerance of 1e-11 to it, while the knife vertex check below uses plain 150.
  EXPECT_EQ(value, 150 + 1e-11);
  p.GetAngleLimit(value);
  EXPECT_EQ(value, 181);
  qmtlvLibInterface::SetCheckParameters(kTlvKnifeVertices, p);
  p.GetAngle(value);
  EXPECT_EQ(value, 150);
  p.GetAngleLimit(value);
  EXPECT_EQ(value, 181) << "a field set for an earlier check keeps its value";
  p.GetThreshold(value);
  EXPECT_EQ(value, s.smallFaceThreshold);
  qmtlvLibInterface::SetCheckParameters(kTlvDiscontinuousFaces, p);
  // The discontinuity checks set no angle, so the 150 from the knife vertex step is still there.
  p.GetAngle(value);
  EXPECT_EQ(value, 150);
}

TEST_F(TlvDriver, StepWeightsFillTheBarWithTheEnabledChecks) {
  struct Case {
    const char* what;
    std::array<int, 7> on;
    std::array<int, 7> weights;
  };
  // The base shares are 15 for each of the first six checks and 10 for the last, scaled to the sum
  // of those enabled. With 15, 15 and 10 the sum is 40: 15 * 100 / 40 = 37.5 is cut to 37 and 10 *
  // 100 / 40 is 25, so the bar may end at 99. With nothing enabled all stay 0.
  const Case cases[] = {
      {"all seven", {1, 1, 1, 1, 1, 1, 1}, {15, 15, 15, 15, 15, 15, 10}},
      {"short edges alone", {1, 0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0, 0}},
      {"small and sliver faces", {0, 1, 1, 0, 0, 0, 0}, {0, 50, 50, 0, 0, 0, 0}},
      {"short edges, small and discontinuous faces", {1, 1, 0, 0, 0, 0, 1}, {37, 37, 0, 0, 0, 0, 25}},
      {"none", {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      {"a switch that is not 1 counts as off", {2, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TlvCheckSelection s;
    s.shortEdgeOn = c.on[0];
    s.smallFaceOn = c.on[1];
    s.sliverFaceOn = c.on[2];
    s.knifeEdgeOn = c.on[3];
    s.knifeVertexOn = c.on[4];
    s.discontinuousEdgeOn = c.on[5];
    s.discontinuousFaceOn = c.on[6];
    std::array<int, 7> weights{};
    qmtlvCheckProgress::Weights(s, weights.data());
    EXPECT_EQ(weights, c.weights);
  }
}

CString LineOf(int id) {
  // Empty text when there is no progress window or no such control, so a comparison fails instead
  // of reaching through a null pointer.
  CString text;
  if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow())
    if (CWnd* line = window->GetDlgItem(id)) line->GetWindowText(text);
  return text;
}

int BarPosition() {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  auto* bar = window ? DYNAMIC_DOWNCAST(CProgressCtrl, window->GetDlgItem(qmMultiProgressDlg::IDC_PROGRESS_BAR)) : nullptr;
  // -1 cannot be mistaken for a bar that stands at its beginning.
  return bar ? bar->GetPos() : -1;
}

TEST_F(TlvDriver, ProgressShowsTheStepItsFindingsAndTheShareProcessed) {
  ASSERT_NE(StartTool(), nullptr);
  qmtlvCvDoc* doc = OpenSampleCopy("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  SelectAll(Selection());
  // The counters are static and would otherwise carry over from a run made earlier in the same
  // process.
  qmtlvCheckProgress::Forget();
  ASSERT_EQ(qmtlvCheckProgress::Open(), 1);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  ASSERT_NE(window, nullptr);
  CString title;
  window->GetWindowText(title);
  EXPECT_EQ(title, "Geometry Check - bracket.crvprt");
  EXPECT_EQ(LineOf(qmMultiProgressDlg::IDC_STAGE_TEXT1), "Preparing the geometry check...");
  // The second total, 4, is what the short edge step is measured against, and the third, 2, serves
  // the knife vertex step.
  qmtlvCheckProgress::SetTotals(10, 4, 2);

  // Each item has a report before it and one after it. The first advances the processed count; the
  // second adds a finding if it brings a record.
  const int pre = DrtPhaseCode(DRT_PRE_SHORT_EDGE_ANALYSIS), post = DrtPhaseCode(DRT_POST_SHORT_EDGE_ANALYSIS);
  // Only an address is needed here: it stands for a finding, and null stands for none.
  int record = 0;
  EXPECT_EQ(qmtlvCheckProgress::Notify(pre, &record), 1);
  EXPECT_EQ(qmtlvCheckProgress::Notify(post, &record), 1);
  EXPECT_EQ(qmtlvCheckProgress::Notify(pre, &record), 1);
  EXPECT_EQ(qmtlvCheckProgress::Notify(post, nullptr), 1) << "an edge without a finding";
  EXPECT_EQ(qmtlvCheckProgress::Processed(0), 2);
  EXPECT_EQ(qmtlvCheckProgress::Findings(0), 1);
  EXPECT_EQ(window->GetCurrentStep(), 0);
  EXPECT_EQ(LineOf(qmMultiProgressDlg::IDC_STAGE_TEXT1), "Checking for short edges");
  EXPECT_EQ(LineOf(qmMultiProgressDlg::IDC_STAGE_TEXT2), "Found: 1");
  EXPECT_EQ(LineOf(qmMultiProgressDlg::IDC_NESTED_TEXT1), "Processed:");
  EXPECT_EQ(LineOf(qmMultiProgressDlg::IDC_NESTED_TEXT2), "2 of 4");
  EXPECT_EQ(qmtlvCheckProgress::LastPercent(), 50);
  // The step is worth 15 and is half done: 15 * 50 / 100 = 7.5, cut to 7.
  EXPECT_EQ(BarPosition(), 7) << "half of the short edge step's 15";

  // Start and end reports change nothing.
  EXPECT_EQ(qmtlvCheckProgress::Notify(DrtPhaseCode(DRT_START), nullptr), 1);
  EXPECT_EQ(qmtlvCheckProgress::Notify(DrtPhaseCode(DRT_END), &record), 1);
  EXPECT_EQ(qmtlvCheckProgress::Processed(0), 2);
  EXPECT_EQ(LineOf(qmMultiProgressDlg::IDC_NESTED_TEXT2), "2 of 4");

  // The knife vertex step walks faces against the vertex total: the share stays within the
  // step instead of running into the next ones.
  const int vertexPre = DrtPhaseCode(DRT_PRE_SKEW_VERTEX_ANGLE_ANALYSIS);
  // Five faces against two vertices would be 250 percent; the share is held at 100. The text still
  // shows the real numbers.
  for (int face = 0; face < 5; ++face) EXPECT_EQ(qmtlvCheckProgress::Notify(vertexPre, nullptr), 1);
  EXPECT_EQ(LineOf(qmMultiProgressDlg::IDC_NESTED_TEXT2), "5 of 2");
  EXPECT_EQ(qmtlvCheckProgress::LastPercent(), 100);
  // The first five steps at 15 each make 75. Without the limit the bar would enter the share of
  // the discontinuity checks.
  EXPECT_EQ(BarPosition(), 75) << "the end of the knife vertex step";
  // A total of 0 must not be divided by; the share then stays at 0 however many reports come in.
  qmtlvCheckProgress::SetTotals(10, 4, 0);
  EXPECT_EQ(qmtlvCheckProgress::Notify(vertexPre, nullptr), 1);
  EXPECT_EQ(qmtlvCheckProgress::LastPercent(), 0) << "no vertices: 0 % throughout";

  qmtlvCheckProgress::Close();
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
  EXPECT_TRUE(qmtlvCheckProgress::IsStopped()) << "no indicator reads as stopped";
  EXPECT_EQ(qmtlvCheckProgress::Notify(pre, &record), 1) << "a report after the run goes on";
  // The report after closing was answered but not counted.
  EXPECT_EQ(qmtlvCheckProgress::Processed(0), 0);
  qmtlvCheckProgress::Close();  // nothing to close
  doc->EndSession();
}

TEST_F(TlvDriver, ACancelDuringAStepSkipsTheLaterChecksAndWritesNoSummary) {
  ASSERT_NE(StartTool(), nullptr);
  qmtlvCvDoc* doc = OpenSampleCopy("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  SelectAll(Selection());
  // With the marker in place a completed run would write a summary, so its absence below can only
  // be due to the cancel.
  SummaryMarker marker;
  const std::string summary = m_folder / "bracket_GeometryCheck.txt";
  // Known content at the summary's path shows both a rewritten and a removed file.
  std::ofstream(summary) << "earlier";
  // Puts the four opening lines into the journal file. The count after the run is 4 + 2 * 7 = 18:
  // the lines of all seven checks are there even though the cancel skipped the later ones.
  GetTlvApp()->GetJournalManager()->Initialise();
  PartBodies bodies(doc);
  qmtlvLibInterface* driver = doc->GetLibInterface();
  // The cancel waits for the sliver face step (2); the window exists once the run opened it,
  // so the watcher is armed from the first progress report.
  struct Arm : DrtProgressObject {
    std::unique_ptr<CancelAtStep> cancel;
    platform::ScriptedUserAgent* agent = nullptr;
    unsigned char Notify(const FRCallBackRecord&) override {
      // The window opens inside Run, so the watcher cannot be made beforehand. The test for an
      // existing one keeps it to a single watcher for all reports.
      if (!cancel && qmMultiProgressIndicator::GetWindow()) cancel = std::make_unique<CancelAtStep>(2, *agent);
      return 1;
    }
  } arm;
  arm.agent = &m_agent;
  DrtSetProgressObject(&arm);
  const int result = driver->Run(bodies.Get());
  // The library keeps the pointer it was given, and arm is a local, so it is taken back before the
  // test ends.
  DrtSetProgressObject(nullptr);
  ASSERT_NE(arm.cancel, nullptr);
  EXPECT_EQ(arm.cancel->CancelledAt(), 2);
  arm.cancel.reset();
  // 2 is the result of a stopped run, against 0 for a completed one.
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
  const std::vector<int> counts = ViewCounts(*driver);
  EXPECT_GT(counts[kTlvShortEdges] + counts[kTlvSmallFaces], 0) << "what was found before the cancel stays";
  // Begins after the sliver face check, because the cancel fell within that step and its own finds
  // are not certain.
  for (int check = kTlvKnifeEdges; check < kTlvCheckCount; ++check) EXPECT_EQ(counts[std::size_t(check)], 0) << check;
  EXPECT_EQ(ReadAll(summary), "earlier") << "a stopped run writes no summary";
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
  // The run's journal lines stay for the page to write.
  EXPECT_EQ(GetTlvApp()->GetJournalManager()->GetFile()->GetCount(), 4 + 2 * kTlvCheckCount);
  doc->EndSession();
}

TEST_F(TlvDriver, ARefusedOrFailedCheckIsReportedAndTheRunGoesOn) {
  ASSERT_NE(StartTool(), nullptr);
  qmtlvCvDoc* doc = OpenShapePart(KinkedSheet(), "kinked");
  ASSERT_NE(doc, nullptr);
  TlvCheckSelection& s = Selection();
  s = TlvCheckSelection{};
  s.discontinuousEdgeOn = s.discontinuousFaceOn = 1;
  PartBodies bodies(doc);
  ErrorLog errors;
  // The first two codes make the discontinuous edge check refuse the body; 13 is a fault that it
  // passes over, so its finds appear.
  for (long fault : {26L, 35L, 13L}) {
    SCOPED_TRACE(fault);
    ErrorLog::Messages().clear();
    // Begun again for every code, so that finds of the round before cannot hide a refusal.
    doc->BeginSession();
    qmtlvLibInterface* driver = doc->GetLibInterface();
    platform::requestlog::Scope log;
    // The answers are injected because the kinked sheet itself need not have such a fault: the
    // body's fault list then reports one entry with the code under test.
    platform::requestlog::InjectAnswer("IFaultList::GetCount", 1, 1);
    platform::requestlog::InjectAnswer("IFaultList::GetErrorCode", double(fault), 1);
    // A refused check does not fail the run: the result is 0, and the error callback is where the
    // refusal shows.
    EXPECT_EQ(driver->Run(bodies.Get()), 0);
    const bool refused = fault != 13;
    EXPECT_EQ(driver->GetSortedDiscontinuousEdges().empty(), refused);
    EXPECT_FALSE(driver->GetSortedDiscontinuousFaces().empty()) << "the next check still runs";
    if (refused) {
      EXPECT_EQ(ErrorLog::Messages(), std::vector<std::string>{"DRT : Drt_ERROR_invalid_part\n"});
    } else {
      EXPECT_TRUE(ErrorLog::Messages().empty());
    }
  }
  doc->EndSession();
}

TEST_F(TlvDriver, ARunWithEveryCheckOffRunsNothing) {
  ASSERT_NE(StartTool(), nullptr);
  qmtlvCvDoc* doc = OpenSampleCopy("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  Selection() = TlvCheckSelection{};
  GetTlvApp()->GetJournalManager()->Initialise();
  PartBodies bodies(doc);
  // Opened after the journal and the bodies are prepared, so the run stands alone in it.
  platform::requestlog::Scope log;
  EXPECT_EQ(doc->GetLibInterface()->Run(bodies.Get()), 0);
  EXPECT_EQ(ViewCounts(*doc->GetLibInterface()), std::vector<int>(kTlvCheckCount, 0));
  EXPECT_EQ(GetTlvApp()->GetJournalManager()->GetFile()->GetCount(), 4) << "no check lines";
  doc->EndSession();
}

TEST_F(TlvDriver, ThirtyThousandShortEdgesSortInAFractionOfASecond) {
  ASSERT_NE(StartTool(), nullptr);
  // A plate whose outline is a polygon of 30,000 sides: every edge is short against 20000 m.
  BRepBuilderAPI_MakePolygon outline;
  const int sides = 30000;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * M_PI * i / sides;
    // Two radii alternate so that lengths repeat in many ties.
    const double r = 0.5 + 0.01 * (i % 3);
    // The radius cycles through 0.50, 0.51 and 0.52, so apart from rounding the sides have three
    // lengths, each about 10,000 times.
    outline.Add(gp_Pnt(r * std::cos(a), r * std::sin(a), 0));
  }
  // Adds the side from the last point back to the first; without it there would be one side fewer
  // and no closed outline for the face.
  outline.Close();
  qmtlvCvDoc* doc = OpenShapePart(BRepBuilderAPI_MakeFace(outline.Wire(), true).Face(), "polygon");
  ASSERT_NE(doc, nullptr);
  Selection() = TlvCheckSelection{};
  Selection().shortEdgeOn = 1;
  Selection().shortEdgeThreshold = 20000;
  PartBodies bodies(doc);
  qmtlvLibInterface* driver = doc->GetLibInterface();
  const auto runStart = std::chrono::steady_clock::now();
  ASSERT_EQ(driver->Run(bodies.Get()), 0);
  const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
  const TlvResultView<DrtShortEdge> view = driver->GetSortedShortEdges();
  // At least one record for each side is expected, so the sort has the full number of keys to work
  // on.
  ASSERT_GE(view.size(), 30000u);
  ExpectSorted(view, LengthOf, false);
  std::vector<double> keys;
  for (const DrtShortEdge* r : view) keys.push_back(LengthOf(*r));
  // The view is in order already; sort it reversed to time the worst the records can give.
  std::reverse(keys.begin(), keys.end());
  const auto start = std::chrono::steady_clock::now();
  const std::vector<int> order = TlvExchangeOrder(keys);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The limit covers the sort alone. The time of the run, which includes the check itself, is
  // printed but not judged.
  EXPECT_LT(seconds, 1.0);
  RecordProperty("sort_seconds", std::to_string(seconds));
  std::printf("the run took %.3f s; sorting its %zu short edge records reversed took %.3f s\n", runSeconds,
              keys.size(), seconds);
  doc->EndSession();
}

TEST(TlvSummaryPath, TheExtensionIsCutFromTheFileNameOnly) {
  struct Case {
    const char* part;
    const char* file;
  };
  // A dot counts only after the last slash, so the one in v1.2 is left alone, and of several dots
  // in a name the last is cut: a.b.crvprt gives a.b. A path without a file name gives an empty
  // result, which means that no file is written.
  const Case cases[] = {
      {"/parts/Block.crvprt", "/parts/Block_S.txt"},
      {"/parts/v1.2/Block", "/parts/v1.2/Block_S.txt"},
      {"/parts/v1.2/Block.crvprt", "/parts/v1.2/Block_S.txt"},
      {"/parts/a.b.crvprt", "/parts/a.b_S.txt"},
      {"Block.crvprt", "Block_S.txt"},
      {"", ""},
      {"/parts/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qmtlvLibInterface::SummaryFilePath(c.part, "_S.txt"), c.file) << c.part;
}

std::string Fixed6(double value) {
  char text[64];
  // The same six decimals as the summary, built apart from the tool's code: 0.0001 becomes
  // 0.000100.
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

TEST_F(TlvDriver, TheSummaryFileBesideThePartHoldsCountsAndThresholds) {
  ASSERT_NE(StartTool(), nullptr);
  qmtlvCvDoc* doc = OpenSampleCopy("bracket.crvprt");
  ASSERT_NE(doc, nullptr);
  TlvCheckSelection& s = Selection();
  // Called for its thresholds; the next line switches off all checks but short edges. The summary
  // lists the thresholds of checks that are off too.
  SelectAll(s, 0.002);
  s.smallFaceOn = s.sliverFaceOn = s.knifeEdgeOn = s.knifeVertexOn = s.discontinuousEdgeOn = s.discontinuousFaceOn = 0;
  s.sliverFaceThreshold = 0.0001;
  s.knifeEdgeAngle = 10;
  PartBodies bodies(doc);
  const std::string summary = m_folder / "bracket_GeometryCheck.txt";

  // Without the marker nothing is written.
  EXPECT_EQ(doc->GetLibInterface()->Run(bodies.Get()), 0);
  // The run succeeded, so the missing marker is the reason that there is no file.
  EXPECT_FALSE(fs::exists(summary));

  SummaryMarker marker;
  // A title, seven counts, their total, then five thresholds, with no line end after the last.
  // Only the short edge check is on, so its number stands third among the counts and again as the
  // total.
  const auto expected = [&](qmtlvLibInterface& d) {
    const std::size_t n = d.GetSortedShortEdges().size();
    return "Geometry Check Summary\n0\n0\n" + std::to_string(n) + "\n0\n0\n0\n0\n" + std::to_string(n) + "\n" +
           Fixed6(s.sliverFaceThreshold) + "\n" + Fixed6(s.smallFaceThreshold) + "\n" + Fixed6(s.shortEdgeThreshold) +
           "\n" + Fixed6(s.knifeEdgeAngle) + "\n" + Fixed6(s.knifeVertexAngle);
  };
  // Starts the next run with a driver of its own, so the counts in the file are those of this run
  // alone.
  doc->BeginSession();
  ASSERT_EQ(doc->GetLibInterface()->Run(bodies.Get()), 0);
  ASSERT_GT(doc->GetLibInterface()->GetSortedShortEdges().size(), 0u);
  EXPECT_EQ(ReadAll(summary), expected(*doc->GetLibInterface()));
  EXPECT_NE(ReadAll(summary).find("\n0.000100\n"), std::string::npos) << "six decimals";

  // A second run overwrites it; a link standing at its place is replaced, never followed.
  const std::string victim = m_folder / "victim.txt";
  // Content that must survive: writing through the link would replace it.
  std::ofstream(victim) << "not the summary";
  fs::remove(summary);
  fs::create_symlink(victim, summary);
  // Another threshold changes the text, so a file left over from the first run could not pass for
  // the new one.
  s.shortEdgeThreshold = 0.004;
  doc->BeginSession();
  ASSERT_EQ(doc->GetLibInterface()->Run(bodies.Get()), 0);
  EXPECT_EQ(ReadAll(victim), "not the summary");
  // The link itself was replaced by a plain file, and the file it pointed to kept its content.
  EXPECT_FALSE(fs::is_symlink(summary));
  EXPECT_EQ(ReadAll(summary), expected(*doc->GetLibInterface()));
  // The search covers the whole folder because the summary is put together under a temporary name
  // before it takes its place.
  for (const auto& entry : fs::directory_iterator(m_folder.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tlvsummary"), std::string::npos) << "a temporary file stayed";
  doc->EndSession();

  // A part that was never saved gets no file (not one relative to the current folder).
  NewPart();
  qmtlvCvDoc* unsaved = ActiveWrapper();
  ASSERT_NE(unsaved, nullptr);
  unsaved->BeginSession();
  // Called directly, with the marker still there. The part has no path, and an empty path gives an
  // empty summary name, so the method has to stop before it opens anything.
  unsaved->GetLibInterface()->WriteSummaryFile();
  EXPECT_FALSE(fs::exists(fs::current_path() / "_GeometryCheck.txt"));
  unsaved->EndSession();
}

}  // namespace tlvdriver
}  // namespace halvory::test
