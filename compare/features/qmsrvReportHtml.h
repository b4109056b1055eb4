// The HTML pieces of a comparison's report: the tables of unique and modified features by kind.
// Feature names are model texts: they are escaped where they stand in a page, and a pair's
// link names the pair by the report writer's rule (percent-encoded in href, escaped in the
// anchor), so link and anchor meet.
#pragma once

#include <vector>

#include "featuremodel/modFeature.h"
#include "framework/QMFpArray.h"

CString MakeTableStart();
// One header row; the cells are split at "|" and empty pieces are skipped. For the tool's own
// labels only.
CString MakeHeaderRow(const CString& cells);
// The display names of the features, in order (the pieces a "|"-joined name list holds).
std::vector<CString> JoinDisplayNames(const QMFpArray<modFeature*>& features);
// href="#<name A i><name B i>", each present piece taken; the text is percent-encoded.
CString MakePairLink(int i, const std::vector<CString>& namesA, const std::vector<CString>& namesB);
// The rows of one kind: a first row spanning every row with the kind's name.
CString MakeKindRows(const CString& kindName, const std::vector<CString>& namesA, const std::vector<CString>& namesB,
                     bool withLinks);
// The table of the two lists by kind, kinds in the order they first appear (document 1 first).
CString MakeKindTable(QMFpArray<modFeature*> listA, QMFpArray<modFeature*> listB, bool withLinks);
