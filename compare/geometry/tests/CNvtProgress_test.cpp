// The geometry comparison's progress on the shared progress window: the step weights by the
// settings, the stages, the item counter and the engine's callback, and what a cancel does.
#include "compare/geometry/CNvtProgress.h"

#include <array>
#include <memory>

#include "bodydiff/BodyDiffOptions.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/mfc/Controls.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

using Weights = std::array<int, 7>;

// Each test starts from zeroed counts, an enabled window and a started tool. A test that opens the
// window holds it in a local unique_ptr, so it is closed when the test body ends, before TearDown
// looks at the depth and the window pointer.
class NvtProgressTest : public NuvantaTest {
 protected:
  void SetUp() override {
    NuvantaTest::SetUp();
    // The item count and the announced total are read through free functions and outlive a test,
    // so they are cleared on both sides of it. Expectations such as "5 of 0" depend on this.
    ResetProgressCounts();
    qmMultiProgressIndicator::EnableWindow(true);
    ASSERT_TRUE(StartTool());
  }
  void TearDown() override {
    // A level left open by a reporter would show here as a depth above 0.
    EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
    ResetProgressCounts();
    NuvantaTest::TearDown();
  }
  // The outermost level, made as the comparison makes it: with the tool's resources.
  static std::unique_ptr<qmMultiProgressIndicator> OpenWindow() {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    // The same weights as the comparison gets with both switches on. They add up to 100, so a
    // position on the bar reads as a percentage of the whole run. Position repeats them and must
    // change with them.
    static int weights[7] = {10, 5, 5, 10, 15, 25, 30};
    return std::make_unique<qmMultiProgressIndicator>(7, weights);
  }
  static qmMultiProgressDlg* Window() { return qmMultiProgressIndicator::GetWindow(); }
  static int Bar() {
    auto* bar = DYNAMIC_DOWNCAST(CProgressCtrl, Window()->GetDlgItem(qmMultiProgressDlg::IDC_PROGRESS_BAR));
    // No valid position is -1, so a control of another class fails the comparison instead of being
    // dereferenced.
    return bar ? bar->GetPos() : -1;
  }
  static std::string Line(int id) {
    CString text;
    Window()->GetDlgItem(id)->GetWindowText(text);
    return text.str();
  }
  // A string of the tool's language file.
  static std::string Text(int id) {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    return LoadResString(id).str();
  }
  // Where the window of OpenWindow puts percent of a step.
  static int Position(int step, int percent) {
    // The weights of the earlier steps are added up, then the share of the current one, and the
    // fraction is cut off. Position(6, 29) is 70 + 30 * 29 / 100 = 78.7, which gives 78.
    const Weights w{10, 5, 5, 10, 15, 25, 30};
    double start = 0;
    for (int i = 0; i < step; ++i) start += w[size_t(i)];
    return int(start + w[size_t(step)] * percent / 100.0);
  }
  void SetSwitches(int faces, int volume) {
    m_pTheApp->GetAppSettings()->SetValue(kNvtDoFaceDiff, faces);
    m_pTheApp->GetAppSettings()->SetValue(kNvtDoVolumeDiff, volume);
  }
};

// With a comparison switched off, its steps shrink to 1 and the others grow, so the sum stays 100:
// 15+7+7+14+21+35+1 for faces alone, 23+5*1+72 for volume alone.
TEST_F(NvtProgressTest, WeightsFollowTheComparisonsSwitchedOn) {
  struct Case {
    int faces, volume;
    Weights expected;
  } cases[] = {
      {1, 1, {10, 5, 5, 10, 15, 25, 30}},
      {1, 0, {15, 7, 7, 14, 21, 35, 1}},
      {0, 1, {23, 1, 1, 1, 1, 1, 72}},
      {0, 0, {-1, -2, -3, -4, -5, -6, -7}},
  };
  for (const Case& c : cases) {
    SetSwitches(c.faces, c.volume);
    // Negative marks show which steps were written. With both switches off the array must come
    // back exactly as it went in.
    qmnvtProgressWeights weights = {{-1, -2, -3, -4, -5, -6, -7}};
    SetupProgressWeights(weights);
    Weights got;
    std::copy(weights.step, weights.step + 7, got.begin());
    EXPECT_EQ(got, c.expected) << c.faces << c.volume;
    int sum = 0;
    for (int w : got) sum += w;
    // With both switches off the marks are still there and add up to -28, so the sum says nothing.
    if (c.faces || c.volume) {
      EXPECT_EQ(sum, 100);
    }
  }
}

// Stages 0, 3, 4 and 5 share step 0. Stage 3 covers 35 to 65 percent of it and stage 4 covers 70
// to 100, but at 50 percent stage 3 leaves the bar alone. Stage 6 has step 6 to itself, and its
// nested text changes at 30 and at 60 percent. Stages -1 and 2 change nothing, yet still answer
// true.
TEST_F(NvtProgressTest, StagesSetStepLinesAndBar) {
  struct Case {
    int stage, percent;
    int step;         // -1: unchanged
    int first;        // string of the first level's line, 0: unchanged
    int nested;       // string of the nested line, 0: unchanged
    int bar;          // position, -1: unchanged
  } cases[] = {
      {0, 0, 0, 199, 0, Position(0, 2)},
      {3, 0, 0, 193, 0, Position(0, 35)},
      {3, 50, 0, 193, 0, -1},
      {3, 100, 0, 193, 0, Position(0, 65)},
      {4, 0, 0, 194, 0, Position(0, 70)},
      {4, 100, 0, 194, 0, Position(0, 100)},
      {5, 0, 0, 199, 0, -1},
      {6, 0, 6, 195, 196, Position(6, 0)},
      {6, 29, 6, 195, 196, Position(6, 29)},
      {6, 30, 6, 195, 197, Position(6, 30)},
      {6, 59, 6, 195, 197, Position(6, 59)},
      {6, 60, 6, 195, 198, Position(6, 60)},
      {6, 100, 6, 195, 198, Position(6, 100)},
      {-1, 40, -1, 0, 0, -1},
      {2, 40, -1, 0, 0, -1},
  };
  SetSwitches(1, 1);
  const auto outer = OpenWindow();
  ASSERT_NE(Window(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " at " << c.percent);
    // A known state before the stage, so that "unchanged" is seen.
    Window()->SetStep(3);
    Window()->SetMessages(1, "before", "second");
    Window()->SetMessages(2, "nested before", "nested second");
    // Half of step 3 is position 25. The expected positions lie at 10 or below, or at 70 or above,
    // so a moved bar cannot be mistaken for an unchanged one.
    Window()->SetProgress(50);
    const int barBefore = Bar();
    EXPECT_TRUE(ReportStage(c.stage, c.percent));
    EXPECT_EQ(Window()->GetCurrentStep(), c.step < 0 ? 3 : c.step);
    EXPECT_EQ(Line(qmMultiProgressDlg::IDC_STAGE_TEXT1), c.first ? Text(c.first) : "before");
    // Writing the first line also clears the second, so no text of the previous stage stays beside
    // the new one.
    EXPECT_EQ(Line(qmMultiProgressDlg::IDC_STAGE_TEXT2), c.first ? "" : "second");
    // Read after the call has closed its nested level: the text stays on the window.
    EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT1), c.nested ? Text(c.nested) : "nested before");
    EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT2), c.nested ? "" : "nested second");
    EXPECT_EQ(Bar(), c.bar < 0 ? barBefore : c.bar);
    EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 1) << "the nested level closes with the call";
  }
}

TEST_F(NvtProgressTest, ItemsAreCountedAndAZeroTotalLeavesTheBar) {
  const auto outer = OpenWindow();
  // Step 6 runs from 70 to 100, so two items of four put the bar at 85.
  Window()->SetStep(6);
  ASSERT_TRUE(ReportItem(qmnvtItemStart, 4));
  EXPECT_EQ(GetProgressItemCount(), 0);
  ASSERT_TRUE(ReportItem(qmnvtItemDone, 4));
  ASSERT_TRUE(ReportItem(qmnvtItemDone, 4));
  EXPECT_EQ(GetProgressItemCount(), 2);
  EXPECT_EQ(Bar(), Position(6, 50));
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT1), Text(2839));
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT2), "2 of 4");
  // The item is still counted and shown; only the percentage, which would divide by zero, is left
  // out.
  ASSERT_TRUE(ReportItem(qmnvtItemDone, 0));
  EXPECT_EQ(GetProgressItemCount(), 3);
  EXPECT_EQ(Bar(), Position(6, 50)) << "a zero total leaves the bar";
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT2), "3 of 0");
  EXPECT_TRUE(ReportItem(7, 4));
  EXPECT_EQ(GetProgressItemCount(), 3) << "other events only answer";
  // A new start sets the count back to 0 and the bar to the beginning of the step, 70.
  ASSERT_TRUE(ReportItem(qmnvtItemStart, 4));
  EXPECT_EQ(GetProgressItemCount(), 0);
  EXPECT_EQ(Bar(), Position(6, 0));
}

TEST_F(NvtProgressTest, EngineEventsShowTheirStage) {
  const auto outer = OpenWindow();
  // Before any total the bar stands at 0.
  EXPECT_EQ(BodyDiffProgress(BDIFF_BOX_CLASHING_STAGE1_CALLBACK, 5), 1);
  EXPECT_EQ(Window()->GetCurrentStep(), 1);
  // The 0 is within the step: step 1 begins at position 10.
  EXPECT_EQ(Bar(), Position(1, 0));
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT2), "5 of 0");

  struct Case {
    int code, value;
    // The total carries over from row to row, so the order of the rows matters: "5 of 8" uses the
    // 8 announced just before it. The bar counts finished items, one less than the value: 10 of 10
    // stands at 90 percent, 5 of 8 at 50.
    int total;  // the announced total afterwards
    int step, first, nested;
    int bar;
  } cases[] = {
      {BDIFF_NUM_BOX_CLASHING_STAGE1_CALLBACKS, 40, 40, -1, 0, 0, -1},
      {BDIFF_BOX_CLASHING_STAGE1_CALLBACK, 11, 40, 1, 230, 236, Position(1, 25)},
      {BDIFF_NUM_BOX_CLASHING_STAGE2_CALLBACKS, 20, 20, -1, 0, 0, -1},
      {BDIFF_BOX_CLASHING_STAGE2_CALLBACK, 11, 20, 2, 231, 236, Position(2, 50)},
      {BDIFF_NUM_BOX_CLASHING_STAGE3_CALLBACKS, 10, 10, -1, 0, 0, -1},
      {BDIFF_BOX_CLASHING_STAGE3_CALLBACK, 10, 10, 3, 232, 227, Position(3, 90)},
      {BDIFF_NUM_BOX_CLASHING_FACE_PAIRS, 8, 8, 4, 0, 0, Position(4, 2)},
      {BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_GEOMETRY_COMPARISON, 5, 8, 4, 228, 227, Position(4, 50)},
      {BDIFF_NUM_GEOMETRY_MATCHING_FACE_PAIRS, 4, 4, -1, 0, 0, -1},
      {BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE, 4, 4, 5, 229, 227, Position(5, 75)},
      {BDIFF_BOX_CLASHING_STAGE1_OVER, 3, 4, -1, 0, 0, -1},
      {BDIFF_BOX_CLASHING_STAGE3_OVER, 3, 4, -1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    Window()->SetStep(6);
    Window()->SetMessages(1, "before", "second");
    Window()->SetMessages(2, "nested before", "nested second");
    // Ten percent of step 6 is position 73, which none of the rows expects, so a bar that should
    // have moved is noticed.
    Window()->SetProgress(10);
    const int barBefore = Bar();
    EXPECT_EQ(BodyDiffProgress(c.code, c.value), 1);
    EXPECT_EQ(GetProgressLibraryTotal(), c.total);
    EXPECT_EQ(Window()->GetCurrentStep(), c.step < 0 ? 6 : c.step);
    EXPECT_EQ(Line(qmMultiProgressDlg::IDC_STAGE_TEXT1), c.first ? Text(c.first) : "before");
    EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT1), c.nested ? Text(c.nested) : "nested before");
    if (c.nested) {
      EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT2),
                  std::to_string(c.value) + " of " + std::to_string(c.total));
    }
    EXPECT_EQ(Bar(), c.bar < 0 ? barBefore : c.bar);
  }
}

TEST_F(NvtProgressTest, AfterACancelEveryReporterAnswersFalseAndChangesNothing) {
  const auto outer = OpenWindow();
  // The count becomes 1 and the total 9, so a reporter that still worked after the cancel would
  // visibly change them: a start would clear the count, and the stage 1 announcement would replace
  // 9 by 50.
  ASSERT_TRUE(ReportItem(qmnvtItemStart, 4));
  ASSERT_TRUE(ReportItem(qmnvtItemDone, 4));
  EXPECT_EQ(BodyDiffProgress(BDIFF_NUM_BOX_CLASHING_FACE_PAIRS, 9), 1);
  Window()->SetStep(2);
  Window()->SetMessages(1, "before", "second");
  Window()->SetProgress(40);
  const int bar = Bar();
  Window()->OnCancel();
  EXPECT_FALSE(ReportStage(6, 60));
  EXPECT_FALSE(ReportStage(0, 0));
  // An unknown stage answers true while the comparison runs, so the cancel is checked before the
  // stage is looked at.
  EXPECT_FALSE(ReportStage(-1, 0));
  EXPECT_FALSE(ReportItem(qmnvtItemDone, 4));
  EXPECT_FALSE(ReportItem(qmnvtItemStart, 4));
  // The callback answers the engine with an int: 1 to go on, 0 to stop.
  EXPECT_EQ(BodyDiffProgress(BDIFF_NUM_BOX_CLASHING_STAGE1_CALLBACKS, 50), 0);
  EXPECT_EQ(BodyDiffProgress(BDIFF_BOX_CLASHING_STAGE1_CALLBACK, 3), 0);
  EXPECT_EQ(GetProgressItemCount(), 1);
  EXPECT_EQ(GetProgressLibraryTotal(), 9);
  EXPECT_EQ(Window()->GetCurrentStep(), 2);
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_STAGE_TEXT1), "before");
  EXPECT_EQ(Bar(), bar);
  // The engine stops on the callback's answer.
  BodyDiffSetProgressCallback(&BodyDiffProgress);
  EXPECT_FALSE(BodyDiffReportProgress(BDIFF_BOX_CLASHING_STAGE2_CALLBACK, 1));
  // The registration is global to the engine and would otherwise reach into later tests.
  BodyDiffSetProgressCallback(nullptr);
}

// A missing window must not look like a cancel. The counts are kept all the same: one item done
// and a total of 3.
TEST_F(NvtProgressTest, WithoutAWindowEveryReporterGoesOn) {
  qmMultiProgressIndicator::EnableWindow(false);
  EXPECT_TRUE(ReportStage(6, 30));
  EXPECT_TRUE(ReportItem(qmnvtItemDone, 2));
  EXPECT_EQ(BodyDiffProgress(BDIFF_NUM_BOX_CLASHING_FACE_PAIRS, 3), 1);
  EXPECT_EQ(GetProgressItemCount(), 1);
  EXPECT_EQ(GetProgressLibraryTotal(), 3);
  // The switch is static and outlasts this test, so it is put back for whatever runs next.
  qmMultiProgressIndicator::EnableWindow(true);
}

}  // namespace
}  // namespace halvory::test
