// The status and progress reporter: every code in the phases a run goes through, shown on a
// status line and a progress bar of their own, and the language file's count texts filled in
// their one integer field only.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "featurefind/qmrvnApp.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featurefind/windows/ReportStatus.h"
#include "platform/mfc/Controls.h"

namespace halvory::test {
namespace status_test {

namespace fs = std::filesystem;

// A step text as the reporter makes it: %1 and %2 replaced by the two numbers.
std::string Step(int id, int processed, int total) {
  std::string text = RavintaString(id);
  // Each mark is replaced at its first place only, and a text without the mark passes through
  // unchanged. A text of "%1 of %2" with 2 and 4 becomes "2 of 4".
  for (auto [mark, value] : {std::pair{"%1", processed}, std::pair{"%2", total}}) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  }
  return text;
}

// A count text: the string's %d filled.
std::string Count(int id, int n) {
  std::string text = RavintaString(id);
  // Fills the first %d and leaves the rest of the text alone. It does not fold %% into %, so a
  // text with %% needs its expected value written out, as the last test does.
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

// RvnStatus() is one state for the whole process, so each test attaches its own controls to it and
// TearDown clears it again.
class StatusTest : public RavintaTest {
 protected:
  void SetUp() override {
    RavintaTest::SetUp();
    // The panel must be visible itself: IsWindowVisible answers FALSE for a child whose parent is
    // hidden, and the checks of the shown bar would then fail.
    ASSERT_TRUE(m_panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    ASSERT_TRUE(m_bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 10), &m_panel, 1));
    // With the range 0 to 100 the bar's position is the percent itself, capped at 100.
    m_bar.SetRange(0, 100);
    ASSERT_TRUE(m_line.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 20, 200, 30), &m_panel, 2));
    RvnStatus() = RvnStatusState{};
    RvnStatus().progressBar = &m_bar;
    RvnStatus().statusLine = &m_line;
  }
  void TearDown() override {
    // Cleared before the panel goes, so that the state does not keep pointers to controls whose
    // windows are destroyed.
    RvnStatus() = RvnStatusState{};
    m_panel.DestroyWindow();
    RavintaTest::TearDown();
  }
  // Reads the text back from the control, so that a case can tell what was shown from what the
  // state holds.
  std::string Line() {
    CString text;
    m_line.GetWindowText(text);
    return text.str();
  }

  CWnd m_panel;
  CProgressCtrl m_bar;
  CStatic m_line;
};

// In the table 3 sets the total, 5 counts a step, 6 counts a found feature and 7 ends the phase.
// "find ends" traced: total 4, one step gives 25 percent, two 6s make found 2, then 7 writes the
// text with 2 and raises found to 3. It also hides the bar and sets it to 0, while the percent
// stays 25.
TEST_F(StatusTest, EveryCodeInEveryPhase) {
  ASSERT_TRUE(StartApp());
  const std::string steps2of4 = Step(2839, 2, 4);
  struct Case {
    const char* what;
    // Code and number of each call, in order.
    std::vector<std::pair<int, int>> calls;
    int phase;
    std::string text;  // the state's text
    std::string line;  // what the status line shows
    int found, processed, total, percent;
    bool barShown;
    int barPos;
  } const cases[] = {
      {"find starts", {{0, -1}}, 0, RavintaString(2835), RavintaString(2835), 0, 0, 0, 0, true, 0},
      {"find steps", {{0, -1}, {3, 4}, {5, 0}, {5, 0}}, 0, steps2of4, steps2of4, 0, 2, 4, 50, true, 50},
      {"find ends: the count, then one more",
       {{0, -1}, {3, 4}, {5, 0}, {6, 0}, {6, 0}, {7, -1}}, -1, Count(2842, 2), Count(2842, 2), 3, 1, 4, 25, false, 0},
      {"replace", {{1, -1}, {3, 3}, {5, 0}}, 1, Step(2840, 1, 3), Step(2840, 1, 3), 0, 1, 3, 33, true, 33},
      {"replace ends", {{1, -1}, {6, 0}, {7, 0}}, -1, Count(2843, 1), Count(2843, 1), 2, 0, 0, 0, false, 0},
      {"suppress", {{2, -1}, {3, 2}, {5, 0}}, 2, Step(2841, 1, 2), Step(2841, 1, 2), 0, 1, 2, 50, true, 50},
      {"suppress ends", {{2, -1}, {6, 0}, {7, 0}}, -1, Count(2844, 1), Count(2844, 1), 2, 0, 0, 0, false, 0},
      {"unsuppress", {{9, -1}, {3, 5}, {5, 0}}, 3, Step(2862, 1, 5), Step(2862, 1, 5), 0, 1, 5, 20, true, 20},
      {"unsuppress ends", {{9, -1}, {6, 0}, {7, 0}}, -1, Count(2863, 1), Count(2863, 1), 2, 0, 0, 0, false, 0},
      {"preparation keeps its text", {{10, 0}, {3, 4}, {5, 0}}, 4, RavintaString(2988), RavintaString(2988), 0, 1, 4,
       25, true, 25},
      {"preparation ends with no text", {{10, 0}, {7, 0}}, -1, "", "", 0, 0, 0, 0, false, 0},
      {"silent: 5 moves the bar, the line keeps the text before",
       {{0, -1}, {11, 0}, {3, 4}, {5, 0}}, 5, RavintaString(2835), RavintaString(2835), 0, 1, 4, 25, true, 25},
      {"silent then 7 empties the text", {{0, -1}, {11, 0}, {7, 0}}, -1, "", "", 0, 0, 0, 0, false, 0},
      {"components", {{12, 0}, {3, 2}, {5, 0}}, 6, Step(3044, 1, 2), Step(3044, 1, 2), 0, 1, 2, 50, true, 50},
      {"components end as a find", {{12, 0}, {6, 0}, {7, 0}}, -1, Count(2842, 1), Count(2842, 1), 2, 0, 0, 0, false, 0},
      {"4 shows the number", {{0, -1}, {4, 7}}, 0, Count(2838, 7), Count(2838, 7), 0, 0, 0, 0, true, 0},
      {"8 shows the count, then one more", {{0, -1}, {6, 0}, {8, 0}}, 0, Count(2845, 1), Count(2845, 1), 2, 0, 0, 0,
       true, 0},
      {"13 in a find: the step text replaces 111", {{0, -1}, {3, 2}, {13, 0}}, 0, Step(2839, 1, 2), Step(2839, 1, 2), 0,
       1, 2, 50, true, 50},
      {"13 in a preparation keeps 111", {{10, 0}, {13, 0}}, 4, RavintaString(111), RavintaString(111), 0, 1, 0, 0, true,
       0},
      {"a second 7 formats nothing", {{0, -1}, {6, 0}, {7, 0}, {7, 0}}, -1, "", "", 2, 0, 0, 0, false, 0},
      {"an unknown code changes nothing", {{0, -1}, {3, 4}, {5, 0}, {99, 3}}, 0, Step(2839, 1, 4), Step(2839, 1, 4), 0,
       1, 4, 25, true, 25},
      {"more steps than the total", {{0, -1}, {3, 2}, {5, 0}, {5, 0}, {5, 0}}, 0, Step(2839, 3, 2), Step(2839, 3, 2),
       0, 3, 2, 150, true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the phase and the two texts are reset here. The counters carry over from the case
    // before, so the zeros expected in the next case depend on its first code clearing them.
    RvnStatus().phase = kRvnPhaseFinished;
    RvnStatus().text = CString();
    m_line.SetWindowText("");
    // The answer is 1 for each code in the table, the unknown 99 included.
    for (auto [code, number] : c.calls) EXPECT_EQ(ReportStatus(code, number), 1);
    const RvnStatusState& s = RvnStatus();
    EXPECT_EQ(s.phase, c.phase);
    EXPECT_EQ(s.text.str(), c.text);
    EXPECT_EQ(Line(), c.line);
    EXPECT_EQ(s.found, c.found);
    EXPECT_EQ(s.processed, c.processed);
    EXPECT_EQ(s.total, c.total);
    // The percent and the bar are checked apart because they may differ: 3 steps of 2 give 150
    // percent on a bar that stops at 100.
    EXPECT_EQ(s.percent, c.percent);
    EXPECT_EQ(m_bar.IsWindowVisible() != FALSE, c.barShown);
    EXPECT_EQ(m_bar.GetPos(), c.barPos);
  }
}

TEST_F(StatusTest, ThePercentIsTruncatedFromSinglePrecision) {
  ASSERT_TRUE(StartApp());
  struct Case {
    // The float nearest to 0.29 lies just below it, so a hundred times it truncates to 28 where
    // exact arithmetic gives 29; 57 of 100 gives 56 in the same way. 2 of 3 gives 66, not a
    // rounded 67, and a total of 0 leaves the percent at 0.
    int processed, total, percent;
  } const cases[] = {{29, 100, 28}, {1, 3, 33}, {2, 3, 66}, {57, 100, 56}, {100, 100, 100}, {7, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.processed << "/" << c.total);
    // Starting a new find clears the steps of the case before, otherwise 1 of 3 would begin at 29.
    ReportStatus(0, -1);
    ReportStatus(3, c.total);
    for (int i = 0; i < c.processed; ++i) ReportStatus(5, 0);
    EXPECT_EQ(RvnStatus().percent, c.percent);
  }
}

TEST_F(StatusTest, WithoutControlsOnlyTheStateChanges) {
  ASSERT_TRUE(StartApp());
  RvnStatus().progressBar = nullptr;
  RvnStatus().statusLine = nullptr;
  // The control still exists but is no longer attached, so this text surviving shows that the
  // reporter did not reach it.
  m_line.SetWindowText("before");
  ReportStatus(0, -1);
  ReportStatus(3, 2);
  ReportStatus(5, 0);
  // A found feature raises the count without touching the text, which remains the step text until
  // 7 writes the count.
  ReportStatus(6, 0);
  EXPECT_EQ(RvnStatus().text.str(), Step(2839, 1, 2));
  EXPECT_EQ(RvnStatus().found, 1);
  EXPECT_EQ(Line(), "before");
  ReportStatus(7, 0);
  EXPECT_EQ(RvnStatus().text.str(), Count(2842, 1));
}

TEST_F(StatusTest, CountTextsFillOnlyTheirIntegerField) {
  // A language file whose count texts hold further conversions: none of them is read.
  const fs::path file = fs::path(InstallFolder()) / "lang" / "english" / "RavintaCvResu.json";
  nlohmann::json resources = nlohmann::json::parse(std::ifstream(file));
  // Handed to a printf-style call as they are, %s and %n would read arguments that were never
  // passed, and %n would write through one.
  for (const char* id : {"2838", "2842", "2843", "2844", "2845", "2863"})
    resources["strings"][id] = std::string("%s %n %d of %x %p %d %%");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // StartApp brings the tool up with it.
  std::ofstream(file) << resources.dump();
  ASSERT_TRUE(StartApp());
  // The first %d takes the 3, the second stays as written, and %% comes out as a single %.
  const std::string filled = "%s %n 3 of %x %p %d %";
  // Three 6s bring the count to 3; code 4 is given the 3 directly.
  struct Case {
    std::vector<std::pair<int, int>> calls;
  } const cases[] = {
      {{{0, -1}, {4, 3}}},                              // 2838
      {{{0, -1}, {6, 0}, {6, 0}, {6, 0}, {7, 0}}},      // 2842
      {{{1, -1}, {6, 0}, {6, 0}, {6, 0}, {7, 0}}},      // 2843
      {{{2, -1}, {6, 0}, {6, 0}, {6, 0}, {7, 0}}},      // 2844
      {{{0, -1}, {6, 0}, {6, 0}, {6, 0}, {8, 0}}},      // 2845
      {{{9, -1}, {6, 0}, {6, 0}, {6, 0}, {7, 0}}},      // 2863
  };
  for (const Case& c : cases) {
    // Nothing is reset between the cases. A 7 leaves the count at 4, so the next case reaches 3
    // again only because its first code clears it.
    for (auto [code, number] : c.calls) ReportStatus(code, number);
    EXPECT_EQ(Line(), filled) << c.calls.back().first;
  }
}

}  // namespace status_test
}  // namespace halvory::test
