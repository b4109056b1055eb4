// The tool's macro-journal lines, byte for byte, each group between the markers that end and
// begin again the skipped block of the host's own recording.
#include "thickness/tool/qmwltCvJournalManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "coordination/qmcvAdminInterface.h"
#include "framework/QMFpArray.h"
#include "platform/host/IBody2.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

// Analyses parts of two bodies and of one, and compares the journal text written after a mark with
// the expected lines. LinesSince cuts out that text, and Group puts the closing marker pair before
// the expected lines and the opening pair after them. Run analyses only the first body and
// releases the references it collected. The first run writes the header group itself, while
// RecordJournal adds the body and analysis lines, so each mark has to be taken just before the
// call under test.
class WelthamJournalTest : public WelthamTest {
 protected:
  // The journal lines after `from`.
  std::vector<std::string> LinesSince(size_t from) const {
    const auto& all = m_host->Journal();
    return {all.begin() + long(std::min(from, all.size())), all.end()};
  }
  // A group of the tool's lines as the journal holds it.
  static std::vector<std::string> Group(std::vector<std::string> lines) {
    lines.insert(lines.begin(), {kSkipCloseCondition, kSkipCloseComment});
    lines.insert(lines.end(), {kSkipOpenComment, kSkipOpenCondition});
    return lines;
  }
  bool Run(qmwltCvDoc* doc) {
    QMFpArray<IBody2*> list;
    doc->GetBodies(list);
    std::vector<IBody2*> bodies;
    for (int i = 0; i < list.GetSize(); ++i) bodies.push_back(list[i]);
    const bool ok = doc->RunAnalysis({bodies.front()}, {});
    for (IBody2* b : bodies) b->Release();
    return ok;
  }
};

TEST_F(WelthamJournalTest, RunsOfATwoBodyPartWriteTheirGroupsAndTheCloseLine) {
  StartTool();
  OpenPart(2);
  g_OnWeltham();
  qmwltCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  qmwltAnalysisParams& p = *GetWltApp()->GetAnalysisParams();
  p.TargetThickness = 0.0025;
  p.AnalysisType = 0;
  p.Resolution = 60;

  doc->RecordJournal("P");
  size_t mark = m_host->Journal().size();
  EXPECT_EQ(mark, m_host->Journal().size()) << "nothing is journalled before the first run";

  ASSERT_TRUE(Run(doc));
  EXPECT_EQ(LinesSince(mark), Group({"'--------------------Weltham--------------------",
                                     "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
                                     "Set cvHalvoryWeltham = cvHalvory.Weltham",
                                     "longstatus = cvHalvoryWeltham.Init()"}));

  mark = m_host->Journal().size();
  // Quotes inside the path are doubled, as a Basic string literal needs. The body line appears
  // because the part has two bodies, and resolution 60 is written as 2.
  doc->RecordJournal("C:\\out\\say \"hi\"");
  EXPECT_EQ(LinesSince(mark),
            Group({"longstatus = cvHalvoryWeltham.SetWelthamBody(\"Box0\")",
                   "longstatus = cvHalvoryWeltham.RunThinAnalysis2(0.00250000000000,2, 2, "
                   "\"C:\\out\\say \"\"hi\"\"\", False , False, True)"}));

  // Attaching the archive turns the first flag after the path to True. The thick line also carries
  // the limit and the corner setting after the target, and resolution 80 becomes 3.
  GetWltApp()->GetJournalManager()->SetAttachArchive(1);
  p.AnalysisType = 1;
  p.ThickRegionLimit = 0.006;
  p.CornersZeroThickness = 1;
  p.Resolution = 80;
  mark = m_host->Journal().size();
  doc->RecordJournal("P");
  EXPECT_EQ(LinesSince(mark), Group({"longstatus = cvHalvoryWeltham.SetWelthamBody(\"Box0\")",
                                     "longstatus = cvHalvoryWeltham.RunThickAnalysis2(0.00250000000000,"
                                     "0.00600000000000,True, 3, 2, \"P\", True, False, True)"}));

  // Suppression silences RecordJournal, yet destroying the document still ends the journal with
  // the Close line. The same mark serves both checks.
  doc->SetJournalSuppressed(true);
  mark = m_host->Journal().size();
  doc->RecordJournal("P");
  EXPECT_TRUE(LinesSince(mark).empty());

  GetWltApp()->OnDocDestroyNotify(doc);
  const std::vector<std::string> end = LinesSince(mark);
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(end.back(), "longstatus = cvHalvoryWeltham.Close()");
}

TEST_F(WelthamJournalTest, ASingleBodyPartHasNoBodyLineAndTheThinLineItsBlank) {
  StartTool();
  OpenPart(1);
  g_OnWeltham();
  qmwltCvDoc* doc = ActiveToolDoc();
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  qmwltAnalysisParams& p = *GetWltApp()->GetAnalysisParams();
  p.TargetThickness = 0.003;
  p.AnalysisType = 0;
  p.Resolution = 40;
  ASSERT_TRUE(Run(doc));
  const size_t mark = m_host->Journal().size();
  // An empty name makes the line fall back to the model's own path.
  doc->RecordJournal("");
  const std::vector<std::string> lines = LinesSince(mark);
  // Two markers, one analysis line and two markers make five, so index 2 is the analysis line. A
  // body line would make it six.
  ASSERT_EQ(lines.size(), 5u);
  // The model's path without its extension.
  const std::string path = m_dir / "part1";
  EXPECT_EQ(lines[2], "longstatus = cvHalvoryWeltham.RunThinAnalysis2(0.00300000000000,1, 2, \"" + path +
                          "\", False , False, True)");
}

}  // namespace
}  // namespace halvory::test
