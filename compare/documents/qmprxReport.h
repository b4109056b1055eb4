// The HTML report of a document comparison on the shared report writer: the title with both
// documents, the summary of the property sets and of the feature and geometry comparisons with
// the geometry compare tool's body check, the property detail tables and the pictures of both
// documents' current views. The report-name dialog's road (SaveReportFromDialog) and the
// automation object's (SaveReportSilently) both end in WriteComparisonReport.
//
// Texts from models and users (property names and values, summary texts, configurations,
// titles, paths) enter the pages escaped, and every table keeps its columns as lists, so a "|"
// or an empty name never moves a value into another cell.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class qmCompareInfo;
class qmprxComparison;

// Writes every section into the current report writer; the caller has made the writer and set
// its location, and calls WriteReport afterwards.
void WriteComparisonReport(qmprxComparison* comparison, const CString& reportName);

// The report button's road: the report-name dialog until a name passes or the user cancels.
// True when a name was confirmed (and, unless nameOnly, the report written, attached on request
// and opened on request); the writer then stays for the caller, who reads the report path from
// it and deletes it. `folderAndName` the dialog's folder joined with the name.
bool SaveReportFromDialog(qmprxComparison*& comparison, bool nameOnly, CString& name, CString& folderAndName,
                          int& attach, int& show);
// One try of a report folder name: a bad name (message 1129), the questions before an existing
// folder or archive is replaced (2909, 2910, 2911, 497; No answers false), then the folders
// (message 502 when they cannot be made).
bool ValidateReportName(qmprxComparison* comparison, int attach, const CString& reportFolderName, bool nameOnly);

// --- The pieces, for the writer and the tests ----------------------------------------------------

// The summary rows of one property set: the label over all rows, then per row the cells of
// the three columns (a missing piece "&nbsp;").
CString BuildRowSpanBlock(const CString& label, const std::vector<CString>& a, const std::vector<CString>& b,
                          const std::vector<CString>& c);
// The rows of one group in the five-column table: the label over all rows, then the name, the
// two values (a ready colour or picture cell as it is) and the qualifier of each record.
CString BuildMarkedRowSpanBlock(const CString& label, const std::vector<CString>& names,
                                const std::vector<CString>& values1, const std::vector<CString>& values2,
                                const std::vector<CString>& qualifiers);
// The two value texts of a difference record as report text, by its tag: lengths, angles,
// masses, volumes, densities and positions in the user's units, colours (7) and pictures (8) as
// ready cells followed by their marker, any other tag the record's own text escaped ("-" for an
// empty one). Pictures are written into the report's image folder.
void FormatPropertyValues(qmCompareInfo& record, CString& value1, CString& value2);

inline constexpr const char* kPrxColourMarker = "UNITS_COLOR";
inline constexpr const char* kPrxBitmapMarker = "UNITS_BITMAP";
