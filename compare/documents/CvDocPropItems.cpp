/*
 * Reads property values from a model document through the CCvModelDoc wrapper and compares them
 * pairwise with the items of another document. Read comes first: it asks the host for a value only
 * when PropItemMayRead agrees, and stores it in the item. Compare then works on the stored values
 * alone and never goes back to the host. It adds units to the caller's running `total` and
 * `equal`, and hands `list`, which may be null, on for the records of differences. Partners of
 * another value type, or that CanCompareItems rejects, leave the counters alone and answer true,
 * so true means "no difference found", not "a unit matched".
 */
#include "compare/documents/CvDocPropItems.h"

#include "featuremodel/CompareParam.h"
#include "framework/CCvModelDoc.h"
#include "platform/com/ComBase.h"
#include "platform/host/ITextFormat.h"

// The document kind is tested first, so IsApplicable is not asked for an item that does not belong
// to this kind of document.
bool PropItemMayRead(PropItem* item) { return item->AppliesToDocType() && item->IsApplicable(); }

namespace {

// Runs one comparison helper and answers whether the units it added all matched.
template <class Step>
bool CvDocCountedStep(double& total, double& equal, Step step) {
  // The counters run on across many items, so the totals before the step are kept and only the
  // growth is judged. If total goes from 10 to 12 and equal from 9 to 10, the step added two units
  // and one match, and the answer is false. A step that adds nothing gives 0 == 0 and answers
  // true.
  const double total0 = total, equal0 = equal;
  step();
  return total - total0 == equal - equal0;
}

// Names are needed only for records, so a count without a list skips the message lookup.
CString CvDocItemName(int id, qmCompareInfoList* list) { return list ? GetMessageText(id) : CString(); }

}  // namespace

// ---- Toggles ---------------------------------------------------------------------------------

CvDocTogglePropItem::CvDocTogglePropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                         const int* values, int count, int docTypes, int optionId)
    : BoolPropItem(id, doc, conditionKind, controller, values, count, docTypes), CvDocOption(optionId) {}

void CvDocTogglePropItem::Read() {
  if (PropItemMayRead(this)) m_bValue = m_pDoc->GetUserPreferenceToggle(m_nOptionId);
}

bool CvDocTogglePropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  // The cast goes to the value type's base, not to this class, so a toggle can be compared with
  // any BoolPropItem, whatever source its value was read from. The other item's value is therefore
  // taken through GetValue.
  auto* that = dynamic_cast<BoolPropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  return CvDocCountedStep(total, equal, [&] {
    CompareParam(m_nId, modParam<bool>(m_bValue), modParam<bool>(that->GetValue()), list, &total, &equal);
  });
}

// ---- Longs and colours -----------------------------------------------------------------------

CvDocLongPropItem::CvDocLongPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                     const int* values, int count, int docTypes, int optionId)
    : LongPropItem(id, doc, conditionKind, controller, values, count, docTypes), CvDocOption(optionId) {}

// Only the reading is specific here; the comparison is the one inherited from LongPropItem.
void CvDocLongPropItem::Read() {
  if (PropItemMayRead(this)) m_lValue = m_pDoc->GetUserPreferenceIntegerValue(m_nOptionId);
}

CvDocColorPropItem::CvDocColorPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                       const int* values, int count, int docTypes, int optionId)
    : ColorPropItem(id, doc, conditionKind, controller, values, count, docTypes), CvDocOption(optionId) {}

// The colour arrives as one packed integer, which CvDocColourText later takes apart.
void CvDocColorPropItem::Read() {
  if (PropItemMayRead(this)) m_lValue = m_pDoc->GetUserPreferenceIntegerValue(m_nOptionId);
}

namespace {

// Red is the lowest byte, then green, then blue: 0xFF8040 gives " (64,128,255)". Bits above the
// lowest 24 do not reach the text.
CString CvDocColourText(long colour) {
  CString text;
  text.Format(" (%d,%d,%d)", int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
  return text;
}

}  // namespace

bool CvDocColorPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  auto* that = dynamic_cast<ColorPropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  // Both comparisons run inside one counted step, so the item answers true only if the raw values
  // and the texts both match. Two colours that differ only above the lowest 24 bits add two units
  // but one match, and the answer is false.
  return CvDocCountedStep(total, equal, [&] {
    const CString name = CvDocItemName(m_nId, list);
    int tag = PropItemTwoColours;
    CompareParamValues(name, modParam<long>(m_lValue), modParam<long>(that->GetValue()), list, &total, &equal,
                       CString(), &tag);
    // The caption, like the name, is built only when records are wanted; the text unit is counted
    // either way.
    const CString caption = list ? name + " " + GetMessageText(kPrxMsgColourText) : CString();
    CompareParamValues(caption, modParam<CString>(CvDocColourText(m_lValue)),
                       modParam<CString>(CvDocColourText(that->GetValue())), list, &total, &equal);
  });
}

// ---- Choices and pictures --------------------------------------------------------------------

CvDocEnumPropItem::CvDocEnumPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                     const int* values, int count, int docTypes, const qmValueTextMap* valueTexts,
                                     int optionId)
    : EnumPropItem(id, doc, conditionKind, controller, values, count, docTypes, valueTexts), CvDocOption(optionId) {}

void CvDocEnumPropItem::Read() {
  if (PropItemMayRead(this)) m_nValue = m_pDoc->GetUserPreferenceIntegerValue(m_nOptionId);
}

bool CvDocEnumPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  auto* that = dynamic_cast<EnumPropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  return CvDocCountedStep(total, equal, [&] {
    CompareMappedParamValues(CvDocItemName(m_nId, list), modParam<int>(m_nValue), modParam<int>(that->GetValue()),
                             list, &total, &equal, m_pValueTexts);
  });
}

// The option id is -1 because the value is derived from two preferences rather than one. Read must
// stay overridden here, since the inherited one would pass -1 to the host as a preference id.
CvDocHatchPatternPropItem::CvDocHatchPatternPropItem(int id, CCvModelDoc* doc, int conditionKind,
                                                     PropItem* controller, const int* values, int count,
                                                     int docTypes, const qmValueTextMap* valueTexts)
    : CvDocEnumPropItem(id, doc, conditionKind, controller, values, count, docTypes, valueTexts, -1) {}

void CvDocHatchPatternPropItem::Read() {
  if (!PropItemMayRead(this)) return;
  // The text decides first, and the toggle is asked only when a pattern is named. "NONE" gives 0
  // whatever the toggle says; "Steel" gives 1 with the toggle on and 2 with it off.
  if (m_pDoc->GetUserPreferenceStringValue(kPrxPrefHatchPattern).CompareNoCase("None") == 0)
    m_nValue = 0;
  else
    m_nValue = m_pDoc->GetUserPreferenceToggle(kPrxPrefHatchToggle) ? 1 : 2;
}

CvDocBitMapPropItem::CvDocBitMapPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                         const int* values, int count, int docTypes,
                                         const qmValueTextMap* valueImages, int optionId)
    : BitMapPropItem(id, doc, conditionKind, controller, values, count, docTypes, valueImages),
      CvDocOption(optionId) {}

void CvDocBitMapPropItem::Read() {
  if (PropItemMayRead(this)) m_nValue = m_pDoc->GetUserPreferenceIntegerValue(m_nOptionId);
}

namespace {

// A missing table and a missing value both give -1. The lookup uses find, so the shared table is
// never extended by asking for an unknown value.
int CvDocPictureOf(const qmValueTextMap* table, int value) {
  if (!table) return -1;
  auto it = table->find(value);
  return it == table->end() ? -1 : it->second;
}

}  // namespace

bool CvDocBitMapPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  auto* that = dynamic_cast<BitMapPropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  // The values are compared, not their pictures: two different values count as a difference even
  // if the table gives both the same picture or lacks both. The item counts its unit itself
  // because it also builds its own record.
  const bool same = m_nValue == that->GetValue();
  total += 1;
  equal += same ? 1 : 0;
  if (!same && list)
    qmAppendRecord(list,
                   new qmTplCompareInfo<int>(modParam<int>(CvDocPictureOf(m_pValueImages, m_nValue)),
                                             modParam<int>(CvDocPictureOf(m_pValueImages, that->GetValue()))),
                   GetMessageText(m_nId), CString(), PropItemTwoImages);
  return same;
}

// ---- Doubles ---------------------------------------------------------------------------------

bool CvDoublePropItemBase::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  auto* that = dynamic_cast<DoublePropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  return CvDocCountedStep(total, equal, [&] {
    // The tag is this item's unit kind; the other item's kind is not consulted here.
    int tag = m_nUnitKind;
    CompareParamValues(CvDocItemName(m_nId, list), modParam<double>(m_dValue), modParam<double>(that->GetValue()),
                       list, &total, &equal, CString(), &tag);
  });
}

CvDocDoublePropItem::CvDocDoublePropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                         const int* values, int count, int docTypes, int unitKind, int optionId)
    : CvDoublePropItemBase(id, doc, conditionKind, controller, values, count, docTypes, 0.0, unitKind),
      CvDocOption(optionId) {}

// The number is stored just as the wrapper returns it, with no unit conversion.
void CvDocDoublePropItem::Read() {
  if (PropItemMayRead(this)) m_dValue = m_pDoc->GetUserPreferenceDoubleValue(m_nOptionId);
}

bool CvDocZeroDoublePropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  // With a unit kind the base comparison does all the work, including the counting, so nothing may
  // be added to the counters before this return.
  if (m_nUnitKind != PropItemUnitNone) return CvDoublePropItemBase::Compare(other, total, equal, list);
  auto* that = dynamic_cast<DoublePropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  const double difference = m_dValue - that->GetValue();
  // Both bounds are strict, so a difference of exactly the tolerance counts as unequal, and so
  // does NaN, which fails both tests. With a tolerance of 1e-9, 0 matches 5e-10 but not 2e-9.
  const bool same = difference > -g_dCompareTolerance && difference < g_dCompareTolerance;
  total += 1;
  equal += same ? 1 : 0;
  if (!same && list) {
    // "%lf" writes six decimals, so 0 is shown as 0.000000 and 2.5 as 2.500000.
    CString first, second;
    first.Format("%lf", m_dValue);
    second.Format("%lf", that->GetValue());
    qmAppendRecord(list, new qmTplCompareStringInfo(first, second), GetMessageText(m_nId), CString(), 0);
  }
  return same;
}

// ---- Texts -----------------------------------------------------------------------------------

CvDocStringPropItem::CvDocStringPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                         const int* values, int count, int docTypes, int optionId,
                                         bool caseSensitive)
    : StringPropItem(id, doc, conditionKind, controller, values, count, docTypes, CString(), caseSensitive),
      CvDocOption(optionId) {}

void CvDocStringPropItem::Read() {
  if (!PropItemMayRead(this)) return;
  const CString text = m_pDoc->GetUserPreferenceStringValue(m_nOptionId);
  if (!text.IsEmpty()) m_strValue = text;
}

CvDocTextFPropItem::CvDocTextFPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                                       const int* values, int count, int docTypes, int optionId)
    : PropItem(id, doc, conditionKind, controller, values, count, docTypes), CvDocOption(optionId) {}

CvDocTextFPropItem::~CvDocTextFPropItem() {
  // Gives back the one reference the item has held since its last reading.
  if (m_pValue) m_pValue->Release();
}

void CvDocTextFPropItem::Read() {
  if (!PropItemMayRead(this)) return;
  // The new format is fetched before the old one is released, so an object that the host hands out
  // again is not destroyed in between. The pointer is stored without AddRef: the item takes over
  // the returned reference, and the destructor or the next Read releases it. A null answer leaves
  // the item without a format.
  ITextFormat* format = m_pDoc->GetUserPreferenceTextFormat(m_nOptionId);
  if (m_pValue) m_pValue->Release();
  m_pValue = format;
}

bool CvDocTextFPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  // This cast needs the item's own class, because the format object is held here and not in a
  // shared value type. Both pointers are only lent to the comparison; each item keeps its
  // reference.
  auto* that = dynamic_cast<CvDocTextFPropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  return CvDocCountedStep(total, equal, [&] {
    CompareParamValues(CvDocItemName(m_nId, list), modParam<ITextFormat*>(m_pValue),
                       modParam<ITextFormat*>(that->m_pValue), list, &total, &equal,
                       list ? GetMessageText(kPrxMsgTextFormat) : CString());
  });
}

CvFileSummaryPropItem::CvFileSummaryPropItem(int id, CCvModelDoc* doc, int docTypes, int summaryId)
    : StringPropItem(id, doc, 0, nullptr, nullptr, 0, docTypes), m_nSummaryId(summaryId) {}

void CvFileSummaryPropItem::Read() {
  // Unlike CvDocStringPropItem, an empty answer is stored too, so a reread can clear the text.
  if (PropItemMayRead(this)) m_strValue = m_pDoc->GetTextByIndex(m_nSummaryId);
}

// ---- Custom properties -----------------------------------------------------------------------

CvFileCustomPropItem::CvFileCustomPropItem(int id, CCvModelDoc* doc, int docTypes, int index,
                                           const CString& propertyName, const qmValueTextMap* typeTexts)
    : PropItem(id, doc, 0, nullptr, nullptr, 0, docTypes),
      m_nIndex(index),
      m_strName(propertyName),
      m_pTypeTexts(typeTexts) {}

void CvFileCustomPropItem::Read() {
  if (!PropItemMayRead(this)) return;
  // Value and type are fetched together under the same name, because Compare chooses its rule by
  // the type. Until the first reading the type stays -1.
  m_strValue = m_pDoc->GetCustomPropertyValue(CString(), m_strName);
  m_nType = m_pDoc->GetCustomPropertyType(CString(), m_strName);
}

bool CvFileCustomPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  auto* that = dynamic_cast<CvFileCustomPropItem*>(other);
  // Items are not paired by position: a different name adds no unit and answers true. The caller
  // must bring together the items of one name for a difference to show.
  if (!that || !CanCompareItems(this, that) || m_strName.CompareNoCase(that->m_strName) != 0) return true;
  return CvDocCountedStep(total, equal, [&] {
    // When the types differ, the values are not compared at all. A "5" stored under two different
    // types gives one unit, and the record shows the types instead of two identical texts.
    if (m_nType == that->m_nType)
      CompareParamValues(m_strName, modParam<CString>(m_strValue), modParam<CString>(that->m_strValue), list, &total,
                         &equal);
    else
      CompareMappedParamValues(m_strName, modParam<int>(m_nType), modParam<int>(that->m_nType), list, &total, &equal,
                               m_pTypeTexts, list ? GetMessageText(kPrxMsgCustomType) : CString());
  });
}

// ---- External references ---------------------------------------------------------------------

CvExternalRefPropItem::CvExternalRefPropItem(int id, CCvModelDoc* doc, int docTypes, IUnknown* source,
                                             bool showPrefix, const CString& text)
    : PropItem(id, doc, 0, nullptr, nullptr, 0, docTypes),
      m_pSource(source),
      m_pTexts(new ArrayPropItem<CString>(kPrxMsgExternalRefs, doc, 0, nullptr, nullptr, 0,
                                          PropItemPart | PropItemAssembly)),
      m_bShowPrefix(showPrefix),
      m_strText(text) {
  // This reference keeps the source alive for later readings and is paired with the Release in the
  // destructor. A null source is accepted and skipped in both places.
  if (m_pSource) m_pSource->AddRef();
}

CvExternalRefPropItem::~CvExternalRefPropItem() {
  if (m_pSource) m_pSource->Release();
  // The entries must go before the list, since DeleteTexts reaches them through m_pTexts.
  DeleteTexts();
  delete m_pTexts;
}

// The entries are allocated in Read and belong to this item. The list is emptied right after the
// deletes, so no dangling pointers remain and the function can be called again on an empty list.
void CvExternalRefPropItem::DeleteTexts() {
  for (auto* entry : m_pTexts->GetEntries()) delete entry;
  m_pTexts->GetEntries().RemoveAll();
}

void CvExternalRefPropItem::Read() {
  if (!PropItemMayRead(this)) return;
  m_nRefCount = m_pDoc->GetExternalReferenceCount(m_pSource);
  std::vector<CString> texts;
  m_pDoc->ListExternalReferences(m_pSource, texts, m_statuses);
  // The old entries are freed before SetValues puts new ones in their place; afterwards nothing
  // here would still point to them. The new entries stay allocated until the next Read or the
  // destructor frees them.
  DeleteTexts();
  ArrayPropItem<CString>::EntryList entries;
  for (const CString& text : texts) entries.Add(new qmNamedEntry<CString>{text, CString()});
  m_pTexts->SetValues(entries);
}

std::vector<CString> CvExternalRefPropItem::GetReferenceNames() const {
  // The inner list holds each reference's two texts in turn.
  std::vector<CString> names;
  const auto& entries = m_pTexts->GetEntries();
  // Steps over each reference's second text: the entries A, a, B, b give the names A and B.
  for (int i = 0; i < entries.GetSize(); i += 2) names.push_back(entries[i]->value);
  return names;
}

bool CvExternalRefPropItem::Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) {
  auto* that = dynamic_cast<CvExternalRefPropItem*>(other);
  if (!that || !CanCompareItems(this, that)) return true;
  // The list may already hold records of other items, so its size is noted to mark where this
  // item's records begin. With 5 records before and 8 after, only 5, 6 and 7 get the qualifier.
  const int before = list ? list->GetSize() : 0;
  // The inner answer is dropped, so a caller must read differences from the counters or the list,
  // not from this method's result.
  m_pTexts->Compare(that->m_pTexts, total, equal, list);
  // The qualifier uses this item's setting and text, not the other's, and replaces whatever
  // qualifier the inner comparison set.
  if (list && m_bShowPrefix) {
    const CString qualifier = GetMessageText(kPrxMsgExternalRefOf) + " " + m_strText;
    for (int i = before; i < list->GetSize(); ++i) (*list)[i]->qualifier = qualifier;
  }
  return true;
}
