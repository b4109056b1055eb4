// The automation object on real parts: the result codes of every method, the accepted threshold
// bounds, the counts against a run from the page, the reports it writes, the dispatch ids and
// the typed interface's order, S_FALSE from Init, the object's life, and the names a failing
// check leaves behind.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include <cmath>
#include <filesystem>
#include <tuple>

#include "coordination/qmcvAdminInterface.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IModelDoc2.h"
#include "platform/testing/TestFolder.h"
#include "tools/geometrycheck/TlvCheckSelection.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/checks/DrtNaming.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/qmtlvcvInterface.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"
#include "treecontrol/KetrovaIds.h"

namespace halvory::test {
namespace tlvauto {

namespace fs = std::filesystem;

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

// One solid made of the outer shells of two boxes that lie apart: the host's body check finds a
// fault that the discontinuous edge check refuses.
TopoDS_Shape TwoShellSolid() {
  BRep_Builder builder;
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  for (const TopoDS_Shape& box : {BRepPrimAPI_MakeBox(0.01, 0.01, 0.01).Shape(),
                                  BRepPrimAPI_MakeBox(gp_Pnt(0.05, 0, 0), 0.01, 0.01, 0.01).Shape()})
    for (TopExp_Explorer e(box, TopAbs_SHELL); e.More(); e.Next()) builder.Add(solid, e.Current());
  return solid;
}

class TlvAutomation : public GeometryCheckTest {
 protected:
  void SetUp() override {
    GeometryCheckTest::SetUp();
    ASSERT_EQ(com::RegisterInprocServer(CLSID_Ketrova, kKetrovaProgId, "Ketrova Control",
                                        HALVORY_INSTALL_DIR "/libKetrova.ocx.so"),
              S_OK);
    IDispatch* object = nullptr;
    ASSERT_EQ(GetToolObject(m_app.Get(), &object), S_OK);
    ASSERT_NE(object, nullptr);
    m_object = com::ComPtr<IDispatch>::Attach(object);
    m_tool = qmtlvcvInterface::Peek();
    ASSERT_NE(m_tool, nullptr);
    fs::create_directories(Reports());
  }
  void TearDown() override {
    m_object = nullptr;  // the final release closes
    GeometryCheckTest::TearDown();
  }
  host::HostDocument* OpenShape(const TopoDS_Shape& shape, const std::string& name) {
    const std::string path = m_folder / (name + ".brep");
    EXPECT_TRUE(BRepTools::Write(shape, path.c_str()));
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* doc = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    EXPECT_NE(doc, nullptr) << reason;
    return doc;
  }
  std::string Reports() const { return m_folder / "reports"; }
  TlvCheckSelection& Selection() { return *GetTlvApp()->GetCheckSelection(); }
  // A failing Init leaves the object uninitialised.
  void Uninitialise() {
    GetTlvApp()->SetBusy(true);
    EXPECT_EQ(m_tool->Init(), kTlvAutoBusy);
    GetTlvApp()->SetBusy(false);
    ASSERT_FALSE(qmtlvcvInterface::IsInitialised());
  }

  com::ComPtr<IDispatch> m_object;
  qmtlvcvInterface* m_tool = nullptr;
};

TEST_F(TlvAutomation, CallsBeforeInitOrWithoutAPartAnswerTheirCodes) {
  ASSERT_NO_FATAL_FAILURE(Uninitialise());
  long status = 0;
  EXPECT_EQ(m_tool->GetShortEdgesCount(1e-4, &status), -1);
  EXPECT_EQ(status, kTlvAutoNotInitialised);
  EXPECT_EQ(m_tool->GetDiscontinuousFacesCount(&status), -1);
  EXPECT_EQ(status, kTlvAutoNotInitialised);
  EXPECT_EQ(m_tool->SaveReport((m_folder / "r").c_str()), kTlvAutoNotInitialised);
  EXPECT_EQ(m_tool->ShowResultsDialog(), kTlvAutoNotInitialised);

  // No document: Init 8002.
  EXPECT_EQ(m_tool->Init(), kTlvAutoNoDocument);
  // A part without bodies: 5, and still not initialised.
  NewPart();
  EXPECT_EQ(m_tool->Init(), kTlvAutoNoBody);
  EXPECT_FALSE(qmtlvcvInterface::IsInitialised());
  // An assembly is no part of the tool's: 8002.
  OpenSample("bracket-pin.crvasm");
  EXPECT_EQ(m_tool->Init(), kTlvAutoNoDocument);
  // Busy alone: 8001; a running tool of the suite: 24.
  OpenSample("bracket.crvprt");
  GetTlvApp()->SetBusy(true);
  EXPECT_EQ(m_tool->Init(), kTlvAutoBusy);
  GetTlvApp()->SetBusy(false);
  Admin()->SetToolRunning(5);
  EXPECT_EQ(m_tool->Init(), kTlvAutoToolRunning);
  Admin()->ReSetToolRunning(5);
  EXPECT_EQ(m_tool->Init(), kTlvAutoOk);
  // A second Init without Close: the tool itself is running.
  EXPECT_EQ(m_tool->Init(), kTlvAutoToolRunning);
  EXPECT_FALSE(qmtlvcvInterface::IsInitialised());
}

TEST_F(TlvAutomation, ThresholdBounds) {
  OpenSample("bracket.crvprt");
  ASSERT_EQ(m_tool->Init(), kTlvAutoOk);
  struct Case {
    const char* what;
    long (qmtlvcvInterface::*count)(double, long*);
    double value;
    bool accepted;
    int TlvCheckSelection::*on;
  };
  const Case cases[] = {
      {"short 0", &qmtlvcvInterface::GetShortEdgesCount, 0.0, false, &TlvCheckSelection::shortEdgeOn},
      {"short 1e-8", &qmtlvcvInterface::GetShortEdgesCount, 1e-8, true, &TlvCheckSelection::shortEdgeOn},
      {"short 20000", &qmtlvcvInterface::GetShortEdgesCount, 20000.0, true, &TlvCheckSelection::shortEdgeOn},
      {"short 20000.001", &qmtlvcvInterface::GetShortEdgesCount, 20000.001, false, &TlvCheckSelection::shortEdgeOn},
      {"small 9e-9", &qmtlvcvInterface::GetSmallFacesCount, 9e-9, false, &TlvCheckSelection::smallFaceOn},
      {"small 1e-3", &qmtlvcvInterface::GetSmallFacesCount, 1e-3, true, &TlvCheckSelection::smallFaceOn},
      {"sliver -1", &qmtlvcvInterface::GetSliverFacesCount, -1.0, false, &TlvCheckSelection::sliverFaceOn},
      {"sliver 1e-3", &qmtlvcvInterface::GetSliverFacesCount, 1e-3, true, &TlvCheckSelection::sliverFaceOn},
      {"knife edge 0", &qmtlvcvInterface::GetKnifeEdgesCount, 0.0, false, &TlvCheckSelection::knifeEdgeOn},
      {"knife edge 180", &qmtlvcvInterface::GetKnifeEdgesCount, 180.0, true, &TlvCheckSelection::knifeEdgeOn},
      {"knife edge 180.001", &qmtlvcvInterface::GetKnifeEdgesCount, 180.001, false, &TlvCheckSelection::knifeEdgeOn},
      {"knife vertex 1e-4", &qmtlvcvInterface::GetKnifeVerticesCount, 1e-4, true, &TlvCheckSelection::knifeVertexOn},
      {"knife vertex 9e-5", &qmtlvcvInterface::GetKnifeVerticesCount, 9e-5, false, &TlvCheckSelection::knifeVertexOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Selection().*c.on = 1;
    long status = -5;
    const long count = (m_tool->*c.count)(c.value, &status);
    EXPECT_EQ(status, c.accepted ? kTlvAutoOk : kTlvAutoOutOfRange);
    EXPECT_EQ(Selection().*c.on, c.accepted ? 1 : 0) << "a refused value switches its check off";
    if (!c.accepted) {
      EXPECT_EQ(count, 0);
    }
  }
  EXPECT_EQ(Selection().knifeEdgeAngle, 180.0);
  // The range test itself: exclusive bounds are narrowed, inclusive ones widened, by 1e-12.
  EXPECT_TRUE(qmtlvcvInterface::InRange(1.0 - 5e-13, 1.0, true, 2.0, true));
  EXPECT_FALSE(qmtlvcvInterface::InRange(1.0 + 5e-13, 1.0, false, 2.0, true));
  EXPECT_FALSE(qmtlvcvInterface::InRange(2.0 - 5e-13, 1.0, true, 2.0, false));
  EXPECT_EQ(m_tool->Close(), kTlvAutoOk);
}

// The counts of the automation are those of a run from the page with the same thresholds.
TEST_F(TlvAutomation, CountsAgreeWithThePageAndTheResultsPageShowsThem) {
  OpenShape(Wedge(), "wedge");
  ASSERT_EQ(m_tool->Init(), kTlvAutoOk);
  EXPECT_EQ(m_tool->ShowResultsDialog(), kTlvAutoNothingEnabled);
  long status = -1;
  const long counts[] = {
      m_tool->GetShortEdgesCount(1e-4, &status),  m_tool->GetSmallFacesCount(1e-4, &status),
      m_tool->GetSliverFacesCount(1e-4, &status), m_tool->GetKnifeEdgesCount(30, &status),
      m_tool->GetKnifeVerticesCount(30, &status), m_tool->GetDiscontinuousEdgesCount(&status),
      m_tool->GetDiscontinuousFacesCount(&status)};
  EXPECT_EQ(status, kTlvAutoOk);
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[3], 0);
  EXPECT_EQ(DrtVisitedBodyCount(), 0) << "no body is left named";
  const TlvCheckSelection chosen = Selection();

  // The same thresholds through the page.
  qmtlvCvDoc* doc = GetTlvActiveDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(m_tool->ShowResultsDialog(), kTlvAutoOk);
  qmPMPropPageTlvResults* page = doc->GetResultsPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsResultsMode());
  EXPECT_EQ(m_tool->ShowResultsDialog(), kTlvAutoPageOpen);
  EXPECT_EQ(m_tool->Close(), kTlvAutoPageOpen) << "the page stays";
  EXPECT_EQ(m_tool->Init(), kTlvAutoToolRunning) << "the page's tool is running";
  qmtlvLibInterface* driver = doc->GetLibInterface();
  ASSERT_NE(driver, nullptr);
  const long shown[] = {long(driver->GetSortedShortEdges().size()),    long(driver->GetSortedSmallFaces().size()),
                        long(driver->GetSortedSliverFaces().size()),   long(driver->GetSortedKnifeEdges().size()),
                        long(driver->GetSortedKnifeVertices().size()), long(driver->GetSortedDiscontinuousEdges().size()),
                        long(driver->GetSortedDiscontinuousFaces().size())};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(shown[i], counts[i]) << i;
  EXPECT_TRUE(GetTlvApp()->IsBusy());
  // Back to the settings, which the macro's selection filled, and run from the page.
  m_agent.ExpectMessageBox(IDYES);
  ASSERT_EQ(page->RunChecks(), 1);
  ASSERT_FALSE(page->IsResultsMode());
  ASSERT_EQ(page->RunChecks(), 1);
  driver = doc->GetLibInterface();
  ASSERT_NE(driver, nullptr);
  const long run[] = {long(driver->GetSortedShortEdges().size()),    long(driver->GetSortedSmallFaces().size()),
                      long(driver->GetSortedSliverFaces().size()),   long(driver->GetSortedKnifeEdges().size()),
                      long(driver->GetSortedKnifeVertices().size()), long(driver->GetSortedDiscontinuousEdges().size()),
                      long(driver->GetSortedDiscontinuousFaces().size())};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(run[i], counts[i]) << i;
  // The page ran with the macro's selection, switches and values alike.
  const auto fields = [](const TlvCheckSelection& s) {
    return std::tuple(s.shortEdgeOn, s.shortEdgeThreshold, s.smallFaceOn, s.smallFaceThreshold, s.sliverFaceOn,
                      s.sliverFaceThreshold, s.knifeEdgeOn, s.knifeEdgeAngle, s.knifeVertexOn, s.knifeVertexAngle,
                      s.discontinuousEdgeOn, s.discontinuousFaceOn);
  };
  EXPECT_TRUE(fields(Selection()) == fields(chosen));
  EXPECT_EQ(chosen.shortEdgeOn, 1);
  EXPECT_EQ(chosen.shortEdgeThreshold, 1e-4);
  EXPECT_EQ(chosen.knifeVertexAngle, 30.0);
  for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
}

// The report codes: a bad name 15, an existing folder 13 unless overwritten, a folder that
// cannot be made 14, an archive already in the part 30 unless overwritten.
TEST_F(TlvAutomation, SaveReportCodes) {
  OpenShape(Wedge(), "wedge");
  ASSERT_EQ(m_tool->Init(), kTlvAutoOk);
  long status = 0;
  m_tool->GetShortEdgesCount(1e-4, &status);
  const std::string folder = Reports() + "/";
  std::ofstream(m_folder / "plain-file") << "x";
  struct Case {
    std::string path;
    int store, overwrite;
    long code;
  };
  const Case cases[] = {
      {folder + "bad:name", 0, 0, kTlvAutoBadName},
      {folder, 0, 0, kTlvAutoBadName},
      {folder + "First", 1, 0, kTlvAutoOk},
      {folder + "First", 1, 0, kTlvAutoFolderExists},
      {folder + "First", 1, 1, kTlvAutoOk},
      {folder + "Second", 0, 0, kTlvAutoOk},
      {m_folder / "plain-file/Inner", 0, 0, kTlvAutoFolderFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(m_tool->SaveReport2(c.path.c_str(), c.store, c.overwrite), c.code);
  }
  EXPECT_TRUE(fs::exists(folder + "First/qmReport/details.htm"));
  EXPECT_TRUE(fs::exists(folder + "Second/qmReportIndex.htm"));
  qmtlvCvDoc* doc = GetTlvActiveDoc();
  ASSERT_TRUE(doc->HasAttachment("First.hvr"));
  // The folder gone, the archive still in the part: 30 unless overwritten.
  fs::remove_all(folder + "First");
  EXPECT_EQ(m_tool->SaveReport2((folder + "First").c_str(), 1, 0), kTlvAutoArchiveExists);
  EXPECT_EQ(m_tool->SaveReport((folder + "Third").c_str()), kTlvAutoOk);
  EXPECT_FALSE(doc->HasAttachment("Third.hvr"));
  EXPECT_EQ(m_tool->Close(), kTlvAutoOk);
  EXPECT_FALSE(GetTlvApp()->IsBusy());
  EXPECT_FALSE(Admin()->GetToolRunning(3));
  // After Close the object is still initialised, but the part's check objects are gone.
  EXPECT_EQ(m_tool->SaveReport((folder + "Fourth").c_str()), kTlvAutoNotInitialised);
}

// The archive a macro asks for packs the folder the report went to, which the location step
// names with the name trimmed: a call that answers 0 has that report in the part, and the folder
// the untrimmed path names, when there is one, is not packed in its place.
TEST_F(TlvAutomation, StoredArchiveIsTheWrittenReport) {
  OpenShape(Wedge(), "wedge");
  com::Variant result;
  ASSERT_EQ(com::InvokeByName(m_object.Get(), "Init", DISPATCH_METHOD, {}, &result), S_OK);
  ASSERT_EQ(result.lVal, kTlvAutoOk);
  const std::string folder = Reports() + "/";
  // A decoy where the untrimmed path leads.
  fs::create_directories(folder + "Padded ");
  std::ofstream(folder + "Padded /decoy.txt") << "not a report";
  struct Case {
    std::string path, written;
  };
  // A bare name goes into the default report folder, the temporary folder, here the reports'.
  const TempFolderSetting temp(Reports());
  const Case cases[] = {
      {folder + "Padded ", "Padded"},
      {folder + " Leading", "Leading"},
      {"Bare", "Bare"},
  };
  qmtlvCvDoc* doc = GetTlvActiveDoc();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    result.Clear();
    ASSERT_EQ(com::InvokeByName(m_object.Get(), "SaveReport2", DISPATCH_METHOD,
                                {com::Variant::Text(c.path), com::Variant::Bool(true), com::Variant::Bool(false)},
                                &result),
              S_OK);
    EXPECT_EQ(result.lVal, kTlvAutoOk);
    EXPECT_TRUE(fs::exists(folder + c.written + "/qmReportIndex.htm"));
    EXPECT_TRUE(doc->HasAttachment(CString(c.written + ".hvr")));
  }
  EXPECT_FALSE(doc->HasAttachment("Padded .hvr"));
  EXPECT_EQ(m_tool->Close(), kTlvAutoOk);
}

// A failing discontinuous edge check (the host's body check refuses the body) answers 8003 and
// leaves no name on the body for the next check to meet.
TEST_F(TlvAutomation, AFailingCheckAnswers8003AndLeavesNoNames) {
  OpenShape(TwoShellSolid(), "two-shells");
  ASSERT_EQ(m_tool->Init(), kTlvAutoOk);
  long status = 0;
  const long count = m_tool->GetDiscontinuousEdgesCount(&status);
  EXPECT_EQ(status, kTlvAutoBodyFailed);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DrtVisitedBodyCount(), 0);
  // The next check runs on a freshly named body.
  EXPECT_GE(m_tool->GetShortEdgesCount(1e-4, &status), 0);
  EXPECT_EQ(status, kTlvAutoOk);
  EXPECT_EQ(m_tool->Close(), kTlvAutoOk);
}

// Dispatch ids 1 to 12 in the table's order; the typed interface in its own order reaches the
// same methods; Init through it answers S_FALSE with its code.
TEST_F(TlvAutomation, DispatchIdsTypedOrderAndInitsSFalse) {
  const char* names[] = {"Init",
                         "GetShortEdgesCount",
                         "GetSmallFacesCount",
                         "GetSliverFacesCount",
                         "GetKnifeVerticesCount",
                         "GetKnifeEdgesCount",
                         "GetDiscontinuousFacesCount",
                         "GetDiscontinuousEdgesCount",
                         "SaveReport",
                         "SaveReport2",
                         "ShowResultsDialog",
                         "Close"};
  for (int i = 0; i < 12; ++i) {
    std::string name = names[i];
    LPOLESTR n[1] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(m_object->GetIDsOfNames(IID_NULL, n, 1, 0, &id), S_OK) << name;
    EXPECT_EQ(id, i + 1) << name;
  }
  com::ComPtr<ITolvane> typed;
  ASSERT_EQ(m_object->QueryInterface(IID_OF(ITolvane), reinterpret_cast<void**>(typed.Put())), S_OK);
  long result = -1;
  EXPECT_EQ(typed->Init(&result), S_FALSE);
  EXPECT_EQ(result, kTlvAutoNoDocument);

  // Knife edges and knife vertices trade places between the two orders: a wedge finds a
  // different number of each at 30 degrees.
  OpenShape(Wedge(), "wedge");
  EXPECT_EQ(typed->Init(&result), S_OK);
  EXPECT_EQ(result, kTlvAutoOk);
  long status = -1, edges = -1, vertices = -1;
  EXPECT_EQ(typed->GetKnifeEdgesCount(30, &status, &edges), S_OK);
  EXPECT_EQ(typed->GetKnifeVerticesCount(30, &status, &vertices), S_OK);
  ASSERT_NE(edges, vertices);
  for (const auto& [id, expected] : {std::pair{DISPID(5), vertices}, std::pair{DISPID(6), edges}}) {
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    LONG out = -1;
    args[0].vt = VT_BYREF | VT_I4;  // the last argument comes first
    args[0].plVal = &out;
    args[1].vt = VT_R8;
    args[1].dblVal = 30;
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT r;
    VariantInit(&r);
    ASSERT_EQ(m_object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(r.lVal, expected) << id;
    EXPECT_EQ(out, 0);
  }
  // Any non-zero flag of the typed SaveReport2 is set.
  BSTR path = SysAllocStringFrom(Reports() + "/Typed");
  EXPECT_EQ(typed->SaveReport2(path, VARIANT_BOOL(-1), VARIANT_BOOL(0), &result), S_OK);
  EXPECT_EQ(result, kTlvAutoOk);
  EXPECT_TRUE(GetTlvActiveDoc()->HasAttachment("Typed.hvr"));
  SysFreeString(path);
  EXPECT_EQ(typed->Close(&result), S_OK);
  EXPECT_EQ(result, kTlvAutoOk);
}

// The object is held while a macro has more than the tool's own reference; its final release
// closes what the macro left open.
TEST_F(TlvAutomation, HeldWhileAMacroHasItAndTheFinalReleaseCloses) {
  EXPECT_EQ(HasAutomationObject(), 1) << "the test's reference stands for a macro's";
  OpenSample("bracket.crvprt");
  ASSERT_EQ(m_tool->Init(), kTlvAutoOk);
  EXPECT_TRUE(GetTlvApp()->IsBusy());
  m_object = nullptr;
  EXPECT_EQ(HasAutomationObject(), 0);
  ASSERT_EQ(qmtlvcvInterface::Peek(), m_tool) << "the library's own reference keeps it";
  // The library gives its reference back when the application goes: the final release closes.
  ReleaseTlvAutomationObject();
  EXPECT_EQ(qmtlvcvInterface::Peek(), nullptr);
  EXPECT_FALSE(GetTlvApp()->IsBusy()) << "the final release closed";
  EXPECT_FALSE(Admin()->GetToolRunning(3));
  EXPECT_EQ(HasAutomationObject(), 0);
}

}  // namespace tlvauto
}  // namespace halvory::test
