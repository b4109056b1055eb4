// The report's tables by kind on the lists of a real comparison: one block per kind with its
// rowspan, empty cells for the side without features, links that name the pair, and names that
// can neither add markup nor cut a row.
#include <filesystem>

#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/qmsrvReportHtml.h"
#include "compare/features/tests/SorvikFixture.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

class SorvikReportHtmlTest : public SorvikStartedTest {
 protected:
};

TEST_F(SorvikReportHtmlTest, KindTablesOfModifiedAndUniqueFeatures) {
  fs::create_directories(m_dir / "r1");
  fs::create_directories(m_dir / "r2");
  host::HostDocument* part1 = OpenFeaturePart(
      "r1/p.crvprt", {BossFeature("A", 0.01), BossFeature("B", 0.01), BossFeature("C", 0.01)});
  host::HostDocument* part2 = OpenFeaturePart(
      "r2/p.crvprt", {BossFeature("A", 0.02), BossFeature("B", 0.02), BossFeature("C", 0.02), CutFeature("Slot|<b>#1")});
  qmsrvDiffSet set(Wrapper(part1), Wrapper(part2));
  ASSERT_TRUE(set.PerformFeatureDiff());
  const std::string header = MakeHeaderRow(CString(ShippedString(388).c_str())).str();
  const std::string boss = GetFeatTypeDisplayName(qmsrvFeatBossExtrude).str();
  const std::string cut = GetFeatTypeDisplayName(qmsrvFeatCutExtrude).str();
  struct Case {
    const char* what;
    bool modified;
    std::string html;
  } cases[] = {
      {"three modified pairs of a kind", true,
       "<tr>\r\n<td rowspan=\"3\"><p align=\"center\"><strong>" + boss + "</strong></td>\r\n"
       "<td><a href=\"#AA\">A</a></td>\r\n<td><a href=\"#AA\">A</a></td>\r\n"
       "<tr> \r\n<td><a href=\"#BB\">B</a></td>\r\n<td><a href=\"#BB\">B</a></td>\r\n</tr> \r\n"
       "<tr> \r\n<td><a href=\"#CC\">C</a></td>\r\n<td><a href=\"#CC\">C</a></td>\r\n</tr> \r\n"},
      {"a kind only in document 2, with a name holding markup and a bar", false,
       "<tr>\r\n<td rowspan=\"1\"><p align=\"center\"><strong>" + cut + "</strong></td>\r\n"
       "<td>&nbsp;</td>\r\n<td><a >Slot|&lt;b&gt;#1</a></td>\r\n</tr>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmsrvDoc* d1 = set.GetDocument1();
    qmsrvDoc* d2 = set.GetDocument2();
    const CString table = c.modified ? MakeKindTable(d1->GetModifiedFeatures(), d2->GetModifiedFeatures(), true)
                                     : MakeKindTable(d1->GetUniqueFeatures(), d2->GetUniqueFeatures(), false);
    EXPECT_EQ(table.str(), "<table border=\"1\" width=\"700\">\r\n" + header + c.html + "</table>\r\n");
  }
  // A link names the pair percent-encoded: "#", "|", "<" and blanks cannot cut it.
  EXPECT_EQ(MakePairLink(0, {CString("Slot|<b>#1")}, {CString("x y")}).str(),
            "href=\"#Slot%7C%3Cb%3E%231x%20y\"");
}

}  // namespace
}  // namespace halvory::test
