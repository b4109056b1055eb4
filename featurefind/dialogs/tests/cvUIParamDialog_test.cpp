// What every parameter dialog shares, as tables over the dialogs: the range of every value row
// in both modes with its slack, the range messages, the comparison buttons and their codes, the
// yes/no boxes, empty entries, Cancel and help.
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "controls/CompareButton.h"
#include "controls/qmEdit.h"
#include "featurefind/dialogs/cvUIBreakCorner.h"
#include "featurefind/dialogs/cvUIChamfer.h"
#include "featurefind/dialogs/cvUIDraftDome.h"
#include "featurefind/dialogs/cvUIExtrude.h"
#include "featurefind/dialogs/cvUIRib.h"
#include "featurefind/dialogs/cvUISimpleHole.h"
#include "featurefind/dialogs/tests/DialogFixture.h"
#include "framework/CCvModulePaths.h"
#include "framework/CvToolApp.h"
#include "platform/mfc/Controls.h"
#include "platform/win/Module.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace dialog_frame_test {

using namespace dialog_state;
using platform::DialogScript;

constexpr double kPi = 3.14159265358979323846;
// 89 degrees in radians, 89 * kPi / 180. The simple hole's rows use 1.55334303 instead, which is
// about 4e-9 lower, far more than the slack the range test measures.
constexpr double kDraftMax = 1.5533430342749532;

// The dialogs by name, in a mode: "extrude", "chamfer", "draft", "dome", "hole", "rib" and the break
// corner pair "corner" (criteria class in mode 1, replacement class in mode 2).
std::unique_ptr<CDialog> Make(const std::string& name, int mode) {
  // Takes the dialog by its own type, because m_nMode is set before the pointer is turned into one
  // to CDialog. The caller owns the result.
  auto withMode = [mode](auto dialog) {
    dialog->m_nMode = mode;
    return std::unique_ptr<CDialog>(std::move(dialog));
  };
  if (name == "extrude") return withMode(std::make_unique<cvUIExtrude>());
  if (name == "chamfer") return withMode(std::make_unique<cvUIChamfer>());
  if (name == "draft") return withMode(std::make_unique<cvUIDraft>());
  if (name == "dome") return withMode(std::make_unique<cvUIDome>());
  if (name == "hole") return withMode(std::make_unique<cvUISimpleHole>());
  if (name == "rib") return withMode(std::make_unique<cvUIRib>());
  // Whatever name was not matched above ends here, so a misspelt name gives a break corner dialog
  // and not an error. The two classes stand for one mode each and get no m_nMode.
  if (mode == 1) return std::make_unique<cvUIBreakCorner>();
  return std::make_unique<cvUIModifyBreakCorner>();
}

class DialogFrameTest : public DialogTest {
 protected:
  // Runs the base setup first and then opens a part, since range messages are written in the units
  // of a document. If the part doesn't open, the fatal failure here keeps the test body from
  // running.
  void SetUp() override {
    DialogTest::SetUp();
    m_doc = OpenPart(dialog_parts::BlockPart, "block.crvprt");
    ASSERT_TRUE(m_doc);
  }
  host::HostDocument* m_doc = nullptr;
};

TEST_F(DialogFrameTest, EveryRowsRangeByModeWithTheSlackAtBothEndsAndItsMessage) {
  // A kind of 1 marks a closed end, where the bound itself is allowed, and 0 an open one. The
  // message is the id of the string shown for a refused value.
  struct Row {
    int edit;
    double lo;
    int loKind;
    double hi;
    int hiKind;
    int message;
  };
  struct Case {
    const char* dialog;
    int mode;
    std::vector<Row> rows;
  };
  // Length ranges shared by many rows. Criteria accept 0, while a replacement starts at 1e-6. The
  // edit id 0 is a placeholder that L fills in.
  const Row length1{0, 0.0, 1, 1000.0, 1, 2810}, length2{0, 1e-6, 1, 1000.0, 1, 2810};
  // The row comes in by value, so the shared range stays as it is; the comma expression sets the
  // id and returns the changed copy.
  auto L = [](Row r, int id) { return r.edit = id, r; };
  // Mode 2 raises the lower bound above zero or opens that end, so a zero is refused there and
  // accepted in mode 1. Rows with an open end name message 2809, those closed at both ends 2810.
  const Case cases[] = {
      {"extrude",
       1,
       {L(length1, 159),
        {430, 0, 1, kDraftMax, 1, 2810},
        {448, 0, 1, 10000.0, 1, 2810},
        L(length1, 675),
        {670, 0, 1, 10000.0, 1, 2810},
        L(length1, 160),
        {431, 0, 1, kDraftMax, 1, 2810}}},
      {"extrude",
       2,
       {L(length2, 159),
        {430, 1e-8, 1, kDraftMax, 1, 2810},
        {448, 1e-6, 1, 10000.0, 1, 2810},
        L(length2, 675),
        {670, 1e-6, 1, 10000.0, 1, 2810},
        L(length2, 160),
        {431, 1e-8, 1, kDraftMax, 1, 2810}}},
      {"chamfer", 1, {L(length1, 159), L(length1, 162), L(length1, 161), {160, 0, 1, kPi, 0, 2809}}},
      {"chamfer", 2, {L(length2, 159), L(length2, 162), L(length2, 161), {160, 0, 0, kPi, 0, 2809}}},
      {"draft", 1, {{160, 0, 1, kDraftMax, 1, 2810}}},
      {"draft", 2, {{160, kPi / 10000, 1, kDraftMax, 1, 2810}}},
      {"dome", 1, {L(length1, 452)}},
      {"dome", 2, {L(length2, 452)}},
      {"hole", 1, {L(length1, 159), L(length1, 388), {160, 0, 1, 1.55334303, 1, 2810}}},
      {"hole", 2, {L(length2, 159), L(length2, 388), {160, 1e-8, 1, 1.55334303, 1, 2810}}},
      {"rib", 1, {{430, 0, 1, 1.57079633, 1, 2810}, L(length1, 444)}},
      {"rib", 2, {{430, kPi / 10000, 1, 1.57079633, 1, 2810}, {444, 0, 0, 1000.0, 0, 2809}}},
      {"corner", 1, {L(length1, 528), L(length1, 531)}},
      {"corner", 2, {L(length2, 528), L(length2, 531)}},
  };
  // Within 1e-12 beyond a closed end a value still counts as on it; beyond 1e-12 inside an open
  // end it counts as inside.
  const double near = 0.5e-12, far = 2e-12;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " mode " + std::to_string(c.mode));
    std::unique_ptr<CDialog> dialog = Make(c.dialog, c.mode);
    DialogScript script(dialog->GetTemplateId());
    // The ranges are read inside the script because the edit controls exist only while the dialog
    // is open.
    script.Do([&](CDialog& d) {
      for (const Row& r : c.rows) {
        SCOPED_TRACE(r.edit);
        qmEdit* e = Edit(d, r.edit);
        ASSERT_NE(e, nullptr);
        // With a closed end at 0, -0.5e-12 still passes and -2e-12 fails. With an open end at 0
        // the slack works inwards: 0.5e-12 fails and 2e-12 passes.
        if (r.loKind == 1) {
          EXPECT_TRUE(e->IsInRange(r.lo));
          EXPECT_TRUE(e->IsInRange(r.lo - near));
          EXPECT_FALSE(e->IsInRange(r.lo - far));
        } else {
          EXPECT_FALSE(e->IsInRange(r.lo));
          EXPECT_FALSE(e->IsInRange(r.lo + near));
          EXPECT_TRUE(e->IsInRange(r.lo + far));
        }
        if (r.hiKind == 1) {
          EXPECT_TRUE(e->IsInRange(r.hi));
          EXPECT_TRUE(e->IsInRange(r.hi + near));
          // The upper end needs a wider step because doubles near 10000 lie about 1.8e-12 apart.
          // There 2e-12 beyond the bound is a single step, and so is the bound plus 1e-12 once
          // rounded, so the two could not be told apart; 8e-12 is clearly outside.
          EXPECT_FALSE(e->IsInRange(r.hi + 4 * far));
        } else {
          EXPECT_FALSE(e->IsInRange(r.hi));
          EXPECT_FALSE(e->IsInRange(r.hi - near));
          EXPECT_TRUE(e->IsInRange(r.hi - far));
        }
        // The message names the range in the document's units.
        const std::string format = RavintaString(r.message);
        // Only the text before the first placeholder is expected, as the bounds after it differ
        // from row to row. The answer has to be registered before the message box opens in the
        // next statement.
        m_script.ExpectMessageBox(IDOK, format.substr(0, format.find("%s")));
        e->ShowRangeMessage();
      }
    });
    script.Click(IDCANCEL);
    EXPECT_EQ(Run(*dialog, script), IDCANCEL);
  }
  const std::vector<std::string> shown = m_script.MessageBoxTexts();
  ASSERT_FALSE(shown.empty());
  // The first message belongs to extrude in mode 1, edit 159, whose upper bound is 1000.0. Bounds
  // are held in metres and shown in millimetres, hence 1000000.
  EXPECT_NE(shown.front().find("1000000.00000000mm"), std::string::npos) << shown.front();
}

class HostileMessageTest : public DialogFrameTest {
 protected:
  // Puts a text with more placeholders than the two bounds, some of them of other kinds, in place
  // of the range message that closed ranges use.
  void EditLanguage() override { SetLanguageString(2810, "From %s to %s, %d%n%x %s %%."); }
};

TEST_F(HostileMessageTest, RangeMessagesFillOnlyTheirTwoPlaceholdersWithTheBounds) {
  cvUIDome dome;
  // In this mode the height starts at 1e-6, which the message shows as 0.00100000mm.
  dome.m_nMode = cvUIParamDialog::kReplacement;
  // The refused entry never reaches the dialog, which stays open until the edit holds a value.
  EXPECT_EQ(
      Run(dome, DialogScript(cvUIDome::IDD)
                    .Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK, "From 0.00100000mm to 1000000.00000000mm, "); })
                    .SetText(cvUIDome::kHeightEdit, "-4")
                    .Click(IDOK)),
      IDCANCEL);
  ASSERT_EQ(m_script.MessageBoxTexts().size(), 1u);
  // The first two %s take the bounds and %% becomes a single percent sign. The third %s stays as
  // written, as do %d, %n and %x, for which no argument exists.
  EXPECT_EQ(m_script.MessageBoxTexts()[0], "From 0.00100000mm to 1000000.00000000mm, %d%n%x %s %.");
  EXPECT_EQ(dome.m_dHeight, 0.0);
}

// The comparison buttons of each criteria dialog, with the steps that enable their rows.
struct ButtonCase {
  const char* dialog;
  std::vector<int> buttons;
  std::function<void(DialogScript&)> prepare;
  // The edit that gets the typed text and the value it must hold when the dialog opens again. The
  // text is in display units and the value in metres or radians, so "12" comes back as 0.012.
  int edit;
  const char* typed;
  double value;
};

// Gives the address of the dialog's own member, so a script step sees the state as it is at that
// moment. Callers dereference the result without a test, so each button listed in a case needs its
// entry here; an unknown dialog or button gives null.
int* StateOf(CDialog& d, int button) {
  if (auto* x = dynamic_cast<cvUIExtrude*>(&d)) {
    switch (button) {
      case cvUIExtrude::kDepth1Button:
        return &x->m_nDepth1State;
      case cvUIExtrude::kDraft1Button:
        return &x->m_nDraft1State;
      case cvUIExtrude::kThickness1Button:
        return &x->m_nThickness1State;
      case cvUIExtrude::kOffsetButton:
        return &x->m_nOffsetState;
      case cvUIExtrude::kThickness2Button:
        return &x->m_nThickness2State;
      case cvUIExtrude::kDepth2Button:
        return &x->m_nDepth2State;
      case cvUIExtrude::kDraft2Button:
        return &x->m_nDraft2State;
    }
  }
  if (auto* x = dynamic_cast<cvUIChamfer*>(&d)) {
    switch (button) {
      case cvUIChamfer::kAngleButton:
        return &x->m_nAngleState;
      case cvUIChamfer::kDistance1Button:
        return &x->m_nDistance1State;
      case cvUIChamfer::kDistance2Button:
        return &x->m_nDistance2State;
      case cvUIChamfer::kDistance3Button:
        return &x->m_nDistance3State;
    }
  }
  // Draft and dome have a single comparison button in the cases, so its id is not looked at.
  if (auto* x = dynamic_cast<cvUIDraft*>(&d)) return &x->m_nAngleState;
  if (auto* x = dynamic_cast<cvUIDome*>(&d)) return &x->m_nHeightState;
  if (auto* x = dynamic_cast<cvUISimpleHole*>(&d)) {
    switch (button) {
      case cvUISimpleHole::kDepthButton:
        return &x->m_nDepthState;
      case cvUISimpleHole::kDiameterButton:
        return &x->m_nDiameterState;
      case cvUISimpleHole::kDraftButton:
        return &x->m_nDraftAngleState;
    }
  }
  return nullptr;
}

TEST_F(DialogFrameTest, ComparisonButtonsCycleTwoOneThreeAndACriteriaDialogReopensAsItWasLeft) {
  const ButtonCase cases[] = {
      {"extrude",
       {390, 393, 391, 674, 669, 397, 400},
       [](DialogScript& s) {
         // Choosing end conditions and ticking boxes brings the rows into use whose buttons are
         // clicked afterwards, so these steps have to stand first in the script.
         s.Select(385, 1).Check(181).Check(478).Select(667, 3).Select(717, 1).Select(386, 1).Check(184).Select(672, 2);
       },
       159,
       "12",
       0.012},
      {"chamfer", {423, 391, 429, 426}, [](DialogScript& s) { s.Select(420, 1); }, 160, "30", 30 * kDegree},
      {"draft", {393}, [](DialogScript&) {}, 160, "5", 5 * kDegree},
      {"dome", {447}, [](DialogScript&) {}, 452, "2.5", 0.0025},
      {"hole", {390, 391, 393}, [](DialogScript& s) { s.Check(180).Select(385, 1); }, 388, "6", 0.006},
  };
  // Each click moves the state on and shows its caption; the list turns the state into the
  // comparison code of the search.
  const struct { int state, caption, code; } cycle[] = {{1, 2858, 2}, {3, 2859, 3}, {2, 2857, 1}, {1, 2858, 2}};
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<CDialog> dialog = Make(c.dialog, 1);
    DialogScript first(dialog->GetTemplateId());
    c.prepare(first);
    for (int button : c.buttons) {
      // The steps run later, inside Run, when this loop is over. The button is therefore captured
      // by value; a reference to the loop variable would no longer be valid.
      first.Do([&, button](CDialog& d) {
        EXPECT_EQ(Text(d, button), RavintaString(2857)) << button;
        EXPECT_EQ(*StateOf(d, button), 2);
      });
      // From the initial 2 the clicks lead to 1, 3, 2 and 1 again: a full round and one more. The
      // dialog is thus left in a state other than its initial one, and the second run can tell a
      // kept state from a reset one.
      for (const auto& step : cycle)
        first.Click(button).Do([&, button, step](CDialog& d) {
          EXPECT_EQ(*StateOf(d, button), step.state) << button;
          EXPECT_EQ(Text(d, button), RavintaString(step.caption)) << button;
          // State and code are different numbers: state 1 gives code 2, state 2 gives code 1, and
          // only 3 stays 3.
          EXPECT_EQ(CompareStateOperator(*StateOf(d, button)), step.code);
        });
    }
    first.SetText(c.edit, c.typed).Click(IDOK);
    ASSERT_EQ(Run(*dialog, first), IDOK);

    // The second script runs on the same dialog object, so what it finds can come only from the
    // members the first OK left behind.
    DialogScript second(dialog->GetTemplateId());
    second.Do([&](CDialog& d) {
      for (int button : c.buttons) {
        EXPECT_EQ(*StateOf(d, button), 1) << button;
        EXPECT_EQ(Text(d, button), RavintaString(2858)) << button;
      }
      // Compared with a tolerance, because the value has gone through text and a change of units,
      // as 30 degrees into radians.
      EXPECT_NEAR(Value(d, c.edit), c.value, 1e-12);
    });
    second.Click(IDOK);
    ASSERT_EQ(Run(*dialog, second), IDOK);
  }
}

TEST_F(DialogFrameTest, YesNoBoxesGetTheirModesFirstEntryAndHandOverCodesZeroAndSeven) {
  struct Case {
    const char* dialog;
    std::vector<int> boxes;
  };
  const Case cases[] = {
      {"extrude", {714, 716, 693, 694, 717, 711, 712}},
      {"chamfer", {688, 695, 687}},
      {"hole", {693, 694}},
  };
  for (int mode : {1, 2})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dialog) + " mode " + std::to_string(mode));
      // A fresh dialog for each mode, as the mode decides the first entry: string 2918 in mode 1
      // and 2813 in mode 2. The entries for yes and no are the same in both.
      std::unique_ptr<CDialog> dialog = Make(c.dialog, mode);
      Run(*dialog, DialogScript(dialog->GetTemplateId())
                       .Do([&](CDialog& d) {
                         for (int box : c.boxes)
                           EXPECT_EQ(Entries(d, box),
                                     (std::vector<std::string>{RavintaString(mode == 1 ? 2918 : 2813), "Yes", "No"}))
                               << box;
                       })
                       .Click(IDCANCEL));
    }
  // The stored choice stays selected when the first entry is replaced.
  cvUIChamfer chamfer;
  // Set before the dialog opens. Index 2 is "No" and must show in box 695, index 1 is "Yes" in box
  // 688, and box 687, whose member is left alone, shows entry 0.
  chamfer.m_nEqualIndex = 2;
  chamfer.m_nOption1Index = 1;
  Run(chamfer, DialogScript(cvUIChamfer::IDD)
                   .Do([](CDialog& d) {
                     EXPECT_EQ(Selected(d, 695), 2);
                     EXPECT_EQ(Selected(d, 688), 1);
                     EXPECT_EQ(Selected(d, 687), 0);
                   })
                   .Click(IDOK));

  struct Code {
    int index, mode;
    bool value;
    int op;
  };
  // The mode matters only for index 0, where no choice was made: no operator in mode 1, the
  // excluding one in mode 2. Index 1 gives true and index 2 false, both with operator 3, so "No"
  // differs from no choice by its operator alone.
  const Code codes[] = {{0, 1, false, modParamOpNone},
                        {0, 2, false, modParamOpExcluded},
                        {1, 1, true, 3},
                        {1, 2, true, 3},
                        {2, 1, false, 3},
                        {2, 2, false, 3}};
  for (const Code& k : codes) {
    const modParam<bool> p = cvUIYesNoParam(k.index, k.mode);
    EXPECT_EQ(p.value, k.value) << k.index << " " << k.mode;
    EXPECT_EQ(p.op, k.op) << k.index << " " << k.mode;
  }
}

// One visible, enabled value row per dialog, a second edit to move the focus to, and the
// replacement's has-value flag of the first.
struct EmptyCase {
  const char* dialog;
  std::function<void(DialogScript&)> prepare;
  int edit, other;
  std::function<bool(CDialog&)> hasValue;
};

TEST_F(DialogFrameTest, CriteriaEditsRefuseEmptyEntriesAndReplacementEditsHandOverNoValue) {
  const EmptyCase cases[] = {
      {"extrude", [](DialogScript& s) { s.Select(385, 1).Check(181); }, 159, 430,
       [](CDialog& d) { return static_cast<cvUIExtrude&>(d).m_bHasDepth1; }},
      {"chamfer", [](DialogScript& s) { s.Select(420, 1); }, 159, 160,
       [](CDialog& d) { return static_cast<cvUIChamfer&>(d).m_bHasDistance1; }},
      {"draft", [](DialogScript&) {}, 160, 160, [](CDialog& d) { return static_cast<cvUIDraft&>(d).m_bHasAngle; }},
      {"dome", [](DialogScript&) {}, 452, 452, [](CDialog& d) { return static_cast<cvUIDome&>(d).m_bHasHeight; }},
      {"hole", [](DialogScript& s) { s.Select(385, 1); }, 388, 159,
       [](CDialog& d) { return static_cast<cvUISimpleHole&>(d).m_bHasDiameter; }},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.dialog);
    // Criteria: the empty text is refused with the range message and the old value comes back.
    std::unique_ptr<CDialog> criteria = Make(c.dialog, 1);
    DialogScript find(criteria->GetTemplateId());
    c.prepare(find);
    // Only the first ten characters of the message are expected, which leaves out the bounds that
    // change from dialog to dialog.
    find.Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK, RavintaString(2810).substr(0, 10)); })
        .SetText(c.edit, "")
        .Do([&](CDialog& d) {
          // Moving the focus to Cancel without clicking it makes the edit give up its entry while
          // the dialog stays open, so the restored text can be read. The OK that follows then
          // succeeds with the old value.
          d.GetDlgItem(IDCANCEL)->UserFocus();
          EXPECT_FALSE(Text(d, c.edit).empty());
          EXPECT_FALSE(MarkedEmpty(d, c.edit));
        })
        .Click(IDOK);
    EXPECT_EQ(Run(*criteria, find), IDOK);
    EXPECT_EQ(m_script.MessageBoxTexts().size(), 1u);

    // Replacement: the empty text is taken without a message and hands over no value.
    std::unique_ptr<CDialog> replacement = Make(c.dialog, 2);
    DialogScript replace(replacement->GetTemplateId());
    // A 7 goes in before the empty text, so the edit is emptied by the user and not merely left
    // untouched.
    replace.SetText(c.edit, "7").SetText(c.edit, "").Click(IDOK);
    EXPECT_EQ(Run(*replacement, replace), IDOK);
    EXPECT_FALSE(c.hasValue(*replacement));
    // Still the one message from the criteria run above, since the list of texts goes on growing
    // within a case.
    EXPECT_EQ(m_script.MessageBoxTexts().size(), 1u) << "no message for the empty replacement entry";
    // Typed again in the next run, it hands the value over.
    DialogScript again(replacement->GetTemplateId());
    // Runs on the same object whose flag has just been found false, which shows that an empty
    // entry doesn't keep a later value out.
    again.SetText(c.edit, "7").Click(IDOK);
    EXPECT_EQ(Run(*replacement, again), IDOK);
    EXPECT_TRUE(c.hasValue(*replacement));
    // Empties the record of message boxes so that the next dialog's count starts from zero again.
    m_script.ClearEvents();
  }
}

// The values, choices and flags a list reads, as text. (The comparison states change with each
// click and show on their buttons when the dialog opens again.)
std::string Members(CDialog& d) {
  // The values are joined without separators, which is enough for comparing one dialog with itself
  // before and after a run. A dialog type with no branch here gives an empty text, so it needs one
  // before it can join the Cancel cases.
  std::ostringstream out;
  if (auto* x = dynamic_cast<cvUIExtrude*>(&d))
    out << x->m_dDepth1 << x->m_dDraft1 << x->m_dThickness1 << x->m_dOffset << x->m_dThickness2 << x->m_dDepth2
        << x->m_dDraft2 << x->m_nEnd1Index << x->m_nThin << x->m_nDraft1 << x->m_nChangeDraft1 << x->m_nSecondIndex
        << x->m_bHasDepth1;
  if (auto* x = dynamic_cast<cvUIChamfer*>(&d))
    out << x->m_dDistance1 << x->m_dAngle << x->m_nTypeIndex << x->m_bHasDistance1 << x->m_bHasAngle;
  if (auto* x = dynamic_cast<cvUIDraft*>(&d)) out << x->m_dAngle << x->m_nTypeIndex << x->m_bHasAngle;
  if (auto* x = dynamic_cast<cvUIDome*>(&d)) out << x->m_dHeight << x->m_bHasHeight;
  if (auto* x = dynamic_cast<cvUISimpleHole*>(&d))
    out << x->m_dDiameter << x->m_nDraft << x->m_nChangeDraft << x->m_nEndIndex << x->m_bHasDiameter;
  return out.str();
}

TEST_F(DialogFrameTest, CancelHandsNothingOverWhateverWasTypedOrChosen) {
  struct Case {
    const char* dialog;
    int mode;
    std::function<void(DialogScript&)> act;
  };
  // (The simple hole's replacement mode sets its members on opening; its test tells that.)
  const Case cases[] = {
      {"extrude", 1, [](DialogScript& s) { s.Select(385, 1).SetText(159, "33").Check(478).Check(181); }},
      {"extrude", 2, [](DialogScript& s) { s.SetText(159, "33").Check(182).Check(181).SetText(430, "4"); }},
      {"chamfer", 1, [](DialogScript& s) { s.Select(420, 1).SetText(159, "4").SetText(160, "20"); }},
      {"chamfer", 2, [](DialogScript& s) { s.Select(420, 0).SetText(159, "4").SetText(160, "20"); }},
      {"draft", 1, [](DialogScript& s) { s.SetText(160, "12").Select(442, 2); }},
      {"draft", 2, [](DialogScript& s) { s.SetText(160, "12"); }},
      {"dome", 1, [](DialogScript& s) { s.SetText(452, "9"); }},
      {"dome", 2, [](DialogScript& s) { s.SetText(452, "9"); }},
      {"hole", 1, [](DialogScript& s) { s.SetText(388, "9").Check(180).Select(385, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " mode " + std::to_string(c.mode));
    std::unique_ptr<CDialog> dialog = Make(c.dialog, c.mode);
    // Read before the dialog is opened, so a member changed merely by opening would also show as a
    // difference.
    const std::string before = Members(*dialog);
    DialogScript script(dialog->GetTemplateId());
    // The steps leave valid entries and changed choices in the controls. Cancel is clicked last,
    // so an unchanged text means that none of them reached the members.
    c.act(script);
    script.Click(IDCANCEL);
    EXPECT_EQ(Run(*dialog, script), IDCANCEL);
    EXPECT_EQ(Members(*dialog), before);
  }
}

TEST_F(DialogFrameTest, HelpButtonAndF1OpenTheTopicOfTheModeInTheControlsHelpFile) {
  using SetFn = void (*)(void*, int);
  // The host has to be handed to the loaded module before help is asked for. The setter is found
  // by name and checked for null first, as a call through a null pointer would end the whole test
  // run.
  auto set = reinterpret_cast<SetFn>(GetProcAddress(static_cast<HMODULE>(m_loader), "TestLoaderSet"));
  ASSERT_NE(set, nullptr);
  set(static_cast<ICorvane*>(m_host.Get()), 77);
  const std::string file = (CCvModulePaths(GetToolApp()).GetLanguageFolder() + "Ravinta.chm").str();
  EXPECT_EQ(file, m_dir / "lang/english/Ravinta.chm") << "the language folder beside the install folder";
  struct Case {
    const char* dialog;
    // Indexed with mode - 1: for the dome, mode 1 expects 1027 and mode 2 expects 1040.
    unsigned topics[2];
  };
  const Case cases[] = {{"chamfer", {1022, 1035}},
                        {"dome", {1027, 1040}},
                        {"draft", {1024, 1037}},
                        {"extrude", {1023, 1036}},
                        {"hole", {1019, 1029}},
                        {"rib", {1026, 1039}}};
  for (const Case& c : cases)
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::string(c.dialog) + " mode " + std::to_string(mode));
      // Drops the requests of the combination before, so that exactly two are left to check: the
      // click on the help button and the WM_HELP message that F1 sends.
      platform::ClearHelpRequests();
      std::unique_ptr<CDialog> dialog = Make(c.dialog, mode);
      LRESULT answer = 0;
      Run(*dialog, DialogScript(dialog->GetTemplateId())
                       .Click(cvUIParamDialog::kHelpButton)
                       .Do([&](CDialog& d) {
                         HELPINFO info{};
                         info.cbSize = sizeof(info);
                         answer = d.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                       })
                       .Click(IDCANCEL));
      // TRUE tells that the dialog handled the message itself.
      EXPECT_EQ(answer, TRUE);
      const std::vector<platform::HelpRequest> requests = platform::HelpRequests();
      ASSERT_EQ(requests.size(), 2u);
      // Both ways to help must ask for the same file and topic, so one set of expectations serves
      // the two requests.
      for (const platform::HelpRequest& r : requests) {
        EXPECT_EQ(r.engine, "HtmlHelp");
        EXPECT_EQ(r.file, file);
        EXPECT_EQ(r.command, 15u);
        EXPECT_EQ(r.context, c.topics[mode - 1]);
      }
    }
}

}  // namespace dialog_frame_test
}  // namespace halvory::test
