/*
 * Carries out what a click on a result row does in the two compared documents and in the details
 * list. A row's item data is its node; the tree nodes look their children up in is shared by the
 * whole class, while the comparison and document travel as wrapped pointers. Selection activates
 * and tiles the documents, marks the row's feature, then walks down to the leaves and paints each
 * in its own document. Modified rows go on to list the differences of their pair, and uncompared
 * rows first select their leaves. The static helpers undo the painting and the selection.
 */
#include "compare/features/qmTreeNode.h"

#include "compare/features/qmSorvikListCtrl.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvSettings.h"
#include "compare/features/qmsrvValueText.h"
#include "featuremodel/modCvFeature.h"
#include "framework/CCvGraphicsView.h"
#include "framework/qmfccvFrame.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/CListCtrl.h"

namespace {

// Tiles the host's document windows one above the other.
constexpr int kNodeTileHorizontal = 1;

// Does nothing without an application or a document, so callers may pass a document they failed to
// find.
void NodeActivate(qmsrvDoc* document) {
  qmsrvApp* app = GetSRVApp();
  if (app && document) app->ActivateDoc(document);
}

void NodeClearSelection(qmsrvDoc* document) {
  if (document) document->ClearSelection();
}

// Without an application or a settings key the result is 0, which Highlight takes as "do not
// paint".
COLORREF NodeSettingsColour(const char* name) {
  COLORREF colour = 0;
  qmsrvApp* app = GetSRVApp();
  if (CSettingsKey* key = app ? app->GetSettingsKey() : nullptr) key->GetValue(name, colour);
  return colour;
}

// Compares pointers, not contents. The document must not be null; GetDoc checks that before it
// calls.
bool NodeHolds(qmsrvDoc* document, modFeature* feature) {
  for (modFeature* f : document->GetAllFeatures())
    if (f == feature) return true;
  return false;
}

}  // namespace

qmptrWrapper qmptrWrapper::OfComparison(qmsrvDiffSet* comparison) {
  qmptrWrapper w;
  w.cells[0] = comparison;
  return w;
}

qmptrWrapper qmptrWrapper::OfDocument(qmsrvDoc* document) {
  qmptrWrapper w;
  w.cells[3] = document;
  return w;
}

// --- qmTreeNode -------------------------------------------------------------------------------

qmTreeNode::qmTreeNode(modFeature* feature, HTREEITEM item) : feature(feature) {
  // The parameter hides the member of the same name, so the member has to be named through this.
  this->item = item;
  kind = 2;
}

qmTreeNode::~qmTreeNode() {
  item = nullptr;
  kind = 0;
}

// All nodes share this one tree. It must be the tree that holds a node's item before the node's
// children or relations are looked up.
void qmTreeNode::SetTreeCtrl(CTreeCtrl* tree) { SetSharedTree(tree); }

CTreeCtrl* qmTreeNode::GetTreeCtrl() { return GetSharedTree(); }

std::vector<qmTreeNode*> qmTreeNode::ChildNodes() {
  std::vector<qmTreeNode*> nodes;
  CTreeCtrl* tree = GetSharedTree();
  if (!tree || !item) return nodes;
  for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
    if (auto* node = reinterpret_cast<qmTreeNode*>(tree->GetItemData(child))) nodes.push_back(node);
  return nodes;
}

// Ancestors are tried before siblings. A node compared with itself gives 3, because the parent
// walk starts one level up and neither sibling walk visits the starting item.
int qmTreeNode::GetRelation(qmTreeNode* newNode, qmTreeNode* oldNode) {
  CTreeCtrl* tree = GetSharedTree();
  if (!newNode || !oldNode || !tree) return 3;
  auto isAncestor = [tree](HTREEITEM ancestor, HTREEITEM of) {
    for (HTREEITEM p = tree->GetParentItem(of); p; p = tree->GetParentItem(p))
      if (p == ancestor) return true;
    return false;
  };
  if (isAncestor(oldNode->item, newNode->item)) return 1;
  if (isAncestor(newNode->item, oldNode->item)) return 0;
  for (HTREEITEM s = tree->GetNextSiblingItem(newNode->item); s; s = tree->GetNextSiblingItem(s))
    if (s == oldNode->item) return 2;
  // The walk above covers only the later siblings; this one covers the earlier ones.
  for (HTREEITEM s = tree->GetPrevSiblingItem(newNode->item); s; s = tree->GetPrevSiblingItem(s))
    if (s == oldNode->item) return 2;
  return 3;
}

// Only leaves are selected: a node with children passes the call down and does not select its own
// feature. The wrapper goes by value, so a child clearing its copy leaves the next child's intact.
int qmTreeNode::SelectTree(qmptrWrapper comparison) {
  if (GetChildCount() != 0) {
    for (qmTreeNode* child : ChildNodes()) child->SelectTree(comparison);
  } else {
    Select(comparison, true);
  }
  comparison.Clear();
  return 1;
}

qmsrvDoc* qmTreeNode::GetDoc(modFeature* feature, qmsrvDiffSet* comparison) {
  if (!comparison || !feature) return nullptr;
  qmsrvDoc* document1 = comparison->GetDocument1();
  qmsrvDoc* document2 = comparison->GetDocument2();
  // Both documents must be there, even when the feature could be found in the first one alone.
  if (!document1 || !document2) return nullptr;
  if (NodeHolds(document1, feature)) return document1;
  if (NodeHolds(document2, feature)) return document2;
  return nullptr;
}

bool qmTreeNode::Highlight(qmptrWrapper comparison, bool on, qmptrWrapper document) {
  qmsrvDoc* d = GetDoc(feature, comparison.Comparison());
  // The feature is painted only when its own document is the one asked for, so a caller covers a
  // mixed subtree with one call per document. Testing d first keeps a feature found nowhere from
  // matching a null document.
  if (d && d == document.Document()) {
    const COLORREF added = NodeSettingsColour(kSrvNewFeatureColor);
    const COLORREF changed = NodeSettingsColour(kSrvChangedFeatureColor);
    const COLORREF colour = type == qmNodeModified ? changed : type == qmNodeUnique ? added : 0;
    // A colour of 0 paints nothing.
    if (colour != 0) d->ColourFeature(colour, feature, on);
  }
  comparison.Clear();
  document.Clear();
  return true;
}

bool qmTreeNode::Select(qmptrWrapper comparison, bool select) {
  // Group rows have no feature, and a feature in neither document yields no document; both cases
  // select nothing and still return true.
  if (qmsrvDoc* d = feature ? GetDoc(feature, comparison.Comparison()) : nullptr) d->SelectFeature(feature, select);
  comparison.Clear();
  return true;
}

// The document must not be null, as it is redrawn without a test. It is also left active, so
// callers that care put the earlier one back.
void qmTreeNode::MarkInDocument(qmsrvDoc* document, modFeature* feature) {
  auto* cv = dynamic_cast<qmsrvCvDoc*>(document);
  NodeActivate(document);
  document->RedrawGraphics();
  if (cv && cv->GetSelectionData() && feature && feature->reader) feature->reader->SelectFeature(cv->GetSelectionData());
  document->RedrawGraphics();
}

// The list goes unused here; filling it is left to the overrides.
void qmTreeNode::OnSelected(qmptrWrapper comparison, CListCtrl*) {
  qmsrvDiffSet* set = comparison.Comparison();
  qmsrvDoc* document1 = set ? set->GetDocument1() : nullptr;
  qmsrvDoc* document2 = set ? set->GetDocument2() : nullptr;
  qmsrvApp* app = GetSRVApp();
  // Document 2 is activated first so that document 1 is the active one when the windows are tiled.
  NodeActivate(document2);
  if (CCvGraphicsView* view = document2 ? document2->GetActiveView() : nullptr) view->SetViewModeB();
  NodeActivate(document1);
  TileMdiWindows(kNodeTileHorizontal);
  if (type == qmNodeModified || type == qmNodeUnique || type == qmNodeUncompared) {
    qmsrvDoc* d = GetDoc(feature, set);
    auto* cv = dynamic_cast<qmsrvCvDoc*>(d);
    if (cv && cv->GetSelectionData()) {
      // Marking activates the feature's document. For a feature of document 2 with document 1
      // active, document 2 comes forward for the marking and document 1 is then activated again.
      CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
      MarkInDocument(d, feature);
      if (app && active && active != d) app->ActivateDoc(active);
    }
  }
  // One pass per document, since Highlight skips features that belong to the other one.
  HighlightTree(qmptrWrapper::OfComparison(set), true, qmptrWrapper::OfDocument(document1));
  HighlightTree(qmptrWrapper::OfComparison(set), true, qmptrWrapper::OfDocument(document2));
  NodeActivate(document1);
  comparison.Clear();
}

void qmTreeNode::RecordValueTexts(qmCompareInfo& record, CString texts[2]) {
  qmsrvRecordValueTexts(record, true, texts);
}

void qmTreeNode::InsertColourRecord(CListCtrl* list, qmCompareInfo& record, int row) {
  COLORREF colours[2];
  // The colour pair is allocated only when the record yields colours; InsertColorItem then owns it
  // on every path.
  if (qmsrvRecordColours(record, colours))
    InsertColorItem(list, record.name, new qmSorvikListCtrlColorData{colours[0], colours[1]}, record.qualifier, row);
}

void qmTreeNode::InsertColorItem(CListCtrl* list, CString name, qmSorvikListCtrlColorData* colours, CString qualifier,
                                 int row) {
  if (!list) {
    delete colours;
    return;
  }
  // The texts go to the returned index, not to row: a list control puts an item at the end when
  // the wanted row lies beyond it, and returns -1 on failure.
  const int at = list->InsertItem(row, "");
  if (at < 0) {
    delete colours;
    return;
  }
  list->SetItemText(at, 0, name);
  list->SetItemText(at, 1, "");
  list->SetItemText(at, 2, "");
  list->SetItemText(at, 3, qualifier);
  // The details list keeps the colours for as long as the row stands; a plain list cannot
  // draw them and gets the row without.
  if (auto* details = dynamic_cast<qmsorvikListCtrl*>(list))
    details->SetRowColours(at, colours);
  else
    delete colours;
}

void qmTreeNode::RemoveHighlightColorForAllFeat(qmsrvDiffSet* comparison) {
  qmsrvDoc* document1 = comparison ? comparison->GetDocument1() : nullptr;
  qmsrvDoc* document2 = comparison ? comparison->GetDocument2() : nullptr;
  if (!document1 || !document2) return;
  for (qmsrvDoc* d : {document1, document2})
    for (modFeature* f : d->GetUniqueFeatures()) d->ColourFeature(0xFFFFFF, f, false);
  NodeClearSelection(document1);
  NodeClearSelection(document2);
  const qmsrvFeatureList modified1 = document1->GetModifiedFeatures();
  const qmsrvFeatureList modified2 = document2->GetModifiedFeatures();
  // One index runs over both lists, so they must be equally long. With 3 and 2 entries, k = 2
  // would read past the second list.
  if (modified1.GetSize() != modified2.GetSize()) return;
  for (int k = 0; k < modified1.GetSize(); ++k) {
    document1->ColourFeature(0xFFFFFF, modified1[k], false);
    document2->ColourFeature(0xFFFFFF, modified2[k], false);
  }
}

// Needs no node or wrapper: the comparison is the application's current one, and without one
// nothing happens.
void qmTreeNode::ClearSelection() {
  qmsrvApp* app = GetSRVApp();
  qmsrvDiffSet* set = app ? app->GetCurrentDiffSet() : nullptr;
  if (!set) return;
  NodeClearSelection(set->GetDocument1());
  NodeClearSelection(set->GetDocument2());
}

// --- qmModifiedFeatNode, qmUnCmpFeatNode ------------------------------------------------------

void qmModifiedFeatNode::OnSelected(qmptrWrapper comparison, CListCtrl* list) {
  qmsrvDiffSet* set = comparison.Comparison();
  qmTreeNode::OnSelected(qmptrWrapper::OfComparison(set), list);
  if (list) {
    modFeature* f = feature;
    // A row without a feature of its own borrows that of its first child to find the pair's
    // differences.
    if (!f) {
      std::vector<qmTreeNode*> children = ChildNodes();
      if (!children.empty()) f = children.front()->feature;
    }
    qmDiffCollector* collector = set && f ? set->GetDiffCollector(f) : nullptr;
    InsertDiffDetails(list, collector ? &collector->records : nullptr);
    // With exactly two children, the features of both sides are marked, each in its own document.
    if (collector && GetChildCount() == 2) {
      qmsrvApp* app = GetSRVApp();
      CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
      qmsrvDoc* last = nullptr;
      for (modFeature* paired : {collector->feature1, collector->feature2}) {
        if (!paired) continue;
        if (qmsrvDoc* d = GetDoc(paired, set)) {
          MarkInDocument(d, paired);
          last = d;
        }
      }
      // The loop leaves the last marked document active. If feature 2 was marked last in document
      // 2 while document 1 was active before, document 1 is activated again.
      if (app && active && active != last) app->ActivateDoc(active);
    }
  }
  comparison.Clear();
}

void qmUnCmpFeatNode::OnSelected(qmptrWrapper comparison, CListCtrl* list) {
  qmsrvDiffSet* set = comparison.Comparison();
  // Each of the two calls gets a fresh wrapper around the same comparison.
  SelectTree(qmptrWrapper::OfComparison(set));
  qmTreeNode::OnSelected(qmptrWrapper::OfComparison(set), list);
  comparison.Clear();
}
