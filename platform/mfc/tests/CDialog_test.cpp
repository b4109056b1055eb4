/*
 * Runs dialogs and property sheets without a user: a test queues a script with the agent, DoModal
 * builds the window from the JSON templates and the agent plays the script against its controls.
 * Scripts must therefore be queued before DoModal is called. Afterwards the tests compare the
 * dialog's members, filled by DoDataExchange, with the agent's events and problems. Further tests
 * cover modeless dialogs, exceptions thrown by handlers, and templates or controls that do not
 * exist.
 */
#include "platform/mfc/CDialog.h"

#include <gtest/gtest.h>

#include "platform/mfc/Exceptions.h"

#include "platform/mfc/CPropertySheet.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"
#include "platform/mfc/tests/TestResources.h"

namespace {

// These ids must agree with the controls of template 200 in kResources.
constexpr int IDC_NAME = 1001;
constexpr int IDC_COUNT = 1002;
constexpr int IDC_SHARP = 1003;
constexpr int IDC_APPLY = 1004;
constexpr int IDC_UNITS = 1005;
constexpr int IDC_MODE_A = 1010;
constexpr int IDC_MODE_B = 1011;
constexpr int IDC_MODE_C = 1012;

// The group style on 1010 opens a radio group and the one on the label closes it, so 1010 to 1012
// are the choices 0 to 2. Template 203 has a combo box with entries, a sorted list box whose
// entries are written out of order, and a combo box without entries. Pages 301 and 302 have one
// control each.
const char* kResources = R"({
  "strings": { "500": "Options" },
  "dialogs": {
    "200": { "caption": "Find fillets", "controls": [
      { "id": 1, "kind": "button", "caption": "OK", "style": ["default"] },
      { "id": 2, "kind": "button", "caption": "Cancel" },
      { "id": 1001, "kind": "edit" },
      { "id": 1002, "kind": "edit" },
      { "id": 1003, "kind": "checkbox", "caption": "Sharp edges" },
      { "id": 1004, "kind": "button", "caption": "Apply" },
      { "id": 1005, "kind": "combobox" },
      { "id": 1010, "kind": "radio", "caption": "A", "style": ["group"] },
      { "id": 1011, "kind": "radio", "caption": "B" },
      { "id": 1012, "kind": "radio", "caption": "C" },
      { "id": -1, "kind": "static", "caption": "Name:", "style": ["group"] }
    ] },
    "203": { "caption": "Find chamfers", "controls": [
      { "id": 1005, "kind": "combobox", "items": ["Any type", "Angle distance", "Vertex"] },
      { "id": 1006, "kind": "listbox", "items": ["b", "a"], "style": ["sort"] },
      { "id": 1007, "kind": "combobox" }
    ] },
    "301": { "caption": "General", "controls": [ { "id": 2001, "kind": "edit" } ] },
    "302": { "caption": "Colours", "controls": [ { "id": 2002, "kind": "checkbox", "caption": "Shaded" } ] }
  }
})";

}  // namespace

// A dialog as the suite writes one: members exchanged with DDX, handlers in a message map.
class CTestFindDlg : public CDialog {
 public:
  enum { IDD = 200 };
  CTestFindDlg() : CDialog(IDD) {}

  CString m_name = "Fillet1";
  int m_count = 1;
  int m_sharp = 0;
  int m_mode = 0;
  int m_units = 1;
  int m_applyClicks = 0;
  int m_nameChanges = 0;
  int m_unitChanges = 0;
  int m_initCalls = 0;
  CComboBox m_unitsCtl;

  // The base call comes first because its data exchange attaches m_unitsCtl to the control, which
  // AddString needs. That exchange also tries to select m_units while the list is still empty, so
  // the selection is made again once the entries are in: m_units = 1 shows "cm".
  BOOL OnInitDialog() override {
    ++m_initCalls;
    CDialog::OnInitDialog();
    m_unitsCtl.AddString("mm");
    m_unitsCtl.AddString("cm");
    m_unitsCtl.AddString("inch");
    m_unitsCtl.SetCurSel(m_units);
    return TRUE;
  }
  // Serves both directions: members to controls when the window opens, controls to members on OK.
  // DDX_Control attaches the combo box object.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_UNITS, m_unitsCtl);
    DDX_Text(pDX, IDC_NAME, m_name);
    DDX_Text(pDX, IDC_COUNT, m_count);
    DDX_Check(pDX, IDC_SHARP, m_sharp);
    DDX_Radio(pDX, IDC_MODE_A, m_mode);
    DDX_CBIndex(pDX, IDC_UNITS, m_units);
  }

 protected:
  void OnApply() {
    ++m_applyClicks;
    // The handler disables its own button, so a second click in the same run has to be refused.
    GetDlgItem(IDC_APPLY)->EnableWindow(FALSE);
  }
  void OnNameChange() { ++m_nameChanges; }
  void OnUnitsChange() { ++m_unitChanges; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFindDlg, CDialog)
  ON_BN_CLICKED(IDC_APPLY, &CTestFindDlg::OnApply)
  ON_EN_CHANGE(IDC_NAME, &CTestFindDlg::OnNameChange)
  ON_CBN_SELCHANGE(IDC_UNITS, &CTestFindDlg::OnUnitsChange)
END_MESSAGE_MAP()

class CTestPage : public CPropertyPage {
 public:
  CTestPage(UINT id, int editId) : CPropertyPage(id), m_editId(editId) {}
  int m_okCalls = 0;
  int m_cancelCalls = 0;
  int m_activations = 0;
  CString m_text;
  int m_check = 0;
  // Exchanges just the control that the page's template has, since naming an absent control makes
  // the exchange fail.
  void DoDataExchange(CDataExchange* pDX) override {
    if (m_editId == 2001) DDX_Text(pDX, 2001, m_text);
    if (m_editId == 2002) DDX_Check(pDX, 2002, m_check);
  }
  BOOL OnSetActive() override {
    ++m_activations;
    return CPropertyPage::OnSetActive();
  }
  // Counts without calling the base, so page data that reaches the members was not read here.
  void OnOK() override { ++m_okCalls; }
  void OnCancel() override { ++m_cancelCalls; }

 private:
  int m_editId;
};

namespace halvory::test {
namespace {

using halvory::platform::DialogScript;
using halvory::platform::ScopedUserAgent;
using halvory::platform::ScriptedUserAgent;
using halvory::platform::UserAgentEvent;

// The order of the members matters: scope refers to agent, so agent must be constructed before it
// and destroyed after it.
class DialogTest : public ::testing::Test {
 protected:
  CurrentResources resources{kResources};
  ScriptedUserAgent agent;
  ScopedUserAgent scope{agent};
};

TEST_F(DialogTest, ScriptedAgentFillsFieldsPressesButtonsAndOks) {
  std::size_t windowsBefore = halvory::platform::LiveWindowCount();
  CTestFindDlg dlg;
  agent.ExpectDialog(DialogScript(CTestFindDlg::IDD)
                         .SetText(IDC_NAME, "Round edge")
                         .SetText(IDC_COUNT, "12")
                         .Check(IDC_SHARP)
                         .Click(IDC_MODE_C)
                         .Select(IDC_UNITS, 2)
                         .Click(IDC_APPLY)
                         .Click(IDC_APPLY)  // disabled by the first click: refused
                         .Click(IDOK));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_initCalls, 1);
  EXPECT_EQ(dlg.m_name, "Round edge");
  EXPECT_EQ(dlg.m_count, 12);
  EXPECT_EQ(dlg.m_sharp, 1);
  // Radio values count from 0 within the group, so C, the third button, is 2.
  EXPECT_EQ(dlg.m_mode, 2);
  EXPECT_EQ(dlg.m_units, 2);
  EXPECT_EQ(dlg.m_applyClicks, 1);
  EXPECT_GE(dlg.m_nameChanges, 1);
  // Exactly one, from the script's Select: the SetCurSel in OnInitDialog sends no change
  // notification.
  EXPECT_EQ(dlg.m_unitChanges, 1);
  // The refused second click on Apply is reported, yet the script goes on and its OK still closes
  // the dialog.
  ASSERT_EQ(agent.Problems().size(), 1u);
  EXPECT_NE(agent.Problems()[0].find("click control 1004"), std::string::npos);

  ASSERT_EQ(agent.Events().size(), 1u);
  EXPECT_EQ(agent.Events()[0].kind, UserAgentEvent::Kind::Dialog);
  EXPECT_EQ(agent.Events()[0].text, "Find fillets");
  EXPECT_EQ(agent.Events()[0].answer, IDOK);

  // The window is gone, the members stay.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_unitsCtl.m_hWnd, nullptr);
  EXPECT_EQ(dlg.GetDlgItem(IDC_NAME), nullptr);
  EXPECT_EQ(halvory::platform::LiveWindowCount(), windowsBefore);
}

TEST_F(DialogTest, TemplateEntriesFillComboAndListBoxesEveryTimeTheWindowIsBuilt) {
  struct EntryDlg : CDialog {
    EntryDlg() : CDialog(203) {}
    int m_type = 2;
    void DoDataExchange(CDataExchange* pDX) override { DDX_CBIndex(pDX, 1005, m_type); }
  } dlg;
  std::vector<std::string> seen;
  // Writes down what one window shows: the entries of the combo box, those of the list box, the
  // entry count of the empty combo box and, after the colon, the selection. The first run gives
  // "Any type|Angle distance|Vertex|a|b|0:2", with the list box sorted and m_type = 2 selected.
  // The selection is read before the deletion below can disturb it.
  auto texts = [&](CDialog& d) {
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(1005));
    auto* list = static_cast<CListBox*>(d.GetDlgItem(1006));
    auto* empty = static_cast<CComboBox*>(d.GetDlgItem(1007));
    std::string all;
    for (int i = 0; i < combo->GetCount(); ++i) {
      CString t;
      combo->GetLBText(i, t);
      all += t.str() + "|";
    }
    for (int i = 0; i < list->GetCount(); ++i) {
      CString t;
      list->GetText(i, t);
      all += t.str() + "|";
    }
    seen.push_back(all + std::to_string(empty->GetCount()) + ":" + std::to_string(combo->GetCurSel()));
    // The code may change the entries of one run; the next window starts from the template.
    combo->DeleteString(0);
  };
  // With "Any type" deleted by the step before, index 0 is now "Angle distance"; OK stores 0 in
  // m_type.
  agent.ExpectDialog(DialogScript(203).Do(texts).Select(1005, 0).Click(IDOK));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_type, 0);
  agent.ExpectDialog(DialogScript(203).Do(texts).Click(IDCANCEL));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The second window has all three entries again, and its selection is the 0 stored by the first
  // run.
  EXPECT_EQ(seen, (std::vector<std::string>{"Any type|Angle distance|Vertex|a|b|0:2", "Any type|Angle distance|Vertex|a|b|0:0"}));
  EXPECT_TRUE(agent.Problems().empty());
}

TEST_F(DialogTest, ReopenedDialogShowsItsMembersAndCancelKeepsThem) {
  CTestFindDlg dlg;
  dlg.m_name = "Chamfer";
  dlg.m_mode = 1;
  CString seenName;
  // Neither checked (1) nor unchecked (0), so a step that never ran is noticed.
  int seenB = -1;
  // Names no template id, so the script is not tied to one dialog.
  agent.ExpectDialog(DialogScript()
                         .Do([&](CDialog& d) {
                           d.GetDlgItemText(IDC_NAME, seenName);
                           seenB = int(d.IsDlgButtonChecked(IDC_MODE_B));
                         })
                         .SetText(IDC_NAME, "changed")
                         .Click(IDCANCEL));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(seenName, "Chamfer");
  EXPECT_EQ(seenB, 1);
  EXPECT_EQ(dlg.m_name, "Chamfer");  // cancel does not read the controls

  agent.ExpectDialog(DialogScript().Click(IDOK));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // OnInitDialog runs once per window, and the same object has now opened two.
  EXPECT_EQ(dlg.m_initCalls, 2);
  EXPECT_TRUE(agent.Problems().empty());
}

TEST_F(DialogTest, InvalidNumberKeepsTheDialogOpenWithAMessage) {
  CTestFindDlg dlg;
  // The first OK fails on "twelve", which brings up the message box answered by the next line. The
  // dialog stays open, the script continues with "7", and the second OK succeeds.
  agent.ExpectDialog(DialogScript().SetText(IDC_COUNT, "twelve").Click(IDOK).SetText(IDC_COUNT, "7").Click(IDOK));
  agent.ExpectMessageBox(IDOK, "integer");
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_count, 7);
  EXPECT_EQ(agent.MessageBoxTexts(), std::vector<std::string>{"Please enter an integer."});
  EXPECT_TRUE(agent.Problems().empty());
  // Nothing is left over: both the dialog script and the expected message box were used.
  EXPECT_EQ(agent.Pending(), 0u);
}

TEST_F(DialogTest, UnscriptedDialogIsCancelledAndReported) {
  CTestFindDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(agent.Problems().size(), 1u);
  EXPECT_NE(agent.Problems()[0].find("unexpected dialog 200"), std::string::npos);

  // A script for another template does not fit either.
  agent.ExpectDialog(DialogScript(999).Click(IDOK));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Problems add up over the test: one from the dialog without a script, one from the script for
  // template 999.
  EXPECT_EQ(agent.Problems().size(), 2u);
}

// A handler's class-library exception ends its message: the sender gets 0 and goes on.
class ThrowingWnd : public CWnd {
 public:
  int calls = 0;

 protected:
  // Counts before throwing, so the failed command is included: 7 throws, 8 returns TRUE, and calls
  // ends at 2.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    ++calls;
    if (wParam == 7) AfxThrowInvalidArgException();
    return TRUE;
  }
};

TEST(WindowProcedure, CatchesAClassLibraryException) {
  ThrowingWnd wnd;
  ASSERT_TRUE(wnd.Create(nullptr, "throws", 0, CRect(0, 0, 10, 10), nullptr, 1));
  // 0 is the answer of a message whose handler threw; the next command, handled normally, gives 1.
  EXPECT_EQ(wnd.SendMessage(WM_COMMAND, 7, 0), 0);
  EXPECT_EQ(wnd.SendMessage(WM_COMMAND, 8, 0), 1);
  EXPECT_EQ(wnd.calls, 2);
  wnd.DestroyWindow();
}

TEST_F(DialogTest, MissingTemplateFailsWithMinusOne) {
  CDialog dlg(4242);
  // -1 is neither IDOK nor IDCANCEL, so a caller can tell a dialog that never opened from one the
  // user closed. The agent is not asked and records no event.
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_NE(halvory::platform::LastResourceError().find("dialog 4242"), std::string::npos);
  EXPECT_TRUE(agent.Events().empty());
}

TEST_F(DialogTest, ExchangeWithAControlTheTemplateLacksFailsWithItsReason) {
  struct CMismatchDlg : CDialog {
    CMismatchDlg() : CDialog(CTestFindDlg::IDD) {}
    CString value;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 4711, value); }
  } dlg;
  agent.ExpectDialog(DialogScript().Click(IDOK));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // OK cannot read the data: the dialog stays, then closes
  EXPECT_NE(halvory::platform::LastResourceError().find("has no control 4711"), std::string::npos);
}

TEST_F(DialogTest, PropertySheetApplyButtonFollowsModifiedPages) {
  struct CModPage : CTestPage {
    CModPage() : CTestPage(301, 2001) {}
    // The page marks itself modified after the base has set it up, so Apply is already enabled
    // when the script's first step looks.
    BOOL OnInitDialog() override {
      CTestPage::OnInitDialog();
      SetModified(TRUE);
      return TRUE;
    }
  } page;
  CPropertySheet sheet("Sheet");
  sheet.AddPage(&page);
  // Each flag starts as the opposite of what is expected, so the test also fails if a step does
  // not run.
  bool enabledBefore = false, enabledAfter = true;
  agent.ExpectDialog(DialogScript()
                         .Do([&](CDialog& d) { enabledBefore = d.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled(); })
                         .Click(ID_APPLY_NOW)
                         .Do([&](CDialog& d) { enabledAfter = d.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled(); })
                         .Click(IDCANCEL));
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(enabledBefore);
  EXPECT_FALSE(enabledAfter);
  EXPECT_EQ(page.m_okCalls, 1);  // Apply ran the page's OnOK
  EXPECT_FALSE(page.IsModified());
}

TEST_F(DialogTest, DefaultAgentOksTheDialog) {
  halvory::platform::DefaultUserAgent defaults;
  // Takes over from the fixture's agent for this test. That one has no script and would cancel, so
  // IDOK shows that the inner agent answered. defaults is declared first because inner refers to
  // it.
  ScopedUserAgent inner(defaults);
  CTestFindDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(defaults.Events().size(), 1u);
  EXPECT_EQ(defaults.Events()[0].answer, IDOK);
}

TEST_F(DialogTest, ModelessDialogPostedMessagesAndDestruction) {
  CTestFindDlg dlg;
  ASSERT_TRUE(dlg.Create(CTestFindDlg::IDD));
  EXPECT_EQ(dlg.m_initCalls, 1);
  // The handle is kept by value, since the control can no longer be reached through the dialog
  // once its window is destroyed.
  HWND item = dlg.GetDlgItem(IDC_NAME)->m_hWnd;
  EXPECT_TRUE(::IsWindow(item));
  // A message posted to a window that dies before the pump is dropped, not delivered.
  EXPECT_TRUE(::PostMessage(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("late")));
  // Destroying the dialog takes its child controls along, while the message to one of them is
  // still queued. The pump then counts 0 messages delivered.
  dlg.DestroyWindow();
  EXPECT_FALSE(::IsWindow(item));
  EXPECT_EQ(halvory::platform::PumpMessages(), 0);
  EXPECT_EQ(CWnd::FromHandle(item), nullptr);
}

TEST_F(DialogTest, PropertySheetBuildsPagesOnActivationAndAppliesOnOk) {
  CTestPage general(301, 2001);
  CTestPage colours(302, 2002);
  // Shares template 301 and edit id 2001 with the first page; its counters show whether a page
  // that was never selected gets built.
  CTestPage never(301, 2001);
  // The cast selects the constructor that takes a string id; 500 is "Options" in kResources.
  CPropertySheet sheet(UINT(500));
  sheet.AddPage(&general);
  sheet.AddPage(&colours);
  sheet.AddPage(&never);
  EXPECT_EQ(sheet.GetTitle(), "Options");
  // Pages count from 0, so SelectPage(1) brings up colours. Control 2002 exists on that page
  // alone, so the page must be selected before Check.
  agent.ExpectDialog(DialogScript()
                         .SetText(2001, "first page")
                         .SelectPage(1)
                         .Check(2002)
                         .Click(IDOK));
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // The message after << is evaluated just when the expectation fails, so Problems()[0] is not
  // read from an empty list.
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems()[0];
  // The text came from a page that was no longer in front when OK was pressed, so leaving a page
  // must not lose its data.
  EXPECT_EQ(general.m_text, "first page");
  EXPECT_EQ(colours.m_check, 1);
  EXPECT_EQ(general.m_okCalls, 1);
  EXPECT_EQ(colours.m_okCalls, 1);
  EXPECT_EQ(never.m_okCalls, 0);  // never shown, never built
  EXPECT_EQ(never.m_activations, 0);
  EXPECT_EQ(general.m_hWnd, nullptr);
  EXPECT_EQ(sheet.m_hWnd, nullptr);

  agent.ExpectDialog(DialogScript().Click(IDCANCEL));
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(colours.m_cancelCalls, 1);  // the last active page is shown again
}

}  // namespace
}  // namespace halvory::test
