/*
 * Builds the report's tables as HTML strings, from cell to row to table, and writes no file
 * itself. MakeKindTable groups two feature lists by kind and has MakeKindRows set each group side
 * by side, while MakePairDetails turns one pair's records into rows through MakeRecordCells and
 * MakeDataRow. The two halves meet in the page by name: MakePairLink and the anchor in
 * MakePairDetails both join name 1 and name 2 without a separator, so a change to one needs the
 * same change in the other. MakeDataRow escapes nothing; its callers do that first.
 */
#include "compare/features/qmsrvReportHtml.h"

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvValueText.h"
#include "featuremodel/qmCompareInfo.h"
#include "framework/CResHandleScope.h"
#include "ui/HtmlText.h"
#include "ui/ResourceStrings.h"
#include "ui/qmReportElement.h"

namespace {

// The column titles of the tables by kind and of a pair's differences; the labels of a pair.
constexpr int kReportHtmlKindColumns = 388;
constexpr int kReportHtmlRecordColumns = 386;
constexpr int kReportHtmlKindLabel = 504;
constexpr int kReportHtmlNamesLabel = 505;

// Past the end of the shorter list a blank cell is given, which keeps the columns aligned. An
// empty link leaves an anchor element without a target, so the name shows as plain text.
CString ReportHtmlSideCell(const std::vector<CString>& names, int i, const CString& link) {
  if (i >= int(names.size())) return "<td>&nbsp;</td>\r\n";
  return "<td><a " + link + ">" + EscapeReportText(names[size_t(i)]) + "</a></td>\r\n";
}

}  // namespace

CString MakeTableStart() { return "<table border=\"1\" width=\"700\">\r\n"; }

CString MakeHeaderRow(const CString& cells) {
  CString html = "<tr>\r\n";
  const std::string text = cells.str();
  size_t start = 0;
  // The test is "not past the end" because a last piece may be empty; with no further "|" the end
  // becomes the text's size and start moves one beyond it, which stops the loop. "A||B" gives two
  // cells, and an empty text gives a row without cells.
  while (start <= text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (!piece.empty())
      html += CString("<td bgcolor=\"#000080\" width=\"225\"><strong><font color=\"#FFFF80\">") + piece.c_str() +
              "</font></strong></td>\r\n";
    start = end + 1;
  }
  return html + "</tr>\r\n";
}

CString MakeDataRow(const std::vector<CString>& cells) {
  static const std::string marker = kSrvReportCompleteCell;
  CString html = "<tr>\r\n";
  for (const CString& cell : cells) {
    std::string text = cell.str();
    // The marker is searched for anywhere in the text, since MakeRecordCells appends a blank after
    // it. The leading "<" must be there too: an escaped text that happens to hold the marker's
    // word fails that test and is wrapped like the others.
    const size_t at = text.find(marker);
    if (at != std::string::npos && !text.empty() && text[0] == '<') {
      text.erase(at, marker.size());
      html += CString(text + "\r\n");
    } else {
      html += "<td>" + cell + "</td>\r\n";
    }
  }
  return html + "</tr>\r\n";
}

CString MakeColourCell(COLORREF colour) {
  return "<td bgcolor = \"#" + ColorToHex(colour) + "\"> &nbsp;</td>" + kSrvReportCompleteCell;
}

std::vector<CString> MakeRecordCells(qmCompareInfo& record) {
  CString values[2];
  COLORREF colours[2];
  // Kind 7 alone is not enough. Without long or int values the colours stay unset, and the record
  // takes the text branch. Swatches skip the escaping because they are HTML already.
  if (record.kind == 7 && qmsrvRecordColours(record, colours)) {
    values[0] = MakeColourCell(colours[0]);
    values[1] = MakeColourCell(colours[1]);
  } else {
    // Volumes stand as the record's own texts in the report.
    qmsrvRecordValueTexts(record, false, values);
    values[0] = EscapeReportText(values[0]);
    values[1] = EscapeReportText(values[1]);
  }
  return {EscapeReportText(record.name) + " ", values[0] + " ", values[1] + " ", EscapeReportText(record.qualifier) + " "};
}

CString MakePairDetails(qmDiffCollector* collector) {
  if (!collector || !collector->feature1 || !collector->feature2) return CString();
  CString kindLabel, namesLabel, columns;
  {
    // The braces end the resource scope once the three labels are loaded.
    CResHandleScope resources(SrvResources());
    kindLabel = LoadResString(kReportHtmlKindLabel);
    namesLabel = LoadResString(kReportHtmlNamesLabel);
    columns = LoadResString(kReportHtmlRecordColumns);
  }
  const CString name1 = collector->feature1->GetName();
  const CString name2 = collector->feature2->GetName();
  // The anchor names the pair as the modified table's link does, by the report writer's rule.
  CString html = "<p><a name=\"" + EscapeReportText(name1 + name2) + "\"></a></p>\r\n";
  html += "<p><strong>" + kindLabel + "</strong>: " +
          EscapeReportText(GetFeatTypeDisplayName(collector->feature1->GetFeatureType())) +
          " &nbsp;&nbsp;&nbsp;&nbsp; <strong>" + namesLabel + "</strong>: " + EscapeReportText(name1) + ", " +
          EscapeReportText(name2) + "</p>\r\n";
  html += MakeTableStart() + MakeHeaderRow(columns);
  // Null entries are passed over; a pair without records still gets its table, holding the header
  // row alone.
  for (qmCompareInfo* record : collector->records)
    if (record) html += MakeDataRow(MakeRecordCells(*record));
  return html + "</table>\r\n";
}

std::vector<CString> JoinDisplayNames(const QMFpArray<modFeature*>& features) {
  std::vector<CString> names;
  for (modFeature* feature : features) names.push_back(feature->GetName());
  return names;
}

// With A = {Cut1} and B = {Cut2, Fillet3}, row 0 links to "Cut1Cut2" and row 1 to "Fillet3".
CString MakePairLink(int i, const std::vector<CString>& namesA, const std::vector<CString>& namesB) {
  CString target;
  if (int(namesA.size()) > i) target += namesA[size_t(i)];
  if (int(namesB.size()) > i) target += namesB[size_t(i)];
  return "href=\"#" + halvory::ui::UrlEncode(target.view()) + "\"";
}

CString MakeKindRows(const CString& kindName, const std::vector<CString>& namesA, const std::vector<CString>& namesB,
                     bool withLinks) {
  // The longer list sets the row count and the span of the kind's cell: three names against one
  // give a span of 3, with blank cells on the second side in rows 2 and 3. Two empty lists give no
  // rows.
  const int n = int(namesA.size() > namesB.size() ? namesA.size() : namesB.size());
  CString html;
  for (int i = 0; i < n; ++i) {
    const CString link = withLinks ? MakePairLink(i, namesA, namesB) : CString();
    if (i == 0) {
      CString first;
      first.Format("<td rowspan=\"%d\"><p align=\"center\"><strong>%s</strong></td>\r\n", n,
                   EscapeReportText(kindName).GetString());
      html += "<tr>\r\n" + first;
    } else {
      html += "<tr> \r\n";
    }
    html += ReportHtmlSideCell(namesA, i, link) + ReportHtmlSideCell(namesB, i, link);
    // With several rows the first one is left open here, and the start of the next row ends it, as
    // HTML allows.
    if (i == 0 && n == 1) html += "</tr>\r\n";
    if (i > 0) html += "</tr> \r\n";
  }
  return html;
}

// The lists come by value because the loop uses them up. Each round takes the kind of the first
// feature left and removes every feature of that kind, so the loop must end. Kinds 5, 2, 5 against
// 2, 9 give three groups: 5 (two against none), 2 (one each) and 9 (none against one). Within a
// group, rows pair names by position, so lists of modified pairs must run in the same order for
// the links to fit. Entries must not be null.
CString MakeKindTable(QMFpArray<modFeature*> listA, QMFpArray<modFeature*> listB, bool withLinks) {
  CString columns;
  {
    CResHandleScope resources(SrvResources());
    columns = LoadResString(kReportHtmlKindColumns);
  }
  CString html = MakeTableStart() + MakeHeaderRow(columns);
  while (listA.GetSize() > 0 || listB.GetSize() > 0) {
    const qmsrvFeatType_e kind = listA.GetSize() > 0 ? listA[0]->GetFeatureType() : listB[0]->GetFeatureType();
    QMFpArray<modFeature*> a, b, restA, restB;
    for (modFeature* f : listA) (f->GetFeatureType() == kind ? a : restA).Add(f);
    for (modFeature* f : listB) (f->GetFeatureType() == kind ? b : restB).Add(f);
    listA = restA;
    listB = restB;
    html += MakeKindRows(GetFeatTypeDisplayName(kind), JoinDisplayNames(a), JoinDisplayNames(b), withLinks);
  }
  return html + "</table>\r\n";
}
