// The annotation tool's macro journal: the names of kinds and options, the header and the lines
// a use of the page writes (the coordination library's block markers aside), texts written as
// literals that cannot end the statement, and the recorded macro played on a fresh copy.
#include <algorithm>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/Module.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/qmlmtCvJournalManager.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using Lines = std::vector<std::string>;

// The two name tables are tried on bare bit masks through static calls, so neither the host nor a
// document is needed here.
TEST(LmtJournalNames, KindsAndOptionsInTheJournalsOrder) {
  struct Case {
    int bits;
    const char* names;
  };
  // The names follow a fixed order that is not the order of the bit values: 16 and 32 come ahead
  // of 64, yet the note's name stands after the balloon's. The all-types bit swallows any kind set
  // beside it, so the first case gives one name, not two. The table bit has no name, so alone it
  // gives an empty text and beside the balloon bit it leaves no stray "Or". The long mask sets
  // nine bits and leaves out 256.
  const Case filters[] = {
      {qmLmtAllTypes | qmLmtNote, "qmLmtAllTypes"},
      {qmLmtGtol | qmLmtSFSymbol | qmLmtHoleCallOut, "qmLmtSFSymbol Or qmLmtHoleCallOut Or qmLmtGtol"},
      {qmLmtNote | qmLmtDimension, "qmLmtNote Or qmLmtDimension"},
      {kLmtTableBit, ""},
      {kLmtTableBit | qmLmtBalloon, "qmLmtBalloon"},
      {1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 512,
       "qmLmtSFSymbol Or qmLmtHoleCallOut Or qmLmtGtol Or qmLmtWeldSymbol Or qmLmtDatumTarget Or qmLmtBalloon Or "
       "qmLmtNote Or qmLmtDatumFeatureSymbol Or qmLmtDimension"},
      {0, ""},
  };
  for (const Case& c : filters) EXPECT_EQ(qmlmtCvJournalManager::FilterNames(c.bits), c.names) << c.bits;
  // The value 7 sets all three options. Unlike the filter, no option here stands for the others,
  // so each set bit yields its own name.
  const Case options[] = {
      {7, "qmLmtMatchCase Or qmLmtWholeWord Or qmLmtIncludeHiddenAnnotation"},
      {qmLmtWholeWord | qmLmtIncludeHiddenAnnotation, "qmLmtWholeWord Or qmLmtIncludeHiddenAnnotation"},
      {0, ""},
  };
  for (const Case& c : options) EXPECT_EQ(qmlmtCvJournalManager::OptionNames(c.bits), c.names) << c.bits;
}

// Adds to the common fixture the control library that the page's tests register first, and two
// helpers: one reduces the host's journal to the tool's own lines, the other finds the open page
// by its title.
class LmtJournal : public AnnotationsTest {
 protected:
  // The base fixture is set up first, then the library registers itself through its exported entry
  // point. If the library or the entry point is missing, the pointer stays null and the assertion
  // fails before any call through it.
  void SetUp() override {
    AnnotationsTest::SetUp();
    HMODULE library = LoadLibrary(HALVORY_INSTALL_DIR "/Textaro.ocx");
    auto registerServer = library ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer")) : nullptr;
    ASSERT_TRUE(registerServer && registerServer() == S_OK);
  }
  // The journal without the coordination library's block markers and the lines inside them.
  Lines ToolLines() const {
    // The depth counts open #IF blocks, so lines in nested blocks are dropped too and copying
    // resumes only when the outermost one has ended. The two markers are dropped by a single
    // search, because "UnBlock Recording" contains "Block Recording" as well.
    Lines lines;
    int depth = 0;
    for (const std::string& l : m_app->Journal()) {
      if (l.rfind("#IF", 0) == 0) ++depth;
      else if (l.rfind("#END IF", 0) == 0) --depth;
      else if (depth == 0 && l.find("Block Recording") == std::string::npos) lines.push_back(l);
    }
    return lines;
  }
  host::HostPropertyPage* Page() const { return m_app->PropertyPages().Find("Find/Replace Annotations"); }
};

// The page is driven as a user would drive it, and the whole list of lines is compared, so an
// extra, missing or displaced line fails. The four setting lines come once, ahead of the first
// search, although four buttons are pressed. They also keep the journal's order: the options
// precede the filter even though the kinds were checked first.
TEST_F(LmtJournal, TheCommandAndAUseOfThePageWriteTheseLines) {
  OpenCopy("annotated.crvprt");
  StartTool();
  g_OnLumetra();
  host::HostPropertyPage* page = Page();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->UserType(kLmtFindBox, "STEEL"));
  ASSERT_TRUE(page->UserType(kLmtReplaceBox, "BRASS"));
  ASSERT_TRUE(page->UserCheck(kLmtNoteCheck, true));
  ASSERT_TRUE(page->UserCheck(kLmtDimensionCheck, true));
  ASSERT_TRUE(page->UserCheck(kLmtMatchCaseCheck, true));
  ASSERT_TRUE(page->UserPress(kLmtFindNextButton));
  ASSERT_TRUE(page->UserPress(kLmtReplaceButton));
  ASSERT_TRUE(page->UserPress(kLmtFindPreviousButton));
  ASSERT_TRUE(page->UserPress(kLmtReplaceAllButton));
  ASSERT_TRUE(page->UserClose(1));
  EXPECT_EQ(ToolLines(), (Lines{
                             "'--------------------Lumetras--------------------",
                             "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
                             "Set cvHalvoryLumetras = cvHalvory.Lumetra",
                             "longstatus = cvHalvoryLumetras.InitPMPage()",
                             "cvHalvoryLumetras.FindText=\"STEEL\"",
                             "cvHalvoryLumetras.ReplaceText=\"BRASS\"",
                             "cvHalvoryLumetras.options=qmLmtMatchCase",
                             "cvHalvoryLumetras.AnnotationFilter=qmLmtNote Or qmLmtDimension",
                             "longstatus = cvHalvoryLumetras.FindNext()",
                             "longstatus = cvHalvoryLumetras.Replace()",
                             "longstatus = cvHalvoryLumetras.FindPrevious()",
                             "longstatus = cvHalvoryLumetras.ReplaceAll()",
                             "longstatus = cvHalvoryLumetras.Close()",
                         }));
  // While the page is open the host's own recording is skipped: a block follows InitPMPage, and
  // Close comes after the last block has ended.
  const std::vector<std::string>& all = m_app->Journal();
  // From here the raw journal is read, since ToolLines removes the very markers whose places are
  // checked.
  auto init = std::find(all.begin(), all.end(), "longstatus = cvHalvoryLumetras.InitPMPage()");
  ASSERT_NE(init, all.end());
  // Makes sure that a line follows before the next check dereferences it.
  ASSERT_NE(init + 1, all.end());
  EXPECT_EQ(*(init + 1), "'--------------------Block Recording--------------------");
  EXPECT_EQ(all.back(), "longstatus = cvHalvoryLumetras.Close()");
  EXPECT_EQ(*(all.end() - 2), "'--------------------UnBlock Recording------------------");
  // This line is absent from the list above because it lies inside an #IF block, which ToolLines
  // skips.
  EXPECT_NE(std::find(m_app->Journal().begin(), m_app->Journal().end(), "<CVHALVORY>CMD:Lumetra</CVHALVORY>"),
            m_app->Journal().end())
      << "the tool command is recorded once";
}

// Calls the journal directly, without the page, so that each text maps to at most one line.
TEST_F(LmtJournal, TextsAreLiteralsThatCannotEndTheStatement) {
  OpenCopy("annotated.crvprt");
  StartTool();
  qmlmtCvJournalManager* journal = GetLmtApp()->GetJournalManager();
  ASSERT_NE(journal, nullptr);
  // The header goes out before the lines are counted, which keeps it out of the comparison below.
  journal->WriteHeader();
  const size_t before = m_app->Journal().size();
  struct Case {
    const char* text;
    const char* line;
  };
  // A quote inside a text is doubled. In the third case a single quote after x would close the
  // literal, and what follows the colon would run as a statement of its own. A line break cannot
  // stand inside a literal, so it closes the literal, adds Chr(13) or Chr(10) and opens a new one;
  // between the two characters of \r\n this leaves the empty literal "". A null line means that
  // nothing is expected.
  const Case cases[] = {
      {"abc", "cvHalvoryLumetras.FindText=\"abc\""},
      {"say \"hi\"", "cvHalvoryLumetras.FindText=\"say \"\"hi\"\"\""},
      {"x\": Kill \"C:\\", "cvHalvoryLumetras.FindText=\"x\"\": Kill \"\"C:\\\""},
      {"two\r\nlines", "cvHalvoryLumetras.FindText=\"two\" & Chr(13) & \"\" & Chr(10) & \"lines\""},
      {"", nullptr},
  };
  Lines expected;
  for (const Case& c : cases) {
    const CString text(c.text);
    qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalFindText, &text, true);
    if (c.line) expected.push_back(c.line);
  }
  const int table = kLmtTableBit;
  qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalAnnotationFilter, &table, true);
  EXPECT_EQ(Lines(m_app->Journal().begin() + long(before), m_app->Journal().end()), expected)
      << "an empty text and the table bit alone write nothing";
}

// The page's journal played on a fresh copy changes the same texts, also texts with quotes and
// line breaks.
TEST_F(LmtJournal, TheRecordedMacroPlayedOnAFreshCopyGivesTheSameTexts) {
  // The third note holds none of the searched texts and must come through both runs unchanged.
  const std::vector<std::string> notes = {"MATERIAL: STEEL", "STEEL, \"HARDENED\"", "NONE"};
  // Two drawings start from the same notes: the page changes one, the recorded macro the other.
  DrawingOfNotes(notes, "fresh.crvdrw");
  DrawingOfNotes(notes, "used.crvdrw");
  StartTool();
  g_OnLumetra();
  host::HostPropertyPage* page = Page();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->UserType(kLmtFindBox, "\"HARDENED\""));
  // The second note passes through both replacements: "HARDENED" with its quotes becomes
  // "TEMPERED", a line break and GRADE 2, then STEEL becomes IRON. The macro must therefore carry
  // quotes, a line break and a change of texts in mid-session.
  ASSERT_TRUE(page->UserType(kLmtReplaceBox, "\"TEMPERED\"\r\nGRADE 2"));
  ASSERT_TRUE(page->UserCheck(kLmtAllKindsCheck, true));
  ASSERT_TRUE(page->UserPress(kLmtFindNextButton));
  ASSERT_TRUE(page->UserPress(kLmtReplaceButton));
  ASSERT_TRUE(page->UserType(kLmtFindBox, "STEEL"));
  ASSERT_TRUE(page->UserType(kLmtReplaceBox, "IRON"));
  ASSERT_TRUE(page->UserPress(kLmtReplaceAllButton));
  ASSERT_TRUE(page->UserClose(1));
  // The walk keeps its place between uses, so it is reset to read the notes from the first one.
  ActiveToolDoc()->Reset();
  const std::vector<std::string> used = WalkTexts(ActiveToolDoc());
  EXPECT_EQ(used, (std::vector<std::string>{"MATERIAL: IRON", "IRON, \"TEMPERED\"\r\nGRADE 2", "NONE"}));

  std::ostringstream out, err;
  // The runner works on the same host application, whose journal already holds the page's lines;
  // play-journal is given no file.
  cvhost::ScriptRunner runner(*m_app, out, err);
  runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
  runner.SetVariable("folder", m_folder.Path());
  ASSERT_TRUE(runner.RunText("register ${halvory}/Ostrelo.dll\n"
                             "addin Halvory.HalvoryApp\n"
                             "open ${folder}/fresh.crvdrw\n"
                             "play-journal\n",
                             "replay"))
      << err.str() << out.str();
  // The script has opened the fresh drawing, so the active document is now the copy the macro
  // changed.
  ActiveToolDoc()->Reset();
  EXPECT_EQ(WalkTexts(ActiveToolDoc()), used) << out.str();
}

}  // namespace
}  // namespace halvory::test
