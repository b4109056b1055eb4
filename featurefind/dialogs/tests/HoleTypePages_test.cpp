// The all-types and legacy pages of the hole-wizard sheets, shown in a sheet as the list shows
// them: what their controls show and take, their ranges, and what they keep for the list.
#include <cmath>

#include "featurefind/dialogs/CPageAllWzd.h"
#include "featurefind/dialogs/CPageInfoKinds.h"
#include "featurefind/dialogs/CPageLegacy.h"
#include "featurefind/dialogs/tests/HolePagesFixture.h"
#include "featuremodel/modFeature.h"
#include "platform/mfc/Afx.h"

namespace halvory::test {
namespace hole_type_pages_test {

using namespace dialog_state;
using platform::DialogScript;
using cvUIHolePages::kPi;
// Shows the two hole-wizard pages in a property sheet, drives them by script and then reads their
// members as the list would. A test fills a page through its members, PrepareReplace or
// FillFromHole, and RunPage returns once the script has ended the sheet. Mode 1 finds and mode 2
// replaces; the mode decides ranges, enabled controls and compare buttons, so the tests set it
// before the page runs. Message boxes go through the shared m_script and are announced before the
// step that raises them.
constexpr double kDrill = 118 * kPi / 180;
const char* const kReplaceRange = "Enter a value between 0.00100000mm and 1000000.00000000mm.";

// Puts one page into a sheet of its own and offers the steps the scripts share. The page stays
// with the caller and outlives the sheet, so its members can be read after RunPage returns. A
// script that never clicks OK ends with IDCANCEL.
class HoleTypePagesTest : public HolePagesTest {
 protected:
  // Runs a sheet holding the page with the script; answers the sheet's end.
  INT_PTR RunPage(CPropertyPage& page, DialogScript script) {
    CPropertySheet sheet("Hole wizard");
    // The sheet gets a pointer to the caller's page and is gone when this function returns, so
    // checks on its controls belong inside a script step.
    sheet.AddPage(&page);
    return Run(sheet, std::move(script));
  }
  // The page of the running sheet.
  static CPropertyPage& PageOf(CDialog& sheet) { return *static_cast<CPropertySheet&>(sheet).GetActivePage(); }
  // The focus moves to the sheet's Cancel button (an edit checks its entry).
  static void FocusCancel(CDialog& sheet) { sheet.GetDlgItem(IDCANCEL)->UserFocus(); }
};

// A click moves a compare button from state 2 to 1 and then to 3, with the captions 2857, 2858 and
// 2859. One click on the diameter button ends at 1, two on the depth button at 3. Millimetres
// typed come back in metres, 5 as 0.005.
TEST_F(HoleTypePagesTest, TheAllTypesPageFindsByDiameterDepthAndEndCondition) {
  CPageAllWzd page;
  EXPECT_EQ(page.m_nMode, 1);
  int diameterState = 0, depthState = 0;
  ASSERT_EQ(RunPage(page, DialogScript()
                              .Do([&](CDialog& d) {
                                CPropertyPage& p = PageOf(d);
                                EXPECT_EQ(Text(p, CPageAllWzd::kDiameterButton), RavintaString(2857));
                                EXPECT_EQ(Text(p, CPageAllWzd::kDepthEdit), "0.00mm");
                                EXPECT_TRUE(Shown(p, CPageAllWzd::kDepthButton));
                                EXPECT_TRUE(Enabled(p, CPageAllWzd::kEndCondition));
                                EXPECT_EQ(Entries(p, CPageAllWzd::kEndCondition).size(), 7u);
                                p.GetDlgItem(CPageAllWzd::kDiameterButton)->UserClick();
                                p.GetDlgItem(CPageAllWzd::kDepthButton)->UserClick();
                                p.GetDlgItem(CPageAllWzd::kDepthButton)->UserClick();
                                // Copied out while the sheet still runs, so these are the states
                                // right after the clicks, whatever closing the sheet does to the
                                // members.
                                diameterState = page.m_nDiameterCompare;
                                depthState = page.m_nDepthCompare;
                                EXPECT_EQ(Text(p, CPageAllWzd::kDiameterButton), RavintaString(2858));
                                EXPECT_EQ(Text(p, CPageAllWzd::kDepthButton), RavintaString(2859));
                                p.GetDlgItem(CPageAllWzd::kEndCondition)->UserSelect(2);
                                p.GetDlgItem(CPageAllWzd::kDiameterEdit)->UserSetText("5");
                                // An empty entry is refused in find mode.
                                m_script.ExpectMessageBox(IDOK, "Enter a value between 0.00000000mm and ");
                                p.GetDlgItem(CPageAllWzd::kDepthEdit)->UserSetText("");
                                // The entry is checked when the focus leaves the edit, so the
                                // expected box has to be announced before this move. The 7 typed
                                // next replaces the refused entry, and OK can then close the
                                // sheet.
                                FocusCancel(d);
                                p.GetDlgItem(CPageAllWzd::kDepthEdit)->UserSetText("7");
                                FocusCancel(d);
                              })
                              .Click(IDOK)),
            IDOK);
  EXPECT_EQ(std::make_pair(diameterState, depthState), std::make_pair(1, 3));
  // What the list reads: the choice 2 (through all: code 28 and the through names), the values.
  EXPECT_EQ(page.m_nEndCondition, 2);
  EXPECT_NEAR(page.m_dDiameter, 0.005, 1e-12);
  EXPECT_NEAR(page.m_dDepth, 0.007, 1e-12);
  EXPECT_TRUE(page.m_bDiameterEntered && page.m_bDepthEntered);
}

TEST_F(HoleTypePagesTest, AFreshAllTypesPageComparesBothValuesWithZeroAsLessThan) {
  CPageAllWzd page;
  ASSERT_EQ(RunPage(page, DialogScript().Click(IDOK)), IDOK);
  EXPECT_EQ(page.m_nEndCondition, 0);
  EXPECT_EQ(page.m_dDiameter, 0.0);
  EXPECT_EQ(page.m_dDepth, 0.0);
  // Neither button was clicked, so StateOperator is given the starting state and answers operator
  // 1.
  EXPECT_EQ(cvUIHolePages::StateOperator(page.m_nDiameterCompare), 1);
  EXPECT_EQ(cvUIHolePages::StateOperator(page.m_nDepthCompare), 1);
}

// PrepareReplace takes diameter and depth from the hole even when several are selected: CBore21
// gives 0.005 and 0.02 although its edits start empty. With one hole the values shown count as
// entered without typing; with several an untouched blank does not.
TEST_F(HoleTypePagesTest, TheAllTypesReplacementPageTakesTheFirstHoleAndLeavesBlanksAlone) {
  struct Case {
    const char* hole;
    bool several;
    bool anyBlind;
    const char* diameterText;  // shown at first ("" when emptied)
    double diameter, depth;    // taken from the hole
  };
  // The cases separate the two flags. Legacy8 is a single hole with anyBlind off, which shows that
  // the depth controls follow anyBlind and not the number of holes.
  const Case cases[] = {{"CBore13", false, true, "5.00mm", 0.005, 0.012},
                        {"CBore21", true, false, "", 0.005, 0.02},
                        {"Legacy8", false, false, "5.00mm", 0.005, 0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hole);
    CPageAllWzd page;
    // Left at its default mode 1, the page would show the compare buttons and an enabled
    // end-condition box, which the checks below rule out.
    page.m_nMode = 2;
    page.PrepareReplace(Hole(c.hole), c.several, c.anyBlind);
    EXPECT_NEAR(page.m_dDiameter, c.diameter, 1e-12);
    EXPECT_NEAR(page.m_dDepth, c.depth, 1e-12);
    ASSERT_EQ(RunPage(page, DialogScript()
                                .Do([&](CDialog& d) {
                                  CPropertyPage& p = PageOf(d);
                                  EXPECT_EQ(Text(p, CPageAllWzd::kDiameterEdit), c.diameterText);
                                  EXPECT_EQ(MarkedEmpty(p, CPageAllWzd::kDepthEdit), c.several);
                                  const std::vector<std::string> entries = Entries(p, CPageAllWzd::kEndCondition);
                                  EXPECT_EQ(entries.back(), RavintaString(2813));
                                  // The last entry, string 2813, is selected and the box disabled,
                                  // so the user cannot choose an end condition on the replacement
                                  // page.
                                  EXPECT_EQ(Selected(p, CPageAllWzd::kEndCondition), int(entries.size()) - 1);
                                  EXPECT_FALSE(Enabled(p, CPageAllWzd::kEndCondition));
                                  EXPECT_FALSE(Shown(p, CPageAllWzd::kDiameterButton));
                                  EXPECT_FALSE(Shown(p, CPageAllWzd::kDepthButton));
                                  EXPECT_EQ(Enabled(p, CPageAllWzd::kDepthEdit), c.anyBlind);
                                  EXPECT_EQ(Enabled(p, CPageAllWzd::kDepthSpin), c.anyBlind);
                                })
                                .Click(IDOK)),
              IDOK);
    // Several holes and nothing typed: neither value is written.
    EXPECT_EQ(page.m_bDiameterEntered, !c.several);
    EXPECT_EQ(page.m_bDepthEntered, !c.several);
  }
  // A diameter of 0 is refused, 1000 m is accepted.
  m_script.ClearEvents();
  CPageAllWzd page;
  page.m_nMode = 2;
  page.PrepareReplace(Hole("CBore13"), false, true);
  ASSERT_EQ(RunPage(page, DialogScript()
                              .Do([&](CDialog& d) {
                                CPropertyPage& p = PageOf(d);
                                m_script.ExpectMessageBox(IDOK, "Enter a value between");
                                // 0 lies under the lower bound of 0.001 mm, so the edit goes back
                                // to the hole's 5 mm. 1000000 mm is the upper bound itself and
                                // passes, giving 1000 m.
                                p.GetDlgItem(CPageAllWzd::kDiameterEdit)->UserSetText("0");
                                FocusCancel(d);
                                // The namespace has to be named, because the fixture's own Value,
                                // which reads a hole's parameter, hides the one that reads an
                                // edit.
                                EXPECT_NEAR(dialog_state::Value(p, CPageAllWzd::kDiameterEdit), 0.005, 1e-12);
                                p.GetDlgItem(CPageAllWzd::kDiameterEdit)->UserSetText("1000000");
                                FocusCancel(d);
                              })
                              .Click(IDOK)),
            IDOK);
  // Fatal, since the next line reads element 0. A count of one also shows that 1000000 raised no
  // box.
  ASSERT_EQ(m_script.MessageBoxTexts().size(), 1u);
  EXPECT_EQ(m_script.MessageBoxTexts()[0], kReplaceRange);
  EXPECT_EQ(page.m_dDiameter, 1000.0);
  EXPECT_TRUE(page.m_bDiameterEntered);
}

// Rows, captions, picture and code all follow from the index in the type box. Only value 0 is set,
// and each type must show it as 5.00mm, so row 0 is a length whichever type is chosen.
TEST_F(HoleTypePagesTest, TheLegacyPageShowsTheTenTypesWithSixButtonsAlways) {
  struct Type {
    int code;
    std::vector<int> captions;
    int picture;
  };
  // In the order of the type box, not of the codes: index 0 is code 7 with five rows, index 6 is
  // code 0 with two. The number of captions is also the number of rows expected.
  const Type types[] = {{7, {2724, 2720, 2823, 2824, 2825}, 351},       {9, {2724, 2720, 2826, 2827, 2825, 2828}, 343},
                        {2, {2724, 2720, 2823, 2824}, 344},             {4, {2724, 2720, 2826, 2827, 2828}, 345},
                        {3, {2724, 2720, 2831, 2832}, 346},             {8, {2724, 2720, 2832, 2831, 2825}, 347},
                        {0, {2724, 2720}, 348},                         {5, {2724, 2720, 2825}, 349},
                        {1, {2829, 2720, 2830}, 350},                   {6, {2829, 2720, 2830, 2825}, 342}};
  // Both neighbours of the range 0 to 9 give -1. The first is also what a combo box reports when
  // nothing is selected.
  EXPECT_EQ(CPageLegacy::LegacyHoleTypeCode(-1), -1);
  EXPECT_EQ(CPageLegacy::LegacyHoleTypeCode(10), -1);
  CPageLegacy page;
  page.m_dValues[0] = 0.005;
  ASSERT_EQ(RunPage(page, DialogScript().Do([&](CDialog& d) {
              CPropertyPage& p = PageOf(d);
              EXPECT_EQ(page.m_list.GetColumnText(0).str(), RavintaString(2821));
              EXPECT_EQ(page.m_list.GetColumnText(1).str(), RavintaString(2822));
              CRect list;
              page.m_list.GetWindowRect(&list);
              EXPECT_EQ(page.m_list.GetColumnWidth(0), list.Width() / 2);
              EXPECT_TRUE(Enabled(p, CPageLegacy::kHoleType));
              for (int index = 0; index < 10; ++index) {
                SCOPED_TRACE(index);
                EXPECT_EQ(CPageLegacy::LegacyHoleTypeCode(index), types[index].code);
                p.GetDlgItem(CPageLegacy::kHoleType)->UserSelect(index);
                // Fatal, because the loop below indexes the captions by row and a longer list
                // would run past their end.
                ASSERT_EQ(page.m_list.GetItemCount(), int(types[index].captions.size()));
                for (int row = 0; row < page.m_list.GetItemCount(); ++row)
                  EXPECT_EQ(page.m_list.GetItemText(row, 1).str(), RavintaString(types[index].captions[std::size_t(row)]));
                EXPECT_EQ(page.m_list.GetItemText(0, 0).str(), "5.00mm");
                CBitmap expected;
                ASSERT_TRUE(expected.LoadBitmap(UINT(types[index].picture)));
                CBitmap* shown = CBitmap::FromHandle(page.m_picture.GetBitmap());
                // Null must stop the test before GetImage is called. The images are compared and
                // not the handles, since the expected bitmap is loaded separately here.
                ASSERT_NE(shown, nullptr);
                EXPECT_TRUE(*shown->GetImage() == *expected.GetImage()) << types[index].picture;
                // Counts the buttons that have a window. Six are expected even for index 6 with
                // its two rows, so the buttons do not follow the row count.
                int buttons = 0;
                for (CCmpBtn& b : page.m_list.m_buttons) buttons += b.GetSafeHwnd() ? 1 : 0;
                EXPECT_EQ(buttons, 6);
              }
            })),
            IDCANCEL);
}

// Mode 1 takes lengths and angles from 0, mode 2 only from 0.001 mm and 1 degree; so 0.5 degrees
// is refused when replacing. Text that is no number is refused like a value out of range.
TEST_F(HoleTypePagesTest, TheLegacyRangesInBothModes) {
  struct Case {
    int mode;
    int type;  // index of list 460
    int row;
    const char* text;
    bool accepted;
    double value;
  };
  const double degree = kPi / 180;
  // Type 6 has two length rows, and type 7 adds an angle in row 2. Values are in metres or radians
  // and are not looked at when the entry is refused.
  const Case cases[] = {
      {1, 6, 0, "0", true, 0.0},        {2, 6, 0, "0", false, 0},          {2, 6, 0, "0.001", true, 1e-6},
      {2, 6, 1, "1000000", true, 1000}, {2, 6, 1, "1000000.01", false, 0}, {1, 6, 0, "-1", false, 0},
      {2, 7, 2, "1", true, degree},     {2, 7, 2, "180", true, kPi},       {2, 7, 2, "0.5", false, 0},
      {1, 7, 2, "0", true, 0.0},        {1, 7, 2, "181", false, 0},        {2, 6, 0, "abc", false, 0},
  };
  for (int mode : {1, 2}) {
    CPageLegacy page;
    page.m_nMode = mode;
    RunPage(page, DialogScript().Do([&](CDialog& d) {
      CPropertyPage& p = PageOf(d);
      EXPECT_EQ(Enabled(p, CPageLegacy::kHoleType), mode == 1);
      EXPECT_EQ(Enabled(p, CPageLegacy::kEndCondition), mode == 1);
      for (const Case& c : cases) {
        if (c.mode != mode) continue;
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.text);
        // Sent as a message because the box is disabled in mode 2. CB_SETCURSEL brings no
        // selection notice, so CheckRowValue has to go by the box itself for row 2 of type 7 to
        // count as an angle.
        p.GetDlgItem(CPageLegacy::kHoleType)->SendMessage(CB_SETCURSEL, WPARAM(c.type));
        // Starts at -1 so that an accepted 0 can be told from a value that was not written.
        double value = -1;
        CString error;
        EXPECT_EQ(page.CheckRowValue(c.text, c.row, &value, &error), c.accepted);
        if (c.accepted) {
          EXPECT_NEAR(value, c.value, 1e-12);
        }
        if (!c.accepted) {
          EXPECT_FALSE(error.IsEmpty());
        }
        // Rows 0 and 1 are lengths with one common range message; the angle in row 2 has other
        // bounds and is left out.
        if (!c.accepted && mode == 2 && c.row < 2) {
          EXPECT_EQ(error.str(), kReplaceRange);
        }
      }
    }));
  }
}

// A stored number belongs to its row, not to what the row means under one type. Changing the type
// keeps 0.009 in row 2 but reads it as radians, and 0.009 * 180 / pi is about 0.52 degrees.
TEST_F(HoleTypePagesTest, LegacyValuesBelongToTheRowsAndAreEditedInPlace) {
  CPageLegacy page;
  page.m_dValues[2] = 0.009;  // the counterbore diameter of index 0
  RunPage(page, DialogScript().Do([&](CDialog& d) {
    CPropertyPage& p = PageOf(d);
    EXPECT_EQ(page.m_list.GetItemText(2, 0).str(), "9.00mm");
    // Index 4: row 2 is the countersink angle now, and its value an angle.
    p.GetDlgItem(CPageLegacy::kHoleType)->UserSelect(4);
    EXPECT_EQ(page.m_list.GetItemText(2, 1).str(), RavintaString(2831));
    EXPECT_EQ(page.m_list.GetItemText(2, 0).str(), "0.52\xC2\xB0");
    double value = 0;
    EXPECT_TRUE(page.CheckRowValue("90", 2, &value, nullptr));
    EXPECT_NEAR(value, kPi / 2, 1e-12);
    // Row 0 typed in place: the text stays as typed, the value in metres.
    page.m_list.UserClickCell(0, 0);
    // Two clicks open the edit, the first one selecting the row. Later, with row 0 still selected,
    // a single click is enough.
    page.m_list.UserClickCell(0, 0);
    CEdit* edit = page.m_list.GetEditControl();
    ASSERT_NE(edit, nullptr);
    edit->UserSetText("6");
    edit->UserPressKey(VK_RETURN);
    EXPECT_EQ(page.m_list.GetItemText(0, 0).str(), "6");
    EXPECT_NEAR(page.m_dValues[0], 0.006, 1e-12);
    // A refused entry: the range message, the row and its value as they were.
    page.m_list.UserClickCell(0, 0);
    // Asked for again, because a list view makes a new edit control for each label edit and the
    // earlier pointer no longer holds.
    edit = page.m_list.GetEditControl();
    ASSERT_NE(edit, nullptr);
    m_script.ExpectMessageBox(IDOK, "Enter a value between 0.00000000mm");
    edit->UserSetText("-3");
    edit->UserPressKey(VK_RETURN);
    EXPECT_EQ(page.m_list.GetItemText(0, 0).str(), "6");
    EXPECT_NEAR(page.m_dValues[0], 0.006, 1e-12);
    // Whatever the refused edit may have posted is handled here, while the page is still up and
    // before OK is clicked.
    platform::PumpMessages();
  }).Click(IDOK));
  EXPECT_EQ(page.m_nHoleType, 4) << "kept when the sheet closed";
}

// In mode 1 the end condition decides: 1 gives no warning, 0 and 2 do. In mode 2 m_bDepthApplies
// decides, so end condition 0 is quiet when it is true. The warning comes at both clicks on the
// depth row, hence two boxes.
TEST_F(HoleTypePagesTest, TheDepthWarningLeavesTheLabelEditAlone) {
  struct Case {
    int mode;
    int endCondition;
    bool depthApplies;
    bool warned;
  };
  const Case cases[] = {{1, 0, true, true}, {1, 1, true, false}, {1, 2, true, true}, {2, 0, false, true}, {2, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.endCondition) + " " + std::to_string(c.depthApplies));
    CPageLegacy page;
    page.m_nMode = c.mode;
    page.m_nEndCondition = c.endCondition;
    page.m_bDepthApplies = c.depthApplies;
    m_script.ClearEvents();
    bool edited = false;
    RunPage(page, DialogScript().Do([&](CDialog&) {
      if (c.warned) m_script.ExpectMessageBox(IDOK, RavintaString(2834));
      page.m_list.UserClickCell(1, 0);
      if (c.warned) m_script.ExpectMessageBox(IDOK, RavintaString(2834));
      page.m_list.UserClickCell(1, 0);
      edited = page.m_list.GetEditControl() != nullptr;
    }));
    EXPECT_TRUE(edited) << "the second click edits the depth row";
    EXPECT_EQ(m_script.MessageBoxTexts().size(), c.warned ? 2u : 0u);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_script.Problems().empty()) << m_script.Problems().front();
  }
}

// FillFromHole needs no running sheet and writes straight into the members. Legacy8 gives index 5,
// which is code 8 with five rows; their buttons go to state 3, while the sixth, which has no row,
// reads 2.
TEST_F(HoleTypePagesTest, ALegacyHoleTakenAsPatternAndTheRowsFilledWhenThePageIsLeft) {
  CPageLegacy page;
  page.FillFromHole(Data("Legacy8").Get());
  EXPECT_EQ(page.m_nHoleType, 5);
  EXPECT_EQ(page.m_nEndCondition, 1);
  const double values[] = {0.005, 0.01, 0.009, kPi / 2, kDrill};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(page.m_dValues[i], values[i], 1e-12) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(page.m_list.m_buttons[i].m_nState, i < 5 ? 3 : 2) << i;
  // Code 12 is not a legacy type: only the end condition is taken.
  page.FillFromHole(Data("Legacy12").Get());
  EXPECT_EQ(page.m_nEndCondition, 2);
  EXPECT_EQ(page.m_nHoleType, 5);
  EXPECT_NEAR(page.m_dValues[0], 0.005, 1e-12);

  // Replace from the first hole: its values by the names of its entry; several holes show
  // empty rows, which are not filled when the page is left.
  CPageLegacy replace;
  replace.m_nMode = 2;
  // Has to be set before PrepareReplace, because the type decides which names are looked up and
  // which row each value goes to. Index 5 is the type that Legacy8 gave above.
  replace.m_nHoleType = 5;
  replace.PrepareReplace(Hole("Legacy8"), true, false);
  EXPECT_FALSE(replace.m_bDepthApplies);
  // The hole's values reach the members although several holes are selected; it is only the rows
  // in the sheet that stay empty.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(replace.m_dValues[i], values[i], 1e-12) << i;
  RunPage(replace, DialogScript()
                       .Do([&](CDialog&) {
                         for (int row = 0; row < 5; ++row) EXPECT_TRUE(replace.m_list.GetItemText(row, 0).IsEmpty());
                         int buttons = 0;
                         for (CCmpBtn& b : replace.m_list.m_buttons) buttons += b.GetSafeHwnd() ? 1 : 0;
                         EXPECT_EQ(buttons, 0) << "no compare buttons on the replace page";
                       })
                       .Click(IDOK));
  // Flags 0 to 4 belong to the five rows left empty. The sixth has no row and is still true, so a
  // set flag alone does not prove that something was typed.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(replace.m_bFilled[i], i >= 5) << i;
}

}  // namespace hole_type_pages_test
}  // namespace halvory::test
