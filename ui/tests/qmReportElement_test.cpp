/*
 * Pins the exact HTML that report elements and the section operations produce. The first tests
 * call a qmReportElement or the MakeReport functions directly and compare the returned fragments.
 * The ReportSections tests go through the shared writer instead: BeginReportSection picks the
 * current element by code, and the Add and Append calls grow that element's detailsHtml, while
 * headings also add links to its contentsHtml. A link in one text and its anchor in the other must
 * name the same target, so several tests check both sides.
 */
#include "ui/qmReportElement.h"

#include <gtest/gtest.h>

#include "platform/mfc/UiTypes.h"
#include "ui/qmRepWriter.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

// Opening and closing markup for the three cell kinds: plain, header and bold. A cell's text
// stands directly between its pair, so the line break after the opening tag is part of the
// expected output.
const std::string kPlain = "<td><font face=\"Arial\" size=-1>\r\n";
const std::string kPlainEnd = "</font></td>\r\n";
const std::string kHeader = "<td bgcolor=\"#000088\"><b><font face=\"Arial\" color = \"yellow\">\r\n";
const std::string kHeaderEnd = "</font></b></td>\r\n";
const std::string kBold = "<td><b><font face=\"Arial\" size=-1>\r\n";
const std::string kBoldEnd = "</font></b></td>\r\n";

TEST(qmReportElement, BuildsCellsAndRows) {
  qmReportElement e;
  // Kinds 0, 1 and 2 give header, bold and plain cells, and other numbers give nothing. In a
  // bar-separated text a run of bars separates once and outer bars add no cell, so "a||b|c" makes
  // three cells; in a label row the first is bold and the rest plain. With both flags set,
  // SubHeadingHtml wraps the text in an anchor and centres the table, and SubHeadingLinkHtml("S")
  // points to that same anchor.
  const struct {
    CString got;
    std::string want;
  } cases[] = {
      {e.CellHtml("x", 0), kHeader + "x" + kHeaderEnd},
      {e.CellHtml("x", 1), kBold + "x" + kBoldEnd},
      {e.CellHtml("x", 2), kPlain + "x" + kPlainEnd},
      {e.CellHtml("x", 3), ""},
      {e.CellHtml("x", -1), ""},
      {e.HeaderRowHtml("a|b"), "<tr>" + kHeader + "a" + kHeaderEnd + kHeader + "b" + kHeaderEnd + "</tr>"},
      {e.HeaderRowHtml(""), "<tr></tr>"},
      {e.LabelRowHtml("a||b|c"),
       "<tr>" + kBold + "a" + kBoldEnd + kPlain + "b" + kPlainEnd + kPlain + "c" + kPlainEnd + "</tr>"},
      {e.PlainRowHtml("|a|"), "<tr>" + kPlain + "a" + kPlainEnd + "</tr>"},
      // A caller's markup stands as given.
      {e.PlainRowHtml("<b>x</b>|&nbsp;"),
       "<tr>" + kPlain + "<b>x</b>" + kPlainEnd + kPlain + "&nbsp;" + kPlainEnd + "</tr>"},
      // From a cell list every text is one cell, bars and all; empty texts give none.
      {e.LabelRowHtml(std::vector<CString>{"a|b", "", "c"}),
       "<tr>" + kBold + "a|b" + kBoldEnd + kPlain + "c" + kPlainEnd + "</tr>"},
      {e.HeaderRowHtml(std::vector<CString>{"h|1", "h2"}),
       "<tr>" + kHeader + "h|1" + kHeaderEnd + kHeader + "h2" + kHeaderEnd + "</tr>"},
      {e.PlainRowHtml(std::vector<CString>{"", "|"}), "<tr>" + kPlain + "|" + kPlainEnd + "</tr>"},
      {e.LabelRowHtml(std::vector<CString>{}), "<tr></tr>"},
      {e.TableEndHtml(), "</table>"},
      {e.ColorKeyTableHtml("Key"),
       "<table  border = \"1\"><tr><td  bgcolor = DarkBlue colspan=\"2\"><font color =\"yellow\" "
       "size = \"2\"><b> Key</b></font></td> </tr>"},
      {e.ColorKeyRowHtml("t", RGB(1, 2, 3)),
       "<tr> <td bgcolor = \"#010203\" width =\"20\"> &nbsp;</td> <td><font size=\"1\">t</font></td></tr>"},
      {e.TextColorRowHtml("a<i>b</i>", RGB(255, 128, 0)),
       "<tr> <td> <b> <font face=\"Arial\" size=-1>a<i>b</i></font> </b> </td> <td bgcolor = "
       "\"#FF8000\"> &nbsp;</td> </tr>"},
      {e.SubHeadingHtml(2, "S", true, true),
       "<p><b><u><FONT face=\"Arial\" color=DarkBlue size=3><a name =\"S\">S</a></FONT></u></b></p>"
       "<table BORDER=1 CELLPADDING=5 align=center>"},
      {e.SubHeadingLinkHtml("S"),
       "<h4><LI><a href=\"details.htm#S\" target=\"main\"><FONT face=\"Arial\" size=2 "
       "color=#000088>S</FONT></a></LI></h4>\r\n"},
      {e.HeadingHtml("anything"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.str(), c.want);
  // The same element built all the fragments; the value equals the 2 passed to SubHeadingHtml.
  EXPECT_EQ(e.columnCount, 2);
}

TEST(qmReportElement, WritesColoursRedGreenBlue) {
  const struct {
    // A COLORREF keeps red in its lowest byte, so the bytes have to be taken in reverse: RGB(255,
    // 128, 0) is 0x000080FF and must read "FF8000". The highest byte is no colour and is ignored,
    // and each part keeps its leading zero, as 10 gives "0A".
    COLORREF colour;
    const char* hex;
  } cases[] = {{RGB(255, 128, 0), "FF8000"}, {RGB(0, 0, 255), "0000FF"}, {0, "000000"},
               {0xFFFFFFFFu, "FFFFFF"}, {RGB(10, 171, 205), "0AABCD"}};
  for (const auto& c : cases) EXPECT_EQ(ColorToHex(c.colour), c.hex);
}

TEST(qmReportElement, NavigationBarLinksTheOtherViews) {
  qmReportElement e;
  const std::string n = "BM_FloatingModelView_";
  const std::string head = "<P><font face=\"Arial\" size=3 title=\"\"><A name= \"";
  e.items = {"Front"};
  EXPECT_EQ(e.ViewNavigationHtml("Front"), "");  // one view needs no bar
  e.items = {"Front", "Top", "Right"};
  EXPECT_EQ(e.ViewNavigationHtml(""), "");
  // The bar lists the items in their order, joined by bars, with the captioned view as bare text
  // and the others as links. For "Top" that gives a link, the text Top and a link. The blank
  // before the closing font tag belongs to a link, so it is absent when the captioned view comes
  // last.
  const struct {
    const char* caption;
    std::string want;
  } cases[] = {
      {"Top", head + n + "Top\" ></a> <a href=\"#" + n + "Front\">Front</a>|Top|<a href=\"#" + n +
                  "Right\">Right</a> </font>"},
      {"Right", head + n + "Right\" ></a> <a href=\"#" + n + "Front\">Front</a>|<a href=\"#" + n +
                    "Top\">Top</a>|Right</font>"},
      // The caption is compared exactly: another letter case is another view.
      {"top", head + n + "top\" ></a> <a href=\"#" + n + "Front\">Front</a>|<a href=\"#" + n +
                  "Top\">Top</a>|<a href=\"#" + n + "Right\">Right</a> </font>"},
  };
  for (const auto& c : cases) EXPECT_EQ(e.ViewNavigationHtml(c.caption).str(), c.want) << c.caption;
  // Names stand as given in the text; in the anchor they are escaped, in the link encoded, so
  // a name with a quote, "#" or "%" neither breaks the tag nor misses its anchor.
  e.items = {"A\"B #1", "C 5%"};
  // In the link, a quote becomes %22, a blank %20, "#" %23 and "%" %25. In the anchor only the
  // quote changes, to &quot;. A browser decodes both to the same name.
  EXPECT_EQ(e.ViewNavigationHtml("C 5%").str(),
            head + n + "C 5%\" ></a> <a href=\"#" + n + "A%22B%20%231\">A\"B #1</a>|C 5%</font>");
  EXPECT_EQ(e.ViewNavigationHtml("A\"B #1").str(),
            head + n + "A&quot;B #1\" ></a> A\"B #1|<a href=\"#" + n + "C%205%25\">C 5%</a> </font>");
}

TEST(qmReportElement, MakeOperationsReturnFragments) {
  // An empty text gives no row at all here, whereas HeaderRowHtml("") on the element gives an
  // empty "<tr></tr>".
  EXPECT_EQ(MakeReportHeaderRow(""), "");
  EXPECT_EQ(MakeReportLabelRow(""), "");
  EXPECT_EQ(MakeReportHeaderRow("a").str(), "<tr>" + kHeader + "a" + kHeaderEnd + "</tr>");
  EXPECT_EQ(MakeReportLabelRow("a|b").str(),
            "<tr>" + kBold + "a" + kBoldEnd + kPlain + "b" + kPlainEnd + "</tr>");
  EXPECT_EQ(MakeReportTableEnd(), "</table>");
  // The heading text appears twice under different rules: escaped inside the name attribute, where
  // a raw quote would end it, and unchanged as the visible text.
  EXPECT_EQ(MakeReportHeading("H<i>\"I\"</i>"),
            "<p><b><u><FONT face=\"Arial\" color=DarkBlue size=3><a name =\"H&lt;i&gt;&quot;I&quot;"
            "&lt;/i&gt;\">H<i>\"I\"</i></a></FONT></u></b></p>\r\n");
  EXPECT_EQ(MakeReportSubHeading(3, "S"),
            "<p><b><u><FONT face=\"Arial\" color=DarkBlue size=3>S</FONT></u></b></p>"
            "<table BORDER=1 CELLPADDING=5>");
}

// No report location is made valid here; a test that needs one calls SetReportLocation itself.
class ReportSections : public ::testing::Test {
 protected:
  ReportStateGuard guard;
  TestSettingsKey key;
  TestFolder folder;
  void SetUp() override { key.SetFolder(folder.Path()); }
};

TEST_F(ReportSections, OperationsWithoutWriterOrSectionDoNothing) {
  // Nothing to append to: no crash, nothing created.
  BeginReportSection(0, "R");
  AppendReportText("x");
  AddReportHeading("h", true);
  AddReportTableRow("a|b");
  EXPECT_EQ(GetReportWriter(), nullptr);
  CreateReportWriter(key.Key(), "Tool");
  AppendReportText("x");
  AddReportSubHeading(2, "s", true);
  EndReportTable();
  // With a writer but no open section there is still no element to change, and none of these calls
  // may create one.
  SetSectionItems({"a", "b"});
  EXPECT_EQ(GetReportWriter()->current, nullptr);
}

TEST_F(ReportSections, OpeningASectionAgainContinuesIt) {
  CreateReportWriter(key.Key(), "Tool");
  // Elements are made when their code is first opened, so highLevel is still null at the end. Code
  // 0 is opened twice with the summary in between: the second opening returns to the same element,
  // adds neither a heading nor a contents entry, and drops the label "Second".
  qmRepWriter* w = GetReportWriter();
  BeginReportSection(0, "First");
  ASSERT_NE(w->result, nullptr);
  EXPECT_EQ(w->current, w->result);
  AppendReportText("<i>1</i>");
  BeginReportSection(6, "Ignored");  // unknown code: current section unchanged
  EXPECT_EQ(w->current, w->result);
  BeginReportSection(3, "Sum");
  EXPECT_EQ(w->current, w->summary);
  BeginReportSection(0, "Second");
  AppendReportText("<i>2</i>");
  EXPECT_EQ(w->result->contentsHtml.str(),
            "<H4><A href=\"details.htm#results\" target=main>\r\n<FONT face=\"Arial\" size=2 "
            "color=#000088>First</A></FONT></H4>\r\n");
  EXPECT_EQ(w->result->detailsHtml.str(),
            "<P align=left><B><FONT face=\"Arial\" color=DarkBlue size=3><U><A name= \"results\" "
            ">First</A></U></FONT></B></P><i>1</i><i>2</i>");
  EXPECT_EQ(w->highLevel, nullptr);
}

TEST_F(ReportSections, SectionsCarryTheirAnchorsAndClosingTags) {
  CreateReportWriter(key.Key(), "Tool");
  const std::string f = "<FONT face=\"Arial\" size=2 color=#000088>";
  const std::string p = "<P align=left><B><FONT face=\"Arial\" color=DarkBlue size=3>";
  // Codes 0 to 2 close the link before the font, codes 3 to 5 the other way round, and only
  // Options has line breaks around its heading. These differences are part of the fixed output.
  // The label's markup stays as given, while the anchor depends on the code and not on the label.
  const struct {
    int code;
    const char* anchor;
    const char* close;
  } cases[] = {
      {0, "results", "</A></FONT></H4>\r\n"},
      {1, "HighLevelComparison", "</A></FONT></H4>\r\n"},
      {2, "DetailedLevelComparison", "</A></FONT></H4>\r\n"},
      {3, "Summary", "</FONT></A></H4>\r\n"},
      {4, "Image", "</FONT></A></H4>\r\n"},
      {5, "Options", "</FONT></A></H4>\r\n"},
  };
  for (const auto& c : cases) {
    BeginReportSection(c.code, "L<i>1</i>");
    const qmReportElement* e = GetReportWriter()->current;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->contentsHtml.str(), std::string("<H4><A href=\"details.htm#") + c.anchor +
                                         "\" target=main>\r\n" + f + "L<i>1</i>" + c.close);
    const std::string details =
        c.code == 5 ? p + "\r\n<U><A name= \"Options\" >L<i>1</i></A></U></FONT></B></P>\r\n"
                    : p + "<U><A name= \"" + c.anchor + "\" >L<i>1</i></A></U></FONT></B></P>";
    EXPECT_EQ(e->detailsHtml.str(), details) << c.code;
  }
}

TEST_F(ReportSections, ImagesNeedAValidLocationAndAFirstImage) {
  CreateReportWriter(key.Key(), "Tool");
  BeginReportSection(4, "Views");
  qmReportElement* e = GetReportWriter()->current;
  // This is a copy by value, as the element's own text would change along with any addition and
  // hide it.
  const CString start = e->detailsHtml;
  AddReportImages("c", "/a/x.jpg", "", "x", "");
  AddColoredImagePair("c", "/a/b.bmp", "/a/x.jpg", 0);
  EXPECT_EQ(e->detailsHtml, start);  // location not valid yet
  int code = -1;
  ASSERT_TRUE(SetReportLocation(CString(folder.Path().c_str()) + "/", "R", 0, code));
  // With a valid location the images are still refused when the first one is missing, and the
  // coloured pair when either of its two is.
  AddReportImages("c", "", "/a/x.jpg", "x", "y");
  AddColoredImagePair("c", "/a/b.bmp", "", 0);
  AddColoredImagePair("c", "", "/a/x.jpg", 0);
  EXPECT_EQ(e->detailsHtml, start);
  // Picture files are named after views; the reference is percent-encoded so that "#", "%",
  // quotes and blanks in a view name still lead to the file.
  const struct {
    const char* path;
    // The folder part of the path is dropped and the file name is encoded byte by byte in UTF-8: ö
    // is C3 B6 and ß is C3 9F, hence "Gr%C3%B6%C3%9Fe".
    const char* src;
  } sources[] = {
      {"/a/x\".jpg", "src=\"jpeg//x%22.jpg\""},
      {"/a/Front #2.jpg", "src=\"jpeg//Front%20%232.jpg\""},
      {"/a/50% cut.jpg", "src=\"jpeg//50%25%20cut.jpg\""},
      {"/a/Größe.jpg", "src=\"jpeg//Gr%C3%B6%C3%9Fe.jpg\""},
  };
  for (const auto& c : sources) {
    AddReportImages("", c.path, "", "", "");
    EXPECT_NE(e->detailsHtml.Find(c.src), -1) << c.path;
  }
}

// The contract of the section operations: tool texts are HTML, and model texts enter through
// EscapeReportText.
TEST_F(ReportSections, CallerMarkupRendersAndModelNamesShowAsText) {
  CreateReportWriter(key.Key(), "Tool");
  BeginReportSection(0, "Results");
  const CString feature = "<script>x</script>&";
  // The sub-heading opens the table that the rows go into and EndReportTable closes it, so the
  // order of these calls is the order of the tags. The name is escaped before it is joined to the
  // row, while the literal "&nbsp;" has to reach the page as it is.
  AddReportSubHeading(2, EscapeReportText(feature), true);
  AddReportLinkedRow("Fillet|&nbsp;|" + EscapeReportText(feature));
  AppendReportText("<tr><td align=middle><IMG align=center src=\"jpeg//a.jpg\"></td></tr>");
  EndReportTable();
  const qmReportElement* e = GetReportWriter()->current;
  const std::string details = e->detailsHtml.str();
  const std::string shown = "&lt;script&gt;x&lt;/script&gt;&amp;";
  EXPECT_NE(details.find(kPlain + "&nbsp;" + kPlainEnd), std::string::npos) << details;
  EXPECT_NE(details.find(kPlain + shown + kPlainEnd), std::string::npos) << details;
  EXPECT_NE(details.find("<tr><td align=middle><IMG align=center src=\"jpeg//a.jpg\"></td></tr>"),
            std::string::npos);
  EXPECT_EQ(details.find("<script>"), std::string::npos) << details;
  // The heading's anchor and its contents link name the same text: the attribute escaped once
  // more, the link percent-encoded.
  EXPECT_NE(details.find("<a name =\"&amp;lt;script&amp;gt;x&amp;lt;/script&amp;gt;&amp;amp;\">" +
                         shown + "</a>"),
            std::string::npos)
      << details;
  // The link encodes the text already escaped once, so its "&lt;" becomes "%26lt%3B". The anchor
  // writes the same text as "&amp;lt;", and both decode to "&lt;", which is how the link finds its
  // heading.
  EXPECT_NE(e->contentsHtml.Find("href=\"details.htm#%26lt%3Bscript%26gt%3Bx%26lt%3B%2Fscript%26gt%3B%26amp%3B\""),
            -1)
      << e->contentsHtml.str();
  EXPECT_EQ(e->contentsHtml.Find("<script>"), -1);
  EXPECT_EQ(EscapeReportText("a\"b' <c>"), "a&quot;b&#39; &lt;c&gt;");
}

}  // namespace
}  // namespace halvory::test
