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

// The tree the nodes look their children up in; the result window sets it before each use.
CTreeCtrl* g_nodeTree = nullptr;

// Tiles the host's document windows one above the other.
constexpr int kNodeTileHorizontal = 1;

void NodeActivate(qmsrvDoc* document) {
  qmsrvApp* app = GetSRVApp();
  if (app && document) app->ActivateDoc(document);
}

void NodeClearSelection(qmsrvDoc* document) {
  if (document) document->ClearSelection();
}

COLORREF NodeSettingsColour(const char* name) {
  COLORREF colour = 0;
  qmsrvApp* app = GetSRVApp();
  if (CSettingsKey* key = app ? app->GetSettingsKey() : nullptr) key->GetValue(name, colour);
  return colour;
}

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

// --- qmBaseNode -------------------------------------------------------------------------------

qmBaseNode::~qmBaseNode() = default;

void qmBaseNode::OnDeselected(qmptrWrapper comparison, CListCtrl*) { comparison.Clear(); }

void qmBaseNode::OnRMB(qmptrWrapper comparison) { comparison.Clear(); }

bool qmBaseNode::Highlight(qmptrWrapper comparison, bool, qmptrWrapper document) {
  comparison.Clear();
  document.Clear();
  return true;
}

bool qmBaseNode::Select(qmptrWrapper comparison, bool) {
  comparison.Clear();
  return true;
}

void qmBaseNode::InsertImageItem(CListCtrl* list, CString name, int image1, int image2, CString text, int row) {
  if (!list) return;
  const int at = list->InsertItem(row, "", -1);
  if (at < 0) return;
  list->SetItemText(at, 0, name);
  for (int sub = 1; sub <= 2; ++sub) {
    LVITEM cell{};
    cell.mask = LVIF_IMAGE;
    cell.iItem = at;
    cell.iSubItem = sub;
    cell.iImage = sub == 1 ? image1 : image2;
    list->SetItem(&cell);
  }
  list->SetItemText(at, 3, text);
}

void qmBaseNode::InsertTextItem(CListCtrl* list, CString texts[4], int row) {
  for (int i = 0; i < 3; ++i)
    if (texts[i].IsEmpty()) texts[i] = "-";
  if (!list) return;
  // The row stands where the list put it (at its end when `row` lies beyond).
  const int at = list->InsertItem(row, texts[0]);
  if (at < 0) return;
  for (int sub = 1; sub <= 3; ++sub) list->SetItemText(at, sub, texts[sub]);
}

void qmBaseNode::InsertDiffDetails(CListCtrl* list, const qmCompareInfoList* records) {
  InsertRecordRows(list, records, false);
}

void qmBaseNode::InsertRecordRows(CListCtrl* list, const qmCompareInfoList* records, bool ownForms) {
  if (!list || !records) return;
  for (int i = 0; i < records->GetSize(); ++i) {
    qmCompareInfo* record = (*records)[i];
    if (!record) continue;
    const int tag = record->kind;
    if (tag == 4 || tag == 6 || tag == 8) continue;
    if (tag == 7) {
      COLORREF colours[2];
      if (!ownForms || !qmsrvRecordColours(*record, colours)) continue;
      auto* data = new qmSorvikListCtrlColorData{colours[0], colours[1]};
      if (auto* node = dynamic_cast<qmTreeNode*>(this))
        node->InsertColorItem(list, record->name, data, record->qualifier, i);
      else
        delete data;
      continue;
    }
    CString texts[4];
    texts[0] = record->name;
    if (ownForms || tag != 11) {
      qmsrvRecordValueTexts(*record, true, &texts[1]);
    } else {
      texts[1] = record->GetValueText(0);
      texts[2] = record->GetValueText(1);
    }
    texts[3] = record->qualifier;
    InsertTextItem(list, texts, i);
  }
}

// --- qmTreeNode -------------------------------------------------------------------------------

qmTreeNode::qmTreeNode(modFeature* feature, HTREEITEM item) : feature(feature) {
  this->item = item;
  kind = 2;
}

qmTreeNode::~qmTreeNode() {
  g_nodeTree = nullptr;
  item = nullptr;
  kind = 0;
}

void qmTreeNode::SetTreeCtrl(CTreeCtrl* tree) { g_nodeTree = tree; }

CTreeCtrl* qmTreeNode::GetTreeCtrl() { return g_nodeTree; }

std::vector<qmTreeNode*> qmTreeNode::ChildNodes() {
  std::vector<qmTreeNode*> nodes;
  if (!g_nodeTree || !item) return nodes;
  for (HTREEITEM child = g_nodeTree->GetChildItem(item); child; child = g_nodeTree->GetNextSiblingItem(child))
    if (auto* node = reinterpret_cast<qmTreeNode*>(g_nodeTree->GetItemData(child))) nodes.push_back(node);
  return nodes;
}

int qmTreeNode::GetChildCount() {
  if (!g_nodeTree || !item) return 0;
  int count = 0;
  for (HTREEITEM child = g_nodeTree->GetChildItem(item); child; child = g_nodeTree->GetNextSiblingItem(child)) ++count;
  return count;
}

int qmTreeNode::GetRelation(qmTreeNode* newNode, qmTreeNode* oldNode) {
  if (!newNode || !oldNode || !g_nodeTree) return 3;
  auto isAncestor = [](HTREEITEM ancestor, HTREEITEM of) {
    for (HTREEITEM p = g_nodeTree->GetParentItem(of); p; p = g_nodeTree->GetParentItem(p))
      if (p == ancestor) return true;
    return false;
  };
  if (isAncestor(oldNode->item, newNode->item)) return 1;
  if (isAncestor(newNode->item, oldNode->item)) return 0;
  for (HTREEITEM s = g_nodeTree->GetNextSiblingItem(newNode->item); s; s = g_nodeTree->GetNextSiblingItem(s))
    if (s == oldNode->item) return 2;
  for (HTREEITEM s = g_nodeTree->GetPrevSiblingItem(newNode->item); s; s = g_nodeTree->GetPrevSiblingItem(s))
    if (s == oldNode->item) return 2;
  return 3;
}

int qmTreeNode::HighlightTree(qmptrWrapper comparison, bool on, qmptrWrapper document) {
  if (GetChildCount() != 0) {
    for (qmTreeNode* child : ChildNodes()) child->HighlightTree(comparison, on, document);
  } else {
    Highlight(comparison, on, document);
  }
  comparison.Clear();
  document.Clear();
  return 1;
}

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
  if (!document1 || !document2) return nullptr;
  if (NodeHolds(document1, feature)) return document1;
  if (NodeHolds(document2, feature)) return document2;
  return nullptr;
}

bool qmTreeNode::Highlight(qmptrWrapper comparison, bool on, qmptrWrapper document) {
  qmsrvDoc* d = GetDoc(feature, comparison.Comparison());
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
  if (qmsrvDoc* d = feature ? GetDoc(feature, comparison.Comparison()) : nullptr) d->SelectFeature(feature, select);
  comparison.Clear();
  return true;
}

void qmTreeNode::MarkInDocument(qmsrvDoc* document, modFeature* feature) {
  auto* cv = dynamic_cast<qmsrvCvDoc*>(document);
  NodeActivate(document);
  document->RedrawGraphics();
  if (cv && cv->GetSelectionData() && feature && feature->reader) feature->reader->SelectFeature(cv->GetSelectionData());
  document->RedrawGraphics();
}

void qmTreeNode::OnSelected(qmptrWrapper comparison, CListCtrl*) {
  qmsrvDiffSet* set = comparison.Comparison();
  qmsrvDoc* document1 = set ? set->GetDocument1() : nullptr;
  qmsrvDoc* document2 = set ? set->GetDocument2() : nullptr;
  qmsrvApp* app = GetSRVApp();
  NodeActivate(document2);
  if (CCvGraphicsView* view = document2 ? document2->GetActiveView() : nullptr) view->SetViewModeB();
  NodeActivate(document1);
  TileMdiWindows(kNodeTileHorizontal);
  if (type == qmNodeModified || type == qmNodeUnique || type == qmNodeUncompared) {
    qmsrvDoc* d = GetDoc(feature, set);
    auto* cv = dynamic_cast<qmsrvCvDoc*>(d);
    if (cv && cv->GetSelectionData()) {
      CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
      MarkInDocument(d, feature);
      if (app && active && active != d) app->ActivateDoc(active);
    }
  }
  HighlightTree(qmptrWrapper::OfComparison(set), true, qmptrWrapper::OfDocument(document1));
  HighlightTree(qmptrWrapper::OfComparison(set), true, qmptrWrapper::OfDocument(document2));
  NodeActivate(document1);
  comparison.Clear();
}

void qmTreeNode::InsertDiffDetails(CListCtrl* list, const qmCompareInfoList* records) {
  InsertRecordRows(list, records, true);
}

void qmTreeNode::InsertColorItem(CListCtrl* list, CString name, qmSorvikListCtrlColorData* colours, CString qualifier,
                                 int row) {
  if (!list) {
    delete colours;
    return;
  }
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
  if (modified1.GetSize() != modified2.GetSize()) return;
  for (int k = 0; k < modified1.GetSize(); ++k) {
    document1->ColourFeature(0xFFFFFF, modified1[k], false);
    document2->ColourFeature(0xFFFFFF, modified2[k], false);
  }
}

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
    if (!f) {
      std::vector<qmTreeNode*> children = ChildNodes();
      if (!children.empty()) f = children.front()->feature;
    }
    qmDiffCollector* collector = set && f ? set->GetDiffCollector(f) : nullptr;
    InsertDiffDetails(list, collector ? &collector->records : nullptr);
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
      if (app && active && active != last) app->ActivateDoc(active);
    }
  }
  comparison.Clear();
}

void qmUnCmpFeatNode::OnSelected(qmptrWrapper comparison, CListCtrl* list) {
  qmsrvDiffSet* set = comparison.Comparison();
  SelectTree(qmptrWrapper::OfComparison(set));
  qmTreeNode::OnSelected(qmptrWrapper::OfComparison(set), list);
  comparison.Clear();
}
