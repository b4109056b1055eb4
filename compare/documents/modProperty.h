// Property groups: one titled block of compared properties of one document (the units options,
// the summary information, the custom properties, ...). A property set makes one group of each
// kind for each of the two documents, lets each build and read its items, and compares the
// group of document 1 with the group of document 2: the score is the fraction of equal
// comparisons, and with a difference record the comparison appends the differences.
#pragma once

#include "compare/documents/PropItem.h"
#include "framework/QMFpArray.h"

class CCvModelDoc;
class modProperty;

// The comparison of one group of document 1 with the same group of document 2. The record owns
// its details; the groups belong to their sets.
struct modPropertyDiff {
  modPropertyDiff() = default;
  modPropertyDiff(modProperty* first, modProperty* second) : m_pGroup1(first), m_pGroup2(second) {}
  ~modPropertyDiff() { Clear(); }
  modPropertyDiff(const modPropertyDiff&) = delete;
  modPropertyDiff& operator=(const modPropertyDiff&) = delete;
  // Deletes every detail and empties the list (capacity 10, step 1).
  void Clear();

  modProperty* m_pGroup1 = nullptr;
  modProperty* m_pGroup2 = nullptr;
  qmCompareInfoList m_diffs{10, 1};
};

class modProperty {
 public:
  modProperty(int groupId, CCvModelDoc* doc, int docTypes);
  virtual ~modProperty();
  modProperty(const modProperty&) = delete;
  modProperty& operator=(const modProperty&) = delete;

  // The number of compared properties the report shows for the group.
  virtual int GetItemCount();
  virtual void CreateItems() {}
  // Reads every item in creation order while the group applies to its document's kind.
  virtual void ReadItems();
  // -1 for a missing group or another group id; 0 for groups of different item counts
  // (nothing recorded); else equal / total of the items compared pairwise, 1 when nothing was
  // counted. Differences go into the record when one is given.
  virtual double Compare(modProperty* other, modPropertyDiff* record);
  // Deletes every item and empties the list.
  virtual void RemoveAllItems();

  bool AppliesToDocType();
  PropItem* FindItem(int itemId);

  int GetGroupId() const { return m_nGroupId; }
  CCvModelDoc* GetDocument() const { return m_pDoc; }
  int GetDocTypes() const { return m_nDocTypes; }
  QMFpArray<PropItem*>& GetItems() { return m_items; }

 protected:
  void AddItem(PropItem* item) { m_items.Add(item); }
  // The pairwise comparison of the base into the caller's counters.
  void ComparePairwise(modProperty* other, qmCompareInfoList* list, double& total, double& equal);

  int m_nGroupId;
  CCvModelDoc* m_pDoc;
  int m_nDocTypes;
  QMFpArray<PropItem*> m_items;
};

// equal / total, 1 when nothing was counted.
double GroupScore(double total, double equal);

// --- File groups ----------------------------------------------------------------------------

// File size in kilobytes, summary fields 6, 7 and 5, the folder of the file (of the original
// for a temporary copy) and the dependency count.
class modCvFileGeneral : public modProperty {
 public:
  using modProperty::modProperty;
  void CreateItems() override;
  void ReadItems() override;
};

// Summary fields 2, 3, 4, 0 and 1.
class modCvFileSummary : public modProperty {
 public:
  using modProperty::modProperty;
  void CreateItems() override;
};

// The dependency count and the document's own external references, with the references'
// counts by status.
class modCvFilePartExternalRef : public modProperty {
 public:
  using modProperty::modProperty;
  void CreateItems() override;
  void ReadItems() override;
  double Compare(modProperty* other, modPropertyDiff* record) override;
};

// The dependency count and the external references of the assembly's top-level components'
// documents: the names referenced (one side only, their number), the dependency counts and
// the references' counts by status. Empty for a document that is no assembly.
class modCvFileAssmExternalRef : public modProperty {
 public:
  using modProperty::modProperty;
  void CreateItems() override;
  void ReadItems() override;
  double Compare(modProperty* other, modPropertyDiff* record) override;
};

// The document's own custom properties: their count, then one item per property; compared by
// name (letter case ignored), with the names only one side has as one text.
class modCvFileCustom : public modProperty {
 public:
  using modProperty::modProperty;
  void CreateItems() override;
  int GetItemCount() override;
  void ReadItems() override;
  double Compare(modProperty* other, modPropertyDiff* record) override;
};

// --- General groups -------------------------------------------------------------------------

// Bodies, mass properties, configurations and features of a part.
class modCvGenPart : public modProperty {
 public:
  using modProperty::modProperty;
  void CreateItems() override;
};

// Mass properties, configurations and the component statistics of an assembly (as the wrapper's
// last component walk left them).
class modCvGenAssem : public modProperty {
 public:
  using modProperty::modProperty;
  void CreateItems() override;
};

// Sheets and views of a drawing: the sheet count, all views, the views and the projection of
// each sheet (by name; only the sheets both drawings have are compared) and the layer count.
// Reading the sheet lists activates each sheet in turn and the active one again afterwards.
class modCvGenDrawing : public modProperty {
 public:
  using modProperty::modProperty;
  // The base's destructor empties the list as the base does: the list entries go here.
  ~modCvGenDrawing() override;
  void CreateItems() override;
  void ReadItems() override;
  // Deletes the entries of the sheet lists, then every item.
  void RemoveAllItems() override;

 private:
  void DeleteSheetEntries();
};

// --- Document option groups -----------------------------------------------------------------

// A group of document options built from a fixed table of items; reading and comparing are the
// base's. The list is not emptied before it is built.
class modCvDocOptionGroup : public modProperty {
 public:
  modCvDocOptionGroup(int groupId, CCvModelDoc* doc, int docTypes) : modProperty(groupId, doc, docTypes) {}
  void CreateItems() override;
};

#define HALVORY_PRX_OPTION_GROUP(Name, Id)                                                   \
  class Name : public modCvDocOptionGroup {                                                 \
   public:                                                                                  \
    explicit Name(CCvModelDoc* doc, int docTypes = PropItemAllDocs)                         \
        : modCvDocOptionGroup(Id, doc, docTypes) {}                                         \
  };
HALVORY_PRX_OPTION_GROUP(modCvDocDetailing, 2024)
HALVORY_PRX_OPTION_GROUP(modCvDocDimension, 2025)
HALVORY_PRX_OPTION_GROUP(modCvDocNotes, 2017)
HALVORY_PRX_OPTION_GROUP(modCvDocBalloons, 2018)
HALVORY_PRX_OPTION_GROUP(modCvDocArrows, 2023)
HALVORY_PRX_OPTION_GROUP(modCvDocVirtualSharps, 2020)
HALVORY_PRX_OPTION_GROUP(modCvDocAnnotDisplay, 2021)
HALVORY_PRX_OPTION_GROUP(modCvDocAnnotationsFont, 2019)
HALVORY_PRX_OPTION_GROUP(modCvDocGridSnap, 2016)
HALVORY_PRX_OPTION_GROUP(modCvDocUnits, 2015)
HALVORY_PRX_OPTION_GROUP(modCvDocColors, 2014)
HALVORY_PRX_OPTION_GROUP(modCvDocLineFont, 2022)
HALVORY_PRX_OPTION_GROUP(modCvDocMaterialProps, 2013)
HALVORY_PRX_OPTION_GROUP(modCvDocImageQuality, 2012)
HALVORY_PRX_OPTION_GROUP(modCvDocPlaneDisplay, 2011)
#undef HALVORY_PRX_OPTION_GROUP

// The value tables of the option items (1 to 37): option value -> message id, or image id for
// the image choices. Empty for another number.
const qmValueTextMap* GetPrxOptionValueTable(int number);
