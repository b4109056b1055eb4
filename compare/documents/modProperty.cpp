/*
 * Builds, reads and compares groups of document properties, one group object per document. A group
 * fills its item list in CreateItems and loads values from the document in ReadItems; Compare then
 * sets it against the same group of the other document. The comparisons add to a shared pair of
 * counters, total and equal, which GroupScore turns into the result, and differences go to a list
 * when a record is given. Groups with a fixed item layout are compared by position, while assembly
 * references and custom properties are matched by name. Both sides must therefore be created and
 * read before they are compared.
 */
#include "compare/documents/modProperty.h"

#include <algorithm>

#include "compare/documents/ArrayPropItem.h"
#include "compare/documents/CvDocPropItems.h"
#include "featuremodel/CompareParam.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvPartDoc.h"
#include "framework/CPathSplitter.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IModelDoc2.h"

// ---- Group base --------------------------------------------------------------------------------

void modPropertyDiff::Clear() {
  for (qmCompareInfo* detail : m_diffs) delete detail;
  m_diffs.RemoveAll();
}

// Starts with an empty list: CreateItems is virtual and has to be called once the object is
// complete. The document is kept as a plain pointer and is not deleted here, so it must outlive
// the group's use of it. docTypes is a bit mask tested in AppliesToDocType.
modProperty::modProperty(int groupId, CCvModelDoc* doc, int docTypes)
    : m_nGroupId(groupId), m_pDoc(doc), m_nDocTypes(docTypes), m_items(10, 1) {}

// Inside a destructor the virtual call resolves to this class's RemoveAllItems, so a derived group
// with more to free must do that in its own destructor.
modProperty::~modProperty() { RemoveAllItems(); }

int modProperty::GetItemCount() { return m_items.GetSize(); }

void modProperty::ReadItems() {
  // When the group does not apply, the items keep whatever values they already hold.
  if (!AppliesToDocType()) return;
  for (PropItem* item : m_items) item->Read();
}

// With total 4 and equal 3 the score is 0.75. The test on total also avoids dividing by zero when
// a group had nothing to compare.
double GroupScore(double total, double equal) { return total > 0 ? equal / total : 1.0; }

// Pairs items by index, not by id, so both groups must create their items in the same order. It
// adds to the caller's counters without resetting them, which lets an override carry on with
// further comparisons.
void modProperty::ComparePairwise(modProperty* other, qmCompareInfoList* list, double& total, double& equal) {
  const int count = m_items.GetSize();
  // Stops at the end of the shorter list; a pair with a null on either side is skipped and leaves
  // the counters alone.
  for (int k = 0; k < count && k < other->m_items.GetSize(); ++k)
    if (m_items[k] && other->m_items[k]) m_items[k]->Compare(other->m_items[k], total, equal, list);
}

double modProperty::Compare(modProperty* other, modPropertyDiff* record) {
  // The -1 lies outside the 0 to 1 range of real scores, so a caller can tell "not comparable"
  // from "all different".
  if (!other || other->m_nGroupId != m_nGroupId) return -1;
  // With different sizes the positions no longer correspond, so no pair is compared.
  if (m_items.GetSize() != other->m_items.GetSize()) return 0;
  double total = 0, equal = 0;
  ComparePairwise(other, record ? &record->m_diffs : nullptr, total, equal);
  return GroupScore(total, equal);
}

// Pointers obtained earlier from FindItem or GetItems dangle after this call.
void modProperty::RemoveAllItems() {
  for (PropItem* item : m_items) delete item;
  m_items.RemoveAll();
}

// Tests the bit numbered by the document kind: kind 1, an assembly, needs bit value 2 in the mask.
// A missing document never applies, which lets the ReadItems methods use m_pDoc after this check
// without testing it again.
bool modProperty::AppliesToDocType() {
  if (!m_pDoc) return false;
  const int kind = m_pDoc->GetDocKind();
  // Keeps the shift below within the three known kinds; a negative shift count would be undefined.
  if (kind < 0 || kind > 2) return false;
  return (m_nDocTypes & (1 << kind)) != 0;
}

// Returns the first match in list order. Ids can repeat within a group, as with component
// references and custom properties, so those items have to be reached by walking the list.
PropItem* modProperty::FindItem(int itemId) {
  for (PropItem* item : m_items)
    if (item && item->GetId() == itemId) return item;
  return nullptr;
}

// ---- File groups -----------------------------------------------------------------------------

namespace {

constexpr int kPrxItemFileSize = 2260;
constexpr int kPrxItemFolder = 2244;
// Used by the general, part and assembly file groups alike. Lookups stay within one group, so the
// shared id does not clash.
constexpr int kPrxItemDependencies = 2245;
constexpr int kPrxItemPartRefs = 2309;

// The host's dependency count with all its flags off, halved.
long PrxFileGroupDependencies(CCvModelDoc* doc) { return doc->GetHalvedCount(0, 0); }

// Does nothing if the group has no item with this id or if that item does not hold a long.
void PrxFileGroupSetLong(modProperty& group, int itemId, long value) {
  if (auto* item = dynamic_cast<LongPropItem*>(group.FindItem(itemId))) item->SetValue(value);
}

// Adds the references in each status 0, 1, 3, 4, 5 and their sum (status 2 is not counted).
void PrxFileGroupStatusCounts(const std::vector<int>& statuses, long counts[6]) {
  // The slot is the position in this table, not the status itself: status 3 goes to counts[2].
  // Statuses 0, 3, 3, 2 give the counts 1, 0, 2, 0, 0 and the sum 3.
  static const int kStatuses[5] = {0, 1, 3, 4, 5};
  for (int s = 0; s < 5; ++s)
    for (int status : statuses)
      if (status == kStatuses[s]) {
        // Adds to what is already there, so callers must zero the array first and may call again
        // to accumulate over several lists.
        ++counts[s];
        ++counts[5];
      }
}

// The six status counts of two sides, compared as longs in their order.
void PrxFileGroupCompareStatusCounts(const long counts1[6], const long counts2[6], qmCompareInfoList* list,
                                     double& total, double& equal) {
  // Message ids in slot order; the last one labels the sum. One extra reference in status 3 thus
  // shows up both in slot 2 and in the sum.
  static const int kNames[6] = {1675, 1676, 1677, 1678, 1679, 1663};
  for (int s = 0; s < 6; ++s)
    CompareLongItem(kNames[s], modParam<long>(counts1[s]), modParam<long>(counts2[s]), list, total, equal);
}

}  // namespace

// Emptying the list first lets the method be called again without doubling the items. The order of
// the AddItem calls fixes the positions used by the pairwise comparison.
void modCvFileGeneral::CreateItems() {
  RemoveAllItems();
  AddItem(new LongPropItem(kPrxItemFileSize, m_pDoc, 0, nullptr, nullptr, 0, PropItemAllDocs, 0));
  AddItem(new CvFileSummaryPropItem(2241, m_pDoc, PropItemAllDocs, 6));
  AddItem(new CvFileSummaryPropItem(2242, m_pDoc, PropItemAllDocs, 7));
  AddItem(new CvFileSummaryPropItem(2243, m_pDoc, PropItemAllDocs, 5));
  AddItem(new StringPropItem(kPrxItemFolder, m_pDoc, 0, nullptr, nullptr, 0, PropItemAllDocs, CString(), true));
  AddItem(new LongPropItem(kPrxItemDependencies, m_pDoc, 0, nullptr, nullptr, 0, PropItemAllDocs, 0));
}

// Sets size, folder and dependency count straight from the document and calls Read just for the
// summary fields. The size division drops the remainder: 2047 bytes become 1 and anything under
// 1024 bytes becomes 0, so small size changes can compare as equal.
void modCvFileGeneral::ReadItems() {
  if (!AppliesToDocType()) return;
  // The length as the 32-bit integer the host's file API gives, in whole kilobytes.
  PrxFileGroupSetLong(*this, kPrxItemFileSize, long(int(m_pDoc->GetFileSize())) / 1024);
  for (PropItem* item : m_items)
    if (dynamic_cast<CvFileSummaryPropItem*>(item)) item->Read();
  if (auto* folder = dynamic_cast<StringPropItem*>(FindItem(kPrxItemFolder))) {
    // For a temporary copy the copy's own path would report the temporary folder as a difference,
    // so the original path is taken.
    const CString path = m_pDoc->IsTempCopy() ? m_pDoc->GetOriginalPath() : m_pDoc->GetPathName();
    folder->SetValue(CPathSplitter(path).GetFolder());
  }
  PrxFileGroupSetLong(*this, kPrxItemDependencies, PrxFileGroupDependencies(m_pDoc));
}

void modCvFileSummary::CreateItems() {
  RemoveAllItems();
  // Each row is an item id followed by the summary field number it reads. Row order is comparison
  // order; reading and comparing are left to the base class.
  static const int kFields[5][2] = {{2236, 2}, {2237, 3}, {2238, 4}, {2239, 0}, {2240, 1}};
  for (const auto& field : kFields)
    AddItem(new CvFileSummaryPropItem(field[0], m_pDoc, PropItemAllDocs, field[1]));
}

void modCvFilePartExternalRef::CreateItems() {
  RemoveAllItems();
  AddItem(new LongPropItem(kPrxItemDependencies, m_pDoc, 0, nullptr, nullptr, 0, PropItemPart, 0));
  AddItem(new CvExternalRefPropItem(kPrxItemPartRefs, m_pDoc, PropItemPart, nullptr, false));
}

void modCvFilePartExternalRef::ReadItems() {
  if (!AppliesToDocType()) return;
  PrxFileGroupSetLong(*this, kPrxItemDependencies, PrxFileGroupDependencies(m_pDoc));
  if (PropItem* refs = FindItem(kPrxItemPartRefs)) refs->Read();
}

// Runs the base's pairwise comparison, then adds six status comparisons to the same counters, so
// the score covers both. The statuses come from the reference items, so both groups must have been
// read before.
double modCvFilePartExternalRef::Compare(modProperty* other, modPropertyDiff* record) {
  if (!other || other->GetGroupId() != m_nGroupId) return -1;
  if (m_items.GetSize() != other->GetItems().GetSize()) return 0;
  qmCompareInfoList* list = record ? &record->m_diffs : nullptr;
  double total = 0, equal = 0;
  ComparePairwise(other, list, total, equal);
  // Zeroed because the counting helper only increments. A side without a reference item simply
  // compares as six zeros.
  long counts1[6] = {}, counts2[6] = {};
  if (auto* refs = dynamic_cast<CvExternalRefPropItem*>(FindItem(kPrxItemPartRefs)))
    PrxFileGroupStatusCounts(refs->GetStatuses(), counts1);
  if (auto* refs = dynamic_cast<CvExternalRefPropItem*>(other->FindItem(kPrxItemPartRefs)))
    PrxFileGroupStatusCounts(refs->GetStatuses(), counts2);
  PrxFileGroupCompareStatusCounts(counts1, counts2, list, total, equal);
  return GroupScore(total, equal);
}

// ---- Assembly external references --------------------------------------------------------------

namespace {

// Shared by the items of all components, so they are selected by walking the list and testing the
// id.
constexpr int kPrxItemComponentRefs = 2310;

// One side of the assembly comparison: its dependency count, the distinct referenced names in
// the order first seen (letter case counts), and the status counts over all its components.
struct PrxAssemblyReferences {
  long dependencies = 0;
  std::vector<CString> names;
  long counts[6] = {};

  // Works through the public interface of modProperty, so it serves both this group and the other
  // one. It gathers values already held by the items and does not read the document.
  explicit PrxAssemblyReferences(modProperty& group) {
    if (auto* count = dynamic_cast<LongPropItem*>(group.FindItem(kPrxItemDependencies))) dependencies = count->GetValue();
    for (PropItem* item : group.GetItems()) {
      auto* refs = dynamic_cast<CvExternalRefPropItem*>(item);
      if (!refs || refs->GetId() != kPrxItemComponentRefs) continue;
      // Names are made distinct across components but statuses are not: if one component refers to
      // x and y and another to y and z, the names are x, y, z while all four statuses are counted.
      for (const CString& name : refs->GetReferenceNames())
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      PrxFileGroupStatusCounts(refs->GetStatuses(), counts);
    }
  }
};

}  // namespace

void modCvFileAssmExternalRef::CreateItems() {
  RemoveAllItems();
  // Leaves the list empty for a missing document or another kind, so not even the dependency item
  // exists then.
  if (!m_pDoc || m_pDoc->GetDocKind() != 1) return;
  AddItem(new LongPropItem(kPrxItemDependencies, m_pDoc, 0, nullptr, nullptr, 0, PropItemAssembly, 0));
  auto* assembly = dynamic_cast<CCvAssemblyDoc*>(m_pDoc);
  std::vector<IComponent2*> children =
      CCvAssemblyDoc::ChildComponents(assembly ? assembly->GetRootComponent() : nullptr);
  // The loop takes over one reference to each child component and gives it back at the end of the
  // pass.
  for (IComponent2* child : children) {
    if (!child) continue;
    IModelDoc2* model = nullptr;
    child->GetModelDoc2(&model);
    // A component that yields no model gets no item. Item counts can therefore differ between two
    // assemblies, which is why Compare does not check them.
    if (model) {
      BSTR name = nullptr;
      child->GetName2(&name);
      auto* item = new CvExternalRefPropItem(kPrxItemComponentRefs, m_pDoc, PropItemAssembly, model, true);
      item->SetComponentName(CString(halvory::com::ToString(name)));
      // The string returned by the host belongs to the caller; it is freed after its text has been
      // converted.
      SysFreeString(name);
      AddItem(item);
      model->Release();
    }
    // Stands outside the model test so that components without a model are released too.
    child->Release();
  }
}

void modCvFileAssmExternalRef::ReadItems() {
  if (!AppliesToDocType()) return;
  PrxFileGroupSetLong(*this, kPrxItemDependencies, PrxFileGroupDependencies(m_pDoc));
  for (PropItem* item : m_items)
    if (item->GetId() == kPrxItemComponentRefs) item->Read();
}

// Compares the assemblies as wholes, not component by component: dependency count, number of
// distinct names, names found on one side, then the status counts. Different item counts are
// accepted, unlike in the base.
double modCvFileAssmExternalRef::Compare(modProperty* other, modPropertyDiff* record) {
  if (!other || other->GetGroupId() != m_nGroupId) return -1;
  qmCompareInfoList* list = record ? &record->m_diffs : nullptr;
  const PrxAssemblyReferences side1(*this), side2(*other);
  using Entry = qmNamedEntry<int>;
  // entries1 and entries2 own the entries. The other four arrays receive the sorted result of the
  // matching and are not deleted from.
  QMFpArray<Entry*> entries1, entries2, matched1, matched2, only1, only2;
  // The value 0 is a filler, since just the name takes part in the matching.
  for (const CString& name : side1.names) entries1.Add(new Entry{0, name});
  for (const CString& name : side2.names) entries2.Add(new Entry{0, name});
  MatchEntriesByName(entries1, entries2, matched1, matched2, only1, only2);
  double total = 0, equal = 0;
  CompareLongItem(1672, modParam<long>(side1.dependencies), modParam<long>(side2.dependencies), list, total, equal);
  // The title is put together only when there is a list to record into; the score needs no text.
  CompareParamValues(list ? GetMessageText(kPrxMsgExternalRefs) + " " + GetMessageText(152) : CString(),
                     modParam<long>(long(side1.names.size())), modParam<long>(long(side2.names.size())), list,
                     &total, &equal);
  // Catches replaced references that the count misses: with a, b on one side and b, c on the
  // other, both counts are 2, but the texts are "a" and "c". With nothing left over on either side
  // both texts are empty.
  CompareParamValues(list ? GetMessageText(1662) + " " + GetMessageText(kPrxMsgExternalRefs) : CString(),
                     modParam<CString>(JoinEntryNames(only1)), modParam<CString>(JoinEntryNames(only2)), list,
                     &total, &equal);
  PrxFileGroupCompareStatusCounts(side1.counts, side2.counts, list, total, equal);
  // Deleted last, because the joined texts above are still built from these entries.
  for (Entry* e : entries1) delete e;
  for (Entry* e : entries2) delete e;
  return GroupScore(total, equal);
}

// ---- Custom properties -------------------------------------------------------------------------

namespace {

constexpr int kPrxItemCustomCount = 2246;
constexpr int kPrxItemCustomProperty = 2247;
constexpr int kPrxMsgCustomOneSide = 1654;

// The names joined, each followed by the separator, trailing commas and blanks trimmed.
template <class Entries>
CString PrxFileGroupJoin(const Entries& entries, const char* separator) {
  // For the names a and b with the separator ", " the loop builds "a, b, " and the trim leaves "a,
  // b". The trim works on a fixed set of characters, so another separator would stay at the end.
  CString text;
  for (auto* entry : entries) text += entry->name + separator;
  text.TrimRight(", ");
  return text;
}

}  // namespace

void modCvFileCustom::CreateItems() {
  RemoveAllItems();
  // Without a document the count is -1, which still creates the count item below but no property
  // items.
  const int count = m_pDoc ? m_pDoc->GetCustomPropertyCount(CString()) : -1;
  AddItem(new LongPropItem(kPrxItemCustomCount, m_pDoc, 0, nullptr, nullptr, 0, m_nDocTypes, count));
  if (count <= 0) return;
  // The array is handed over to this method, which frees it with delete[] after the items are
  // built.
  CString* names = m_pDoc->GetCustomPropertyNames(CString());
  if (!names) return;
  // The property number given to the item starts at 1, while the name array starts at 0.
  for (int i = 1; i <= count; ++i)
    AddItem(new CvFileCustomPropItem(kPrxItemCustomProperty, m_pDoc, m_nDocTypes, i, names[i - 1], nullptr));
  delete[] names;
}

// The extra one stands for the comparison of names found on one side, which Compare adds without
// an item of its own. Three properties make four items with the count, and the result is 5.
int modCvFileCustom::GetItemCount() { return m_items.GetSize() + 1; }

// Refreshes the count and the values of existing items but does not rebuild the list. Properties
// added to the document since CreateItems need another CreateItems call to appear.
void modCvFileCustom::ReadItems() {
  if (!AppliesToDocType()) return;
  PrxFileGroupSetLong(*this, kPrxItemCustomCount, m_pDoc->GetCustomPropertyCount(CString()));
  for (PropItem* item : m_items)
    if (item->GetId() != kPrxItemCustomCount) item->Read();
}

// Matches properties by name because the two documents may hold them in different order or number.
// Matched pairs are compared by value, and names without a partner are compared as one text per
// side.
double modCvFileCustom::Compare(modProperty* other, modPropertyDiff* record) {
  if (!other || other->GetGroupId() != m_nGroupId) return -1;
  qmCompareInfoList* list = record ? &record->m_diffs : nullptr;
  using Entry = qmNamedEntry<PropItem*>;
  QMFpArray<Entry*> entries1, entries2;
  // The entries are new objects, but their value points to items that still belong to the group.
  auto collect = [](modProperty* group, QMFpArray<Entry*>& entries) {
    for (PropItem* item : group->GetItems())
      if (auto* custom = dynamic_cast<CvFileCustomPropItem*>(item))
        if (custom->GetId() != kPrxItemCustomCount) entries.Add(new Entry{custom, custom->GetPropertyName()});
  };
  collect(this, entries1);
  collect(other, entries2);
  QMFpArray<Entry*> matched1, matched2, only1, only2;
  MatchEntriesByName(entries1, entries2, matched1, matched2, only1, only2);
  double total = 0, equal = 0;
  // Counts the property items collected above, not the value stored in the count item.
  CompareParamValues(list ? GetMessageText(kPrxItemCustomCount) : CString(), modParam<long>(entries1.GetSize()),
                     modParam<long>(entries2.GetSize()), list, &total, &equal);
  // matched1 and matched2 run in parallel: the same index holds the two items of one name.
  for (int i = 0; i < matched1.GetSize(); ++i) matched1[i]->value->Compare(matched2[i]->value, total, equal, list);
  CompareStringItem(kPrxMsgCustomOneSide, modParam<CString>(PrxFileGroupJoin(only1, ", ")),
                    modParam<CString>(PrxFileGroupJoin(only2, ", ")), list, total, equal);
  for (Entry* e : entries1) delete e;
  for (Entry* e : entries2) delete e;
  return GroupScore(total, equal);
}

// ---- General groups ----------------------------------------------------------------------------

namespace {

// Adds an item that gets its value through a getter function, filling in the constructor arguments
// that are the same for all these items. What follows docTypes is passed on unchanged, such as a
// default value and a unit.
template <class Item, class Getter, class... Rest>
void PrxGenAdd(modProperty& group, QMFpArray<PropItem*>& items, Getter getter, int id, int docTypes, Rest... rest) {
  items.Add(new Item(getter, id, group.GetDocument(), 0, nullptr, nullptr, 0, docTypes, rest...));
}

// Gives null for another kind of document, which the readers below turn into 0.
CCvPartDoc* PrxGenPart(CCvModelDoc* doc) { return dynamic_cast<CCvPartDoc*>(doc); }
CCvAssemblyDoc* PrxGenAssem(CCvModelDoc* doc) { return dynamic_cast<CCvAssemblyDoc*>(doc); }

// Readers of the general items; each answers 0 (or an empty text) for another kind of wrapper.
long PrxGenSolidElements(CCvModelDoc* d) { return PrxGenPart(d) ? PrxGenPart(d)->GetBodyFaceCount(0) : 0; }
long PrxGenSheetElements(CCvModelDoc* d) { return PrxGenPart(d) ? PrxGenPart(d)->GetBodyFaceCount(1) : 0; }
// This and the following readers that call the wrapper directly need a non-null document;
// ReadItems has already turned a missing one away through AppliesToDocType.
double PrxGenMass(CCvModelDoc* d) { return d->GetMassProperty5(); }
double PrxGenVolume(CCvModelDoc* d) { return d->GetMassProperty3(); }
double PrxGenCentreX(CCvModelDoc* d) { return d->GetMassProperty0(); }
double PrxGenCentreY(CCvModelDoc* d) { return d->GetMassProperty1(); }
double PrxGenCentreZ(CCvModelDoc* d) { return d->GetMassProperty2(); }
long PrxGenNameListCount(CCvModelDoc* d) { return d->GetNameListCount(); }
CString PrxGenConfigName(CCvModelDoc* d) { return d->GetActiveConfigurationName(); }
CString PrxGenConfigText(CCvModelDoc* d) { return d->GetActiveConfigurationText(); }
long PrxGenFeatures(CCvModelDoc* d) { return d->CountUserFeatures(); }
long PrxGenFeaturesInState(CCvModelDoc* d) { return d->CountSuppressedFeatures(); }

using PrxAssemblyCounter = int (CCvAssemblyDoc::*)();
// Taking the counter as a template argument makes each use a plain function of the signature
// long(CCvModelDoc*), so it can be stored in a table as a function pointer.
template <PrxAssemblyCounter counter>
long PrxGenAssemblyCount(CCvModelDoc* d) {
  CCvAssemblyDoc* assembly = PrxGenAssem(d);
  return assembly ? long((assembly->*counter)()) : 0;
}
using PrxAssemblyField = int (CCvAssemblyDoc::*)() const;
// A separate template is needed because a pointer to a const member function has a different type
// from one to a non-const member function.
template <PrxAssemblyField field>
long PrxGenAssemblyField(CCvModelDoc* d) {
  CCvAssemblyDoc* assembly = PrxGenAssem(d);
  return assembly ? long((assembly->*field)()) : 0;
}

}  // namespace

// Reading and comparing stay with the base class, because the items carry their own getters. Both
// documents get the same twelve items in the same order, as the comparison by position requires.
void modCvGenPart::CreateItems() {
  RemoveAllItems();
  const int p = PropItemPart;
  PrxGenAdd<CvPartLongPropItem>(*this, m_items, PrxGenSolidElements, 2282, p, 0L);
  PrxGenAdd<CvPartLongPropItem>(*this, m_items, PrxGenSheetElements, 2283, p, 0L);
  PrxGenAdd<CvPartDoublePropItem>(*this, m_items, PrxGenMass, 2251, p, 0.0, int(PropItemUnitMass));
  PrxGenAdd<CvPartDoublePropItem>(*this, m_items, PrxGenVolume, 2252, p, 0.0, int(PropItemUnitVolume));
  PrxGenAdd<CvPartDoublePropItem>(*this, m_items, PrxGenCentreX, 2253, p, 0.0, int(PropItemUnitLength));
  PrxGenAdd<CvPartDoublePropItem>(*this, m_items, PrxGenCentreY, 2254, p, 0.0, int(PropItemUnitLength));
  PrxGenAdd<CvPartDoublePropItem>(*this, m_items, PrxGenCentreZ, 2255, p, 0.0, int(PropItemUnitLength));
  PrxGenAdd<CvPartLongPropItem>(*this, m_items, PrxGenNameListCount, 2249, p, 0L);
  PrxGenAdd<CvPartStringPropItem>(*this, m_items, PrxGenConfigName, 2256, p);
  PrxGenAdd<CvPartStringPropItem>(*this, m_items, PrxGenConfigText, 2307, p);
  PrxGenAdd<CvPartLongPropItem>(*this, m_items, PrxGenFeatures, 2257, p, 0L);
  PrxGenAdd<CvPartLongPropItem>(*this, m_items, PrxGenFeaturesInState, 2258, p, 0L);
}

void modCvGenAssem::CreateItems() {
  RemoveAllItems();
  const int a = PropItemAssembly;
  PrxGenAdd<CvAssmDoublePropItem>(*this, m_items, PrxGenMass, 2284, a, 0.0, int(PropItemUnitMass));
  PrxGenAdd<CvAssmDoublePropItem>(*this, m_items, PrxGenVolume, 2285, a, 0.0, int(PropItemUnitVolume));
  PrxGenAdd<CvAssmDoublePropItem>(*this, m_items, PrxGenCentreX, 2286, a, 0.0, int(PropItemUnitLength));
  PrxGenAdd<CvAssmDoublePropItem>(*this, m_items, PrxGenCentreY, 2287, a, 0.0, int(PropItemUnitLength));
  PrxGenAdd<CvAssmDoublePropItem>(*this, m_items, PrxGenCentreZ, 2288, a, 0.0, int(PropItemUnitLength));
  PrxGenAdd<CvAssmLongPropItem>(*this, m_items, PrxGenNameListCount, 2289, a, 0L);
  PrxGenAdd<CvAssmStringPropItem>(*this, m_items, PrxGenConfigName, 2290, a);
  PrxGenAdd<CvAssmStringPropItem>(*this, m_items, PrxGenConfigText, 2308, a);
  struct Counter {
    int id;
    long (*read)(CCvModelDoc*);
  };
  // Pairs each item id with its reader. The rows become items in this order, so inserting one
  // shifts the positions after it on both sides alike.
  static const Counter kCounters[] = {
      {2267, PrxGenAssemblyField<&CCvAssemblyDoc::GetPartCount>},
      {2268, PrxGenAssemblyField<&CCvAssemblyDoc::GetSubAssemblyCount>},
      {2313, PrxGenAssemblyField<&CCvAssemblyDoc::GetState0Count>},
      {2314, PrxGenAssemblyField<&CCvAssemblyDoc::GetState1Count>},
      {2269, PrxGenAssemblyField<&CCvAssemblyDoc::GetComponentCount>},
      {2270, PrxGenAssemblyCount<&CCvAssemblyDoc::GetTopLevelState0Count>},
      {2271, PrxGenAssemblyCount<&CCvAssemblyDoc::GetTopLevelState1Count>},
      {2259, PrxGenAssemblyCount<&CCvAssemblyDoc::GetTopLevelComponentCount>},
      {2272, PrxGenAssemblyCount<&CCvAssemblyDoc::GetMateCount>},
      {2273, PrxGenAssemblyCount<&CCvAssemblyDoc::GetFeatureCount>},
      {2274, PrxGenAssemblyField<&CCvAssemblyDoc::GetDepth>},
      {2345, PrxGenAssemblyField<&CCvAssemblyDoc::GetState3Count>},
      {2346, PrxGenAssemblyField<&CCvAssemblyDoc::GetState2Count>},
      {2347, PrxGenAssemblyField<&CCvAssemblyDoc::GetState4Count>},
      {2348, PrxGenAssemblyField<&CCvAssemblyDoc::GetUniquePartCount>},
      {2349, PrxGenAssemblyField<&CCvAssemblyDoc::GetUniqueAssemblyCount>},
      {2350, PrxGenAssemblyField<&CCvAssemblyDoc::GetBodyCount>},
      {2351, PrxGenAssemblyCount<&CCvAssemblyDoc::GetSuppressedFeatureCount>},
  };
  // Appends the 18 counters after the eight items above, which makes 26 in all.
  for (const Counter& c : kCounters) PrxGenAdd<CvAssmLongPropItem>(*this, m_items, c.read, c.id, a, 0L);
}

// ---- Drawings ----------------------------------------------------------------------------------

namespace {

constexpr int kPrxItemSheetViews = 2265;
constexpr int kPrxItemSheetProjections = 2261;
constexpr int kPrxMsgFirstAngle = 1652;
constexpr int kPrxMsgThirdAngle = 1653;

CCvDrawingDoc* PrxGenDrawing(CCvModelDoc* doc) { return dynamic_cast<CCvDrawingDoc*>(doc); }

long PrxGenSheetCount(CCvModelDoc* d) { return PrxGenDrawing(d) ? PrxGenDrawing(d)->GetSheetCount() : 0; }
long PrxGenAllViews(CCvModelDoc* d) { return PrxGenDrawing(d) ? PrxGenDrawing(d)->CountAllViews() : 0; }
long PrxGenLayers(CCvModelDoc* d) { return PrxGenDrawing(d) ? PrxGenDrawing(d)->GetObjectCount() : 0; }

// One entry per sheet the drawing names, from `read` on that sheet made active (when there are
// several). A sheet the host does not make active, or whose value cannot be read, gets no
// entry; the sheet active before is made active again however the walk ends.
template <class T, class Read>
void PrxCollectSheets(CCvDrawingDoc* drawing, QMFpArray<qmNamedEntry<T>*>& entries, Read read) {
  // Leaves entries empty when the document is no drawing. Otherwise the entries are allocated here
  // and the caller takes them over.
  if (!drawing) return;
  const std::vector<CString> names = drawing->GetSheetNames();
  // Must exist before the first ActivateSheet call; its destructor brings the former sheet back
  // when the function is left.
  CCvActiveSheetGuard restorer(drawing->GetDrawingDoc(), int(names.size()));
  for (const CString& name : names) {
    // A lone sheet is read without being activated.
    if (names.size() > 1 && !drawing->ActivateSheet(name)) continue;
    // Made anew for each sheet so that no value carries over from the sheet before.
    T value{};
    if (read(drawing, value)) entries.Add(new qmNamedEntry<T>{value, name});
  }
}

// The number of views of each sheet, keyed by the sheet's name.
void CollectSheetViewCounts(CCvDrawingDoc* drawing, ArrayPropItem<long>::EntryList& entries) {
  PrxCollectSheets<long>(drawing, entries, [](CCvDrawingDoc* d, long& views) {
    // Always succeeds, so a sheet without views still gets an entry, with the value 0.
    views = d->CountViewsOnActiveSheet();
    return true;
  });
}

// The projection of each sheet as the text of message 1652 (first angle) or 1653.
void CollectSheetProjections(CCvDrawingDoc* drawing, ArrayPropItem<CString>::EntryList& entries) {
  PrxCollectSheets<CString>(drawing, entries, [](CCvDrawingDoc* d, CString& text) {
    double values[7] = {};
    // Without this exit the zeroed array would make an unreadable sheet look like third angle.
    if (!d->GetActiveSheetProperties(values)) return false;
    // A value of 1 in slot 4 gives message 1652 and 0 gives 1653.
    text = GetMessageText(values[4] != 0 ? kPrxMsgFirstAngle : kPrxMsgThirdAngle);
    return true;
  });
}

// T must be the element type the item was created with; for another type, or a null item, the cast
// fails and nothing is deleted. Emptying the list afterwards keeps a second call from deleting the
// same entries again.
template <class T>
void PrxDeleteEntries(PropItem* item) {
  auto* list = dynamic_cast<ArrayPropItem<T>*>(item);
  if (!list) return;
  for (auto* entry : list->GetEntries()) delete entry;
  list->GetEntries().RemoveAll();
}

}  // namespace

// Runs while the items still exist, so the entries can be reached through them; the base
// destructor deletes the items afterwards.
modCvGenDrawing::~modCvGenDrawing() { DeleteSheetEntries(); }

void modCvGenDrawing::DeleteSheetEntries() {
  // The element types here must agree with those used for the two ids in CreateItems.
  PrxDeleteEntries<long>(FindItem(kPrxItemSheetViews));
  PrxDeleteEntries<CString>(FindItem(kPrxItemSheetProjections));
}

void modCvGenDrawing::RemoveAllItems() {
  // Comes before the base call because the entries can be reached only through the items that call
  // deletes.
  DeleteSheetEntries();
  modProperty::RemoveAllItems();
}

// Builds three plain counts and two per-sheet lists. The lists have no getter; ReadItems fills
// them.
void modCvGenDrawing::CreateItems() {
  RemoveAllItems();
  const int d = PropItemDrawing;
  PrxGenAdd<CvDwgLongPropItem>(*this, m_items, PrxGenSheetCount, 2250, d, 0L);
  PrxGenAdd<CvDwgLongPropItem>(*this, m_items, PrxGenAllViews, 2264, d, 0L);
  AddItem(new ArrayPropItem<long>(kPrxItemSheetViews, m_pDoc, 0, nullptr, nullptr, 0, d, 0, true));
  PrxGenAdd<CvDwgLongPropItem>(*this, m_items, PrxGenLayers, 2266, d, 0L);
  AddItem(new ArrayPropItem<CString>(kPrxItemSheetProjections, m_pDoc, 0, nullptr, nullptr, 0, d, 0, true));
}

void modCvGenDrawing::ReadItems() {
  if (!AppliesToDocType()) return;
  CCvDrawingDoc* drawing = PrxGenDrawing(m_pDoc);
  // Frees the entries of an earlier read before new ones are set, so the group can be read
  // repeatedly.
  DeleteSheetEntries();
  // The type of an item decides how it is read. The two lists each make their own walk over the
  // sheets, with the active sheet restored after each walk.
  for (PropItem* item : m_items) {
    if (auto* views = dynamic_cast<ArrayPropItem<long>*>(item)) {
      // Holds bare pointers and does not free them at the end of the block; they are deleted later
      // through the item's own list.
      ArrayPropItem<long>::EntryList entries;
      CollectSheetViewCounts(drawing, entries);
      views->SetValues(entries);
    } else if (auto* projections = dynamic_cast<ArrayPropItem<CString>*>(item)) {
      ArrayPropItem<CString>::EntryList entries;
      CollectSheetProjections(drawing, entries);
      projections->SetValues(entries);
    } else {
      item->Read();
    }
  }
}
