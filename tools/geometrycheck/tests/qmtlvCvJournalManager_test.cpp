// The geometry check's journal lines in the host's macro journal: a use with runs and a saved
// report, a use without a run, the count and report commands' texts.
#include <filesystem>

#include "journal/qmMacrocvFile.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/host/IBody2.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace tlvjournal {

namespace fs = std::filesystem;

// Drives the tool the way its command and page do and reads the result from the host's journal.
// The tool's own lines reach that journal when the page closes, so a test calls ClosePage before
// it looks for them.
class TlvJournal : public GeometryCheckTest {
 protected:
  // Starts the tool's command on a copy of the bracket; the part's wrapper.
  qmtlvCvDoc* StartOnBracket() {
    // Null ends the calling test through its ASSERT on the returned wrapper.
    if (!StartTool()) return nullptr;
    m_part = m_folder / "Block.crvprt";
    fs::copy_file(std::string(HALVORY_BINARY_DIR) + "/samples/bracket.crvprt", m_part,
                  fs::copy_options::overwrite_existing);
    long errors = 0, warnings = 0;
    std::string reason;
    EXPECT_NE(m_app->Open(m_part, 0, host::kOpenSilent, "", errors, warnings, reason), nullptr) << reason;
    // Taken after the part is open and before the command runs, so Lines leaves out whatever
    // opening the part recorded. A second call moves the mark, and a test with two uses then sees
    // the later one alone.
    m_start = m_app->Journal().size();
    g_OnTolvane();
    return ActiveWrapper();
  }
  // A run as the page makes it: fresh check objects, the driver, then the report line.
  int RunFromPage(qmtlvCvDoc* doc) {
    // Beginning the session comes first because it provides the driver that GetLibInterface
    // returns below.
    doc->BeginSession();
    QMFpArray<IBody2*> bodies;
    doc->CollectBodies(bodies);
    const int result = doc->GetLibInterface()->Run(bodies);
    for (int i = 0; i < bodies.GetSize(); ++i) bodies[i]->Release();
    // A run that did not end with 0 gets no report line. The path has no extension yet;
    // SetSavedReport puts the real file name in its place once a report is saved.
    if (result == 0) Journal()->RecordReportLine(CString((m_folder / "Block").c_str()));
    return result;
  }
  void ClosePage() {
    // Pages already closed are passed over, so the helper also works in a test that starts the
    // command a second time.
    for (host::HostPropertyPage* page : m_app->PropertyPages().Pages())
      if (page->Shown() && !page->Closed()) {
        ASSERT_TRUE(page->UserClose(host::kPageCloseCancel));
      }
  }
  qmtlvCvJournalManager* Journal() { return GetTlvApp()->GetJournalManager(); }
  // The lines the host recorded since the command started.
  std::vector<std::string> Lines() const {
    const auto& all = m_app->Journal();
    return std::vector<std::string>(all.begin() + std::ptrdiff_t(m_start), all.end());
  }
  TlvCheckSelection& Selection() { return *GetTlvApp()->GetCheckSelection(); }

  std::string m_part;
  std::size_t m_start = 0;
};

const char* const kBanner = "'--------------------Tolvane--------------------";

TEST_F(TlvJournal, AUseWithARunAndASavedReportLeavesTheFifteenLines) {
  qmtlvCvDoc* doc = StartOnBracket();
  ASSERT_NE(doc, nullptr);
  // A default selection has every check off, so the journal can only name the checks switched on
  // below.
  Selection() = TlvCheckSelection{};
  Selection().shortEdgeOn = 1;
  Selection().shortEdgeThreshold = 0.0001;
  Selection().discontinuousFaceOn = 1;
  ASSERT_EQ(RunFromPage(doc), 0);
  const std::string report = m_folder / "Reports/Block.htm";
  // Changes the path and the model flag of the line RunFromPage recorded; it adds no second line.
  // The false given here is the first False in the SaveReport2 text.
  Journal()->SetSavedReport(report.c_str(), false);
  ClosePage();
  // Eight opening lines, two for each of the two checks, one for the report, then Close and the
  // banner: 8 + 4 + 1 + 2 = 15. The checks stand in the driver's order, each with its comment line
  // before its call.
  const std::vector<std::string> expected = {
      "'--------------------Block Recording--------------------",
      "#IF 0 THEN",
      "#END IF",
      "'--------------------UnBlock Recording------------------",
      kBanner,
      "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
      "Set cvHalvoryTolvane = cvHalvory.Tolvane",
      "longstatus = cvHalvoryTolvane.Init()",
      "'ShortEdges",
      "lShortEdgeCount = cvHalvoryTolvane.GetShortEdgesCount(0.000100,longstatus)",
      "'DiscontinuousFaces",
      "lDiscontinuousFaceCount = cvHalvoryTolvane.GetDiscontinuousFacesCount(longstatus)",
      "longstatus = cvHalvoryTolvane.SaveReport2(\"" + report + "\", False, True)",
      "longstatus = cvHalvoryTolvane.Close()",
      kBanner,
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(TlvJournal, AUseWithoutARunAndARunWithoutASavedReport) {
  qmtlvCvDoc* doc = StartOnBracket();
  ASSERT_NE(doc, nullptr);
  ClosePage();
  std::vector<std::string> lines = Lines();
  // With no run there are no check lines and no report line: the eight opening lines, Close and
  // the closing banner remain.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.end()),
            (std::vector<std::string>{"longstatus = cvHalvoryTolvane.Close()", kBanner}));

  doc = StartOnBracket();
  Selection() = TlvCheckSelection{};
  Selection().knifeEdgeOn = 1;
  Selection().knifeEdgeAngle = 10;
  Selection().knifeVertexOn = 1;
  Selection().knifeVertexAngle = 5;
  ASSERT_EQ(RunFromPage(doc), 0);
  ClosePage();
  lines = Lines();
  // Two checks give four lines between the opening eight and the last three, so the range from 8
  // to 13 holds them and the report line. Without a saved report that line keeps the path without
  // extension and the flag False.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 13),
            (std::vector<std::string>{
                "'KnifeEdges", "lKnifeEdgeCount = cvHalvoryTolvane.GetKnifeEdgesCount(10.000000,longstatus)",
                "'KnifeVertexs", "lKnifeVertexCount = cvHalvoryTolvane.GetKnifeVerticesCount(5.000000,longstatus)",
                "longstatus = cvHalvoryTolvane.SaveReport2(\"" + (m_folder / "Block") + "\", False, True)"}));
}

TEST_F(TlvJournal, TwoRunsWriteTheirCountLinesWithTheLastValuesAndOneReportLine) {
  qmtlvCvDoc* doc = StartOnBracket();
  ASSERT_NE(doc, nullptr);
  Selection() = TlvCheckSelection{};
  Selection().shortEdgeOn = 1;
  Selection().shortEdgeThreshold = 0.0001;
  ASSERT_EQ(RunFromPage(doc), 0);
  // The page's second run keeps the lines of the first: the driver appends to the same file.
  Selection().shortEdgeThreshold = 0.0002;
  QMFpArray<IBody2*> bodies;
  doc->CollectBodies(bodies);
  // Called on the driver directly, without BeginSession, so that the session and the lines of the
  // first run are still there.
  ASSERT_EQ(doc->GetLibInterface()->Run(bodies), 0);
  for (int i = 0; i < bodies.GetSize(); ++i) bodies[i]->Release();
  Journal()->RecordReportLine("/elsewhere/Block");
  Journal()->SetSavedReport("/elsewhere/Block.htm", true);
  ClosePage();
  const std::vector<std::string> lines = Lines();
  const std::string count = "lShortEdgeCount = cvHalvoryTolvane.GetShortEdgesCount(0.000200,longstatus)";
  // Both lines carry 0.000200 although the first run used 0.0001. The text is made when the lines
  // are written at closing, from the value the count command holds by then.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), count), 2);
  // Recording the report line again only redirects the existing one, so two runs still save one
  // report.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "longstatus = cvHalvoryTolvane.SaveReport2(\"/elsewhere/Block.htm\", True, True)"),
            1);
  EXPECT_EQ(lines.back(), kBanner);
}

TEST_F(TlvJournal, ClosingThePartBeforeThePageDropsTheUnwrittenLines) {
  qmtlvCvDoc* doc = StartOnBracket();
  ASSERT_NE(doc, nullptr);
  Selection() = TlvCheckSelection{};
  Selection().shortEdgeOn = 1;
  Selection().shortEdgeThreshold = 0.0001;
  ASSERT_EQ(RunFromPage(doc), 0);
  m_app->CloseDocument(m_app->Active());
  // The block recording lines reach the host before the page closes, so they stay as the last
  // ones; the tool's lines were still waiting and are dropped with the part.
  EXPECT_EQ(Lines().back(), "'--------------------UnBlock Recording------------------");
  for (const std::string& line : Lines()) EXPECT_EQ(line.find("cvHalvoryTolvane"), std::string::npos) << line;
}

TEST(TlvJournalText, CountAndReportArgumentsAsTheyReplay) {
  struct Number {
    double value;
    const char* text;
  };
  // Six decimals as the lines have always had them; a value that would read 0 keeps its digits.
  const Number numbers[] = {{0.0001, "0.000100"}, {10, "10.000000"}, {0.0002, "0.000200"}, {20000, "20000.000000"},
                            {0, "0.000000"},      {1e-8, "0.00000001"}, {4e-7, "0.0000004"}, {6e-7, "0.000001"}};
  // With six decimals 4e-7 rounds to 0.000000 and would replay as no threshold, so it is written
  // as 0.0000004. 6e-7 rounds up to 0.000001, which is not 0, and stays in the short form. A true
  // 0 keeps its six decimals.
  for (const Number& n : numbers) EXPECT_EQ(TlvJournalNumber(n.value), n.text) << n.value;

  qmMacrocvDimObject status(qmcvMacroVarLong, "longstatus");
  qmMacrocvDimObject tool(qmcvMacroVarObject, "cvHalvoryTolvane");
  qmMacrocvDimObject result(qmcvMacroVarLong, "lShortEdgeCount");
  qmtlvcvCmdGetShortEdgesCount count(&result, &tool, &status);
  count.SetThreshold(1e-8);
  EXPECT_EQ(count.GetText(), "lShortEdgeCount = cvHalvoryTolvane.GetShortEdgesCount(0.00000001,longstatus)");
  qmtlvcvCmdGetKnifeVertexsCount vertices(&result, &tool, &status);
  // The method name has to be the one the macro object answers to, and its plural differs from the
  // one in the class name.
  EXPECT_EQ(vertices.GetMethodName(), "GetKnifeVerticesCount");
  qmtlvcvCmdGetDiscontinuousEdgesCount edges(&result, &tool, &status);
  // The discontinuity checks take no threshold, so the status variable is the only argument.
  EXPECT_EQ(edges.GetArguments(), "(longstatus)");

  // The report path is the user's text: it stays one string literal whatever it holds.
  qmtlvcvCmdSaveReport report(&status, &tool);
  EXPECT_EQ(report.GetArguments(), "(\"\", False, True)");
  report.SetPath("/parts/a \"quoted\"\nname");
  report.SetStoreModel(true);
  // A quote inside the literal is doubled, and a literal cannot run over a line end, so the line
  // feed is joined in as Chr(10). The three quotes after the word are one doubled quote and the
  // end of the first literal.
  EXPECT_EQ(report.GetText(),
            "longstatus = cvHalvoryTolvane.SaveReport2(\"/parts/a \"\"quoted\"\"\" & Chr(10) & \"name\", True, True)");
}

TEST_F(TlvJournal, ASavedReportBeforeAnyRunChangesNothingAndClearDropsTheReportLine) {
  ASSERT_NE(StartTool(), nullptr);
  qmtlvCvJournalManager* journal = Journal();
  EXPECT_EQ(journal->GetBanner(), nullptr) << "no tool objects before the first initialisation";
  journal->RecordReportLine("/nowhere");
  EXPECT_TRUE(journal->GetReportCommands().empty()) << "no tool line to call it on";
  journal->Initialise();
  // Only an existing report line can be changed; before the first RecordReportLine the call leaves
  // the list empty.
  journal->SetSavedReport("/parts/Block.htm", true);
  EXPECT_TRUE(journal->GetReportCommands().empty());
  journal->RecordReportLine("/parts/Block");
  journal->RecordReportLine("/parts/Block2");
  ASSERT_EQ(journal->GetReportCommands().size(), 1u);
  EXPECT_EQ(journal->GetReportCommands().front()->GetPath(), "/parts/Block2");
  // Initialise puts four lines into the file and the report line is the fifth; the second
  // RecordReportLine changed the path of that line and added none.
  EXPECT_EQ(journal->GetFile()->GetCount(), 5);
  journal->Clear();
  EXPECT_TRUE(journal->GetReportCommands().empty());
  EXPECT_EQ(journal->GetFile()->GetCount(), 0);
  EXPECT_EQ(journal->GetCountCommand(kTlvShortEdges), nullptr);
}

}  // namespace tlvjournal
}  // namespace halvory::test
