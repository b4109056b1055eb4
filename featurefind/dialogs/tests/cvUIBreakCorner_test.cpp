// The break corner dialogs, which nothing in the control shows, run on their own with a
// sheet-metal plate the host's modeller made: the groups each corner type enables, the
// comparison buttons of the criteria side, and the replacement side loaded from a break corner
// or emptied for several.
#include "featurefind/dialogs/cvUIBreakCorner.h"

#include "controls/CompareButton.h"
#include "featurefind/dialogs/tests/DialogFixture.h"
#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modFeatureKinds.h"

namespace halvory::test {
namespace break_corner_dialog_test {

using namespace dialog_state;
using namespace cvUIBreakCornerIds;
using platform::DialogScript;

// Fixture for both dialogs' tests. GoogleTest builds a new one for each test, so every test opens
// the plate again and may rewrite its corner. The document is held by a plain pointer that this
// class never frees.
class BreakCornerDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m_doc = OpenPart(dialog_parts::CornerPlate, "corners.crvprt");
    // A fatal failure here makes GoogleTest skip the test body, so the tests use m_doc without
    // checking it.
    ASSERT_TRUE(m_doc);
  }
  host::HostDocument* m_doc = nullptr;
};

// The results of EnabledOf are compared as whole vectors, so expected lists must keep this order.
const std::initializer_list<int> kGroups = {kFirstEdit,  kFirstSpin,  kFirstLabel,
                                            kSecondEdit, kSecondSpin, kSecondLabel};

TEST_F(BreakCornerDialogTest, CriteriaGroupsFollowTheTypeAndHandTheirComparisonsOver) {
  struct Step {
    int type;
    std::vector<int> enabled;
  };
  // Type 0 comes last because it leaves both groups enabled, which the clicks and entries after
  // the loop need.
  const Step steps[] = {
      {1, {kFirstEdit, kFirstSpin, kFirstLabel, kFirstButton}},
      {2, {kSecondEdit, kSecondSpin, kSecondLabel, kSecondButton}},
      {0, {kFirstEdit, kFirstSpin, kFirstLabel, kFirstButton, kSecondEdit, kSecondSpin, kSecondLabel, kSecondButton}},
  };
  cvUIBreakCorner dialog;
  DialogScript script(cvUIBreakCorner::IDD);
  script.Do([](CDialog& d) {
    EXPECT_EQ(Text(d, kFirstButton), RavintaString(2857));
    EXPECT_EQ(EnabledOf(d, kGroups).size(), 6u);
  });
  // The steps run inside Run, after this loop has ended. Capturing s by reference still works
  // because it refers to an element of the steps array, which outlives the run.
  for (const Step& s : steps)
    script.Select(kCriteriaTypeBox, s.type).Do([&s](CDialog& d) {
      // The trace is set inside the step, since one set in the loop would be gone by the time the
      // check runs.
      SCOPED_TRACE(s.type);
      EXPECT_EQ(EnabledOf(d, {kFirstEdit, kFirstSpin, kFirstLabel, kFirstButton, kSecondEdit, kSecondSpin, kSecondLabel,
                              kSecondButton}),
                s.enabled);
    });
  // These dialogs take an entry when the focus leaves its edit.
  script.Click(kFirstButton)
      .Click(kSecondButton)
      .Click(kSecondButton)
      .SetText(kFirstEdit, "2")
      .SetText(kSecondEdit, "0");
  // The second edit was filled last, so the focus moves to OK to make the dialog take its 0.
  script.Do([](CDialog& d) { d.GetDlgItem(IDOK)->UserFocus(); });
  script.Do([](CDialog& d) {
    // One click moved the first button on from string 2857 to 2858, and two clicks left the second
    // on 2859.
    EXPECT_EQ(Text(d, kFirstButton), RavintaString(2858));
    EXPECT_EQ(Text(d, kSecondButton), RavintaString(2859));
  });
  script.Click(IDOK);
  ASSERT_EQ(Run(dialog, script), IDOK);
  EXPECT_EQ(dialog.m_nTypeIndex, 0);
  const modParam<double> first = dialog.m_first.GetDoubleParam();
  const modParam<double> second = dialog.m_second.GetDoubleParam();
  EXPECT_NEAR(first.value, 0.002, 1e-12);
  // Button states and operator codes are different numbers: one click gives state 1, which maps to
  // operator 2, and two clicks give operator 3. The literal on the next line pins the code even if
  // the mapping function changes.
  EXPECT_EQ(first.op, CompareStateOperator(1));
  EXPECT_EQ(first.op, 2);
  EXPECT_DOUBLE_EQ(second.value, 0.0) << "a criteria length accepts 0";
  EXPECT_EQ(second.op, 3);
}

TEST_F(BreakCornerDialogTest, ReplacementLoadsTheCornersTypeAndLengthOrStartsEmptyForSeveral) {
  modFeature* corner = Feature<modBreakCorner, modCvBreakCorner>(m_doc, "Break-Corner1");
  auto* reader = static_cast<modCvBreakCorner*>(corner->reader);
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool several;
    int type;
    bool firstEmpty, secondEmpty;
    std::vector<int> enabled;
  };
  // The order matters. The first case needs the corner as modelled, the second rewrites it as type
  // 2, and the third loads that same corner but expects type 0 and two empty groups because
  // several are selected.
  const Case cases[] = {
      {"the chamfered corners", [] {}, false, 1, false, true, {kFirstEdit, kFirstSpin, kFirstLabel}},
      // Written as rounds and read back: the second group holds the radius.
      {"the rounded corners",
       [&] {
         reader->cornerOption.value = 2;
         reader->optionValue2.value = 0.004;
         // A failed ASSERT leaves only this lambda, so the loop would still go on to load and run
         // the dialog.
         ASSERT_TRUE(corner->WriteDefinition());
         // Clearing the value in the reader proves that the 0.004 checked later was read back from
         // the feature and did not just stay in memory.
         reader->optionValue2.value = 0.0;
         ASSERT_TRUE(corner->ReadDefinition());
         ASSERT_EQ(reader->cornerOption.value, 2);
       },
       false,
       2,
       true,
       false,
       {kSecondEdit, kSecondSpin, kSecondLabel}},
      {"several corners",
       [] {},
       true,
       0,
       true,
       true,
       {kFirstEdit, kFirstSpin, kFirstLabel, kSecondEdit, kSecondSpin, kSecondLabel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    cvUIModifyBreakCorner dialog;
    dialog.LoadFeature(corner, c.several);
    EXPECT_EQ(dialog.m_bSeveralSelected, c.several);
    ASSERT_EQ(Run(dialog, DialogScript(cvUIModifyBreakCorner::IDD)
                              .Do([&](CDialog& d) {
                                EXPECT_EQ(Selected(d, kReplacementTypeBox), c.type);
                                EXPECT_EQ(MarkedEmpty(d, kFirstEdit), c.firstEmpty);
                                EXPECT_EQ(MarkedEmpty(d, kSecondEdit), c.secondEmpty);
                                EXPECT_EQ(EnabledOf(d, kGroups), c.enabled);
                              })
                              .Click(IDOK)),
              IDOK);
    EXPECT_EQ(dialog.m_nTypeIndex, c.type);
    // An empty group leaves the length alone; a loaded one writes it.
    EXPECT_EQ(dialog.m_first.GetDoubleParam().op, c.firstEmpty ? modParamOpExcluded : modParamOpEqual);
    EXPECT_EQ(dialog.m_second.GetDoubleParam().op, c.secondEmpty ? modParamOpExcluded : modParamOpEqual);
    // The value is checked only for a group that was loaded. The first case expects the modelled
    // length, 0.003.
    if (!c.firstEmpty) {
      EXPECT_NEAR(dialog.m_first.GetValue(), 0.003, 1e-12);
    }
    if (!c.secondEmpty) {
      EXPECT_NEAR(dialog.m_second.GetValue(), 0.004, 1e-12);
    }
  }
  // Typing a length into an emptied group hands it over.
  cvUIModifyBreakCorner dialog;
  // The corner still holds the 0.004 round written by the second case, yet loading it as several
  // empties both groups. The typed 5 therefore comes back as 0.005 with the equal operator, while
  // the untouched first group stays excluded.
  dialog.LoadFeature(corner, true);
  ASSERT_EQ(Run(dialog, DialogScript(cvUIModifyBreakCorner::IDD)
                            .SetText(kSecondEdit, "5")
                            .Do([](CDialog& d) { d.GetDlgItem(IDOK)->UserFocus(); })
                            .Click(IDOK)),
            IDOK);
  EXPECT_EQ(dialog.m_second.GetDoubleParam().op, modParamOpEqual);
  EXPECT_NEAR(dialog.m_second.GetDoubleParam().value, 0.005, 1e-12);
  EXPECT_EQ(dialog.m_first.GetDoubleParam().op, modParamOpExcluded);
}

}  // namespace break_corner_dialog_test
}  // namespace halvory::test
