// The nodes of the document comparison's property tree: qmNode heads a part of the tree,
// qmPropNode stands for one property group that differs and writes one detail row per
// difference record into the details list, its two values as text in the document's units
// (lengths, per-length values, angles, masses, volumes, densities), two colour swatches or two
// pictures.
#pragma once

#include "compare/features/qmBaseNode.h"

class CTreeCtrl;

class qmNode : public qmBaseNode {
 public:
  qmNode() { kind = 0; }
  // Forgets the module's property tree.
  ~qmNode() override;

  void OnSelected(qmptrWrapper comparison, CListCtrl* list) override;
  // One row per record, appended after the list's rows: texts by the record's tag, a colour
  // row (tag 7) whose two colours become the row's item data, a picture row (tag 8) through
  // the control's picture table. Nothing without a list or records.
  void InsertDiffDetails(CListCtrl* list, const qmCompareInfoList* records) override;

  // The tree the property nodes belong to; the properties page sets it.
  static void SetTreeCtrl(CTreeCtrl* tree);
  static CTreeCtrl* GetTreeCtrl();

 protected:
  // The texts of the base listing (qmBaseNode::InsertDiffDetails, rows from the top): lengths,
  // angles, volumes and points in the tool's units, other tags the record's own texts.
  void RecordValueTexts(qmCompareInfo& record, CString texts[2]) override;
};

class qmPropNode : public qmNode {
 public:
  // The details of one group record; the record (and the comparison) keeps them.
  explicit qmPropNode(const qmCompareInfoList* details) : m_pDetails(details) {}

  // Writes its detail rows into the list when one is given.
  void OnSelected(qmptrWrapper comparison, CListCtrl* list) override;
  const qmCompareInfoList* GetDetails() const { return m_pDetails; }

 private:
  const qmCompareInfoList* m_pDetails;
};

// The two value texts of a record as the property rows show them, by its tag: 1 lengths, 2
// per-length values, 3 angles, 4 masses, 5 volumes, 6 densities in the units of the host's
// length and angle options; any other tag (and a record without typed values) the record's own
// texts.
void PrxRecordValueTexts(qmCompareInfo& record, CString texts[2]);
// The positions of a record of tag 9 (three coordinates) or 10 (two) in the host's length
// units; false, the texts untouched, for any other record.
bool PrxRecordPositionTexts(qmCompareInfo& record, CString texts[2]);
// The bitmap id of a picture's text id in the control's picture table; -1 without the table
// or an entry.
int PrxPictureOf(int textId);
