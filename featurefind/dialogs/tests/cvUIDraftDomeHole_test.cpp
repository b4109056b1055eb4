// The draft, dome and simple hole dialogs on features the host's modeller made: the draft type
// fixed in the replacement mode and the draft angle's two ranges, domes emptied for several
// features, and the simple hole's draft row, loading and empty start.
#include "featurefind/dialogs/cvUIDraftDome.h"
#include "featurefind/dialogs/cvUISimpleHole.h"
#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featuremodel/modCvDome.h"
#include "featuremodel/modCvDraft.h"
#include "featuremodel/modCvHole.h"
#include "featuremodel/modFeatureKinds.h"

namespace halvory::test {
namespace small_dialogs_test {

using namespace dialog_state;
using platform::DialogScript;
using H = cvUISimpleHole;

// Both documents and features belong to the fixture: m_doc is a plain pointer that this class
// never deletes. The part is built anew for each test, so a test may change a feature without
// disturbing the next one.
class DraftDomeDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // OpenPart gets the function that builds the part and the file name to use. The assertion
    // after it is fatal, and GoogleTest skips the test body when SetUp fails fatally, so the
    // bodies use m_doc without a null check.
    m_doc = OpenPart(dialog_parts::DraftDomePart, "draft.crvprt");
    ASSERT_TRUE(m_doc);
  }
  host::HostDocument* m_doc = nullptr;
};

TEST_F(DraftDomeDialogTest, TheReplacementDraftTypeIsFixedWhateverTheDraftsType) {
  for (const char* name : {"Taper", "Parting"}) {
    SCOPED_TRACE(name);
    modFeature* draft = Feature<modDraft, modCvDraft>(m_doc, name);
    cvUIDraft dialog;
    // The mode is set before the feature is loaded and before the dialog runs, because the
    // controls are filled and fixed while the run starts.
    dialog.m_nMode = cvUIParamDialog::kReplacement;
    dialog.LoadFeature(draft, false);
    // Loading still puts the feature's own draft type into the member. The box below shows entry 4
    // for both drafts all the same, so the fixed selection comes from the mode and not from what
    // was loaded.
    EXPECT_EQ(dialog.m_nTypeIndex, static_cast<modCvDraft*>(draft->reader)->draftType.value);
    ASSERT_EQ(Run(dialog, DialogScript(cvUIDraft::IDD)
                              .Do([](CDialog& d) {
                                EXPECT_EQ(Title(d), RavintaString(2778));
                                EXPECT_EQ(Entries(d, cvUIDraft::kTypeBox).back(), RavintaString(2813));
                                EXPECT_EQ(Selected(d, cvUIDraft::kTypeBox), 4);
                                EXPECT_FALSE(Enabled(d, cvUIDraft::kTypeBox));
                                EXPECT_FALSE(Shown(d, cvUIDraft::kAngleButton));
                              })
                              .Click(IDOK)),
              IDOK);
    // One draft was loaded, with several passed as false, so the angle edit starts filled and OK
    // reports an angle even though nothing was typed.
    EXPECT_TRUE(dialog.m_bHasAngle);
  }
  // "Taper" was fetched in the first pass of the loop, so it is the front of m_features. Its
  // reader must still hold 3 degrees, which in the stored unit is 3 * kDegree: running the dialog
  // and pressing OK does not change the feature.
  const modFeature* taper = m_features.front().get();
  EXPECT_NEAR(static_cast<modCvDraft*>(taper->reader)->angle.value, 3 * kDegree, 1e-12);
}

TEST_F(DraftDomeDialogTest, CriteriaAcceptZeroDegreesReplacementsOnlyFrom0018To89) {
  struct Case {
    int mode;
    const char* typed;
    bool taken;
  };
  // The rows bracket each bound from both sides. Mode 1 takes 0 and 89 and refuses 89.01; mode 2
  // refuses 0 and 0.017 but takes 0.019, so its lower bound lies between those two, and it shares
  // the upper bound of 89.
  const Case cases[] = {{1, "0", true},      {1, "89", true},    {1, "89.01", false}, {2, "0", false},
                        {2, "0.017", false}, {2, "0.019", true}, {2, "89", true},     {2, "89.5", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
    cvUIDraft dialog;
    dialog.m_nMode = c.mode;
    // The starting angle of 10 degrees lies inside both ranges and equals none of the typed
    // values, so a refused entry can be told from an accepted one by what OK hands over.
    dialog.m_dAngle = 10 * kDegree;
    DialogScript script(cvUIDraft::IDD);
    // The message box is announced in a step placed before the typing, since it opens while the
    // script is still playing and must find its answer waiting. The expected text is just the
    // first ten characters of the message.
    if (!c.taken) script.Do([&](CDialog&) { m_script.ExpectMessageBox(IDOK, RavintaString(2810).substr(0, 10)); });
    // The focus goes to the Cancel button without pressing it. Leaving the edit is what has the
    // typed angle checked, so the message for a refused value appears here, before OK is clicked.
    script.SetText(cvUIDraft::kAngleEdit, c.typed).Do([](CDialog& d) { d.GetDlgItem(IDCANCEL)->UserFocus(); });
    script.Click(IDOK);
    ASSERT_EQ(Run(dialog, script), IDOK);
    // A refused value falls back to the one before it: "89.01" in mode 1 ends as 10 * kDegree,
    // while "0.019" in mode 2 ends as 0.019 * kDegree. The dialog still closes with IDOK in both
    // cases.
    EXPECT_NEAR(dialog.m_dAngle, c.taken ? std::stod(c.typed) * kDegree : 10 * kDegree, 1e-12);
    // The cases share one m_script, so the events recorded for this one are dropped before the
    // next begins.
    m_script.ClearEvents();
  }
}

TEST_F(DraftDomeDialogTest, DomeHeightLoadedForOneAndEmptyForSeveral) {
  modFeature* cap = Feature<modDome, modCvDome>(m_doc, "Cap");
  for (bool several : {false, true}) {
    SCOPED_TRACE(several);
    cvUIDome dialog;
    dialog.m_nMode = cvUIParamDialog::kReplacement;
    dialog.LoadFeature(cap, several);
    // The height, 5 mm held in metres, reaches the member in both passes. The several flag does
    // not stop the loading; it affects what the edit shows and what OK reports.
    EXPECT_NEAR(dialog.m_dHeight, 0.005, 1e-12);
    ASSERT_EQ(Run(dialog, DialogScript(cvUIDome::IDD)
                              .Do([&](CDialog& d) {
                                EXPECT_EQ(Title(d), RavintaString(2776));
                                EXPECT_EQ(Text(d, cvUIDome::kHeightEdit).empty(), several);
                                EXPECT_EQ(MarkedEmpty(d, cvUIDome::kHeightEdit), several);
                              })
                              .Click(IDOK)),
              IDOK);
    // An edit left empty at OK means no height was given. A caller has to look at this flag before
    // using m_dHeight, which had a value from the loading even when the edit showed none.
    EXPECT_EQ(dialog.m_bHasHeight, !several);
  }
}

class HoleDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m_doc = OpenPart(dialog_parts::HolePart, "holes.crvprt");
    ASSERT_TRUE(m_doc);
  }
  // The name must be that of a hole in the part built by HolePart. The feature comes back with a
  // modCvHole as its reader.
  modFeature* Hole(const char* name) { return Feature<modHole, modCvHole>(m_doc, name); }
  host::HostDocument* m_doc = nullptr;
};

TEST_F(HoleDialogTest, LoadingTakesTheHolesValuesAndADepthWithinTheToleranceAsOneMillimetre) {
  struct Case {
    const char* name;
    double depth, diameter, draft;
    int end, draftOn, flag, offset1, offset2;
  };
  // "Blind", "Offset" and "Shallow" have no draft and are expected to load one degree as their
  // angle; "Drafted" brings its own two degrees and flag. "Offset" sets its two offset indexes to
  // 1 and 2, different values, so that a mix-up of the two would be noticed.
  const Case cases[] = {
      {"Blind", 0.008, 0.005, kDegree, 1, 0, 0, 0, 0},
      {"Drafted", 0.008, 0.006, 2 * kDegree, 1, 1, 1, 0, 0},
      {"Offset", 0.005, 0.005, kDegree, 6, 0, 0, 1, 2},
      {"Shallow", 0.001, 0.004, kDegree, 2, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cvUISimpleHole d;
    d.m_nMode = cvUIParamDialog::kReplacement;
    // The second argument is the depth class and the third tells whether several holes are
    // selected. Both are stored as given, whatever the hole's own values are.
    d.LoadFeature(Hole(c.name), 2, false);
    EXPECT_EQ(d.m_nDepthClass, 2);
    EXPECT_FALSE(d.m_bSeveralSelected);
    EXPECT_NEAR(d.m_dDepth, c.depth, 1e-12);
    EXPECT_NEAR(d.m_dDiameter, c.diameter, 1e-12);
    EXPECT_NEAR(d.m_dDraftAngle, c.draft, 1e-12);
    EXPECT_EQ(d.m_nEndIndex, c.end);
    EXPECT_EQ(d.m_nDraft, c.draftOn);
    EXPECT_EQ(d.m_nDraftFlagIndex, c.flag);
    EXPECT_EQ(d.m_nOffset1Index, c.offset1);
    EXPECT_EQ(d.m_nOffset2Index, c.offset2);
  }
}

TEST_F(HoleDialogTest, ReplacementDraftRowOpensOnlyWithBothBoxesChecked) {
  cvUISimpleHole dialog;
  dialog.m_nMode = cvUIParamDialog::kReplacement;
  dialog.LoadFeature(Hole("Offset"), 1, false);
  // These five controls open and close together. EnabledOf answers with the enabled ids in the
  // order asked, so the whole row open equals this same list and the row closed equals an empty
  // vector.
  const std::initializer_list<int> draftRow = {395, 160, 392, 396, 397};
  ASSERT_EQ(Run(dialog, DialogScript(H::IDD)
                            .Do([&](CDialog& d) {
                              EXPECT_EQ(Title(d), RavintaString(2792));
                              EXPECT_EQ(Text(d, H::kDraftCheck), "App&ly Draft");
                              EXPECT_FALSE(Enabled(d, H::kEndBox));
                              EXPECT_EQ(Entries(d, H::kEndBox).size(), 8u);
                              // Entry 7 is the last of the eight, the one that keeps each hole's
                              // end condition. It is selected although the loaded hole has an end
                              // condition of its own.
                              EXPECT_EQ(Selected(d, H::kEndBox), 7);
                              EXPECT_EQ(Entries(d, H::kEndBox).back(), RavintaString(2813));
                              // The loaded hole ends offset from a surface: its options are shown.
                              EXPECT_EQ(ShownOf(d, {693, 694, 703, 704}), (std::vector<int>{693, 694, 703, 704}));
                              // These ids stay hidden in replacement mode. The criteria test
                              // further down finds 390 next to the blind depth and has 393 and 398
                              // in its draft row.
                              EXPECT_EQ(ShownOf(d, {390, 391, 393, 398}), std::vector<int>{});
                              EXPECT_TRUE(Shown(d, H::kChangeDraftCheck));
                              EXPECT_FALSE(Enabled(d, H::kDraftCheck));
                              EXPECT_EQ(EnabledOf(d, draftRow), std::vector<int>{});
                            })
                            .Check(H::kChangeDraftCheck)
                            .Do([&](CDialog& d) {
                              // The change box opens the draft box alone. The row needs both, and
                              // the loaded hole has its draft off, so it stays closed until the
                              // draft box is checked too. Clearing the change box closes the row
                              // again but leaves the draft box checked, which is why checking it
                              // once more is enough to type the 4 below.
                              EXPECT_TRUE(Enabled(d, H::kDraftCheck));
                              EXPECT_EQ(EnabledOf(d, draftRow), std::vector<int>{}) << "the hole has no draft";
                            })
                            .Check(H::kDraftCheck)
                            .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, draftRow), std::vector<int>(draftRow)); })
                            .Check(H::kChangeDraftCheck, 0)
                            .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, draftRow), std::vector<int>{}); })
                            .Check(H::kChangeDraftCheck)
                            .SetText(H::kDraftEdit, "4")
                            .Click(H::kFlagTrueRadio)
                            .Click(IDOK)),
            IDOK);
  EXPECT_EQ(dialog.m_nChangeDraft, 1);
  EXPECT_EQ(dialog.m_nDraft, 1);
  EXPECT_NEAR(dialog.m_dDraftAngle, 4 * kDegree, 1e-12);
  EXPECT_EQ(dialog.m_nDraftFlagIndex, 1);
  EXPECT_TRUE(dialog.m_bHasDraftAngle);
  EXPECT_NEAR(dialog.m_dDepth, 0.005, 1e-12) << "the shown depth, not the member's 10 m";
}

TEST_F(HoleDialogTest, NothingLoadedStartsEmptyAndACancelledRunLeavesTenMetres) {
  // As built, several features count as selected: with nothing loaded every edit starts empty.
  cvUISimpleHole dialog;
  dialog.m_nMode = cvUIParamDialog::kReplacement;
  ASSERT_EQ(Run(dialog, DialogScript(H::IDD)
                            .Do([](CDialog& d) {
                              // The edits for depth, diameter and draft angle must be both without
                              // text and marked as empty; the text alone would not show that the
                              // edit knows it holds no value.
                              for (int id : {159, 388, 160}) {
                                EXPECT_TRUE(Text(d, id).empty()) << id;
                                EXPECT_TRUE(MarkedEmpty(d, id)) << id;
                              }
                              EXPECT_EQ(ShownOf(d, {394, 159, 387}), (std::vector<int>{394, 159, 387}));
                            })
                            .Click(IDCANCEL)),
            IDCANCEL);
  // Cancel hands nothing over, so the members keep what the constructor gave them: 10 m for depth
  // and diameter and one degree for the draft.
  EXPECT_DOUBLE_EQ(dialog.m_dDepth, 10.0);
  EXPECT_DOUBLE_EQ(dialog.m_dDiameter, 10.0);
  EXPECT_NEAR(dialog.m_dDraftAngle, kDegree, 1e-15);
  // One hole selected now, but not loaded: the members of the cancelled run are shown.
  dialog.LoadFeature(nullptr, 0, false);
  ASSERT_EQ(
      Run(dialog, DialogScript(H::IDD)
                      .Do([](CDialog& d) {
                        EXPECT_NEAR(Value(d, H::kDiameterEdit), 10.0, 1e-12);
                        EXPECT_FALSE(Text(d, H::kDiameterEdit).empty());
                        // The null feature brings no values, but its depth class 0 is still taken,
                        // and that hides the depth row which the first run had shown.
                        EXPECT_EQ(ShownOf(d, {394, 159, 387}), std::vector<int>{}) << "no selected hole ends blind";
                      })
                      .Click(IDOK)),
      IDOK);
  // The diameter edit now starts with a value, so OK reports one although nobody typed anything.
  EXPECT_TRUE(dialog.m_bHasDiameter);
  EXPECT_NEAR(dialog.m_dDiameter, 10.0, 1e-12);
}

TEST_F(HoleDialogTest, CriteriaDraftRowFollowsTheDraftBoxAndTheEndConditionItsRows) {
  cvUISimpleHole dialog;
  // Seven ids here against five in the replacement test: 393 and 398 belong to the row in this
  // mode.
  const std::initializer_list<int> draftRow = {395, 160, 392, 393, 396, 397, 398};
  ASSERT_EQ(
      Run(dialog, DialogScript(H::IDD)
                      .Do([&](CDialog& d) {
                        EXPECT_EQ(Title(d), RavintaString(2791));
                        EXPECT_EQ(EnabledOf(d, draftRow), std::vector<int>{});
                        EXPECT_FALSE(Shown(d, H::kChangeDraftCheck));
                        EXPECT_EQ(ShownOf(d, {394, 159, 387, 390, 693, 694}), std::vector<int>{});
                      })
                      .Select(H::kEndBox, 1)
                      .Do([](CDialog& d) {
                        // Entry 1 brings out the depth controls together with 390. Entry 6,
                        // selected next, takes all four away and shows 693 and 694 instead, so the
                        // two groups are never visible together in these steps.
                        EXPECT_EQ(ShownOf(d, {394, 159, 387, 390, 693, 694}), (std::vector<int>{394, 159, 387, 390}));
                      })
                      .Select(H::kEndBox, 6)
                      .Do([](CDialog& d) {
                        EXPECT_EQ(ShownOf(d, {394, 159, 387, 390, 693, 694}), (std::vector<int>{693, 694}));
                      })
                      .Check(H::kDraftCheck)
                      .Do([&](CDialog& d) { EXPECT_EQ(EnabledOf(d, draftRow), std::vector<int>(draftRow)); })
                      .Click(H::kFlagEitherRadio)
                      .Click(IDOK)),
      IDOK);
  EXPECT_EQ(dialog.m_nEndIndex, 6);
  EXPECT_EQ(dialog.m_nDraft, 1);
  // The three flag radios give an index; the "either" one gives 2, while the "true" one gave 1 in
  // the replacement test.
  EXPECT_EQ(dialog.m_nDraftFlagIndex, 2);
}

}  // namespace small_dialogs_test
}  // namespace halvory::test
