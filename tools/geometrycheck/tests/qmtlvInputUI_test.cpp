// The check input dialog driven by the user agent over an open part: what it shows from the
// stored settings, OK refused without any check, the defaults button, the angle edits in
// radians against the degrees stored, and values written on OK only.
#include <cmath>

#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/win/Shell.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/qmtlvInputUI.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace {

using platform::DialogScript;

// The order is shared with kCheckNames and with the checks array of Seen: one index names a check
// in all three. Index 1 is the knife vertex check, which SetUp stores as off.
constexpr int kChecks[] = {qmtlvInputUI::IDC_KNIFE_EDGE,  qmtlvInputUI::IDC_KNIFE_VERTEX,
                           qmtlvInputUI::IDC_SLIVER_FACE, qmtlvInputUI::IDC_SMALL_EDGE,
                           qmtlvInputUI::IDC_SMALL_FACE,  qmtlvInputUI::IDC_DISCONT_FACE,
                           qmtlvInputUI::IDC_DISCONT_EDGE};
const char* const kCheckNames[] = {"CheckKnifeEdge", "CheckKnifeVertex", "CheckSliverFace", "CheckSmallEdge",
                                   "CheckSmallFace", "CheckDiscontFace", "CheckDiscontEdge"};

// What the dialog shows at one moment of its script.
struct Seen {
  // The dialog's controls are gone once DoModal returns, so Look copies what it needs in here
  // while the script runs, and the test compares afterwards.
  bool ended = false;
  int checks[7] = {};
  CString knifeEdgeText, smallEdgeText;
  double knifeEdgeRadians = 0, smallEdgeMetres = 0;
  bool knifeVertexEditEnabled = false, knifeVertexSpinEnabled = false, smallFaceEditEnabled = false;
  CString title;
  bool hasIcon = false;
};

double ValueOf(qmEdit& edit) {
  // TRUE is the saving direction, from the control to the variable. The number arrives in the
  // edit's inner unit, radians or metres, and not in the unit of the text on show.
  CDataExchange dx(edit.GetParent(), TRUE);
  double v = -1;
  edit.ExchangeValue(&dx, &v);
  return v;
}

DialogScript::Custom Look(Seen& seen) {
  // Holds the caller's Seen by reference, so that object must live until the dialog has run. The
  // cast to the dialog class relies on the script being queued for this dialog alone.
  return [&seen](CDialog& d) {
    auto& dlg = static_cast<qmtlvInputUI&>(d);
    seen.ended = dlg.HasEnded();
    for (int i = 0; i < 7; ++i)
      if (auto* box = dynamic_cast<CButton*>(dlg.GetDlgItem(kChecks[i]))) seen.checks[i] = box->GetCheck();
    dlg.m_KnifeEdgeEdit.GetWindowText(seen.knifeEdgeText);
    dlg.m_SmallEdgeEdit.GetWindowText(seen.smallEdgeText);
    seen.knifeEdgeRadians = ValueOf(dlg.m_KnifeEdgeEdit);
    seen.smallEdgeMetres = ValueOf(dlg.m_SmallEdgeEdit);
    seen.knifeVertexEditEnabled = dlg.m_KnifeVertexEdit.IsWindowEnabled();
    seen.knifeVertexSpinEnabled = dlg.m_KnifeVertexSpin.IsWindowEnabled();
    seen.smallFaceEditEnabled = dlg.m_SmallFaceEdit.IsWindowEnabled();
    seen.title = dlg.m_strTitle;
    seen.hasIcon = dlg.GetIcon(FALSE) != nullptr;
  };
}

// Types into an edit and moves on, as the user tabs out of it.
DialogScript::Custom Type(int editId, const char* text) {
  // The text pointer is captured as it is, so callers pass string literals. The focus then goes to
  // a check box, which makes the edit lose it and take over what was typed.
  return [editId, text](CDialog& d) {
    CWnd* edit = d.GetDlgItem(editId);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->UserSetText(text));
    ASSERT_TRUE(d.GetDlgItem(qmtlvInputUI::IDC_DISCONT_EDGE)->UserFocus());
  };
}

class TlvInputUI : public GeometryCheckTest {
 protected:
  // Order matters: the stored values must be in the registry before StartTool, so that the tool's
  // settings begin with them, and a part must be open because the edits show values in its units.
  void SetUp() override {
    GeometryCheckTest::SetUp();
    {
      qmtlvCvSettings stored;
      stored.SetValue("CheckKnifeVertex", 0);
      stored.SetValue("ParamSmallEdge", 0.0025);
      stored.SetValue("ParamKnifeEdge", 10.0);
      stored.SaveToRegistry();
    }
    ASSERT_NE(StartTool(), nullptr);
    ASSERT_NE(OpenSample("bracket.crvprt"), nullptr);
    ASSERT_NE(ActiveWrapper(), nullptr);
    // Borrowed from the tool's application object; the fixture does not own it.
    m_settings = GetTlvApp()->GetSettings();
  }
  INT_PTR Run() {
    // Built before the dialog and destroyed after it, so the tool's resources are current for the
    // dialog's whole life.
    CResHandleScope tool;
    qmtlvInputUI dialog;
    return dialog.DoModal();
  }
  int Flag(const char* name) {
    int v = -1;
    m_settings->GetValue(name, v);
    return v;
  }
  double Value(const char* name) {
    double v = -1;
    m_settings->GetValue(name, v);
    return v;
  }
  qmtlvCvSettings* m_settings = nullptr;
};

TEST_F(TlvInputUI, OpensWithTheStoredSettingsAndFillsTheCheckSelection) {
  Seen seen;
  // The script is queued before Run, because DoModal returns only once the script has closed the
  // dialog.
  m_agent.ExpectDialog(DialogScript(qmtlvInputUI::IDD).Do(Look(seen)).Click(IDCANCEL));
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
  EXPECT_EQ(seen.title, "Geometry Check Settings");
  EXPECT_TRUE(seen.hasIcon);
  const int expected[7] = {1, 0, 1, 1, 1, 1, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(seen.checks[i], expected[i]) << kCheckNames[i];
  // The edit holds radians and shows them in the part's angle unit.
  EXPECT_NEAR(seen.knifeEdgeRadians, 10.0 * M_PI / 180.0, 1e-12);
  // rfind from position 0 tests the beginning of the text only, so decimals or a unit after the
  // number do not matter. The stored 0.0025 metres must likewise begin with 2.5, in millimetres.
  EXPECT_EQ(seen.knifeEdgeText.str().rfind("10", 0), 0u) << seen.knifeEdgeText.str();
  EXPECT_NEAR(seen.smallEdgeMetres, 0.0025, 1e-15);
  EXPECT_EQ(seen.smallEdgeText.str().rfind("2.5", 0), 0u) << seen.smallEdgeText.str();
  EXPECT_FALSE(seen.knifeVertexEditEnabled) << "its check is off";
  EXPECT_FALSE(seen.knifeVertexSpinEnabled);
  EXPECT_TRUE(seen.smallFaceEditEnabled);
  // The selection is the switches alone, whatever the group switches say.
  const TlvCheckSelection& record = *GetTlvApp()->GetCheckSelection();
  // The dialog was cancelled, and the selection is filled all the same. It holds the stored units,
  // metres and degrees, without the change to radians the edits make.
  EXPECT_EQ(record.knifeVertexOn, 0);
  EXPECT_EQ(record.knifeEdgeOn, 1);
  EXPECT_EQ(record.shortEdgeThreshold, 0.0025);
  EXPECT_EQ(record.knifeEdgeAngle, 10.0);
  // The discontinuity checks have no threshold; -1 fills their value fields.
  EXPECT_EQ(record.discontinuousEdgeValue, -1.0);
  EXPECT_EQ(record.discontinuousFaceValue, -1.0);
}

TEST_F(TlvInputUI, OkWithEveryCheckClearedStaysOpenAndChangesNothing) {
  DialogScript script(qmtlvInputUI::IDD);
  for (int id : kChecks) script.Check(id, 0);
  Seen afterOk;
  script.Click(IDOK).Do(Look(afterOk)).Click(IDCANCEL);
  m_agent.ExpectDialog(std::move(script));
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
  // OK was pressed with nothing checked, so the dialog must still be running and the later Cancel
  // is what ends it.
  EXPECT_FALSE(afterOk.ended);
  EXPECT_FALSE(afterOk.knifeVertexEditEnabled);
  EXPECT_FALSE(afterOk.smallFaceEditEnabled) << "a cleared row disables its edit";
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Flag(kCheckNames[i]), i == 1 ? 0 : 1) << kCheckNames[i];
}

TEST_F(TlvInputUI, DefaultsReachTheSettingsOnlyWithOk) {
  Seen afterDefaults;
  m_agent.ExpectDialog(
      DialogScript(qmtlvInputUI::IDD).Click(qmtlvInputUI::IDC_DEFAULTS).Do(Look(afterDefaults)).Click(IDCANCEL));
  EXPECT_EQ(Run(), IDCANCEL);
  // The button changes the controls alone: the knife vertex row comes on with its edit and spin
  // button, and the angle reads 5 degrees, about 0.0873 radians.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(afterDefaults.checks[i], 1) << kCheckNames[i];
  EXPECT_TRUE(afterDefaults.knifeVertexEditEnabled);
  EXPECT_TRUE(afterDefaults.knifeVertexSpinEnabled);
  EXPECT_NEAR(afterDefaults.knifeEdgeRadians, 5.0 * M_PI / 180.0, 1e-12);
  EXPECT_NEAR(afterDefaults.smallEdgeMetres, 0.0001, 1e-15);
  // Cancelled: nothing stored.
  EXPECT_EQ(Flag("CheckKnifeVertex"), 0);
  EXPECT_EQ(Value("ParamSmallEdge"), 0.0025);
  EXPECT_EQ(Value("ParamKnifeEdge"), 10.0);

  m_agent.ExpectDialog(DialogScript(qmtlvInputUI::IDD).Click(qmtlvInputUI::IDC_DEFAULTS).Click(IDOK));
  EXPECT_EQ(Run(), IDOK);
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
  EXPECT_EQ(Flag("CheckKnifeVertex"), 1);
  EXPECT_NEAR(Value("ParamSmallEdge"), 0.0001, 1e-15);
  // A tolerance is needed because the angle goes from degrees to radians and back on its way
  // through the edit.
  EXPECT_NEAR(Value("ParamKnifeEdge"), 5.0, 1e-9);
  EXPECT_EQ(GetTlvApp()->GetCheckSelection()->knifeVertexOn, 1);
}

TEST_F(TlvInputUI, TypedValuesAreStoredInMetresAndDegreesOnOk) {
  // The part's units: millimetres and degrees.
  struct Case {
    // Typed lengths are divided by 1000: 0.5 gives 0.0005. The small face value is treated as a
    // length as well, so 0.01 gives 0.00001 and is not divided by a million.
    int edit;
    const char* typed;
    const char* name;
    double stored;
  } cases[] = {
      {qmtlvInputUI::IDC_KNIFE_EDGE_VALUE, "20", "ParamKnifeEdge", 20.0},
      {qmtlvInputUI::IDC_SMALL_EDGE_VALUE, "0.5", "ParamSmallEdge", 0.0005},
      {qmtlvInputUI::IDC_SLIVER_FACE_VALUE, "3", "ParamSliverFace", 0.003},
      {qmtlvInputUI::IDC_SMALL_FACE_VALUE, "0.01", "ParamSmallFace", 0.00001},
  };
  DialogScript script(qmtlvInputUI::IDD);
  // The knife vertex row is off: switched on first so that its edit takes text.
  script.Check(qmtlvInputUI::IDC_KNIFE_VERTEX, 1).Do(Type(qmtlvInputUI::IDC_KNIFE_VERTEX_VALUE, "45"));
  for (const Case& c : cases) script.Do(Type(c.edit, c.typed));
  script.Click(IDOK);
  m_agent.ExpectDialog(std::move(script));
  EXPECT_EQ(Run(), IDOK);
  EXPECT_TRUE(m_agent.Problems().empty()) << m_agent.Problems().front();
  EXPECT_EQ(Flag("CheckKnifeVertex"), 1);
  EXPECT_NEAR(Value("ParamKnifeVertex"), 45.0, 1e-9);
  // The tolerance is scaled to the value, since a fixed 1e-9 would be loose for a threshold of
  // 0.00001.
  for (const Case& c : cases) EXPECT_NEAR(Value(c.name), c.stored, c.stored * 1e-9) << c.name;
  const TlvCheckSelection& record = *GetTlvApp()->GetCheckSelection();
  EXPECT_NEAR(record.knifeVertexAngle, 45.0, 1e-9);
  EXPECT_NEAR(record.shortEdgeThreshold, 0.0005, 1e-15);
}

TEST_F(TlvInputUI, HelpShowsTheSettingsTopic) {
  platform::ClearHelpRequests();
  // No loader takes the request here: the topic is opened by the tool's own help call.
  CHelpDispatcher::SetCorvanePtr(m_app.Get());
  // Sets up the dispatcher with the host and a cookie so that the Help button has something to
  // call; ReleaseInstance below takes this down again before the requests are examined.
  CHelpDispatcher::SetAddinCookie(1);
  m_agent.ExpectDialog(DialogScript(qmtlvInputUI::IDD).Click(IDHELP).Click(IDCANCEL));
  Run();
  CHelpDispatcher::ReleaseInstance();
  const std::vector<platform::HelpRequest> requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.back().context, qmtlvInputUI::kHelpTopic);
  EXPECT_NE(requests.back().file.find("Tolvane.chm"), std::string::npos) << requests.back().file;
}

}  // namespace
}  // namespace halvory::test
