// The chamfer dialog on chamfers the host's modeller made: the rows each type shows, equal
// distances, the loaded type kept against edge-to-vertex changes, the values each type loads, and
// an OK that closes whatever values the type needs.
#include "featurefind/dialogs/cvUIChamfer.h"

#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modFeatureKinds.h"

namespace halvory::test {
namespace chamfer_dialog_test {

using namespace dialog_state;
using platform::DialogScript;
using C = cvUIChamfer;

// Fixture that opens the chamfer part anew for each test and builds replacement dialogs from its
// chamfers, which are looked up by name. Tests either read the dialog's members straight after
// loading or run it with a script and read them once it has closed.
class ChamferDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m_doc = OpenPart(dialog_parts::ChamferPart, "chamfer.crvprt");
    ASSERT_TRUE(m_doc);
  }
  // Returns a dialog that is loaded but not yet run, owned by the caller. The mode is set before
  // the feature is loaded. The name must be that of a chamfer in the part.
  std::unique_ptr<cvUIChamfer> Replacement(const char* name, bool several = false) {
    auto dialog = std::make_unique<cvUIChamfer>();
    dialog->m_nMode = cvUIParamDialog::kReplacement;
    dialog->LoadFeature(Feature<modChamfer, modCvChamfer>(m_doc, name), several);
    return dialog;
  }
  host::HostDocument* m_doc = nullptr;
};

// Value rows (edits) and the boxes beside them.
const std::initializer_list<int> kWatched = {159, 423, 160, 391, 162, 429, 161, 426, 695, 688, 687};

TEST_F(ChamferDialogTest, EachTypeShowsItsRowsAndEqualDistancesHideTheOthers) {
  // The shown ids must follow the order of kWatched, because the lists are compared as whole
  // vectors. The label is the string number expected beside the first distance.
  struct Step {
    int type, equal;
    std::vector<int> shown;
    int label;
  };
  // Equal entry 1 is the one that hides the further distances: type 3 shows 159 alone among the
  // distance edits with entry 1, but 159, 162 and 161 with entry 2.
  const Step steps[] = {
      {0, 0, {}, 2866},
      {1, 0, {159, 423, 160, 391, 688, 687}, 2867},
      {2, 0, {159, 423, 162, 429, 695, 688, 687}, 2866},
      {2, 1, {159, 423, 695, 688, 687}, 2866},
      {3, 1, {159, 423, 695, 688}, 2866},
      {3, 2, {159, 423, 162, 429, 161, 426, 695, 688}, 2866},
  };
  // No mode is set and no feature is loaded, so this is the criteria side, with its own title and
  // four type entries.
  cvUIChamfer dialog;
  DialogScript script(C::IDD);
  script.Do([](CDialog& d) {
    EXPECT_EQ(Title(d), RavintaString(2773));
    EXPECT_EQ(Entries(d, C::kTypeBox).size(), 4u);
  });
  // All steps act on one open dialog, so each one also checks that the rows of the step before are
  // put away.
  for (const Step& s : steps) {
    script.Select(C::kTypeBox, s.type).Select(C::kEqualBox, s.equal).Do([&s](CDialog& d) {
      SCOPED_TRACE("type " + std::to_string(s.type) + " equal " + std::to_string(s.equal));
      EXPECT_EQ(ShownOf(d, kWatched), s.shown);
      EXPECT_EQ(Text(d, C::kDistance1Label), RavintaString(s.label));
    });
  }
  script.Click(IDOK);
  ASSERT_EQ(Run(dialog, script), IDOK);
  // The members hold the selections of the last step, type 3 and equal entry 2.
  EXPECT_EQ(dialog.m_nTypeIndex, 3);
  EXPECT_EQ(dialog.m_nEqualIndex, 2);
}

TEST_F(ChamferDialogTest, TheLoadedTypeIsKeptAgainstEdgeToVertexChanges) {
  // The stored number is what loading puts in m_nTypeIndex, and entry is the line the type box
  // then selects. An allowed value of -1 means that no permitted change is tried.
  struct Case {
    const char* name;
    int stored, entry;
    int refused, message;
    int allowed;
    std::vector<int> shown;
  };
  // Stored types 17 and 18 lie outside the box's three entries and are shown as entries 1 and 2.
  // Entry n here stands for type n + 1 of the criteria side: Slant, at entry 0, shows edits 159
  // and 160 as type 1 does there. Entries 0 and 1 may be swapped, but a change between them and
  // entry 2 is refused, with a different message for each direction.
  const Case cases[] = {
      {"Slant", 0, 0, 2, 2709, 1, {159, 160, 688, 687}},
      {"Even", 1, 1, 2, 2709, 0, {159, 695, 688, 687}},
      {"Uneven", 1, 1, 2, 2709, 0, {159, 162, 695, 688, 687}},
      {"Single", 17, 1, 2, 2709, 0, {159, 162, 695, 688, 687}},
      {"Corner", 2, 2, 0, 2710, -1, {159, 162, 161, 695, 688}},
      {"Point", 18, 2, 1, 2710, -1, {159, 162, 161, 695, 688}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Replacement(c.name);
    EXPECT_EQ(dialog->m_nTypeIndex, c.stored);
    DialogScript script(C::IDD);
    script
        .Do([&](CDialog& d) {
          EXPECT_EQ(Title(d), RavintaString(2774));
          EXPECT_EQ(Entries(d, C::kTypeBox).size(), 3u) << "no any-type entry";
          EXPECT_EQ(Selected(d, C::kTypeBox), c.entry);
          EXPECT_EQ(ShownOf(d, kWatched), c.shown);
          // The answer is queued in the step before the refused selection, because the message box
          // comes up during that selection.
          m_script.ExpectMessageBox(IDOK, RavintaString(c.message));
        })
        .Select(C::kTypeBox, c.refused)
        .Do([&](CDialog& d) {
          EXPECT_EQ(Selected(d, C::kTypeBox), c.entry);
          EXPECT_EQ(ShownOf(d, kWatched), c.shown) << "the rows stay those of the loaded type";
        });
    if (c.allowed >= 0)
      script.Select(C::kTypeBox, c.allowed).Do([&](CDialog& d) { EXPECT_EQ(Selected(d, C::kTypeBox), c.allowed); });
    script.Click(IDCANCEL);
    EXPECT_EQ(Run(*dialog, script), IDCANCEL);
    // A count of one also shows that the permitted change raised no message.
    ASSERT_EQ(m_script.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(m_script.MessageBoxTexts().back(), RavintaString(c.message));
    // Without this the messages of earlier cases would add up, and the count of one would fail
    // from the second case on.
    m_script.ClearEvents();
  }
}

TEST_F(ChamferDialogTest, EachTypeLoadsItsValuesAndTheOptions) {
  struct Case {
    const char* name;
    double d1, d2, d3, angle;
    int equal, option1, option2;
  };
  const double pi = 3.14159265358979323846;
  // Distances are in metres and angles in radians. Only Even loads equal entry 1; Slant has two
  // matching distances of 0.001 but still loads entry 2.
  const Case cases[] = {
      {"Slant", 0.001, 0.001, 0.0, pi / 4, 2, 1, 1},
      {"Even", 0.001, 0.001, 0.0, pi / 4, 1, 2, 1},
      {"Uneven", 0.001, 0.002, 0.0, pi / 4, 2, 2, 2},
      {"Corner", 0.002, 0.003, 0.004, 0.0, 2, 2, 1},
      // The one-distance types load no value.
      {"Single", 0.0, 0.0, 0.0, 0.0, 2, 2, 1},
      {"Point", 0.0, 0.0, 0.0, 0.0, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Replacement(c.name);
    // The dialog is never run here, so these values come from LoadFeature alone.
    EXPECT_NEAR(dialog->m_dDistance1, c.d1, 1e-12);
    EXPECT_NEAR(dialog->m_dDistance2, c.d2, 1e-12);
    EXPECT_NEAR(dialog->m_dDistance3, c.d3, 1e-12);
    EXPECT_NEAR(dialog->m_dAngle, c.angle, 1e-12);
    EXPECT_EQ(dialog->m_nEqualIndex, c.equal);
    EXPECT_EQ(dialog->m_nOption1Index, c.option1);
    EXPECT_EQ(dialog->m_nOption2Index, c.option2);
  }
  // Equal vertex distances all take the first.
  modFeature* corner = Feature<modChamfer, modCvChamfer>(m_doc, "Corner");
  // The flag is changed in the reader only and is not written to the feature. Corner's distances
  // of 0.002, 0.003 and 0.004 then load as 0.002 three times.
  static_cast<modCvChamfer*>(corner->reader)->equalDistances.value = true;
  cvUIChamfer dialog;
  dialog.LoadFeature(corner, false);
  EXPECT_NEAR(dialog.m_dDistance2, 0.002, 1e-12);
  EXPECT_NEAR(dialog.m_dDistance3, 0.002, 1e-12);
}

TEST_F(ChamferDialogTest, OkClosesWithoutTheValuesTheTypeNeedsAndFlagsThemMissing) {
  // An angle-and-distance chamfer whose angle is cleared: OK closes without a word, and the
  // flags tell the list to leave the angle alone and write the distance.
  auto dialog = Replacement("Slant");
  ASSERT_EQ(Run(*dialog, DialogScript(C::IDD).SetText(C::kAngleEdit, "").SetText(C::kDistance1Edit, "3").Click(IDOK)),
            IDOK);
  EXPECT_TRUE(m_script.MessageBoxTexts().empty());
  EXPECT_FALSE(dialog->m_bHasAngle);
  // The cleared angle does not hold back the distance: each value has its own flag, and the typed
  // 3 arrives as 0.003.
  EXPECT_TRUE(dialog->m_bHasDistance1);
  EXPECT_NEAR(dialog->m_dDistance1, 0.003, 1e-12);
  EXPECT_EQ(dialog->m_nTypeIndex, 0);
  // Several selected: every value edit starts empty and nothing is handed over.
  auto several = Replacement("Corner", true);
  ASSERT_EQ(Run(*several, DialogScript(C::IDD)
                              .Do([](CDialog& d) {
                                for (int id : {159, 162, 161, 160}) EXPECT_TRUE(MarkedEmpty(d, id)) << id;
                              })
                              .Click(IDOK)),
            IDOK);
  // With several selected, the flags and not the distance members tell whether a value was given.
  for (bool flag : {several->m_bHasDistance1, several->m_bHasDistance2, several->m_bHasDistance3, several->m_bHasAngle})
    EXPECT_FALSE(flag);
  // Unlike the break corner dialog, which falls back to type 0 for several, this one keeps the
  // type of the chamfer it was loaded from.
  EXPECT_EQ(several->m_nTypeIndex, 2);
}

}  // namespace chamfer_dialog_test
}  // namespace halvory::test
