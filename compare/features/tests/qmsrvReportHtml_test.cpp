// The report's tables by kind on the lists of a real comparison: one block per kind with its
// rowspan, empty cells for the side without features, links that name the pair, and names that
// can neither add markup nor cut a row.
#include <cmath>
#include <filesystem>
#include <memory>

#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/qmsrvReportHtml.h"
#include "ui/HtmlText.h"
#include "compare/features/tests/SorvikFixture.h"
#include "featuremodel/qmCompareInfo.h"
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

template <class T>
std::unique_ptr<qmCompareInfo> HtmlRecord(int tag, T a, T b, const char* name = "Depth", const char* qualifier = "") {
  auto record = std::make_unique<qmTplCompareInfo<T>>(modParam<T>(a), modParam<T>(b));
  record->name = name;
  record->qualifier = qualifier;
  record->kind = tag;
  return record;
}

std::unique_ptr<qmCompareInfo> HtmlTextRecord(int tag, const char* a, const char* b, const char* name = "Note",
                                              const char* qualifier = "") {
  auto record = std::make_unique<qmTplCompareStringInfo>(CString(a), CString(b));
  record->name = name;
  record->qualifier = qualifier;
  record->kind = tag;
  return record;
}

qmposition HtmlPoint(double x, double y, double z) {
  qmposition p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// The data row of one difference record by its tag, with the tool's default units (millimetres
// to two decimals or eighths, degrees to two decimals): lengths, angles and points formatted by the host, colours as
// swatches, "-" as zero for tag 11 only, volumes and other tags as the record's texts; model
// texts escaped, so that neither markup, a bar nor the swatch marker changes the row's cells.
TEST_F(SorvikReportHtmlTest, DataRowsOfDifferenceRecordsByTag) {
  struct Case {
    const char* what;
    std::unique_ptr<qmCompareInfo> record;
    std::string cells;
  } cases[] = {
      {"length", HtmlRecord(1, 0.0123, 0.0254, "Depth", "Direction 1"),
       "<td>Depth </td>\r\n<td>12.30mm </td>\r\n<td>25.40mm </td>\r\n<td>Direction 1 </td>\r\n"},
      {"angle", HtmlRecord(3, M_PI / 4, M_PI / 2, "Angle"),
       "<td>Angle </td>\r\n<td>45.00\u00b0 </td>\r\n<td>90.00\u00b0 </td>\r\n<td> </td>\r\n"},
      {"colour", HtmlRecord(7, long(0x0000FF), long(0x80FF00), "Colour"),
       "<td>Colour </td>\r\n<td bgcolor = \"#FF0000\"> &nbsp;</td> \r\n<td bgcolor = \"#00FF80\"> &nbsp;</td> \r\n"
       "<td> </td>\r\n"},
      {"point", HtmlRecord(9, HtmlPoint(0.0011, 0.0022, -0.0033), HtmlPoint(0, 0.5, 1), "Position"),
       "<td>Position </td>\r\n<td>(1.10mm, 2.20mm, -3.30mm) </td>\r\n<td>(0mm, 500mm, 1000mm) </td>\r\n"
       "<td> </td>\r\n"},
      {"planar point", HtmlRecord(10, HtmlPoint(0.0011, 0.0022, -0.0033), HtmlPoint(0, 0.5, 1), "Position"),
       "<td>Position </td>\r\n<td>(1.10mm, 2.20mm) </td>\r\n<td>(0mm, 500mm) </td>\r\n<td> </td>\r\n"},
      {"number text with zero", HtmlRecord(11, 0.0, 0.4, "Ambient"),
       "<td>Ambient </td>\r\n<td>0.000000 </td>\r\n<td>0.400000 </td>\r\n<td> </td>\r\n"},
      {"a dash of another tag stays", HtmlTextRecord(2, "-", "x"),
       "<td>Note </td>\r\n<td>- </td>\r\n<td>x </td>\r\n<td> </td>\r\n"},
      {"volume as the record's text", HtmlRecord(5, 1e-6, 2e-6, "Volume"),
       "<td>Volume </td>\r\n<td>0.000001 </td>\r\n<td>0.000002 </td>\r\n<td> </td>\r\n"},
      {"model texts with markup, bar and marker", HtmlTextRecord(0, "a|b<i>", "UNITS_COLOR<td>x", "Edge<1>", "\"q\""),
       "<td>Edge&lt;1&gt; </td>\r\n<td>a|b&lt;i&gt; </td>\r\n<td>UNITS_COLOR&lt;td&gt;x </td>\r\n"
       "<td>&quot;q&quot; </td>\r\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MakeDataRow(MakeRecordCells(*c.record)).str(), "<tr>\r\n" + c.cells + "</tr>\r\n");
  }
}

// A pair's differences: the anchor named by both names as the modified table links it, escaped
// where the link is percent-encoded, then the kind and names and one row per record.
TEST_F(SorvikReportHtmlTest, PairDetailsCarryTheAnchorOfTheTablesLink) {
  fs::create_directories(m_dir / "d1");
  fs::create_directories(m_dir / "d2");
  host::HostDocument* part1 = OpenFeaturePart("d1/p.crvprt", {BossFeature("R&D \"1\"", 0.01)});
  host::HostDocument* part2 = OpenFeaturePart("d2/p.crvprt", {BossFeature("r&d \"1\"", 0.02)});
  qmsrvDiffSet set(Wrapper(part1), Wrapper(part2));
  ASSERT_TRUE(set.PerformFeatureDiff());
  modFeature* feature1 = set.GetDocument1()->GetModifiedFeatures()[0];
  qmDiffCollector* collector = set.GetDiffCollector(feature1);
  ASSERT_NE(collector, nullptr);
  const std::string html = MakePairDetails(collector).str();
  const std::string anchor = "<p><a name=\"R&amp;D &quot;1&quot;r&amp;d &quot;1&quot;\"></a></p>\r\n";
  EXPECT_EQ(html.substr(0, anchor.size()), anchor);
  const std::string link = MakeKindTable(set.GetDocument1()->GetModifiedFeatures(),
                                         set.GetDocument2()->GetModifiedFeatures(), true)
                               .str();
  EXPECT_NE(link.find("href=\"#R%26D%20%221%22r%26d%20%221%22\""), std::string::npos) << link;
  // Both decode to the same text.
  EXPECT_EQ(halvory::ui::HtmlUnescape("R&amp;D &quot;1&quot;r&amp;d &quot;1&quot;").str(), "R&D \"1\"r&d \"1\"");
  const std::string heading = "<p><strong>" + ShippedString(504) + "</strong>: " +
                              GetFeatTypeDisplayName(feature1->GetFeatureType()).str() +
                              " &nbsp;&nbsp;&nbsp;&nbsp; <strong>" + ShippedString(505) +
                              "</strong>: R&amp;D &quot;1&quot;, r&amp;d &quot;1&quot;</p>\r\n";
  EXPECT_EQ(html.substr(anchor.size(), heading.size()), heading);
  const std::string rows = html.substr(anchor.size() + heading.size());
  const std::string start = "<table border=\"1\" width=\"700\">\r\n" + MakeHeaderRow(CString(ShippedString(386).c_str())).str();
  EXPECT_EQ(rows.substr(0, start.size()), start);
  std::size_t dataRows = 0;
  for (std::size_t at = 0; (at = rows.find("<tr>\r\n<td>", at)) != std::string::npos; ++at) ++dataRows;
  EXPECT_EQ(int(dataRows), collector->records.GetSize());
  EXPECT_EQ(rows.substr(rows.size() - 10), "</table>\r\n");
  // No collector, or one without both features, gives nothing.
  EXPECT_EQ(MakePairDetails(nullptr).str(), "");
  qmDiffCollector half(feature1, nullptr);
  EXPECT_EQ(MakePairDetails(&half).str(), "");
}

}  // namespace
}  // namespace halvory::test
