// Reading the index page of a saved report: its text by the report manager's rule, the four
// fields of its meta tags, and whether it is a report page at all.
#pragma once

#include "platform/mfc/CString.h"

namespace halvory::reports {

// The index page every report package holds, and the folder of its other pages.
inline constexpr const char* kReportIndexPage = "qmReportIndex.htm";
inline constexpr const char* kReportPagesFolder = "qmReport";

struct ReportPageFields {
  CString reportName;
  CString toolName;
  CString user;
  CString date;
};

// The page's text, its lines joined without separators and trimmed at both ends. With
// `detectByteOrderMark`, a page that starts with FF FE is read as UTF-16LE (a carriage return
// before each line feed stays); otherwise, and always without, as ISO-8859-1 (carriage
// returns before line feeds go too). False when the file cannot be opened.
bool ReadReportPageText(const CString& path, bool detectByteOrderMark, CString& text);

// True when the text holds both markers of a report index page.
bool IsReportPageText(const CString& text);

// The fields as they stand in the text: for each key its first occurrence, the first "="
// after it and the first ">" after that; the value is what lies between the two double
// quotes. A key that is missing, or lacks the "=" or ">", gives an empty field.
ReportPageFields ParseReportPageFields(const CString& text);

// The fields of a page as the user reads them: the report writer stores them escaped for
// HTML, so character references are turned back into their characters.
ReportPageFields DecodeReportPageFields(const ReportPageFields& stored);

}  // namespace halvory::reports
