// The control as the loader drives it and the open-files dialog it shows: connect and start,
// the dialog's refusals with their messages, a comparison without differences, one with, the
// usage line, the result window taking the dialog's place, Escape, message 353, a second
// connect, and the silent road of the document compare control.
#include <filesystem>
#include <fstream>
#include <regex>

#include "compare/features/CSRVOpenPartFilesDlg.h"
#include "compare/features/CSorvikCtrl.h"
#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/tests/SorvikFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "framework/BstrArg.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UserAgent.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

// A feature that made a body of its own: the part has something to compare.
PartFeature Solid(PartFeature f) {
  f.madeBody = true;
  return f;
}

class SorvikControlTest : public SorvikTest, protected ToolCtrlDriver<CSorvikCtrl> {
 protected:
  void SetUp() override {
    SorvikTest::SetUp();
    qmMultiProgressIndicator::EnableWindow(false);
    MakeControl();
  }
  void TearDown() override {
    ReleaseControl();
    qmMultiProgressIndicator::EnableWindow(true);
    ResetProgressCounters();
    SorvikTest::TearDown();
  }
  void MakeControl() { ToolCtrlDriver::MakeControl(DIID__DSorvikEvents); }
  // The control let go as the loader's pane does, the tool's marks taken back.
  void ReleaseControl() {
    if (!m_control) return;
    ToolCtrlDriver::ReleaseControl();
    if (qmcvAdminInterface* admin = qmcvAdminInterface::Create()) {
      admin->UnSkipPlayBack(1, m_host.Get());
      admin->ReSetToolRunning(1);
      admin->ExternalRelease();
    }
  }
  void Connect() { EXPECT_TRUE(Call(CSorvikCtrl::kDispConnect, {Variant::Unknown(static_cast<ICorvane*>(m_host.Get()))})); }
  bool Start() { return Call(CSorvikCtrl::kDispStart, {}); }
  CSRVOpenPartFilesDlg* Dialog() { return dynamic_cast<CSRVOpenPartFilesDlg*>(m_control->GetHostedDialog()); }
  CComboBox* Combo(int id) { return dynamic_cast<CComboBox*>(Dialog()->GetDlgItem(id)); }
  // Picks the entry of that text in a combo box as a user does; false without one.
  bool Choose(int id, const std::string& text) {
    CComboBox* box = Combo(id);
    const int index = box ? box->FindStringExact(-1, text.c_str()) : CB_ERR;
    return index != CB_ERR && box->UserSelect(index);
  }
  // OK with the message boxes answered; the texts shown.
  std::vector<std::string> PressOk(int expectedBoxes = 0) {
    platform::ScriptedUserAgent agent;
    for (int i = 0; i < expectedBoxes; ++i) agent.ExpectMessageBox(IDOK);
    platform::ScopedUserAgent scope(agent);
    Dialog()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(agent.Pending(), 0u);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
    std::vector<std::string> texts;
    for (const platform::UserAgentEvent& e : agent.Events())
      if (e.kind == platform::UserAgentEvent::Kind::MessageBox) {
        EXPECT_EQ(e.caption, ShippedString(1236));
        EXPECT_TRUE(e.type & MB_ICONEXCLAMATION);
        texts.push_back(e.text);
      }
    return texts;
  }
  static long Blocking(host::HostDocument* doc) {
    long state = -1;
    doc->AsModelDoc()->GetBlockingState(&state);
    return state;
  }
  std::vector<std::string> Journal() const { return m_host->Journal(); }

};

// Connected and started as the loader does: the tool runs, the dialog fills the control, every
// part that no comparison uses is listed once and blocked; OnDraw moves the dialog to the
// bounds; Cancel unblocks the parts and ends the tool.
TEST_F(SorvikControlTest, StartShowsTheDialogWithTheAvailableParts) {
  auto [part1, part2] = OpenRevisions("listed.crvprt", {Solid(BossFeature("Boss1"))}, {Solid(BossFeature("Boss1", 0.02))});
  ASSERT_TRUE(part1 && part2);
  Connect();
  ASSERT_NE(GetSRVApp(), nullptr);
  EXPECT_EQ(GetSRVApp()->GetCtrlWnd(), m_control);
  EXPECT_TRUE(Start());
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(Dialog()->IsWindowVisible());
  EXPECT_EQ(Dialog()->GetParent(), m_control);
  EXPECT_TRUE(GetSRVApp()->GetQMAdmin()->GetToolRunning(1));
  for (int id : {CSRVOpenPartFilesDlg::IDC_PART1, CSRVOpenPartFilesDlg::IDC_PART2}) {
    ASSERT_NE(Combo(id), nullptr);
    EXPECT_EQ(Combo(id)->GetCount(), 1) << "two documents of one file name are one entry";
    CString text;
    Combo(id)->GetLBText(0, text);
    EXPECT_EQ(text.str(), "listed.crvprt");
  }
  EXPECT_EQ(Blocking(part1), 3);
  EXPECT_EQ(Blocking(part2), 3);
  EXPECT_EQ(DrawnPlace(Dialog(), RECT{5, 6, 205, 406}), CRect(5, 6, 205, 406));

  Dialog()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(Blocking(part1), 0);
  EXPECT_EQ(Blocking(part2), 0);
}

// The run's refusals, each with its message (caption 1236, warning icon, no argument), the
// dialog staying as it was; and a typed title (typing forgets the chosen part) gives 6.
TEST_F(SorvikControlTest, OkRefusesWithTheCodesMessages) {
  auto [part1, part2] = OpenRevisions("refused.crvprt", {Solid(BossFeature("Boss1"))}, {Solid(BossFeature("Boss1", 0.02))});
  ASSERT_TRUE(part1 && part2);
  Connect();
  com::ComPtr<IModelDoc2> empty;
  qmsrvCvDoc* emptyWrapper = NewPart(empty);
  ASSERT_NE(emptyWrapper, nullptr);
  const std::string emptyTitle = emptyWrapper->GetTitle().str();
  ASSERT_TRUE(Start());
  struct Case {
    const char* what;
    std::string first, second;  // entry chosen, or "typed:" and the text typed
    int message;
  } const cases[] = {
      {"nothing chosen", "", "", 152},
      {"one document twice", "refused.crvprt", "refused.crvprt", 181},
      {"a typed title", "typed:refused.crvprt", "refused.crvprt", 182},
      {"an empty part", emptyTitle, "refused.crvprt", 212},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [id, choice] : {std::pair{int(CSRVOpenPartFilesDlg::IDC_PART1), c.first},
                              std::pair{int(CSRVOpenPartFilesDlg::IDC_PART2), c.second}}) {
      Combo(id)->SetCurSel(-1);
      Combo(id)->SetWindowText("");
      if (choice.rfind("typed:", 0) == 0) {
        ASSERT_TRUE(Choose(id, choice.substr(6)));
        EXPECT_TRUE(Combo(id)->UserSetText(CString(choice.substr(6).c_str())));
      } else if (!choice.empty()) {
        ASSERT_TRUE(Choose(id, choice)) << choice;
      }
    }
    if (std::string(c.what) == "nothing chosen") {
      // Nothing chosen since the dialog opened: both documents are unknown.
      EXPECT_EQ(Dialog()->GetDocument1(), nullptr);
    }
    EXPECT_EQ(PressOk(1), (std::vector<std::string>{ShippedString(c.message)}));
    EXPECT_TRUE(Dialog()->IsWindowVisible()) << "the dialog stays";
    EXPECT_FALSE(GetSRVApp()->IsDiffListEmpty()) << "no comparison";
  }
  EXPECT_EQ(m_ends, 0);
}

// Two parts of the same features: status 4, no comparison kept, no result window, and the usage
// line with the time and both files' sizes. A part with an unsupported feature (never compared)
// never gives status 4.
TEST_F(SorvikControlTest, EqualPartsKeepNoComparisonButAnUnsupportedFeatureDoes) {
  EXPECT_EQ(qmsrvUsageLine(1.25, 120, 118).str(), "CMD:Sorvik OPTION:CompareTime=1.250sec OPTION:FileSizes=120kb-118kb");
  struct Case {
    const char* file;
    std::vector<PartFeature> features;
    qmsrvDiffStatus_e status;
  } const cases[] = {
      {"equal.crvprt", {Solid(BossFeature("Boss1")), CutFeature("Cut1")}, srvDiffNoDifference},
      {"thick.crvprt", {Solid(BossFeature("Boss1")), PlainFeature("Thicken", "Thicken1")}, srvDiffFound},
  };
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto [part1, part2] = OpenRevisions(c.file, c.features, c.features);
    ASSERT_TRUE(part1 && part2);
    const std::size_t journal = Journal().size();
    const CString none;
    qmsrvDiffStatus_e status = srvDiffNotRun;
    // Both parts have one title: the silent road takes them by path.
    CSRVOpenPartFilesDlg byPath(nullptr, none, none, CString(part1->Path().c_str()), CString(part2->Path().c_str()), none,
                                none);
    ASSERT_EQ(byPath.RunSilent(status), srvOK);
    EXPECT_EQ(status, c.status);
    const bool kept = c.status == srvDiffFound;
    EXPECT_EQ(GetSRVApp()->IsDiffListEmpty(), kept);
    if (kept) {
      qmsrvDiffSet* set = GetSRVApp()->GetCurrentDiffSet();
      ASSERT_NE(set, nullptr);
      EXPECT_NE(set->GetResultWindow(), nullptr) << "a hidden result window for the caller";
      EXPECT_TRUE(set->OwnsResultWindow());
      EXPECT_EQ(set->GetDocument1()->GetUnsupportedFeatures().GetSize(), 1);
      GetSRVApp()->DeleteDiffSet(set);
    }
    const std::vector<std::string> lines = Journal();
    ASSERT_EQ(lines.size(), journal + 1);
    const std::regex usage(
        "<CVHALVORY>CMD:Sorvik OPTION:CompareTime=[0-9]+\\.[0-9]{3}sec OPTION:FileSizes=([0-9]+)kb-([0-9]+)kb</CVHALVORY>");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines.back(), m, usage)) << lines.back();
    EXPECT_EQ(std::stoi(m[1]), int(fs::file_size(part1->Path()) / 1024));
    EXPECT_EQ(std::stoi(m[2]), int(fs::file_size(part2->Path()) / 1024));
  }
}

// Differences through the dialog: the comparison becomes current, the result window takes the
// dialog's place in the control (the dialog is freed once its handler is done), the window's
// close ends the tool; destroying the control ends the application.
TEST_F(SorvikControlTest, TheResultWindowTakesTheDialogsPlace) {
  auto [part1, part2] = OpenRevisions("shown.crvprt", {Solid(BossFeature("Boss1"))}, {Solid(BossFeature("Boss1", 0.02))});
  ASSERT_TRUE(part1 && part2);
  fs::copy_file(part2->Path(), m_dir / "other.crvprt");
  host::HostDocument* other = Open(m_dir / "other.crvprt");
  ASSERT_NE(other, nullptr);
  Connect();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Choose(CSRVOpenPartFilesDlg::IDC_PART1, "shown.crvprt"));
  ASSERT_TRUE(Choose(CSRVOpenPartFilesDlg::IDC_PART2, "other.crvprt"));
  CSRVOpenPartFilesDlg* dialog = Dialog();
  EXPECT_TRUE(PressOk().empty());
  qmsrvDiffSet* set = GetSRVApp()->GetCurrentDiffSet();
  ASSERT_NE(set, nullptr);
  auto* window = dynamic_cast<qmSorvikResultDlg*>(m_control->GetHostedDialog());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(set->GetResultWindow(), window);
  EXPECT_FALSE(set->OwnsResultWindow()) << "the control hosts it";
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ(window->GetParent(), m_control);
  EXPECT_FALSE(dialog->IsWindowVisible());
  EXPECT_EQ(m_control->GetReplacedDialogCount(), 1u);
  platform::PumpMessages();
  EXPECT_EQ(m_control->GetReplacedDialogCount(), 0u) << "the replaced dialog is freed";
  EXPECT_EQ(set->GetDocument1()->GetModifiedCount(), 1);

  window->SendMessage(WM_COMMAND, qmSorvikResultDlg::IDC_CLOSE, 0);
  EXPECT_EQ(m_ends, 1);
  EXPECT_FALSE(GetSRVApp()->IsDiffListEmpty());
  // The loader lets the control go: the window and the application go with it.
  const std::string toolKey = GetSorvikSettingsPath().str();
  GetSRVApp()->GetSettingsKey()->SetValue(kSrvNewFeatureColor, COLORREF(0x123456));
  ReleaseControl();
  EXPECT_EQ(g_pSRVApp, nullptr);
  unsigned stored = 0;
  EXPECT_TRUE(ReadRegDword(toolKey, kSrvNewFeatureColor, stored));
  EXPECT_EQ(stored, 0x123456u);
}

// Browsing: the file of a part chosen already, open in the chosen configuration, keeps that part
// and says so (665 with the file's title and configuration); a file of an open part's name in
// another folder is compared through a copy of its own that remembers the file.
TEST_F(SorvikControlTest, BrowsingKeepsAnOpenPartAndCopiesANameTwin) {
  auto [part1, part2] = OpenRevisions("browsed.crvprt", {Solid(BossFeature("Boss1"))}, {Solid(BossFeature("Boss1", 0.02))});
  ASSERT_TRUE(part1 && part2);
  fs::create_directories(m_dir / "elsewhere");
  const std::string twin = m_dir / "elsewhere/browsed.crvprt";
  fs::copy_file(part1->Path(), twin);
  Connect();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Choose(CSRVOpenPartFilesDlg::IDC_PART1, "browsed.crvprt"));
  qmsrvDoc* chosen = Dialog()->GetDocument1();
  ASSERT_NE(chosen, nullptr);
  CString alreadyOpen;
  alreadyOpen.Format(ShippedString(665).c_str(), "browsed", "Default");
  struct Case {
    const char* what;
    int button;
    std::string file;
    std::string message;  // the message shown, empty for none
  } const cases[] = {
      {"the chosen part's own file", CSRVOpenPartFilesDlg::IDC_BROWSE_PART1, chosen->GetPathName().str(),
       alreadyOpen.str()},
      {"a file of the same name elsewhere", CSRVOpenPartFilesDlg::IDC_BROWSE_PART2, twin, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScriptedUserAgent agent;
    agent.ExpectFile(c.file, "Default");
    if (!c.message.empty()) agent.ExpectMessageBox(IDOK);
    {
      platform::ScopedUserAgent scope(agent);
      Dialog()->SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    }
    EXPECT_EQ(agent.Pending(), 0u);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
    std::vector<std::string> shown;
    for (const platform::UserAgentEvent& e : agent.Events())
      if (e.kind == platform::UserAgentEvent::Kind::MessageBox) shown.push_back(e.text);
    EXPECT_EQ(shown, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
  EXPECT_EQ(Dialog()->GetDocument1(), chosen) << "the open part stays part 1";
  qmsrvDoc* copy = Dialog()->GetDocument2();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, chosen);
  EXPECT_NE(copy->GetPathName().str(), twin) << "a copy is opened, not the file";
  EXPECT_EQ(copy->GetOriginalPath().str(), twin);
  // The copy is the same part: nothing differs, no comparison is kept, no window shows.
  EXPECT_TRUE(PressOk().empty());
  EXPECT_FALSE(GetSRVApp()->IsDiffListEmpty());
  EXPECT_EQ(m_control->GetHostedDialog(), Dialog());
}

// Escape in the control: a new open-files dialog (without a window) takes the place of the one
// shown, every host document is unblocked and EndSorvik fires; the dialog replaced is freed.
TEST_F(SorvikControlTest, EscapeUnblocksAndEnds) {
  auto [part1, part2] = OpenRevisions("escape.crvprt", {Solid(BossFeature("Boss1"))}, {Solid(BossFeature("Boss1", 0.02))});
  ASSERT_TRUE(part1 && part2);
  Connect();
  ASSERT_TRUE(Start());
  CDialog* shown = m_control->GetHostedDialog();
  ASSERT_EQ(Blocking(part1), 3);
  MSG escape{};
  escape.hwnd = Dialog()->GetSafeHwnd();
  escape.message = WM_KEYDOWN;
  escape.wParam = VK_ESCAPE;
  com::ComPtr<IOleInPlaceActiveObject> active;
  ASSERT_EQ(m_dispatch->QueryInterface(IID_OF(IOleInPlaceActiveObject), reinterpret_cast<void**>(active.Put())), S_OK);
  EXPECT_EQ(active->TranslateAccelerator(&escape), S_OK) << "the key is the control's";
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(Blocking(part1), 0);
  EXPECT_EQ(Blocking(part2), 0);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_NE(m_control->GetHostedDialog(), shown);
  EXPECT_EQ(Dialog()->GetSafeHwnd(), nullptr);
  platform::PumpMessages();
  EXPECT_EQ(m_control->GetReplacedDialogCount(), 0u);
  // Other keys go on to the class library.
  escape.wParam = VK_RETURN;
  EXPECT_EQ(active->TranslateAccelerator(&escape), S_FALSE);
}

// Start while a comparison is held: message 353, no dialog, FALSE, and no journal bracket left
// open (what the host records afterwards is not skipped).
TEST_F(SorvikControlTest, AHeldComparisonRefusesTheStart) {
  auto [part1, part2] = OpenRevisions("held.crvprt", {Solid(BossFeature("Boss1"))}, {Solid(BossFeature("Boss1", 0.02))});
  ASSERT_TRUE(part1 && part2);
  Connect();
  qmsrvDiffSet* set = nullptr;
  qmsrvError_e error = srvOK;
  qmsrvCvAPI::PerformDiff(part1->AsModelDoc(), part2->AsModelDoc(), set, false, false, error);
  ASSERT_NE(set, nullptr);
  const std::size_t journal = Journal().size();
  platform::ScriptedUserAgent agent;
  agent.ExpectMessageBox(IDOK, ShippedString(353));
  {
    platform::ScopedUserAgent scope(agent);
    EXPECT_FALSE(Start());
  }
  for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
  EXPECT_EQ(agent.Pending(), 0u);
  EXPECT_EQ(m_control->GetHostedDialog(), nullptr);
  EXPECT_EQ(Journal().size(), journal) << "no skip lines";
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_host->RecordLine(BstrArg(CString("x = 1")), &ok);
  EXPECT_EQ(Journal().back(), "x = 1");
  qmsrvCvAPI::Clean(set, error);
  EXPECT_EQ(set, nullptr);
  EXPECT_TRUE(Start()) << "without the comparison the dialog opens";
  EXPECT_NE(Dialog(), nullptr);
  EXPECT_EQ(Journal()[journal + 1], kSkipOpenComment);
}

// A second connect ends the first application (its key reaches the registry and it no longer
// hears the host) and makes a new one, which then follows the host's documents.
TEST_F(SorvikControlTest, ASecondConnectReplacesTheApplication) {
  Connect();
  qmsrvApp* first = GetSRVApp();
  ASSERT_NE(first, nullptr);
  first->GetSettingsKey()->SetValue(kSrvChangedFeatureColor, COLORREF(0x010203));
  Connect();
  ASSERT_NE(GetSRVApp(), nullptr);
  unsigned stored = 0;
  EXPECT_TRUE(ReadRegDword(GetSorvikSettingsPath().str(), kSrvChangedFeatureColor, stored));
  EXPECT_EQ(stored, 0x010203u);
  COLORREF colour = 0;
  GetSRVApp()->GetSettingsKey()->GetValue(kSrvChangedFeatureColor, colour);
  EXPECT_EQ(colour, COLORREF(0x010203)) << "the new application read what the first wrote";
  // The host's events reach only the new application.
  host::HostDocument* part = OpenPart("later.crvprt");
  ASSERT_NE(part, nullptr);
  EXPECT_NE(Wrapper(part), nullptr);
  EXPECT_EQ(GetSRVApp()->GetDocList().size(), 1u);
}

// The silent road: parts by name or path; a missing file gives 6 with its message, a part
// already compared 10; the comparison's result window is made hidden for the caller.
TEST_F(SorvikControlTest, TheSilentRoadTakesNamesAndPaths) {
  auto [part1, part2] = OpenRevisions("silent.crvprt", {Solid(BossFeature("Boss1"))}, {Solid(BossFeature("Boss1", 0.02))});
  ASSERT_TRUE(part1 && part2);
  fs::copy_file(part2->Path(), m_dir / "second.crvprt");
  Connect();
  const CString none;
  struct Case {
    const char* what;
    CString name1, name2, path1, path2;
    qmsrvError_e result;
    int message;
  } const cases[] = {
      {"a missing file", none, none, CString((m_dir / "missing.crvprt").c_str()), CString(part2->Path().c_str()),
       srvNotResolved, 182},
      {"names", CString(part1->Title().c_str()), CString("second"), none, CString((m_dir / "second.crvprt").c_str()),
       srvOK, 0},
      {"a part in a comparison", none, none, CString(part1->Path().c_str()), CString(part2->Path().c_str()),
       srvInComparison, 183},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScriptedUserAgent agent;
    if (c.message) agent.ExpectMessageBox(IDOK, ShippedString(c.message));
    platform::ScopedUserAgent scope(agent);
    CSRVOpenPartFilesDlg dialog(nullptr, c.name1, c.name2, c.path1, c.path2, none, none);
    qmsrvDiffStatus_e status = srvDiffNotRun;
    EXPECT_EQ(dialog.RunSilent(status), c.result);
    EXPECT_EQ(agent.Pending(), 0u);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
    if (c.result == srvOK) {
      EXPECT_EQ(status, srvDiffFound);
      qmsrvDiffSet* set = GetSRVApp()->GetCurrentDiffSet();
      ASSERT_NE(set, nullptr);
      auto* window = dynamic_cast<qmSorvikResultDlg*>(set->GetResultWindow());
      ASSERT_NE(window, nullptr);
      EXPECT_NE(window->GetSafeHwnd(), nullptr);
      EXPECT_FALSE(window->IsWindowVisible());
    }
  }
  GetSRVApp()->DeleteAllDiffSets();
}

}  // namespace
}  // namespace halvory::test
