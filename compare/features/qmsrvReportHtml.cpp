#include "compare/features/qmsrvReportHtml.h"

#include "compare/features/qmsrvEngine.h"
#include "framework/CResHandleScope.h"
#include "ui/HtmlText.h"
#include "ui/ResourceStrings.h"
#include "ui/qmReportElement.h"

namespace {

// The column titles of the tables by kind.
constexpr int kReportHtmlKindColumns = 388;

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

std::vector<CString> JoinDisplayNames(const QMFpArray<modFeature*>& features) {
  std::vector<CString> names;
  for (modFeature* feature : features) names.push_back(feature->GetName());
  return names;
}

CString MakePairLink(int i, const std::vector<CString>& namesA, const std::vector<CString>& namesB) {
  CString target;
  if (int(namesA.size()) > i) target += namesA[size_t(i)];
  if (int(namesB.size()) > i) target += namesB[size_t(i)];
  return "href=\"#" + halvory::ui::UrlEncode(target.view()) + "\"";
}

CString MakeKindRows(const CString& kindName, const std::vector<CString>& namesA, const std::vector<CString>& namesB,
                     bool withLinks) {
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
    if (i == 0 && n == 1) html += "</tr>\r\n";
    if (i > 0) html += "</tr> \r\n";
  }
  return html;
}

CString MakeKindTable(QMFpArray<modFeature*> listA, QMFpArray<modFeature*> listB, bool withLinks) {
  CString columns;
  {
    CResHandleScope resources;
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
