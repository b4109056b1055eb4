// The tolerance page in a sheet of its own and in a tab of another dialog: the stored
// tolerances shown at eight decimals, typed values checked against their ranges, the defaults,
// OK writing the tool's settings in memory, help.
#include <cmath>
#include <functional>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/nvtTolerancePage.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "controls/qmBaseUnit.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CPropertySheet.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Shell.h"
#include "ui/tests/OptionsSheetTestSupport.h"

namespace halvory::test {
namespace {

using platform::DialogScript;

class TolerancePageTest : public NuvantaTest {
 protected:
  void SetUp() override {
    NuvantaTest::SetUp();
    ASSERT_TRUE(StartTool());
  }
  CSettingsKey& Key() { return *m_pTheApp->GetAppSettings(); }
  double Stored(const char* name) {
    double value = -1;
    Key().GetValue(name, value);
    return value;
  }
  // A modal sheet holding only the page: `action` inside it, then `button`.
  void RunPage(const std::function<void(CPropertySheet&, nvtTolerancePage&)>& action, int button = IDOK,
               const std::function<void(platform::ScriptedUserAgent&)>& more = nullptr) {
    platform::ScriptedUserAgent used;
    nvtTolerancePage page;
    used.ExpectDialog(DialogScript().Do([&](CDialog& d) { action(static_cast<CPropertySheet&>(d), page); }).Click(button));
    if (more) more(used);
    platform::ScopedUserAgent scope(used);
    CResHandleScope resources(m_pTheApp->GetResourceHandle());
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    EXPECT_EQ(sheet.DoModal(), button) << platform::LastResourceError();
    for (const std::string& p : used.Problems()) ADD_FAILURE() << p;
  }
  static CString Text(CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return t;
  }
};

// The page shows the stored values in the application's units with eight decimals (the
// application's unit options themselves are changed) and OK writes the members back.
TEST_F(TolerancePageTest, ShowsTheStoredTolerancesAtEightDecimals) {
  Key().SetValue(kNvtPosTolerance, 0.0003);
  Key().SetValue(kNvtAngleTolerance, 1e-7);
  qmLengthUnitOpt* lengths = m_pTheApp->GetLengthUnitOpt();
  qmAngleUnitOpt* angles = m_pTheApp->GetAngleUnitOpt();
  lengths->decimalPlaces = 2;
  angles->decimalPlaces = 2;
  RunPage([&](CPropertySheet&, nvtTolerancePage& page) {
    EXPECT_EQ(lengths->decimalPlaces, 8);
    EXPECT_EQ(angles->decimalPlaces, 8);
    EXPECT_DOUBLE_EQ(page.positionTolerance, 0.0003);
    EXPECT_DOUBLE_EQ(page.angleTolerance, 1e-7);
    EXPECT_EQ(Text(page.positionEdit).str(), "0.30000000mm");
    EXPECT_EQ(Text(page.angleEdit).str(), "0.00000573\xC2\xB0");
    // Logarithmic sliders: 3e-4 lies 74.6 % of the way from 1e-8 to 1e-2.
    EXPECT_EQ(page.positionSlider.GetPos(), 74);
    EXPECT_EQ(page.positionSlider.GetBuddy(), &page.positionEdit);
    EXPECT_EQ(page.angleSlider.GetBuddy(), &page.angleEdit);
    EXPECT_FALSE(page.IsModified()) << "showing the stored values changes nothing";
    page.positionTolerance = 0.002;
    page.angleTolerance = 1e-6;
    page.UpdateData(FALSE);
  });
  EXPECT_DOUBLE_EQ(Stored(kNvtPosTolerance), 0.002);
  EXPECT_DOUBLE_EQ(Stored(kNvtAngleTolerance), 1e-6);
  // The class is also made by name.
  CObject* made = RUNTIME_CLASS(nvtTolerancePage)->CreateObject();
  ASSERT_NE(dynamic_cast<nvtTolerancePage*>(made), nullptr);
  EXPECT_EQ(static_cast<nvtTolerancePage*>(made)->positionTolerance, 0.0);
  delete made;
}

// Typed values (millimetres and degrees): the range ends are accepted, values beyond them are
// refused with message 2810 naming the range, and the edit keeps its last valid value.
TEST_F(TolerancePageTest, TypedValuesAreCheckedAgainstTheirRanges) {
  struct Case {
    bool position;
    const char* text;
    bool accepted;
    double value;
  } const cases[] = {
      {true, "0.00001", true, 1e-8},
      {true, "10", true, 0.01},
      {true, "11", false, 0.0001},
      {true, "0.000009", false, 0.0001},
      {false, "0.0001", true, 1.7453292519943296e-06},
      {false, "0.00000001", true, 1.7453292519943295e-10},
      {false, "0.0002", false, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Key().SetValue(kNvtPosTolerance, 0.0001);
    Key().SetValue(kNvtAngleTolerance, 1e-9);
    RunPage(
        [&](CPropertySheet&, nvtTolerancePage& page) {
          qmEdit& edit = c.position ? static_cast<qmEdit&>(page.positionEdit) : page.angleEdit;
          qmEdit& other = c.position ? static_cast<qmEdit&>(page.angleEdit) : page.positionEdit;
          ASSERT_TRUE(edit.UserFocus());
          ASSERT_TRUE(edit.UserSetText(c.text));
          ASSERT_TRUE(other.UserFocus());
          EXPECT_TRUE(page.IsModified());
        },
        IDOK,
        [&](platform::ScriptedUserAgent& agent) {
          if (!c.accepted) agent.ExpectMessageBox(IDOK, c.position ? "0.00001000mm and 10mm" : "0.00000001\xC2\xB0 and 0.00010000\xC2\xB0");
        });
    const double stored = Stored(c.position ? kNvtPosTolerance : kNvtAngleTolerance);
    EXPECT_NEAR(stored, c.value, c.value * 1e-9);
  }
  // A refused text still in the edit when OK is pressed keeps the sheet open and stores nothing.
  Key().SetValue(kNvtPosTolerance, 0.0001);
  RunPage(
      [&](CPropertySheet& sheet, nvtTolerancePage& page) {
        ASSERT_TRUE(page.positionEdit.UserSetText("11"));
        sheet.PressButton(IDOK);
        EXPECT_FALSE(sheet.HasEnded()) << "the sheet stays open";
      },
      IDCANCEL, [](platform::ScriptedUserAgent& agent) { agent.ExpectMessageBox(IDOK, LoadToolString(2810).Left(8).str()); });
  EXPECT_DOUBLE_EQ(Stored(kNvtPosTolerance), 0.0001);
}

// Defaults give 0.0001 and 1e-9 and mark the page modified; hosted in the tab of another dialog
// a change enables that dialog's Apply button as well; Cancel stores nothing.
TEST_F(TolerancePageTest, DefaultsAndTheApplyButtonOfAHostingDialog) {
  Key().SetValue(kNvtPosTolerance, 0.005);
  Key().SetValue(kNvtAngleTolerance, 1e-6);
  RunPage(
      [&](CPropertySheet&, nvtTolerancePage& page) {
        ASSERT_TRUE(page.GetDlgItem(nvtTolerancePage::IDC_DEFAULTS)->UserClick());
        EXPECT_DOUBLE_EQ(page.positionTolerance, 0.0001);
        EXPECT_DOUBLE_EQ(page.angleTolerance, 1e-9);
        EXPECT_EQ(Text(page.positionEdit).str(), "0.10000000mm");
        EXPECT_TRUE(page.IsModified());
      },
      IDCANCEL);
  EXPECT_DOUBLE_EQ(Stored(kNvtPosTolerance), 0.005);

  CDialog outer;
  ASSERT_TRUE(CreateSheetHost(outer));
  CWnd* tab = outer.GetDlgItem(AFX_IDC_TAB_CONTROL);
  nvtTolerancePage page;
  CResHandleScope resources(m_pTheApp->GetResourceHandle());
  CPropertySheet sheet("Tolerances");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(tab, WS_CHILD)) << platform::LastResourceError();
  outer.ShowWindow(SW_SHOW);
  sheet.ShowWindow(SW_SHOW);
  EXPECT_FALSE(outer.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
  ASSERT_TRUE(page.angleEdit.UserSetText("0.00005"));
  EXPECT_TRUE(outer.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled()) << "a change enables the dialog's Apply";
  sheet.DestroyWindow();
  outer.DestroyWindow();
}

// Help (button 9 and F1) opens the tool's help file at context 1010.
TEST_F(TolerancePageTest, HelpOpensTheToolsTopic) {
  std::vector<platform::HelpRequest> requests;
  RunPage(
      [&](CPropertySheet&, nvtTolerancePage& page) {
        platform::ClearHelpRequests();
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), 0);
        page.SendMessage(WM_HELP, 0, 0);
        requests = platform::HelpRequests();
      },
      IDCANCEL);
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.context, 1010u);
    EXPECT_EQ(r.command, unsigned(HH_HELP_CONTEXT));
    EXPECT_EQ(r.file, GetNuvantaHelpFilePath().str());
  }
}

}  // namespace
}  // namespace halvory::test
