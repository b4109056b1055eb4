// Tool tips over a dialog: two rectangle tools of the dialog and a callback tool on a button,
// the mouse relayed from PreTranslateMessage as the tools' dialogs do.
#include "platform/mfc/CToolTipCtrl.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"
#include "platform/mfc/tests/TestResources.h"

namespace {

constexpr UINT IDD_TIPS = 320;
constexpr int IDC_RUN = 1001;

class CTipsDlg : public CDialog {
 public:
  CTipsDlg() : CDialog(IDD_TIPS) {}
  CToolTipCtrl m_tips;
  int asked = 0;
  NMTTDISPINFO lastAsk{};
  HINSTANCE answerFrom = nullptr;  // set: answer with a string of these resources

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_tips.Create(this);
    const CRect first(10, 10, 50, 30), second(60, 10, 100, 30);
    m_tips.AddTool(this, "First area", &first, 1);
    m_tips.AddTool(this, "Second area", &second, 2);
    m_tips.AddTool(GetDlgItem(IDC_RUN), LPSTR_TEXTCALLBACK);
    m_tips.Activate(TRUE);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    m_tips.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (info->hdr.code != TTN_NEEDTEXT) return CDialog::OnNotify(wParam, lParam, result);
    ++asked;
    lastAsk = *info;
    if (answerFrom) {
      info->hinst = answerFrom;
      info->lpszText = MAKEINTRESOURCE(900);
    } else {
      std::snprintf(info->szText, sizeof info->szText, "Run, asked %d", asked);
    }
    return TRUE;
  }
};

}  // namespace

namespace halvory::test {
namespace {

using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;
using halvory::platform::UserAgentEvent;

class ToolTips : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create(IDD_TIPS));
    run = dlg.GetDlgItem(IDC_RUN);
    ASSERT_NE(run, nullptr);
  }
  void TearDown() override { dlg.DestroyWindow(); }
  // The text on show, "" for none.
  std::string Shown() const {
    HWND wnd = nullptr;
    UINT_PTR id = 0;
    CString text;
    return dlg.m_tips.GetShownTip(wnd, id, text) ? text.str() : std::string();
  }
  void Click(CWnd* wnd, CPoint point) {
    MSG msg{wnd->GetSafeHwnd(), WM_LBUTTONDOWN, 1, MAKELPARAM(WORD(point.x), WORD(point.y)), 0, {0, 0}};
    dlg.PreTranslateMessage(&msg);
  }
  CurrentResources resources{R"({"strings": {"900": "Runs the check"}, "dialogs": {"320": {"caption": "Tips", "controls": [
      {"id": 1001, "kind": "button", "caption": "Run", "rect": [120, 60, 40, 20]}]}}})"};
  ScriptedUserAgent agent;
  ScopedUserAgent scope{agent};
  CTipsDlg dlg;
  CWnd* run = nullptr;
};

TEST_F(ToolTips, RestingShowsTheToolsTipAndMovingClickingOrLeavingHidesIt) {
  // Passing over the first area shows nothing; resting there shows its tip.
  dlg.UserMouseMove(CPoint(15, 15), false);
  EXPECT_EQ(Shown(), "");
  dlg.UserMouseMove(CPoint(16, 15), true);
  EXPECT_EQ(Shown(), "First area");
  HWND wnd = nullptr;
  UINT_PTR id = 0;
  CString text;
  ASSERT_TRUE(dlg.m_tips.GetShownTip(wnd, id, text));
  EXPECT_EQ(wnd, dlg.GetSafeHwnd());
  EXPECT_EQ(id, 1u);
  // Moving within the tool keeps the tip; onto the second tool hides it until the pointer rests.
  dlg.UserMouseMove(CPoint(40, 20), false);
  EXPECT_EQ(Shown(), "First area");
  dlg.UserMouseMove(CPoint(70, 15), false);
  EXPECT_EQ(Shown(), "");
  dlg.UserMouseMove(CPoint(70, 15), true);
  EXPECT_EQ(Shown(), "Second area");
  // Between the tools there is no tip.
  dlg.UserMouseMove(CPoint(55, 15), true);
  EXPECT_EQ(Shown(), "");

  // A click hides the tip, which stays away while the pointer stays on the tool.
  dlg.UserMouseMove(CPoint(20, 20), true);
  EXPECT_EQ(Shown(), "First area");
  Click(&dlg, CPoint(20, 20));
  EXPECT_EQ(Shown(), "");
  dlg.UserMouseMove(CPoint(21, 20), true);
  EXPECT_EQ(Shown(), "");
  dlg.UserMouseMove(CPoint(5, 5), false);
  dlg.UserMouseMove(CPoint(21, 20), true);
  EXPECT_EQ(Shown(), "First area") << "back after the pointer left the tool";
  // Leaving the window hides it.
  dlg.UserMouseLeave();
  EXPECT_EQ(Shown(), "");
  // An inactive tool tip shows nothing.
  dlg.m_tips.Activate(FALSE);
  dlg.UserMouseMove(CPoint(20, 20), true);
  EXPECT_EQ(Shown(), "");
  dlg.m_tips.Activate(TRUE);

  // Every tip shown reached the agent: text, tool id and the tool window's control id.
  std::vector<std::string> tips;
  for (const UserAgentEvent& e : agent.Events())
    if (e.kind == UserAgentEvent::Kind::ToolTip) {
      tips.push_back(e.text);
      EXPECT_EQ(e.answer, INT_PTR(IDD_TIPS));
    }
  EXPECT_EQ(tips, (std::vector<std::string>{"First area", "Second area", "First area", "First area"}));
  EXPECT_TRUE(agent.Problems().empty());
}

TEST_F(ToolTips, ACallbackToolAsksItsOwnerEachTimeItShows) {
  run->UserMouseMove(CPoint(3, 3), true);
  EXPECT_EQ(Shown(), "Run, asked 1");
  EXPECT_EQ(dlg.asked, 1);
  // The window tool is known by its handle.
  EXPECT_EQ(dlg.lastAsk.hdr.hwndFrom, dlg.m_tips.GetSafeHwnd());
  EXPECT_EQ(dlg.lastAsk.hdr.idFrom, reinterpret_cast<UINT_PTR>(run->GetSafeHwnd()));
  EXPECT_EQ(dlg.lastAsk.uFlags, TTF_IDISHWND);
  // Still showing: not asked again.
  run->UserMouseMove(CPoint(5, 3), true);
  EXPECT_EQ(dlg.asked, 1);
  // Off the button (onto the dialog, no tool there) and back: asked again, now for a string
  // of the resource file.
  dlg.UserMouseMove(CPoint(150, 150), true);
  EXPECT_EQ(Shown(), "");
  dlg.answerFrom = AfxGetResourceHandle();
  run->UserMouseMove(CPoint(3, 3), true);
  EXPECT_EQ(dlg.asked, 2);
  EXPECT_EQ(Shown(), "Runs the check");
  HWND wnd = nullptr;
  UINT_PTR id = 1;
  CString text;
  ASSERT_TRUE(dlg.m_tips.GetShownTip(wnd, id, text));
  EXPECT_EQ(wnd, run->GetSafeHwnd());
  EXPECT_EQ(id, 0u);
  // An owner that answers nothing shows no tip.
  dlg.UserMouseLeave();
  run->UserMouseLeave();
  dlg.answerFrom = nullptr;
  dlg.m_tips.UpdateTipText("", run);
  run->UserMouseMove(CPoint(3, 3), true);
  EXPECT_EQ(Shown(), "") << "a tool without a text";
  const auto& events = agent.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, UserAgentEvent::Kind::ToolTip);
  EXPECT_EQ(events.back().text, "Runs the check");
  EXPECT_EQ(events.back().answer, INT_PTR(IDC_RUN));
}

TEST_F(ToolTips, RelayedByMessageAndRemovedTools) {
  // TTM_RELAYEVENT is RelayEvent.
  MSG move{dlg.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(65, 12), 0, {0, 0}};
  MSG rest{dlg.GetSafeHwnd(), WM_MOUSEHOVER, 0, MAKELPARAM(65, 12), 0, {0, 0}};
  dlg.m_tips.SendMessage(TTM_RELAYEVENT, 0, LPARAM(&move));
  dlg.m_tips.SendMessage(TTM_RELAYEVENT, 0, LPARAM(&rest));
  EXPECT_EQ(Shown(), "Second area");
  // A message that is not the mouse's changes nothing; TTM_POP hides.
  MSG key{dlg.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  dlg.m_tips.RelayEvent(&key);
  EXPECT_EQ(Shown(), "Second area");
  dlg.m_tips.Pop();
  EXPECT_EQ(Shown(), "");
  // A tool taken away shows nothing any more; the others still do.
  dlg.m_tips.DelTool(&dlg, 2);
  dlg.m_tips.RelayEvent(&move);
  dlg.m_tips.RelayEvent(&rest);
  EXPECT_EQ(Shown(), "");
  dlg.UserMouseMove(CPoint(12, 12), true);
  EXPECT_EQ(Shown(), "First area");
}

}  // namespace
}  // namespace halvory::test
