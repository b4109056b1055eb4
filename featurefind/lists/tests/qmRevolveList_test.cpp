// The revolve lists on the generated sample of revolutions: the thin box choosing the walked
// host type, the criteria of the dialog as a table of searches, a picked revolution's criteria,
// the replace writing only the directions whose angle meets the criterion, and rebuilt bodies
// against the rectangles Open CASCADE revolves.
#include <string>
#include <vector>

#include "featurefind/dialogs/cvUIRevolve.h"
#include "featurefind/lists/qmListModels.h"
#include "featurefind/lists/qmRevolveList.h"
#include "featurefind/lists/tests/SweepListFixture.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvRevolve.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace revolve_list_test {

using namespace dialog_state;
using platform::DialogScript;
using Names = std::vector<std::string>;
using D = cvUIRevolve;
constexpr double kPi = samples::findreplace::kPi;

// Both lists are handed out as their common base, so a table row or a loop can switch between boss
// and cut by the pointer alone.
class RevolveListTest : public SweepListTest {
 protected:
  qmRevolveList* Boss() { return List<qmBossRevolveList>(kBossRevolveSlot); }
  qmRevolveList* Cut() { return List<qmCutRevolveList>(kCutRevolveSlot); }
};

// The states read as 1 less than, 2 more than and 3 equal to. A value of 0 with state 2 therefore
// restricts nothing here, as each first angle is above 0. Type 0 accepts every type. The wall is
// judged by its sum: Sleeve has a first wall of 1 mm but is not found below 2 mm, because 1 + 2 =
// 3.
TEST_F(RevolveListTest, TheThinBoxAndTheCriteriaChooseTheRevolutionsFound) {
  struct Case {
    const char* what;
    bool cut;
    int thin, type;
    // Radians, as the dialog's field holds them, while its edit shows degrees; thickness is
    // likewise in metres.
    double angle;
    int angleState;
    double thickness;
    int thicknessState;
    bool suppressed, unsuppressed;
    Names found;
  } const cases[] = {
      {"every solid boss", false, 0, 0, 0, 2, 0, 2, true, true, {"Ring", "Quarter", "Half", "TwoWay", "RingOff"}},
      {"every thin boss", false, 1, 0, 0, 2, 0, 2, true, true, {"Sleeve", "Shell3", "ShellMid"}},
      {"unsuppressed only", false, 0, 0, 0, 2, 0, 2, false, true, {"Ring", "Quarter", "Half", "TwoWay"}},
      {"suppressed only", false, 0, 0, 0, 2, 0, 2, true, false, {"RingOff"}},
      // TwoWay turns 30 degrees one way and 90 the other: its second angle meets the criterion.
      {"90 degrees", false, 0, 0, kPi / 2, 3, 0, 2, true, true, {"Quarter", "TwoWay", "RingOff"}},
      {"more than 100 degrees", false, 0, 0, 100 * kPi / 180, 2, 0, 2, true, true, {"Ring", "Half"}},
      {"less than 60 degrees", false, 0, 0, kPi / 3, 1, 0, 2, true, true, {"TwoWay"}},
      {"mid plane", false, 0, 2, 0, 2, 0, 2, true, true, {"Half"}},
      {"two directions", false, 0, 3, 0, 2, 0, 2, true, true, {"TwoWay"}},
      // Walls of 1 and 2 mm make 3 mm.
      {"a 3 mm wall", false, 1, 0, 0, 2, 0.003, 3, true, true, {"Sleeve", "Shell3"}},
      {"a wall below 2 mm", false, 1, 0, 0, 2, 0.002, 1, true, true, {"ShellMid"}},
      {"a thin mid plane", false, 1, 2, 0, 2, 0, 2, true, true, {"ShellMid"}},
      {"every solid cut", true, 0, 0, 0, 2, 0, 2, true, true, {"Groove", "HalfGroove", "TwoWayGroove", "GrooveOff"}},
      {"every thin cut", true, 1, 0, 0, 2, 0, 2, true, true, {"ThinGroove"}},
      {"cuts of 90 degrees", true, 0, 0, kPi / 2, 3, 0, 2, true, true, {"TwoWayGroove"}},
      {"neither switch", false, 0, 0, 0, 2, 0, 2, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmRevolveList* list = c.cut ? Cut() : Boss();
    // The lambda sets all six fields in each row, so no criterion of an earlier row leaks into the
    // next search on the same list.
    EXPECT_EQ(Find(list,
                   [&](D& d) {
                     d.m_nThin = c.thin;
                     d.m_nTypeIndex = c.type;
                     d.m_dAngle = c.angle;
                     d.m_nAngleState = c.angleState;
                     d.m_dThickness = c.thickness;
                     d.m_nThicknessState = c.thicknessState;
                   },
                   c.suppressed, c.unsuppressed),
              c.found);
    // The rows shown must match the found entries in order as well, not just in content.
    EXPECT_EQ(Rows(), c.found);
  }
  ExpectScriptDone();
}

// The reset has to reach both find models, solid and thin. Criteria are kept per thinness, so a
// stale one would only show up after the thin box is switched.
TEST_F(RevolveListTest, AResetListFindsEveryRevolutionWithANonNegativeFirstAngle) {
  for (qmRevolveList* list : {Boss(), Cut()}) {
    // Criteria that find nothing, then the reset.
    Find(list, [](D& d) { d.m_nTypeIndex = 3, d.m_dAngle = 0.1, d.m_nAngleState = 3; });
    list->ResetFindValues();
    for (int thin = 0; thin < 2; ++thin) {
      const modCvRevolve* m = list->FindReader(thin);
      // Both directions are checked, because the second angle can make a revolution match on its
      // own.
      for (int k = 0; k < 2; ++k) {
        // The criterion stands on the left of the comparison: 0 <= angle. That is why Quarter, at
        // 90 degrees, passes an operator that reads as "at most 0".
        EXPECT_EQ(m->angle[k].op, modParamOpLessEqual);
        EXPECT_EQ(m->angle[k].value, 0.0);
        EXPECT_EQ(m->wallThickness[k].op, modParamOpLessEqual);
      }
      // Without an operator the type and the thin flag are not compared. Thinness is still decided
      // by which host type is walked.
      EXPECT_EQ(m->revolveType.op, modParamOpNone);
      EXPECT_EQ(m->thin.op, modParamOpNone);
    }
    // The reset also returns the thin box to solid, so the search below lists no Sleeve, Shell3 or
    // ShellMid.
    EXPECT_EQ(list->findDialog->m_nThin, 0);
    RunFind(list);
    // The suppressed RingOff and GrooveOff belong to the result: a reset does not narrow the
    // search by suppression.
    const Names every = list == Boss() ? Names{"Ring", "Quarter", "Half", "TwoWay", "RingOff"}
                                       : Names{"Groove", "HalfGroove", "TwoWayGroove", "GrooveOff"};
    EXPECT_EQ(NamesOf(list->found), every);
  }
}

// A pick sets type, angle and wall as equalities. Sleeve and Shell3 both have 3 mm of wall, but
// Sleeve turns 360 degrees and Shell3 180, so picking Sleeve finds only itself. HalfGroove also
// finds GrooveOff, which has the same type and half turn.
TEST_F(RevolveListTest, APickedRevolutionBecomesTheCriteriaAndFindsItself) {
  struct Case {
    const char* picked;
    // Taken is false for Plate, which is no revolution; the rest of its row is then not read.
    bool cut, taken;
    int thin, type;
    double angle, thickness;
    Names found;
  } const cases[] = {
      {"Sleeve", false, true, 1, 1, 2 * kPi, 0.003, {"Sleeve"}},
      {"TwoWay", false, true, 0, 3, kPi / 6, 0.0, {"TwoWay"}},
      {"ShellMid", false, true, 1, 2, kPi, 0.001, {"ShellMid"}},
      {"HalfGroove", true, true, 0, 1, kPi, 0.0, {"HalfGroove", "GrooveOff"}},
      {"Plate", false, false, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmRevolveList* list = c.cut ? Cut() : Boss();
    // Several rows share one list, so the criteria of the previous pick are removed first.
    list->ResetFindValues();
    ASSERT_EQ(list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()), c.taken);
    if (!c.taken) continue;
    const D& d = *list->findDialog;
    EXPECT_EQ(d.m_nThin, c.thin);
    EXPECT_EQ(d.m_nTypeIndex, c.type);
    // For two directions the first angle is taken: TwoWay gives 30 degrees, not its 90.
    EXPECT_NEAR(d.m_dAngle, c.angle, 1e-12);
    EXPECT_EQ(d.m_nAngleState, 3);
    EXPECT_NEAR(d.m_dThickness, c.thickness, 1e-12);
    // A solid pick leaves the wall at "more than 0", since it has none to compare; only a thin
    // pick asks for an equal one.
    EXPECT_EQ(d.m_nThicknessState, c.thin ? 3 : 2);
    // The criteria go to the find model of the pick's thinness.
    EXPECT_EQ(qmListReader<modCvRevolve>(list->findModel), list->FindReader(c.thin));
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), c.found);
  }
}

TEST_F(RevolveListTest, ASimilarSearchWalksTheReferencesKindAndKeepsTheVolumesWithinTheTolerance) {
  qmRevolveList* boss = Boss();
  double sleeve = 0.0;
  // Measured before the searches, because the caller passes in the reference volume.
  ASSERT_TRUE(qmFeatureList::MeasureFeatureVolume("Sleeve", sleeve));
  ASSERT_GT(sleeve, 0.0);
  // The main window takes the criteria from the reference first; here they stay reset, so the
  // reference's thinness alone chooses what is walked.
  boss->ResetFindValues();
  // Switch 0 ignores volumes, so all three thin bosses are listed although their sizes differ.
  boss->FindBySimilarVolume(true, true, 0, HostFeature(m_doc, "Sleeve").Get(), 0.0, sleeve);
  EXPECT_EQ(NamesOf(boss->found), (Names{"Sleeve", "Shell3", "ShellMid"}));
  // The reference's thinness is also written to the dialog, which the reset had left at solid.
  EXPECT_EQ(boss->findDialog->m_nThin, 1);
  // Empties the list so that the next result stands alone.
  boss->DeleteFound();
  // Switch 1 compares volumes with a tolerance of 1. Shell3 has the same total wall as Sleeve but
  // turns only half as far, and drops out.
  boss->FindBySimilarVolume(true, true, 1, HostFeature(m_doc, "Sleeve").Get(), 1.0, sleeve);
  EXPECT_EQ(NamesOf(boss->found), (Names{"Sleeve"}));
  boss->DeleteFound();
  // No revolution: nothing is walked and the run ends with no match.
  RvnStatus().phase = kRvnPhaseReplace;
  boss->FindBySimilarVolume(true, true, 0, HostFeature(m_doc, "Plate").Get(), 0.0, sleeve);
  EXPECT_EQ(boss->found.GetSize(), 0);
  // The phase was set to another value just before the call, so this one must come from the run
  // itself and not from the searches above.
  EXPECT_EQ(RvnStatus().phase, kRvnPhaseFinished);
  ExpectChanged(0, 2842);
}

// The replace writes angle and wall only in the directions whose angle meets the criterion.
TEST_F(RevolveListTest, AReplacedAngleGoesToTheDirectionsThatMeetTheCriterionAndTheBodyIsOcctsRevolution) {
  qmRevolveList* boss = Boss();
  // This criterion does double work: it selects the revolutions, and later decides which direction
  // of each one is written.
  Find(boss, [](D& d) { d.m_dAngle = kPi / 2, d.m_nAngleState = 3; });
  ASSERT_EQ(NamesOf(boss->found), (Names{"Quarter", "TwoWay", "RingOff"}));
  const double before = Volume();
  const frs::RevolveSample& quarter = RevolveNamed("Quarter");
  const frs::RevolveSample& twoWay = RevolveNamed("TwoWay");
  // One feature selected: its first angle; solid revolutions get a 1 mm wall that is not used.
  Select(boss, {"Quarter"});
  // The dialog's steps are queued before the call, because EditReplaceValues runs it to its end
  // before returning.
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& d) {
                              // The edit starts from the selected revolution's own angle,
                              // Quarter's 90 degrees.
                              EXPECT_NEAR(Value(d, D::kAngleEdit), kPi / 2, 1e-12);
                              EXPECT_FALSE(Shown(d, D::kThicknessEdit));
                              EXPECT_FALSE(Enabled(d, D::kThinCheck));
                            })
                            .SetText(D::kAngleEdit, "120")
                            .Click(IDOK));
  ASSERT_TRUE(boss->EditReplaceValues(1, boss));
  EXPECT_NEAR(boss->replaceDialog->m_dThickness, 0.001, 1e-12);
  // Every found revolution: the suppressed one is told in the summary and left alone.
  m_script.ExpectMessageBox(IDOK, "1" + RavintaString(2704).substr(2));
  // Works through all found revolutions, though only Quarter was selected when the values were
  // entered.
  boss->ReplaceInFound();
  ExpectScriptDone();
  // Quarter and TwoWay count; the suppressed RingOff does not.
  ExpectChanged(2);
  EXPECT_NEAR(Parameter("Quarter", "Angle"), 2 * kPi / 3, 1e-12);
  // The first angle is 30 degrees and misses the criterion, so it stays while the second goes from
  // 90 to 120.
  EXPECT_NEAR(Parameter("TwoWay", "Angle"), kPi / 6, 1e-12);
  EXPECT_NEAR(Parameter("TwoWay", "Angle2"), 2 * kPi / 3, 1e-12);
  EXPECT_NEAR(Parameter("RingOff", "Angle"), kPi / 2, 1e-12);
  // Each changed body's old volume is taken off and its new one added. Quarter goes from 90 to 120
  // degrees; TwoWay sweeps 30 + 90 = 120 before and 30 + 120 = 150 after.
  const double expected = before - OcctRevolvedVolume(quarter, kPi / 2) + OcctRevolvedVolume(quarter, 2 * kPi / 3) -
                          OcctRevolvedVolume(twoWay, kPi / 6 + kPi / 2) +
                          OcctRevolvedVolume(twoWay, kPi / 6 + 2 * kPi / 3);
  // The tolerance is relative to the whole part's volume, since two geometry kernels are compared.
  EXPECT_NEAR(Volume(), expected, expected * 1e-7);
  ExpectBodiesValid();
}

TEST_F(RevolveListTest, ACutRevolutionsNewAngleTakesItsMaterialAsOcctsRevolutionDoes) {
  qmRevolveList* cut = Cut();
  const double before = Volume();
  const frs::RevolveSample& half = RevolveNamed("HalfGroove");
  Find(cut, [](D& d) { d.m_dAngle = kPi, d.m_nAngleState = 3; });
  ASSERT_EQ(NamesOf(cut->found), (Names{"HalfGroove", "GrooveOff"}));
  Select(cut, {"HalfGroove"});
  m_script.ExpectDialog(DialogScript(D::IDD).SetText(D::kAngleEdit, "270").Click(IDOK));
  ASSERT_TRUE(cut->EditReplaceValues(1, cut));
  // GrooveOff was found as well but is not selected, so it is left alone and just one change is
  // counted.
  cut->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  EXPECT_NEAR(Parameter("HalfGroove", "Angle"), 1.5 * kPi, 1e-12);
  // The signs are the reverse of a boss: the old half turn's material comes back and the new 270
  // degrees are taken away, so the part gets smaller.
  const double expected = before + OcctRevolvedVolume(half, kPi) - OcctRevolvedVolume(half, 1.5 * kPi);
  EXPECT_NEAR(Volume(), expected, expected * 1e-7);
  ExpectBodiesValid();
}

TEST_F(RevolveListTest, EmptyEditsKeepEachRevolutionsValuesAndSeveralStartEmpty) {
  qmRevolveList* boss = Boss();
  Find(boss, [](D& d) { d.m_nThin = 1; });
  ASSERT_EQ(NamesOf(boss->found), (Names{"Sleeve", "Shell3", "ShellMid"}));
  // The two differ in angle, 360 against 180 degrees, so no single value would describe both.
  Select(boss, {"Sleeve", "Shell3"});
  // Several: both edits empty; OK at once writes nothing.
  m_script.ExpectDialog(DialogScript(D::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_TRUE(Text(d, D::kAngleEdit).empty());
                              EXPECT_TRUE(Text(d, D::kThicknessEdit).empty());
                              EXPECT_TRUE(Shown(d, D::kThicknessEdit));
                              EXPECT_EQ(Entries(d, D::kTypeBox).back(), RavintaString(2813));
                              EXPECT_FALSE(Enabled(d, D::kTypeBox));
                            })
                            .Click(IDOK));
  ASSERT_TRUE(boss->EditReplaceValues(1, boss));
  // These flags carry "left empty" out of the dialog, so that an untouched edit is not taken for a
  // typed 0.
  EXPECT_FALSE(boss->replaceDialog->m_bHasAngle);
  EXPECT_FALSE(boss->replaceDialog->m_bHasThickness);
  const double before = Volume();
  boss->ReplaceInSelected();
  // Both revolutions may be written again, but with their own values; the volume shows that
  // nothing moved.
  EXPECT_NEAR(Volume(), before, before * 1e-9);
  EXPECT_NEAR(Parameter("Sleeve", "Thickness"), 0.001, 1e-12);
  EXPECT_NEAR(Parameter("Sleeve", "Thickness2"), 0.002, 1e-12);
  // A wall alone, in the directions whose angle meets the criterion (more than 0 degrees): the
  // first of each; the second wall of the two-wall revolution (its second angle is 0) and the
  // angles stay.
  m_script.ExpectDialog(DialogScript(D::IDD).SetText(D::kThicknessEdit, "1.5").Click(IDOK));
  ASSERT_TRUE(boss->EditReplaceValues(1, boss));
  boss->ReplaceInSelected();
  ExpectScriptDone();
  // 1.5 mm typed is stored as 0.0015 m. Sleeve's walls are now 1.5 and 2 mm, and Shell3's single 3
  // mm wall becomes 1.5 mm.
  EXPECT_NEAR(Parameter("Sleeve", "Thickness"), 0.0015, 1e-12);
  EXPECT_NEAR(Parameter("Sleeve", "Thickness2"), 0.002, 1e-12);
  EXPECT_NEAR(Parameter("Shell3", "Thickness"), 0.0015, 1e-12);
  EXPECT_NEAR(Parameter("Sleeve", "Angle"), 2 * kPi, 1e-12);
  EXPECT_NEAR(Parameter("Shell3", "Angle"), kPi, 1e-12);
  // Found but not selected, so it keeps its 1 mm.
  EXPECT_NEAR(Parameter("ShellMid", "Thickness"), 0.001, 1e-12);
  ExpectBodiesValid();
}

TEST_F(RevolveListTest, ARevolutionWhoseAnglesMeetNeitherCriterionIsRewrittenAsItWasAndNotCounted) {
  qmRevolveList* boss = Boss();
  // Sets nothing, so the search runs with the starting criteria and lists the solid bosses.
  Find(boss, [](D&) {});
  // The criteria change after the search: only Ring turns a whole turn.
  boss->findDialog->m_dAngle = 2 * kPi;
  boss->findDialog->m_nAngleState = 3;
  m_script.ExpectDialog(DialogScript(D::IDD).Click(IDOK));
  ASSERT_TRUE(boss->EditFindValues());
  Select(boss, {"Ring", "Quarter"});
  m_script.ExpectDialog(DialogScript(D::IDD).SetText(D::kAngleEdit, "180").Click(IDOK));
  ASSERT_TRUE(boss->EditReplaceValues(1, boss));
  boss->ReplaceInSelected();
  ExpectScriptDone();
  // Quarter was selected but its 90 degrees do not equal 360, so only Ring counts as changed.
  ExpectChanged(1);
  EXPECT_NEAR(Parameter("Ring", "Angle"), kPi, 1e-12);
  EXPECT_NEAR(Parameter("Quarter", "Angle"), kPi / 2, 1e-12);
}

TEST_F(RevolveListTest, ARefusedWriteShowsItsMessageOnceAndTheOldAngleStays) {
  qmRevolveList* boss = Boss();
  Find(boss, [](D& d) { d.m_dAngle = kPi / 2, d.m_nAngleState = 3; });
  Select(boss, {"Quarter", "TwoWay"});
  m_script.ExpectDialog(DialogScript(D::IDD).SetText(D::kAngleEdit, "45").Click(IDOK));
  ASSERT_TRUE(boss->EditReplaceValues(1, boss));
  const double before = Volume();
  // Just one call fails. Quarter comes first in the selection's order and is refused; the write to
  // TwoWay goes through.
  platform::requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  m_script.ExpectMessageBox(IDOK, RavintaString(2703));
  boss->ReplaceInSelected();
  ExpectScriptDone();
  // Only the successful write is counted, and the refusal does not end the run.
  ExpectChanged(1);
  EXPECT_NEAR(Parameter("Quarter", "Angle"), kPi / 2, 1e-12);
  EXPECT_NEAR(Parameter("TwoWay", "Angle2"), kPi / 4, 1e-12);
  const frs::RevolveSample& twoWay = RevolveNamed("TwoWay");
  // Only TwoWay enters the sum: its sweep shrinks from 30 + 90 = 120 to 30 + 45 = 75 degrees,
  // while the refused Quarter adds no term.
  const double expected = before - OcctRevolvedVolume(twoWay, kPi / 6 + kPi / 2) +
                          OcctRevolvedVolume(twoWay, kPi / 6 + kPi / 4);
  EXPECT_NEAR(Volume(), expected, expected * 1e-7);
}

// The dialog: the angle's ranges of both modes, the thickness row with the thin box.
TEST_F(RevolveListTest, TheDialogsRangesAndTheThicknessRowFollowTheModeAndTheThinBox) {
  // Mode 1 takes 0 to 360 degrees with both ends included. Mode 2 refuses 0 but takes 0.02, so a
  // replacement angle must be above zero.
  struct Case {
    int mode;
    const char* typed;
    bool taken;
  } const cases[] = {{1, "0", true},     {1, "360", true}, {1, "360.5", false}, {1, "-1", false},
                     {2, "0", false},    {2, "0.02", true}, {2, "360", true},   {2, "361", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
    D dialog;
    dialog.m_nMode = c.mode;
    // 45 degrees is none of the typed values, so a refused entry can be told from an accepted one
    // by what the field holds afterwards.
    dialog.m_dAngle = kPi / 4;
    DialogScript script(D::IDD);
    // The message is announced from within the script, after the dialog has opened and before the
    // typing that causes it, and only where a refusal is due.
    if (!c.taken) script.Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK, RavintaString(2810).substr(0, 10)); });
    // Moving the focus to Cancel makes the edit lose it, which sets off the range check before OK
    // is clicked. OK then closes the dialog in both outcomes.
    script.SetText(D::kAngleEdit, c.typed).Do([](CDialog& d) { d.GetDlgItem(IDCANCEL)->UserFocus(); }).Click(IDOK);
    ASSERT_EQ(Run(dialog, script), IDOK);
    // An accepted entry is converted from degrees to radians; a refused one leaves the starting 45
    // degrees.
    EXPECT_NEAR(dialog.m_dAngle, c.taken ? std::stod(c.typed) * kPi / 180 : kPi / 4, 1e-12);
    m_script.ClearEvents();
  }
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    D dialog;
    dialog.m_nMode = mode;
    dialog.m_nKind = D::kCut;
    ASSERT_EQ(Run(dialog, DialogScript(D::IDD)
                              .Do([&](CDialog& d) {
                                // The title tells the modes apart, and the angle's button is
                                // present only in mode 1.
                                EXPECT_EQ(Title(d), RavintaString(mode == 1 ? 2785 : 2786));
                                EXPECT_EQ(ShownOf(d, {D::kThicknessLabel, D::kThicknessButton, D::kThicknessEdit,
                                                      D::kThicknessSpin}),
                                          std::vector<int>{});
                                EXPECT_EQ(Shown(d, D::kAngleButton), mode == 1);
                                if (mode == 1) {
                                  // The dialog opens as solid with the thickness row hidden;
                                  // ticking the thin box must bring up all four of its controls at
                                  // once.
                                  d.GetDlgItem(D::kThinCheck)->UserClick();
                                  EXPECT_EQ(ShownOf(d, {D::kThicknessLabel, D::kThicknessButton, D::kThicknessEdit,
                                                        D::kThicknessSpin}),
                                            (std::vector<int>{D::kThicknessLabel, D::kThicknessButton,
                                                              D::kThicknessEdit, D::kThicknessSpin}));
                                }
                              })
                              .Click(IDOK)),
              IDOK);
    // OK carries the box back to the member: 1 where it was clicked, 0 in mode 2, where it was not
    // touched.
    EXPECT_EQ(dialog.m_nThin, mode == 1 ? 1 : 0);
  }
}

}  // namespace revolve_list_test
}  // namespace halvory::test
