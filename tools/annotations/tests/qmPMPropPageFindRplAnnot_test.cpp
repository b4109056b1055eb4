// The find/replace page on real host documents, driven as a user drives it: the buttons'
// states, the kind boxes, the histories, the searches in the text box (restart, end, find
// previous), whole words as the engine finds them, and replace all.
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/Module.h"
#include "tools/annotations/CAnnotationEngine.h"
#include "tools/annotations/CTextaroDriver.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmPMPropPageFindRplAnnot.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

constexpr int kAllKindBits = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 512 | 1024;
const char* const kEndMessage = "The search has reached the end of the document.";

class LmtPage : public AnnotationsTest {
 protected:
  // Starts the tool, runs its command on the active document and answers the page.
  host::HostPropertyPage* OpenToolPage() {
    // The text box's control is registered as the loader registers it.
    HMODULE library = LoadLibrary(HALVORY_INSTALL_DIR "/Textaro.ocx");
    auto registerServer = library ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer")) : nullptr;
    EXPECT_TRUE(registerServer && registerServer() == S_OK);
    if (!GetLmtApp()) StartTool();
    g_OnLumetra();
    return HostPage();
  }
  host::HostPropertyPage* HostPage() const { return m_app->PropertyPages().Find("Find/Replace Annotations"); }
  qmPMPropPageFindRplAnnot* ToolPage() {
    qmlmtCvDoc* doc = ActiveToolDoc();
    return doc ? doc->GetPage() : nullptr;
  }
  bool Enabled(long id) const { return HostPage()->FindControl(id)->Enabled(); }
  short State(long id) const { return HostPage()->FindControl(id)->State(); }
  // What the text box shows: its text and selection.
  std::string BoxText() {
    CTextaroDriver* box = ToolPage() ? ToolPage()->GetTextBox() : nullptr;
    EXPECT_NE(box, nullptr) << "the page has its text box";
    return box ? box->GetText().str() : std::string("(no text box)");
  }
  std::pair<long, long> BoxSelection() {
    long start = -1, end = -1;
    if (CTextaroDriver* box = ToolPage() ? ToolPage()->GetTextBox() : nullptr) box->GetSel(&start, &end);
    return {start, end};
  }
  // Types the find and replace texts, ticks the notes.
  void Prepare(const std::string& find, const std::string& replace = "", bool notes = true) {
    host::HostPropertyPage* page = HostPage();
    ASSERT_TRUE(page->UserType(kLmtFindBox, find));
    if (!replace.empty()) {
      ASSERT_TRUE(page->UserType(kLmtReplaceBox, replace));
    }
    if (notes) {
      ASSERT_TRUE(page->UserCheck(kLmtNoteCheck, true));
    }
  }
  size_t EndMessages() const {
    size_t n = 0;
    for (const std::string& m : Messages()) n += m == kEndMessage;
    return n;
  }
};

TEST_F(LmtPage, ButtonsFollowTheTextsTheKindsAndTheMatch) {
  DrawingOfNotes({"ab one"});
  host::HostPropertyPage* page = OpenToolPage();
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* find;
    const char* replace;
    bool notes;
    bool findNext, replace1, replaceAll;
  };
  const Case cases[] = {
      {"", "", false, false, false, false},
      {"ab", "", false, true, false, false},
      {"ab", "cd", false, true, false, false},  // no kind chosen
      {"ab", "cd", true, true, false, true},    // no selection in the text box yet
      {"", "cd", true, false, false, false},
  };
  for (const Case& c : cases) {
    page->UserType(kLmtFindBox, c.find);
    page->UserType(kLmtReplaceBox, c.replace);
    if ((State(kLmtNoteCheck) == 1) != c.notes) page->UserCheck(kLmtNoteCheck, c.notes);
    EXPECT_EQ(Enabled(kLmtFindNextButton), c.findNext) << c.find << "/" << c.replace << "/" << c.notes;
    EXPECT_EQ(Enabled(kLmtReplaceButton), c.replace1) << c.find << "/" << c.replace << "/" << c.notes;
    EXPECT_EQ(Enabled(kLmtReplaceAllButton), c.replaceAll) << c.find << "/" << c.replace << "/" << c.notes;
    EXPECT_FALSE(Enabled(kLmtFindPreviousButton)) << "nothing visited yet";
  }
  page->UserType(kLmtFindBox, "ab");
  ASSERT_TRUE(page->UserPress(kLmtFindNextButton));
  EXPECT_EQ(BoxText(), "ab one");
  EXPECT_EQ(BoxSelection(), std::make_pair(0L, 2L));
  EXPECT_TRUE(Enabled(kLmtReplaceButton)) << "a match is selected";
  EXPECT_TRUE(Enabled(kLmtFindPreviousButton)) << "an annotation was visited";
}

// Each step: the box clicked and its new state; then the filter and the all-kinds box.
TEST_F(LmtPage, KindBoxesAndTheAllKindsBox) {
  DrawingOfNotes({"ab"});
  host::HostPropertyPage* page = OpenToolPage();
  ASSERT_NE(page, nullptr);
  const long kinds[] = {kLmtNoteCheck,     kLmtBalloonCheck,      kLmtDimensionCheck,   kLmtHoleCallOutCheck,
                        kLmtGtolCheck,     kLmtSFSymbolCheck,     kLmtWeldSymbolCheck,  kLmtDatumFeatureCheck,
                        kLmtDatumTargetCheck, kLmtTableCheck};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    ASSERT_TRUE(page->UserCheck(kinds[i], true));
    EXPECT_EQ(State(kLmtAllKindsCheck), i + 1 == std::size(kinds) ? 1 : 0) << "after box " << kinds[i];
  }
  EXPECT_EQ(ToolPage()->m_nFilter, kAllKindBits | qmLmtAllTypes) << "the tenth box ticks all kinds";
  struct Step {
    long box;
    bool checked;
    int filter;
    short allKinds;
    short kindBoxes;  // the state every kind box shows, -1: not all alike
  };
  const Step steps[] = {
      {kLmtBalloonCheck, false, kAllKindBits & ~qmLmtBalloon, 0, -1},
      {kLmtAllKindsCheck, true, kLmtAllFilterBits, 1, 1},
      {kLmtAllKindsCheck, false, 0, 0, 0},
      {kLmtTableCheck, true, kLmtTableBit, 0, -1},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(page->UserCheck(s.box, s.checked));
    EXPECT_EQ(ToolPage()->m_nFilter, s.filter) << "box " << s.box << " " << s.checked;
    EXPECT_EQ(ToolPage()->GetEngine()->GetAnnotationFilter(), s.filter) << "the engine has the page's kinds";
    EXPECT_EQ(State(kLmtAllKindsCheck), s.allKinds);
    if (s.kindBoxes >= 0) {
      for (long k : kinds) EXPECT_EQ(State(k), s.kindBoxes) << "box " << k;
    }
  }
}

TEST_F(LmtPage, HistoriesKeepFiveDistinctTextsOldestFirst) {
  DrawingOfNotes({"a b c d e f"});
  host::HostPropertyPage* page = OpenToolPage();
  ASSERT_NE(page, nullptr);
  page->UserCheck(kLmtNoteCheck, true);
  for (const char* find : {"a", "b", "a", "c", "d", "e"}) {
    page->UserType(kLmtFindBox, find);
    page->UserPress(kLmtFindNextButton);
  }
  using Items = std::vector<std::string>;
  EXPECT_EQ(page->FindControl(kLmtFindBox)->Items(), (Items{"a", "b", "c", "d", "e"})) << "a text once only";
  page->UserType(kLmtFindBox, "f");
  page->UserPress(kLmtFindNextButton);
  EXPECT_EQ(page->FindControl(kLmtFindBox)->Items(), (Items{"b", "c", "d", "e", "f"})) << "the sixth drops the oldest";
  for (int i = 0; i < qmlmtCvApp::kHistorySize; ++i) EXPECT_EQ(ToolPage()->GetFindHistory(i), Items({"b", "c", "d", "e", "f"})[size_t(i)]);
  // Closed with OK, the page's settings wait in the application for the next opening.
  ASSERT_TRUE(page->UserClose(1));
  EXPECT_EQ(GetLmtApp()->GetFindHistory(0), "b");
  EXPECT_EQ(GetLmtApp()->GetLastFindText(), "f");
  EXPECT_EQ(GetLmtApp()->GetFilter(), qmLmtNote);
  g_OnLumetra();
  EXPECT_EQ(page->FindControl(kLmtFindBox)->Items().size(), 5u) << "shown again, the history is not added twice";
  EXPECT_EQ(State(kLmtNoteCheck), 1);
}

TEST_F(LmtPage, SearchesRestartEndAndStepBack) {
  DrawingOfNotes({"ab x ab", "ab two"});
  host::HostPropertyPage* page = OpenToolPage();
  ASSERT_NE(page, nullptr);
  Prepare("ab");
  struct Step {
    const char* action;  // "next", "previous" or a new find text
    const char* text;
    long start, end;
    size_t endMessages;
  };
  const Step steps[] = {
      {"next", "ab x ab", 0, 2, 0},
      {"next", "ab x ab", 5, 7, 0},
      {"next", "ab two", 0, 2, 0},
      // From the start of a text find previous steps to the annotation visited before and
      // finds its last match.
      {"previous", "ab x ab", 5, 7, 0},
      {"previous", "ab x ab", 0, 2, 0},
      // A changed find text starts again at the beginning of the document.
      {"b", nullptr, 0, 0, 0},
      {"next", "ab x ab", 1, 2, 0},
      {"ab", nullptr, 0, 0, 0},
      {"next", "ab x ab", 0, 2, 0},
      {"next", "ab x ab", 5, 7, 0},
      {"next", "ab two", 0, 2, 0},
      {"next", "", 0, 0, 1},
      // After the end the next find starts over.
      {"next", "ab x ab", 0, 2, 1},
  };
  for (const Step& s : steps) {
    const std::string action = s.action;
    if (action == "next") {
      ASSERT_TRUE(page->UserPress(kLmtFindNextButton));
    } else if (action == "previous") {
      ASSERT_TRUE(page->UserPress(kLmtFindPreviousButton));
    } else {
      ASSERT_TRUE(page->UserType(kLmtFindBox, action));
      continue;
    }
    EXPECT_EQ(BoxText(), s.text) << action;
    if (*s.text) {
      EXPECT_EQ(BoxSelection(), std::make_pair(s.start, s.end)) << action << " in " << s.text;
      EXPECT_EQ(ToolPage()->GetEngine()->GetMatchStart(), s.start);
    }
    EXPECT_EQ(EndMessages(), s.endMessages);
  }
}

// The text box finds whole words where the engine's own search finds them.
TEST_F(LmtPage, WholeWordFindsAgreeWithTheEngine) {
  const std::vector<std::string> texts = {"ab,x", "xab", "x ab", "ab-x", "a_ab ab", "(ab)", "ab.ab;ab", "AB!", "abab"};
  DrawingOfNotes(texts);
  host::HostPropertyPage* page = OpenToolPage();
  ASSERT_NE(page, nullptr);
  Prepare("ab");
  ASSERT_TRUE(page->UserCheck(kLmtWholeWordCheck, true));
  std::vector<std::pair<std::string, long>> expected, found;
  for (const std::string& t : texts)
    for (int at = CAnnotationSearch(t.c_str(), "ab", "", 0, 1).FindForward(-1); at >= 0;
         at = CAnnotationSearch(t.c_str(), "ab", "", 0, 1).FindForward(at + 2))
      expected.emplace_back(t, at);
  for (int i = 0; i < 30 && EndMessages() == 0; ++i) {
    ASSERT_TRUE(page->UserPress(kLmtFindNextButton));
    if (EndMessages() == 0) found.emplace_back(BoxText(), BoxSelection().first);
  }
  EXPECT_EQ(found, expected);
  EXPECT_FALSE(expected.empty());
}

TEST_F(LmtPage, ReplaceAndReplaceAllWriteTheNotes) {
  DrawingOfNotes({"a a", "b a"});
  host::HostPropertyPage* page = OpenToolPage();
  ASSERT_NE(page, nullptr);
  Prepare("a", "aa");
  // A replacement that holds the find text does not loop: the search goes on after it.
  ASSERT_TRUE(page->UserPress(kLmtReplaceAllButton));
  EXPECT_EQ(WalkTexts(ActiveToolDoc()), (std::vector<std::string>{"aa aa", "b aa"}));
  EXPECT_EQ(EndMessages(), 1u);
  // One replacement of the selected match.
  page->UserType(kLmtFindBox, "b");
  page->UserType(kLmtReplaceBox, "c");
  ASSERT_TRUE(page->UserPress(kLmtFindNextButton));
  ASSERT_TRUE(page->UserPress(kLmtReplaceButton));
  EXPECT_EQ(BoxText(), "c aa");
  ActiveToolDoc()->Reset();
  EXPECT_EQ(WalkTexts(ActiveToolDoc()), (std::vector<std::string>{"aa aa", "c aa"}));
}

TEST_F(LmtPage, NoKindChosenSaysSoAndSearchesNothing) {
  DrawingOfNotes({"ab"});
  host::HostPropertyPage* page = OpenToolPage();
  ASSERT_NE(page, nullptr);
  Prepare("ab", "cd", false);
  ASSERT_TRUE(page->UserPress(kLmtFindNextButton));
  EXPECT_EQ(BoxText(), "");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Choose at least one kind of annotation to search."});
}

}  // namespace
}  // namespace halvory::test
