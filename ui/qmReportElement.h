// The sections of an HTML report. Each section keeps its part of details.htm (the report
// body) and of contents.htm (the table of contents); the writer joins them in a fixed order.
// Texts handed in by callers are HTML and stand in the pages as given, so a caller may pass
// markup ("&nbsp;", ready-made cells). Texts from models and users must pass through
// EscapeReportText before they are handed in. Where a text also names an anchor or a picture,
// its attribute value is escaped or percent-encoded here.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class qmReportElement {
 public:
  qmReportElement();
  virtual ~qmReportElement();
  qmReportElement(const qmReportElement&) = delete;
  qmReportElement& operator=(const qmReportElement&) = delete;

  // The centred page heading; only the title section has one.
  virtual CString HeadingHtml(const CString& text);

  // Cell kinds: 0 header, 1 bold, 2 plain; any other kind gives no cell.
  CString CellHtml(const CString& text, int kind);
  CString HeaderRowHtml(const CString& text);
  CString LabelRowHtml(const CString& text);
  CString PlainRowHtml(const CString& text);
  // The same rows from a cell list: each text is one cell whatever it holds ("|" included);
  // empty texts give no cell, as empty pieces of a "|"-separated row do.
  CString HeaderRowHtml(const std::vector<CString>& cells);
  CString LabelRowHtml(const std::vector<CString>& cells);
  CString PlainRowHtml(const std::vector<CString>& cells);
  CString AnchorHeadingHtml(const CString& text);
  CString ContentsLinkHtml(const CString& text);
  CString SubHeadingHtml(int columns, const CString& text, bool anchor, bool centred);
  CString SubHeadingLinkHtml(const CString& text);
  CString ColorKeyTableHtml(const CString& caption);
  CString ColorKeyRowHtml(const CString& text, COLORREF colour);
  CString TextColorRowHtml(const CString& text, COLORREF colour);
  CString TableEndHtml();
  CString ImageTableHtml(const CString& caption, const CString& image1, const CString& image2,
                         const CString& caption1, const CString& caption2);
  CString ColoredImagePairHtml(const CString& caption, const CString& image1,
                               const CString& image2, COLORREF colour);
  CString ViewNavigationHtml(const CString& caption);

  CString detailsHtml;
  CString contentsHtml;
  std::vector<CString> items;  // view names of the section, for the navigation bar
  int columnCount;

 private:
  CString RowHtml(const CString& text, int firstKind, int otherKind);
  CString RowHtml(const std::vector<CString>& cells, int firstKind, int otherKind);
};

class qmTitleElement : public qmReportElement {
 public:
  explicit qmTitleElement(const CString& link);
  CString HeadingHtml(const CString& text) override;
};

class qmResultElement : public qmReportElement {
 public:
  explicit qmResultElement(const CString& link);
};

class qmHighLevelElement : public qmReportElement {
 public:
  explicit qmHighLevelElement(const CString& link);
};

class qmDetailedLevelElement : public qmReportElement {
 public:
  explicit qmDetailedLevelElement(const CString& link);
};

class qmSummaryElement : public qmReportElement {
 public:
  explicit qmSummaryElement(const CString& link);
};

class qmViewElement : public qmReportElement {
 public:
  explicit qmViewElement(const CString& link);
};

class qmOptionElement : public qmReportElement {
 public:
  explicit qmOptionElement(const CString& link);
};

// A model or user text (a feature, body, document, configuration, view or report name, a
// note) made fit to stand in a report: & < > " ' become character references. Every tool
// passes such texts through it where they enter a report; its own labels and markup it passes
// as they are.
CString EscapeReportText(const CString& text);

// Six upper-case hexadecimal digits: red, green, blue.
CString ColorToHex(COLORREF colour);

// Appending to the current section of the current writer. Without a writer, or before a
// section is opened, they do nothing.
void BeginReportSection(int sectionCode, const CString& link);
void SetSectionItems(const std::vector<CString>& names);
void AppendReportText(const CString& html);
void AddReportHeading(const CString& text, bool link);
void AddReportSubHeading(int columns, const CString& text, bool link);
void AddReportTableRow(const CString& text);
// A header row of one cell per text of the list.
void AddReportTableRow(const std::vector<CString>& cells);
void AddReportLinkedRow(const CString& text);
// A row of a bold first cell and plain further cells, one per text of the list.
void AddReportLinkedRow(const std::vector<CString>& cells);
void EndReportTable();
void BeginColorKeyTable(const CString& caption);
void AddColorKeyRow(const CString& text, COLORREF colour);
void AddTextColorRow(const CString& text, COLORREF colour);
void AddReportImages(const CString& caption, const CString& image1, const CString& image2,
                     const CString& caption1, const CString& caption2);
void AddColoredImagePair(const CString& caption, const CString& image1, const CString& image2,
                         COLORREF background);

// Fragments for the caller to place itself (with AppendReportText).
CString MakeReportHeading(const CString& text);
CString MakeReportSubHeading(int columns, const CString& text);
CString MakeReportHeaderRow(const CString& text);
CString MakeReportLabelRow(const CString& text);
CString MakeReportLabelRow(const std::vector<CString>& cells);
// The pieces of a "|"-separated row of the tool's own texts, as the rows split it.
std::vector<CString> SplitReportCells(const CString& text);
CString MakeReportTableEnd();
