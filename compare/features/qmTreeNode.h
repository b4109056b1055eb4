// The nodes of the feature comparison's result trees. Every item of a result tree carries one
// as its item data: the node knows its item, the feature it stands for, what kind of row it is
// and its partner item in the other tree. Selecting an item brings both documents into view,
// marks the feature in its document, paints the features of the subtree in the result colours
// and, for a modified feature, lists its differences in the details list.
//
// The document compare control builds the trees of its feature page with these classes too.
#pragma once

#include "compare/features/qmBaseNode.h"

class modFeature;

// The two colours of a colour row of the details list, kept as the row's item data.
struct qmSorvikListCtrlColorData {
  COLORREF colour1 = 0;
  COLORREF colour2 = 0;
};

// Row types of a qmTreeNode.
enum qmTreeNodeType : int {
  qmNodeGroup = 0,       // a root or group row
  qmNodeModified = 1,    // a modified feature
  qmNodeUnique = 2,      // a feature found in one document only
  qmNodeUncompared = 4,  // a feature of a kind that is not compared
};

class qmTreeNode : public qmBaseNode {
 public:
  qmTreeNode(modFeature* feature, HTREEITEM item);
  qmTreeNode(const qmTreeNode&) = default;
  qmTreeNode& operator=(const qmTreeNode&) = default;
  // Forgets the item and the kind (the base forgets the tree).
  ~qmTreeNode() override;

  // The tree the nodes look their children up in.
  static void SetTreeCtrl(CTreeCtrl* tree);
  static CTreeCtrl* GetTreeCtrl();

  // Both documents into view, the feature marked in its document, the subtree painted.
  void OnSelected(qmptrWrapper comparison, CListCtrl* list) override;
  // The subtree's leaves in their result colours (on) or their saved appearance (off), in the
  // document of `document` only.
  bool Highlight(qmptrWrapper comparison, bool on, qmptrWrapper document) override;
  bool Select(qmptrWrapper comparison, bool select) override;
  // A colour row; the row keeps `colours` as its item data (the details list owns it then; any
  // other list gets the row without it).
  void InsertColorItem(CListCtrl* list, CString name, qmSorvikListCtrlColorData* colours, CString qualifier, int row);

  // The document of the comparison whose features hold `feature`; null when there is none.
  static qmsrvDoc* GetDoc(modFeature* feature, qmsrvDiffSet* comparison);
  // Takes the highlight back from both documents' unique features and, when the modified
  // lists are of one length, from the modified ones.
  static void RemoveHighlightColorForAllFeat(qmsrvDiffSet* comparison);
  // Clears the selection in both documents of the application's current comparison.
  static void ClearSelection();

  // On the class-wide tree: 1 the old item is an ancestor of the new one, 0 the new one is an
  // ancestor of the old one, 2 siblings, 3 otherwise (or a node missing).
  static int GetRelation(qmTreeNode* newNode, qmTreeNode* oldNode);
  // Highlight (Select) on every leaf below the node, or on the node itself when it has no
  // children; 1.
  int HighlightTree(qmptrWrapper comparison, bool on, qmptrWrapper document) {
    HighlightSubtree(comparison, on, document);
    return 1;
  }
  int SelectTree(qmptrWrapper comparison);

  modFeature* feature;
  int type = qmNodeGroup;
  HTREEITEM partner = nullptr;

 protected:
  // Lengths, angles, volumes and points in the tool's units; tag 11's "-" as zero.
  void RecordValueTexts(qmCompareInfo& record, CString texts[2]) override;
  // The colour row of the two colours, when the record holds them.
  void InsertColourRecord(CListCtrl* list, qmCompareInfo& record, int row) override;
  // The child nodes in the class-wide tree (items without a node left out).
  std::vector<qmTreeNode*> ChildNodes();
  // Activates d, redraws it, marks the feature through its first face and redraws again.
  static void MarkInDocument(qmsrvDoc* document, modFeature* feature);
};

class qmModifiedFeatNode : public qmTreeNode {
 public:
  qmModifiedFeatNode(modFeature* feature, HTREEITEM item) : qmTreeNode(feature, item) {}
  qmModifiedFeatNode(const qmModifiedFeatNode&) = default;
  qmModifiedFeatNode(qmModifiedFeatNode&&) = default;
  qmModifiedFeatNode& operator=(const qmModifiedFeatNode&) = default;
  qmModifiedFeatNode& operator=(qmModifiedFeatNode&&) = default;
  // The base's selection, then the pair's differences in the list.
  void OnSelected(qmptrWrapper comparison, CListCtrl* list) override;
};

class qmUnCmpFeatNode : public qmTreeNode {
 public:
  qmUnCmpFeatNode(modFeature* feature, HTREEITEM item) : qmTreeNode(feature, item) {}
  qmUnCmpFeatNode(const qmUnCmpFeatNode&) = default;
  qmUnCmpFeatNode(qmUnCmpFeatNode&&) = default;
  qmUnCmpFeatNode& operator=(const qmUnCmpFeatNode&) = default;
  qmUnCmpFeatNode& operator=(qmUnCmpFeatNode&&) = default;
  // Selects the subtree's features in their documents, then the base's selection.
  void OnSelected(qmptrWrapper comparison, CListCtrl* list) override;
};
