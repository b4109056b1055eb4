// The automation object as macros use it: through its typed interface (and by name), on parts
// made in the test, checked against hand values and OCCT's measures.
#include <BRepPrimAPI_MakeBox.hxx>

#include <filesystem>
#include <string>

#include "coordination/qmcvAdminInterface.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/testing/TestFolder.h"
#include "thickness/tool/IWeltham.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/qmwltcvInterface.h"
#include "thickness/tool/tests/WelthamFixture.h"
#include "ui/qmMultiProgressDlg.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

// Runs the tool's automation object against parts written to the test folder and compares its
// codes, numbers and report files with expected values. The usual order is StartTool, a part
// opened, Init, a run through Thin or Thick, the getters, then Close; some tests leave a step out
// to see the refusal. Object() fetches the typed interface on first use and the helpers go through
// it, so StartTool has to come first. The cached pointer is the fixture's one reference to the
// object, and TearDown gives it back before the base fixture's own TearDown.
class WelthamAutomationTest : public WelthamRunTest {
 protected:
  // The application started as the loader does, the part open, the object's typed interface.
  IWeltham* Object() {
    // Only the first successful call fetches; later calls return the same pointer with no extra
    // reference, so callers must not release it.
    if (!m_object) {
      IDispatch* dispatch = nullptr;
      EXPECT_EQ(GetToolObject(m_host.Get(), &dispatch), S_OK);
      if (!dispatch) return nullptr;
      // QueryInterface adds its own reference for m_object, so the IDispatch reference can go at
      // once.
      dispatch->QueryInterface(IID_OF(IWeltham), reinterpret_cast<void**>(&m_object));
      dispatch->Release();
    }
    return m_object;
  }
  void OpenShape(const TopoDS_Shape& shape, const std::string& name) {
    PartFile part;
    part.AddBodyFeature("Boss", "Boss1", part.AddBody(shape, "Body"));
    const std::string path = m_dir / (name + ".crvprt");
    part.Write(path);
    long errors = 0, warnings = 0;
    std::string reason;
    // A failed ASSERT leaves this helper only, not the calling test, which then goes on without
    // the part.
    ASSERT_NE(m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason), nullptr) << reason;
  }
  long Init() {
    // No test expects -99, so a method that leaves its out value unwritten shows up as a mismatch.
    long code = -99;
    EXPECT_EQ(Object()->Init(&code), S_OK);
    return code;
  }
  long Thin(double target, long level, long mode, const std::string& path, bool attach = false, bool viewer = false,
            bool overwrite = true) {
    long code = -99;
    BSTR text = SysAllocStringFrom(path);
    // The HRESULT is dropped and only the tool's code is returned. The flags are mapped by hand
    // because VARIANT_TRUE is -1, not 1. The path string stays the caller's and is freed after the
    // call.
    Object()->RunThinAnalysis2(target, level, mode, text, attach ? VARIANT_TRUE : VARIANT_FALSE,
                               viewer ? VARIANT_TRUE : VARIANT_FALSE, overwrite ? VARIANT_TRUE : VARIANT_FALSE, &code);
    SysFreeString(text);
    return code;
  }
  long Thick(double target, double limit, bool corners, long level, long mode, const std::string& path) {
    long code = -99;
    BSTR text = SysAllocStringFrom(path);
    Object()->RunThickAnalysis2(target, limit, corners ? VARIANT_TRUE : VARIANT_FALSE, level, mode, text,
                                VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, &code);
    SysFreeString(text);
    return code;
  }
  long Close() {
    long code = -99;
    Object()->Close(&code);
    return code;
  }
  void TearDown() override {
    if (m_object) m_object->Release();
    m_object = nullptr;
    WelthamRunTest::TearDown();
  }

  IWeltham* m_object = nullptr;
};

TEST_F(WelthamAutomationTest, EveryMethodAnswers12004BeforeInitAndAfterClose) {
  StartTool();
  OpenShape(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  IWeltham* w = Object();
  ASSERT_NE(w, nullptr);
  auto all = [&] {
    // The out values start out wrong: count and value at -1, body at a non-null pointer. The
    // checks for 0, 0.0 and null therefore prove that a refused method resets them instead of just
    // returning early.
    long code = 0, count = -1;
    double value = -1;
    IDispatch* body = reinterpret_cast<IDispatch*>(1);
    VARIANT names;
    VariantInit(&names);
    EXPECT_EQ(Thin(0.002, 1, 2, ""), 12004);
    EXPECT_EQ(Thick(0.002, 0.004, false, 1, 2, ""), 12004);
    w->SetWelthamBody(nullptr, &code);
    EXPECT_EQ(code, 12004);
    w->GetWelthamBody(&code, &body);
    EXPECT_EQ(code, 12004);
    EXPECT_EQ(body, nullptr);
    w->GetTotalSurfaceAreaAnalyzed(&code, &value);
    EXPECT_EQ(code, 12004);
    EXPECT_EQ(value, 0.0);
    w->GetNumCriticalFaces(&code, &count);
    EXPECT_EQ(code, 12004);
    EXPECT_EQ(count, 0);
    w->GetCriticalFeatureNames(&code, &names);
    EXPECT_EQ(code, 12004);
    EXPECT_EQ(names.vt, VT_EMPTY);
    double a, b, c, d;
    // The comma expression makes the call first and then yields the code it wrote; this method
    // takes the code as its last argument, the other getters as their first.
    EXPECT_EQ((w->GetAnalysisDetails(1, &a, &b, &count, &c, &d, &code), code), 12004);
    EXPECT_EQ(Close(), 12004);
  };
  all();
  EXPECT_EQ(Init(), 0);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(ToolDocCount(), 0) << "Close drops the document";
  all();
}

TEST_F(WelthamAutomationTest, InitCodesByDocumentAndRunningTools) {
  StartTool();
  EXPECT_EQ(Init(), 12001) << "no document";
  OpenSample("bracket-pin.crvasm");
  EXPECT_EQ(Init(), 12001) << "an assembly";
  OpenPart(0);
  EXPECT_EQ(Init(), 19) << "a part without a solid body";
  EXPECT_EQ(ToolDocCount(), 0) << "the document is dropped again";
  OpenPart(1);
  GetAdmin()->SetToolRunning(3);
  EXPECT_EQ(Init(), 24) << "another tool of the suite runs";
  GetAdmin()->ReSetToolRunning(3);
  EXPECT_EQ(Init(), 0);
  EXPECT_EQ(Init(), 24) << "the tool's own document marks it running";
  // The refused second Init leaves the flag false, though the call before it answered 0.
  EXPECT_FALSE(qmwltcvInterface::IsInitialised());
}

TEST_F(WelthamAutomationTest, ValidationCodesComeBeforeAnythingIsTouched) {
  StartTool();
  OpenShape(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_EQ(Init(), 0);
  qmwltAnalysisParams& live = *GetWltApp()->GetAnalysisParams();
  // No case below has 4.2 mm as its target, so a run that stored its arguments before checking
  // them would change this value.
  live.TargetThickness = 0.0042;
  // Each row breaks one rule and names its code: levels 0, 4 and 5 give 12003, modes 4, -1 and 7
  // give 12002, targets of 0.00005 and 2e6 give 12013. A thick limit equal to the target, 0.002 to
  // 0.002, already gives 12014, as does 2e6. Thin rows carry a limit of 0, which the loop does not
  // pass on.
  struct Case {
    bool thick;
    double target, limit;
    long level, mode;
    long code;
  } cases[] = {
      {false, 0.00005, 0, 1, 2, 12013}, {false, 2e6, 0, 1, 2, 12013},  {false, 0.002, 0, 0, 2, 12003},
      {false, 0.002, 0, 4, 2, 12003},   {false, 0.002, 0, 1, 4, 12002}, {false, 0.002, 0, 1, -1, 12002},
      {true, 0.002, 0.002, 1, 2, 12014}, {true, 0.002, 2e6, 1, 2, 12014}, {true, 0.00005, 0.004, 1, 2, 12013},
      {true, 0.002, 0.004, 5, 2, 12003}, {true, 0.002, 0.004, 1, 7, 12002},
  };
  for (const Case& c : cases) {
    const long code = c.thick ? Thick(c.target, c.limit, true, c.level, c.mode, "") : Thin(c.target, c.level, c.mode, "");
    EXPECT_EQ(code, c.code) << c.target << " " << c.limit << " " << c.level << " " << c.mode;
  }
  EXPECT_EQ(live.TargetThickness, 0.0042) << "the live parameters stay";
  ASSERT_NE(ActiveToolDoc(), nullptr);
  EXPECT_FALSE(ActiveToolDoc()->HasAnalysisResult());
  EXPECT_TRUE(qmMultiProgressIndicator::IsWindowEnabled());
}

TEST_F(WelthamAutomationTest, TwoBodiesNeedTheBodyChosenFirst) {
  StartTool();
  OpenPart(2);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(Thin(0.025, 1, 2, ""), 12006);
  EXPECT_TRUE(qmMultiProgressIndicator::IsWindowEnabled()) << "switched on again after the early code";
  long code = 0;
  IDispatch* body = nullptr;
  Object()->GetWelthamBody(&code, &body);
  EXPECT_EQ(code, 12006);
  EXPECT_EQ(body, nullptr);
  // The journal names the body; late binding takes the name.
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(com::InvokeByName(Object(), "SetWelthamBody", DISPATCH_METHOD, {com::Variant::Text("Nobody")}, &result), S_OK);
  EXPECT_EQ(result.lVal, 12005);
  ASSERT_EQ(com::InvokeByName(Object(), "SetWelthamBody", DISPATCH_METHOD, {com::Variant::Text("Box1")}, &result), S_OK);
  EXPECT_EQ(result.lVal, 0);
  EXPECT_EQ(qmwltCvDoc::GetBodyName(ActiveToolDoc()->GetCurrentBody()), CString("Box1"));
  // Boxes of 40 x 30 x 20 mm: a target of 25 mm finds the 20 mm walls critical.
  EXPECT_EQ(Thin(0.025, 1, 2, ""), 0) << "an empty path asks for no report";
  double area = 0;
  Object()->GetTotalSurfaceAreaAnalyzed(&code, &area);
  // One box has 2 * (0.0012 + 0.0008 + 0.0006) = 0.0052 square metres; counting both bodies would
  // give twice that.
  EXPECT_NEAR(area, 2 * (0.04 * 0.03 + 0.04 * 0.02 + 0.03 * 0.02), 1e-9) << "one box only";
  EXPECT_EQ(Close(), 0);
}

TEST_F(WelthamAutomationTest, AModeTwoRunOfTheSteppedPlateGivesItsNumbersAndReport) {
  StartTool();
  const TopoDS_Shape plate = SteppedPlate();
  OpenShape(plate, "stepped");
  ASSERT_EQ(Init(), 0);
  const std::string report = m_dir / "reports/stepped";
  fs::create_directories(m_dir / "reports");
  EXPECT_EQ(Thin(0.0025, 3, 0, report), 0) << "mode 0 runs as mode 2";
  qmwltCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPageHolder(), nullptr) << "mode 2 closes the page";
  EXPECT_TRUE(fs::exists(report + "/qmReportIndex.htm"));
  EXPECT_TRUE(fs::exists(report + "/qmReport/details.htm"));
  EXPECT_TRUE(qmMultiProgressIndicator::IsWindowEnabled());

  IWeltham* w = Object();
  long code = -1;
  double value = 0;
  w->GetTotalSurfaceAreaAnalyzed(&code, &value);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(value, OcctArea(plate), 1e-9);
  w->GetCriticalSurfaceArea(&code, &value);
  // Four faces of 200 square millimetres each, 0.0008 square metres together.
  EXPECT_NEAR(value, 4 * 200e-6, 1e-9);
  w->GetMaxDeviationfromTargetThickness(&code, &value);
  // The target is 2.5 mm and the thinnest place 1 mm, which leaves 1.5 mm.
  EXPECT_NEAR(value, 0.0015, 1e-6);
  w->GetAvgWeightedWltOnCritArea(&code, &value);
  // Two faces at 2 mm and two at 1 mm, equal in area, average to 1.5 mm; this happens to equal the
  // deviation above.
  EXPECT_NEAR(value, 0.0015, 1e-6);
  w->GetMinWltOnAnalArea(&code, &value);
  EXPECT_NEAR(value, 0.001, 1e-6);
  long count = 0;
  w->GetNumCriticalFaces(&code, &count);
  EXPECT_EQ(count, 4);
  w->GetNumCriticalFeatures(&code, &count);
  EXPECT_EQ(count, 1);
  VARIANT names;
  VariantInit(&names);
  w->GetCriticalFeatureNames(&code, &names);
  ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
  ASSERT_EQ(names.parray->rgsabound[0].cElements, 1u);
  EXPECT_EQ(com::ToString(static_cast<BSTR*>(names.parray->pvData)[0]), "Boss1");
  VariantClear(&names);
  w->GetIntervalCount(&code, &count);
  // The range from 2.5 down to 1 mm is cut into four steps of 0.375 mm, which gives the bounds
  // listed below.
  EXPECT_EQ(count, 4);
  // Thin intervals from the target down; each interval's bounds come low first.
  const double bounds[5] = {0.0025, 0.002125, 0.00175, 0.001375, 0.001};
  const long counts[4] = {0, 2, 0, 2};
  for (long i = 1; i <= 4; ++i) {
    double low = 0, high = 0, area = 0, percent = 0;
    long faces = -1;
    w->GetAnalysisDetails(i, &low, &high, &faces, &area, &percent, &code);
    EXPECT_EQ(code, 0);
    // Interval i lies between bounds[i] and bounds[i - 1]: the second runs from 1.75 to 2.125 mm
    // and holds the two 2 mm faces, the fourth from 1 to 1.375 mm and holds the two 1 mm faces.
    EXPECT_NEAR(low, bounds[i], 1e-6) << i;
    EXPECT_NEAR(high, bounds[i - 1], 1e-6) << i;
    EXPECT_EQ(faces, counts[i - 1]) << i;
    EXPECT_NEAR(area, counts[i - 1] * 200e-6, 1e-9) << i;
  }
  // Intervals count from 1, so 0 and 5 are the nearest numbers outside a result of four.
  for (long i : {0L, 5L}) {
    double a, b, c, d;
    w->GetAnalysisDetails(i, &a, &b, &count, &c, &d, &code);
    EXPECT_EQ(code, 12017) << i;
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(WelthamAutomationTest, WithoutCriticalAreaOnlyTheAreaAndRangeGettersAnswer) {
  StartTool();
  OpenShape(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_EQ(Init(), 0);
  // 12009 says that nothing critical was found, yet the run counts: its numbers are kept and the
  // area getter below answers 0.
  EXPECT_EQ(Thin(0.001, 1, 2, m_dir / "none"), 12009) << "a 3 mm plate has nothing thinner than 1 mm";
  EXPECT_TRUE(fs::exists(m_dir / "none/qmReportIndex.htm")) << "the report of the numbers is written";
  IWeltham* w = Object();
  long code = -1, count = -1;
  double value = 0;
  w->GetTotalSurfaceAreaAnalyzed(&code, &value);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(value, 2 * (0.05 * 0.04 + 0.05 * 0.003 + 0.04 * 0.003), 1e-9);
  w->GetMaxWltOnAnalArea(&code, &value);
  EXPECT_EQ(code, 0);
  EXPECT_GT(value, 0.0029);
  w->GetIntervalCount(&code, &count);
  EXPECT_EQ(code, 12016);
  EXPECT_EQ(count, 0);
  w->GetMaxDeviationfromTargetThickness(&code, &value);
  EXPECT_EQ(code, 12016);
  // The variable still held the maximum thickness read above, so 0.0 shows that the refused getter
  // clears it.
  EXPECT_EQ(value, 0.0);
}

TEST_F(WelthamAutomationTest, ReportStepsThatFailReachTheMacro) {
  StartTool();
  OpenShape(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_EQ(Init(), 0);
  const std::string report = m_dir / "out/plate";
  fs::create_directories(report);
  EXPECT_EQ(Thin(0.004, 1, 2, report, false, false, false), 13) << "the folder exists and may not be overwritten";
  EXPECT_FALSE(fs::exists(report + "/qmReportIndex.htm"));
  EXPECT_EQ(Thin(0.004, 1, 2, m_dir / "out/bad|name"), 15);
  EXPECT_EQ(Thin(0.004, 1, 2, m_dir / "out/second", true, false, true), 0) << "the archive is attached";
  EXPECT_TRUE(ActiveToolDoc()->HasAttachment("second.hvr"));
  // With the report folder gone only the attached archive is left in the way, so the next code is
  // 30 and not the 13 of an existing folder.
  fs::remove_all(m_dir / "out/second");
  EXPECT_EQ(Thin(0.004, 1, 2, m_dir / "out/second", true, false, false), 30) << "the archive exists";
  // The viewer file is asked for here with overwriting off and in the next call with it on; only
  // this one is refused, although neither folder name was used before.
  EXPECT_EQ(Thin(0.004, 1, 2, m_dir / "out/third", false, true, false), 12018);
  EXPECT_EQ(Thin(0.004, 1, 2, m_dir / "out/fourth", false, true, true), 0);
}

// The archive of a run packs the folder the report was written to, whose name the location step
// trims: a run that answers 0 has that report in the part, and a folder the untrimmed path
// names is not packed in its place.
TEST_F(WelthamAutomationTest, TheArchiveIsTheWrittenReport) {
  // The built viewer library and connector beside the loader, for the viewer files.
  fs::copy_file(WELTHAM_VEXLOR, fs::path(InstallFolder()) / "libVexlor.so", fs::copy_options::overwrite_existing);
  fs::copy_file(WELTHAM_BRIDLAN, fs::path(InstallFolder()) / "libBridlan.so", fs::copy_options::overwrite_existing);
  StartTool();
  OpenShape(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_EQ(Init(), 0);
  const std::string out = m_dir / "out/";
  // The folder with the trailing blank exists before the run, so a step that worked with the
  // untrimmed name would find something to pack.
  fs::create_directories(out + "padded ");
  std::ofstream(out + "padded /decoy.txt") << "not a report";
  struct Case {
    std::string path, written;
  };
  // A bare name goes into the default report folder, the temporary folder, here the test's.
  const TempFolderSetting temp(out);
  for (const Case& c : {Case{out + "padded ", "padded"}, Case{out + " leading", "leading"}, Case{"bare", "bare"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Thin(0.004, 1, 2, c.path, true, true, true), 0);
    EXPECT_TRUE(fs::exists(out + c.written + "/qmReportIndex.htm"));
    EXPECT_TRUE(ActiveToolDoc()->HasAttachment(CString(c.written + ".hvr")));
    // The viewer file lies beside its report.
    EXPECT_TRUE(fs::exists(out + c.written + "/plate.zvprt"));
  }
  EXPECT_FALSE(ActiveToolDoc()->HasAttachment("padded .hvr"));
  EXPECT_FALSE(fs::exists(out + "padded /plate.zvprt"));
  EXPECT_FALSE(fs::exists(out + " leading"));
}

TEST_F(WelthamAutomationTest, AModeOneRunLeavesThePageOpenAndCloseRefusesIt) {
  StartTool();
  OpenShape(BRepPrimAPI_MakeBox(0.05, 0.04, 0.003).Shape(), "plate");
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(Thick(0.002, 0.004, false, 1, 1, ""), 0);
  qmwltCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  // After mode 1 the page and the result stay with the document, which no longer counts as
  // automation.
  EXPECT_NE(doc->GetPageHolder(), nullptr);
  EXPECT_TRUE(doc->HasAnalysisResult());
  EXPECT_FALSE(doc->IsAutomation());
  EXPECT_EQ(Thin(0.004, 1, 2, ""), 24) << "the page is open";
  EXPECT_EQ(Close(), 12007);
  EXPECT_FALSE(qmwltcvInterface::IsInitialised()) << "the flag is cleared anyway";
}

TEST_F(WelthamAutomationTest, TheObjectIsHeldWhileAClientKeepsIt) {
  StartTool();
  EXPECT_EQ(HasAutomationObject(), 0);
  ASSERT_NE(Object(), nullptr);
  EXPECT_EQ(HasAutomationObject(), 1);
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(com::InvokeByName(Object(), "Init", DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 12001) << "late binding reaches the same method";
  OpenPart(1);
  ASSERT_EQ(Init(), 0);
  // The fixture still holds the object here: the session flag goes first, and TearDown releases
  // the pointer later.
  GetWltApp()->OnAppDestroyNotify();
  EXPECT_FALSE(qmwltcvInterface::IsInitialised()) << "the application's end ends the macro's session";
}

}  // namespace
}  // namespace halvory::test
