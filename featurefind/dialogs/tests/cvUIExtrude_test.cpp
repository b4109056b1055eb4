// The extrude dialog on extrusions the host's modeller made: what its handlers show, hide,
// enable and disable in both modes, the second direction an end condition 6 takes away, the four
// window heights and the thin-wall group's move, the depth classification, the loading defaults
// and the has-value flags of every OK.
#include "featurefind/dialogs/cvUIExtrude.h"

#include <cmath>
#include <limits>

#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featuremodel/modCvExtrude.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Controls.h"

namespace halvory::test {
namespace extrude_dialog_test {

using namespace dialog_state;
using platform::DialogScript;
using X = cvUIExtrude;

// The helpers are public here, unlike in the other fixtures, so that a test can take the address
// of Boss, BossThin or Cut through the class name and store it in a table.
class ExtrudeDialogTest : public DialogTest {
 public:
  void SetUp() override {
    DialogTest::SetUp();
    m_doc = OpenPart(dialog_parts::ExtrudePart, "extrude.crvprt");
    ASSERT_TRUE(m_doc);
  }
  modFeature* Boss(const char* name) { return Feature<modBossExtrude, modCvExtrude>(m_doc, name); }
  // A thin boss is a feature class of its own but is read by the same modCvExtrude as the plain
  // boss and the cut, so tests can treat the readers of all three alike.
  modFeature* BossThin(const char* name) { return Feature<modBossThin, modCvExtrude>(m_doc, name); }
  modFeature* Cut(const char* name) { return Feature<modCutExtrude, modCvExtrude>(m_doc, name); }
  // A replacement dialog of the kind loaded with the feature.
  std::unique_ptr<cvUIExtrude> Replacement(modFeature* feature, int kind, int depthClass, bool several) {
    // The caller owns the dialog and may run it several times; its members carry over from one run
    // to the next. Mode and kind are set first so that they are in place when the feature is
    // loaded and the controls are built.
    auto dialog = std::make_unique<cvUIExtrude>();
    dialog->m_nMode = cvUIParamDialog::kReplacement;
    dialog->m_nKind = kind;
    dialog->LoadFeature(feature, depthClass, several);
    return dialog;
  }
  // The rectangle is turned from screen to client coordinates, so it can be compared with the
  // template's and does not depend on where the window stands. The id must exist in the dialog, as
  // the result of GetDlgItem is used unchecked.
  static CRect RectOf(CDialog& d, int id) {
    CRect r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    return r;
  }
  // This is the height of the whole window, not of its client area.
  static int Height(CDialog& d) {
    CRect r;
    d.GetWindowRect(&r);
    return r.Height();
  }

  host::HostDocument* m_doc = nullptr;
};

TEST_F(ExtrudeDialogTest, CriteriaHandlersShowHideEnableAndDisableTheirRows) {
  // The order matters: ShownOf and EnabledOf answer in the order of the ids asked for, so the
  // lists in the steps below have to follow this one.
  const std::initializer_list<int> watched = {673, 159, 693, 694, 717, 386, 160, 711, 712, 666, 448, 670, 430, 431};
  struct Step {
    const char* what;
    // The function just appends actions to the script; nothing happens in the dialog until Run
    // plays it. The steps build on each other, so each one starts from the controls as the step
    // before left them, and a step inserted in the middle changes what the later ones must expect.
    std::function<void(DialogScript&)> act;
    std::vector<int> shown;
    // Shown and enabled are independent. With an offset-from-surface end, 159 stays visible but is
    // disabled, while in the first step 693 and 694 are enabled although hidden.
    std::vector<int> enabled;
  };
  // Every id of `watched` is enabled unless a step's handler disables it.
  const Step steps[] = {
      {"as built: any start, any end, no thin wall, no draft, no second direction",
       [](DialogScript&) {},
       {159, 717, 430},
       {673, 693, 694, 717, 386, 711, 712, 666, 448, 670}},
      {"offset start",
       [](DialogScript& s) { s.Select(X::kStartBox, 2); },
       {673, 159, 717, 430},
       {673, 693, 694, 717, 386, 711, 712, 666, 448, 670}},
      {"blind end and draft",
       [](DialogScript& s) { s.Select(X::kEnd1Box, 1).Check(X::kDraft1Check); },
       {673, 159, 717, 430},
       {673, 159, 693, 694, 717, 386, 711, 712, 666, 448, 670, 430}},
      {"offset-from-surface end",
       [](DialogScript& s) { s.Select(X::kEnd1Box, 6); },
       {673, 159, 693, 694, 717, 430},
       {673, 693, 694, 717, 386, 711, 712, 666, 448, 670, 430}},
      {"thin wall of any type",
       [](DialogScript& s) { s.Select(X::kEnd1Box, 1).Check(X::kThinCheck); },
       {673, 159, 717, 666, 448, 670, 430},
       {673, 159, 693, 694, 717, 386, 711, 712, 666, 430}},
      {"thin wall on one side",
       [](DialogScript& s) { s.Select(X::kThinTypeBox, 1); },
       {673, 159, 717, 666, 448, 430},
       {673, 159, 693, 694, 717, 386, 711, 712, 666, 448, 670, 430}},
      {"thin wall on two sides",
       [](DialogScript& s) { s.Select(X::kThinTypeBox, 3); },
       {673, 159, 717, 666, 448, 670, 430},
       {673, 159, 693, 694, 717, 386, 711, 712, 666, 448, 670, 430}},
      {"second direction, any end",
       [](DialogScript& s) { s.Select(X::kSecondBox, 1); },
       {673, 159, 717, 386, 160, 666, 448, 670, 430, 431},
       {673, 159, 693, 694, 717, 386, 711, 712, 666, 448, 670, 430}},
      {"second direction blind with draft",
       [](DialogScript& s) { s.Select(X::kEnd2Box, 1).Check(X::kDraft2Check); },
       {673, 159, 717, 386, 160, 666, 448, 670, 430, 431},
       {673, 159, 693, 694, 717, 386, 160, 711, 712, 666, 448, 670, 430, 431}},
      {"second direction offset from surface",
       [](DialogScript& s) { s.Select(X::kEnd2Box, 6); },
       {673, 159, 717, 386, 160, 711, 712, 666, 448, 670, 430, 431},
       {673, 159, 693, 694, 717, 386, 711, 712, 666, 448, 670, 430, 431}},
      {"no thin wall again",
       [](DialogScript& s) { s.Check(X::kThinCheck, 0); },
       {673, 159, 717, 386, 160, 711, 712, 430, 431},
       {673, 159, 693, 694, 717, 386, 711, 712, 666, 448, 670, 430, 431}},
  };
  cvUIExtrude dialog;
  DialogScript script(X::IDD);
  script.Do([](CDialog& d) {
    EXPECT_EQ(Title(d), RavintaString(2779));
    // The boss dialog offers the boss option and hides the cut option and the replacement's boxes.
    EXPECT_EQ(ShownOf(d, {713, 714, 715, 716, 180, 182, 185, 183}), (std::vector<int>{713, 714}));
  });
  for (const Step& step : steps) {
    step.act(script);
    // The step is captured by reference because the table outlives the run. The copy of `watched`
    // copies just a view of its ids, which is valid as long as the list itself exists, up to the
    // end of this test.
    script.Do([&step, watched](CDialog& d) {
      SCOPED_TRACE(step.what);
      EXPECT_EQ(ShownOf(d, watched), step.shown);
      EXPECT_EQ(EnabledOf(d, watched), step.enabled);
    });
  }
  script.Click(IDOK);
  ASSERT_EQ(Run(dialog, script), IDOK);
  EXPECT_EQ(dialog.m_nStartIndex, 2);
  // The first end condition went through 1, 6 and 1 again, so OK gives the last choice.
  EXPECT_EQ(dialog.m_nEnd1Index, 1);
  // Unchecking the thin wall hid its rows but did not reset them: the type chosen earlier, 3, is
  // still handed over while m_nThin is 0. A caller has to look at m_nThin first.
  EXPECT_EQ(dialog.m_nThinTypeIndex, 3);
  EXPECT_EQ(dialog.m_nSecondIndex, 1);
  EXPECT_EQ(dialog.m_nEnd2Index, 6);
  EXPECT_EQ(dialog.m_nThin, 0);
  EXPECT_EQ(dialog.m_nDraft1, 1);
  EXPECT_EQ(dialog.m_nDraft2, 1);
}

// The criteria box begins with an entry for any end, so blind is entry 1 and end condition 6, mid
// plane, is entry 7. When a feature is loaded for replacement the index is the condition itself, 0
// for blind and 6 for mid plane.
TEST_F(ExtrudeDialogTest, EndCondition6TurnsTheSecondDirectionOffAndHidesIt) {
  cvUIExtrude dialog;
  ASSERT_EQ(Run(dialog, DialogScript(X::IDD)
                            .Select(X::kSecondBox, 1)
                            .Do([](CDialog& d) { EXPECT_TRUE(Shown(d, X::kEnd2Box)); })
                            .Select(X::kEnd1Box, 7)
                            .Do([](CDialog& d) {
                              // The selection is really changed to 2, one direction, and not
                              // merely hidden. If it stayed at 1, OK would hand over a second
                              // direction the user can no longer see.
                              EXPECT_EQ(Selected(d, X::kSecondBox), 2);
                              EXPECT_FALSE(Shown(d, X::kSecondBox));
                              EXPECT_EQ(ShownOf(d, {386, 160, 431, 184}), std::vector<int>{});
                              EXPECT_TRUE(Enabled(d, X::kDepth1Edit)) << "mid plane carries a depth";
                            })
                            .Select(X::kEnd1Box, 2)
                            .Do([](CDialog& d) {
                              EXPECT_TRUE(Shown(d, X::kSecondBox));
                              // The box comes back with the next end condition, but the earlier
                              // choice of a second direction does not; the user has to make it
                              // again.
                              EXPECT_EQ(Selected(d, X::kSecondBox), 2);
                              EXPECT_FALSE(Enabled(d, X::kDepth1Edit)) << "through all carries none";
                            })
                            .Click(IDOK)),
            IDOK);
  EXPECT_EQ(dialog.m_nSecondIndex, 2);
}

TEST_F(ExtrudeDialogTest, FourWindowHeightsAndTheThinGroupMovedAndBackExactly) {
  // The template's window is H = 410 high: compact 410 - ceil(180.4), thin only 410 - ceil(73.8),
  // two directions only 410 - ceil(69.7); the thin-wall group moves by ceil(110.7).
  const int H = 410, compact = 229, thinOnly = 336, twoOnly = 340, shift = 111;
  const int thinIds[] = {478, 549, 666, 667, 450, 391, 448, 449, 668, 669, 670, 519};
  std::vector<CRect> built;
  cvUIExtrude dialog;
  // Positions are compared with the template's and not with those of the step before, so an error
  // of a single pixel that built up over repeated moves would be found. A negative dy means the
  // group has moved up.
  auto group = [&](CDialog& d, int dy) {
    for (std::size_t i = 0; i < std::size(thinIds); ++i) {
      CRect expected = built[i];
      expected.OffsetRect(0, dy);
      EXPECT_EQ(RectOf(d, thinIds[i]), expected) << thinIds[i];
    }
  };
  auto state = [&](int height, bool collapsed, int dy) {
    // The numbers are captured by value because they are parameters that are gone when the script
    // plays; the dialog, the rectangles and `group` are captured by reference and live until the
    // end of the test.
    return [&, height, collapsed, dy](CDialog& d) {
      EXPECT_EQ(Height(d), height);
      // The flag follows the second direction and not the thin wall: it is true at heights 229 and
      // 336 and false at 340 and 410. The group is moved up exactly when the flag is set.
      EXPECT_EQ(dialog.m_bCollapsed, collapsed);
      group(d, dy);
      // Only the height changes.
      CRect r;
      d.GetWindowRect(&r);
      EXPECT_EQ(r.left, dialog.m_rcInitial.left);
      EXPECT_EQ(r.top, dialog.m_rcInitial.top);
      EXPECT_EQ(r.Width(), dialog.m_rcInitial.Width());
    };
  };
  // Where the template puts the group.
  platform::DialogTemplate t;
  ASSERT_TRUE(platform::LoadDialogTemplate(AfxGetResourceHandle(), X::IDD, t));
  // The outer loop runs over thinIds, so built[i] is the rectangle of thinIds[i], which `group`
  // relies on. An id that the template lacks would shift all later ones; the size check that
  // follows catches it.
  for (int id : thinIds)
    for (const auto& c : t.controls)
      if (c.id == id) built.push_back(CRect(c.rect));
  ASSERT_EQ(built.size(), std::size(thinIds));
  // All expected heights are worked out from 410, so a template of another height is reported here
  // and not as a string of odd differences later.
  ASSERT_EQ(CRect(t.rect).Height(), H);

  // The script visits the four heights in the order 229, 336, 410, 340, then goes back to 229 and
  // up to 410. Returning to states already seen is what proves that the moves undo each other
  // without a remainder.
  ASSERT_EQ(Run(dialog, DialogScript(X::IDD)
                            .Do([&](CDialog&) { EXPECT_EQ(dialog.m_rcInitial.Height(), H); })
                            .Do(state(compact, true, -shift))
                            .Check(X::kThinCheck)
                            .Do(state(thinOnly, true, -shift))
                            .Select(X::kSecondBox, 1)
                            .Do(state(H, false, 0))
                            .Check(X::kThinCheck, 0)
                            .Do(state(twoOnly, false, 0))
                            .Select(X::kSecondBox, 2)
                            .Do(state(compact, true, -shift))
                            .Select(X::kSecondBox, 1)
                            .Check(X::kThinCheck)
                            .Do(state(H, false, 0))
                            .Click(IDOK)),
            IDOK);
  // A dialog reopened with a thin wall and two directions starts full.
  ASSERT_EQ(Run(dialog, DialogScript(X::IDD).Do(state(H, false, 0)).Click(IDCANCEL)), IDCANCEL);
}

TEST_F(ExtrudeDialogTest, ReplacementBoxesAreFixedAndTheDraftsChangeOnlyWhenAskedTo) {
  // "Both" has two directions and a draft on each, so both halves of the dialog have something to
  // show. Depth class 1 lets the depths appear with their values.
  auto dialog = Replacement(Boss("Both"), X::kBoss, 1, false);
  ASSERT_EQ(
      Run(*dialog, DialogScript(X::IDD)
                       .Do([](CDialog& d) {
                         EXPECT_EQ(Title(d), RavintaString(2780));
                         for (int box : {X::kStartBox, X::kEnd1Box, X::kEnd2Box}) {
                           EXPECT_FALSE(Enabled(d, box)) << box;
                           EXPECT_EQ(Entries(d, box).back(), RavintaString(2813)) << box;
                           // The keep entry is the last one of each box, and since the boxes
                           // differ in length its index is worked out from the number of entries.
                           EXPECT_EQ(Selected(d, box), int(Entries(d, box).size()) - 1) << box;
                         }
                         EXPECT_EQ(Entries(d, X::kEnd1Box).size(), 8u);
                         // One entry fewer than in the first direction's box, with the keep entry
                         // counted in both.
                         EXPECT_EQ(Entries(d, X::kEnd2Box).size(), 7u);
                         EXPECT_EQ(Entries(d, X::kThinTypeBox).size(), 3u) << "no any-type entry";
                         EXPECT_FALSE(Enabled(d, X::kSecondBox));
                         EXPECT_EQ(Selected(d, X::kSecondBox), 1);
                         EXPECT_FALSE(Enabled(d, X::kThinCheck));
                         EXPECT_EQ(ShownOf(d, {390, 393, 391, 674, 669, 397, 400}), std::vector<int>{});
                         EXPECT_EQ(ShownOf(d, {180, 182, 185, 183}), (std::vector<int>{180, 182, 185, 183}));
                         EXPECT_EQ(Text(d, X::kDraft1Check), RavintaString(2860));
                         // Unchecked change boxes keep both drafts as they are.
                         EXPECT_EQ(EnabledOf(d, {181, 430, 180, 184, 431, 185}), std::vector<int>{});
                         EXPECT_EQ(ShownOf(d, {159, 160}), (std::vector<int>{159, 160}));
                       })
                       .Check(X::kChangeDraft1Check)
                       .Do([](CDialog& d) {
                         // The change box opens the draft's check box, its angle and its direction
                         // in one go, because the loaded draft was already on. The second draft's
                         // controls stay disabled: each draft has its own change box.
                         EXPECT_EQ(EnabledOf(d, {181, 430, 180, 184, 431, 185}), (std::vector<int>{181, 430, 180}))
                             << "the loaded draft is on";
                       })
                       .Check(X::kDraft1Check, 0)
                       .Do([](CDialog& d) {
                         // The check box itself stays enabled so that the draft can be turned on
                         // again.
                         EXPECT_EQ(EnabledOf(d, {181, 430, 180}), std::vector<int>{181});
                       })
                       .Check(X::kChangeDraft2Check)
                       .Do([](CDialog& d) {
                         EXPECT_EQ(EnabledOf(d, {184, 431, 185}), (std::vector<int>{184, 431, 185}));
                       })
                       .Click(IDOK)),
      IDOK);
  // The change flag and the draft state have to be read together. Here the first draft is to be
  // removed, with change 1 and draft 0, while the second is to be kept on or set, with both at 1.
  EXPECT_EQ(dialog->m_nChangeDraft1, 1);
  EXPECT_EQ(dialog->m_nDraft1, 0);
  EXPECT_EQ(dialog->m_nChangeDraft2, 1);
  EXPECT_EQ(dialog->m_nDraft2, 1);
}

TEST_F(ExtrudeDialogTest, LoadingTakesTheFeaturesValuesAndItsDefaults) {
  struct Case {
    const char* name;
    int kind;
    // The member function that fetches the feature, since plain bosses, thin bosses and cuts are
    // different feature classes. It is called below with this test as its object.
    modFeature* (ExtrudeDialogTest::*make)(const char*);
    int start, end1;
    double depth1, draft1;
    int draft1On, draft1Flag, second, end2;
    double depth2, draft2;
    int thin, thinType;
    double thickness1, thickness2, offset;
    int option;
  };
  // In the table a NaN stands for "not compared". The second thickness is the exception: there it
  // means that loading must leave the member as it was.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // Base: blind 20 mm, no draft (one degree), one direction, not thin (walls 1 mm and 0).
      {"Base", X::kBoss, &ExtrudeDialogTest::Boss, 0, 0, 0.02, kDegree, 0, 0, 2, 0, nan, nan, 0, 0, 0.001, 0.0, nan, 1},
      {"Both", X::kBoss, &ExtrudeDialogTest::Boss, 0, 0, 0.005, 3 * kDegree, 1, 1, 1, 0, 0.004, 2 * kDegree, 0, 0,
       0.001, 0.0, nan, 1},
      // Through all in the second direction carries no depth: 1 mm.
      {"Through", X::kCut, &ExtrudeDialogTest::Cut, 0, 0, 0.006, kDegree, 0, 0, 1, 1, 0.001, kDegree, 0, 0, 0.001, 0.0,
       nan, 2},
      // Mid plane carries its depth.
      {"Mid", X::kBoss, &ExtrudeDialogTest::Boss, 0, 6, 0.01, kDegree, 0, 0, 2, 0, nan, nan, 0, 0, 0.001, 0.0, nan, 1},
      {"Wall", X::kBoss, &ExtrudeDialogTest::BossThin, 0, 0, 0.008, kDegree, 0, 0, 2, 0, nan, nan, 1, 2, 0.001, 0.002,
       nan, 1},
      {"Side", X::kBoss, &ExtrudeDialogTest::BossThin, 0, 0, 0.006, kDegree, 0, 0, 2, 0, nan, nan, 1, 1, 0.0015, nan,
       nan, 1},
      {"Raised", X::kBoss, &ExtrudeDialogTest::Boss, 1, 0, 0.005, kDegree, 0, 0, 2, 0, nan, nan, 0, 0, 0.001, 0.0,
       0.002, 1},
      // Through all in the first direction: 1 mm.
      {"Pocket", X::kCut, &ExtrudeDialogTest::Cut, 0, 1, 0.001, kDegree, 0, 0, 2, 0, nan, nan, 0, 0, 0.001, 0.0, nan,
       2},
  };
  auto expectNear = [](double actual, double expected, const char* what) {
    // The check is needed because no value is near a NaN, so EXPECT_NEAR would fail for each row
    // that leaves a value open.
    if (!std::isnan(expected)) {
      EXPECT_NEAR(actual, expected, 1e-12) << what;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cvUIExtrude d;
    d.m_nMode = cvUIParamDialog::kReplacement;
    d.m_nKind = c.kind;
    d.m_dThickness2 = 0.5;  // what an earlier run left
    // The feature is loaded with several selected, and its own values must still arrive in the
    // members. That flag matters for what the edits show, not for what is read.
    d.LoadFeature((this->*c.make)(c.name), 2, true);
    EXPECT_EQ(d.m_nDepthClass, 2);
    EXPECT_TRUE(d.m_bSeveralSelected);
    EXPECT_EQ(d.m_nStartIndex, c.start);
    expectNear(d.m_dOffset, c.offset, "offset");
    EXPECT_EQ(d.m_nEnd1Index, c.end1);
    expectNear(d.m_dDepth1, c.depth1, "depth 1");
    EXPECT_EQ(d.m_nDraft1, c.draft1On);
    EXPECT_EQ(d.m_nDraft1Flag, c.draft1Flag);
    expectNear(d.m_dDraft1, c.draft1, "draft 1");
    EXPECT_EQ(d.m_nSecondIndex, c.second);
    EXPECT_EQ(d.m_nEnd2Index, c.end2);
    expectNear(d.m_dDepth2, c.depth2, "depth 2");
    expectNear(d.m_dDraft2, c.draft2, "draft 2");
    EXPECT_EQ(d.m_nThin, c.thin);
    // The type is compared for thin features alone; the table's 0 in the other rows is a filler.
    if (c.thin) {
      EXPECT_EQ(d.m_nThinTypeIndex, c.thinType);
    }
    expectNear(d.m_dThickness1, c.thickness1, "thickness 1");
    // "Side" has a wall on one side and no second thickness, so the 0.5 set above must survive.
    // "Wall" replaces it with 0.002, and features without a thin wall replace it with 0.
    expectNear(d.m_dThickness2, std::isnan(c.thickness2) ? 0.5 : c.thickness2, "thickness 2");
    // The merge of a boss, the side a cut removes: 1 yes, 2 no.
    EXPECT_EQ(c.kind == X::kBoss ? d.m_nBossIndex : d.m_nCutIndex, c.option);
  }
}

TEST_F(ExtrudeDialogTest, DepthClassificationShowsHidesOrEmptiesTheDepths) {
  struct Case {
    int depthClass;
    bool shown;
    bool empty;
  };
  // Class 0 hides the depths, class 1 shows them with the loaded values and class 2 shows them
  // empty.
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depthClass);
    auto dialog = Replacement(Boss("Both"), X::kBoss, c.depthClass, false);
    ASSERT_EQ(Run(*dialog, DialogScript(X::IDD)
                               .Do([&](CDialog& d) {
                                 for (int id : {394, 159, 387, 396, 160, 388}) EXPECT_EQ(Shown(d, id), c.shown) << id;
                                 EXPECT_EQ(Text(d, X::kDepth1Edit).empty(), c.empty);
                                 EXPECT_EQ(Text(d, X::kDepth2Edit).empty(), c.empty);
                               })
                               .Click(IDOK)),
              IDOK);
    // For class 0 the depth rows are hidden but their edits are still filled, so both flags come
    // out true. Being hidden does not mean having no value; being empty does.
    EXPECT_EQ(dialog->m_bHasDepth1, !c.empty);
    EXPECT_EQ(dialog->m_bHasDepth2, !c.empty);
    // The depth class has no effect on the drafts: the angle is filled and handed over in all
    // three cases.
    EXPECT_TRUE(dialog->m_bHasDraft1);
    if (!c.empty) {
      EXPECT_NEAR(dialog->m_dDepth1, 0.005, 1e-12);
    }
  }
  // Of two selected features only one with a depth: the depths hand over what is typed.
  auto dialog = Replacement(Boss("Both"), X::kBoss, 2, false);
  ASSERT_EQ(Run(*dialog, DialogScript(X::IDD).SetText(X::kDepth2Edit, "7").Click(IDOK)), IDOK);
  // The edit that was left empty gives no depth even though the other one does; each depth is
  // decided by itself. The typed 7 is in millimetres and arrives as 0.007 m.
  EXPECT_FALSE(dialog->m_bHasDepth1);
  EXPECT_TRUE(dialog->m_bHasDepth2);
  EXPECT_NEAR(dialog->m_dDepth2, 0.007, 1e-12);
}

TEST_F(ExtrudeDialogTest, HasValueFlagsAreTakenAfreshAtEveryOk) {
  // "Wall" has a different thickness on each side, which makes the second thickness edit visible.
  // Depth class 1 alone would fill the depths; it is the several flag that empties them here.
  auto dialog = Replacement(BossThin("Wall"), X::kBoss, 1, true);
  // Several selected: every value edit starts empty, and OK hands nothing over.
  ASSERT_EQ(Run(*dialog, DialogScript(X::IDD)
                             .Do([](CDialog& d) {
                               for (int id : {159, 448, 670, 430, 160, 431}) {
                                 EXPECT_TRUE(Text(d, id).empty()) << id;
                                 EXPECT_TRUE(MarkedEmpty(d, id)) << id;
                               }
                               EXPECT_TRUE(Shown(d, X::kThickness2Edit)) << "two wall thicknesses";
                             })
                             .Click(IDOK)),
            IDOK);
  // The braces copy the six flags as they are after this OK, so the next run cannot affect what is
  // compared.
  for (bool flag : {dialog->m_bHasThickness1, dialog->m_bHasDraft1, dialog->m_bHasDepth1, dialog->m_bHasThickness2,
                    dialog->m_bHasDraft2, dialog->m_bHasDepth2})
    EXPECT_FALSE(flag);
  // The next run fills in the second thickness and the depth: just those two are handed over.
  ASSERT_EQ(
      Run(*dialog, DialogScript(X::IDD).SetText(X::kThickness2Edit, "3").SetText(X::kDepth1Edit, "9").Click(IDOK)),
      IDOK);
  // The dialog object is the same as in the first run and still counts several features as
  // selected, so its edits start empty again. The two that were filled in turn their flags from
  // false to true, and the other four stay false.
  EXPECT_TRUE(dialog->m_bHasThickness2);
  EXPECT_NEAR(dialog->m_dThickness2, 0.003, 1e-12);
  EXPECT_TRUE(dialog->m_bHasDepth1);
  EXPECT_NEAR(dialog->m_dDepth1, 0.009, 1e-12);
  EXPECT_FALSE(dialog->m_bHasThickness1);
  EXPECT_FALSE(dialog->m_bHasDraft1);
  EXPECT_FALSE(dialog->m_bHasDraft2);
  EXPECT_FALSE(dialog->m_bHasDepth2);
}

TEST_F(ExtrudeDialogTest, ALoadedValueThatIsNotFiniteIsNotShown) {
  modFeature* both = Boss("Both");
  auto* reader = static_cast<modCvExtrude*>(both->reader);
  // The values are spoiled in the reader before the dialog loads them: a NaN as the first depth
  // and an infinity as the second draft angle, one in each direction and of each kind.
  reader->depth[0].value = std::numeric_limits<double>::quiet_NaN();
  reader->draftAngle[1].value = std::numeric_limits<double>::infinity();
  auto dialog = Replacement(both, X::kBoss, 1, false);
  ASSERT_EQ(Run(*dialog,
                DialogScript(X::IDD)
                    .Do([](CDialog& d) {
                      EXPECT_TRUE(Text(d, X::kDepth1Edit).empty());
                      EXPECT_TRUE(MarkedEmpty(d, X::kDepth1Edit));
                      EXPECT_TRUE(Text(d, X::kDraft2Edit).empty());
                      // The second depth was left alone and must still appear, so one unusable
                      // value does not empty the others.
                      EXPECT_FALSE(Text(d, X::kDepth2Edit).empty());
                    })
                    // A spin step on the empty edit shows what it holds, which is no value.
                    .Do([](CDialog& d) { static_cast<CSpinButtonCtrl*>(d.GetDlgItem(X::kDepth1Spin))->UserSelect(-1); })
                    .Click(IDOK)),
            IDOK);
  EXPECT_FALSE(dialog->m_bHasDepth1);
  EXPECT_FALSE(dialog->m_bHasDraft2);
  EXPECT_TRUE(dialog->m_bHasDepth2);
  // The members must be finite even though the feature's values are not, so a caller that
  // overlooks the flags gets an ordinary number and no NaN that would spread through its
  // arithmetic.
  EXPECT_TRUE(std::isfinite(dialog->m_dDepth1));
  EXPECT_TRUE(std::isfinite(dialog->m_dDraft2));
}

}  // namespace extrude_dialog_test
}  // namespace halvory::test
