// The sketch-driven and table-driven pattern lists on the generated sample of patterns: the
// searches as tables of criteria, what a reset keeps, criteria taken from a picked pattern,
// that neither list sees the other's type, and that both only find.
#include <memory>

#include "featurefind/dialogs/CCvUiFindDrivenPattern.h"
#include "featurefind/lists/qmDrivenPatternList.h"
#include "featurefind/lists/tests/PatternListFixture.h"
#include "featuremodel/modCvSketchPattern.h"
#include "featuremodel/modCvTablePattern.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace driven_pattern_list_test {

namespace requestlog = platform::requestlog;
using platform::DialogScript;
using NameList = std::vector<std::string>;

// Criteria as a user leaves them in the dialog; states 1 less than, 2 greater than, 3 equal.
struct Criteria {
  double instances = 0, seed = 0;
  int instanceState = 2, seedState = 2, flag = 0, kind = 0;
};

class DrivenPatternTest : public PatternListTest {
 protected:
  void SetUp() override {
    PatternListTest::SetUp();
    ASSERT_TRUE(Open(pattern_parts::PatternSample, "patterns.crvprt"));
  }
  void TearDown() override {
    for (auto* list : {&m_sketch, &m_table})
      if (*list) (*list)->DeleteFound();
    m_sketch.reset();
    m_table.reset();
    PatternListTest::TearDown();
  }
  // The criteria through the dialog's OK, then a search.
  NameList Find(qmDrivenPatternList& list, const Criteria& c, bool suppressed = true, bool unsuppressed = true) {
    list.DeleteFound();
    list.ResetFindValues();
    CCvUiFindDrivenPattern& d = *list.GetFindDialog();
    d.m_dInstanceValue = c.instances;
    d.m_dSeedValue = c.seed;
    d.m_nInstanceState = c.instanceState;
    d.m_nSeedState = c.seedState;
    d.m_nFlagIndex = c.flag;
    d.m_nKindIndex = c.kind;
    m_script.ExpectDialog(DialogScript(d.GetTemplateId()).Click(IDOK));
    EXPECT_TRUE(list.EditFindValues());
    list.FindAll(suppressed, unsuppressed);
    return Names(list.found);
  }
  std::unique_ptr<qmDrivenPatternList> m_sketch = std::make_unique<qmSketchPatternList>();
  std::unique_ptr<qmDrivenPatternList> m_table = std::make_unique<qmTablePatternList>();
};

TEST_F(DrivenPatternTest, TheSearchesCompareTheSeedsTheFlagAndTheInstances) {
  struct Case {
    const char* what;
    bool table;
    Criteria criteria;
    NameList found;
  } const cases[] = {
      // The defaults: at least one instance and one seed item.
      {"sketch defaults", false, {}, {"Sketch2Pts", "Sketch3Pts", "SketchOff"}},
      {"sketch: 3 points", false, {.instances = 3, .instanceState = 3}, {"Sketch3Pts"}},
      {"sketch: fewer than 3 points", false, {.instances = 3, .instanceState = 1}, {"Sketch2Pts", "SketchOff"}},
      {"sketch: features and faces", false, {.kind = 3}, {"Sketch3Pts"}},
      {"sketch: features alone", false, {.kind = 1}, {"Sketch2Pts", "SketchOff"}},
      {"sketch: five seed items", false, {.seed = 5, .seedState = 3}, {"Sketch3Pts"}},
      {"sketch: flag on", false, {.flag = 2}, {}},
      {"sketch: flag off", false, {.flag = 1}, {"Sketch2Pts", "Sketch3Pts", "SketchOff"}},
      {"table defaults", true, {}, {"Table2Pts", "Table3Pts", "TableOff"}},
      // Instances: the table's points and the seed.
      {"table: 3 instances", true, {.instances = 3, .instanceState = 3}, {"Table2Pts"}},
      {"table: 4 instances", true, {.instances = 4, .instanceState = 3}, {"Table3Pts"}},
      {"table: more than 2", true, {.instances = 2, .instanceState = 2}, {"Table2Pts", "Table3Pts"}},
      {"table: faces alone", true, {.kind = 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Find(c.table ? *m_table : *m_sketch, c.criteria), c.found);
  }
  EXPECT_TRUE(m_script.Problems().empty());
  // The suppression switches.
  EXPECT_EQ(Find(*m_sketch, {}, false, true), (NameList{"Sketch2Pts", "Sketch3Pts"}));
  EXPECT_EQ(Find(*m_table, {}, true, false), (NameList{"TableOff"}));
}

TEST_F(DrivenPatternTest, AResetListsEveryPatternOfTheKindAndNoneOfTheOther) {
  // The table list keeps one criterion, more than 0 instances; the sketch list none.
  EXPECT_EQ(dynamic_cast<modCvTablePattern*>(m_table->findModel->reader)->instanceCount.op, modParamOpLess);
  EXPECT_EQ(dynamic_cast<modCvSketchPattern*>(m_sketch->findModel->reader)->sketchNumber.op, modParamOpNone);
  for (auto* list : {m_sketch.get(), m_table.get()}) {
    list->ResetFindValues();
    list->FindAll(true, true);
  }
  EXPECT_EQ(Names(m_sketch->found), (NameList{"Sketch2Pts", "Sketch3Pts", "SketchOff"}));
  EXPECT_EQ(Names(m_table->found), (NameList{"Table2Pts", "Table3Pts", "TableOff"}));
  // Picking a pattern of the other kind takes nothing.
  EXPECT_FALSE(m_sketch->TakeFindValuesFromFeature(HostFeature(m_doc, "Table2Pts").Get()));
  EXPECT_FALSE(m_table->TakeFindValuesFromFeature(HostFeature(m_doc, "Sketch2Pts").Get()));
  EXPECT_FALSE(m_table->TakeFindValuesFromFeature(HostFeature(m_doc, "Grid3x2").Get()));
}

TEST_F(DrivenPatternTest, APickedPatternSetsTheSeedsTheFlagAndTheInstanceCriterion) {
  struct Case {
    const char* picked;
    bool table;
    double instances;
    int instanceState, kind;
    double seed;
    NameList found;
  } const cases[] = {
      // Two features and three faces: five items; the sketch list asks for more instances than
      // the dialog's value, which stays.
      {"Sketch3Pts", false, 7, 2, 3, 5, {}},
      {"Sketch2Pts", false, 7, 2, 1, 1, {}},
      // Six table values: three instances, equal.
      {"Table2Pts", true, 3, 3, 1, 1, {"Table2Pts"}},
      {"Table3Pts", true, 4, 3, 1, 1, {"Table3Pts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    qmDrivenPatternList& list = c.table ? *m_table : *m_sketch;
    list.ResetFindValues();
    CCvUiFindDrivenPattern& d = *list.GetFindDialog();
    d.m_dInstanceValue = 7;
    ASSERT_TRUE(list.TakeFindValuesFromFeature(HostFeature(m_doc, c.picked).Get()));
    EXPECT_EQ(d.m_dInstanceValue, c.instances);
    EXPECT_EQ(d.m_nInstanceState, c.instanceState);
    EXPECT_EQ(d.m_nKindIndex, c.kind);
    EXPECT_EQ(d.m_dSeedValue, c.seed);
    EXPECT_EQ(d.m_nSeedState, 3);
    EXPECT_EQ(d.m_nFlagIndex, 1);
    list.DeleteFound();
    list.FindAll(true, true);
    EXPECT_EQ(Names(list.found), c.found);
  }
  // With the instance value lowered the sketch pattern finds itself.
  m_sketch->ResetFindValues();
  ASSERT_TRUE(m_sketch->TakeFindValuesFromFeature(HostFeature(m_doc, "Sketch3Pts").Get()));
  m_sketch->GetFindDialog()->m_dInstanceValue = 2;
  m_script.ExpectDialog(DialogScript(CCvUiFindSketchPattern::IDD).Click(IDOK));
  ASSERT_TRUE(m_sketch->EditFindValues());
  m_sketch->DeleteFound();
  m_sketch->FindAll(true, true);
  EXPECT_EQ(Names(m_sketch->found), (NameList{"Sketch3Pts"}));
  // A feature that is no pattern changes nothing.
  EXPECT_FALSE(m_sketch->TakeFindValuesFromFeature(HostFeature(m_doc, "Peg1").Get()));
  EXPECT_EQ(m_sketch->GetFindDialog()->m_dSeedValue, 5);
}

TEST_F(DrivenPatternTest, BothListsOnlyFind) {
  for (auto* list : {m_sketch.get(), m_table.get()}) {
    EXPECT_EQ(list->replaceModel, nullptr);
    list->FindAll(true, true);
    ASSERT_EQ(list->found.GetSize(), 3);
    list->selected.Add(list->found[0]);
    list->selectedIndex.Add(0);
    requestlog::Scope log;
    EXPECT_FALSE(list->EditReplaceValues(1, list));
    list->ReplaceInSelected();
    list->ReplaceInFound();
    for (const std::string& name : requestlog::Names()) EXPECT_NE(name, "IFeature::ModifyDefinition");
    list->ResetSelected();
  }
  EXPECT_TRUE(m_script.MessageBoxTexts().empty());
}

}  // namespace driven_pattern_list_test
}  // namespace halvory::test
