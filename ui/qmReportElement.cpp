/*
 * Turns report content into HTML fragments and adds them to the writer's current section. Each
 * section holds two texts, one for the details page and one for the contents page, and its
 * constructor starts the contents entry. The functions that add to the report look up the current
 * section, let it build a fragment and append the result; without a writer or an opened section
 * they do nothing. The Make functions build the same kinds of fragment on a temporary element and
 * return them, leaving the report alone. Tables are opened, filled and closed by separate calls,
 * whose order is the caller's duty.
 */
#include "ui/qmReportElement.h"

#include "framework/CPathSplitter.h"
#include "ui/HtmlText.h"
#include "ui/qmRepWriter.h"
#include "ui/qmStrtok.h"

using halvory::ui::HtmlEscape;
using halvory::ui::UrlEncode;

namespace {

const char* const kLinkFont = "<FONT face=\"Arial\" size=2 color=#000088>";
// Leaves paragraph, bold and font open; kSectionEnd closes them again, together with the link and
// underline that SectionDetails opens in between, so the two strings have to change together.
const char* const kSectionFont = "<P align=left><B><FONT face=\"Arial\" color=DarkBlue size=3>";
const char* const kSectionEnd = "</A></U></FONT></B></P>";
const char* const kImageTable =
    "<table BORDER =1  cols = 2 WIDTH=1 CELLPADDING=4 style =\"WIDTH: 50%\" align=center>\r\n";
const char* const kImageTableEnd = "</tr></table></P>\r\n";

// Caller texts are HTML: they stand in the pages as given. Where the same text also names an
// anchor, it is escaped for the attribute (name="...") or percent-encoded for the link
// (href="...#..."); browsers decode both back to the same text, so link and anchor meet.
CString AttributeText(const CString& text) { return HtmlEscape(text.view()); }

// A section's contents entry. Result, high-level and detailed-level entries close their
// tags in another order than the rest; readers of old reports see both.
CString SectionContents(const char* anchor, const CString& link, bool linkClosesFirst) {
  return CString("<H4><A href=\"details.htm#") + anchor + "\" target=main>\r\n" + kLinkFont +
         link +
         (linkClosesFirst ? "</A></FONT></H4>\r\n" : "</FONT></A></H4>\r\n");
}

CString SectionDetails(const char* anchor, const CString& link) {
  return CString(kSectionFont) + "<U><A name= \"" + anchor + "\" >" + link + kSectionEnd;
}

// The image's reference from details.htm: the file name in the report's image folder, encoded
// so that a view name with "#" or "%" still leads to its picture.
CString ImageSource(const CString& path) {
  // Only the file name is kept from the path, so "/r/A/qmReport/Jpeg/V#1.jpg" becomes
  // "jpeg//V%231.jpg". That reference is relative to details.htm, which lies beside the image
  // folder.
  return CString("jpeg//") + UrlEncode(CPathSplitter(path).GetFileName().view());
}

CString ImageCell(const CString& path, const CString& caption) {
  return CString("<td align=middle><IMG align=center src=\"") + ImageSource(path) +
         "\">\r\n<P>" + caption + "</P></td>\r\n";
}

qmReportElement* CurrentSection() {
  qmRepWriter* writer = GetReportWriter();
  return writer ? writer->current : nullptr;
}

}  // namespace

qmReportElement::qmReportElement() : columnCount(1) {}

qmReportElement::~qmReportElement() {
  items.clear();
  contentsHtml.Empty();
  detailsHtml.Empty();
}

CString qmReportElement::HeadingHtml(const CString&) { return CString(); }

// Kind 0 is a header cell in yellow on dark blue, 1 a bold label, 2 plain text. Other kinds give
// no cell, so the text is dropped without notice.
CString qmReportElement::CellHtml(const CString& text, int kind) {
  const CString& t = text;
  switch (kind) {
    case 0:
      return "<td bgcolor=\"#000088\"><b><font face=\"Arial\" color = \"yellow\">\r\n" + t +
             "</font></b></td>\r\n";
    case 1:
      return "<td><b><font face=\"Arial\" size=-1>\r\n" + t + "</font></b></td>\r\n";
    case 2:
      return "<td><font face=\"Arial\" size=-1>\r\n" + t + "</font></td>\r\n";
    default:
      return CString();
  }
}

CString qmReportElement::RowHtml(const CString& text, int firstKind, int otherKind) {
  return RowHtml(SplitReportCells(text), firstKind, otherKind);
}

// Empty cells are left out, not drawn blank, so the later ones move left, and the first cell with
// text takes firstKind. The cells "", "Name" and "7" with kinds 1 and 2 give a bold "Name" and a
// plain "7". A cell meant to stay blank still needs some text, such as a space.
CString qmReportElement::RowHtml(const std::vector<CString>& cells, int firstKind, int otherKind) {
  CString row = "<tr>";
  bool first = true;
  for (const CString& cell : cells) {
    if (cell.IsEmpty()) continue;
    row += CellHtml(cell, first ? firstKind : otherKind);
    first = false;
  }
  return row + "</tr>";
}

// The number pairs are the kinds of the first and of the following cells: header rows use 0
// throughout, label rows a bold first cell, plain rows 2 throughout.
CString qmReportElement::HeaderRowHtml(const CString& text) { return RowHtml(text, 0, 0); }
CString qmReportElement::LabelRowHtml(const CString& text) { return RowHtml(text, 1, 2); }
CString qmReportElement::PlainRowHtml(const CString& text) { return RowHtml(text, 2, 2); }
CString qmReportElement::HeaderRowHtml(const std::vector<CString>& cells) { return RowHtml(cells, 0, 0); }
CString qmReportElement::LabelRowHtml(const std::vector<CString>& cells) { return RowHtml(cells, 1, 2); }
CString qmReportElement::PlainRowHtml(const std::vector<CString>& cells) { return RowHtml(cells, 2, 2); }

// The heading text doubles as the anchor name. ContentsLinkHtml has to be given the same text to
// reach it, and two headings with equal text get equal anchor names.
CString qmReportElement::AnchorHeadingHtml(const CString& text) {
  return "<p><b><u><FONT face=\"Arial\" color=DarkBlue size=3><a name =\"" + AttributeText(text) +
         "\">" + text + "</a></FONT></u></b></p>\r\n";
}

CString qmReportElement::ContentsLinkHtml(const CString& text) {
  return "<H4><LI><A href=\"details.htm#" + UrlEncode(text.view()) + "\" target=main>\r\n" +
         kLinkFont + text + "</FONT></A></LI></H4>\r\n";
}

// Leaves its table open: rows have to follow and then TableEndHtml. The column count is stored in
// the element but does not enter the HTML built here; the browser takes the columns from the rows.
CString qmReportElement::SubHeadingHtml(int columns, const CString& text, bool anchor,
                                        bool centred) {
  columnCount = columns;
  CString html = "<p><b><u><FONT face=\"Arial\" color=DarkBlue size=3>";
  if (anchor)
    html += "<a name =\"" + AttributeText(text) + "\">" + text + "</a>";
  else
    html += text;
  html += "</FONT></u></b></p>";
  html += centred ? "<table BORDER=1 CELLPADDING=5 align=center>" : "<table BORDER=1 CELLPADDING=5>";
  return html;
}

CString qmReportElement::SubHeadingLinkHtml(const CString& text) {
  return "<h4><LI><a href=\"details.htm#" + UrlEncode(text.view()) + "\" target=\"main\">" +
         kLinkFont + text + "</FONT></a></LI></h4>\r\n";
}

CString qmReportElement::ColorKeyTableHtml(const CString& caption) {
  return "<table  border = \"1\"><tr><td  bgcolor = DarkBlue colspan=\"2\"><font color "
         "=\"yellow\" size = \"2\"><b> " +
         caption + "</b></font></td> </tr>";
}

// The non-breaking space gives the colour cell some content, as browsers may leave the background
// of an empty cell undrawn. TextColorRowHtml does the same with the colour on the right.
CString qmReportElement::ColorKeyRowHtml(const CString& text, COLORREF colour) {
  return "<tr> <td bgcolor = \"#" + ColorToHex(colour) +
         "\" width =\"20\"> &nbsp;</td> <td><font size=\"1\">" + text +
         "</font></td></tr>";
}

CString qmReportElement::TextColorRowHtml(const CString& text, COLORREF colour) {
  return "<tr> <td> <b> <font face=\"Arial\" size=-1>" + text +
         "</font> </b> </td> <td bgcolor = \"#" + ColorToHex(colour) + "\"> &nbsp;</td> </tr>";
}

CString qmReportElement::TableEndHtml() { return "</table>"; }

CString qmReportElement::ImageTableHtml(const CString& caption, const CString& image1,
                                        const CString& image2, const CString& caption1,
                                        const CString& caption2) {
  // Without accepted folders the pictures have no place to be in, and without a first picture
  // there is nothing to show; the empty result then adds nothing to the page.
  if (!ReportLocation().valid || image1.IsEmpty()) return CString();
  const CString& c = caption;
  if (image2.IsEmpty()) {
    CString html = CString(kImageTable) + "<tr>\r\n";
    if (!caption.IsEmpty())
      html += "<td align=middle  width=100><font face=\"Arial\"size=-1>" + c + "</font></td>\r\n";
    return html + ImageCell(image1, caption1) + kImageTableEnd;
  }
  CString html = ViewNavigationHtml(caption) + kImageTable + "<tr>\r\n";
  if (!caption.IsEmpty())
    html += "<td align=middle  width=100><font face=\"Arial\" size=-1>" + c + "</font></td>\r\n";
  return html + ImageCell(image1, caption1) + ImageCell(image2, caption2) + kImageTableEnd;
}

CString qmReportElement::ColoredImagePairHtml(const CString& caption, const CString& image1,
                                              const CString& image2, COLORREF colour) {
  // Unlike ImageTableHtml, both pictures are required here. The caption names the navigation
  // anchor and is printed below the second picture only.
  if (!ReportLocation().valid || image1.IsEmpty() || image2.IsEmpty()) return CString();
  const CString hex = ColorToHex(colour);
  return ViewNavigationHtml(caption) + kImageTable + "<tr>\r\n" +
         "<td align=middle valign=\"top\" bgcolor=\"" + hex + "\"><IMG align=center src=\"" +
         ImageSource(image1) + "\">\r\n</td>\r\n" + "<td align=middle bgcolor=\"" + hex +
         "\"><IMG align=center src=\"" + ImageSource(image2) + "\">\r\n<P><STRONG>" +
         caption + "</STRONG></P></td>\r\n" + kImageTableEnd;
}

// Writes an anchor for this caption and links to the other items, which SetSectionItems must have
// stored before. With the items A, B and C and the caption B the line reads A|B|C, where A and C
// link to their own anchors in the same page and B is plain text. With fewer than two items there
// is nothing to move between, so the result is empty.
CString qmReportElement::ViewNavigationHtml(const CString& caption) {
  if (caption.IsEmpty() || items.size() < 2) return CString();
  const CString anchor = "BM_FloatingModelView_";
  CString html = "<P><font face=\"Arial\" size=3 title=\"\"><A name= \"" +
                 AttributeText(anchor + caption) + "\" ></a> ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool last = i + 1 == items.size();
    const CString& name = items[i];
    if (items[i] != caption)
      html += "<a href=\"#" + UrlEncode((anchor + name).view()) + "\">" + name +
              (last ? "</a> " : "</a>|");
    else
      html += last ? name : name + "|";
  }
  return html + "</font>";
}

// Only the contents entry is made here. The matching anchor comes from HeadingHtml, so the link
// has a target once SetReportTitle has added the heading.
qmTitleElement::qmTitleElement(const CString& link) {
  contentsHtml = CString("<H4><A href=\"details.htm") + "#title\" target=main>\r\n" + kLinkFont + link +
                 "</FONT></A></H4>\r\n";
}

CString qmTitleElement::HeadingHtml(const CString& text) {
  return CString("<h1 align=center><a name= \"title\"><b>\r\n") +
         "<font face=\"Arial\" size=+2 color=\"#000088\">\r\n" + text +
         "</font></b></a></h1>\r\n" + "<HR color=SaddleBrown size=3 style=\"COLOR: rgb(128,0,0)\" " +
         " align=center designtimesp = 24720>\r\n";
}

// The same anchor goes into both calls, which ties the contents entry to the section's place in
// the details page. The section constructors below keep to the same rule.
qmResultElement::qmResultElement(const CString& link) {
  contentsHtml = SectionContents("results", link, true);
  detailsHtml = SectionDetails("results", link);
}

qmHighLevelElement::qmHighLevelElement(const CString& link) {
  contentsHtml = SectionContents("HighLevelComparison", link, true);
  detailsHtml = SectionDetails("HighLevelComparison", link);
}

qmDetailedLevelElement::qmDetailedLevelElement(const CString& link) {
  contentsHtml = SectionContents("DetailedLevelComparison", link, true);
  detailsHtml = SectionDetails("DetailedLevelComparison", link);
}

qmSummaryElement::qmSummaryElement(const CString& link) {
  contentsHtml = SectionContents("Summary", link, false);
  detailsHtml = SectionDetails("Summary", link);
}

qmViewElement::qmViewElement(const CString& link) {
  contentsHtml = SectionContents("Image", link, false);
  detailsHtml = SectionDetails("Image", link);
}

qmOptionElement::qmOptionElement(const CString& link) {
  contentsHtml = SectionContents("Options", link, false);
  detailsHtml = CString(kSectionFont) + "\r\n" + "<U><A name= \"Options\" >" + link +
                "</A></U></FONT></B></P>\r\n";
}

// Meant for plain names: the functions here put visible texts into the page as HTML, so a name
// with "&" or an angle bracket has to pass through this first.
CString EscapeReportText(const CString& text) { return HtmlEscape(text.view()); }

// Red comes first in HTML but sits in the lowest byte of a COLORREF, hence the separate parts:
// RGB(255, 128, 0) gives "FF8000". The result carries no "#" of its own.
CString ColorToHex(COLORREF colour) {
  CString hex;
  hex.Format("%02X%02X%02X", unsigned(GetRValue(colour)), unsigned(GetGValue(colour)),
             unsigned(GetBValue(colour)));
  return hex;
}

// Has to come before the functions that add text, as they write to whichever section was opened
// last.
void BeginReportSection(int sectionCode, const CString& link) {
  if (qmRepWriter* writer = GetReportWriter()) writer->OpenSection(sectionCode, link);
}

// Replaces the list rather than adding to it. ViewNavigationHtml reads it while a picture table is
// built, so it has to be set before the pictures are added.
void SetSectionItems(const std::vector<CString>& names) {
  if (qmReportElement* section = CurrentSection()) section->items = names;
}

void AppendReportText(const CString& html) {
  if (qmReportElement* section = CurrentSection()) section->detailsHtml += html;
}

void AddReportHeading(const CString& text, bool link) {
  qmReportElement* section = CurrentSection();
  if (!section) return;
  section->detailsHtml += section->AnchorHeadingHtml(text);
  if (link) section->contentsHtml += section->ContentsLinkHtml(text);
}

// Also starts a table, which stays open until EndReportTable. The link flag controls anchor and
// contents entry together, so neither appears without the other.
void AddReportSubHeading(int columns, const CString& text, bool link) {
  qmReportElement* section = CurrentSection();
  if (!section) return;
  section->detailsHtml += section->SubHeadingHtml(columns, text, link, false);
  if (link) section->contentsHtml += section->SubHeadingLinkHtml(text);
}

void AddReportTableRow(const CString& text) {
  if (qmReportElement* section = CurrentSection()) section->detailsHtml += section->HeaderRowHtml(text);
}

void AddReportTableRow(const std::vector<CString>& cells) {
  if (qmReportElement* section = CurrentSection()) section->detailsHtml += section->HeaderRowHtml(cells);
}

void AddReportLinkedRow(const CString& text) {
  if (qmReportElement* section = CurrentSection()) section->detailsHtml += section->LabelRowHtml(text);
}

void AddReportLinkedRow(const std::vector<CString>& cells) {
  if (qmReportElement* section = CurrentSection()) section->detailsHtml += section->LabelRowHtml(cells);
}

void EndReportTable() {
  if (qmReportElement* section = CurrentSection()) section->detailsHtml += section->TableEndHtml();
}

void BeginColorKeyTable(const CString& caption) {
  if (qmReportElement* section = CurrentSection())
    section->detailsHtml += section->ColorKeyTableHtml(caption);
}

void AddColorKeyRow(const CString& text, COLORREF colour) {
  if (qmReportElement* section = CurrentSection())
    section->detailsHtml += section->ColorKeyRowHtml(text, colour);
}

void AddTextColorRow(const CString& text, COLORREF colour) {
  if (qmReportElement* section = CurrentSection())
    section->detailsHtml += section->TextColorRowHtml(text, colour);
}

void AddReportImages(const CString& caption, const CString& image1, const CString& image2,
                     const CString& caption1, const CString& caption2) {
  if (qmReportElement* section = CurrentSection())
    section->detailsHtml += section->ImageTableHtml(caption, image1, image2, caption1, caption2);
}

void AddColoredImagePair(const CString& caption, const CString& image1, const CString& image2,
                         COLORREF background) {
  if (qmReportElement* section = CurrentSection())
    section->detailsHtml += section->ColoredImagePairHtml(caption, image1, image2, background);
}

CString MakeReportHeading(const CString& text) { return qmReportElement().AnchorHeadingHtml(text); }

CString MakeReportSubHeading(int columns, const CString& text) {
  return qmReportElement().SubHeadingHtml(columns, text, false, false);
}

CString MakeReportHeaderRow(const CString& text) {
  return text.IsEmpty() ? CString() : qmReportElement().HeaderRowHtml(text);
}

// An empty text gives no row here. The overload for ready cells has no such test and turns an
// empty list into a row without cells.
CString MakeReportLabelRow(const CString& text) {
  return text.IsEmpty() ? CString() : qmReportElement().LabelRowHtml(text);
}

CString MakeReportLabelRow(const std::vector<CString>& cells) {
  return qmReportElement().LabelRowHtml(cells);
}

// The pieces keep their order: "Name|A|B" gives "Name", "A" and "B". A name that may itself
// contain "|" belongs in the overloads that take ready cells, which do not split.
std::vector<CString> SplitReportCells(const CString& text) {
  qmStrtok parts(text, "|");
  std::vector<CString> cells;
  for (int i = 0; i < parts.GetCount(); ++i) cells.push_back(parts.GetToken(i));
  return cells;
}

CString MakeReportTableEnd() { return qmReportElement().TableEndHtml(); }
