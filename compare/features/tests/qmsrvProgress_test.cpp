// The comparison's progress events on the shared progress window.
#include "compare/features/qmsrvProgress.h"

#include "compare/features/qmsrvFormat.h"
#include "compare/features/tests/SorvikFixture.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UiState.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

// Drives ReportProgress with numbered events and checks the window lines, the bar, the step and
// the counters after each call. The fixture starts the application for each test and checks
// afterwards that no level or window is left. Most tests open an outer level with the weights 5, 5
// and 90, so the window outlives a single event and can be read between calls. The counters and
// the window switch are shared state outside the fixture, which is why TearDown puts both back.
// The last test needs no application and covers the text formatting alone.
class SorvikProgressTest : public SorvikTest {
 protected:
  void SetUp() override {
    SorvikTest::SetUp();
    ResetProgressCounters();
    ASSERT_TRUE(StartApp());
    // Taken after StartApp, so windows the application itself opens belong to the baseline that
    // TearDown compares with.
    m_windows = platform::LiveWindowCount();
  }
  void TearDown() override {
    // Restores the switch even when a test that turned it off stopped early; otherwise later tests
    // would get no window.
    qmMultiProgressIndicator::EnableWindow(true);
    EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
    EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
    EXPECT_EQ(platform::LiveWindowCount(), m_windows) << "the progress window was not destroyed";
    ResetProgressCounters();
    SorvikTest::TearDown();
  }
  // Needs an open window, as GetWindow() is dereferenced unchecked. A control that is no progress
  // bar gives -1.
  static int Bar() {
    auto* bar = DYNAMIC_DOWNCAST(CProgressCtrl, qmMultiProgressIndicator::GetWindow()->GetDlgItem(381));
    return bar ? bar->GetPos() : -1;
  }
  static std::string Line(int id) {
    CString text;
    qmMultiProgressIndicator::GetWindow()->GetDlgItem(id)->GetWindowText(text);
    return text.str();
  }
  // The shipped string filled as the window shows it.
  static std::string Filled(int id, std::initializer_list<qmsrvFormatArg> args) {
    return qmsrvFormatText(ShippedString(id), args).str();
  }

  std::size_t m_windows = 0;
};

TEST_F(SorvikProgressTest, EventsMoveCountersLinesAndBar) {
  int weights[3] = {5, 5, 90};
  // Declared in the test body, so its level ends before TearDown looks for a depth of 0.
  qmMultiProgressIndicator outer(3, weights);
  qmMultiProgressDlg* const window = qmMultiProgressIndicator::GetWindow();
  ASSERT_NE(window, nullptr);
  struct Step {
    int event;
    long number;
    const char* text;
    int bar;             // -1: not looked at
    int step;
    std::string stage1;  // outer line 383
    std::string nested1; // inner line 384
    std::string nested2; // inner line 386
    long done, total, kindCount;
    const char* kindName;
  };
  const std::string reading1 = ShippedString(493), reading2 = ShippedString(494), comparing = ShippedString(495);
  const std::string part1 = qmsrvFormatString1(ShippedString(496), "Part1.crvprt").str();
  const Step steps[] = {
      {0, 0, nullptr, 1, 0, "", "", "", 0, 0, -1, ""},
      {1, 0, nullptr, 5, 0, reading1, "", "", 0, 0, -1, ""},
      {2, 0, "Part1.crvprt", 5, 0, reading1, part1, "", 0, 0, -1, ""},
      {3, 0, nullptr, 10, 1, reading2, part1, "", 0, 0, -1, ""},
      {7, 4, nullptr, 10, 2, reading2, part1, "", 0, 4, -1, ""},
      {5, 0, "Fillets", 10, 2, reading2, part1, "", 0, 4, -1, "Fillets"},
      {6, 3, nullptr, 10, 2, reading2, part1, "", 0, 4, 3, "Fillets"},
      {4, 2, nullptr, 32, 2, comparing, Filled(384, {CString("Fillets")}), Filled(421, {2L, 3L}), 1, 4, 3, "Fillets"},
      {4, 3, nullptr, 55, 2, comparing, Filled(384, {CString("Fillets")}), Filled(421, {3L, 3L}), 2, 4, 3, "Fillets"},
      {9, 0, nullptr, 55, 2, comparing, Filled(384, {CString("Fillets")}), Filled(421, {3L, 3L}), 2, 4, 3, "Fillets"},
  };
  for (const Step& s : steps) {
    // A row with text takes the text overload; the others pass their number, 0 where the event has
    // none.
    const bool go = s.text ? ReportProgress(s.event, CString(s.text)) : ReportProgress(s.event, s.number);
    EXPECT_TRUE(go) << "event " << s.event;
    ASSERT_EQ(qmMultiProgressIndicator::GetWindow(), window) << "nested levels keep the window";
    EXPECT_EQ(Bar(), s.bar) << "event " << s.event;
    EXPECT_EQ(window->GetCurrentStep(), s.step) << "event " << s.event;
    EXPECT_EQ(Line(383), s.stage1) << "event " << s.event;
    EXPECT_EQ(Line(385), "") << "event " << s.event;
    EXPECT_EQ(Line(384), s.nested1) << "event " << s.event;
    EXPECT_EQ(Line(386), s.nested2) << "event " << s.event;
    const qmsrvProgressCounters c = GetProgressCounters();
    EXPECT_EQ(c.doneCount, s.done) << "event " << s.event;
    EXPECT_EQ(c.totalCount, s.total) << "event " << s.event;
    EXPECT_EQ(c.kindCount, s.kindCount) << "event " << s.event;
    EXPECT_EQ(c.kindName.str(), s.kindName) << "event " << s.event;
  }
  EXPECT_NE(Line(386).find('3'), std::string::npos) << "the counts are filled in: " << Line(386);
}

TEST_F(SorvikProgressTest, WeightsFiveFiveNinetyPutHalfOfTheLastStepAt55) {
  // Uses the program's own weights instead of literals, so changing them shows up here: 5 + 5 + 90
  // * 50/100 = 55, while 10, 10 and 80 would give 60.
  int weights[3] = {kSrvProgressWeights[0], kSrvProgressWeights[1], kSrvProgressWeights[2]};
  qmMultiProgressIndicator outer(3, weights);
  qmMultiProgressIndicator::GetWindow()->SetStep(2);
  EXPECT_TRUE(qmMultiProgressIndicator::GetWindow()->SetProgress(50));
  EXPECT_EQ(Bar(), 55);
}

// Event 7 is never sent, so the total stays 0 and there is no share to move the bar by; doneCount
// still rises to 1.
TEST_F(SorvikProgressTest, KindDoneWithoutATotalChangesTheLinesButNotTheBar) {
  int weights[3] = {5, 5, 90};
  qmMultiProgressIndicator outer(3, weights);
  ReportProgress(0);
  ReportProgress(5, CString("Holes"));
  const int before = Bar();
  EXPECT_TRUE(ReportProgress(4, 1L));
  EXPECT_EQ(Bar(), before);
  EXPECT_EQ(Line(383), ShippedString(495));
  EXPECT_EQ(Line(384), Filled(384, {CString("Holes")}));
  EXPECT_EQ(GetProgressCounters().doneCount, 1);
}

TEST_F(SorvikProgressTest, ACallWithoutAnOpenLevelMakesAndEndsItsOwnWindow) {
  const std::size_t before = platform::LiveWindowCount();
  EXPECT_TRUE(ReportProgress(1));
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
  EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
  EXPECT_EQ(platform::LiveWindowCount(), before);
}

TEST_F(SorvikProgressTest, WithTheWindowSwitchedOffEveryEventAnswersTrueAndOnlyCounts) {
  // Not undone here, since TearDown switches the window on again.
  qmMultiProgressIndicator::EnableWindow(false);
  const std::size_t before = platform::LiveWindowCount();
  EXPECT_TRUE(ReportProgress(0));
  EXPECT_TRUE(ReportProgress(1));
  EXPECT_TRUE(ReportProgress(2, CString("Part1")));
  EXPECT_TRUE(ReportProgress(3));
  EXPECT_TRUE(ReportProgress(7, 2L));
  EXPECT_TRUE(ReportProgress(5, CString("Chamfers")));
  EXPECT_TRUE(ReportProgress(6, 4L));
  EXPECT_TRUE(ReportProgress(4, 1L));
  EXPECT_TRUE(ReportProgress(42));
  EXPECT_EQ(qmMultiProgressIndicator::GetWindow(), nullptr);
  EXPECT_EQ(platform::LiveWindowCount(), before);
  const qmsrvProgressCounters c = GetProgressCounters();
  EXPECT_EQ(c.totalCount, 2);
  // Counts the calls with event 4.
  EXPECT_EQ(c.doneCount, 1);
  EXPECT_EQ(c.kindCount, 4);
  EXPECT_EQ(c.kindName.str(), "Chamfers");
}

TEST_F(SorvikProgressTest, AfterCancelEveryEventIsRefusedUntilTheOutermostLevelCloses) {
  {
    // The inner block ends the outer level, and with it the cancelled state, before the last call
    // of the test.
    int weights[3] = {5, 5, 90};
    qmMultiProgressIndicator outer(3, weights);
    EXPECT_TRUE(ReportProgress(1));
    qmMultiProgressIndicator::GetWindow()->OnCancel();
    const int bar = Bar();
    for (int event = 0; event <= 7; ++event) {
      // Events 2 and 5 carry a text, the others a number.
      const bool go = event == 2 || event == 5 ? ReportProgress(event, CString("x")) : ReportProgress(event, 1L);
      EXPECT_FALSE(go) << "event " << event;
    }
    EXPECT_EQ(Line(383), ShippedString(493)) << "a refused event changes no line";
    EXPECT_EQ(Line(384), "");
    EXPECT_EQ(Bar(), bar);
    EXPECT_EQ(GetProgressCounters().kindName.str(), "") << "a refused event changes no counter";
  }
  EXPECT_TRUE(ReportProgress(1)) << "a new window starts anew";
}

TEST_F(SorvikProgressTest, ALongReadingTextIsCutAtACharacterBoundary) {
  int weights[3] = {5, 5, 90};
  qmMultiProgressIndicator outer(3, weights);
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += "\xC3\xA9";  // é, two bytes each
  EXPECT_TRUE(ReportProgress(2, CString(longName)));
  const std::string shown = Line(384);
  // The name has 300 characters in 600 bytes and is cut to 255 characters, which are 510 bytes. A
  // cut at 255 bytes would split the 128th character.
  const std::string expected = qmsrvFormatString1(ShippedString(496), CString(longName.substr(0, 510))).str();
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(qmsrvLeftCharacters("abc", 255).str(), "abc");
  EXPECT_EQ(qmsrvLeftCharacters(CString(longName), 255).GetLength(), 510);
  // Two characters here are four bytes. The literal is split because "b" would otherwise be read
  // as another digit of the hex escape.
  EXPECT_EQ(qmsrvLeftCharacters("a\xE2\x82\xAC" "b", 2).str(), "a\xE2\x82\xAC");
}

TEST(SorvikFormat, ConversionsTakeOnlyArgumentsOfTheirKind) {
  struct Case {
    const char* format;
    std::vector<qmsrvFormatArg> args;
    const char* expected;
  };
  // A conversion that finds no fitting argument stays as written: "%d" with a text, the second
  // "%d" with one number, or a width as large as 99999. "%n" stays too and uses up no argument, so
  // the 3 still reaches "%d".
  const Case cases[] = {
      {"%d of %d", {2L, 5L}, "2 of 5"},
      {"Kind %s", {CString("Holes")}, "Kind Holes"},
      {"%s %n %d", {CString("a"), 3L}, "a %n 3"},
      {"%d", {CString("text")}, "%d"},
      {"%s", {4L}, "%s"},
      {"100%% %d", {7L}, "100% 7"},
      {"%5d|%-3s|", {42L, CString("ab")}, "   42|ab |"},
      {"%d %d", {1L}, "1 %d"},
      {"%99999d", {1L}, "%99999d"},
  };
  for (const Case& c : cases) {
    CString out;
    // The list in braces has a length fixed at compile time, so each argument count needs its own
    // call. A case with three arguments would fall to the default and pass none.
    switch (c.args.size()) {
      case 1: out = qmsrvFormatText(c.format, {c.args[0]}); break;
      case 2: out = qmsrvFormatText(c.format, {c.args[0], c.args[1]}); break;
      default: out = qmsrvFormatText(c.format, {}); break;
    }
    EXPECT_EQ(out.str(), c.expected) << c.format;
  }
  // Both places are filled, but a "%1" inside the inserted text is not expanded again.
  EXPECT_EQ(qmsrvFormatString1("Reading %1 (%1)", "a%1b").str(), "Reading a%1b (a%1b)");
}

}  // namespace
}  // namespace halvory::test
