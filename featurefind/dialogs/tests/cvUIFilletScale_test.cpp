// The fillet and scale dialogs on the generated samples of fillets and scales: the rows each
// fillet type enables from the type tree, the replacement mode's adjustments and what the
// loading operations take from a feature, the ranges of the edits.
#include <filesystem>

#include "featurefind/dialogs/CScaleDlg.h"
#include "featurefind/dialogs/cvUISimpleFillet.h"
#include "featurefind/dialogs/cvUIVariableFillet.h"
#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featuremodel/modCvFillet.h"
#include "featuremodel/modCvScale.h"
#include "featuremodel/modCvVariableFillet.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/mfc/CTreeCtrl.h"

namespace halvory::test {
namespace fillet_scale_dialog_test {

using namespace dialog_state;
using platform::DialogScript;
using F = cvUISimpleFillet;

// A dialog test on a copy of a generated sample.
class SampleDialogTest : public DialogTest {
 protected:
  // The test works on a copy in its own directory, so the shared sample stays as it is whatever
  // the host does with the open document. An earlier copy of the same name is replaced, and a
  // sample that does not exist makes copy_file throw.
  host::HostDocument* OpenSample(const char* file) {
    std::filesystem::copy_file(std::filesystem::path(HALVORY_SAMPLES_DIR) / file, std::filesystem::path(m_dir.Path()) / file,
                               std::filesystem::copy_options::overwrite_existing);
    // OpenPart expects a function that makes the part. The file is already in place, so this one
    // does nothing.
    return OpenPart([](const std::string&) {}, file);
  }
};

class FilletDialogTest : public SampleDialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m_doc = OpenSample("findreplace-fillets.crvprt");
    ASSERT_TRUE(m_doc);
  }
  // The name must belong to a modFillet in the sample. The variable fillets in the same document
  // are of another feature class and are loaded by their own dialog.
  std::unique_ptr<F> Replacement(const char* name, bool several = false) {
    auto dialog = std::make_unique<F>();
    dialog->m_nMode = cvUIParamDialog::kReplacement;
    dialog->LoadFromFeature(Feature<modFillet, modCvFillet>(m_doc, name), several);
    return dialog;
  }
  host::HostDocument* m_doc = nullptr;
};

// The result is null when the control is missing or is not a tree, so a caller has to test it
// before use.
CTreeCtrl* TypeTree(CDialog& d) { return dynamic_cast<CTreeCtrl*>(d.GetDlgItem(F::kTypeTree)); }

// Clicks the n-th item of the type tree as a user does.
DialogScript& ClickType(DialogScript& script, int n) {
  // The item number is captured by value because the click happens later, when Run plays the
  // script. Items count from 0 among those at the root.
  return script.Do([n](CDialog& d) {
    CTreeCtrl* tree = TypeTree(d);
    ASSERT_TRUE(tree);
    tree->UserSelectItem(tree->GetChildItemAt(TVI_ROOT, n));
  });
}

// The order of this list fixes the order of the ids in the tables below: 399, 401, 388 and 1134
// are the radius controls, 652 and 403 the mode label and box, 687 the flag for all types, and
// then come the pairs 688, 689 and 690, 691.
const std::initializer_list<int> kRows = {F::kRadiusButton, F::kRadiusEdit, F::kRadiusSpin, F::kRadiusLabel,
                                          F::kModeLabel,    F::kModeBox,    F::kFlagAllBox, F::kFlag0ABox,
                                          F::kFlag0BBox,    F::kFlag2ABox,  F::kFlag2BBox};

TEST_F(FilletDialogTest, EachTreeItemEnablesTheRowsOfItsType) {
  struct Step {
    int item;
    // Types 0 and 3 leave a single row usable. Types 1 and 2 both open the radius, but the mode
    // box goes with type 1 alone, and each of the two has its own pair of flag boxes.
    std::vector<int> enabled;
  } const steps[] = {
      {0, {687}},
      {1, {399, 401, 388, 1134, 652, 403, 687, 688, 689}},
      {2, {399, 401, 388, 1134, 687, 690, 691}},
      {3, {687}},
  };
  F dialog;
  DialogScript script(F::IDD);
  script.Do([](CDialog& d) {
    EXPECT_EQ(Title(d), RavintaString(2789));
    CTreeCtrl* tree = TypeTree(d);
    ASSERT_TRUE(tree);
    std::vector<std::string> items;
    // The walk visits the items at the root in their order on the screen, so the comparison checks
    // the order as well as the texts.
    for (HTREEITEM i = tree->GetChildItem(TVI_ROOT); i; i = tree->GetNextSiblingItem(i)) items.push_back(tree->GetItemText(i).str());
    EXPECT_EQ(items, (std::vector<std::string>{RavintaString(2918), RavintaString(2767), RavintaString(2769), RavintaString(2994)}));
    EXPECT_EQ(tree->GetSelectedItem(), tree->GetChildItem(TVI_ROOT));
    EXPECT_EQ(Entries(d, F::kFlag0ABox).front(), RavintaString(2918));
    EXPECT_EQ(Entries(d, F::kModeBox).size(), 4u);
    EXPECT_TRUE(Shown(d, F::kRadiusButton));
    // The criteria edit takes 0 but not 500 m.
    EXPECT_TRUE(Edit(d, F::kRadiusEdit)->IsInRange(0.0));
    EXPECT_FALSE(Edit(d, F::kRadiusEdit)->IsInRange(500.0));
  });
  for (const Step& s : steps) {
    // The steps go through the items one after another in a single run, so each click also has to
    // close the rows that the previous type had opened.
    ClickType(script, s.item).Do([&s](CDialog& d) {
      SCOPED_TRACE("item " + std::to_string(s.item));
      EXPECT_EQ(EnabledOf(d, kRows), s.enabled);
    });
  }
  // The last type stays; the radius and its comparison go to the list whatever the type.
  ClickType(script, 1).SetText(F::kRadiusEdit, "2").Click(F::kRadiusButton);
  // The radius had to be typed while type 1 was selected, since type 0 disables its edit. Going
  // back to type 0 before OK shows that the value is handed over from a disabled row too.
  ClickType(script, 0).Click(IDOK);
  ASSERT_EQ(Run(dialog, script), IDOK);
  EXPECT_EQ(dialog.m_nTypeSelection, 0);
  EXPECT_NEAR(dialog.m_dRadius, 0.002, 1e-12);
  // From "greater than" one click gives "less than".
  EXPECT_EQ(dialog.m_nRadiusState, 1);
  // Reopened: the last type is selected again.
  DialogScript again(F::IDD);
  ClickType(again, 3).Click(IDOK);
  ASSERT_EQ(Run(dialog, again), IDOK);
  DialogScript third(F::IDD);
  third.Do([](CDialog& d) {
    CTreeCtrl* tree = TypeTree(d);
    // The third run uses the same dialog object, so the item comes from m_nTypeSelection, and the
    // rows must already match it without a click.
    EXPECT_EQ(tree->GetSelectedItem(), tree->GetChildItemAt(TVI_ROOT, 3));
    EXPECT_EQ(EnabledOf(d, kRows), (std::vector<int>{687}));
  });
  third.Click(IDCANCEL);
  EXPECT_EQ(Run(dialog, third), IDCANCEL);
  ExpectScriptDone();
}

TEST_F(FilletDialogTest, TheReplacementLoadsTheFilletAndDisablesWhatItCannotChange) {
  struct Case {
    const char* name;
    bool several;
    // A mode of -1 means that no entry of the mode box is selected.
    int type, mode;
    double radius;
    int flags[5];
    bool radiusShown;
    std::vector<int> enabled;
  } const cases[] = {
      // The comparison button is hidden; it is enabled with its row.
      {"Round3", false, 1, 1, 0.003, {1, 1, 2, 2, 2}, true, {399, 401, 388, 1134, 652, 403, 687, 688, 689}},
      {"Items", false, 1, 0, 0.002, {1, 2, 1, 2, 2}, true, {399, 401, 388, 1134, 652, 403, 687, 688, 689}},
      // A face fillet has no overflow type to change.
      {"FaceRound", false, 2, -1, 0.004, {2, 2, 2, 2, 2}, true, {399, 401, 388, 1134, 687, 690, 691}},
      // A full round has no radius of its own: the edit starts empty.
      {"FullRound", false, 3, -1, 0.0, {1, 2, 2, 2, 2}, false, {687}},
      // Several: the radius starts empty; the overflow box stays for the others.
      {"FaceRound", true, 2, -1, 0.004, {2, 2, 2, 2, 2}, false, {399, 401, 388, 1134, 687, 690, 691}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.several ? " and others" : ""));
    auto dialog = Replacement(c.name, c.several);
    EXPECT_EQ(dialog->m_nTypeSelection, c.type);
    EXPECT_EQ(dialog->m_nModeIndex, c.mode);
    EXPECT_NEAR(dialog->m_dRadius, c.radius, 1e-12);
    // The flags are compared once after the loading and once more after OK. Together the two
    // checks show that filling the boxes and reading them back does not shift an index.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(dialog->m_nFlagIndex[k], c.flags[k]) << k;
    DialogScript script(F::IDD);
    script.Do([&c](CDialog& d) {
      EXPECT_EQ(Title(d), RavintaString(2790));
      EXPECT_FALSE(Shown(d, F::kRadiusButton));
      EXPECT_FALSE(Enabled(d, F::kTypeTree));
      EXPECT_FALSE(Enabled(d, F::kSpareBox));
      // One entry fewer than in criteria mode, where the box has four.
      EXPECT_EQ(Entries(d, F::kModeBox).size(), 3u);
      EXPECT_EQ(Entries(d, F::kFlag2ABox).front(), RavintaString(2813));
      EXPECT_EQ(Selected(d, F::kModeBox), c.mode);
      EXPECT_EQ(Text(d, F::kRadiusEdit).empty(), !c.radiusShown);
      EXPECT_EQ(EnabledOf(d, kRows), c.enabled);
      // The replacement edit takes neither 0 nor 500 m.
      EXPECT_FALSE(Edit(d, F::kRadiusEdit)->IsInRange(0.0));
      EXPECT_FALSE(Edit(d, F::kRadiusEdit)->IsInRange(500.0));
      // The upper bound itself is refused, as 500 fails while 499 passes. The variable fillet's
      // edit differs here and takes 500.
      EXPECT_TRUE(Edit(d, F::kRadiusEdit)->IsInRange(499.0));
    });
    script.Click(IDOK);
    ASSERT_EQ(Run(*dialog, script), IDOK);
    // An edit that is empty at OK asks for no change of the radius. This covers both the full
    // round, which has none, and the case of several fillets.
    EXPECT_EQ(dialog->m_bApplyRadius, c.radiusShown);
    if (c.radiusShown) {
      EXPECT_NEAR(dialog->m_dRadius, c.radius, 1e-12);
    }
    for (int k = 0; k < 5; ++k) EXPECT_EQ(dialog->m_nFlagIndex[k], c.flags[k]) << k;
  }
  // Cancelled without a loaded fillet: the next run starts from 1 mm.
  F fresh;
  fresh.m_nMode = cvUIParamDialog::kReplacement;
  DialogScript cancel(F::IDD);
  cancel.Click(IDCANCEL);
  EXPECT_EQ(Run(fresh, cancel), IDCANCEL);
  // Even a cancelled run leaves 1 mm in the member, a value the replacement edit accepts, unlike
  // 0.
  EXPECT_NEAR(fresh.m_dRadius, 0.001, 1e-12);
  DialogScript next(F::IDD);
  next.Do([](CDialog& d) { EXPECT_NEAR(Value(d, F::kRadiusEdit), 0.001, 1e-12); }).Click(IDOK);
  EXPECT_EQ(Run(fresh, next), IDOK);
  ExpectScriptDone();
}


using V = cvUIVariableFillet;

TEST_F(FilletDialogTest, TheVariableFilletDialogLoadsTheLargestAndSmallestEndRadii) {
  // A fresh criteria dialog: both radii 0 with "greater than".
  V criteria;
  DialogScript fresh(V::IDD);
  fresh.Do([](CDialog& d) {
    EXPECT_EQ(Title(d), RavintaString(2793));
    EXPECT_NEAR(Value(d, V::kFirstEdit), 0.0, 1e-12);
    EXPECT_TRUE(Shown(d, V::kFirstButton));
    EXPECT_EQ(Text(d, V::kSecondButton), RavintaString(2857));
    EXPECT_EQ(Entries(d, V::kOverflowBox).size(), 4u);
    EXPECT_EQ(Entries(d, V::kPropagateBox).front(), RavintaString(2918));
    EXPECT_EQ(Entries(d, V::kTransitionBox).front(), RavintaString(2918));
    EXPECT_TRUE(Edit(d, V::kFirstEdit)->IsInRange(0.0));
    EXPECT_TRUE(Edit(d, V::kFirstEdit)->IsInRange(500.0));
  });
  fresh.Click(IDOK);
  ASSERT_EQ(Run(criteria, fresh), IDOK);
  // State 2 is "greater than". It is what a fresh dialog starts with and what OK hands over when
  // the buttons are not clicked.
  EXPECT_EQ(criteria.m_nFirstState, 2);
  EXPECT_EQ(criteria.m_nSecondState, 2);

  struct Case {
    const char* name;
    bool several;
    // The first radius is the largest and the second the smallest found at the ends. "VarPair"
    // gives 5 mm and 2 mm; "VarEven" has equal ends, so both come out as 1.5 mm.
    double first, second;
    int overflow, propagate, transition;
  } const cases[] = {
      {"VarPair", false, 0.005, 0.002, 0, 1, 1},
      {"VarEven", false, 0.0015, 0.0015, 1, 2, 2},
      {"VarPair", true, 0.005, 0.002, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.several ? " and others" : ""));
    V dialog;
    dialog.m_nMode = cvUIParamDialog::kReplacement;
    dialog.LoadFromFeature(Feature<modVariableFillet, modCvVariableFillet>(m_doc, c.name), c.several);
    EXPECT_NEAR(dialog.m_dFirstRadius, c.first, 1e-12);
    EXPECT_NEAR(dialog.m_dSecondRadius, c.second, 1e-12);
    EXPECT_EQ(dialog.m_nOverflowIndex, c.overflow);
    EXPECT_EQ(dialog.m_nPropagateIndex, c.propagate);
    EXPECT_EQ(dialog.m_nTransitionIndex, c.transition);
    DialogScript script(V::IDD);
    script.Do([&c](CDialog& d) {
      EXPECT_EQ(Title(d), RavintaString(2794));
      EXPECT_FALSE(Shown(d, V::kFirstButton));
      EXPECT_FALSE(Shown(d, V::kSecondButton));
      // No entry keeps the overflow type.
      EXPECT_EQ(Entries(d, V::kOverflowBox).size(), 3u);
      EXPECT_EQ(Selected(d, V::kOverflowBox), c.overflow);
      EXPECT_EQ(Entries(d, V::kPropagateBox).front(), RavintaString(2813));
      // The first edit is tested for its text and the second for its mark, and both must follow
      // the several flag.
      EXPECT_EQ(Text(d, V::kFirstEdit).empty(), c.several);
      EXPECT_EQ(MarkedEmpty(d, V::kSecondEdit), c.several);
      EXPECT_FALSE(Edit(d, V::kFirstEdit)->IsInRange(0.0));
      EXPECT_TRUE(Edit(d, V::kFirstEdit)->IsInRange(500.0));
    });
    script.Click(IDOK);
    ASSERT_EQ(Run(dialog, script), IDOK);
    // The radii were loaded into the members in all cases, but with several fillets the edits stay
    // empty and neither radius is handed over.
    EXPECT_EQ(dialog.m_bHasFirst, !c.several);
    EXPECT_EQ(dialog.m_bHasSecond, !c.several);
  }
  // A replacement reopened without a loaded fillet keeps its choices, the keep entries too.
  V kept;
  kept.m_nMode = cvUIParamDialog::kReplacement;
  kept.m_nOverflowIndex = 2;
  // Entry 0 is the keep entry of this box in replacement mode. It has to survive as a choice of
  // its own and must not be taken for "nothing set".
  kept.m_nPropagateIndex = 0;
  kept.m_nTransitionIndex = 2;
  // The first run shows that indexes set by hand reach the boxes, the second that OK wrote the
  // same indexes back.
  for (int run = 0; run < 2; ++run) {
    DialogScript script(V::IDD);
    script.Do([](CDialog& d) {
      EXPECT_EQ(Selected(d, V::kOverflowBox), 2);
      EXPECT_EQ(Selected(d, V::kPropagateBox), 0);
      EXPECT_EQ(Selected(d, V::kTransitionBox), 2);
    });
    script.Click(IDOK);
    ASSERT_EQ(Run(kept, script), IDOK);
  }
  ExpectScriptDone();
}

using S = CScaleDlg;

class ScaleDialogTest : public SampleDialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m_doc = OpenSample("findreplace-scales.crvprt");
    ASSERT_TRUE(m_doc);
  }
  host::HostDocument* m_doc = nullptr;
};

// All fifteen controls that depend on the two switches: twelve for the per-axis factors, then
// 1004, 499 and 501 for the uniform one.
const std::initializer_list<int> kScaleRows = {1003, 498, 500, 509, 506, 504, 508, 510, 505, 503, 507, 511, 1004, 499, 501};
// This is the front part of the list above in the same order, which the comparison with EnabledOf
// requires.
const std::vector<int> kPerAxisRows = {1003, 498, 500, 509, 506, 504, 508, 510, 505, 503, 507, 511};

bool Checked(CDialog& d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }

TEST_F(ScaleDialogTest, TheCriteriaKeepOneSwitchOnAndTheReplacementExactlyOne) {
  S criteria;
  DialogScript script(S::IDD);
  script.Do([](CDialog& d) {
    EXPECT_EQ(Title(d), RavintaString(2904));
    EXPECT_EQ(Entries(d, S::kAboutBox), (std::vector<std::string>{RavintaString(2918), RavintaString(2906),
                                                                 RavintaString(2907), RavintaString(2908)}));
    EXPECT_TRUE(Checked(d, S::kUniformCheck));
    EXPECT_TRUE(Checked(d, S::kPerAxisCheck));
    // A fresh criteria dialog has both switches on, so no row is disabled.
    EXPECT_EQ(EnabledOf(d, kScaleRows).size(), 15u);
  });
  // The uniform switch off: its row disabled; the per-axis switch off as well: checked again.
  script.Click(S::kUniformCheck).Do([](CDialog& d) {
    EXPECT_FALSE(Checked(d, S::kUniformCheck));
    EXPECT_EQ(EnabledOf(d, kScaleRows), kPerAxisRows);
  });
  script.Click(S::kPerAxisCheck).Do([](CDialog& d) {
    // Clearing the last switch that is on has no effect: it is checked again, and the other one
    // stays off. The user has to turn the other on first, as the next step does.
    EXPECT_TRUE(Checked(d, S::kPerAxisCheck));
    EXPECT_FALSE(Checked(d, S::kUniformCheck));
  });
  script.Click(S::kUniformCheck).Click(S::kPerAxisCheck).Do([](CDialog& d) {
    EXPECT_TRUE(Checked(d, S::kUniformCheck));
    EXPECT_FALSE(Checked(d, S::kPerAxisCheck));
    EXPECT_EQ(EnabledOf(d, kScaleRows), (std::vector<int>{1004, 499, 501}));
  });
  script.Click(S::kUniformCheck).Do([](CDialog& d) { EXPECT_TRUE(Checked(d, S::kUniformCheck)); });
  script.SetText(S::kEdits[S::kUniform], "0").Click(IDOK);
  ASSERT_EQ(Run(criteria, script), IDOK);
  EXPECT_EQ(criteria.m_nUniform, 1);
  EXPECT_EQ(criteria.m_nPerAxis, 0);
  EXPECT_EQ(criteria.m_dFactor[S::kUniform], 0.0);

  // Replacement of the uniform scale: every value its factor, only the uniform switch on;
  // checking the per-axis switch clears it and swaps the rows.
  S replacement(cvUIParamDialog::kReplacement);
  replacement.LoadFromFeature(Feature<modScale, modCvScale>(m_doc, "Twice"), false);
  // A uniform scale fills all four factors with its single value, so switching to the per-axis
  // rows finds usable numbers there and not leftovers.
  for (double f : replacement.m_dFactor) EXPECT_EQ(f, 2.0);
  EXPECT_EQ(replacement.m_nUniform, 1);
  EXPECT_EQ(replacement.m_nPerAxis, 0);
  EXPECT_EQ(replacement.m_nAboutIndex, 1);
  DialogScript replace(S::IDD);
  replace.Do([](CDialog& d) {
    EXPECT_EQ(Title(d), RavintaString(2905));
    EXPECT_EQ(ShownOf(d, {1003, 506, 505, 1004}), std::vector<int>{});
    EXPECT_EQ(Selected(d, S::kAboutBox), 1);
    EXPECT_EQ(EnabledOf(d, {498, 504, 503, 499}), std::vector<int>{499});
    EXPECT_FALSE(MarkedEmpty(d, 499));
  });
  replace.Click(S::kPerAxisCheck).Do([](CDialog& d) {
    // In replacement mode the two switches act like radio buttons. In criteria mode checking one
    // left the other alone.
    EXPECT_FALSE(Checked(d, S::kUniformCheck));
    EXPECT_EQ(EnabledOf(d, {498, 504, 503, 499, 501}), (std::vector<int>{498, 504, 503}));
  });
  replace.Click(S::kUniformCheck).Do([](CDialog& d) {
    EXPECT_FALSE(Checked(d, S::kPerAxisCheck));
    EXPECT_EQ(EnabledOf(d, {498, 504, 503, 499, 501}), (std::vector<int>{499, 501}));
  });
  replace.Click(IDOK);
  ASSERT_EQ(Run(replacement, replace), IDOK);
  ExpectScriptDone();
}

TEST_F(ScaleDialogTest, FactorRangesAndSeveralScalesStartingEmpty) {
  struct Case {
    int mode;
    double value;
    bool accepted;
  } const cases[] = {
      {cvUIParamDialog::kCriteria, 0.0, true},   {cvUIParamDialog::kReplacement, 0.0, false},
      {cvUIParamDialog::kCriteria, 50.0, true},  {cvUIParamDialog::kReplacement, 50.0, true},
      {cvUIParamDialog::kCriteria, 50.5, false}, {cvUIParamDialog::kReplacement, 50.5, false},
      {cvUIParamDialog::kReplacement, 0.1, true},
  };
  for (const Case& c : cases) {
    S dialog(c.mode);
    DialogScript script(S::IDD);
    script.Do([&c](CDialog& d) {
      for (int id : S::kEdits) {
        auto* edit = dynamic_cast<qmRVNEdit*>(d.GetDlgItem(id));
        ASSERT_TRUE(edit) << id;
        EXPECT_EQ(edit->IsInRange(c.value), c.accepted) << c.mode << " " << c.value;
      }
    });
    // The ranges are all that is asked for, so the run ends with Cancel and no factor has to be
    // valid.
    script.Click(IDCANCEL);
    EXPECT_EQ(Run(dialog, script), IDCANCEL);
  }
  // Several scales, the first per axis: the four edits empty and marked; OK hands over none.
  S several(cvUIParamDialog::kReplacement);
  several.LoadFromFeature(Feature<modScale, modCvScale>(m_doc, "Stretch"), true);
  EXPECT_EQ(several.m_nPerAxis, 1);
  // The reference point and the switches are still taken from the first scale; it is the factors
  // that start empty.
  EXPECT_EQ(several.m_nAboutIndex, 2);
  DialogScript script(S::IDD);
  script.Do([](CDialog& d) {
    for (int id : S::kEdits) {
      auto* edit = dynamic_cast<qmRVNEdit*>(d.GetDlgItem(id));
      ASSERT_TRUE(edit);
      EXPECT_TRUE(edit->IsEmpty()) << id;
      EXPECT_TRUE(Text(d, id).empty()) << id;
    }
  });
  script.Click(IDOK);
  ASSERT_EQ(Run(several, script), IDOK);
  // The loop covers the uniform factor as well as the three per-axis ones, so a caller has nothing
  // to apply from this OK.
  for (bool has : several.m_bHasFactor) EXPECT_FALSE(has);
  // A scale about the frame: the replacement has no entry for it and shows none.
  S frame(cvUIParamDialog::kReplacement);
  frame.LoadFromFeature(Feature<modScale, modCvScale>(m_doc, "Even"), false);
  DialogScript none(S::IDD);
  // A selection of -1 is what a combo box reports when no entry is chosen. OK must hand the same
  // -1 back and not turn it into entry 0, which would pick a reference point nobody asked for.
  none.Do([](CDialog& d) { EXPECT_EQ(Selected(d, S::kAboutBox), -1); }).Click(IDOK);
  ASSERT_EQ(Run(frame, none), IDOK);
  EXPECT_EQ(frame.m_nAboutIndex, -1);
  ExpectScriptDone();
}

}  // namespace fillet_scale_dialog_test
}  // namespace halvory::test
