// The pattern dialogs on patterns the host's modeller made: each dialog's members with their
// defaults, controls and what OK leaves in them (the contract of the pattern lists), criteria
// dialogs reopened as they were left, the linear and circular dialogs' switches, options and
// ranges, the curve-driven dialogs' spacing rows, loading and OK check, and the sketch and table
// dialogs' whole-number edits.
#include <functional>
#include <memory>

#include "controls/CompareButton.h"
#include "controls/qmCvRVNEditGroup.h"
#include "featurefind/dialogs/CCirPatternDlg.h"
#include "featurefind/dialogs/CCvUiFindDrivenPattern.h"
#include "featurefind/dialogs/CLinPatternDlg.h"
#include "featurefind/dialogs/cvUICurveDrivenPattern.h"
#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modCvLinearPattern.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/mfc/Controls.h"
#include "platform/win/Module.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace pattern_dialogs_test {

using namespace dialog_state;
using platform::DialogScript;

// Runs the pattern dialogs from scripts of user steps and then reads their members, which is how
// the pattern lists get the result. A dialog is made, or filled by LoadFeature, then shown by Run
// until the script closes it, and checked afterwards; some are run twice on one object to show
// what survives. Lengths are typed in millimetres and angles in degrees, while the members hold
// metres and radians. Expected message boxes are announced to m_script before the step that raises
// them, and loops that count boxes clear its events after each case.
constexpr double kPi = 3.14159265358979323846;

// GoogleTest makes a new fixture object for each test, and SetUp opens the part with the patterns
// again, so the tests do not share a document.
class PatternDialogTest : public DialogTest {
 public:
  void SetUp() override {
    // This override replaces the base version, so the base set-up has to be called by hand, and it
    // comes before the part is opened.
    DialogTest::SetUp();
    m_doc = OpenPart(dialog_parts::PatternPart, "patterns.crvprt");
    // A fatal failure in SetUp keeps the test body from running, which is why the tests use m_doc
    // without checking it.
    ASSERT_TRUE(m_doc);
  }

 protected:
  host::HostDocument* m_doc = nullptr;
};

// One member of a dialog: the control that sets it, how a user sets it, its default and what
// OK leaves in it.
struct Field {
  // Only labels a failure; the control is found by its id.
  const char* name;
  // Rows of kind kNone set nothing. Their id is 0 or that of the button the row is about, and the
  // script does not use it.
  int id;
  enum Kind { kCheck, kSelect, kText, kNone } kind;
  // The check state for kCheck and the index to select for kSelect; text rows take typed instead.
  int choice;
  // In the units a user types, while initial and after are in those of the member: a spacing typed
  // as 10 is expected as 0.01, an angle typed as 45 as kPi / 4.
  const char* typed;
  double initial;
  double after;
  // Reads the member through the dialog's base class and turns it into a double, so that lengths,
  // counts, indexes and flags fit into one table. M, GroupValue and GroupCode make these readers.
  std::function<double(CDialog&)> member;
};

// A dialog and its rows. The rows are also the order of the user's steps, so a switch that enables
// other controls has to stand before them: the two-directions check comes first in the linear
// criteria, ahead of spacing 2 and count 2.
struct Contract {
  const char* dialog;
  // Answers a base pointer; the concrete class is known again only to the readers of the rows,
  // which cast back to it.
  std::function<std::unique_ptr<CDialog>()> make;
  std::vector<Field> fields;
};

// The compiler picks the overload by the type of the member, so a row only has to name it. For an
// inherited member D becomes the base class that declares it, and the cast holds for dialogs
// derived from that class too.
template <class D>
std::function<double(CDialog&)> M(double D::*member) {
  // The cast is not checked at run time, so a reader may only be given the kind of dialog its own
  // contract makes.
  return [member](CDialog& d) { return static_cast<D&>(d).*member; };
}
template <class D>
std::function<double(CDialog&)> M(int D::*member) {
  // An int fits exactly into a double, so indexes and states can be compared with the table
  // without loss.
  return [member](CDialog& d) { return double(static_cast<D&>(d).*member); };
}
template <class D>
std::function<double(CDialog&)> M(bool D::*member) {
  // Gives 1 or 0, which is why the rows for flags expect those numbers.
  return [member](CDialog& d) { return (static_cast<D&>(d).*member) ? 1.0 : 0.0; };
}
// For values that sit in an edit group of the curve-driven dialogs and not in a plain member. G is
// deduced, so the groups need not be of one type as long as they have GetValue.
template <class D, class G>
std::function<double(CDialog&)> GroupValue(G D::*group) {
  return [group](CDialog& d) { return (static_cast<D&>(d).*group).GetValue(); };
}
// Reads the operator code kept beside a group's value. In the table the criteria's first count has
// code 1 before and after. The replacement's counts start at 3; the typed first count keeps it,
// while the second, which is never typed, ends at 7.
template <class D, class G>
std::function<double(CDialog&)> GroupCode(G D::*group) {
  return [group](CDialog& d) { return double((static_cast<D&>(d).*group).GetDoubleParam().op); };
}

// Reads the defaults from a dialog not yet shown, lets one script set the rows that have a control
// to set, clicks OK and reads the members again. Rows of kind kNone show what OK does to members
// that no step of their own touches.
TEST_F(PatternDialogTest, EachDialogsMembersDefaultsControlsAndWhatOkLeavesInThem) {
  using L = CFindLinPatternDlg;
  using RL = CRepLinPatternDlg;
  using C = CFindCirPatternDlg;
  using RC = CRepCirPatternDlg;
  using F = cvUIFindCurveDrivenPattern;
  using RF = cvUIModifyCurveDrivenPattern;
  using S = CCvUiFindSketchPattern;
  using T = CCvUiFindTablePattern;
  // An id counts only within its dialog: 525 is a spacing choice, a second value or a flag
  // depending on the template. An emptied edit keeps the old value and raises a flag instead, as
  // the second count of the linear replacement shows, which stays 1 with its blank flag set.
  const Contract contracts[] = {
      {"linear criteria",
       [] { return std::make_unique<L>(); },
       {{"two directions", 180, Field::kCheck, 1, nullptr, 0, 1, M(&L::m_nTwoDirections)},
        {"option", 644, Field::kSelect, 2, nullptr, 0, 2, M(&L::m_nOptionIndex)},
        {"flag", 523, Field::kSelect, 1, nullptr, 0, 1, M(&L::m_nFlagIndex)},
        {"kind", 524, Field::kSelect, 4, nullptr, 0, 4, M(&L::m_nKindIndex)},
        {"spacing 1", 494, Field::kText, 0, "10", 0, 0.01, M(&L::m_dSpacing1)},
        {"spacing 2", 495, Field::kText, 0, "20", 0, 0.02, M(&L::m_dSpacing2)},
        {"count 1", 1001, Field::kText, 0, "3", 0, 3, M(&L::m_dCount1)},
        {"count 2", 491, Field::kText, 0, "2", 0, 2, M(&L::m_dCount2)},
        {"seed value", 1007, Field::kText, 0, "1", 0, 1, M(&L::m_dSeedValue)},
        {"count 1 operator", 1000, Field::kNone, 0, nullptr, 2, 2, M(&L::m_nCount1State)},
        {"spacing 1 operator", 1002, Field::kNone, 0, nullptr, 2, 2, M(&L::m_nSpacing1State)},
        {"count 2 operator", 1009, Field::kNone, 0, nullptr, 2, 2, M(&L::m_nCount2State)},
        {"spacing 2 operator", 1012, Field::kNone, 0, nullptr, 2, 2, M(&L::m_nSpacing2State)},
        {"seed operator", 1006, Field::kNone, 0, nullptr, 2, 2, M(&L::m_nSeedState)}}},
      {"linear replacement",
       [] { return std::make_unique<RL>(); },
       {{"option", 639, Field::kSelect, 1, nullptr, 0, 1, M(&RL::m_nOptionIndex)},
        {"flag", 647, Field::kSelect, 2, nullptr, 0, 2, M(&RL::m_nFlagIndex)},
        {"several", 0, Field::kNone, 0, nullptr, 0, 0, M(&RL::m_bSeveralSelected)},
        {"spacing 1", 1004, Field::kText, 0, "15", 0, 0.015, M(&RL::m_dSpacing1)},
        {"spacing 1 blank", 0, Field::kNone, 0, nullptr, 0, 0, M(&RL::m_bSpacing1Blank)},
        {"spacing 2", 1013, Field::kText, 0, "25", 0, 0.025, M(&RL::m_dSpacing2)},
        {"count 1", 1001, Field::kText, 0, "4", 1, 4, M(&RL::m_dCount1)},
        {"count 2", 1010, Field::kText, 0, "", 1, 1, M(&RL::m_dCount2)},
        {"count 2 blank", 0, Field::kNone, 0, nullptr, 0, 1, M(&RL::m_bCount2Blank)}}},
      {"circular criteria",
       [] { return std::make_unique<C>(); },
       {{"first option", 1010, Field::kSelect, 2, nullptr, 0, 2, M(&C::m_nOption1Index)},
        {"second option", 1011, Field::kSelect, 1, nullptr, 0, 1, M(&C::m_nOption2Index)},
        {"kind", 1012, Field::kSelect, 3, nullptr, 0, 3, M(&C::m_nKindIndex)},
        {"angle", 487, Field::kText, 0, "360", 0, 2 * kPi, M(&C::m_dAngle)},
        {"instances", 1001, Field::kText, 0, "6", 0, 6, M(&C::m_dInstances)},
        {"seed value", 483, Field::kText, 0, "0", 0, 0, M(&C::m_dSeedValue)},
        {"instance operator", 479, Field::kNone, 0, nullptr, 2, 2, M(&C::m_nInstancesState)},
        {"angle operator", 480, Field::kNone, 0, nullptr, 2, 2, M(&C::m_nAngleState)},
        {"seed operator", 481, Field::kNone, 0, nullptr, 2, 2, M(&C::m_nSeedState)}}},
      {"circular replacement",
       [] { return std::make_unique<RC>(); },
       {{"second option", 1012, Field::kCheck, 1, nullptr, 0, 1, M(&RC::m_nOption2)},
        {"angle", 489, Field::kText, 0, "45", 0, kPi / 4, M(&RC::m_dAngle)},
        {"first option", 1011, Field::kCheck, 1, nullptr, 0, 1, M(&RC::m_nOption1)},
        {"instances", 1001, Field::kText, 0, "8", 1, 8, M(&RC::m_dInstances)},
        {"several", 0, Field::kNone, 0, nullptr, 0, 0, M(&RC::m_bSeveralSelected)},
        {"angle blank", 0, Field::kNone, 0, nullptr, 0, 0, M(&RC::m_bAngleBlank)}}},
      {"curve-driven criteria",
       [] { return std::make_unique<F>(); },
       {{"second direction", 613, Field::kCheck, 1, nullptr, 0, 1, M(&F::m_nDirection2)},
        {"spacing-1 choice", 525, Field::kSelect, 1, nullptr, 0, 1, M(&F::m_nSpacing1Index)},
        {"spacing-2 choice", 524, Field::kSelect, 2, nullptr, 0, 2, M(&F::m_nSpacing2Index)},
        {"first value", 526, Field::kSelect, 1, nullptr, 0, 1, M(&F::m_nValue1Index)},
        {"second value", 527, Field::kSelect, 2, nullptr, 0, 2, M(&F::m_nValue2Index)},
        {"yes/no", 528, Field::kSelect, 2, nullptr, 0, 2, M(&F::m_nYesNoIndex)},
        {"direction-2 yes/no", 612, Field::kSelect, 1, nullptr, 0, 1, M(&F::m_nDirection2YesNoIndex)},
        {"kind", 529, Field::kSelect, 2, nullptr, 0, 2, M(&F::m_nKindIndex)},
        {"count 1", 597, Field::kText, 0, "3", 0, 3, GroupValue(&F::m_count1)},
        {"count 1 code", 0, Field::kNone, 0, nullptr, 1, 1, GroupCode(&F::m_count1)},
        {"count 2", 601, Field::kText, 0, "2", 0, 2, GroupValue(&F::m_count2)},
        {"spacing 1", 604, Field::kText, 0, "20", 0, 0.02, GroupValue(&F::m_spacing1)},
        {"seed value", 609, Field::kText, 0, "1", 0, 1, GroupValue(&F::m_seed)}}},
      {"curve-driven replacement",
       [] {
         auto d = std::make_unique<RF>();
         // Without the flag the direction-2 controls would be disabled, as they are for a pattern
         // with one direction, and the script could not use them as a user does.
         d->m_bDirection2 = true;  // as loaded from a pattern with a second direction
         return d;
       },
       {{"spacing-1 choice", 526, Field::kSelect, 1, nullptr, 0, 1, M(&RF::m_nSpacing1Index)},
        {"spacing 1", 625, Field::kText, 0, "5", 0, 0.005, GroupValue(&RF::m_spacing1)},
        {"spacing-2 choice", 527, Field::kSelect, 2, nullptr, 0, 2, M(&RF::m_nSpacing2Index)},
        {"first value", 630, Field::kSelect, 2, nullptr, 0, 2, M(&RF::m_nValue1Index)},
        {"second value", 525, Field::kSelect, 1, nullptr, 0, 1, M(&RF::m_nValue2Index)},
        {"direction-2 yes/no", 634, Field::kSelect, 2, nullptr, 0, 2, M(&RF::m_nDirection2YesNoIndex)},
        {"yes/no", 638, Field::kSelect, 1, nullptr, 0, 1, M(&RF::m_nYesNoIndex)},
        {"count 1", 621, Field::kText, 0, "4", 0, 4, GroupValue(&RF::m_count1)},
        {"count 1 code", 0, Field::kNone, 0, nullptr, 3, 3, GroupCode(&RF::m_count1)},
        {"count 2 code", 0, Field::kNone, 0, nullptr, 3, 7, GroupCode(&RF::m_count2)},
        {"several", 0, Field::kNone, 0, nullptr, 0, 0, M(&RF::m_bSeveralSelected)},
        {"direction-2 flag", 0, Field::kNone, 0, nullptr, 1, 1, M(&RF::m_bDirection2)}}},
      {"sketch criteria",
       [] { return std::make_unique<S>(); },
       {{"flag", 525, Field::kSelect, 2, nullptr, 0, 2, M(&S::m_nFlagIndex)},
        {"kind", 526, Field::kSelect, 1, nullptr, 0, 1, M(&S::m_nKindIndex)},
        {"instance value", 1013, Field::kText, 0, "12", 0, 12, M(&S::m_dInstanceValue)},
        {"seed value", 1007, Field::kText, 0, "2", 0, 2, M(&S::m_dSeedValue)},
        {"seed operator", 1006, Field::kNone, 0, nullptr, 2, 2, M(&S::m_nSeedState)},
        {"instance operator", 1012, Field::kNone, 0, nullptr, 2, 2, M(&S::m_nInstanceState)}}},
      {"table criteria",
       [] { return std::make_unique<T>(); },
       {{"flag", 526, Field::kSelect, 1, nullptr, 0, 1, M(&T::m_nFlagIndex)},
        {"kind", 642, Field::kSelect, 3, nullptr, 0, 3, M(&T::m_nKindIndex)},
        {"instance value", 1013, Field::kText, 0, "7", 0, 7, M(&T::m_dInstanceValue)},
        {"seed value", 1007, Field::kText, 0, "1000", 0, 1000, M(&T::m_dSeedValue)}}},
  };
  for (const Contract& c : contracts) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<CDialog> dialog = c.make();
    // Read before the dialog has a window, so these are the values from construction and from
    // make, not what the controls turned them into.
    for (const Field& f : c.fields) EXPECT_DOUBLE_EQ(f.member(*dialog), f.initial) << f.name;
    DialogScript script(dialog->GetTemplateId());
    for (const Field& f : c.fields) {
      if (f.kind == Field::kCheck) script.Check(f.id, f.choice);
      if (f.kind == Field::kSelect) script.Select(f.id, f.choice);
      if (f.kind == Field::kText) script.SetText(f.id, f.typed);
    }
    script.Click(IDOK);
    ASSERT_EQ(Run(*dialog, script), IDOK);
    // A tolerance is needed here because typed values have been converted: 45 degrees turned into
    // radians need not be the very same double as kPi / 4.
    for (const Field& f : c.fields) EXPECT_NEAR(f.member(*dialog), f.after, 1e-12) << f.name;
  }
}

// A compare button starts in state 2 and goes to 1, 3 and back to 2. The second run uses the same
// object, so what it shows can only come from the members the first one left.
TEST_F(PatternDialogTest, CriteriaDialogsReopenAsLeftAndThreeClicksBringAButtonBack) {
  struct Case {
    const char* dialog;
    std::function<std::unique_ptr<CDialog>()> make;
    // The compare button to click, a combo box with the index to choose in it, and the edit that
    // is typed into.
    int button, box, choice, edit;
    const char* typed;
    std::function<int(CDialog&)> state;
  };
  const Case cases[] = {
      {"linear", [] { return std::make_unique<CFindLinPatternDlg>(); }, 1000, 524, 2, 1001, "5",
       [](CDialog& d) { return static_cast<CFindLinPatternDlg&>(d).m_nCount1State; }},
      {"circular", [] { return std::make_unique<CFindCirPatternDlg>(); }, 480, 1010, 1, 487, "90",
       [](CDialog& d) { return static_cast<CFindCirPatternDlg&>(d).m_nAngleState; }},
      {"curve driven", [] { return std::make_unique<cvUIFindCurveDrivenPattern>(); }, 1004, 525, 1, 604, "30",
       [](CDialog& d) { return static_cast<cvUIFindCurveDrivenPattern&>(d).m_spacing1.GetComparisonState(); }},
      {"sketch", [] { return std::make_unique<CCvUiFindSketchPattern>(); }, 1012, 525, 2, 1013, "9",
       [](CDialog& d) { return static_cast<CCvUiFindDrivenPattern&>(d).m_nInstanceState; }},
      {"table", [] { return std::make_unique<CCvUiFindTablePattern>(); }, 1006, 642, 4, 1007, "3",
       [](CDialog& d) { return static_cast<CCvUiFindDrivenPattern&>(d).m_nSeedState; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<CDialog> dialog = c.make();
    std::string typedText;
    DialogScript first(dialog->GetTemplateId());
    // Three clicks make one full round. The expected state is captured by value, because the steps
    // run only after this loop has ended.
    for (int expected : {1, 3, 2})
      first.Click(c.button).Do([&, expected](CDialog& d) {
        EXPECT_EQ(c.state(d), expected);
        EXPECT_EQ(Text(d, c.button), RavintaString(CompareStateCaption(expected)));
      });
    // The fourth click leaves the button at 1. A fresh dialog starts at 2, so the reopened one can
    // be told from a dialog that has lost its state.
    first.Click(c.button).Select(c.box, c.choice).SetText(c.edit, c.typed).Click(IDOK);
    ASSERT_EQ(Run(*dialog, first), IDOK);
    ASSERT_EQ(Run(*dialog, DialogScript(dialog->GetTemplateId())
                               .Do([&](CDialog& d) {
                                 EXPECT_EQ(c.state(d), 1);
                                 EXPECT_EQ(Text(d, c.button), RavintaString(2858));
                                 EXPECT_EQ(Selected(d, c.box), c.choice);
                                 // Copied while the window exists; the comparison follows after
                                 // the run.
                                 typedText = Text(d, c.edit);
                               })
                               .Click(IDCANCEL)),
              IDCANCEL);
    // Only the beginning is compared, as a length or an angle may be shown with decimals and a
    // unit after the typed digits.
    EXPECT_EQ(typedText.substr(0, std::string(c.typed).size()), c.typed);
  }
}

// The yes/no boxes are filled with strings by the dialogs and show the index held in the member.
// The two-direction check turns the controls of the second direction on and off together.
TEST_F(PatternDialogTest, LinearAndCircularYesNoBoxesAndTheTwoDirectionSwitch) {
  const std::vector<std::string> yesNo = {RavintaString(2881), RavintaString(2882), RavintaString(2883)};
  CFindLinPatternDlg linear;
  linear.m_nFlagIndex = 2;
  // Box 644 belongs to the second direction. It must show this choice even though the switch is
  // off and the box disabled.
  linear.m_nOptionIndex = 1;
  // The controls governed by the check. EnabledOf gives those that are enabled, so the whole list
  // back means that all are on and an empty one that all are off.
  const std::initializer_list<int> direction2 = {1009, 1012, 498, 499, 491, 495, 497, 493, 645, 644};
  ASSERT_EQ(Run(linear, DialogScript(CFindLinPatternDlg::IDD)
                            .Do([&](CDialog& d) {
                              EXPECT_EQ(Entries(d, 523), yesNo);
                              EXPECT_EQ(Entries(d, 644), yesNo);
                              EXPECT_EQ(Selected(d, 523), 2);
                              EXPECT_EQ(Selected(d, 644), 1);
                              EXPECT_EQ(Entries(d, 524).size(), 5u) << "the kinds are the template's";
                              EXPECT_EQ(EnabledOf(d, direction2), std::vector<int>{});
                            })
                            .Check(CFindLinPatternDlg::kTwoDirectionsCheck)
                            .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, direction2), std::vector<int>(direction2)); })
                            .Check(CFindLinPatternDlg::kTwoDirectionsCheck, 0)
                            .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, direction2), std::vector<int>{}); })
                            .Click(IDOK)),
            IDOK);
  CFindCirPatternDlg circular;
  // The second option is set to 2 and the first left at 0, so boxes 1010 and 1011 would show it if
  // they were mixed up.
  circular.m_nOption2Index = 2;
  ASSERT_EQ(Run(circular, DialogScript(CFindCirPatternDlg::IDD)
                              .Do([&](CDialog& d) {
                                EXPECT_EQ(Entries(d, 1010), yesNo);
                                EXPECT_EQ(Entries(d, 1011), yesNo);
                                EXPECT_EQ(Selected(d, 1010), 0);
                                EXPECT_EQ(Selected(d, 1011), 2);
                              })
                              .Click(IDOK)),
            IDOK);
}

// One pattern fills all the values, and an OK without changes leaves none of them blank. With
// several patterns the edits start empty, and an OK without typing marks all four as blank.
TEST_F(PatternDialogTest, LinearReplacementLoadsAPatternOrStartsEmptyForSeveral) {
  struct Case {
    const char* name;
    bool several;
    double count1, count2, spacing1, spacing2;
    int option, flag;
  };
  // Row has no second direction: its count 2 shows 1 and its spacing 2 its spacing 1.
  const Case cases[] = {{"Studs", false, 3, 2, 0.01, 0.02, 2, 1}, {"Row", false, 2, 1, 0.012, 0.012, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRepLinPatternDlg dialog;
    // Loading fills the members without a window, so they can be checked before the dialog is run.
    dialog.LoadFeature(Feature<modLinearPattern, modCvLinearPattern>(m_doc, c.name), c.several);
    EXPECT_DOUBLE_EQ(dialog.m_dCount1, c.count1);
    EXPECT_DOUBLE_EQ(dialog.m_dCount2, c.count2);
    EXPECT_NEAR(dialog.m_dSpacing1, c.spacing1, 1e-12);
    EXPECT_NEAR(dialog.m_dSpacing2, c.spacing2, 1e-12);
    EXPECT_EQ(dialog.m_nOptionIndex, c.option);
    EXPECT_EQ(dialog.m_nFlagIndex, c.flag);
    ASSERT_EQ(Run(dialog, DialogScript(CRepLinPatternDlg::IDD).Click(IDOK)), IDOK);
    for (bool blank : {dialog.m_bSpacing1Blank, dialog.m_bSpacing2Blank, dialog.m_bCount1Blank, dialog.m_bCount2Blank})
      EXPECT_FALSE(blank);
  }
  // Several: four empty edits, both choices unchanged; OK at once hands over no value.
  CRepLinPatternDlg dialog;
  dialog.LoadFeature(Feature<modLinearPattern, modCvLinearPattern>(m_doc, "Studs"), true);
  // Put in after loading on purpose. With several patterns the boxes start at 0 whatever the
  // member holds, and OK writes that 0 back, so a choice left over from before does not reach the
  // selection.
  dialog.m_nOptionIndex = 2;
  ASSERT_EQ(Run(dialog, DialogScript(CRepLinPatternDlg::IDD)
                            .Do([](CDialog& d) {
                              for (int id : {1004, 1013, 1001, 1010}) EXPECT_TRUE(Text(d, id).empty()) << id;
                              EXPECT_EQ(Selected(d, 639), 0);
                              EXPECT_EQ(Selected(d, 647), 0);
                            })
                            .Click(IDOK)),
            IDOK);
  for (bool blank : {dialog.m_bSpacing1Blank, dialog.m_bSpacing2Blank, dialog.m_bCount1Blank, dialog.m_bCount2Blank})
    EXPECT_TRUE(blank);
  EXPECT_EQ(dialog.m_nOptionIndex, 0);
  EXPECT_EQ(dialog.m_nFlagIndex, 0);
}

// 0 is a value to compare with when finding, but it is refused as a new spacing or count. After a
// refusal the edit has to go back to the last accepted entry, here the 5, and not to the default.
TEST_F(PatternDialogTest, ZeroIsACriterionButNoReplacementSpacingOrCount) {
  struct Case {
    const char* dialog;
    std::function<std::unique_ptr<CDialog>()> make;
    int edit;
    double before;
    bool zeroTaken;
    std::function<double(CDialog&)> member;
  };
  const Case cases[] = {
      {"linear criteria spacing", [] { return std::make_unique<CFindLinPatternDlg>(); }, 494, 0.0, true,
       M(&CFindLinPatternDlg::m_dSpacing1)},
      {"linear criteria count", [] { return std::make_unique<CFindLinPatternDlg>(); }, 1001, 0.0, true,
       M(&CFindLinPatternDlg::m_dCount1)},
      {"linear replacement spacing", [] { return std::make_unique<CRepLinPatternDlg>(); }, 1004, 0.0, false,
       M(&CRepLinPatternDlg::m_dSpacing1)},
      {"linear replacement count", [] { return std::make_unique<CRepLinPatternDlg>(); }, 1001, 1.0, false,
       M(&CRepLinPatternDlg::m_dCount1)},
      {"circular criteria count", [] { return std::make_unique<CFindCirPatternDlg>(); }, 1001, 0.0, true,
       M(&CFindCirPatternDlg::m_dInstances)},
      {"circular replacement count", [] { return std::make_unique<CRepCirPatternDlg>(); }, 1001, 1.0, false,
       M(&CRepCirPatternDlg::m_dInstances)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<CDialog> dialog = c.make();
    DialogScript script(dialog->GetTemplateId());
    // Moving the focus makes the edit accept the 5, so that a refused 0 has an entry to go back
    // to.
    script.SetText(c.edit, "5").Do([](CDialog& d) { d.GetDlgItem(IDCANCEL)->UserFocus(); });
    // Announced in a step of its own, before the 0 is typed, and only where it will be refused;
    // the criteria must raise no box at all.
    if (!c.zeroTaken) script.Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK); });
    script.SetText(c.edit, "0").Click(IDOK);
    // A refused entry keeps the dialog open with the old value shown.
    if (!c.zeroTaken) script.Click(IDOK);
    ASSERT_EQ(Run(*dialog, script), IDOK);
    EXPECT_EQ(m_script.MessageBoxTexts().size(), c.zeroTaken ? 0u : 1u);
    // Edit 1004 is a spacing, so its 5 means millimetres and gives 0.005. The other refused
    // entries are counts at 1001 and stay 5.
    EXPECT_NEAR(c.member(*dialog), c.zeroTaken ? 0.0 : (c.edit == 1004 ? 0.005 : 5.0), 1e-12);
    // Without this the count of boxes would add up over the cases.
    m_script.ClearEvents();
  }
}

// With the first option on, the range of the angle includes both 0 and the full turn. With it off,
// both ends are outside while half a turn is still inside. Switching the option off is not
// accepted as long as the angle shown would then be out of range.
TEST_F(PatternDialogTest, CircularReplacementFirstOptionDecidesWhetherTheFullTurnBelongsToTheAngle) {
  using RC = CRepCirPatternDlg;
  // Only the first 12 characters are compared, so the checks do not depend on the rest of the
  // message.
  const auto rangeMessage = [](int id) { return RavintaString(id).substr(0, 12); };
  // Holes: 60 degrees without equal spacing; Ring: the full turn with it.
  RC holes;
  holes.LoadFeature(Feature<modCircularPattern, modCvCircularPattern>(m_doc, "Holes"), false);
  EXPECT_EQ(holes.m_nOption1, 0);
  EXPECT_NEAR(holes.m_dAngle, kPi / 3, 1e-12);
  EXPECT_DOUBLE_EQ(holes.m_dInstances, 6);
  RC ring;
  ring.LoadFeature(Feature<modCircularPattern, modCvCircularPattern>(m_doc, "Ring"), false);
  EXPECT_EQ(ring.m_nOption1, 1);
  EXPECT_NEAR(ring.m_dAngle, 2 * kPi, 1e-12);
  // One run goes through the whole exchange: the option will not go off at 360 degrees, goes off
  // once the edit has taken 90, and comes on again. Each step builds on the angle left by the one
  // before, so their order matters.
  ASSERT_EQ(Run(ring, DialogScript(RC::IDD)
                          .Do([](CDialog& d) {
                            qmEdit* angle = Edit(d, RC::kAngleEdit);
                            EXPECT_TRUE(angle->IsInRange(0.0));
                            EXPECT_TRUE(angle->IsInRange(2 * kPi));
                            EXPECT_TRUE(Enabled(d, RC::kOption1Check));
                          })
                          // The full turn shown does not fit open ends: the option stays on.
                          .Check(RC::kOption1Check, 0)
                          .Do([&](CDialog& d) {
                            // The dialog has put the check mark back, and the wider range is still
                            // in force, so the message asked for below is string 2810.
                            EXPECT_EQ(d.IsDlgButtonChecked(RC::kOption1Check), 1u);
                            EXPECT_TRUE(Edit(d, RC::kAngleEdit)->IsInRange(2 * kPi));
                            m_script.ExpectMessageBox(IDOK, rangeMessage(2810));
                            Edit(d, RC::kAngleEdit)->ShowRangeMessage();
                          })
                          .SetText(RC::kAngleEdit, "90")
                          .Do([](CDialog& d) { d.GetDlgItem(IDCANCEL)->UserFocus(); })
                          .Check(RC::kOption1Check, 0)
                          .Do([&](CDialog& d) {
                            EXPECT_EQ(d.IsDlgButtonChecked(RC::kOption1Check), 0u);
                            qmEdit* angle = Edit(d, RC::kAngleEdit);
                            EXPECT_FALSE(angle->IsInRange(0.0));
                            EXPECT_FALSE(angle->IsInRange(2 * kPi));
                            EXPECT_TRUE(angle->IsInRange(kPi));
                            // The message changes together with the range: string 2809 while the
                            // option is off, 2810 again once it is on.
                            m_script.ExpectMessageBox(IDOK, rangeMessage(2809));
                            angle->ShowRangeMessage();
                          })
                          .Check(RC::kOption1Check)
                          .Do([&](CDialog& d) {
                            m_script.ExpectMessageBox(IDOK, rangeMessage(2810));
                            Edit(d, RC::kAngleEdit)->ShowRangeMessage();
                          })
                          // Without an angle there is no option to choose.
                          .SetText(RC::kAngleEdit, "")
                          .Do([](CDialog& d) { EXPECT_FALSE(Enabled(d, RC::kOption1Check)); })
                          .SetText(RC::kAngleEdit, "30")
                          .Do([](CDialog& d) { EXPECT_TRUE(Enabled(d, RC::kOption1Check)); })
                          .SetText(RC::kAngleEdit, "   ")
                          .Do([](CDialog& d) { EXPECT_FALSE(Enabled(d, RC::kOption1Check)) << "blanks are no angle"; })
                          .SetText(RC::kAngleEdit, "30")
                          .Click(IDOK)),
            IDOK);
  // Emptying the edit disabled the option but did not clear it: after 30 was typed back it is
  // still on. 30 degrees is kPi / 6.
  EXPECT_EQ(ring.m_nOption1, 1);
  EXPECT_NEAR(ring.m_dAngle, kPi / 6, 1e-12);
  EXPECT_FALSE(ring.m_bAngleBlank);
  // Several: both edits start empty and the first option cannot be chosen.
  RC several;
  // For several patterns the dialog starts empty and takes nothing from a pattern, so null can be
  // passed here.
  several.LoadFeature(nullptr, true);
  ASSERT_EQ(Run(several, DialogScript(RC::IDD)
                             .Do([](CDialog& d) {
                               EXPECT_TRUE(Text(d, RC::kAngleEdit).empty());
                               EXPECT_TRUE(Text(d, RC::kInstancesEdit).empty());
                               EXPECT_FALSE(Enabled(d, RC::kOption1Check));
                             })
                             .Click(IDOK)),
            IDOK);
  EXPECT_TRUE(several.m_bAngleBlank);
  EXPECT_TRUE(several.m_bInstancesBlank);
}

// Choice 2 in a spacing box turns off the controls of that spacing, and the check turns the second
// direction on and off as a whole. The two work together: with the direction on and choice 2, the
// spacing goes off but the count at 601 stays.
TEST_F(PatternDialogTest, CurveDrivenSpacingRowsFollowTheirChoicesAndTheSecondDirection) {
  using F = cvUIFindCurveDrivenPattern;
  const std::initializer_list<int> spacing1 = {604, 499, 1004, 605};
  // Holds the count and the spacing of the second direction together. 608, 607, 1003 and 606 are
  // the spacing part, which can go off on its own.
  const std::initializer_list<int> direction2 = {601, 603, 602, 600, 608, 607, 1003, 606, 524, 612, 620, 615};
  F dialog;
  ASSERT_EQ(Run(dialog, DialogScript(F::IDD)
                            .Do([&](CDialog& d) {
                              EXPECT_EQ(EnabledOf(d, spacing1), std::vector<int>(spacing1));
                              EXPECT_EQ(EnabledOf(d, direction2), std::vector<int>{});
                            })
                            .Select(F::kSpacing1Box, 2)
                            .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, spacing1), std::vector<int>{}); })
                            .Check(F::kDirection2Check)
                            .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, direction2), std::vector<int>(direction2)); })
                            .Select(F::kSpacing2Box, 2)
                            .Do([&](CDialog& d) {
                              EXPECT_EQ(EnabledOf(d, {608, 607, 1003, 606}), std::vector<int>{});
                              EXPECT_TRUE(Enabled(d, 601));
                            })
                            .Check(F::kDirection2Check, 0)
                            .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, direction2), std::vector<int>{}); })
                            .Click(IDOK)),
            IDOK);
  // Reopened, the spacing-1 row is still off.
  ASSERT_EQ(Run(dialog, DialogScript(F::IDD)
                            .Do([&](CDialog& d) {
                              // The kept choice 2 has to be applied when the dialog opens, not
                              // only when the box changes. The second direction was switched off
                              // before OK and stays off as well.
                              EXPECT_EQ(EnabledOf(d, spacing1), std::vector<int>{});
                              EXPECT_EQ(EnabledOf(d, direction2), std::vector<int>{});
                            })
                            .Click(IDCANCEL)),
            IDCANCEL);
}

TEST_F(PatternDialogTest, CurveDrivenReplacementLoadingRowsAndTheMissingSpacingCheck) {
  using RF = cvUIModifyCurveDrivenPattern;
  // Expected to be on for a pattern with a second direction, with the spacing-2 choice at 2 as
  // well as at 0.
  const std::initializer_list<int> direction2 = {1002, 1005, 624, 527, 634, 636, 633};
  struct Case {
    const char* name;
    bool several;
    std::vector<int> choices;  // 526, 527, 630, 525, 634, 638
    bool direction2;
    std::vector<int> enabled;
    bool count2Empty;
  };
  const Case cases[] = {
      // Pegs: spacing applies (1), no second direction (its row off, its count empty).
      {"Pegs", false, {1, 1, 2, 1, 1, 1}, false, {}, true},
      // Pins: equal spacing in both directions (2), aligned to the seed, a second direction.
      {"Pins", false, {2, 2, 1, 2, 1, 1}, true, {1002, 1005, 624, 527, 634, 636, 633}, false},
      {"Pins", true, {0, 0, 0, 0, 0, 0}, true, {1002, 1005, 624, 527, 634, 636, 633}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.several ? " and more" : ""));
    RF dialog;
    // With several patterns the six choices become 0, but the second direction is still taken from
    // the pattern given: the last case loads Pins and has its direction-2 controls on.
    dialog.LoadFeature(Feature<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_doc, c.name), c.several);
    EXPECT_EQ(dialog.m_bDirection2, c.direction2);
    // In the order of the ids noted at choices, from the spacing-1 box 526 to the yes/no box 638;
    // a change in one order needs the same change in the other.
    EXPECT_EQ((std::vector<int>{dialog.m_nSpacing1Index, dialog.m_nSpacing2Index, dialog.m_nValue1Index,
                                dialog.m_nValue2Index, dialog.m_nDirection2YesNoIndex, dialog.m_nYesNoIndex}),
              c.choices);
    ASSERT_EQ(Run(dialog, DialogScript(RF::IDD)
                              .Do([&](CDialog& d) {
                                EXPECT_EQ(EnabledOf(d, direction2), c.enabled);
                                // Either sign counts, the edit's mark or an empty text. The second
                                // count is empty for Pegs, which has no second direction, and for
                                // several patterns.
                                EXPECT_EQ(MarkedEmpty(d, 1002) || Text(d, 1002).empty(), c.count2Empty);
                                EXPECT_EQ(Text(d, 621).empty(), c.several);
                                // Only Pegs has choice 1 here. Choice 2, from Pins, and choice 0,
                                // for several patterns, both leave the edit off.
                                EXPECT_EQ(Enabled(d, 625), c.choices[0] == 1) << "spacing 1 only when it applies";
                              })
                              .Click(IDCANCEL)),
              IDCANCEL);
  }
  // A spacing of 0 loads as 0.01.
  RF pins;
  // Used for both runs below, so the second run starts from what the first has left in the dialog.
  pins.LoadFeature(Feature<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_doc, "Pins"), false);
  EXPECT_NEAR(pins.m_spacing2.GetValue(), 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(pins.m_count2.GetValue(), 2);
  // A spacing chosen to apply but left empty keeps the dialog open with 2979, in either
  // direction, also when the other one is empty too.
  const struct { int box, edit; } directions[] = {{526, 625}, {527, 496}};
  for (const auto& dir : directions) {
    SCOPED_TRACE(dir.box);
    // The first OK meets choice 1 with an empty edit, raises the box and must leave the dialog
    // open, which the visibility check proves. Typing 4 then lets the second OK through.
    ASSERT_EQ(Run(pins, DialogScript(RF::IDD)
                            .Select(dir.box, 1)
                            .SetText(dir.edit, "")
                            .Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK, RavintaString(2979)); })
                            .Click(IDOK)
                            .Do([](CDialog& d) { EXPECT_TRUE(d.IsWindowVisible()); })
                            .SetText(dir.edit, "4")
                            .Click(IDOK)),
              IDOK);
    EXPECT_EQ(m_script.MessageBoxTexts().size(), 1u);
    // Each direction has to raise exactly one box, so the first one's must not be counted again.
    m_script.ClearEvents();
  }
  // The last pass typed 4 mm for the second direction, replacing the 0.01 from loading, and the
  // typed value carries code 3.
  EXPECT_NEAR(pins.m_spacing2.GetValue(), 0.004, 1e-12);
  EXPECT_EQ(pins.m_spacing2.GetDoubleParam().op, 3);
}

// The seed edit takes 1000 but not 1001, and it refuses negative numbers, exponents and
// hexadecimal. A fraction is cut off and not rounded, so 2.9 becomes 2.
TEST_F(PatternDialogTest, CountEditsHoldWholeNumbersInRangeAndShowWhatAListPicked) {
  CCvUiFindTablePattern dialog;
  struct Entry {
    const char* typed;
    bool taken;
    double value;
  };
  // The value is what the edit holds after the entry, so a refused entry repeats the last one
  // taken: 7 after 1001 and -1, then 2 after 1e9 and 0x10. The rows build on each other and cannot
  // be reordered alone.
  const Entry entries[] = {{"7", true, 7},    {"1001", false, 7}, {"-1", false, 7},    {"2.9", true, 2},
                           {"1e9", false, 2}, {"0x10", false, 2}, {"1000", true, 1000}};
  DialogScript script(CCvUiFindTablePattern::IDD);
  // The steps keep a reference to e and run after the loop. That works because e is an element of
  // entries, which lives until the test ends.
  for (const Entry& e : entries) {
    if (!e.taken) script.Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK, RavintaString(2810).substr(0, 12)); });
    // Leaving the edit is what checks the entry, so the focus moves to the other edit in one step
    // and the result is read in the next.
    script.SetText(CCvUiFindDrivenPattern::kSeedEdit, e.typed)
        .Do([](CDialog& d) { d.GetDlgItem(CCvUiFindDrivenPattern::kInstanceEdit)->UserFocus(); })
        .Do([&e](CDialog& d) {
          SCOPED_TRACE(e.typed);
          auto* edit = static_cast<qmRVNEdit*>(d.GetDlgItem(CCvUiFindDrivenPattern::kSeedEdit));
          EXPECT_DOUBLE_EQ(edit->GetValue(), e.value);
          // The text is checked beside the value, because a refused entry has to disappear from
          // the screen as well.
          EXPECT_EQ(Text(d, CCvUiFindDrivenPattern::kSeedEdit), std::to_string(long(e.value)));
        });
  }
  script.Do([](CDialog& d) {
    EXPECT_EQ(Entries(d, 526),
              (std::vector<std::string>{RavintaString(2881), RavintaString(2882), RavintaString(2883)}));
  });
  script.Click(IDOK);
  ASSERT_EQ(Run(dialog, script), IDOK);
  EXPECT_DOUBLE_EQ(dialog.m_dSeedValue, 1000);
  // One box for each refused entry: 1001, -1, 1e9 and 0x10.
  EXPECT_EQ(m_script.MessageBoxTexts().size(), 4u);
  // What a list puts into the members after a pick shows at the next run, whole.
  dialog.m_dSeedValue = 4;
  // Shown as 12, since the edit holds whole numbers. OK reads the edit back, so after the run the
  // member itself is 12 and the fraction is lost.
  dialog.m_dInstanceValue = 12.8;
  // Set as if the button had been clicked to state 3, which is shown by caption 2859.
  dialog.m_nSeedState = 3;
  dialog.m_nKindIndex = 2;
  dialog.m_nFlagIndex = 1;
  ASSERT_EQ(Run(dialog, DialogScript(CCvUiFindTablePattern::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_EQ(Text(d, CCvUiFindDrivenPattern::kSeedEdit), "4");
                              EXPECT_EQ(Text(d, CCvUiFindDrivenPattern::kInstanceEdit), "12");
                              EXPECT_EQ(Text(d, CCvUiFindDrivenPattern::kSeedButton), RavintaString(2859));
                              EXPECT_EQ(Selected(d, 642), 2);
                              EXPECT_EQ(Selected(d, 526), 1);
                            })
                            .Click(IDOK)),
            IDOK);
  EXPECT_DOUBLE_EQ(dialog.m_dInstanceValue, 12);
}

// Each dialog is asked for help in two ways, by its Help button and by WM_HELP, the message
// Windows sends for F1. Both have to ask for the same topic, so two requests are expected from
// each dialog.
TEST_F(PatternDialogTest, HelpTopicsOfThePatternDialogs) {
  using SetFn = void (*)(void*, int);
  // Found by name in a loaded module, so the compiler cannot check that SetFn agrees with the
  // exported function. The first parameter is void*, and the host is cast to ICorvane before the
  // call because the receiver cannot adjust the pointer to the right interface.
  auto set = reinterpret_cast<SetFn>(GetProcAddress(static_cast<HMODULE>(m_loader), "TestLoaderSet"));
  ASSERT_NE(set, nullptr);
  set(static_cast<ICorvane*>(m_host.Get()), 77);
  struct Case {
    std::function<std::unique_ptr<CDialog>()> make;
    unsigned long topic;
  };
  const Case cases[] = {{[] { return std::make_unique<CFindLinPatternDlg>(); }, 1048},
                        {[] { return std::make_unique<CRepLinPatternDlg>(); }, 1054},
                        {[] { return std::make_unique<CFindCirPatternDlg>(); }, 1049},
                        {[] { return std::make_unique<CRepCirPatternDlg>(); }, 1055},
                        {[] { return std::make_unique<cvUIFindCurveDrivenPattern>(); }, 1056},
                        {[] { return std::make_unique<cvUIModifyCurveDrivenPattern>(); }, 1057},
                        {[] { return std::make_unique<CCvUiFindSketchPattern>(); }, 1051},
                        {[] { return std::make_unique<CCvUiFindTablePattern>(); }, 1050}};
  for (const Case& c : cases) {
    // The record of requests outlasts a run; emptied here, it holds this dialog's two and no
    // others.
    platform::ClearHelpRequests();
    std::unique_ptr<CDialog> dialog = c.make();
    SCOPED_TRACE(dialog->GetTemplateId());
    Run(*dialog, DialogScript(dialog->GetTemplateId())
                     .Click(cvUIParamDialog::kHelpButton)
                     .Do([](CDialog& d) {
                       // Left at zero, so the structure names no control and no topic, and the
                       // topic can only come from the dialog. The answer TRUE means that the
                       // message was handled.
                       HELPINFO info{};
                       EXPECT_EQ(d.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
                     })
                     .Click(IDCANCEL));
    const std::vector<platform::HelpRequest> requests = platform::HelpRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (const platform::HelpRequest& r : requests) {
      EXPECT_EQ(r.context, c.topic);
      EXPECT_EQ(r.command, 15u);
      // Only this part of the path is looked for, so the folder in front of it may differ.
      EXPECT_NE(r.file.find("/lang/english/Ravinta.chm"), std::string::npos) << r.file;
    }
  }
}

}  // namespace pattern_dialogs_test
}  // namespace halvory::test
