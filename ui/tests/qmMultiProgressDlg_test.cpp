/*
 * Drives the progress indicator as an analysis would and reads the result back from the controls
 * of its window. Indicators share one window and a nesting depth through static members: the
 * outermost one opens the window and closes it, and nested ones report into it. Reports also pump
 * the window's messages, which is how a Cancel gets through, and their answer tells the work
 * whether to go on. The fixture supplies an application with a dialog template and checks after
 * each test that depth, window and window count are back where they began.
 */
#include "ui/qmMultiProgressDlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "framework/CCvApp.h"
#include "framework/CvToolApp.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test {
namespace {

constexpr const char* kProgressTemplate = R"({
  "strings": {"500": "Reading faces"},
  "dialogs": {"313": {"caption": "Checking", "rect": [0, 0, 200, 80], "controls": [
    {"id": 381, "kind": "progress"},
    {"id": 383, "kind": "static"}, {"id": 385, "kind": "static"},
    {"id": 384, "kind": "static"}, {"id": 386, "kind": "static"},
    {"id": 387, "kind": "static"},
    {"id": 2, "kind": "button", "caption": "Cancel"}]}}})";

// The tool's application with nothing but its language resources.
class ProgressApp : public CCvApp {
 public:
  explicit ProgressApp(const std::string& json) {
    const std::string path = m_folder / "ToolCvResu.json";
    // The temporary stream is destroyed at the end of this statement, so the file is closed and
    // complete before the library is loaded from it.
    std::ofstream(path) << json;
    m_hResource = platform::LoadResourceLibrary(path);
  }
  // Progress windows need no document, so these three answer null.
  CCvModelDoc* CreateNewDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc*) const override { return nullptr; }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }

 private:
  TestFolder m_folder;
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before any indicator exists, so that TearDown can tell whether a test left a window
    // behind.
    m_windows = platform::LiveWindowCount();
    // The phase outlives the windows. Without the reset, the first spinner text would depend on
    // the tests that ran before.
    qmMultiProgressDlg::ResetSpinnerPhase();
    m_app = std::make_unique<ProgressApp>(kProgressTemplate);
    SetToolApp(m_app.get());
  }
  void TearDown() override {
    // The pointer is cleared first, so that it never refers to an application already destroyed.
    SetToolApp(nullptr);
    m_app.reset();
    // Indicators are locals of the test body and are gone by now, so a depth other than 0 means
    // that a level was not counted back.
    EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
    EXPECT_EQ(platform::LiveWindowCount(), m_windows) << "the progress window was not destroyed";
  }
  static CProgressCtrl* Bar() {
    // Needs an open window, since GetWindow() is used unchecked. The cast gives null if control
    // 381 is not a progress bar.
    return DYNAMIC_DOWNCAST(CProgressCtrl, qmMultiProgressIndicator::GetWindow()->GetDlgItem(381));
  }
  static std::string Line(int id) {
    CString text;
    qmMultiProgressIndicator::GetWindow()->GetDlgItem(id)->GetWindowText(text);
    return text.str();
  }

  std::unique_ptr<ProgressApp> m_app;
  std::size_t m_windows = 0;
};

// One step of an arithmetic case: the step to set (nothing: leave it) and the percentage to
// report, and where the bar must stand afterwards.
struct Report {
  std::optional<int> step;
  int percent;
  int bar;
};
// Empty weights stand for equal shares; otherwise there is one weight per step, and in these cases
// they add up to 100.
struct ArithmeticCase {
  const char* name;
  int steps;
  std::vector<int> weights;
  std::vector<Report> reports;
};

// With four equal steps each covers 25, so half of step 1 is 25 + 12.5, cut to 37. With weights
// 10, 60, 30 step 2 starts at 70. A percentage of -1 moves the bar to the start of the step unless
// it is already further: 70 stays in step 2, whose start is 50, and becomes 75 in step 3. With no
// step set, a positive percentage is the position itself, and zero or less moves the bar on by 10.
const ArithmeticCase kArithmetic[] = {
    {"equal shares, half of step 1", 4, {}, {{1, 50, 37}}},
    {"equal shares, ends of steps", 4, {}, {{0, 0, 0}, {0, 100, 25}, {3, 100, 100}}},
    {"weights, start of the last step", 3, {10, 60, 30}, {{2, 0, 70}, {2, 100, 100}}},
    {"weights, middle step", 3, {10, 60, 30}, {{1, 50, 40}, {0, 100, 10}}},
    {"step past the end uses equal shares", 3, {10, 60, 30}, {{3, 0, 100}}},
    {"minus one never moves back", 4, {}, {{2, 80, 70}, {2, -1, 70}, {3, -1, 75}}},
    {"minus one from the start of a step", 4, {}, {{1, -1, 25}}},
    {"no step: the percentage itself", 4, {}, {{std::nullopt, 30, 30}, {std::nullopt, 0, 40}}},
    {"no step: steps of the bar's own increment", 0, {}, {{std::nullopt, -5, 10}, {std::nullopt, 0, 20}}},
};

TEST_F(ProgressTest, TheBarFollowsStepsWeightsAndPercentages) {
  for (const ArithmeticCase& c : kArithmetic) {
    std::vector<int> weights = c.weights;
    // Each case has its own indicator, destroyed at the end of the pass, so the next case starts
    // with a new window and its bar at 0.
    qmMultiProgressIndicator progress(c.steps, weights.empty() ? nullptr : weights.data());
    ASSERT_NE(Bar(), nullptr) << c.name;
    EXPECT_EQ(Bar()->GetPos(), 0) << c.name;
    for (const Report& r : c.reports) {
      if (r.step) progress.SetStep(*r.step);
      EXPECT_TRUE(progress.SetProgress(r.percent)) << c.name;
      EXPECT_EQ(Bar()->GetPos(), r.bar) << c.name << ", percent " << r.percent;
    }
  }
}

TEST_F(ProgressTest, TheSpinnerTurnsOncePerReportAndKeepsItsPhaseAcrossWindows) {
  // The cycle has four texts. The first window shows entries 0 to 3 and the second goes on at
  // entry 4; the report made with the spinner off must not use one up.
  const std::vector<std::string> expected = {"---", "\\", "|", "/", "---", "\\"};
  {
    qmMultiProgressIndicator progress(1);
    // The answer is the previous state: false here, and true when it is switched off below.
    EXPECT_FALSE(progress.EnableSpinner(true));
    for (size_t i = 0; i < 4; ++i) {
      progress.SetProgress(10);
      EXPECT_EQ(Line(387), expected[i]) << i;
    }
    EXPECT_TRUE(progress.EnableSpinner(false));
    EXPECT_EQ(Line(387), "");
    progress.SetProgress(20);
    EXPECT_EQ(Line(387), "") << "a spinner switched off stays still";
  }
  qmMultiProgressIndicator again(1);
  again.EnableSpinner(true);
  for (size_t i = 4; i < expected.size(); ++i) {
    again.SetMessages(0, "a", "b");  // messages do not turn it
    again.SetProgress(0);
    EXPECT_EQ(Line(387), expected[i]) << i;
  }
}

TEST_F(ProgressTest, MessagesGoToTheLinesOfTheirLevel) {
  qmMultiProgressIndicator progress(2);
  progress.SetTitle("Geometry check");
  EXPECT_EQ(progress.GetTitle(), "Geometry check");
  EXPECT_TRUE(progress.SetMessages(1, "Faces", "12 of 40"));
  // The unsigned argument selects the overload that takes a string id; 500 is looked up in the
  // library's strings.
  EXPECT_TRUE(progress.SetMessages(2, 500u, "face 12"));
  EXPECT_EQ(Line(383), "Faces");
  EXPECT_EQ(Line(385), "12 of 40");
  EXPECT_EQ(Line(384), "Reading faces");
  EXPECT_EQ(Line(386), "face 12");
  EXPECT_TRUE(progress.SetMessages(3, 0u, "x"));
  EXPECT_EQ(Line(384), "") << "no string id gives an empty first line";
}

// The analysis of the tests: reports step after step until told to stop; answers how many
// reports answered true.
int RunAnalysis(qmMultiProgressIndicator& progress, int reports, const std::function<void(int)>& between) {
  int done = 0;
  for (int i = 0; i < reports; ++i) {
    progress.SetStep(0);
    // Integer arithmetic: report 3 of 10 gives 30 percent. A refused report ends the loop before
    // it is counted and before the callback runs.
    if (!progress.SetProgress(100 * i / reports)) break;
    ++done;
    between(i);
  }
  return done;
}

TEST_F(ProgressTest, CancelFromTheUserStopsTheWorkAtTheNextReport) {
  platform::ScriptedUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  agent.ExpectDialog(platform::DialogScript(313).Click(IDCANCEL));
  qmMultiProgressIndicator progress(1);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  int done = RunAnalysis(progress, 10, [&](int i) {
    // The script is played on the window that is already open, between two reports, without a
    // modal call of its own.
    if (i == 3) platform::CurrentUserAgent().RunDialog(*window);  // the user presses Cancel
  });
  // Reports 0 to 3 answer true and the click follows report 3, so report 4 is the first one
  // refused.
  EXPECT_EQ(done, 4);
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), window) << "Cancel does not close the window";
  EXPECT_FALSE(progress.CanContinue());
  EXPECT_FALSE(progress.SetMessages(0, "a", "b"));
}

TEST_F(ProgressTest, ACancelQueuedDuringAReportShowsAtTheNextOne) {
  qmMultiProgressIndicator progress(1);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  // The posted command carries the button's handle, as a real click does, so the button must
  // exist.
  CWnd* cancel = window->GetDlgItem(IDCANCEL);
  ASSERT_NE(cancel, nullptr);
  // The click waits in the queue until the report pumps it.
  ::PostMessage(window->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                LPARAM(cancel->GetSafeHwnd()));
  EXPECT_TRUE(progress.SetProgress(10)) << "the report that handles the click still answers true";
  EXPECT_FALSE(progress.SetProgress(20));
  EXPECT_FALSE(progress.CanContinue());
}

TEST_F(ProgressTest, TheApplicationExitCommandNeverReachesTheWindow) {
  qmMultiProgressIndicator progress(1);
  HWND window = qmMultiProgressIndicator::GetWindow()->GetSafeHwnd();
  // Closing the window is its Cancel; one carrying the exit command is dropped.
  ::PostMessage(window, WM_CLOSE, 57665, 0);
  EXPECT_TRUE(progress.CanContinue());
  // A Cancel shows one call after the one that handles it, so a single true would prove nothing.
  // The second true shows that the message was dropped. The plain close below gives true and then
  // false.
  EXPECT_TRUE(progress.CanContinue());
  ::PostMessage(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(progress.CanContinue());
  EXPECT_FALSE(progress.CanContinue());
  EXPECT_NE(qmMultiProgressIndicator::GetWindow(), nullptr);
}

TEST_F(ProgressTest, MessagesForOtherWindowsStayQueued) {
  CWnd other;
  ASSERT_TRUE(other.Create(nullptr, "other", 0, CRect(0, 0, 10, 10), nullptr, 0));
  ::PostMessage(other.GetSafeHwnd(), WM_NULL, 0, 0);
  {
    qmMultiProgressIndicator progress(1);
    EXPECT_TRUE(progress.SetProgress(50));
  }
  // The report pumped while this message was waiting. Exactly one message left means that it
  // neither handled nor lost it.
  EXPECT_EQ(platform::PumpMessages(), 1) << "the other window's message was left for its owner";
  other.DestroyWindow();
}

TEST_F(ProgressTest, OnlyTheOutermostIndicatorOwnsTheWindow) {
  qmMultiProgressIndicator outer(2);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsWindowVisible());
  {
    qmMultiProgressIndicator inner(5);
    EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 2);
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), window);
    EXPECT_EQ(window->GetStepCount(), 2) << "a nested indicator only counts";
    // The nested indicator's step goes to the shared window, so the outer one's current step is 1
    // afterwards, while its step count stays 2.
    inner.SetStep(1);
  }
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), window);
  EXPECT_EQ(window->GetCurrentStep(), 1);
}

TEST_F(ProgressTest, TheWindowOpensCentredOnTheMainWindowWhichStaysUsable) {
  std::optional<CWinApp> own;
  // An application object is made just when the process has none. It is declared before everything
  // that uses it, so it lives until the end of the test.
  if (!AfxGetApp()) own.emplace("ProgressTest");
  CWinApp* app = AfxGetApp();
  CWnd* previousMain = app->m_pMainWnd;
  CWnd main;
  // Odd sizes: the halves of the centre are taken in floating point, then truncated.
  ASSERT_TRUE(main.Create(nullptr, "host", 0, CRect(10, 20, 311, 221), nullptr, 0));
  // Disabled on purpose, so that the check below proves that opening the progress window enabled
  // it.
  main.EnableWindow(FALSE);
  app->m_pMainWnd = &main;
  {
    qmMultiProgressIndicator progress(1);
    qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_EQ(CWnd::GetFocus(), &main);
    EXPECT_TRUE(window->IsWindowVisible());
    CRect rect;
    window->GetWindowRect(&rect);
    // The host's centre is (10 + 311) / 2 = 160.5 across and (20 + 221) / 2 = 120.5 down. For a
    // window 200 wide the left edge would be 60.5, cut to 60.
    EXPECT_EQ(rect.left, int(160.5 - rect.Width() / 2.0));
    EXPECT_EQ(rect.top, int(120.5 - rect.Height() / 2.0));
    EXPECT_GT(rect.Width(), 0);
    EXPECT_GT(rect.Height(), 0);
  }
  // The application may outlast this test, so it must not keep a pointer to the local window.
  app->m_pMainWnd = previousMain;
  main.DestroyWindow();
}

TEST_F(ProgressTest, WithoutAWindowReportsAnswerFalseAndCanContinueTrue) {
  qmMultiProgressIndicator progress(2);
  // The window disappears while its indicator is still alive, and the shared pointer must become
  // null at once. Reports then answer false, but CanContinue() stays true because nobody has
  // cancelled.
  qmMultiProgressIndicator::GetWindow()->DestroyWindow();  // gone with its owner
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
  EXPECT_FALSE(progress.SetProgress(10));
  EXPECT_FALSE(progress.SetMessages(0, "a", "b"));
  EXPECT_FALSE(progress.SetMessages(0, 500u, "b"));
  EXPECT_FALSE(progress.EnableSpinner(true));
  EXPECT_TRUE(progress.CanContinue());
  EXPECT_EQ(progress.GetTitle(), "");
  // There is no result to check; the call just has to cope with the missing window.
  progress.SetStep(1);
}

TEST_F(ProgressTest, AMissingTemplateLeavesTheAnalysisRunning) {
  // This application's library has no dialog 313, so the window object is made but no window can
  // be created for it. Unlike after a destroyed window, reports still answer true.
  ProgressApp bare("{}");
  SetToolApp(&bare);
  {
    qmMultiProgressIndicator progress(3);
    EXPECT_NE(qmMultiProgressIndicator::GetWindow(), nullptr);
    EXPECT_TRUE(progress.SetProgress(10)) << "a window object without its window still reports";
    EXPECT_TRUE(progress.CanContinue());
    EXPECT_EQ(progress.GetTitle(), "");
  }
  // The local application is destroyed before TearDown runs, so the pointer has to move back to
  // the fixture's one here.
  SetToolApp(m_app.get());
}


TEST_F(ProgressTest, WhileTheWindowIsSwitchedOffIndicatorsOnlyCountLevels) {
  // The switch is static and outlasts the indicators. It has to be turned on again below, or the
  // tests that follow would get no window.
  qmMultiProgressIndicator::EnableWindow(false);
  {
    qmMultiProgressIndicator outer(4);
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr) << "no window while the switch is off";
    {
      qmMultiProgressIndicator inner(2);
      EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 2);
    }
    // With no window there is nobody to cancel, so the work may go on although SetProgress answers
    // false.
    EXPECT_TRUE(outer.CanContinue());
    EXPECT_FALSE(outer.SetProgress(40));
  }
  EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
  qmMultiProgressIndicator::EnableWindow(true);
  EXPECT_TRUE(qmMultiProgressIndicator::IsWindowEnabled());
  qmMultiProgressIndicator again(1);
  EXPECT_NE(qmMultiProgressIndicator::GetWindow(), nullptr) << "switched on again, the next run has its window";
}

}  // namespace
}  // namespace halvory::test
