// The base of the suite's result-tree nodes. Every item of a result tree carries a node as its
// item data; the result windows call the node's operations when the user selects or
// right-clicks its item. The feature compare and the geometry compare controls derive their
// nodes from it, and the document compare control builds its pages with theirs.
#pragma once

#include "featuremodel/qmCompareInfo.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/win/WinTypes.h"

class CListCtrl;
class qmsrvDiffSet;
class qmsrvDoc;

// Four pointer-sized cells handed to the node operations by value. The feature comparison uses
// the first for the comparison and the fourth for a document; the geometry comparison the
// second for the comparison and the third for a document.
struct qmptrWrapper {
  void* cells[4] = {nullptr, nullptr, nullptr, nullptr};

  qmptrWrapper() = default;
  qmptrWrapper(const qmptrWrapper&) = default;
  qmptrWrapper& operator=(const qmptrWrapper&) = default;
  ~qmptrWrapper() { Clear(); }
  void Clear() {
    for (void*& cell : cells) cell = nullptr;
  }

  static qmptrWrapper OfComparison(qmsrvDiffSet* comparison);
  static qmptrWrapper OfDocument(qmsrvDoc* document);
  qmsrvDiffSet* Comparison() const { return static_cast<qmsrvDiffSet*>(cells[0]); }
  qmsrvDoc* Document() const { return static_cast<qmsrvDoc*>(cells[3]); }
};

class qmBaseNode {
 public:
  qmBaseNode() = default;
  qmBaseNode(const qmBaseNode&) = default;
  qmBaseNode& operator=(const qmBaseNode&) = default;
  // Forgets the shared tree: its owner sets it again before the nodes are used.
  virtual ~qmBaseNode();

  virtual void OnSelected(qmptrWrapper comparison, CListCtrl* list) = 0;
  virtual void OnDeselected(qmptrWrapper comparison, CListCtrl* list);
  virtual void OnRMB(qmptrWrapper comparison);
  // A row of a name, two images and a text at `row`.
  virtual void InsertImageItem(CListCtrl* list, CString name, int image1, int image2, CString text, int row);
  // A row of four texts at `row`; empty texts of the first three become "-" (also in `texts`).
  virtual void InsertTextItem(CListCtrl* list, CString texts[4], int row);
  // One row per record at its index: its name, its two values as the tool formats them
  // (RecordValueTexts) and its qualifier. Tags 4, 6 and 8 give no row; colours (tag 7) the
  // row InsertColourRecord makes. Nothing without list or records.
  virtual void InsertDiffDetails(CListCtrl* list, const qmCompareInfoList* records);
  virtual bool Highlight(qmptrWrapper comparison, bool on, qmptrWrapper document);
  virtual bool Select(qmptrWrapper comparison, bool select);

  // The tree every node looks its children up in.
  static void SetSharedTree(CTreeCtrl* tree);
  static CTreeCtrl* GetSharedTree();
  // Direct children of the node's item in the shared tree (0 without tree or item).
  int GetChildCount();
  // The node of each child item in order, recursively, or Highlight on the node itself when
  // it has no children; true.
  bool HighlightSubtree(qmptrWrapper comparison, bool on, qmptrWrapper document);

  HTREEITEM item = nullptr;
  // 0 a volume result and 1 a face of the geometry comparison, 2 a feature comparison's node.
  int kind = 2;

 protected:
  // The two value texts of a record; the record's own texts here.
  virtual void RecordValueTexts(qmCompareInfo& record, CString texts[2]);
  // The row of a colour record; none here.
  virtual void InsertColourRecord(CListCtrl* list, qmCompareInfo& record, int row);
};
