// The document compare control as the loader drives it: connect (the host, something else),
// dispatch id 3 by both of its names, the launcher shown for a tool type, 1099 while a
// comparison is current, the commands 32769 and 32770 with their sub-commands, close firing
// EndParolex once, and destruction without a close; the error-message strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/documents/CDialogOpenPartFiles.h"
#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/qmprxResultDlgPage.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"
#include "platform/lang/ResourceLibrary.h"

namespace halvory::test {
namespace {

using com::Variant;

class ParolexControlTest : public DocumentCompareAppTest, protected ToolCtrlDriver<CParolexCtrl> {
 protected:
  void SetUp() override {
    m_bControlLanguage = true;
    DocumentCompareAppTest::SetUp();
    m_scope = std::make_unique<platform::ScopedUserAgent>(m_agent);
    ASSERT_TRUE(m_outer.CreateEx(WS_EX_DLGMODALFRAME, nullptr, "", WS_VISIBLE, 0, 0, 400, 800, nullptr, 0));
    ASSERT_TRUE(m_pane.CreateEx(WS_EX_DLGMODALFRAME, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 800,
                                m_outer.GetSafeHwnd(), 0));
    MakeControl(DIID__DParolexEvents, &m_pane);
  }
  void TearDown() override {
    ReleaseControl();
    // The control's destruction ended its application.
    m_prx = nullptr;
    m_pane.DestroyWindow();
    m_outer.DestroyWindow();
    m_scope.reset();
    if (qmcvAdminInterface* admin = qmcvAdminInterface::Create()) {
      admin->UnSkipPlayBack(0, m_host.Get());
      admin->ReSetToolRunning(0);
      admin->ExternalRelease();
    }
    DocumentCompareAppTest::TearDown();
  }
  bool Connect() {
    const bool ok = Call(CParolexCtrl::kDispConnect, {Variant::Unknown(static_cast<ICorvane*>(m_host.Get()))});
    m_prx = g_pPRXApp;
    return ok;
  }
  bool Start(long type) { return Call(CParolexCtrl::kDispStartTool, {Variant::Int(type)}); }
  // A comparison of the two parts, with a window standing for its result dialog when asked.
  CDialog* Compare(bool withResults) {
    CreateComparison(DocOf(m_part->GetModelDoc()), DocOf(m_part2->GetModelDoc()));
    if (!withResults) return nullptr;
    auto* dialog = new CDialog;
    platform::DialogTemplate empty;
    empty.styles = {"child"};
    EXPECT_TRUE(dialog->CreateFromTemplate(empty, m_control, true));
    g_pPRXApp->GetComparison()->SetResultDialog(dialog);
    return dialog;
  }
  static bool Shown(CWnd* window) { return window && window->GetSafeHwnd() && window->IsWindowVisible(); }
  bool Running() { return g_pPRXApp && g_pPRXApp->GetQMAdmin() && g_pPRXApp->GetQMAdmin()->GetToolRunning(0); }

  platform::DefaultUserAgent m_agent;
  std::unique_ptr<platform::ScopedUserAgent> m_scope;
  CWnd m_outer, m_pane;
};

// Connected and started as the loader does: the application is the control's, the frames lose
// their modal border, the control is a control parent; dispatch id 3 answers to "StartTools"
// (the control's table) and "StartTool" (the type library), and the launcher fills the control
// for the tool type, the tool marked running.
TEST_F(ParolexControlTest, ConnectAndStartShowTheLauncherForTheToolType) {
  ASSERT_TRUE(Connect());
  ASSERT_NE(g_pPRXApp, nullptr);
  EXPECT_EQ(g_pPRXApp->GetCtrlWnd(), m_control);
  EXPECT_NE(m_control->GetExStyle() & WS_EX_CONTROLPARENT, 0u);
  EXPECT_EQ(m_pane.GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
  EXPECT_EQ(m_outer.GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
  for (const char* name : {"StartTools", "StartTool", "StartParolex", "ConnectToHalvory"}) {
    DISPID id = DISPID_UNKNOWN;
    std::string buffer(name);
    LPOLESTR names[1] = {buffer.data()};
    EXPECT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    EXPECT_EQ(id, std::string(name).rfind("StartTool", 0) == 0 ? 3 : std::string(name) == "StartParolex" ? 2 : 1) << name;
  }
  ASSERT_TRUE(Start(8));
  auto* launcher = dynamic_cast<CDialogOpenPartFiles*>(m_control->GetLauncher());
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(launcher->GetToolType(), 8);
  EXPECT_EQ(m_control->GetCurrentWindow(), launcher);
  EXPECT_TRUE(Shown(launcher));
  EXPECT_TRUE(Running());
  EXPECT_EQ(DrawnPlace(launcher, CRect(0, 0, 300, 500)), CRect(0, 0, 300, 500));
  // StartParolex is tool type 0; a second start closes the first launcher first.
  ASSERT_TRUE(Call(CParolexCtrl::kDispStart, {}));
  auto* second = dynamic_cast<CDialogOpenPartFiles*>(m_control->GetLauncher());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetToolType(), 0);
  EXPECT_EQ(m_ends, 0);
}

// Something other than the host still connects (TRUE): the application has no host, and
// starting makes no coordination calls.
TEST_F(ParolexControlTest, ANonHostConnectsWithoutHost) {
  com::ComPtr<com::EventSink> other = com::ComPtr<com::EventSink>::Attach(
      new com::EventSink(IID_NULL, [](com::DispatchCall&) { return S_OK; }));
  EXPECT_TRUE(Call(CParolexCtrl::kDispConnect, {Variant::Unknown(other.Get())}));
  ASSERT_NE(g_pPRXApp, nullptr);
  m_prx = g_pPRXApp;
  EXPECT_EQ(g_pPRXApp->GetCorvaneApp(), nullptr);
  ASSERT_TRUE(Start(0));
  EXPECT_NE(m_control->GetLauncher(), nullptr);
  EXPECT_FALSE(Running());
}

// A start while a comparison is current: message 1099, FALSE, the launcher and the comparison
// stay.
TEST_F(ParolexControlTest, StartDuringAComparisonIsRefusedWith1099) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Start(0));
  CWnd* launcher = m_control->GetLauncher();
  Compare(false);
  qmprxComparison* comparison = g_pPRXApp->GetComparison();
  m_agent.ClearEvents();
  EXPECT_FALSE(Start(1));
  CResHandleScope resources;
  EXPECT_EQ(m_agent.MessageBoxTexts(), std::vector<std::string>{LoadResString(1099).str()});
  EXPECT_FALSE(LoadResString(1099).IsEmpty());
  EXPECT_EQ(m_control->GetLauncher(), launcher);
  EXPECT_EQ(g_pPRXApp->GetComparison(), comparison);
}

// The commands by what they do, with and without a launcher and a result dialog: closing ends
// the comparison, the skip and the running mark and fires EndParolex once; 1 shows the results
// (the pane stays empty without them); 424 toggles, and without a launcher closes.
TEST_F(ParolexControlTest, CommandsShowSwitchOrClose) {
  enum Outcome { kClosed, kResults, kEmpty };
  struct Case {
    const char* what;
    UINT command;
    int high;
    bool launcher;
    bool results;
    Outcome outcome;
  } cases[] = {
      {"32769", 32769, 0, true, true, kClosed},
      {"32770 / 0", 32770, 0, true, true, kClosed},
      {"32770 / 7", 32770, 7, true, false, kClosed},
      {"32770 / 1 with results", 32770, 1, true, true, kResults},
      {"32770 / 1 without results", 32770, 1, true, false, kEmpty},
      {"32770 / 424 with results", 32770, 424, true, true, kResults},
      {"32770 / 424 without results", 32770, 424, true, false, kEmpty},
      {"32770 / 424 without launcher", 32770, 424, false, true, kClosed},
      {"32770 / 1 without launcher", 32770, 1, false, true, kResults},
  };
  ASSERT_TRUE(Connect());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.launcher) {
      ASSERT_TRUE(Start(0));
    }
    CWnd* launcher = m_control->GetLauncher();
    CDialog* results = Compare(c.results);
    m_ends = 0;
    m_control->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, c.high), 0);
    switch (c.outcome) {
      case kClosed:
        EXPECT_EQ(m_ends, 1);
        EXPECT_EQ(m_control->GetLauncher(), nullptr);
        EXPECT_EQ(m_control->GetCurrentWindow(), nullptr);
        EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr);
        EXPECT_FALSE(Running());
        break;
      case kResults:
        EXPECT_EQ(m_ends, 0);
        EXPECT_EQ(m_control->GetCurrentWindow(), results);
        EXPECT_TRUE(Shown(results));
        EXPECT_TRUE(m_control->IsShowingResults());
        if (launcher) {
          EXPECT_FALSE(Shown(launcher));
        }
        break;
      case kEmpty:
        EXPECT_EQ(m_ends, 0);
        EXPECT_EQ(m_control->GetCurrentWindow(), nullptr);
        EXPECT_FALSE(Shown(launcher));
        break;
    }
    // Each case from a closed tool.
    if (c.outcome != kClosed) m_control->SendMessage(WM_COMMAND, 32769, 0);
    EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr);
  }
}

// 424 twice: results, then the launcher again, enabled and shown.
TEST_F(ParolexControlTest, SwitchingTwiceBringsTheLauncherBack) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Start(0));
  CWnd* launcher = m_control->GetLauncher();
  CDialog* results = Compare(true);
  m_control->SendMessage(WM_COMMAND, MAKEWPARAM(32770, 424), 0);
  EXPECT_EQ(m_control->GetCurrentWindow(), results);
  m_control->SendMessage(WM_COMMAND, MAKEWPARAM(32770, 424), 0);
  EXPECT_EQ(m_control->GetCurrentWindow(), launcher);
  EXPECT_TRUE(Shown(launcher));
  EXPECT_TRUE(launcher->IsWindowEnabled());
  EXPECT_FALSE(Shown(results));
  EXPECT_FALSE(m_control->IsShowingResults());
}

// Closing unlocks the documents the launcher locked (it locks every open one when it starts).
TEST_F(ParolexControlTest, ClosingUnlocksTheLockedDocuments) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Start(0));
  qmprxDoc* doc = DocOf(m_part->GetModelDoc());
  ASSERT_EQ(doc->LockDocument(), 0) << "the launcher did not lock it";
  m_control->SendMessage(WM_COMMAND, 32769, 0);
  EXPECT_EQ(doc->LockDocument(), 1) << "it was unlocked";
  doc->UnlockDocument();
}

// The control let go without a close: the application goes with it.
TEST_F(ParolexControlTest, DestructionWithoutCloseDeletesTheApplication) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Start(0));
  ASSERT_NE(g_pPRXApp, nullptr);
  ReleaseControl();
  m_prx = nullptr;
  EXPECT_EQ(g_pPRXApp, nullptr);
  EXPECT_EQ(m_ends, 0);
}

// The comparison's own result dialog in the pane: made as a child of the control, its launcher
// button shown while the control has a launcher; the button switches to the launcher, and the
// dialog's Cancel closes the tool (its pages all agree).
TEST_F(ParolexControlTest, TheResultDialogSwitchesToTheLauncherAndClosesTheTool) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Start(0));
  Compare(false);
  qmprxComparison* comparison = g_pPRXApp->GetComparison();
  comparison->m_bPropertiesOutcome = true;
  comparison->CreateResultDialog();
  auto* dialog = dynamic_cast<qmprxResultDlg*>(comparison->GetResultDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetParent(), m_control);
  EXPECT_FALSE(dialog->GetRightToolBar().GetToolBarCtrl().IsButtonHidden(qmprxResultDlg::kCommandLauncher));
  m_control->SendMessage(WM_COMMAND, MAKEWPARAM(32770, 1), 0);
  EXPECT_EQ(m_control->GetCurrentWindow(), dialog);
  EXPECT_TRUE(Shown(dialog));
  EXPECT_TRUE(dialog->GetRightToolBar().UserPressButton(qmprxResultDlg::kCommandLauncher));
  EXPECT_EQ(m_control->GetCurrentWindow(), m_control->GetLauncher());
  EXPECT_FALSE(Shown(dialog));
  m_control->SendMessage(WM_COMMAND, MAKEWPARAM(32770, 424), 0);
  EXPECT_EQ(m_control->GetCurrentWindow(), dialog);
  m_ends = 0;
  dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr);
}

// Closing the tool (32769) while the results of a real property comparison show: the pages
// close as the dialog closes them, so the properties page writes its close call to the
// journal and frees its nodes (the leak check of the sanitizer run sees any it kept).
TEST_F(ParolexControlTest, ClosingWhileResultsShowRunsThePagesCloseWork) {
  host::HostDocument* a = OpenSample("plate-a.crvprt");
  host::HostDocument* b = OpenSample("plate-b.crvprt");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Start(0));
  qmprxComparison* comparison = CreateComparison(DocOf(a), DocOf(b));
  ASSERT_NE(comparison, nullptr);
  EXPECT_LT(comparison->CompareProperties(), 1.0);
  comparison->m_bPropertiesOutcome = true;
  comparison->CreateResultDialog();
  EXPECT_TRUE(comparison->AddPropertyResults());
  auto* dialog = dynamic_cast<qmprxResultDlg*>(comparison->GetResultDialog());
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetPropertiesPage(), nullptr);
  EXPECT_GT(dialog->GetPropertiesPage()->GetTree().GetCount(), 1u);
  m_control->SendMessage(WM_COMMAND, MAKEWPARAM(32770, 1), 0);
  ASSERT_TRUE(m_control->IsShowingResults());
  const std::size_t start = m_host->Journal().size();
  m_ends = 0;
  m_control->SendMessage(WM_COMMAND, 32769, 0);
  EXPECT_EQ(m_ends, 1);
  EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr);
  const std::vector<std::string> lines(m_host->Journal().begin() + std::ptrdiff_t(start), m_host->Journal().end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "longstatus = cvHalvoryParolex.Close()"), lines.end());
}

TEST(ParolexErrorMessages, CodesSelectTheirStrings) {
  const std::pair<int, int> cases[] = {{1, 186}, {2, 3}, {3, 184}, {4, 181}, {5, 0}, {6, 182},
                                       {7, 665}, {8, 0}, {12, 2894}, {0, 0}, {-1, 0}};
  for (auto [code, id] : cases) EXPECT_EQ(ErrorMessageStringId(code), id) << code;
}

}  // namespace
}  // namespace halvory::test
