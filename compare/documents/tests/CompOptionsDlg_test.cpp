// The options dialog on the control's own templates and texts with the feature and geometry
// compare tools started: the report-name dialog's start on the feature compare options' second
// page, the tab switch, the length unit list against the stored codes, Defaults and OK through
// all three sheets, Cancel storing nothing, and the tolerance edits' ranges.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "compare/documents/CompOptionsDlg.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxReportNameDlg.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "compare/features/qmOptSheet.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/mfc/UserAgent.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

using platform::DialogScript;

class PrxOptionsTest : public DocumentCompareAppTest {
 protected:
  void SetUp() override {
    m_bControlLanguage = true;
    DocumentCompareAppTest::SetUp();
    StartApp();
    StartCompareTools();
    ASSERT_NE(Common(), nullptr);
    ASSERT_NE(Body(), nullptr);
  }
  static CSettingsKey* Common() { return qmsrvCvAPI::GetsrvCommonSettingsKey(); }
  static CSettingsKey* Body() { return qmnvtCvAPI::GetCBodyDiffSettings(); }
  static int CommonInt(const char* name) {
    int value = -99;
    Common()->GetValue(name, value);
    return value;
  }
  static double BodyDouble(const char* name) {
    double value = -1;
    qmnvtCvAPI::GetValue(name, value, Body());
    return value;
  }
  // The dialog run modally from `tab`: `action` inside it, then `button`; DoModal's result.
  // `message`, when given, is a part of the one message box expected after the dialog's steps.
  INT_PTR Run(int tab, const std::function<void(CompOptionsDlg&)>& action, int button, const char* message = nullptr) {
    platform::ScriptedUserAgent used;
    used.ExpectDialog(DialogScript().Do([&](CDialog& d) { action(static_cast<CompOptionsDlg&>(d)); }).Click(button));
    if (message) used.ExpectMessageBox(IDOK, message);
    platform::ScopedUserAgent scope(used);
    CResHandleScope resources;
    CompOptionsDlg dialog;
    dialog.m_nStartTab = tab;
    dialog.m_nRememberedTab = tab;
    const INT_PTR result = dialog.DoModal();
    for (const std::string& p : used.Problems()) ADD_FAILURE() << p;
    EXPECT_EQ(used.Pending(), 0u);
    return result;
  }
  static bool Shown(CWnd* window) { return window && (window->GetStyle() & WS_VISIBLE) != 0; }
  static std::string Text(int id) {
    CResHandleScope resources;
    return LoadResString(id).str();
  }
};

// The report-name dialog opens the options on the feature compare tab's second page and shows
// neither of the other sheets; a tab change shows its sheet alone; the tabs carry strings 10, 6
// and 7 with images 0 to 2, and each sheet sits in the tab control's page area.
TEST_F(PrxOptionsTest, TheReportNameDialogStartsOnTheFeatureOptions) {
  platform::ScriptedUserAgent used;
  used.ExpectDialog(DialogScript()
                        .Do([&](CDialog& d) {
                          auto& dialog = static_cast<CompOptionsDlg&>(d);
                          ASSERT_NE(dialog.m_pFeatureSheet, nullptr);
                          ASSERT_NE(dialog.m_pGeometrySheet, nullptr);
                          EXPECT_EQ(dialog.m_tabs.GetCurSel(), 1);
                          EXPECT_TRUE(Shown(dialog.m_pFeatureSheet));
                          EXPECT_EQ(dialog.m_pFeatureSheet->GetActiveIndex(), 1);
                          // Held by this dialog, the feature compare colour page still lists its
                          // entries with that tool's own texts.
                          auto* colours = static_cast<CListBox*>(static_cast<qmOptSheet*>(dialog.m_pFeatureSheet)
                                                                     ->m_colourPage.GetDlgItem(qmColourOptionsPage::IDC_COLOURS));
                          ASSERT_NE(colours, nullptr);
                          ASSERT_EQ(colours->GetCount(), 2);
                          for (int entry = 0; entry < 2; ++entry) {
                            CString label;
                            colours->GetText(entry, label);
                            EXPECT_FALSE(label.IsEmpty()) << "colour entry " << entry;
                          }
                          EXPECT_FALSE(Shown(&dialog.m_ownSheet));
                          EXPECT_FALSE(Shown(dialog.m_pGeometrySheet));
                          ASSERT_EQ(dialog.m_tabs.GetItemCount(), 3);
                          const int texts[] = {10, 6, 7};
                          for (int tab = 0; tab < 3; ++tab) {
                            EXPECT_EQ(dialog.m_tabs.GetItemText(tab).str(), Text(texts[tab]));
                            TCITEM item{};
                            item.mask = TCIF_IMAGE;
                            ASSERT_TRUE(dialog.m_tabs.GetItem(tab, &item));
                            EXPECT_EQ(item.iImage, tab);
                          }
                          CRect client, first, placed;
                          dialog.m_tabs.GetClientRect(&client);
                          dialog.m_tabs.GetItemRect(0, &first);
                          dialog.m_pGeometrySheet->GetWindowRect(&placed);
                          dialog.m_tabs.ScreenToClient(&placed);
                          EXPECT_EQ(placed.left, client.left + 2);
                          EXPECT_EQ(placed.top, client.top + first.Height() + 4);
                          EXPECT_EQ(placed.Width(), client.Width() - 6);
                          EXPECT_EQ(placed.Height(), client.Height() - first.Height() - 8);
                          struct Step {
                            int tab;
                            CWnd* shown;
                          } const steps[] = {{2, dialog.m_pGeometrySheet}, {0, &dialog.m_ownSheet}, {1, dialog.m_pFeatureSheet}};
                          for (const Step& step : steps) {
                            SCOPED_TRACE(step.tab);
                            EXPECT_TRUE(dialog.m_tabs.UserSelect(step.tab));
                            EXPECT_EQ(dialog.m_nRememberedTab, step.tab);
                            for (int tab = 0; tab < 3; ++tab)
                              EXPECT_EQ(Shown(dialog.SheetOfTab(tab)), dialog.SheetOfTab(tab) == step.shown);
                          }
                        })
                        .Click(IDCANCEL));
  platform::ScopedUserAgent scope(used);
  qmprxReportNameDlg names;
  names.OnOptions();
  for (const std::string& p : used.Problems()) ADD_FAILURE() << p;
}

// A stored length code selects its item (codes the list lacks select item 5), the items carry
// the control's texts, and OK stores the code of the item chosen (item 6, Microinches, is 10);
// the decimal or fraction choice is open only to inches, feet & inches, mils and microinches.
TEST_F(PrxOptionsTest, TheLengthListFollowsTheStoredCodes) {
  struct Case {
    int stored, item, text;
    int chosen, code;
    bool formats;
  } const cases[] = {
      {2, 5, 277, 6, 10, true}, {10, 6, 1083, 7, 9, true}, {6, 0, 1080, 3, 0, false},
      {11, 5, 277, 8, 3, true}, {-1, 5, 277, 1, 7, false}, {5, 10, 280, 10, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Common()->SetValue(kSrvLenUnit, c.stored);
    qmsrvCvAPI::SaveValuesToRegistry(Common());
    Run(0,
        [&](CompOptionsDlg& dialog) {
          qmprxOptGenPg& page = dialog.m_ownSheet.m_generalPage;
          ASSERT_NE(page.GetSafeHwnd(), nullptr);
          ASSERT_EQ(page.m_lengthUnits.GetCount(), 11);
          EXPECT_EQ(page.m_lengthUnits.GetCurSel(), c.item);
          CString text;
          page.m_lengthUnits.GetLBText(c.item, text);
          EXPECT_EQ(text.str(), Text(c.text));
          EXPECT_TRUE(page.m_lengthUnits.UserSelect(c.chosen));
          EXPECT_EQ(page.GetDlgItem(qmprxOptGenPg::IDC_DECIMAL)->IsWindowEnabled(), c.formats);
        },
        IDOK);
    Common()->SetValue(kSrvLenUnit, -7);
    qmsrvCvAPI::RestoreValFromRegistry(Common());
    EXPECT_EQ(CommonInt(kSrvLenUnit), c.code) << "saved to the registry";
  }
}

// Defaults reach all three sheets (the own sheet's units, body check and tolerances, the
// feature compare report views and the geometry compare options) and mark a change with Apply;
// OK stores them; Cancel after the same changes stores nothing.
TEST_F(PrxOptionsTest, DefaultsAndOKStoreWhileCancelKeepsAll) {
  for (const int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    Common()->SetValue(kSrvLenUnit, 3);
    Common()->SetValue(kSrvLenUnitFractDeno, 16);
    Common()->SetValue(kSrvAngUnitSigDigits, 5);
    qmsrvCvAPI::SaveValuesToRegistry(Common());
    qmnvtCvAPI::SetValue(kNvtCheckBody, 0, Body());
    qmnvtCvAPI::SetValue(kNvtPosTolerance, 0.002, Body());
    qmnvtCvAPI::SetValue(kNvtAngleTolerance, 1e-7, Body());
    GetSRVApp()->GetSettingsKey()->SetValue(kSrvNewFeatureColor, COLORREF(0x123456));
    const INT_PTR result = Run(
        2,
        [&](CompOptionsDlg& dialog) {
          qmprxOptSheet& own = dialog.m_ownSheet;
          EXPECT_EQ(own.m_generalPage.m_nDenominator, 16);
          EXPECT_EQ(own.m_generalPage.m_nCheckBody, 0);
          CWnd* apply = dialog.GetDlgItem(CompOptionsDlg::IDC_APPLY);
          ASSERT_NE(apply, nullptr);
          EXPECT_FALSE(apply->IsWindowEnabled());
          EXPECT_TRUE(dialog.GetDlgItem(CompOptionsDlg::IDC_DEFAULTS)->UserClick());
          EXPECT_TRUE(apply->IsWindowEnabled()) << "a change enables Apply";
          EXPECT_EQ(own.GetActiveIndex(), 0) << "the active page stays";
          EXPECT_DOUBLE_EQ(own.m_tolerancePage.positionTolerance, nvtTolerancePage::kDefaultPosition);
          EXPECT_DOUBLE_EQ(own.m_tolerancePage.angleTolerance, nvtTolerancePage::kDefaultAngle);
          EXPECT_EQ(own.m_generalPage.m_nCheckBody, 1);
          EXPECT_TRUE(apply->UserClick());
          EXPECT_FALSE(apply->IsWindowEnabled()) << "Apply only clears itself";
        },
        button);
    EXPECT_EQ(result, button);
    const bool stored = button == IDOK;
    qmsrvCvAPI::RestoreValFromRegistry(Common());
    EXPECT_EQ(CommonInt(kSrvLenUnit), stored ? 0 : 3);
    EXPECT_EQ(CommonInt(kSrvLenUnitFractDeno), stored ? 8 : 16);
    EXPECT_EQ(CommonInt(kSrvAngUnitSigDigits), stored ? 2 : 5);
    int check = -1;
    qmnvtCvAPI::GetValue(kNvtCheckBody, check, Body());
    EXPECT_EQ(check, stored ? 1 : 0);
    EXPECT_DOUBLE_EQ(BodyDouble(kNvtPosTolerance), stored ? 0.0001 : 0.002);
    EXPECT_DOUBLE_EQ(BodyDouble(kNvtAngleTolerance), stored ? 1e-9 : 1e-7);
    COLORREF added = 0;
    GetSRVApp()->GetSettingsKey()->GetValue(kSrvNewFeatureColor, added);
    EXPECT_EQ(added, stored ? COLORREF(0xFF) : COLORREF(0x123456)) << "the feature compare sheet's defaults";
  }
}

// The tolerances are kept within [1e-8, 0.01] m and [1.745e-10, 1.745e-6] rad, both ends
// included; a typed value outside is refused at OK with the range message and not stored.
TEST_F(PrxOptionsTest, TolerancesOutsideTheirRangesAreRefused) {
  qmnvtCvAPI::SetValue(kNvtPosTolerance, 0.0005, Body());
  qmnvtCvAPI::SetValue(kNvtAngleTolerance, 1e-8, Body());
  struct Case {
    bool angle;
    double value;
    bool inside;
  } const cases[] = {
      {false, 1e-8, true},  {false, 0.01, true},  {false, 9.9e-9, false}, {false, 0.0101, false},
      {true, 1.7453292519943295e-10, true}, {true, 1.7453292519943296e-06, true},
      {true, 1.7e-10, false}, {true, 1.8e-6, false},
  };
  Run(0,
      [&](CompOptionsDlg& dialog) {
        nvtTolerancePage& page = dialog.m_ownSheet.m_tolerancePage;
        dialog.m_ownSheet.SetActivePage(&page);
        ASSERT_NE(page.GetSafeHwnd(), nullptr);
        for (const Case& c : cases) {
          SCOPED_TRACE(c.value);
          EXPECT_EQ((c.angle ? page.angleEdit : page.positionEdit).IsInRange(c.value), c.inside);
        }
        // Far above the position range in any length unit.
        page.positionEdit.SetWindowText("1000000");
        page.positionEdit.SetModify(TRUE);
      },
      IDOK, "");
  EXPECT_DOUBLE_EQ(BodyDouble(kNvtPosTolerance), 0.0005);
  EXPECT_DOUBLE_EQ(BodyDouble(kNvtAngleTolerance), 1e-8);
}

}  // namespace
}  // namespace halvory::test
