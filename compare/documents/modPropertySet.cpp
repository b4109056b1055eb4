/*
 * Turns fixed tables of constructor rows into the ordered group lists of a document and scores two
 * such lists against each other, position by position. Build empties a set, lets the CreateGroups
 * override of the concrete set append one group per row, then has the groups create their items;
 * ReadValues fills those items afterwards. CompareSetPair matches groups by index alone, so it
 * relies on both sets having been built from the same table. A set owns its groups, and a
 * difference record owns the group records added to it.
 */
#include "compare/documents/modPropertySet.h"

#include "framework/CCvModelDoc.h"

namespace {

constexpr int kP = PropItemPart, kA = PropItemAssembly, kD = PropItemDrawing, kPAD = PropItemAllDocs;

template <class Group>
modProperty* MakeGroup(int id, CCvModelDoc* doc, int docTypes) {
  return new Group(id, doc, docTypes);
}

// Takes the id only to share the signature of MakeGroup, so that both kinds of maker fit the same
// row type; the option groups are constructed without it.
template <class Group>
modProperty* MakeOptionGroup(int, CCvModelDoc* doc, int docTypes) {
  return new Group(doc, docTypes);
}

struct PrxSetRow {
  modProperty* (*make)(int id, CCvModelDoc* doc, int docTypes);
  int id;
  int docTypes;
};

// Row order is the order of the groups in the set, and so decides which groups face each other in
// a comparison.
const PrxSetRow kFileGroups[] = {
    {MakeGroup<modCvFileGeneral>, 2027, kPAD},
    {MakeGroup<modCvFileSummary>, 2026, kPAD},
    {MakeGroup<modCvFileCustom>, 2028, kPAD},
    {MakeGroup<modCvFilePartExternalRef>, 2032, kP},
    {MakeGroup<modCvFileAssmExternalRef>, 2033, kA},
};

const PrxSetRow kGeneralGroups[] = {
    {MakeGroup<modCvGenPart>, 2010, kP},
    {MakeGroup<modCvGenAssem>, 2029, kA},
    {MakeGroup<modCvGenDrawing>, 2030, kD},
};

const PrxSetRow kDocumentGroups[] = {
    {MakeOptionGroup<modCvDocDetailing>, 2024, kPAD},
    {MakeOptionGroup<modCvDocDimension>, 2025, kPAD},
    {MakeOptionGroup<modCvDocNotes>, 2017, kPAD},
    {MakeOptionGroup<modCvDocBalloons>, 2018, kPAD},
    {MakeOptionGroup<modCvDocArrows>, 2023, kPAD},
    {MakeOptionGroup<modCvDocVirtualSharps>, 2020, kPAD},
    {MakeOptionGroup<modCvDocAnnotDisplay>, 2021, kPAD},
    {MakeOptionGroup<modCvDocAnnotationsFont>, 2019, kPAD},
    {MakeOptionGroup<modCvDocGridSnap>, 2016, kPAD},
    {MakeOptionGroup<modCvDocUnits>, 2015, kPAD},
    {MakeOptionGroup<modCvDocColors>, 2014, kP | kA},
    {MakeOptionGroup<modCvDocLineFont>, 2022, kD},
    {MakeOptionGroup<modCvDocMaterialProps>, 2013, kP},
    {MakeOptionGroup<modCvDocImageQuality>, 2012, kPAD},
    {MakeOptionGroup<modCvDocPlaneDisplay>, 2011, kP | kA},
};

// N is deduced from the array, so a table can gain or lose rows without a count to keep in step.
template <size_t N>
void AddRows(const PrxSetRow (&rows)[N], CCvModelDoc* doc, QMFpArray<modProperty*>& groups) {
  for (const PrxSetRow& row : rows) groups.Add(row.make(row.id, doc, row.docTypes));
}

// The document's kind is one of the mask's kinds; never for a missing document or another kind.
bool KindInMask(CCvModelDoc* doc, int mask) {
  if (!doc) return false;
  const int kind = doc->GetDocKind();
  // The range test comes before the shift, because shifting by a negative kind is undefined. With
  // the mask for part and assembly (1 | 2 = 3), kind 1 gives bit 2 and matches, while kind 2 gives
  // bit 4 and does not.
  return kind >= 0 && kind <= 2 && (mask & (1 << kind)) != 0;
}

}  // namespace

void modPropertySetDiff::Clear() {
  for (modPropertyDiff* group : m_groupDiffs) delete group;
  m_groupDiffs.RemoveAll();
}

modPropertySet::modPropertySet(int nameId, CCvModelDoc* doc, int docTypes)
    : m_nNameId(nameId), m_pDoc(doc), m_nDocTypes(docTypes) {}

modPropertySet::~modPropertySet() { RemoveAllGroups(); }

void modPropertySet::RemoveAllGroups() {
  for (modProperty* group : m_groups) delete group;
  m_groups.RemoveAll();
}

void modPropertySet::Build() {
  // Emptying first keeps a repeated Build from appending a second run of groups. CreateGroups is
  // virtual, so Build has to run on a finished object: from the base constructor it would reach
  // the empty base version.
  RemoveAllGroups();
  CreateGroups();
  for (modProperty* group : m_groups)
    if (group) group->CreateItems();
}

void modPropertySet::ReadValues() {
  for (modProperty* group : m_groups)
    if (group) group->ReadItems();
}

bool modPropertySet::AppliesToDocKind() { return KindInMask(m_pDoc, m_nDocTypes); }

modCvFilePropSet::modCvFilePropSet(CCvModelDoc* doc, int docTypes) : modPropertySet(kPrxSetFile, doc, docTypes) {}
void modCvFilePropSet::CreateGroups() { AddRows(kFileGroups, m_pDoc, m_groups); }

modCvGeneralPropSet::modCvGeneralPropSet(CCvModelDoc* doc, int docTypes)
    : modPropertySet(kPrxSetGeneral, doc, docTypes) {}
void modCvGeneralPropSet::CreateGroups() { AddRows(kGeneralGroups, m_pDoc, m_groups); }

modCvDocumentPropSet::modCvDocumentPropSet(CCvModelDoc* doc, int docTypes)
    : modPropertySet(kPrxSetDocument, doc, docTypes) {}
void modCvDocumentPropSet::CreateGroups() { AddRows(kDocumentGroups, m_pDoc, m_groups); }

double CompareSetPair(modPropertySet* first, modPropertySet* second, modPropertySetDiff* record) {
  if (!first || !second || first->GetNameId() != second->GetNameId()) return 0;
  if (!first->AppliesToDocKind() || !second->AppliesToDocKind()) return 0;
  QMFpArray<modProperty*>& groups1 = first->GetGroups();
  QMFpArray<modProperty*>& groups2 = second->GetGroups();
  const int count = groups1.GetSize();
  if (count != groups2.GetSize()) return 0;
  // Two empty sets count as equal; leaving here also keeps the final division away from zero.
  if (count == 0) return 1.0;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    modProperty* group1 = groups1[i];
    modProperty* group2 = groups2[i];
    // A position with a missing group adds nothing to the sum but still counts in the divisor, so
    // it lowers the result.
    if (!group1 || !group2) continue;
    // The first pass asks for the score alone; a record is allocated and filled by a second pass
    // only for a pair that turns out to differ.
    const double score = group1->Compare(group2, nullptr);
    sum += score;
    if (score >= 0 && score < 1 && record) {
      auto* diff = new modPropertyDiff(group1, group2);
      group1->Compare(group2, diff);
      record->m_groupDiffs.Add(diff);
    }
  }
  // Five groups scoring 1, 0.5, 1, 1 and 0.5 give 4 / 5 = 0.8, with two records added.
  return sum / count;
}
