// The dome and draft lists on the generated find/replace part: heights, draft types and angles
// as criteria from the dialogs and from picked features, and replaced heights and angles whose
// rebuilt bodies have the volume of Open CASCADE's domes and drafted blocks; the draft's type
// shown and never replaced, values left empty kept.
#include "featurefind/lists/qmDomeList.h"
#include "featurefind/lists/qmDraftList.h"
#include "featurefind/lists/tests/ListFixture.h"

namespace halvory::test {
namespace dome_draft_list_test {

using platform::DialogScript;

class DomeListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    m_list = List<qmDomeList>(kDomeSlot);
    ASSERT_TRUE(m_list);
  }
  void Find(bool suppressed = true) { RunFind(m_list, suppressed, true); }
  qmDomeList* m_list = nullptr;
};

TEST_F(DomeListTest, HeightsWithTheirComparisonFindTheirDomesAndAPickFindsItsEquals) {
  Find();
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"Dome1", "Dome2", "Dome3"}));
  EXPECT_EQ(RowsShownSuppressed(), (std::vector<bool>{false, true, false}));
  struct Case {
    double height;
    int state;
    std::vector<std::string> found;
  } const cases[] = {
      {0.002, 3, {"Dome1", "Dome2"}},
      {0.0025, 2, {"Dome3"}},
      {0.0025, 1, {"Dome1", "Dome2"}},
      {0.003, 1, {"Dome1", "Dome2"}},
      {0.003, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " state " + std::to_string(c.state));
    m_list->findDialog->m_dHeight = c.height;
    m_list->findDialog->m_nHeightState = c.state;
    m_script.ExpectDialog(DialogScript(cvUIDome::IDD).Click(IDOK));
    ASSERT_TRUE(m_list->EditFindValues());
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "Dome1").Get()));
  EXPECT_NEAR(m_list->findDialog->m_dHeight, 0.002, 1e-12);
  EXPECT_EQ(m_list->findDialog->m_nHeightState, 3);
  Find(false);
  EXPECT_EQ(NamesOf(m_list->found), (std::vector<std::string>{"Dome1"}));
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "NeutralDraft1").Get()));
  m_list->ResetFindValues();
  Find();
  EXPECT_EQ(m_list->found.GetSize(), 3);
  ExpectScriptDone();
}

TEST_F(DomeListTest, AReplacedHeightHasOcctsVolumeAndAnEmptyHeightKeepsEachDomes) {
  // An elliptical dome: the replace never writes the flags.
  SetParameter("Dome1", "Elliptical", 1);
  Find();
  const double before = Volume();
  // One dome: the new height, the volume of Open CASCADE's dome of it.
  Select(m_list, {"Dome3"});
  m_script.ExpectDialog(DialogScript(cvUIDome::IDD)
                            .Do([](CDialog& d) { EXPECT_NEAR(dialog_state::Value(d, cvUIDome::kHeightEdit), 0.003, 1e-12); })
                            .SetText(cvUIDome::kHeightEdit, "1.5")
                            .Click(IDOK));
  ASSERT_TRUE(m_list->EditReplaceValues(1, m_list));
  m_list->ReplaceInSelected();
  EXPECT_NEAR(Parameter("Dome3", "Height"), 0.0015, 1e-12);
  EXPECT_NEAR(Volume(), before - occt_pieces::DomedPost(2, 0.003) + occt_pieces::DomedPost(2, 0.0015), 1e-6 * before);
  ExpectChanged(1);
  ExpectBodiesValid();

  // Every found dome, the height left empty: each keeps its own; the suppressed one is named
  // beforehand and left alone.
  const double now = Volume();
  Select(m_list, {"Dome1", "Dome3"});
  m_script.ExpectDialog(DialogScript(cvUIDome::IDD).Click(IDOK));
  ASSERT_TRUE(m_list->EditReplaceValues(1, m_list));
  EXPECT_EQ(m_list->ReplaceReader()->distance.op, modParamOpExcluded);
  WithMessages({"1" + RavintaString(2704).substr(2)}, [&] { m_list->ReplaceInFound(); });
  EXPECT_NEAR(Parameter("Dome1", "Height"), 0.002, 1e-12);
  EXPECT_NEAR(Parameter("Dome3", "Height"), 0.0015, 1e-12);
  EXPECT_NEAR(Volume(), now, 1e-12);
  ExpectChanged(2);
  EXPECT_EQ(Parameter("Dome1", "Elliptical"), 1);
}

class DraftListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    m_list = List<qmDraftList>(kDraftSlot);
    ASSERT_TRUE(m_list);
  }
  void Find() { RunFind(m_list); }
  qmDraftList* m_list = nullptr;
};

TEST_F(DraftListTest, TypesAndAnglesFindTheirDraftsAndAPickSetsTheTypeEntry) {
  Find();
  const std::vector<std::string> all = {"NeutralDraft1", "NeutralDraft2", "PartingDraft", "StepDraft"};
  EXPECT_EQ(NamesOf(m_list->found), all);
  struct Case {
    int typeIndex;
    double angle;
    int state;
    std::vector<std::string> found;
  } const cases[] = {
      {0, 0, 2, all},
      {1, 0, 2, {"NeutralDraft1", "NeutralDraft2"}},
      {2, 0, 2, {"PartingDraft"}},
      {3, 0, 2, {"StepDraft"}},
      {0, 3 * fr::kDegree, 3, {"NeutralDraft1", "NeutralDraft2"}},
      {0, 0.05, 3, {"PartingDraft", "StepDraft"}},
      {3, 0.05, 3, {"StepDraft"}},
      {0, 0.051, 1, {"PartingDraft", "StepDraft"}},
      {1, 0.051, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.typeIndex) + " " + std::to_string(c.angle) + " state " + std::to_string(c.state));
    m_list->findDialog->m_nTypeIndex = c.typeIndex;
    m_list->findDialog->m_dAngle = c.angle;
    m_list->findDialog->m_nAngleState = c.state;
    m_script.ExpectDialog(DialogScript(cvUIDraft::IDD).Click(IDOK));
    ASSERT_TRUE(m_list->EditFindValues());
    Find();
    EXPECT_EQ(NamesOf(m_list->found), c.found);
  }
  // A pick compares type and angle; a type the list does not name (2) is any type.
  struct Pick {
    const char* name;
    int index;
    std::vector<std::string> found;
  } const picks[] = {
      {"NeutralDraft2", 1, {"NeutralDraft1", "NeutralDraft2"}},
      {"PartingDraft", 2, {"PartingDraft"}},
      {"StepDraft", 3, {"StepDraft"}},
  };
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, p.name).Get()));
    EXPECT_EQ(m_list->findDialog->m_nTypeIndex, p.index);
    EXPECT_EQ(m_list->findDialog->m_nAngleState, 3);
    Find();
    EXPECT_EQ(NamesOf(m_list->found), p.found);
  }
  EXPECT_EQ(qmDraftList::IndexOfType(2), 0);
  EXPECT_EQ(qmDraftList::TypeOfIndex(0), -1);
  EXPECT_FALSE(m_list->TakeFindValuesFromFeature(HostFeature(m_doc, "Dome1").Get()));
  // A reset list finds every draft whose angle is not negative.
  m_list->ResetFindValues();
  EXPECT_EQ(m_list->FindReader()->angle.op, modParamOpLessEqual);
  Find();
  EXPECT_EQ(NamesOf(m_list->found), all);
  ExpectScriptDone();
}

TEST_F(DraftListTest, ReplacedAnglesHaveOcctsVolumeAndTheTypeIsNeverReplaced) {
  Find();
  const double before = Volume();
  struct Case {
    const char* name;
    const char* typed;  // degrees
  } const cases[] = {{"NeutralDraft1", "5"}, {"PartingDraft", "4"}, {"StepDraft", "1.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fr::DraftSample& d = fr::Drafts()[SampleIndex(fr::Drafts(), c.name)];
    const double start = Volume();
    const double angle = std::stod(c.typed) * fr::kDegree;
    Select(m_list, {c.name});
    m_script.ExpectDialog(DialogScript(cvUIDraft::IDD)
                              .Do([&](CDialog& dlg) {
                                EXPECT_EQ(dialog_state::Entries(dlg, cvUIDraft::kTypeBox).back(), RavintaString(2813));
                                EXPECT_EQ(dialog_state::Selected(dlg, cvUIDraft::kTypeBox), 4);
                                EXPECT_FALSE(dialog_state::Enabled(dlg, cvUIDraft::kTypeBox));
                                // The type as stored, not as an entry of the type list.
                                EXPECT_EQ(static_cast<cvUIDraft&>(dlg).m_nTypeIndex, int(d.type));
                              })
                              .SetText(cvUIDraft::kAngleEdit, c.typed)
                              .Click(IDOK));
    ASSERT_TRUE(m_list->EditReplaceValues(1, m_list));
    m_list->ReplaceInSelected();
    EXPECT_NEAR(Parameter(c.name, "Angle"), angle, 1e-12);
    EXPECT_EQ(Parameter(c.name, "DraftType"), double(d.type));
    // Open CASCADE's blocks turned from the old angle to the new one, either way the host turns
    // the faces: the change of the part's volume is one of the two.
    const double change = Volume() - start;
    const double turned = occt_pieces::DraftedBlocks(d, angle) - occt_pieces::DraftedBlocks(d, d.angle);
    const double other = occt_pieces::DraftedBlocks(d, -angle) - occt_pieces::DraftedBlocks(d, -d.angle);
    EXPECT_GT(std::abs(turned - other), 1e-9);
    EXPECT_NEAR(change, std::abs(change - turned) < std::abs(change - other) ? turned : other, 1e-6 * before);
    ExpectChanged(1);
  }
  ExpectBodiesValid();
  // Several drafts, the angle left empty: every draft is written back as it was.
  const double expected = Volume();
  Select(m_list, {"NeutralDraft2", "PartingDraft"});
  m_script.ExpectDialog(DialogScript(cvUIDraft::IDD).Click(IDOK));
  ASSERT_TRUE(m_list->EditReplaceValues(1, m_list));
  m_list->ReplaceInSelected();
  EXPECT_NEAR(Parameter("NeutralDraft2", "Angle"), 3 * fr::kDegree, 1e-12);
  EXPECT_NEAR(Parameter("PartingDraft", "Angle"), 4 * fr::kDegree, 1e-12);
  EXPECT_NEAR(Volume(), expected, 1e-6 * before);
  ExpectScriptDone();
}

}  // namespace dome_draft_list_test
}  // namespace halvory::test
