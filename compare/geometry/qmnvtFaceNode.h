// The nodes of the geometry comparison's result tree: face nodes (headers, document branches,
// faces found in one document only, changed face pairs and their two faces) and volume nodes
// (the volume header, the group of the two subtraction results, each result and the common
// volume). Each hangs on its tree item as item data; the result dialogs call them when the
// user selects or right-clicks an item. Selecting colours the faces below the item by
// category, selects their outer loops with a label and, for a changed pair, lists the pair's
// details; a volume node arranges the windows and shows the result bodies of its kind.
//
// The document compare control builds its geometry page with these classes too.
#pragma once

#include "compare/features/qmBaseNode.h"
#include "framework/QMFpArray.h"

class CAddInDoc;
class CDiffSet;
class qmnvtCvFace;

// The comparison and the document in a node wrapper (its second and third cells).
qmptrWrapper qmnvtWrap(CDiffSet* set, CAddInDoc* doc = nullptr);
inline CDiffSet* qmnvtSetOf(const qmptrWrapper& w) { return static_cast<CDiffSet*>(w.cells[1]); }
inline CAddInDoc* qmnvtDocOf(const qmptrWrapper& w) { return static_cast<CAddInDoc*>(w.cells[2]); }

// Face categories of a face node.
enum qmFacePropty_e : int {
  qmFaceUnique = 0,   // found in one document only
  qmFaceChanged = 1,  // a face of a changed pair, or the pair itself
  qmFaceGroup = 2,    // a header or branch
};

// Node types of a volume node.
enum qmVolDiffNodeType_e : int {
  qmVolHeader = 1,
  qmVolCommon = 2,
  qmVolSubtractGroup = 3,
  qmVolAminusB = 4,
  qmVolBminusA = 5,
};

// Commands of the nodes' context menus.
enum : UINT {
  kNvtMenuFaceDetails = 40001,
  kNvtMenuVolumeFailure = 40003,
};

class qmnvtFaceNode : public qmBaseNode {
 public:
  qmnvtFaceNode(long number, qmFacePropty_e category, HTREEITEM item);
  qmnvtFaceNode(const qmnvtFaceNode&) = default;
  qmnvtFaceNode& operator=(const qmnvtFaceNode&) = default;

  static void SetTreeCtrl(CTreeCtrl* tree);
  static long GetFaceID(qmnvtCvFace* face);
  // Takes the colours of the node's faces back in both documents of the comparison.
  static void RemoveHighlightColorForAllFaces(CDiffSet* set, qmBaseNode* node);
  static void ClearLoopSelection();
  // The first record of the array with the number; null when none.
  static qmnvtCvFace* GetFaceFromFaceList(QMFpArray<qmnvtCvFace*>& faces, long number);
  // The face of the number among document 1's and then document 2's faces found in one
  // document only, then their changed faces; doc is the document whose list held it (null
  // when none).
  static qmnvtCvFace* GetFaceFromID(CDiffSet* set, long number, CAddInDoc*& doc);

  long GetID() const { return m_number; }
  qmFacePropty_e GetFaceType() const { return m_category; }

  // Both documents side by side, the faces below the node coloured in both, document 1 active.
  void OnSelected(qmptrWrapper w, CListCtrl* list) override;
  // The node's face in its category's colour (on) or its former appearance (off), when the face
  // belongs to the wrapper's document; false without comparison and document.
  bool Highlight(qmptrWrapper w1, bool on, qmptrWrapper w2) override;

  // The node's face selected in its document with the category's label.
  void SelectOuterLoops();
  // SelectOuterLoops on every child, recursively, or on the node itself without children.
  void SelectChildrenOuterLoops();

 protected:
  // Lengths and angles in the tool's units.
  void RecordValueTexts(qmCompareInfo& record, CString texts[2]) override;
  // The node of a child item of this node's item in the shared tree; null when none.
  static qmBaseNode* NodeOf(HTREEITEM item);

  long m_number;
  qmFacePropty_e m_category;
};

class qmnvtUniqueFaceNode : public qmnvtFaceNode {
 public:
  using qmnvtFaceNode::qmnvtFaceNode;
  // The face node's selection, then the outer loops of the faces below.
  void OnSelected(qmptrWrapper w, CListCtrl* list) override;
};

class qmnvtModifiedFaceNode : public qmnvtFaceNode {
 public:
  using qmnvtFaceNode::qmnvtFaceNode;
  // The faces of the pair node's two children, when it has exactly two; else f1 and f2 stay.
  static void GetModifiedFaceFromPairNode(qmnvtCvFace*& f1, qmnvtCvFace*& f2, CDiffSet* set, qmBaseNode* pair);
  // The same for the pair this node stands for (itself, or its parent item's node).
  void GetModifiedFacePair(qmnvtCvFace*& f1, qmnvtCvFace*& f2, CDiffSet* set);

  // The face node's selection and the outer loops, then the pair's details in the list.
  void OnSelected(qmptrWrapper w, CListCtrl* list) override;
  // Menu 130: its command opens the face details of the result dialog.
  void OnRMB(qmptrWrapper w) override;

 private:
  qmBaseNode* PairNode();
};

class qmnvtVolDiffNode : public qmBaseNode {
 public:
  qmnvtVolDiffNode(qmVolDiffNodeType_e type, HTREEITEM item);
  qmnvtVolDiffNode(const qmnvtVolDiffNode&) = default;
  qmnvtVolDiffNode& operator=(const qmnvtVolDiffNode&) = default;

  qmVolDiffNodeType_e GetType() const { return m_type; }
  // The result bodies of the node's kind in the comparison's result document (nothing
  // without one, as in part comparisons).
  void HighLightVolumeSel(CDiffSet* set, bool on);

  void OnSelected(qmptrWrapper w, CListCtrl* list) override;
  void OnDeselected(qmptrWrapper w, CListCtrl* list) override;
  // Menu 158 when the volume comparison failed in part; its command shows the failure tip.
  void OnRMB(qmptrWrapper w) override;

 private:
  qmVolDiffNodeType_e m_type;
};

// The volume comparison failed in part: a status other than 1, 2 and 6 with an operation
// whose result is neither 0 nor 6.
bool NvtVolumeFailedInPart(const CDiffSet* set);
