// The options sheet: its pages in the modal and the embedded sheet, the general page's stored
// units and comparisons, Defaults over the pages, the colour and report pages, each page's help.
// Everything stays in memory until the application ends.
#include <functional>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CPropertySheetOptions.h"
#include "compare/geometry/NuvantaCommands.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Shell.h"
#include "ui/tests/OptionsSheetTestSupport.h"

namespace halvory::test {
namespace {

using platform::DialogScript;

class OptionsSheetTest : public NuvantaTest {
 protected:
  void SetUp() override {
    NuvantaTest::SetUp();
    ASSERT_TRUE(StartTool());
  }
  // The modal sheet on page `page`: `action` inside it, then `button`.
  void RunSheet(int page, const std::function<void(CPropertySheetOptions&)>& action, int button = IDOK,
                const std::function<void(platform::ScriptedUserAgent&)>& more = nullptr) {
    CResHandleScope resources(m_pTheApp->GetResourceHandle());
    EXPECT_EQ(RunOptionsSheet<CPropertySheetOptions>(page, action, button, more), button) << platform::LastResourceError();
  }
  static bool Enabled(CWnd& page, int id) {
    CWnd* control = page.GetDlgItem(id);
    return control && control->IsWindowEnabled();
  }
  CSettingsKey& Key() { return *m_pTheApp->GetAppSettings(); }
  CSettingsKey& Common() { return *m_pTheApp->GetCommonSettings(); }
  int IntOf(const char* name) {
    int value = -99;
    Key().GetValue(name, value);
    return value;
  }
  COLORREF ColourOf(const char* name) {
    COLORREF value = 0x99;
    Key().GetValue(name, value);
    return value;
  }
};

// A stored "LenUnit" selects its list position (5 for 2 and for codes the list lacks); the
// decimal and fraction choice is open to the inch-based units only, the denominator only with
// fractions, the angle's decimal places to degrees and radians only. The sheet opens with its
// Apply button enabled, its four pages in order and its own Defaults and Help buttons.
TEST_F(OptionsSheetTest, TheGeneralPageShowsTheStoredUnits) {
  struct Case {
    int lenUnit, fractBase, angUnit;
    int position;
    bool formats, fraction, anglePlaces;
  } const cases[] = {
      {0, 1, 0, 3, false, false, true},  {1, 1, 3, 4, false, false, true},  {2, 1, 1, 5, false, false, false},
      {3, 1, 0, 8, true, false, true},   {3, 2, 2, 8, true, true, false},   {4, 1, 0, 9, false, false, true},
      {5, 2, 0, 10, true, true, true},   {6, 1, 0, 0, false, false, true},  {7, 1, 0, 1, false, false, true},
      {8, 1, 0, 2, false, false, true},  {9, 2, 0, 7, true, true, true},    {10, 1, 0, 6, true, false, true},
      {42, 1, 0, 5, false, false, true}, {-3, 1, 0, 5, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lenUnit);
    Common().SetValue(kNvtLenUnit, c.lenUnit);
    Common().SetValue(kNvtLenUnitFractBase, c.fractBase);
    Common().SetValue(kNvtAngUnit, c.angUnit);
    Common().SetValue(kNvtLenUnitFractDeno, 16);
    Common().SaveToRegistry();
    RunSheet(
        0,
        [&](CPropertySheetOptions& sheet) {
          CPropPageGeneral& page = sheet.m_generalPage;
          EXPECT_EQ(page.m_lengthUnits.GetCurSel(), c.position);
          EXPECT_EQ(page.m_angleUnits.GetCurSel(), c.angUnit);
          EXPECT_EQ(page.m_nDenominator, 16);
          EXPECT_EQ(page.IsDlgButtonChecked(CPropPageGeneral::IDC_FRACTION) == BST_CHECKED, c.fractBase == 2);
          EXPECT_EQ(Enabled(page, CPropPageGeneral::IDC_DECIMAL), c.formats);
          EXPECT_EQ(Enabled(page, CPropPageGeneral::IDC_FRACTION), c.formats);
          for (int id : {398, 160, 393, 394}) EXPECT_EQ(Enabled(page, id), c.fraction) << id;
          for (int id : {400, 396, 397}) EXPECT_EQ(Enabled(page, id), c.anglePlaces) << id;
          EXPECT_TRUE(page.IsModified()) << "the list handlers ran at the start";
          EXPECT_TRUE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
        },
        IDCANCEL);
  }
  RunSheet(
      0,
      [&](CPropertySheetOptions& sheet) {
        ASSERT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetPage(0), &sheet.m_generalPage);
        EXPECT_EQ(sheet.GetPage(1), &sheet.m_tolerancePage);
        EXPECT_EQ(sheet.GetPage(2), &sheet.m_colourPage);
        EXPECT_EQ(sheet.GetPage(3), &sheet.m_reportPage);
        const int texts[] = {2830, 2831, 2829, 275, 276, 277, 2832, 2833, 278, 279, 280};
        ASSERT_EQ(sheet.m_generalPage.m_lengthUnits.GetCount(), 11);
        for (int i = 0; i < 11; ++i) {
          CString text;
          sheet.m_generalPage.m_lengthUnits.GetLBText(i, text);
          EXPECT_EQ(text, LoadToolString(texts[i])) << i;
        }
        for (const auto& [id, string] : {std::pair{int(CPropertySheetOptions::IDC_DEFAULTS), 272}, std::pair{IDHELP, 2891}}) {
          CWnd* button = sheet.GetDlgItem(id);
          ASSERT_NE(button, nullptr) << id;
          EXPECT_TRUE(button->IsWindowVisible()) << id;
          CString text;
          button->GetWindowText(text);
          EXPECT_EQ(text, LoadToolString(string)) << id;
        }
        CString caption;
        sheet.GetWindowText(caption);
        EXPECT_EQ(caption, LoadToolString(105));
      },
      IDCANCEL);
}

// Clearing the last chosen comparison warns (string 271) and checks it again; OK stores the
// four switches in the tool's key, in memory only.
TEST_F(OptionsSheetTest, AtLeastOneComparisonStaysChosen) {
  Key().SetValue(kNvtDoFaceDiff, 1);
  Key().SetValue(kNvtDoVolumeDiff, 0);
  Key().SetValue(kNvtCheckBody, 0);
  Key().SetValue(kNvtAlignParts, 1);
  RunSheet(
      0,
      [&](CPropertySheetOptions& sheet) {
        CPropPageGeneral& page = sheet.m_generalPage;
        page.SetModified(FALSE);
        EXPECT_TRUE(page.GetDlgItem(CPropPageGeneral::IDC_FACES)->UserClick());
        EXPECT_EQ(page.IsDlgButtonChecked(CPropPageGeneral::IDC_FACES), BST_CHECKED) << "checked again";
        EXPECT_FALSE(page.IsModified());
        EXPECT_TRUE(page.GetDlgItem(CPropPageGeneral::IDC_VOLUME)->UserClick());
        EXPECT_TRUE(page.IsModified());
        EXPECT_TRUE(page.GetDlgItem(CPropPageGeneral::IDC_FACES)->UserClick()) << "one is still chosen";
        EXPECT_TRUE(page.GetDlgItem(CPropPageGeneral::IDC_CHECK_BODY)->UserClick());
      },
      IDOK, [](platform::ScriptedUserAgent& agent) { agent.ExpectMessageBox(IDOK, LoadToolString(271).str()); });
  EXPECT_EQ(IntOf(kNvtDoFaceDiff), 0);
  EXPECT_EQ(IntOf(kNvtDoVolumeDiff), 1);
  EXPECT_EQ(IntOf(kNvtCheckBody), 1);
  EXPECT_EQ(IntOf(kNvtAlignParts), 1);
  unsigned long type = 0;
  std::string bytes;
  EXPECT_FALSE(ReadRegistryValue(NuvantaSettingsPath().str(), kNvtDoVolumeDiff, type, bytes))
      << "the tool's key reaches the registry when the application ends";
}

// Defaults over every page (the active page stays); Cancel afterwards keeps the settings, OK
// stores the defaults. In the embedded sheet there is no tolerance page to touch.
TEST_F(OptionsSheetTest, DefaultsOverThePages) {
  const auto setOdd = [&] {
    Key().SetValue(kNvtDoFaceDiff, 0);
    Key().SetValue(kNvtCheckBody, 0);
    Key().SetValue(kNvtAlignParts, 1);
    Key().SetValue(kNvtPosTolerance, 0.005);
    Key().SetValue(kNvtAngleTolerance, 1e-7);
    Key().SetValue(kNvtPart1SubtractColor, COLORREF(0x123456));
    Key().SetValue(kNvtDetails, 1);
    Key().SetValue(kNvtViewIDList, CString("1,2,"));
  };
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    setOdd();
    RunSheet(
        2,
        [&](CPropertySheetOptions& sheet) {
          sheet.SendMessage(WM_COMMAND, MAKEWPARAM(CPropertySheetOptions::IDC_DEFAULTS, BN_CLICKED), 0);
          EXPECT_EQ(sheet.GetActiveIndex(), 2);
          EXPECT_DOUBLE_EQ(sheet.m_tolerancePage.positionTolerance, 0.0001);
          EXPECT_FALSE(Enabled(sheet.m_reportPage, CPropPageReport::IDC_VIEWS));
          for (CPropertyPage* page : {static_cast<CPropertyPage*>(&sheet.m_generalPage),
                                      static_cast<CPropertyPage*>(&sheet.m_tolerancePage),
                                      static_cast<CPropertyPage*>(&sheet.m_colourPage),
                                      static_cast<CPropertyPage*>(&sheet.m_reportPage)})
            EXPECT_TRUE(page->IsModified());
        },
        button);
    const bool ok = button == IDOK;
    EXPECT_EQ(IntOf(kNvtDoFaceDiff), ok ? 1 : 0);
    EXPECT_EQ(IntOf(kNvtCheckBody), ok ? 1 : 0);
    EXPECT_EQ(IntOf(kNvtAlignParts), ok ? 0 : 1);
    double position = 0;
    Key().GetValue(kNvtPosTolerance, position);
    EXPECT_DOUBLE_EQ(position, ok ? 0.0001 : 0.005);
    EXPECT_EQ(ColourOf(kNvtPart1SubtractColor), ok ? COLORREF(0xE10000) : COLORREF(0x123456));
    EXPECT_EQ(IntOf(kNvtDetails), ok ? 0 : 1);
    CString views;
    Key().GetValue(kNvtViewIDList, views);
    EXPECT_EQ(views.str(), ok ? "7,9,8," : "1,2,");
  }

  // Embedded in a tab of another dialog: no tolerance page, a hidden Defaults button that the
  // dialog presses, and every change enables the dialog's Apply button.
  setOdd();
  CDialog outer;
  ASSERT_TRUE(CreateSheetHost(outer));
  CPropertySheet* made = CNVTDialogOpenPartFiles::GetOptionsSheet(outer.GetDlgItem(AFX_IDC_TAB_CONTROL));
  ASSERT_NE(made, nullptr) << platform::LastResourceError();
  auto* sheet = static_cast<CPropertySheetOptions*>(made);
  EXPECT_TRUE(sheet->IsEmbedded());
  EXPECT_TRUE(sheet->GetStyle() & WS_CHILD);
  EXPECT_TRUE(sheet->GetExStyle() & WS_EX_CONTROLPARENT);
  ASSERT_EQ(sheet->GetPageCount(), 3);
  EXPECT_EQ(sheet->GetPageIndex(&sheet->m_colourPage), 1);
  EXPECT_EQ(sheet->GetPageIndex(&sheet->m_tolerancePage), -1);
  ASSERT_NE(sheet->GetDlgItem(CPropertySheetOptions::IDC_DEFAULTS), nullptr);
  EXPECT_FALSE(sheet->GetDlgItem(CPropertySheetOptions::IDC_DEFAULTS)->IsWindowVisible());
  outer.ShowWindow(SW_SHOW);
  sheet->ShowWindow(SW_SHOW);
  outer.GetDlgItem(ID_APPLY_NOW)->EnableWindow(FALSE);
  sheet->SendMessage(WM_COMMAND, MAKEWPARAM(CPropertySheetOptions::IDC_DEFAULTS, BN_CLICKED), 0);
  EXPECT_TRUE(outer.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
  EXPECT_EQ(sheet->m_tolerancePage.GetSafeHwnd(), nullptr);
  sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  double position = 0;
  Key().GetValue(kNvtPosTolerance, position);
  EXPECT_DOUBLE_EQ(position, 0.005) << "the embedded sheet has no tolerances";
  EXPECT_EQ(IntOf(kNvtDoFaceDiff), 1);
  delete sheet;
  outer.DestroyWindow();
}

// The colour page: five entries with the stored colours, the swatch following the selection,
// the colour dialog on the entry's colour; OK finds each entry by its label (wherever the list
// keeps it) and stores its colour under its own value.
TEST_F(OptionsSheetTest, TheColourPageStoresEachColourUnderItsOwnValue) {
  Key().SetValue(kNvtNewFacesColor, COLORREF(0x0000FF));
  Key().SetValue(kNvtIntersectBodyColor, COLORREF(0x808000));
  Key().SetValue(kNvtPart2SubtractColor, COLORREF(0x404080));
  RunSheet(
      2,
      [&](CPropertySheetOptions& sheet) {
        CPropPageColor& page = sheet.m_colourPage;
        ASSERT_EQ(page.m_colours.GetCount(), 5);
        const int labels[] = {29, 30, 31, 32, 34};
        for (int i = 0; i < 5; ++i) {
          CString text;
          page.m_colours.GetText(i, text);
          EXPECT_EQ(text, LoadToolString(labels[i])) << i;
        }
        EXPECT_EQ(page.m_colours.GetCurSel(), 0);
        EXPECT_EQ(page.m_swatch.colour, COLORREF(0x0000FF));
        EXPECT_TRUE(page.m_colours.UserSelect(2));
        EXPECT_EQ(page.m_swatch.colour, COLORREF(0x808000));
        EXPECT_TRUE(page.GetDlgItem(CPropPageColor::IDC_CHOOSE)->UserClick());
        EXPECT_EQ(page.m_swatch.colour, COLORREF(0x00AA55));
        // The list reordered: the first entry moved to the end.
        const CString first = [&] {
          CString text;
          page.m_colours.GetText(0, text);
          return text;
        }();
        const DWORD_PTR data = page.m_colours.GetItemData(0);
        page.m_colours.DeleteString(0);
        page.m_colours.SetItemData(page.m_colours.AddString(first), data);
      },
      IDOK, [](platform::ScriptedUserAgent& agent) { agent.ExpectColour(COLORREF(0x00AA55)); });
  EXPECT_EQ(ColourOf(kNvtNewFacesColor), COLORREF(0x0000FF));
  EXPECT_EQ(ColourOf(kNvtIntersectBodyColor), COLORREF(0x00AA55));
  EXPECT_EQ(ColourOf(kNvtPart2SubtractColor), COLORREF(0x404080));
}

// The report page: the views button follows the choice; the views dialog's Top and Left become
// "7,9," and OK stores them with the choice.
TEST_F(OptionsSheetTest, TheReportPageChoosesTheViews) {
  Key().SetValue(kNvtDetails, 0);
  RunSheet(
      3,
      [&](CPropertySheetOptions& sheet) {
        CPropPageReport& page = sheet.m_reportPage;
        EXPECT_FALSE(Enabled(page, CPropPageReport::IDC_VIEWS));
        EXPECT_TRUE(page.GetDlgItem(CPropPageReport::IDC_VIEWS_TOO)->UserClick());
        EXPECT_TRUE(Enabled(page, CPropPageReport::IDC_VIEWS));
        EXPECT_TRUE(page.GetDlgItem(CPropPageReport::IDC_VIEWS)->UserClick());
        EXPECT_EQ(page.m_strViewIds.str(), "7,9,");
      },
      IDOK, [](platform::ScriptedUserAgent& agent) {
        agent.ExpectDialog(ChooseTopAndLeftViews());
      });
  CString views;
  Key().GetValue(kNvtViewIDList, views);
  EXPECT_EQ(views.str(), "7,9,");
  EXPECT_EQ(IntOf(kNvtDetails), 1);
}

// The sheet's Help button and F1 open the topic of the page that shows; the options command
// shows the sheet on its first page.
TEST_F(OptionsSheetTest, HelpGoesToThePageThatShows) {
  std::vector<unsigned long> topics;
  RunSheet(
      0,
      [&](CPropertySheetOptions& sheet) {
        platform::ClearHelpRequests();
        CWnd* help = sheet.GetDlgItem(IDHELP);
        ASSERT_NE(help, nullptr);
        for (int page : {0, 1, 2, 3}) {
          sheet.SetActivePage(page);
          EXPECT_TRUE(help->UserClick());
        }
        sheet.SendMessage(WM_HELP, 0, 0);
        for (const auto& r : platform::HelpRequests()) topics.push_back(r.context);
      },
      IDCANCEL);
  EXPECT_EQ(topics, (std::vector<unsigned long>{1009, 1010, 1011, 1012, 1012}));

  platform::ScriptedUserAgent agent;
  int shown = -1;
  agent.ExpectDialog(DialogScript().Do([&](CDialog& d) { shown = static_cast<CPropertySheet&>(d).GetActiveIndex(); }).Click(IDCANCEL));
  platform::ScopedUserAgent scope(agent);
  OnOptions();
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace halvory::test
