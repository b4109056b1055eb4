// The HTML pieces of a comparison's report: the tables of unique and modified features by kind.
// Feature names are model texts: they are escaped where they stand in a page, and a pair's
// link names the pair by the report writer's rule (percent-encoded in href, escaped in the
// anchor), so link and anchor meet.
#pragma once

#include <vector>

#include "featuremodel/modFeature.h"
#include "framework/QMFpArray.h"
#include "platform/win/WinTypes.h"

class qmCompareInfo;
class qmDiffCollector;

CString MakeTableStart();
// One header row; the cells are split at "|" and empty pieces are skipped. For the tool's own
// labels only.
CString MakeHeaderRow(const CString& cells);
// One data row, a cell per text. A cell that is complete HTML of the tool's own (a colour swatch,
// marked with kSrvReportCompleteCell) stands as it is, without the marker; every other text is
// wrapped in a cell. Model texts reach a row escaped, so they can neither pass for a complete
// cell nor, holding a "|", become two cells.
CString MakeDataRow(const std::vector<CString>& cells);
inline constexpr const char* kSrvReportCompleteCell = "UNITS_COLOR";
// An empty cell filled with the colour, marked as complete.
CString MakeColourCell(COLORREF colour);
// The report's cells of one difference record: parameter, value in document 1, value in
// document 2, qualifier, each followed by a blank; values formatted by the record's tag.
std::vector<CString> MakeRecordCells(qmCompareInfo& record);
// The differences of one modified pair: its anchor (the target of the modified table's link),
// the kind and the two names, and the table of its records. Empty unless the collector has both
// features.
CString MakePairDetails(qmDiffCollector* collector);
// The display names of the features, in order (the pieces a "|"-joined name list holds).
std::vector<CString> JoinDisplayNames(const QMFpArray<modFeature*>& features);
// href="#<name A i><name B i>", each present piece taken; the text is percent-encoded.
CString MakePairLink(int i, const std::vector<CString>& namesA, const std::vector<CString>& namesB);
// The rows of one kind: a first row spanning every row with the kind's name.
CString MakeKindRows(const CString& kindName, const std::vector<CString>& namesA, const std::vector<CString>& namesB,
                     bool withLinks);
// The table of the two lists by kind, kinds in the order they first appear (document 1 first).
CString MakeKindTable(QMFpArray<modFeature*> listA, QMFpArray<modFeature*> listB, bool withLinks);
