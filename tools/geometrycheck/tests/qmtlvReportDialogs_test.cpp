// The report name dialog of the geometry check and the report options it opens: the views
// button follows the radio choice, OK stores the three report values in the registry, Cancel
// stores nothing, the view picker's answer is kept only at its OK, and both dialogs show the
// tool's help topics.
#include <functional>
#include <optional>

#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "platform/win/Shell.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/qmtlvReportNameDlg.h"
#include "tools/geometrycheck/qmtlvReportOptions.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"
#include "ui/CAddViewInRep.h"

namespace halvory::test {
namespace {

using platform::DialogScript;

constexpr const char* kCommonSettings = "Software\\Corvane\\CORVANE 2020\\Halvory\\CommonSettings";

class TlvReportDialogs : public GeometryCheckTest {
 protected:
  void Start() {
    m_tool = StartTool();
    ASSERT_NE(m_tool, nullptr);
    m_part = OpenSample("bracket.crvprt");
    m_doc = ActiveWrapper();
    ASSERT_NE(m_doc, nullptr);
  }
  // The report values as the registry holds them now.
  struct Stored {
    int additional = -7;
    CString ids = "unread";
    CString named = "unread";
  };
  Stored Registry() {
    qmtlvCvReportSettings fresh;
    fresh.LoadFromRegistry();
    Stored s;
    fresh.GetValue("bAdditionalViewsOpt", s.additional);
    fresh.GetValue("ViewIDList", s.ids);
    fresh.GetValue("UserDefinedViewList", s.named);
    return s;
  }
  void Store(int additional, const CString& ids) {
    m_tool->GetReportSettings()->SetValue("bAdditionalViewsOpt", additional);
    m_tool->GetReportSettings()->SetValue("ViewIDList", ids);
    m_tool->GetReportSettings()->SaveToRegistry();
  }
  void NameView(const char* name) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR text = SysAllocString(name);
    m_part->NameView(text, &ok);
    SysFreeString(text);
    ASSERT_EQ(ok, VARIANT_TRUE) << name;
  }
  // Runs the options dialog (and the view picker it may open) as the name dialog's options
  // button does, then cancels the name dialog.
  void RunOptionsFromNameDialog(DialogScript options, std::optional<DialogScript> picker = {}) {
    m_agent.ExpectDialog(DialogScript(317).Click(CReportNameDlg::IDC_OPTIONS).Click(IDCANCEL));
    m_agent.ExpectDialog(std::move(options));
    if (picker) m_agent.ExpectDialog(std::move(*picker));
    CResHandleScope resources;
    qmtlvReportNameDlg dlg(m_doc, kCommonSettings, 1);
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
    for (const std::string& p : m_agent.Problems()) ADD_FAILURE() << p;
    EXPECT_EQ(m_agent.Pending(), 0u);
  }
  static DialogScript::Custom ChooseViews(std::vector<std::string> names) {
    return [names](CDialog& d) {
      CListCtrl& list = static_cast<CAddViewInRep&>(d).m_availableList;
      for (int i = 0; i < list.GetItemCount(); ++i) {
        bool wanted = false;
        for (const auto& n : names) wanted = wanted || list.GetItemText(i, 0) == n.c_str();
        list.SetItemState(i, wanted ? LVIS_SELECTED : 0, LVIS_SELECTED);
      }
    };
  }
  static DialogScript::Custom ExpectViewsButton(bool enabled, int line) {
    return [enabled, line](CDialog& d) {
      CWnd* button = d.GetDlgItem(qmtlvReportOptions::IDC_ADD_VIEWS);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(bool(button->IsWindowEnabled()), enabled) << "line " << line;
    };
  }
  static DialogScript::Custom ExpectRadio(int index, int line) {
    return [index, line](CDialog& d) {
      int checked = -1;
      for (int i = 0; i < 2; ++i)
        if (d.IsDlgButtonChecked(qmtlvReportOptions::IDC_NO_ADDITIONAL_VIEWS + i)) checked = i;
      EXPECT_EQ(checked, index) << "line " << line;
    };
  }

  qmtlvCvApp* m_tool = nullptr;
  host::HostDocument* m_part = nullptr;
  qmtlvCvDoc* m_doc = nullptr;
};

TEST_F(TlvReportDialogs, TheViewsButtonFollowsTheChoiceAndResetGoesBackToTheFirstOption) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Store(0, "3,");
  const Stored before = Registry();
  RunOptionsFromNameDialog(DialogScript(qmtlvReportOptions::IDD)
                               .Do(ExpectViewsButton(false, __LINE__))
                               .Do(ExpectRadio(0, __LINE__))
                               .Click(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS)
                               .Do(ExpectViewsButton(true, __LINE__))
                               .Do(ExpectRadio(1, __LINE__))
                               .Click(qmtlvReportOptions::IDC_RESET)
                               .Do(ExpectViewsButton(false, __LINE__))
                               .Do(ExpectRadio(0, __LINE__))
                               .Click(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS)
                               .Click(qmtlvReportOptions::IDC_NO_ADDITIONAL_VIEWS)
                               .Do(ExpectViewsButton(false, __LINE__))
                               .Click(IDCANCEL));
  // Cancel writes nothing.
  const Stored after = Registry();
  EXPECT_EQ(after.additional, before.additional);
  EXPECT_EQ(after.ids, before.ids);
  EXPECT_EQ(after.named, before.named);
}

TEST_F(TlvReportDialogs, AStoredSecondOptionOpensWithTheViewsButtonEnabled) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Store(1, "");
  RunOptionsFromNameDialog(DialogScript(qmtlvReportOptions::IDD)
                               .Do(ExpectViewsButton(true, __LINE__))
                               .Do(ExpectRadio(1, __LINE__))
                               .Click(IDCANCEL));
}

// OK stores the radio index, the picker's standard views and the part's report views, each
// name followed by "@" (none: an empty text), and saves them to the registry.
TEST_F(TlvReportDialogs, OkStoresTheChoiceTheStandardViewsAndTheReportViews) {
  ASSERT_NO_FATAL_FAILURE(Start());
  NameView("Top side");
  NameView("Detail A");
  struct Case {
    std::vector<CString> reportViews;
    const char* named;
  };
  for (const Case& c : {Case{{"Top side", "Detail A"}, "Top side@Detail A@"}, Case{{}, ""}}) {
    Store(0, "");
    m_doc->SetReportViews(c.reportViews);
    RunOptionsFromNameDialog(DialogScript(qmtlvReportOptions::IDD)
                                 .Click(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS)
                                 .Click(qmtlvReportOptions::IDC_ADD_VIEWS)
                                 .Click(IDOK),
                             DialogScript(CAddViewInRep::IDD)
                                 .Do(ChooseViews({"Front", "Top"}))
                                 .Click(CAddViewInRep::IDC_ADD)
                                 .Click(IDOK));
    const Stored s = Registry();
    EXPECT_EQ(s.additional, 1);
    EXPECT_EQ(s.ids, "2,7,");  // the host's ids of Front and Top
    EXPECT_EQ(s.named, c.named);
    // The in-memory settings the report reads agree with the registry.
    CString named;
    m_tool->GetReportSettings()->GetValue("UserDefinedViewList", named);
    EXPECT_EQ(named, c.named);
  }
}

// A cancelled picker leaves the view list as it was; the options' OK then stores that list.
TEST_F(TlvReportDialogs, ACancelledPickerKeepsTheViewList) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Store(1, "3,");
  RunOptionsFromNameDialog(DialogScript(qmtlvReportOptions::IDD)
                               .Click(qmtlvReportOptions::IDC_ADD_VIEWS)
                               .Click(IDOK),
                           DialogScript(CAddViewInRep::IDD)
                               .Do(ChooseViews({"Front"}))
                               .Click(CAddViewInRep::IDC_ADD)
                               .Click(IDCANCEL));
  const Stored s = Registry();
  EXPECT_EQ(s.additional, 1);
  EXPECT_EQ(s.ids, "3,");
}

// Help of the name dialog is topic 1033, of the options 1073 (button and F1), in the tool's
// help file.
TEST_F(TlvReportDialogs, HelpTopicsOfBothDialogs) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CHelpDispatcher::SetCorvanePtr(m_app.Get());
  CHelpDispatcher::SetAddinCookie(1);
  platform::ClearHelpRequests();
  RunOptionsFromNameDialog(DialogScript(qmtlvReportOptions::IDD)
                               .Click(IDHELP)
                               .Do([](CDialog& d) {
                                 HELPINFO info{};
                                 d.SendMessage(WM_HELP, 0, LPARAM(&info));
                               })
                               .Click(IDCANCEL));
  m_agent.ExpectDialog(DialogScript(317).Click(IDHELP).Click(IDCANCEL));
  {
    CResHandleScope resources;
    qmtlvReportNameDlg name(m_doc, kCommonSettings, 1);
    ASSERT_EQ(name.DoModal(), IDCANCEL);
  }
  const std::vector<platform::HelpRequest> requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 3u);
  const std::string file = std::string(HALVORY_BINARY_DIR) + "/halvory/lang/english/Tolvane.chm";
  const unsigned long topics[] = {1073, 1073, 1033};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].context, topics[i]) << i;
    EXPECT_EQ(requests[i].file, file) << i;
  }
}

}  // namespace
}  // namespace halvory::test
