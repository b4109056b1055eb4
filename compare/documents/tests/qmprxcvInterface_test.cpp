// The document compare tool's automation object: GetToolObject with the applications it makes
// and its one object, HasAutomationObject; the codes of the comparison by path in the order of
// their checks as a table (the configurations, titles against paths, the report folder, the
// archives), the silent steps' codes, Close and SaveCompareVolumeResults, the last release, and
// the tool's own pane with the result dialog and its close event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmParolexEventSink.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/qmprxResultDlgPage.h"
#include "compare/documents/qmprxcvInterface.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/mfc/COleControl.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

class ParolexAutomationTest : public DocumentCompareAppTest {
 protected:
  void SetUp() override {
    m_bControlLanguage = true;
    DocumentCompareAppTest::SetUp();
    m_scope = std::make_unique<platform::ScopedUserAgent>(m_agent);
    m_plateA = std::string(m_folder / "plate-a.crvprt");
    m_plateB = std::string(m_folder / "plate-b.crvprt");
    OpenSample("plate-a.crvprt");
    OpenSample("plate-b.crvprt");
  }
  void TearDown() override {
    m_parolex.Reset();
    m_object.Reset();
    // The module's own reference: the object goes with it.
    if (qmprxcvInterface* object = qmprxcvInterface::Peek()) object->InternalRelease();
    EXPECT_EQ(qmprxcvInterface::Peek(), nullptr);
    // The application the tests end is the module's, whoever made it last.
    m_prx = g_pPRXApp;
    m_toolsStarted = GetSRVApp() || m_pTheApp;
    DocumentCompareAppTest::TearDown();
    if (m_registered) CoRevokeClassObject(m_registered);
    m_scope.reset();
  }

  // The automation object as the loader gets it.
  void Connect() {
    IDispatch* object = nullptr;
    ASSERT_EQ(PrxGetToolObject(m_host.Get(), &object), S_OK);
    ASSERT_NE(object, nullptr);
    m_object = com::ComPtr<IDispatch>::Attach(object);
    ASSERT_EQ(m_object->QueryInterface(IID_OF(IParolex), reinterpret_cast<void**>(m_parolex.Put())), S_OK);
    m_prx = g_pPRXApp;
    m_toolsStarted = true;
  }
  long Parolex2(const std::string& p1, const std::string& c1, const std::string& p2, const std::string& c2, long flags,
                long mode, const std::string& report, bool attach = false, bool overwrite = true) {
    long result = -999;
    EXPECT_EQ(m_parolex->Parolex2(BstrArg(CString(p1)), BstrArg(CString(c1)), BstrArg(CString(p2)),
                                  BstrArg(CString(c2)), flags, mode, BstrArg(CString(report)),
                                  attach ? VARIANT_TRUE : VARIANT_FALSE, overwrite ? VARIANT_TRUE : VARIANT_FALSE,
                                  &result),
              S_OK);
    return result;
  }
  long Close() {
    long result = -999;
    EXPECT_EQ(m_parolex->Close(&result), S_OK);
    return result;
  }
  long SaveVolumes(const std::string& name) {
    long result = -999;
    EXPECT_EQ(m_parolex->SaveCompareVolumeResults(BstrArg(CString(name)), &result), S_OK);
    return result;
  }
  std::string Report(const std::string& name) { return m_folder / ("reports/" + name); }
  qmprxComparison* Comparison() { return g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr; }
  bool Running(long id) { return g_pPRXApp && g_pPRXApp->GetQMAdmin() && g_pPRXApp->GetQMAdmin()->GetToolRunning(id); }
  CCvModelDoc* Wrapper1() { return Comparison() ? Comparison()->GetDocument1()->GetWrapper() : nullptr; }
  CCvModelDoc* Wrapper2() { return Comparison() ? Comparison()->GetDocument2()->GetWrapper() : nullptr; }

  // The result dialog closed as its user closes it; a comparison it leaves (without a control
  // to tell) ends.
  void CloseResultDialog() {
    if (CDialog* dialog = Comparison() ? Comparison()->GetResultDialog() : nullptr) dialog->SendMessage(WM_CLOSE, 0, 0);
    if (Comparison()) EndComparison(true);
  }

  // The control's class, in this process, for the host's task panes.
  void RegisterControl() {
    static COleControlFactory factory(
        CLSID_Parolex, RUNTIME_CLASS(CParolexCtrl), kParolexProgId,
        COleControlFactory::Registration{kParolexTypeName, kParolexToolboxBitmap, afxRegApartmentThreading,
                                         kParolexMiscStatus, LIBID_ParolexLib, kParolexLibMajor, kParolexLibMinor});
    ASSERT_TRUE(factory.UpdateRegistry(TRUE));
    ASSERT_EQ(CoRegisterClassObject(CLSID_Parolex, factory.GetClassFactory(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &m_registered),
              S_OK);
  }

  platform::DefaultUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_scope;
  com::ComPtr<IDispatch> m_object;
  com::ComPtr<IParolex> m_parolex;
  std::string m_plateA, m_plateB;
  DWORD m_registered = 0;
};

// GetToolObject: nothing without a host (the out pointer left as it was); else the tool's
// application, the feature and geometry compare applications it lacks (their journal playback
// skipped under ids 1 and 2), and one object, whose count HasAutomationObject follows.
TEST_F(ParolexAutomationTest, GetToolObjectMakesWhatIsMissingAndHandsOutOneObject) {
  auto* untouched = reinterpret_cast<IDispatch*>(std::uintptr_t(0x1234));
  IDispatch* out = untouched;
  EXPECT_EQ(PrxGetToolObject(nullptr, &out), E_FAIL);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(g_pPRXApp, nullptr);
  EXPECT_EQ(qmprxcvInterface::Peek(), nullptr);

  Connect();
  ASSERT_NE(g_pPRXApp, nullptr);
  EXPECT_NE(GetSRVApp(), nullptr);
  EXPECT_NE(m_pTheApp, nullptr);
  // The feature compare tool's start gives the module back its application and texts.
  EXPECT_EQ(GetToolApp(), g_pPRXApp);
  EXPECT_EQ(GetMessageText(kPrxSetGeneral), "General Properties");
  const std::vector<std::string>& journal = m_host->Journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), std::string(kSkipOpenCondition)), journal.end());
  EXPECT_EQ(PrxHasAutomationObject(), 1);

  qmsrvApp* features = GetSRVApp();
  CAddInApp* geometry = m_pTheApp;
  IDispatch* second = nullptr;
  ASSERT_EQ(PrxGetToolObject(m_host.Get(), &second), S_OK);
  EXPECT_EQ(second, m_object.Get());
  EXPECT_EQ(GetSRVApp(), features);
  EXPECT_EQ(m_pTheApp, geometry);
  second->Release();
  EXPECT_EQ(PrxHasAutomationObject(), 1);
  m_parolex.Reset();
  m_object.Reset();
  // Only the module's reference is left.
  EXPECT_EQ(PrxHasAutomationObject(), 0);
  EXPECT_NE(qmprxcvInterface::Peek(), nullptr);
}

// The codes of the comparison by path, each case on a fresh start of the checks: the checks
// before anything opens in their order, then the openings, the kinds, the report folder.
TEST_F(ParolexAutomationTest, ComparisonByPathAnswersItsCodesInOrder) {
  Connect();
  OpenSample("bracket.crvdrw");
  const std::string drawing = std::string(m_folder / "bracket.crvdrw");
  fs::create_directories(std::string(m_folder / "reports/taken"));
  std::ofstream(std::string(m_folder / "reports/file")) << "not a folder";
  std::string upper = m_plateA;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    std::string p1, c1, p2, c2;
    long flags, mode;
    std::string report;
    long expected;
    bool toolRunning = false;
  } cases[] = {
      {"another tool runs", m_plateA, "", m_plateB, "", 0, 2, Report("r"), 24, true},
      {"path 1 empty before everything else", "", "", "", "", 8, 4, Report("r"), 5005},
      {"path 2 empty", m_plateA, "", "", "", 8, 4, Report("r"), 5006},
      {"one path twice, case aside", m_plateA, "", upper, "", 8, 4, Report("r"), 4},
      {"one path in one configuration twice", m_plateA, "Default", m_plateA, "default", 8, 4, Report("r"), 28},
      {"flags 8 before the mode", m_plateA, "", m_plateB, "", 8, 4, Report("r"), 5003},
      {"negative flags", m_plateA, "", m_plateB, "", -1, 2, Report("r"), 5003},
      {"mode 4", m_plateA, "", m_plateB, "", 7, 4, Report("r"), 5004},
      {"a title no document has", "no-such-plate", "", m_plateB, "", 0, 2, Report("r"), 5005},
      {"a path with a separator is a path", m_plateA, "", "nowhere/plate-b.crvprt", "", 0, 2, Report("r"), 5006},
      {"configuration 1", m_plateA, "NoSuch", m_plateB, "", 0, 2, Report("r"), 5007},
      {"configuration 2", m_plateA, "", m_plateB, "NoSuch", 0, 2, Report("r"), 5008},
      {"title and path of one document", "plate-a", "", m_plateA, "", 0, 2, Report("r"), 5009},
      {"a drawing cannot be compared by faces", drawing, "", m_plateB, "", 1, 2, Report("r"), 25},
      {"a drawing's properties can", drawing, "", m_plateB, "", 0, 1, Report("r"), 0},
      {"a folder ending in a separator", m_plateA, "", m_plateB, "", 0, 2, Report("") + "/", 15},
      {"an existing folder, not to be replaced", m_plateA, "", m_plateB, "", 0, 2, Report("taken"), 13, false},
      {"a folder under a file", m_plateA, "", m_plateB, "", 0, 2, Report("file") + "/r", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.toolRunning) g_pPRXApp->GetQMAdmin()->SetToolRunning(3);
    const bool overwrite = c.expected != 13;
    EXPECT_EQ(Parolex2(c.p1, c.c1, c.p2, c.c2, c.flags, c.mode, c.report, false, overwrite), c.expected);
    if (c.toolRunning) g_pPRXApp->GetQMAdmin()->ReSetToolRunning(3);
    // A comparison that was made stays until Close; the checks made none.
    const bool made = c.expected == 0 || c.expected == 25 || (c.expected >= 13 && c.expected <= 15);
    EXPECT_EQ(Comparison() != nullptr, made);
    if (Comparison()) {
      // A pane opened by mode 1 shows the result dialog: its comparison stays until the pane goes.
      if (Comparison()->GetResultDialog()) {
        EXPECT_EQ(Close(), 23);
        CloseResultDialog();
      } else {
        EXPECT_EQ(Close(), 0);
      }
    }
    EXPECT_FALSE(Running(0));
  }
}

// Parolex is Parolex2 with empty configurations, attach and overwrite; mode 0 saves the report
// as mode 2 and opens no pane. Parolex2's flags are the flags it is given (its journal line
// repeats a comparison so), above 7 refused.
TEST_F(ParolexAutomationTest, ParolexSavesTheReportInModeZeroAndParolex2TakesItsFlags) {
  Connect();
  const size_t panes = m_host->AddInUi().OpenPanes().size();
  long result = -999;
  ASSERT_EQ(m_parolex->Parolex(BstrArg(CString(m_plateA)), BstrArg(CString(m_plateB)), 0, 0,
                               BstrArg(CString(Report("plates"))), &result),
            S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::exists(std::string(m_folder / "reports/plates/qmReportIndex.htm")));
  EXPECT_EQ(m_host->AddInUi().OpenPanes().size(), panes);
  ASSERT_NE(Comparison(), nullptr);
  // Attach and overwrite are on: both plates hold the report's archive.
  EXPECT_TRUE(Wrapper1()->HasAttachment("plate-a.crvprt.hvr"));
  EXPECT_TRUE(Wrapper2()->HasAttachment("plate-b.crvprt.hvr"));
  EXPECT_EQ(Comparison()->GetFeatureResults(), nullptr);
  EXPECT_EQ(Close(), 0);
  // The skip blocks the object's start opened for the feature and geometry compare tools end
  // with the comparison: what the journal records next plays back.
  const std::vector<std::string>& journal = m_host->Journal();
  EXPECT_GT(std::count(journal.begin(), journal.end(), std::string(kSkipOpenCondition)), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(kSkipOpenCondition)),
            std::count(journal.begin(), journal.end(), std::string(kSkipCloseCondition)));

  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 4, 2, Report("features")), 0);
  ASSERT_NE(Comparison(), nullptr);
  EXPECT_NE(Comparison()->GetFeatureResults(), nullptr);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 9, 2, Report("refused")), 5003);
}

// The archives: one already there and not to be replaced answers 30, and the other document,
// which has none, still gets its archive; replacing is allowed with overwrite.
TEST_F(ParolexAutomationTest, AnArchiveThereAnswers30AndTheOtherDocumentStillGetsItsOwn) {
  Connect();
  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 0, 2, Report("first"), true, true), 0);
  EXPECT_EQ(Close(), 0);
  OpenSample("bracket.crvprt");
  const std::string bracket = std::string(m_folder / "bracket.crvprt");
  EXPECT_EQ(Parolex2(m_plateA, "", bracket, "", 0, 2, Report("second"), true, false), 30);
  ASSERT_NE(Comparison(), nullptr);
  EXPECT_TRUE(Wrapper2()->HasAttachment("bracket.crvprt.hvr"));
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Parolex2(m_plateA, "", bracket, "", 0, 2, Report("third"), true, true), 0);
  EXPECT_EQ(Close(), 0);
  // No report, nothing to attach.
  OpenSample("bracket.crvdrw");
  EXPECT_EQ(Parolex2(std::string(m_folder / "bracket.crvdrw"), "", bracket, "", 0, 1, "", true, false), 0);
  ASSERT_NE(Comparison(), nullptr);
  EXPECT_FALSE(Wrapper1()->HasAttachment("bracket.crvdrw.hvr"));
  CloseResultDialog();
}

// The silent steps: each failure takes the place of the code before it, and a step whose tool
// is missing fails; the volume step reports a face status of 4 or 5 it finds, even one left
// from an earlier face comparison, and goes on; a geometry comparison of the geometry compare tool's
// own keeps the geometry steps out (9).
TEST_F(ParolexAutomationTest, SilentStepsOverwriteTheCodesBeforeThem) {
  Connect();
  OpenSample("bracket.crvprt");
  // Identical bodies: plate-a against its copy gives a face status of 4.
  const fs::path copy = std::string(m_folder / "copy/plate-a.crvprt");
  fs::create_directories(copy.parent_path());
  fs::copy_file(m_plateA, copy);
  long code = 0;
  CCvModelDoc* a = OpenDocumentByPath(CString(m_plateA), CString(), code);
  ASSERT_EQ(code, 0);
  CCvModelDoc* twin = OpenDocumentByPath(CString(copy.string()), CString(), code);
  ASSERT_EQ(code, 0);
  ASSERT_NE(twin, a);
  EXPECT_TRUE(twin->IsTempCopy()) << "a file of the same name elsewhere opens from a copy";
  EXPECT_EQ(twin->GetOriginalPath(), CString(copy.string()));
  qmprxComparison* comparison = CreateComparison(qmprxDoc::FromWrapper(a), qmprxDoc::FromWrapper(twin));
  DiffStatus faces = DiffStatus(-1);
  comparison->RunFaceComparison(faces);
  ASSERT_EQ(faces, DiffStatusNoDifference);
  long result = 0;
  RunSilentSteps(kPrxFlagVolumes, result);
  EXPECT_EQ(result, prxAutoFacesUnchanged);
  EXPECT_NE(qmnvtCvAPI::GetVolumeDiffStatus(), DiffStatusNotRun) << "the volume step went on";
  EndComparison(true);
  // Disjoint blocks: a face status of 5 gives 7004.
  OpenSample("nvt-disjoint-a.crvprt");
  OpenSample("nvt-disjoint-b.crvprt");
  comparison = CreateComparison(DocOf(m_host->FindDocument("nvt-disjoint-a.crvprt")),
                                DocOf(m_host->FindDocument("nvt-disjoint-b.crvprt")));
  comparison->RunFaceComparison(faces);
  ASSERT_EQ(faces, DiffStatusNothingInCommon);
  result = 0;
  RunSilentSteps(kPrxFlagVolumes, result);
  EXPECT_EQ(result, prxAutoFacesDisjoint);
  EndComparison(true);

  // Another geometry comparison held by the geometry compare tool keeps both geometry steps out.
  CDiffSet* other = nullptr;
  qmnvtCvAPI::CreateDiffSet(other, m_host->FindDocument("plate-b.crvprt")->AsModelDoc(),
                            m_host->FindDocument("bracket.crvprt")->AsModelDoc());
  ASSERT_NE(other, nullptr);
  // As a comparison by path of the geometry compare tool leaves it: held, the tool not running.
  g_pPRXApp->GetQMAdmin()->ReSetToolRunning(2);
  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 3, 2, Report("busy")), 9);
  EXPECT_EQ(Close(), 0);
  m_pTheApp->DeleteDiffSet(other);

  // Without the comparison tools' applications their steps fail; the last failure stays.
  m_pTheApp->OnAppExitNotify();
  GetSRVApp()->Terminate();
  SetToolApp(g_pPRXApp);
  g_pSRVMsgMap = g_pPRXMsgMap;
  struct Case {
    long flags;
    long expected;
  } cases[] = {{1, 7001}, {2, 7002}, {3, 7002}, {4, 6001}, {7, 6001}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", c.flags, 2, Report("without tools")), c.expected);
    EXPECT_EQ(Close(), 0);
  }
}

// Close and SaveCompareVolumeResults: nothing to close (5002), no volume comparison (7013), a
// name the save refuses (3), the geometry compare tool's own code; the last release ends a
// comparison no dialog shows.
TEST_F(ParolexAutomationTest, CloseSaveAndTheLastReleaseEndTheComparison) {
  Connect();
  EXPECT_EQ(Close(), 5002);
  EXPECT_EQ(SaveVolumes("x"), 7013);
  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 2, 2, Report("volumes")), 0);
  EXPECT_TRUE(Running(0));
  EXPECT_EQ(SaveVolumes(""), 3);
  // Parts have no result document of the volume comparison: the geometry compare tool's code
  // passes through.
  EXPECT_EQ(SaveVolumes(std::string(m_folder / "volumes")), qmErrNoVolumeDocument);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Comparison(), nullptr);
  EXPECT_FALSE(Running(0));
  EXPECT_EQ(Close(), 5002);

  // The last reference ends the comparison left after a call.
  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 0, 2, Report("left")), 0);
  ASSERT_NE(Comparison(), nullptr);
  m_parolex.Reset();
  m_object.Reset();
  qmprxcvInterface::Peek()->InternalRelease();
  EXPECT_EQ(qmprxcvInterface::Peek(), nullptr);
  EXPECT_EQ(Comparison(), nullptr);
  EXPECT_FALSE(Running(0));
}

// Mode 1: the tool's own pane with the control, the result dialog shown in it with the
// properties and the asked comparisons run from its page; Close and SaveCompareVolumeResults
// answer 23 while it shows. The control's close event takes the pane, its driver and sink
// down; the next call makes the application again.
TEST_F(ParolexAutomationTest, ModeOneShowsTheResultsInTheToolsOwnPaneUntilItCloses) {
  RegisterControl();
  Connect();
  const size_t panes = m_host->AddInUi().OpenPanes().size();
  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 2, 1, ""), 0);
  ASSERT_EQ(m_host->AddInUi().OpenPanes().size(), panes + 1);
  ASSERT_NE(g_pPRXApp->GetPaneSink(), nullptr);
  EXPECT_TRUE(g_pPRXApp->GetPaneSink()->IsConnected());
  ASSERT_NE(g_pPRXApp->GetPaneControl(), nullptr);
  ASSERT_NE(Comparison(), nullptr);
  CDialog* dialog = Comparison()->GetResultDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetParent(), g_pPRXApp->GetCtrlWnd());
  EXPECT_TRUE(Comparison()->m_bVolumesRan);
  EXPECT_EQ(Close(), 23);
  EXPECT_EQ(SaveVolumes("x"), 23);

  // The user's Escape in the pane, the focus on the properties list of the dialog's page,
  // closes the result dialog, then the control: its close event ends the pane.
  auto* results = dynamic_cast<qmprxResultDlg*>(dialog);
  ASSERT_TRUE(results && results->GetPropertiesPage());
  CWnd& list = results->GetPropertiesPage()->GetDetailsList();
  ASSERT_TRUE(list.UserFocus());
  EXPECT_TRUE(list.UserPressKey(VK_ESCAPE));
  EXPECT_EQ(m_host->AddInUi().OpenPanes().size(), panes);
  EXPECT_EQ(g_pPRXApp, nullptr) << "the control's destruction took the application";
  m_prx = nullptr;
  // The object makes the application again for its next call.
  EXPECT_EQ(Parolex2(m_plateA, "", m_plateB, "", 0, 2, Report("again")), 0);
  EXPECT_NE(g_pPRXApp, nullptr);
  EXPECT_EQ(Close(), 0);
}

}  // namespace
}  // namespace halvory::test
