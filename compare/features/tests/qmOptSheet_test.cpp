// The options sheet: the general page's units as stored and saved, the colour and report pages,
// Defaults in the modal and in the embedded sheet, and each page's help.
#include <functional>

#include "compare/features/CSRVOpenPartFilesDlg.h"
#include "compare/features/qmOptSheet.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/tests/SorvikFixture.h"
#include "controls/fontHelperImpl_c.h"
#include "framework/CResHandleScope.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"
#include "ui/tests/OptionsSheetTestSupport.h"

namespace halvory::test {
namespace {

class SorvikOptionsTest : public SorvikStartedTest {
 protected:
  // The modal sheet on page `page`: `action` inside it, then `button`. Answers DoModal's result.
  // `more` queues what the user is asked inside the sheet.
  INT_PTR RunSheet(int page, const std::function<void(qmOptSheet&)>& action, int button = IDOK,
                   const std::function<void(platform::ScriptedUserAgent&)>& more = nullptr) {
    CResHandleScope resources;
    return RunOptionsSheet<qmOptSheet>(page, action, button, more);
  }
  static bool Enabled(CWnd& page, int id) {
    CWnd* control = page.GetDlgItem(id);
    return control && control->IsWindowEnabled();
  }
  const std::string m_common = GetSorvikCommonSettingsPath().str();
  CSettingsKey& ToolKey() { return *GetSRVApp()->GetSettingsKey(); }
};

// A stored "LenUnit" selects its entry (index 5 for a value the table lacks); the decimal and
// fraction choice is open only to the inch-based units, the denominator only with fractions,
// and the angle's decimal places only to degrees and radians. The pages wear the suite's font.
TEST_F(SorvikOptionsTest, TheGeneralPageShowsTheStoredUnits) {
  struct Case {
    int lenUnit, fractBase, angUnit;
    int index;
    bool formats, fraction, anglePlaces;
  } const cases[] = {
      {3, 1, 0, 8, true, false, true},    {3, 2, 1, 8, true, true, false},  {0, 2, 3, 3, false, false, true},
      {11, 1, 2, 5, false, false, false}, {-4, 1, 0, 5, false, false, true}, {5, 2, 0, 10, true, true, true},
      {9, 1, 0, 7, true, false, true},    {10, 2, 0, 6, true, true, true},   {6, 2, 0, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lenUnit);
    WriteRegDword(m_common, "LenUnit", unsigned(c.lenUnit));
    WriteRegDword(m_common, "LenUnitFractBase", unsigned(c.fractBase));
    WriteRegDword(m_common, "LenUnitFractDeno", 16);
    WriteRegDword(m_common, "AngUnit", unsigned(c.angUnit));
    RunSheet(
        0,
        [&](qmOptSheet& sheet) {
          qmOptGenPg& page = sheet.m_generalPage;
          EXPECT_EQ(page.m_lengthUnits.GetCurSel(), c.index);
          EXPECT_EQ(page.m_angleUnits.GetCurSel(), c.angUnit);
          EXPECT_EQ(page.m_nDenominator, 16);
          EXPECT_EQ(page.m_nNumberFormat, c.fractBase == 2 ? 1 : 0);
          EXPECT_EQ(Enabled(page, qmOptGenPg::IDC_DECIMAL), c.formats);
          EXPECT_EQ(Enabled(page, qmOptGenPg::IDC_FRACTION), c.formats);
          for (int id : {398, 160, 393, 394}) EXPECT_EQ(Enabled(page, id), c.fraction) << id;
          for (int id : {400, 396, 397}) EXPECT_EQ(Enabled(page, id), c.anglePlaces) << id;
          ASSERT_NE(page.CWnd::GetFont(), nullptr);
          LOGFONT font{};
          page.CWnd::GetFont()->GetLogFont(&font);
          EXPECT_EQ(platform::FaceName(font), GetDialogFontName().str());
        },
        IDCANCEL);
  }
  // The shown entries are the unit names of the language file, in the table's order.
  RunSheet(
      0,
      [&](qmOptSheet& sheet) {
        const int texts[] = {734, 735, 736, 275, 276, 277, 737, 738, 278, 279, 280};
        ASSERT_EQ(sheet.m_generalPage.m_lengthUnits.GetCount(), 11);
        for (int i = 0; i < 11; ++i) {
          CString text;
          sheet.m_generalPage.m_lengthUnits.GetLBText(i, text);
          EXPECT_EQ(text.str(), ShippedString(texts[i])) << i;
        }
      },
      IDCANCEL);
}

// OK writes the chosen entry's unit (0 without a selection), the number format and the
// places, and saves the common key at once; a number out of its range keeps the sheet open and
// writes nothing.
TEST_F(SorvikOptionsTest, OkStoresTheChosenUnitsInTheCommonKey) {
  const int units[] = {6, 7, 8, 0, 1, 2, 10, 9, 3, 4, 5};
  for (int index = -1; index < 11; ++index) {
    SCOPED_TRACE(index);
    WriteRegDword(m_common, "LenUnitFractBase", 1);
    // Microinches, mils, inches, feet and inches are written as decimals or fractions.
    const bool inches = index == 6 || index == 7 || index == 8 || index == 10;
    RunSheet(0, [&](qmOptSheet& sheet) {
      qmOptGenPg& page = sheet.m_generalPage;
      if (index >= 0) {
        EXPECT_TRUE(page.m_lengthUnits.UserSelect(index));
      } else {
        page.m_lengthUnits.SetCurSel(-1);
      }
      EXPECT_EQ(Enabled(page, qmOptGenPg::IDC_FRACTION), inches);
      if (inches) {
        EXPECT_TRUE(page.GetDlgItem(qmOptGenPg::IDC_FRACTION)->UserClick());
      }
      EXPECT_TRUE(page.m_angleUnits.UserSelect(3));
      EXPECT_TRUE(page.GetDlgItem(qmOptGenPg::IDC_LENGTH_PLACES)->UserSetText("5"));
    });
    unsigned stored = 99, base = 0, places = 0, angle = 0;
    ASSERT_TRUE(ReadRegDword(m_common, "LenUnit", stored));
    ReadRegDword(m_common, "LenUnitFractBase", base);
    ReadRegDword(m_common, "LenUnitSigDigits", places);
    ReadRegDword(m_common, "AngUnit", angle);
    EXPECT_EQ(int(stored), index >= 0 ? units[index] : 0);
    EXPECT_EQ(base, inches ? 2u : 1u);
    EXPECT_EQ(places, 5u);
    EXPECT_EQ(angle, 3u);
  }
  WriteRegDword(m_common, "LenUnitSigDigits", 2);
  RunSheet(
      0,
      [&](qmOptSheet& sheet) {
        EXPECT_TRUE(sheet.m_generalPage.GetDlgItem(qmOptGenPg::IDC_LENGTH_PLACES)->UserSetText("9"));
        sheet.PressButton(IDOK);
        EXPECT_TRUE(sheet.GetSafeHwnd() && !sheet.HasEnded()) << "the sheet stays open";
      },
      IDCANCEL, [](platform::ScriptedUserAgent& agent) { agent.ExpectMessageBox(IDOK, "between 0 and 8"); });
  unsigned places = 0;
  ReadRegDword(m_common, "LenUnitSigDigits", places);
  EXPECT_EQ(places, 2u);
}

// Defaults in the modal sheet: every page's defaults, the common key saved by OK, the tool's
// key changed in memory; the page that was active stays active.
TEST_F(SorvikOptionsTest, DefaultsRestoreEveryPage) {
  for (const auto& [name, value] : std::vector<std::pair<const char*, unsigned>>{
           {"LenUnit", 3}, {"LenUnitFractBase", 2}, {"LenUnitFractDeno", 16}, {"LenUnitSigDigits", 4},
           {"LenUnitRndOff", 1}, {"AngUnit", 2}, {"AngUnitSigDigits", 5}})
    WriteRegDword(m_common, name, value);
  ToolKey().SetValue(kSrvNewFeatureColor, COLORREF(0x123456));
  ToolKey().SetValue(kSrvChangedFeatureColor, COLORREF(0x654321));
  ToolKey().SetValue(kSrvViewIDList, CString("1,2,"));
  ToolKey().SetValue(kSrvAdditionalViewsOpt, 1);
  RunSheet(1, [&](qmOptSheet& sheet) {
    EXPECT_EQ(sheet.GetPageCount(), 3);
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(qmOptSheet::IDC_DEFAULTS, BN_CLICKED), 0);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.m_colourPage.m_current, COLORREF(0xFF));
  });
  const std::pair<const char*, unsigned> expected[] = {{"LenUnit", 0},          {"LenUnitFractBase", 1},
                                                       {"LenUnitFractDeno", 8}, {"LenUnitSigDigits", 2},
                                                       {"LenUnitRndOff", 0},    {"AngUnit", 0},
                                                       {"AngUnitSigDigits", 2}};
  for (const auto& [name, value] : expected) {
    unsigned stored = 99;
    EXPECT_TRUE(ReadRegDword(m_common, name, stored)) << name;
    EXPECT_EQ(stored, value) << name;
  }
  COLORREF added = 0, changed = 0;
  CString views;
  int additional = -1;
  ToolKey().GetValue(kSrvNewFeatureColor, added);
  ToolKey().GetValue(kSrvChangedFeatureColor, changed);
  ToolKey().GetValue(kSrvViewIDList, views);
  ToolKey().GetValue(kSrvAdditionalViewsOpt, additional);
  EXPECT_EQ(added, COLORREF(0xFF));
  EXPECT_EQ(changed, COLORREF(0x80FFFF));
  EXPECT_EQ(views.str(), "7,9,8,");
  EXPECT_EQ(additional, 0);
}

// The document compare control's tab: the sheet without its general page (colours index 0,
// report index 1) as a hidden child; a change enables the dialog's Apply button, Defaults
// leaves the common key alone, and the dialog's OK lets the pages take their values.
TEST_F(SorvikOptionsTest, TheEmbeddedSheetHasNoGeneralPage) {
  WriteRegDword(m_common, "LenUnit", 3);
  CDialog outer;
  ASSERT_TRUE(CreateSheetHost(outer));
  CWnd* tab = outer.GetDlgItem(AFX_IDC_TAB_CONTROL);
  ASSERT_NE(tab, nullptr);
  CPropertySheet* made = CSRVOpenPartFilesDlg::GetOptionsSheet(tab);
  ASSERT_NE(made, nullptr);
  auto* sheet = static_cast<qmOptSheet*>(made);
  EXPECT_TRUE(sheet->IsEmbedded());
  EXPECT_FALSE(sheet->IsWindowVisible());
  EXPECT_TRUE(sheet->GetStyle() & WS_CHILD);
  EXPECT_TRUE(sheet->GetExStyle() & WS_EX_CONTROLPARENT);
  ASSERT_EQ(sheet->GetPageCount(), 2);
  EXPECT_EQ(sheet->GetPage(0), &sheet->m_colourPage);
  EXPECT_EQ(sheet->GetPageIndex(&sheet->m_reportPage), 1);
  ASSERT_NE(sheet->GetDlgItem(qmOptSheet::IDC_DEFAULTS), nullptr);
  EXPECT_FALSE(sheet->GetDlgItem(qmOptSheet::IDC_DEFAULTS)->IsWindowVisible());
  outer.ShowWindow(SW_SHOW);
  sheet->ShowWindow(SW_SHOW);
  EXPECT_FALSE(outer.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
  sheet->SendMessage(WM_COMMAND, MAKEWPARAM(qmOptSheet::IDC_DEFAULTS, BN_CLICKED), 0);
  EXPECT_TRUE(outer.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled()) << "a change enables the dialog's Apply";
  sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  unsigned unit = 0;
  ReadRegDword(m_common, "LenUnit", unit);
  EXPECT_EQ(unit, 3u) << "the common key is not the embedded sheet's";
  CString views;
  ToolKey().GetValue(kSrvViewIDList, views);
  EXPECT_EQ(views.str(), "7,9,8,");
  delete sheet;
  outer.DestroyWindow();
}

// The colour page: the system colour dialog starts on the item's colour and gives the item the
// colour chosen; OK stores both colours in the tool's key (in memory only).
TEST_F(SorvikOptionsTest, TheColourPageKeepsTheChosenColour) {
  ToolKey().SetValue(kSrvChangedFeatureColor, COLORREF(0x80FFFF));
  RunSheet(
      1,
      [&](qmOptSheet& sheet) {
        qmOptColorPg& page = sheet.m_colourPage;
        ASSERT_EQ(page.m_colours.GetCount(), 2);
        CString label;
        page.m_colours.GetText(1, label);
        EXPECT_EQ(label.str(), ShippedString(30));
        EXPECT_TRUE(page.m_colours.UserSelect(1));
        EXPECT_EQ(page.m_current, COLORREF(0x80FFFF));
        EXPECT_TRUE(page.GetDlgItem(qmOptColorPg::IDC_CHOOSE)->UserClick());
        EXPECT_EQ(page.m_swatch.colour, COLORREF(0x00AA55));
      },
      IDOK, [](platform::ScriptedUserAgent& agent) { agent.ExpectColour(COLORREF(0x00AA55)); });
  COLORREF changed = 0, added = 0;
  ToolKey().GetValue(kSrvChangedFeatureColor, changed);
  ToolKey().GetValue(kSrvNewFeatureColor, added);
  EXPECT_EQ(changed, COLORREF(0x00AA55));
  EXPECT_EQ(added, COLORREF(0xFF));
  unsigned stored = 0;
  EXPECT_FALSE(ReadRegDword(GetSorvikSettingsPath().str(), "ChangedFeatureColor", stored) && stored == 0x00AA55)
      << "the application writes its key when the host closes";
}

// The report page: the views button follows the choice; the views dialog's choice of Top and
// Left becomes "7,9," and OK stores it with the choice.
TEST_F(SorvikOptionsTest, TheReportPageChoosesTheViews) {
  RunSheet(
      2,
      [&](qmOptSheet& sheet) {
        qmCvOptReportPg& page = sheet.m_reportPage;
        EXPECT_FALSE(Enabled(page, qmOptReportPg::IDC_VIEWS)) << "additional views start off";
        EXPECT_TRUE(page.GetDlgItem(qmOptReportPg::IDC_VIEWS_TOO)->UserClick());
        EXPECT_TRUE(Enabled(page, qmOptReportPg::IDC_VIEWS));
        EXPECT_TRUE(page.GetDlgItem(qmOptReportPg::IDC_VIEWS)->UserClick());
        EXPECT_EQ(page.m_strViewIds.str(), "7,9,");
      },
      IDOK, [](platform::ScriptedUserAgent& agent) {
        agent.ExpectDialog(ChooseTopAndLeftViews());
      });
  CString views;
  int additional = -1;
  ToolKey().GetValue(kSrvViewIDList, views);
  ToolKey().GetValue(kSrvAdditionalViewsOpt, additional);
  EXPECT_EQ(views.str(), "7,9,");
  EXPECT_EQ(additional, 1);
}

// A stored choice shows as the page offers it: 1 with the views, anything else as the current
// view only (the Views button off); OK stores what shows.
TEST_F(SorvikOptionsTest, TheReportPageShowsAStoredChoiceAsOneOfItsTwo) {
  struct Case {
    int stored;
    int shown;
  } const cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ToolKey().SetValue(kSrvAdditionalViewsOpt, c.stored);
    RunSheet(2, [&](qmOptSheet& sheet) {
      qmCvOptReportPg& page = sheet.m_reportPage;
      EXPECT_EQ(page.m_nAdditionalViews, c.shown);
      auto* first = dynamic_cast<CButton*>(page.GetDlgItem(qmOptReportPg::IDC_NO_VIEWS));
      auto* second = dynamic_cast<CButton*>(page.GetDlgItem(qmOptReportPg::IDC_VIEWS_TOO));
      ASSERT_TRUE(first && second);
      EXPECT_EQ(first->GetCheck(), c.shown == 0 ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(second->GetCheck(), c.shown == 1 ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(Enabled(page, qmOptReportPg::IDC_VIEWS), c.shown == 1);
    });
    int stored = -5;
    ToolKey().GetValue(kSrvAdditionalViewsOpt, stored);
    EXPECT_EQ(stored, c.shown);
  }
}

// The sheet's Help button (shown, with string 1184, in the place of the report page's fifth
// placeholder) asks for the topic of the page that shows; F1 does the same.
std::vector<UINT> g_optionHelp;
void OptionsRecordHelp(UINT topic, const CString&, UINT) { g_optionHelp.push_back(topic); }

TEST_F(SorvikOptionsTest, HelpGoesToThePageThatShows) {
  g_optionHelp.clear();
  halvory::ui::SetHelpHandOff(&OptionsRecordHelp);
  RunSheet(
      0,
      [&](qmOptSheet& sheet) {
        CWnd* help = sheet.GetDlgItem(IDHELP);
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->IsWindowVisible());
        CString text;
        help->GetWindowText(text);
        EXPECT_EQ(text.str(), ShippedString(1184));
        for (int page : {0, 1, 2}) {
          sheet.SetActivePage(page);
          EXPECT_TRUE(help->UserClick());
        }
        sheet.SendMessage(WM_HELP, 0, 0);
      },
      IDCANCEL);
  halvory::ui::SetHelpHandOff(nullptr);
  EXPECT_EQ(g_optionHelp, (std::vector<UINT>{1004, 1002, 1003, 1003}));
}

}  // namespace
}  // namespace halvory::test
