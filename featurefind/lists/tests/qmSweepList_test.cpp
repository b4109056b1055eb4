// The sweep lists on the generated sample of revolutions and sweeps: the dialogs' boxes as the
// codes of the models, the searches they make, a picked sweep's criteria, the thin wall fitted to
// each sweep a replace writes, and rebuilt bodies against the circles Open CASCADE sweeps.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "featurefind/dialogs/cvUISweep.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featurefind/lists/qmSweepList.h"
#include "featurefind/lists/qmThinWallAdaptation.h"
#include "featurefind/lists/tests/SweepListFixture.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace sweep_list_test {

using namespace dialog_state;
using namespace cvUISweepIds;
using platform::DialogScript;
using Names = std::vector<std::string>;
using F = cvUIFindSweep;
using M = cvUIModifySweep;
// In a replace model this operator marks a value the replace must not write, so each sweep keeps
// its own. The value beside it then carries no instruction, which is why the rows below pair it
// with 0 or false.
constexpr int kKeep = modParamOpExcluded;
// In a replace model this operator marks a value to be written. The find model uses the same
// operator for a criterion that must match exactly, as the reset test shows with the thin flag.
constexpr int kSet = modParamOpEqual;

// Helpers shared by the tests below. They reach the two lists by slot, bring a list to the point
// where a thin replace can be written, and predict the part's volume from swept bodies computed
// apart from the lists.
class SweepListsTest : public SweepListTest {
 protected:
  qmSweepList* Boss() { return List<qmBossSweepList>(kBossSweepSlot); }
  qmSweepList* Cut() { return List<qmCutSweepList>(kCutSweepSlot); }
  // The thin sweeps of the boss list found, `names` selected, the replace dialog run by `script`.
  void EditThinReplace(qmSweepList* list, const Names& names, DialogScript script) {
    // The search must ask for thin sweeps, because the replace dialog follows the criteria: after
    // a search for solid ones its wall controls are disabled, as the cut test further down
    // expects.
    Find(list, [](F& d) { d.m_nThin = 1; });
    Select(list, names);
    // OK is added here, so callers script only what happens before it and must not click it
    // themselves.
    m_script.ExpectDialog(std::move(script.Click(IDOK)));
    // A fatal failure leaves only this helper, not the calling test, which would then go on with
    // an unedited replace model. This step only fills the model; the part is written later by
    // ReplaceInSelected.
    ASSERT_TRUE(list->EditReplaceValues(1, list));
  }
  // The part's volume with the sample sweep's wall as given instead of its own.
  double VolumeWith(double before, const std::string& name, long type, double t1, double t2) {
    // The wall subtracted below comes from the sample's description, not from the part as it now
    // stands. So `before` must be measured while the named sweep still has its sample wall, and a
    // sweep may be swapped only once in a chain of calls.
    const frs::SweepSample& s = SweepNamed(name);
    // The sign suits sweeps that add material: the body with the old wall goes out and the one
    // with the new wall comes in. A cut would need the opposite signs.
    return before - OcctSweptVolume(s, s.thin, s.thinType, s.thickness, s.thickness2) +
           OcctSweptVolume(s, true, type, t1, t2);
  }
};

// ---- The dialogs' boxes as codes ------------------------------------------------------------------

TEST_F(SweepListsTest, TheFindBoxesBecomeTheCriteriaOfTheFindModel) {
  using Case = BoxCode<F, modCvSweep>;
  // Wraps a member pointer as a reader that yields a number with its operator, so that short, bool
  // and double members can share one table.
  auto num = [](auto member) { return NumberOf<modCvSweep>(member); };
  // Each row gives a label, the box, the index chosen in it, the model value to read, and the
  // value and operator expected. Operator 0 leaves the value out of the search. Twist indexes 1 to
  // 4 stand for codes 0 to 3, but 5 and 6 jump to 8 and 9, and 7, past the end, gives code 0,
  // still compared. "Some guides" is coded as a count of 0 with operator 1, not as an equality.
  const Case cases[] = {
      {"twist any", &F::m_nTwistIndex, 0, num(&modCvSweep::typeA), 0, 0},
      {"twist 0", &F::m_nTwistIndex, 1, num(&modCvSweep::typeA), 0, 3},
      {"twist 3", &F::m_nTwistIndex, 4, num(&modCvSweep::typeA), 3, 3},
      {"twist 8", &F::m_nTwistIndex, 5, num(&modCvSweep::typeA), 8, 3},
      {"twist 9", &F::m_nTwistIndex, 6, num(&modCvSweep::typeA), 9, 3},
      {"twist beyond", &F::m_nTwistIndex, 7, num(&modCvSweep::typeA), 0, 3},
      {"start any", &F::m_nStartIndex, 0, num(&modCvSweep::endType1), 0, 0},
      {"start 3", &F::m_nStartIndex, 4, num(&modCvSweep::endType1), 3, 3},
      {"end 2", &F::m_nEndIndex, 3, num(&modCvSweep::endType2), 2, 3},
      {"end beyond", &F::m_nEndIndex, 4, num(&modCvSweep::endType2), 0, 3},
      {"tangency any", &F::m_nTangencyIndex, 0, num(&modCvSweep::valueA), 0, 0},
      {"tangency yes", &F::m_nTangencyIndex, 1, num(&modCvSweep::valueA), 1, 3},
      {"tangency no", &F::m_nTangencyIndex, 2, num(&modCvSweep::valueA), 0, 3},
      {"smoothing yes", &F::m_nSmoothingIndex, 1, num(&modCvSweep::valueB), 1, 3},
      {"smoothing applies", &F::m_nSmoothingIndex, 2, num(&modCvSweep::derivedB), 1, 3},
      {"smoothing any", &F::m_nSmoothingIndex, 0, num(&modCvSweep::derivedB), 1, 0},
      {"merge no", &F::m_nMergeIndex, 2, num(&modCvSweep::valueC), 0, 3},
      {"propagation yes", &F::m_nPropagationIndex, 1, num(&modCvSweep::valueE), 1, 3},
      {"propagation applies", &F::m_nPropagationIndex, 1, num(&modCvSweep::derivedE), 1, 3},
      {"propagation any", &F::m_nPropagationIndex, 0, num(&modCvSweep::selection), 0, 0},
      {"guides any", &F::m_nGuidesIndex, 0, num(&modCvSweep::entityCount), 0, 0},
      {"some guides", &F::m_nGuidesIndex, 1, num(&modCvSweep::entityCount), 0, 1},
      {"no guides", &F::m_nGuidesIndex, 2, num(&modCvSweep::entityCount), 0, 3},
  };
  qmSweepList* boss = Boss();
  ExpectFindCodes(boss, cases);
  // The thin boxes: type and side.
  struct Thin {
    // The first two members are box indexes, the rest the expected wall criteria. Type index 1
    // means code 0, while 2 and 3 mean themselves. The side counts only with type index 1: {2, 2}
    // picks a side as well, yet its operator stays 0.
    int type, side;
    short wallType;
    int typeOp;
    bool reversed;
    int sideOp;
  } const thins[] = {{0, 0, 0, 0, false, 0}, {1, 0, 0, 3, false, 0}, {1, 1, 0, 3, false, 3},
                     {1, 2, 0, 3, true, 3},  {2, 2, 2, 3, false, 0}, {3, 0, 3, 3, false, 0}};
  for (const Thin& t : thins) {
    SCOPED_TRACE(std::to_string(t.type) + "/" + std::to_string(t.side));
    // Drops what the previous row left in the dialog, since the same list serves the whole loop.
    boss->ResetFindValues();
    // The type and side boxes belong to the thin wall, so the thin box has to be on for them to
    // become criteria.
    boss->findDialog->m_nThin = 1;
    boss->findDialog->m_nThinTypeIndex = t.type;
    boss->findDialog->m_nSideIndex = t.side;
    // The script only presses OK. The indexes set on the dialog object above must therefore
    // survive the trip into the controls and back before they are turned into codes.
    m_script.ExpectDialog(DialogScript(F::IDD).Click(IDOK));
    ASSERT_TRUE(boss->EditFindValues());
    const modThinWall& w = boss->FindReader()->wall;
    EXPECT_EQ(w.type.value, t.wallType);
    EXPECT_EQ(w.type.op, t.typeOp);
    EXPECT_EQ(w.reversed.value, t.reversed);
    EXPECT_EQ(w.reversed.op, t.sideOp);
    // No row touches the thickness, so this is the operator a freshly reset thickness box
    // produces.
    EXPECT_EQ(w.first.op, modParamOpLess);
    EXPECT_TRUE(boss->FindReader()->thin.value);
  }
  ExpectScriptDone();
}

TEST_F(SweepListsTest, TheReplaceBoxesBecomeTheValuesOfTheReplaceModel) {
  using Case = BoxCode<M, modCvSweep>;
  auto num = [](auto member) { return NumberOf<modCvSweep>(member); };
  // The wall's values sit one level down in the model, out of reach of a plain member pointer.
  // This reader and the next widen them to double and carry the operator along, so they fit the
  // same table.
  auto wallType = [](const modCvSweep& s) { return modParam<double>(s.wall.type.value, s.wall.type.op); };
  auto side = [](const modCvSweep& s) { return modParam<double>(s.wall.reversed.value, s.wall.reversed.op); };
  // Same columns as in the find test, but index 0 now means keep, and the twist box has fewer
  // entries: index 4 is code 9 here, where the find box gives code 3. The last row reads the side
  // while setting the type: with wall type 2 the side must stay at keep.
  const Case cases[] = {
      {"twist keep", &M::m_nTwistIndex, 0, num(&modCvSweep::typeA), 0, kKeep},
      {"twist 1", &M::m_nTwistIndex, 2, num(&modCvSweep::typeA), 1, kSet},
      {"twist 8", &M::m_nTwistIndex, 3, num(&modCvSweep::typeA), 8, kSet},
      {"twist 9", &M::m_nTwistIndex, 4, num(&modCvSweep::typeA), 9, kSet},
      {"start 0", &M::m_nStartIndex, 1, num(&modCvSweep::endType1), 0, kSet},
      {"end 1", &M::m_nEndIndex, 2, num(&modCvSweep::endType2), 1, kSet},
      {"tangency yes", &M::m_nTangencyIndex, 1, num(&modCvSweep::valueA), 1, kSet},
      {"smoothing no", &M::m_nSmoothingIndex, 2, num(&modCvSweep::valueB), 0, kSet},
      {"propagation keep", &M::m_nPropagationIndex, 0, num(&modCvSweep::valueE), 0, kKeep},
      {"merge yes", &M::m_nMergeIndex, 1, num(&modCvSweep::valueC), 1, kSet},
      {"wall keep", &M::m_nThinTypeIndex, 0, wallType, 0, kKeep},
      {"wall 0", &M::m_nThinTypeIndex, 1, wallType, 0, kSet},
      {"wall 2", &M::m_nThinTypeIndex, 2, wallType, 2, kSet},
      {"wall 3", &M::m_nThinTypeIndex, 3, wallType, 3, kSet},
      {"side without type 0", &M::m_nThinTypeIndex, 2, side, 0, kKeep},
  };
  qmSweepList* boss = Boss();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These three boxes start each row at keep, so that only the box under test asks for a change.
    boss->replaceDialog->m_nTwistIndex = boss->replaceDialog->m_nStartIndex = boss->replaceDialog->m_nEndIndex = 0;
    // The box is a pointer to a dialog member, so this sets whichever index the row names.
    boss->replaceDialog->*c.box = c.index;
    m_script.ExpectDialog(DialogScript(M::IDD).Click(IDOK));
    ASSERT_TRUE(boss->EditReplaceValues(1, boss));
    ExpectBoxCode(c, *boss->ReplaceReader());
    // Puts the box back to keep, or its choice would still be there in the next row, which may
    // test another box.
    boss->replaceDialog->*c.box = 0;
  }
  // The side box counts only with the one-sided wall.
  struct Side {
    // Index 0 keeps the side, 1 sets it to not reversed and 2 to reversed. Both set values need
    // the operator checked too, because false is also what a kept side holds.
    int index;
    bool reversed;
    int op;
  } const sides[] = {{0, false, kKeep}, {1, false, kSet}, {2, true, kSet}};
  for (const Side& s : sides) {
    SCOPED_TRACE(s.index);
    // Index 1 is wall type 0, the one type that has a side to choose.
    boss->replaceDialog->m_nThinTypeIndex = 1;
    boss->replaceDialog->m_nSideIndex = s.index;
    m_script.ExpectDialog(DialogScript(M::IDD).Click(IDOK));
    ASSERT_TRUE(boss->EditReplaceValues(1, boss));
    EXPECT_EQ(boss->ReplaceReader()->wall.reversed.value, s.reversed);
    EXPECT_EQ(boss->ReplaceReader()->wall.reversed.op, s.op);
  }
  // Without thin criteria the wall is kept and the sweep stays solid.
  EXPECT_FALSE(boss->ReplaceReader()->thin.value);
  EXPECT_EQ(boss->ReplaceReader()->wall.first.op, kKeep);
  // The scope is never written.
  EXPECT_EQ(boss->ReplaceReader()->valueD.op, kKeep);
  ExpectScriptDone();
}

// ---- Searches ----------------------------------------------------------------------------------

TEST_F(SweepListsTest, TheThinBoxAndTheCriteriaChooseTheSweepsFound) {
  // The columns after `cut` go straight into the criteria dialog. In `state`, 1 means below the
  // thickness, 2 above it and 3 equal to it, so 0 with state 2 lets any real wall through.
  // Thickness is in metres and is compared with the total: TubeTwo's 1 and 3 mm walls match 0.004
  // and fail "below 0.002". The last two flags say whether suppressed and unsuppressed sweeps are
  // wanted; with both off nothing is found.
  struct Case {
    const char* what;
    bool cut;
    int thin, thinType, side;
    double thickness;
    int state;
    int merge, guides;
    bool suppressed, unsuppressed;
    Names found;
  } const cases[] = {
      // The sweep the host refused is never listed.
      {"every solid boss", false, 0, 0, 0, 0, 2, 0, 0, true, true, {"Rod", "RodOff"}},
      {"every thin boss", false, 1, 0, 0, 0, 2, 0, 0, true, true, {"TubeOut", "TubeMid", "TubeTwo"}},
      {"unsuppressed solid", false, 0, 0, 0, 0, 2, 0, 0, false, true, {"Rod"}},
      {"suppressed solid", false, 0, 0, 0, 0, 2, 0, 0, true, false, {"RodOff"}},
      // Walls of 1 and 3 mm make 4 mm.
      {"a 4 mm wall", false, 1, 0, 0, 0.004, 3, 0, 0, true, true, {"TubeTwo"}},
      {"a wall below 2 mm", false, 1, 0, 0, 0.002, 1, 0, 0, true, true, {"TubeOut", "TubeMid"}},
      {"one side, outside", false, 1, 1, 1, 0, 2, 0, 0, true, true, {"TubeOut"}},
      {"one side, inside", false, 1, 1, 2, 0, 2, 0, 0, true, true, {}},
      {"mid plane", false, 1, 2, 0, 0, 2, 0, 0, true, true, {"TubeMid"}},
      {"two sides", false, 1, 3, 0, 0, 2, 0, 0, true, true, {"TubeTwo"}},
      {"merged", false, 0, 0, 0, 0, 2, 1, 0, true, true, {"Rod", "RodOff"}},
      {"not merged", false, 0, 0, 0, 0, 2, 2, 0, true, true, {}},
      {"with guides", false, 0, 0, 0, 0, 2, 0, 1, true, true, {}},
      {"without guides", false, 0, 0, 0, 0, 2, 0, 2, true, true, {"Rod", "RodOff"}},
      {"every solid cut", true, 0, 0, 0, 0, 2, 0, 0, true, true, {"Bore", "BoreOff"}},
      {"every thin cut", true, 1, 0, 0, 0, 2, 0, 0, true, true, {"RingBore"}},
      {"neither switch", false, 0, 0, 0, 0, 2, 0, 0, false, false, {}},
  };
  // A row writes each box that the table varies, even when the value is the neutral one, so its
  // result does not hang on the row before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmSweepList* list = c.cut ? Cut() : Boss();
    EXPECT_EQ(Find(list,
                   [&](F& d) {
                     d.m_nThin = c.thin;
                     d.m_nThinTypeIndex = c.thinType;
                     d.m_nSideIndex = c.side;
                     d.m_thickness.SetValue(c.thickness);
                     d.m_thickness.SetComparisonState(c.state);
                     d.m_nMergeIndex = c.merge;
                     d.m_nGuidesIndex = c.guides;
                   },
                   c.suppressed, c.unsuppressed),
              c.found);
    // The names found and the rows shown are checked apart, so a list that finds rightly but
    // displays an older result still fails.
    EXPECT_EQ(Rows(), c.found);
  }
  ExpectScriptDone();
}

// Some model values have no box in the dialog. This checks that a reset takes them out of the
// comparison, first on the operators, then by searching a part whose cut has an unusual scope, and
// last by scoring one altered sweep directly.
TEST_F(SweepListsTest, AResetListFindsEverySolidSweepOfItsKindWhateverTheValuesNoDialogSets) {
  // A scope of its own is no criterion.
  SetParameter("Bore", "FeatureScope", 1);
  for (qmSweepList* list : {Boss(), Cut()}) {
    // Gives the reset something to undo: without a thin search first, the checks below could pass
    // on untouched defaults.
    Find(list, [](F& d) { d.m_nThin = 1, d.m_nThinTypeIndex = 3; });
    list->ResetFindValues();
    const modCvSweep* m = list->FindReader();
    EXPECT_EQ(m->referenceTypeC.op, modParamOpNone);
    EXPECT_EQ(m->valueD.op, modParamOpNone);
    // The thin flag is the exception: it stays an active criterion with the value false, so a
    // reset list looks for solid sweeps and leaves thin ones out.
    EXPECT_EQ(m->thin.op, modParamOpEqual);
    EXPECT_FALSE(m->thin.value);
    EXPECT_EQ(list->findDialog->m_nThin, 0);
    // The kind of list is no criterion, so the reset must leave this flag as it was.
    EXPECT_EQ(list->findDialog->m_bBoss, list == Boss());
    // Searches with the criteria as the reset left them, without setting any box in between.
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), list == Boss() ? (Names{"Rod", "RodOff"}) : (Names{"Bore", "BoreOff"}));
  }
  // Nor is a path alignment of its own, or merged smooth faces.
  modFeature* rod = Feature<modSweep, modCvSweep>(m_doc, "Rod");
  // The values are changed on the reader held in memory, not in the part, so only the scoring
  // below sees them.
  auto* r = dynamic_cast<modCvSweep*>(rod->reader);
  ASSERT_TRUE(r);
  r->referenceTypeC.value = 3;
  r->valueF.value = true;
  // A score of 1.0 is a full match. The boss list still has the reset criteria from the loop
  // above, which this check relies on.
  EXPECT_DOUBLE_EQ(Boss()->findModel->GetParamScore(rod), 1.0);
}

TEST_F(SweepListsTest, APickedSweepBecomesTheCriteriaAndFindsItself) {
  // `picked` is the feature taken and `taken` whether the list accepts it; the rest is what the
  // dialog and a search should then hold. Rod also finds RodOff, because neither the name nor the
  // suppression is among the criteria. TubeOut gets type index 1 and side index 1, that is wall
  // type 0, not reversed.
  struct Case {
    const char* picked;
    bool cut, taken;
    int thin, thinType, side;
    double thickness;
    Names found;
  } const cases[] = {
      // A two-sided wall's criterion is its total.
      {"TubeTwo", false, true, 1, 3, 0, 0.004, {"TubeTwo"}},
      {"TubeOut", false, true, 1, 1, 1, 0.001, {"TubeOut"}},
      {"TubeMid", false, true, 1, 2, 0, 0.001, {"TubeMid"}},
      {"Rod", false, true, 0, 0, 0, 0.0, {"Rod", "RodOff"}},
      {"RingBore", true, true, 1, 2, 0, 0.001, {"RingBore"}},
      {"Plate", false, false, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmSweepList* list = c.cut ? Cut() : Boss();
    // A pick does not set the thickness comparison for a solid sweep, so the state checked below
    // is the one this reset leaves.
    list->ResetFindValues();
    ASSERT_EQ(list->TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()), c.taken);
    // For the refused feature the dialog has nothing to show, so only the return value is tested.
    if (!c.taken) continue;
    const F& d = *list->findDialog;
    EXPECT_EQ(d.m_nThin, c.thin);
    EXPECT_EQ(d.m_nThinTypeIndex, c.thinType);
    EXPECT_EQ(d.m_nSideIndex, c.side);
    EXPECT_NEAR(d.m_thickness.GetValue(), c.thickness, 1e-12);
    // A picked wall is searched for by its exact total, hence state 3. A solid sweep has no wall
    // to compare and leaves the box at state 2.
    EXPECT_EQ(d.m_thickness.GetComparisonState(), c.thin ? 3 : 2);
    // Propagation stays at "any", while the next three boxes take definite answers from the
    // feature: no guides, twist code 0 and merged. A picked cut gets the same answers.
    EXPECT_EQ(d.m_nPropagationIndex, 0);
    EXPECT_EQ(d.m_nGuidesIndex, 2);
    EXPECT_EQ(d.m_nTwistIndex, 1);
    EXPECT_EQ(d.m_nMergeIndex, 1);
    RunFind(list);
    EXPECT_EQ(NamesOf(list->found), c.found);
  }
}

// ---- The thin wall a replace writes --------------------------------------------------------------

TEST(SweepThinAdaptation, FitsTheNewWallToEachFeaturesOwn) {
  // Used for a wall whose total cannot be computed, so no proportion can be taken from it.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // The wall expected after fitting, each value with its operator. The operators matter as much as
  // the numbers: 1 with keep leaves the wall alone, 1 with set writes it again.
  struct W {
    short type;
    int typeOp;
    double first;
    int firstOp;
    double second;
    int secondOp;
    bool reversed;
    int reversedOp;
  };
  // A row is what the dialog asked for, then the wall the sweep has, then the outcome. When a
  // one-sided wall becomes two-sided, its total is halved: 8 gives 4 and 4, and a kept 1 gives 0.5
  // and 0.5. When the new type is 0 and the side is kept, a type 0 sweep retains its own side,
  // even a reversed one, while a sweep of type 2 or 3 is set to not reversed.
  struct Case {
    const char* what;
    // The replace model: thickness (op 7 keeps), type (op 7 keeps), side (op 7 keeps).
    double t;
    int tOp;
    short type;
    int typeOp;
    bool side;
    int sideOp;
    // The feature's wall.
    short own;
    double f1, f2;
    bool ownSide;
    W expected;
  } const cases[] = {
      // A new total: shared in the feature's proportion (1 and 3 with 8 make 2 and 6).
      {"set, keep, two sides", 8, kSet, 0, kKeep, false, kKeep, 3, 1, 3, false, {3, kKeep, 2, kSet, 6, kSet, false, kKeep}},
      {"set, keep, one side", 8, kSet, 0, kKeep, false, kKeep, 0, 1, 0, true, {0, kKeep, 8, kSet, 0, kSet, true, kKeep}},
      {"set, 0 and side", 8, kSet, 0, kSet, true, kSet, 3, 1, 3, false, {0, kSet, 8, kSet, 0, kSet, true, kSet}},
      {"set, 0, side kept, 0", 8, kSet, 0, kSet, false, kKeep, 0, 1, 0, true, {0, kSet, 8, kSet, 0, kSet, true, kKeep}},
      {"set, 0, side kept, 2", 8, kSet, 0, kSet, false, kKeep, 2, 1, 0, false, {0, kSet, 8, kSet, 0, kSet, false, kSet}},
      {"set, 2", 8, kSet, 2, kSet, false, kKeep, 3, 1, 3, false, {2, kSet, 8, kSet, 0, kSet, false, kSet}},
      {"set, 3, two sides", 8, kSet, 3, kSet, false, kKeep, 3, 1, 3, false, {3, kSet, 2, kSet, 6, kSet, false, kSet}},
      {"set, 3, one side", 8, kSet, 3, kSet, false, kKeep, 0, 1, 0, false, {3, kSet, 4, kSet, 4, kSet, false, kSet}},
      {"set, another type", 8, kSet, 5, kSet, false, kKeep, 0, 1, 0, false, {0, kSet, 0, kSet, 0, kSet, false, kSet}},
      {"keep, keep", 0, kKeep, 0, kKeep, false, kKeep, 3, 1, 3, false, {3, kKeep, 1, kKeep, 3, kKeep, false, kKeep}},
      {"keep, 0 and side, two sides", 0, kKeep, 0, kSet, true, kSet, 3, 1, 3, false, {0, kSet, 4, kSet, 0, kSet, true, kSet}},
      {"keep, 0 and side, one side", 0, kKeep, 0, kSet, true, kSet, 2, 1, 0, false, {0, kSet, 1, kKeep, 0, kSet, true, kSet}},
      {"keep, 3, two sides", 0, kKeep, 3, kSet, false, kKeep, 3, 1, 3, false, {3, kSet, 1, kKeep, 3, kKeep, false, kSet}},
      {"keep, 3, one side", 0, kKeep, 3, kSet, false, kKeep, 2, 1, 0, false, {3, kSet, 0.5, kSet, 0.5, kSet, false, kSet}},
      {"keep, 2, two sides", 0, kKeep, 2, kSet, false, kKeep, 3, 1, 3, false, {2, kSet, 4, kSet, 0, kSet, false, kSet}},
      {"keep, 2, one side", 0, kKeep, 2, kSet, false, kKeep, 0, 1, 0, true, {2, kSet, 1, kKeep, 0, kSet, false, kSet}},
      {"keep, 0, side kept, 0", 0, kKeep, 0, kSet, false, kKeep, 0, 1, 0, true, {0, kSet, 1, kKeep, 0, kSet, true, kKeep}},
      {"keep, 0, side kept, 2", 0, kKeep, 0, kSet, false, kKeep, 2, 1, 0, false, {0, kSet, 1, kKeep, 0, kSet, false, kSet}},
      // From two sides to one: the total stays (1 and 3 make one wall of 4).
      {"keep, 0, side kept, 3", 0, kKeep, 0, kSet, false, kKeep, 3, 1, 3, false, {0, kSet, 4, kSet, 0, kSet, false, kSet}},
      {"keep, another type", 0, kKeep, 7, kSet, false, kKeep, 3, 1, 3, false, {0, kSet, 0, kSet, 0, kSet, false, kSet}},
      // Walls that cannot be shared in their proportion stay as they are.
      {"set, keep, no walls", 8, kSet, 0, kKeep, false, kKeep, 3, 0, 0, false, {3, kKeep, 0, kKeep, 0, kKeep, false, kKeep}},
      {"set, 3, walls not finite", 8, kSet, 3, kSet, false, kKeep, 3, nan, 1, false, {3, kSet, nan, kKeep, 1, kKeep, false, kSet}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modThinWall r;
    r.first = modParam<double>(c.t, c.tOp);
    // The dialog offers one thickness, the total, so the second wall always enters as keep. Any
    // other value it ends up with was worked out by the fitting.
    r.second = modParam<double>(0.0, kKeep);
    r.type = modParam<short>(c.type, c.typeOp);
    r.reversed = modParam<bool>(c.side, c.sideOp);
    // The sweep's own wall, as a reader would deliver it: its values are what the fitting works
    // from.
    modThinWall f;
    f.type = modParam<short>(c.own);
    f.first = modParam<double>(c.f1);
    f.second = modParam<double>(c.f2);
    f.reversed = modParam<bool>(c.ownSide);
    // The replace wall is rewritten in place. That is why it is built afresh for each row, and why
    // a real replace has to restore it before the next sweep.
    qmAdaptThinWall(r, f);
    const W& e = c.expected;
    EXPECT_EQ(r.type.value, e.type);
    EXPECT_EQ(r.type.op, e.typeOp);
    // NaN is not near anything, itself included, so EXPECT_NEAR would fail on the very result that
    // is wanted here.
    if (std::isnan(e.first))
      EXPECT_TRUE(std::isnan(r.first.value));
    else
      EXPECT_NEAR(r.first.value, e.first, 1e-12);
    EXPECT_EQ(r.first.op, e.firstOp);
    EXPECT_NEAR(r.second.value, e.second, 1e-12);
    EXPECT_EQ(r.second.op, e.secondOp);
    EXPECT_EQ(r.reversed.value, e.reversed);
    EXPECT_EQ(r.reversed.op, e.reversedOp);
  }
}

// ---- Replaces --------------------------------------------------------------------------------------

TEST_F(SweepListsTest, ANewTotalIsSharedInEachSweepsProportionAndTheBodiesAreOcctsPipes) {
  qmSweepList* boss = Boss();
  // Several selected: every box at keep, the thickness empty; then 6 mm (1 and 3 mm make 1.5 and
  // 4.5 mm).
  EditThinReplace(boss, {"TubeOut", "TubeTwo"},
                  DialogScript(M::IDD)
                      .Do([](CDialog& d) {
                        // The two tubes have different walls, so there is no common thickness to
                        // show, and an empty box means keep.
                        EXPECT_TRUE(Text(d, kThicknessEdit).empty());
                        for (int box : {kTwistBox, kStartBox, kEndBox, kThinTypeBox, kSideBox, kMergeBox})
                          EXPECT_EQ(Selected(d, box), 0) << box;
                        EXPECT_TRUE(Enabled(d, kThicknessEdit));
                        EXPECT_EQ(Title(d), RavintaString(2955));
                      })
                      .SetText(kThicknessEdit, "6"));
  // Taken after the dialog and before the write. The edit alone leaves the part unchanged, so both
  // tubes still have their sample walls, as VolumeWith requires.
  const double before = Volume();
  boss->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(2);
  EXPECT_NEAR(Parameter("TubeOut", "Thickness"), 0.006, 1e-12);
  EXPECT_NEAR(Parameter("TubeTwo", "Thickness"), 0.0015, 1e-12);
  EXPECT_NEAR(Parameter("TubeTwo", "Thickness2"), 0.0045, 1e-12);
  EXPECT_EQ(Parameter("TubeTwo", "ThinType"), 3);
  // The dialog's values are back after each sweep: the second started from them.
  EXPECT_EQ(boss->ReplaceReader()->wall.type.op, kKeep);
  // TubeTwo's fitting turned this value into 0.0015, so finding 0.006 again proves that the model
  // was restored after it. Otherwise a further sweep would share 1.5 mm instead of 6.
  EXPECT_NEAR(boss->ReplaceReader()->wall.first.value, 0.006, 1e-12);
  // The inner call swaps TubeOut's wall, and its result is the starting volume for swapping
  // TubeTwo's. The tolerance below is relative, one part in a million, since the two volumes come
  // from separate constructions.
  const double expected =
      VolumeWith(VolumeWith(before, "TubeOut", 0, 0.006, 0), "TubeTwo", 3, 0.0015, 0.0045);
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
  ExpectBodiesValid();
}

TEST_F(SweepListsTest, ANewOneSidedWallWithoutAThicknessKeepsTheTwoSidedTotal) {
  qmSweepList* boss = Boss();
  EditThinReplace(boss, {"TubeTwo"},
                  DialogScript(M::IDD)
                      .Do([](CDialog& d) {
                        // One sweep loads the dialog: its total and its wall type.
                        EXPECT_NEAR(Value(d, kThicknessEdit), 0.004, 1e-12);
                        // Index 3 is the two-sided type, which has no side to choose. The side box
                        // therefore starts disabled and wakes up once the script picks index 1.
                        EXPECT_EQ(Selected(d, kThinTypeBox), 3);
                        EXPECT_FALSE(Enabled(d, kSideBox));
                        // The path is no edge: propagation does not apply.
                        EXPECT_EQ(EnabledOf(d, {kPropagationBox, kPropagationLabel}), std::vector<int>{});
                      })
                      .Select(kThinTypeBox, 1)
                      .Do([](CDialog& d) { EXPECT_TRUE(Enabled(d, kSideBox)); })
                      .SetText(kThicknessEdit, ""));
  const double before = Volume();
  boss->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  EXPECT_EQ(Parameter("TubeTwo", "ThinType"), 0);
  // With the thickness box emptied the total is kept, not the first wall: 1 and 3 mm become one
  // wall of 4 mm. Keeping only the first would leave 1 mm.
  EXPECT_NEAR(Parameter("TubeTwo", "Thickness"), 0.004, 1e-12);
  const double expected = VolumeWith(before, "TubeTwo", 0, 0.004, 0);
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
  ExpectBodiesValid();
}

TEST_F(SweepListsTest, ARefusedWriteShowsItsMessageOnceAndTheWallsStay) {
  qmSweepList* boss = Boss();
  EditThinReplace(boss, {"TubeMid", "TubeTwo"}, DialogScript(M::IDD).SetText(kThicknessEdit, "2"));
  const double before = Volume();
  // The failure is armed after the dialog has run, so it strikes the replace itself. TubeMid is
  // written first and takes it; TubeTwo's write then goes through.
  platform::requestlog::InjectFailure("IFeature::ModifyDefinition", E_FAIL, 1);
  // One box is scripted for the single refusal, so a second message for the sweep that succeeds
  // would not be expected.
  m_script.ExpectMessageBox(IDOK, RavintaString(2703));
  boss->ReplaceInSelected();
  ExpectScriptDone();
  ExpectChanged(1);
  EXPECT_NEAR(Parameter("TubeMid", "Thickness"), 0.001, 1e-12);
  // 2 mm shared in the proportion 1 to 3 makes 0.5 and 1.5 mm. The refusal before it must not
  // disturb this sharing.
  EXPECT_NEAR(Parameter("TubeTwo", "Thickness"), 0.0005, 1e-12);
  EXPECT_NEAR(Parameter("TubeTwo", "Thickness2"), 0.0015, 1e-12);
  // Only TubeTwo's wall is swapped. TubeMid's body still counts in `before` with its old wall, so
  // a partly written TubeMid would show up in the volume.
  const double expected = VolumeWith(before, "TubeTwo", 3, 0.0005, 0.0015);
  EXPECT_NEAR(Volume(), expected, expected * 1e-6);
}

TEST_F(SweepListsTest, AReplaceOfEveryFoundSweepTakesOnlyTheLinesTheTreeShows) {
  qmSweepList* cut = Cut();
  // No box is changed, so the default criteria apply and only the solid cuts are found.
  Find(cut, [](F&) {});
  ASSERT_EQ(NamesOf(cut->found), (Names{"Bore", "BoreOff"}));
  // A found feature the tree has no line for (a part lists a name once).
  cut->found.Add(RvnNewModel<modCutSweep, modCvSweep>(HostFeature(m_doc, "Bore").Get(), m_doc->AsModelDoc()));
  cut->ResetSelected();
  m_script.ExpectDialog(DialogScript(M::IDD)
                            .Do([](CDialog& d) {
                              EXPECT_EQ(Title(d), RavintaString(2958));
                              // A cut has nothing to merge with, and after a search for solid
                              // sweeps there is no wall to set, so none of these controls may be
                              // enabled.
                              EXPECT_EQ(EnabledOf(d, {kMergeBox, kMergeLabel, kThicknessEdit, kThinTypeBox}),
                                        std::vector<int>{});
                            })
                            .Select(kTangencyBox, 1)
                            .Click(IDOK));
  ASSERT_TRUE(cut->EditReplaceValues(1, cut));
  // The message is the string resource with its first two characters replaced by the count 1.
  m_script.ExpectMessageBox(IDOK, "1" + RavintaString(2704).substr(2));
  cut->ReplaceInFound();
  ExpectScriptDone();
  // Three entries were in `found`, but only Bore changes. BoreOff keeps its 0, and the second
  // entry for Bore must not count as another change.
  ExpectChanged(1);
  EXPECT_EQ(Parameter("Bore", "MaintainTangency"), 1);
  EXPECT_EQ(Parameter("BoreOff", "MaintainTangency"), 0);
}

// ---- The criteria dialog ------------------------------------------------------------------------

TEST_F(SweepListsTest, TheCriteriaDialogEnablesTheWallControlsWithTheThinBox) {
  // The wall controls in the order EnabledOf is asked for them. It returns those that are enabled,
  // so an empty result means that the whole group is off.
  const std::initializer_list<int> wall = {kThicknessEdit, kThicknessSpin, kThicknessButton, kThicknessLabel,
                                           kThinTypeLabel, kThinTypeBox,   kSideLabel,       kSideBox};
  for (bool boss : {true, false}) {
    SCOPED_TRACE(boss);
    F dialog;
    // The dialog stands alone here, without a list, so the flag a list would supply is set by
    // hand. It decides the title and whether the merge controls are enabled.
    dialog.m_bBoss = boss;
    ASSERT_EQ(Run(dialog, DialogScript(F::IDD)
                              .Do([&](CDialog& d) {
                                EXPECT_EQ(Title(d), RavintaString(boss ? 2951 : 2953));
                                EXPECT_EQ(EnabledOf(d, wall), std::vector<int>{});
                                EXPECT_EQ(Enabled(d, kMergeBox), boss);
                                EXPECT_EQ(Enabled(d, kMergeLabel), boss);
                                // Clicks as a user would, so that the dialog's own handler runs.
                                // Setting the check state directly might leave the other controls
                                // as they were.
                                d.GetDlgItem(kThinCheck)->UserClick();
                                // The two side controls stay off even now, because no wall type
                                // has been chosen yet. They come on with index 1 and go off again
                                // with index 3.
                                EXPECT_EQ(EnabledOf(d, wall),
                                          (std::vector<int>{kThicknessEdit, kThicknessSpin, kThicknessButton,
                                                            kThicknessLabel, kThinTypeLabel, kThinTypeBox}));
                              })
                              .Select(kThinTypeBox, 1)
                              .Do([](CDialog& d) {
                                EXPECT_TRUE(Enabled(d, kSideBox));
                                EXPECT_TRUE(Enabled(d, kSideLabel));
                              })
                              .Select(kThinTypeBox, 3)
                              .Do([](CDialog& d) { EXPECT_FALSE(Enabled(d, kSideBox)); })
                              .Click(kThicknessButton)
                              .Click(IDOK)),
              IDOK);
    // After OK the members must hold what was done in the controls, which shows that the clicks
    // and selections were read back into the dialog object.
    EXPECT_EQ(dialog.m_nThin, 1);
    EXPECT_EQ(dialog.m_nThinTypeIndex, 3);
    // One click from "greater than": "less than".
    EXPECT_EQ(dialog.m_thickness.GetComparisonState(), 1);
  }
}

}  // namespace sweep_list_test
}  // namespace halvory::test
