/*
 * Supplies what the compared values of two documents have in common: deciding whether a pair of
 * items may be compared, then counting and recording the outcome. Compare first passes both items
 * through CanCompareItems, which asks each for its condition and its document kind; the condition
 * leads back through controlling items by way of ConditionHolds. Only then are the running total
 * and equal counts raised and, given a list, a record added for a difference. Long and string
 * items are compared here, while the remaining classes just store their value and leave the rest
 * to the base constructor.
 */
#include "compare/documents/PropItem.h"

#include "framework/CCvModelDoc.h"

PropItem::PropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                   int docTypes)
    : m_nId(id),
      m_pDoc(doc),
      m_nConditionKind(conditionKind),
      m_pController(controller),
      m_pConditionValues(nullptr),
      m_nConditionCount(count),
      m_nDocTypes(docTypes)
{
    // A count of 0 or -1, or a null array, leaves the pointer null, and ConditionHolds then
    // answers false, so an item with a nonzero condition kind and no values does not apply.
    if (count > 0 && values) {
        m_pConditionValues = new int[count];
        for (int i = 0; i < count; ++i)
            m_pConditionValues[i] = values[i];
    }
}

PropItem::~PropItem()
{
    // Only the copy of the values is owned. The document and the controller are borrowed, and the
    // controller of a conditional item must still exist whenever IsApplicable runs.
    delete[] m_pConditionValues;
}

bool PropItem::ConditionHolds(PropItem* controller, const int* values, int count)
{
    // An inapplicable controller fails the test whatever value it holds, so switching off one item
    // also switches off those that depend on it alone. The IsApplicable call makes this recursive,
    // so controllers must not form a loop.
    if (!controller || !values || !controller->IsApplicable())
        return false;
    const int value = controller->GetIntValue();
    for (int i = 0; i < count; ++i)
        if (values[i] == value)
            return true;
    return false;
}

bool PropItem::IsApplicable()
{
    return m_nConditionKind == 0 || ConditionHolds(m_pController, m_pConditionValues, m_nConditionCount);
}

bool PropItem::AppliesToDocType()
{
    if (!m_pDoc)
        return false;
    switch (m_pDoc->GetDocKind()) {
    // Kinds 0, 1 and 2 pair with bits 1, 2 and 4: a mask of 3 gives 3 & 4 = 0 for kind 2, so that
    // item does not apply there.
    case 0: return (m_nDocTypes & PropItemPart) != 0;
    case 1: return (m_nDocTypes & PropItemAssembly) != 0;
    case 2: return (m_nDocTypes & PropItemDrawing) != 0;
    default: return false;
    }
}

bool CanCompareItems(PropItem* item1, PropItem* item2)
{
    return item1 && item2 && item1->GetId() == item2->GetId() && item1->IsApplicable() && item2->IsApplicable() &&
           item1->AppliesToDocType() && item2->AppliesToDocType();
}

int CompareLongItem(int nameId, modParam<long> value1, modParam<long> value2, qmCompareInfoList* list,
                    double& total, double& equal)
{
    return CompareParam(nameId, value1, value2, list, &total, &equal);
}

int CompareStringItem(int nameId, modParam<CString> value1, modParam<CString> value2, qmCompareInfoList* list,
                      double& total, double& equal)
{
    return CompareParam(nameId, value1, value2, list, &total, &equal);
}

// ---- LongPropItem ------------------------------------------------------------------------

LongPropItem::LongPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                           int count, int docTypes, long value)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes), m_lValue(value)
{
}

bool LongPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list)
{
    // A null partner or one of another class casts to null and counts as nothing to compare.
    auto* that = dynamic_cast<LongPropItem*>(other);
    if (!that || !CanCompareItems(this, that))
        return true;
    // The counters accumulate over many items, so the verdict uses only this call's increments:
    // going from total 5 and equal 4 to 6 and 4 gives 1 against 0, hence false.
    const double total0 = total;
    const double equal0 = equal;
    CompareLongItem(m_nId, modParam<long>(m_lValue), modParam<long>(that->m_lValue), list, total, equal);
    return total - total0 == equal - equal0;
}

// ---- StringPropItem ----------------------------------------------------------------------

StringPropItem::StringPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                               int count, int docTypes, const CString& value, bool caseSensitive)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes),
      m_strValue(value),
      m_bCaseSensitive(caseSensitive)
{
}

bool StringPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list)
{
    auto* that = dynamic_cast<StringPropItem*>(other);
    if (!that || !CanCompareItems(this, that))
        return true;
    if (m_bCaseSensitive)
        return CompareStringItem(m_nId, modParam<CString>(m_strValue), modParam<CString>(that->m_strValue), list,
                                 total, equal) == 1;
    // CompareStringItem serves the exact case, so ignoring case means counting the unit and
    // building the record by hand: "Steel" against "STEEL" adds 1 to both counters and makes no
    // record.
    const bool same = m_strValue.CompareNoCase(that->m_strValue) == 0;
    total += 1;
    equal += same ? 1 : 0;
    if (!same && list)
        qmAppendRecord(list, new qmTplCompareInfo<CString>(modParam<CString>(m_strValue), modParam<CString>(that->m_strValue)),
                       GetMessageText(m_nId), CString(), 0);
    return same;
}

// ---- The value carriers of the host-bound items ------------------------------------------

DoublePropItem::DoublePropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                               int count, int docTypes, double value, int unitKind)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes), m_dValue(value), m_nUnitKind(unitKind)
{
}

BoolPropItem::BoolPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                           int count, int docTypes, bool value)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes), m_bValue(value)
{
}

EnumPropItem::EnumPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                           int count, int docTypes, const qmValueTextMap* valueTexts, int value)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes), m_pValueTexts(valueTexts), m_nValue(value)
{
}

ColorPropItem::ColorPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                             int count, int docTypes, long value)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes), m_lValue(value)
{
}

BitMapPropItem::BitMapPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                               int count, int docTypes, const qmValueTextMap* valueImages, int value)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes),
      m_pValueImages(valueImages),
      m_nValue(value)
{
}
