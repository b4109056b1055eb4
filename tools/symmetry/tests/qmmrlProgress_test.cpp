// Progress of a symmetry check: the check's phases and the body comparison's events as they
// move the shared progress window (six steps weighted 40, 5, 10, 15, 15, 15).
#include <string>

#include "bodydiff/BodyDiffOptions.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/Controls.h"
#include "tools/symmetry/qmmrlProgress.h"
#include "tools/symmetry/tests/SymmetryFixture.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {

namespace {

int Bar() {
  auto* bar = DYNAMIC_DOWNCAST(CProgressCtrl, qmMultiProgressIndicator::GetWindow()->GetDlgItem(qmMultiProgressDlg::IDC_PROGRESS_BAR));
  return bar ? bar->GetPos() : -1;
}

std::string Line(int id) {
  CString text;
  qmMultiProgressIndicator::GetWindow()->GetDlgItem(id)->GetWindowText(text);
  return text.str();
}

std::string Res(int id) {
  CResHandleScope scope;
  return LoadResString(id).str();
}

class ProgressTest : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    ASSERT_EQ(StartTool(), 0);
  }
  // The check's own window, as the part check opens it.
  void Open() {
    for (int i = 0; i < kCheckProgressSteps; ++i) m_weights[i] = kCheckProgressWeights[i];
    m_window = std::make_unique<qmMultiProgressIndicator>(kCheckProgressSteps, m_weights);
  }
  int m_weights[kCheckProgressSteps];
  std::unique_ptr<qmMultiProgressIndicator> m_window;
};

TEST_F(ProgressTest, CheckPhasesMoveTheBarThroughTheFirstAndLastSteps) {
  Open();
  struct Row {
    int stage, value;
    const char* text;
    int step, bar;  // bar -1: where the previous row left it
  };
  // Step 0 spans 0..40 of the bar, step 5 spans 85..100.
  const Row rows[] = {
      {0, 0, "Preparing", 0, 0},  {1, 0, "", 0, 8},      {1, 50, "", 0, -1},  {1, 100, "", 0, 16},
      {2, 0, "", 0, 24},          {2, 100, "", 0, 32},   {3, 0, "", 0, 34},   {3, 50, "", 0, 38},
      {3, 100, "", 0, 40},        {3, 70, "", 0, -1},    {4, 0, "Results", 5, 96}, {4, 100, "Results", 5, 100},
      {9, 0, "ignored", 5, -1},
  };
  int bar = -1;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "stage " << r.stage << " value " << r.value);
    EXPECT_TRUE(ReportCheckProgress(r.stage, r.value, r.text));
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow()->GetCurrentStep(), r.step);
    EXPECT_FALSE(qmMultiProgressIndicator::GetWindow()->IsSpinnerOn());
    if (r.bar >= 0) bar = r.bar;
    EXPECT_EQ(Bar(), bar);
  }
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_STAGE_TEXT1), "Results");
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT1), "");
}

TEST_F(ProgressTest, ComparisonEventsSetTotalsAndShowItemsInTheirSteps) {
  Open();
  const MILErrorModule& events = BodyDiffEventModule();
  struct Row {
    int local, count;
    int step, bar;  // bar -1: unchanged
    int line1, nested1;  // resource ids, 0: unchanged
    const char* nested2;
    int total;
  };
  // Steps start at 0, 40, 45, 55, 70, 85 of the bar.
  const Row rows[] = {
      {4, 0, 0, 0, 0, 0, nullptr, 0},            // a stage announced with no items
      {5, 3, 1, 40, 230, 236, "3 of 0", 0},      // an item without a total: the start of its step
      {0, 20, 4, 70, 0, 0, nullptr, 20},         // box-clash pairs: total, step 4 at 2 %
      {1, 11, 4, 77, 228, 227, "11 of 20", 20},  // (11 - 1) * 100 / 20 = 50 % of step 4
      {2, 9, 4, -1, 0, 0, nullptr, 9},
      {3, 9, 4, 83, 229, 227, "9 of 9", 9},      // (9 - 1) * 100 / 9 = 88 % of step 4
      {4, 8, 4, -1, 0, 0, nullptr, 8},
      {5, 1, 1, 40, 230, 236, "1 of 8", 8},
      {6, 0, 1, -1, 0, 0, nullptr, 8},
      {7, 4, 1, -1, 0, 0, nullptr, 4},
      {8, 4, 2, 52, 231, 236, "4 of 4", 4},      // 75 % of step 2
      {10, 8, 2, -1, 0, 0, nullptr, 8},
      {11, 8, 3, 68, 232, 227, "8 of 8", 8},     // 87 % of step 3
  };
  int bar = Bar();
  int step = qmMultiProgressIndicator::GetWindow()->GetCurrentStep();
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "event " << r.local << " count " << r.count);
    if (r.local == 4 && r.count == 0) {
      EXPECT_EQ(BodyDiffProgressCallback(events.Code(r.local), r.count), 1);
      EXPECT_EQ(qmMultiProgressIndicator::GetWindow()->GetCurrentStep(), step);
      continue;
    }
    EXPECT_EQ(BodyDiffProgressCallback(events.Code(r.local), r.count), 1);
    EXPECT_EQ(BodyDiffProgressTotal(), r.total);
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow()->GetCurrentStep(), r.step);
    if (r.bar >= 0) bar = r.bar;
    EXPECT_EQ(Bar(), bar);
    if (r.line1) {
      EXPECT_EQ(Line(qmMultiProgressDlg::IDC_STAGE_TEXT1), Res(r.line1));
      EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT1), Res(r.nested1));
      EXPECT_EQ(Line(qmMultiProgressDlg::IDC_NESTED_TEXT2), r.nested2);
    }
  }
}

TEST_F(ProgressTest, WithoutAWindowBothOpenOneAndCloseItAfterCancelBothStop) {
  EXPECT_TRUE(ReportCheckProgress(1, 0, ""));
  EXPECT_EQ(BodyDiffProgressCallback(BodyDiffEventModule().Code(1), 1), 1);
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);

  Open();
  EXPECT_TRUE(ReportCheckProgress(0, 0, "Before"));
  qmMultiProgressIndicator::GetWindow()->OnCancel();
  EXPECT_FALSE(ReportCheckProgress(4, 0, "After"));
  // A cancelled run leaves the window as it was.
  EXPECT_EQ(Line(qmMultiProgressDlg::IDC_STAGE_TEXT1), "Before");
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow()->GetCurrentStep(), 0);
  EXPECT_EQ(BodyDiffProgressCallback(BodyDiffEventModule().Code(1), 1), 0);
}

}  // namespace

}  // namespace halvory::test
