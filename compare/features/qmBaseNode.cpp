/*
 * Gives result-tree nodes their common behaviour: walking child items in one shared tree control
 * and writing rows into a details list. The shared tree must be set before use, since a node keeps
 * just its own item handle and reaches child nodes through the tree's item data. HighlightSubtree
 * descends to the leaves and calls the virtual Highlight there, while InsertDiffDetails turns
 * records into rows through InsertTextItem and two hooks that derived classes may replace. The
 * wrapper arguments are copies, so clearing them leaves the caller's cells alone.
 */
#include "compare/features/qmBaseNode.h"

#include "platform/mfc/CListCtrl.h"

namespace {

// The tree the nodes look their children up in; the result dialogs set it before each use.
CTreeCtrl* g_sharedNodeTree = nullptr;

}  // namespace

// Deleting one node clears the pointer for the surviving nodes too; GetChildCount answers 0 for
// them until SetSharedTree is called again.
qmBaseNode::~qmBaseNode() { g_sharedNodeTree = nullptr; }

void qmBaseNode::SetSharedTree(CTreeCtrl* tree) { g_sharedNodeTree = tree; }

CTreeCtrl* qmBaseNode::GetSharedTree() { return g_sharedNodeTree; }

int qmBaseNode::GetChildCount() {
  if (!g_sharedNodeTree || !item) return 0;
  int count = 0;
  for (HTREEITEM child = g_sharedNodeTree->GetChildItem(item); child; child = g_sharedNodeTree->GetNextSiblingItem(child))
    ++count;
  return count;
}

bool qmBaseNode::HighlightSubtree(qmptrWrapper comparison, bool on, qmptrWrapper document) {
  // With no shared tree the count is 0, so even a node with child items is then highlighted
  // itself, like a leaf.
  if (GetChildCount() != 0) {
    CTreeCtrl* tree = g_sharedNodeTree;
    for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
      if (auto* node = reinterpret_cast<qmBaseNode*>(tree->GetItemData(child)))
        node->HighlightSubtree(comparison, on, document);
  } else {
    Highlight(comparison, on, document);
  }
  comparison.Clear();
  document.Clear();
  return true;
}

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
  // The dashes go in before the list is tested, so the caller's array changes even when no row is
  // made.
  for (int i = 0; i < 3; ++i)
    if (texts[i].IsEmpty()) texts[i] = '-';
  if (!list) return;
  // The row stands where the list put it (at its end when `row` lies beyond).
  const int at = list->InsertItem(row, texts[0]);
  if (at < 0) return;
  for (int sub = 1; sub <= 3; ++sub) list->SetItemText(at, sub, texts[sub]);
}

void qmBaseNode::InsertDiffDetails(CListCtrl* list, const qmCompareInfoList* records) {
  if (!list || !records) return;
  // The record's index is the wanted row even after skipped records: with tags 4, 2, 2 and an
  // empty list, the second record asks for row 1 and lands in row 0.
  for (int i = 0; i < records->GetSize(); ++i) {
    qmCompareInfo* record = (*records)[i];
    if (!record) continue;
    const int tag = record->kind;
    if (tag == 4 || tag == 6 || tag == 8) continue;
    if (tag == 7) {
      InsertColourRecord(list, *record, i);
      continue;
    }
    CString texts[4];
    texts[0] = record->name;
    RecordValueTexts(*record, &texts[1]);
    texts[3] = record->qualifier;
    InsertTextItem(list, texts, i);
  }
}

void qmBaseNode::RecordValueTexts(qmCompareInfo& record, CString texts[2]) {
  texts[0] = record.GetValueText(0);
  texts[1] = record.GetValueText(1);
}

void qmBaseNode::InsertColourRecord(CListCtrl*, qmCompareInfo&, int) {}
