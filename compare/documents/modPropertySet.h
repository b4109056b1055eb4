// Property sets: the three ordered lists of property groups every compared document builds (its
// file properties, general properties and document options). Both documents of a comparison
// build the same groups in the same order, so sets, groups and items pair up by position;
// comparing two sets gives their similarity (0 to 1) and a record of every group pair that
// differs.
#pragma once

#include "compare/documents/modProperty.h"

class CCvModelDoc;
class modPropertySet;

// The comparison of one set of document 1 with the same set of document 2: the two sets (not
// owned) and one group record, owned, per group pair that differs.
struct modPropertySetDiff {
  modPropertySetDiff(modPropertySet* first, modPropertySet* second) : m_pSet1(first), m_pSet2(second) {}
  ~modPropertySetDiff() { Clear(); }
  modPropertySetDiff(const modPropertySetDiff&) = delete;
  modPropertySetDiff& operator=(const modPropertySetDiff&) = delete;
  // Clears and deletes every group record and empties the list (capacity 10, step 1).
  void Clear();

  modPropertySet* m_pSet1 = nullptr;
  modPropertySet* m_pSet2 = nullptr;
  QMFpArray<modPropertyDiff*> m_groupDiffs{10, 1};
};

class modPropertySet {
 public:
  // nameId: the message code of the set's title; docTypes: bit 0 part, 1 assembly, 2 drawing.
  modPropertySet(int nameId, CCvModelDoc* doc, int docTypes);
  virtual ~modPropertySet();
  modPropertySet(const modPropertySet&) = delete;
  modPropertySet& operator=(const modPropertySet&) = delete;

  // Replaces the groups: the old ones deleted, the set's groups made in their fixed order on
  // the set's document, then each group creates its items. Every group is made whatever the
  // document's kind; its items decide whether they apply.
  virtual void Build();
  // Each group reads its items' values from the document, in order.
  void ReadValues();
  // Deletes every group and empties the list.
  void RemoveAllGroups();

  // The document's kind is one of the set's kinds.
  bool AppliesToDocKind();

  int GetNameId() const { return m_nNameId; }
  CCvModelDoc* GetDocument() const { return m_pDoc; }
  int GetDocTypes() const { return m_nDocTypes; }
  QMFpArray<modProperty*>& GetGroups() { return m_groups; }

 protected:
  // Appends the set's groups, empty, in their order.
  virtual void CreateGroups() {}
  void AddGroup(modProperty* group) { m_groups.Add(group); }

  int m_nNameId;
  CCvModelDoc* m_pDoc;
  int m_nDocTypes;
  QMFpArray<modProperty*> m_groups{10, 1};
};

// File properties (2003): general file data, summary, custom properties, the external
// references of a part and of an assembly.
class modCvFilePropSet : public modPropertySet {
 public:
  explicit modCvFilePropSet(CCvModelDoc* doc, int docTypes = PropItemAllDocs);

 protected:
  void CreateGroups() override;
};

// General properties (2001): the part, assembly and drawing groups.
class modCvGeneralPropSet : public modPropertySet {
 public:
  explicit modCvGeneralPropSet(CCvModelDoc* doc, int docTypes = PropItemAllDocs);

 protected:
  void CreateGroups() override;
};

// Document options (2002): the fifteen option groups.
class modCvDocumentPropSet : public modPropertySet {
 public:
  explicit modCvDocumentPropSet(CCvModelDoc* doc, int docTypes = PropItemAllDocs);

 protected:
  void CreateGroups() override;
};

enum : int {
  kPrxSetGeneral = 2001,
  kPrxSetDocument = 2002,
  kPrxSetFile = 2003,
};

// The similarity of two sets, 0 to 1: 0 when either is missing, their names differ, a
// document's kind is not one of its set's kinds, or they hold different numbers of groups; 1
// when they hold none; else the mean over the group positions of the groups' scores. Each
// group pair scoring at least 0 and below 1 is compared again into a new group record
// appended to `record` (when one is given).
double CompareSetPair(modPropertySet* first, modPropertySet* second, modPropertySetDiff* record);
