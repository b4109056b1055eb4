// The matching engine on the features of parts made by the stand-in host: scores, the pairs it
// matches as same or modified, the features left unique, the differences it keeps, a cancel,
// and ties.
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/tests/SorvikFixture.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

// A rule that answers one value for every pair.
class FixedRule : public qmRule {
 public:
  // As the only rule of a case, its value comes out unchanged as the score of the cell, which lets
  // a case set a score to the last digit.
  explicit FixedRule(double value) : qmRule(1.0, 0), value(value) {}
  // Leaves the collector untouched, so a modified pair scored by this rule keeps no differences
  // and its case expects zero collectors.
  double Evaluate(modFeature*, modFeature*, qmDiffCollector*) override { return value; }
  double value;
};

std::vector<std::string> Names(const QMFpArray<modFeature*>& list) {
  std::vector<std::string> out;
  for (modFeature* f : list) out.push_back(f->GetName().str());
  return out;
}

// The two lists run in parallel, entry i of one belonging to entry i of the other. A difference in
// length is reported, and the loop then stops at the shorter list.
std::vector<std::string> Pairs(const QMFpArray<modFeature*>& a, const QMFpArray<modFeature*>& b) {
  std::vector<std::string> out;
  EXPECT_EQ(a.GetSize(), b.GetSize());
  for (int i = 0; i < a.GetSize() && i < b.GetSize(); ++i) out.push_back(a[i]->GetName().str() + "=" + b[i]->GetName().str());
  return out;
}

class SorvikEngineTest : public SorvikStartedTest {
 protected:
  // Returns only the boss extrusions, so a part with nothing but a cut gives an empty list. That
  // is how one case gets a kind found in document 2 only.
  QMFpArray<modFeature*> Bosses(const std::string& file, const std::vector<PartFeature>& features) {
    QMFpArray<modFeature*> out;
    // Every part starts with an extrusion, so none of the bosses is the part's base extrusion
    // (which the extrusions' comparison tells apart).
    std::vector<PartFeature> all{CutFeature("Base")};
    // Only the type is changed; the rest of the feature stays as the cut helper made it.
    all.front().type = "Extrusion";
    all.insert(all.end(), features.begin(), features.end());
    qmsrvCvDoc* doc = Wrapper(OpenFeaturePart(file, all));
    EXPECT_NE(doc, nullptr) << file;
    if (!doc) return out;
    doc->CollectFeatures();
    doc->GetFeaturesOfKind(qmsrvFeatBossExtrude, out);
    return out;
  }
};

TEST_F(SorvikEngineTest, ScoresAndMatchesPairsOfOneKind) {
  struct Case {
    const char* title;
    std::vector<PartFeature> doc1, doc2;
    // Empty: the five rules of a comparison; otherwise fixed rules answering these values.
    std::vector<double> fixedRules;
    bool cancel;
    std::vector<std::string> same, modified, unique1, unique2;
    // Counts the pairs that are partly equal under the real rules. Pairs that are equal
    // throughout, or whose names differ, leave no collector behind.
    int collectors;
    double firstScore;  // the score of row 0, column 0; negative: not looked at
  };
  // The limit itself still counts as modified; a score has to be above it to be the same. Half the
  // distance, 1 - 0.5e-9, is already enough.
  const double boundary = 1.0 - 1e-9;
  const Case cases[] = {
      {"equal features score 1 and are the same", {BossFeature("Boss1")}, {BossFeature("Boss1")}, {}, false,
       {"Boss1=Boss1"}, {}, {}, {}, 0, 1.0},
      {"one differing parameter makes a modified pair that keeps its differences", {BossFeature("Boss1")},
       {BossFeature("Boss1", 0.02)}, {}, false, {}, {"Boss1=Boss1"}, {}, {}, 1, -1},
      {"names differing in case match", {BossFeature("Boss1")}, {BossFeature("BOSS1")}, {}, false, {"Boss1=BOSS1"}, {}, {}, {}, 0, 1.0},
      {"other names never match", {BossFeature("Boss1")}, {BossFeature("Boss2")}, {}, false, {}, {}, {"Boss1"}, {"Boss2"}, 0, 0.0},
      {"each feature takes its best partner", {BossFeature("Boss1"), BossFeature("Boss2")}, {BossFeature("Boss2", 0.03), BossFeature("Boss1")}, {},
       false, {"Boss1=Boss1"}, {"Boss2=Boss2"}, {}, {}, 1, 0.0},
      {"a score of exactly 1 - 1e-9 is modified", {BossFeature("Boss1")}, {BossFeature("Boss1")}, {boundary}, false, {},
       {"Boss1=Boss1"}, {}, {}, 0, boundary},
      {"a score above 1 - 1e-9 is the same", {BossFeature("Boss1")}, {BossFeature("Boss1")}, {1.0 - 0.5e-9}, false, {"Boss1=Boss1"},
       {}, {}, {}, 0, 1.0 - 0.5e-9},
      {"a kind in document 2 only is unique there", {CutFeature("Slot")}, {BossFeature("Boss1")}, {}, false, {}, {},
       {}, {"Boss1"}, 0, -1},
      {"a cancel in the first kind lists nothing", {BossFeature("Boss1")}, {BossFeature("Boss1", 0.02)}, {}, true, {}, {}, {}, {}, 0,
       -1},
      {"of two tied cells the first in row order is dropped", {BossFeature("Boss1"), BossFeature("BOSS1")}, {BossFeature("boss1")}, {},
       false, {"BOSS1=boss1"}, {}, {"Boss1"}, {}, 0, 1.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Gives both parts of a case file names of their own, such as a3 and b3.
    const std::string tag = std::to_string(n++);
    const QMFpArray<modFeature*> list1 = Bosses("a" + tag + ".crvprt", c.doc1);
    const QMFpArray<modFeature*> list2 = Bosses("b" + tag + ".crvprt", c.doc2);
    // Rules and collectors belong to the test, not to the engine, and are deleted at the end of
    // each case.
    QMFpArray<qmRule*> rules;
    if (c.fixedRules.empty())
      qmsrvCreateRules(rules);
    else
      for (double v : c.fixedRules) rules.Add(new FixedRule(v));
    QMFpArray<qmDiffCollector*> collectors;
    qmsrvEngine engine;
    int result = 0;
    if (c.cancel) {
      qmMultiProgressIndicator::EnableWindow(true);
      int weights[3] = {5, 5, 90};
      qmMultiProgressIndicator outer(3, weights);
      // The outer indicator has to exist by now, since the window is used without a null check.
      // Cancelling before the matrix is begun makes the engine stop in its first kind and answer
      // 1.
      qmMultiProgressIndicator::GetWindow()->OnCancel();
      result = engine.BuildScoreMatrix(list1, list2, rules, collectors);
    } else {
      result = engine.BuildScoreMatrix(list1, list2, rules, collectors);
    }
    // Switched off again so that the cases after the cancelled one run without a window.
    qmMultiProgressIndicator::EnableWindow(false);
    EXPECT_EQ(result, c.cancel ? 1 : 0);
    // Pairs are matched only from a finished matrix; after a cancel the step is left out and all
    // six result lists stay empty. In the tie case both rows score 1 against the single column:
    // row 0 is dropped, so BOSS1 gets the partner and Boss1 ends up unique.
    if (result == 0) {
      EXPECT_EQ(engine.MatchPairs(), 0);
    }
    EXPECT_EQ(Pairs(engine.same1, engine.same2), c.same);
    EXPECT_EQ(Pairs(engine.modified1, engine.modified2), c.modified);
    EXPECT_EQ(Names(engine.unique1), c.unique1);
    EXPECT_EQ(Names(engine.unique2), c.unique2);
    EXPECT_EQ(collectors.GetSize(), c.collectors);
    // An empty collector would mean a pair was kept as modified with nothing to show for it.
    for (qmDiffCollector* k : collectors) EXPECT_GT(k->records.GetSize(), 0) << "a partly equal pair keeps its differences";
    if (c.firstScore >= 0) {
      const qmsrvScoreCell* cell = engine.GetCell(0, 0);
      ASSERT_NE(cell, nullptr);
      EXPECT_DOUBLE_EQ(cell->score, c.firstScore);
    }
    // The cell is looked for by its two features because its place varies: in the best-partner
    // case Boss2 stands in row 1, column 0. Cases with fixed rules are left out, since their score
    // is given.
    if (!c.modified.empty() && c.fixedRules.empty()) {
      const qmsrvScoreCell* cell = nullptr;
      for (int i = 0; i < engine.GetRowCount(); ++i)
        for (int j = 0; j < engine.GetColumnCount(); ++j)
          if (engine.GetCell(i, j)->feature1 == engine.modified1[0] && engine.GetCell(i, j)->feature2 == engine.modified2[0])
            cell = engine.GetCell(i, j);
      ASSERT_NE(cell, nullptr);
      // One differing parameter lowers the score but must keep it well away from the 0 that
      // differing names give.
      EXPECT_GT(cell->score, 0.6);
      EXPECT_LT(cell->score, 1.0);
    }
    // Deleted only after the checks above have read the records.
    for (qmDiffCollector* k : collectors) delete k;
    qmsrvDeleteRules(rules);
  }
}

// Some kinds share a name, such as 22 and 23 with id 374. Kinds 21 and 63 get the common id 383
// although both lie between named ones, so a range check alone would not do.
TEST(SorvikKindNames, EveryKindOfTheTableHasItsNameAndOthersTheCommonOne) {
  struct Case {
    int kind;
    int id;
  };
  const Case cases[] = {{1, 355}, {8, 508}, {12, 385}, {22, 374}, {23, 374}, {25, 375}, {26, 375}, {40, 439},
                        {41, 439}, {44, 519}, {53, 938}, {65, 1078}, {21, 383}, {63, 383}, {0, 383}, {99, 383}};
  // The cast lets values such as 0 and 99 through on purpose: they too must get the common name.
  for (const Case& c : cases) EXPECT_EQ(GetFeatTypeDisplayNameId(qmsrvFeatType_e(c.kind)), c.id) << c.kind;
}

}  // namespace
}  // namespace halvory::test
