/*
 * Thin adapters that wrap a pair of list values in modParam objects of their type for
 * CompareParamValues, plus the builders of the names that list entries are reported under.
 */
#include "compare/documents/ArrayPropItem.h"

int CompareArrayValues(const CString& name, long value1, long value2, qmCompareInfoList* list, double& total,
                       double& equal)
{
    return CompareParamValues(name, modParam<long>(value1), modParam<long>(value2), list, &total, &equal);
}

int CompareArrayValues(const CString& name, const CString& value1, const CString& value2, qmCompareInfoList* list,
                       double& total, double& equal)
{
    return CompareParamValues(name, modParam<CString>(value1), modParam<CString>(value2), list, &total, &equal);
}

CString ArrayEntryName(int itemId, const CString& key)
{
    return GetMessageText(itemId) + " [ " + key + " ]";
}

CString ArrayEntryName(int itemId, int position)
{
    CString index;
    // ArrayPropItem::Compare passes i + 1, so the first entry reads "[1]".
    index.Format("[%d]", position);
    return GetMessageText(itemId) + index;
}
