/*
 * Reacts to selections and right clicks in the result tree of a geometry comparison. A handler
 * unpacks the comparison from its wrapper, arranges the document windows and then colours and
 * selects faces or shows and hides result bodies. A face node stores a number and no pointer to a
 * face record; the number is looked up in the two documents' lists at each use. Tree items lead to
 * their nodes through the item data, and the nodes reach the tree through the base class, which
 * shares one tree among them.
 */
#include "compare/geometry/qmnvtFaceNode.h"

#include <memory>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFacePairDetails.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtEntitySelectionMgr.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/MessageQueue.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr long kNodeFrameShown = 0;
constexpr long kNodeFrameMinimised = 2;
// A COLORREF has red in its lowest byte: this is the grey 100, 100, 100, while the defaults in
// Highlight are red (0x0000FF) and green (0x00FF00).
constexpr COLORREF kNodeGroupColour = 0x646464;
constexpr int kNodeFaceMenu = 130;
constexpr int kNodeVolumeMenu = 158;
// MDITILE_HORIZONTAL: the document windows one above the other.
constexpr WPARAM kNodeTileHorizontal = 1;

void NodeActivate(CAddInDoc* doc) {
  if (m_pTheApp && doc) m_pTheApp->ActivateDoc(doc);
}

void NodeTileHorizontally() {
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_MDITILE, kNodeTileHorizontal, 0);
}

// Selects the node's item, tracks the first pop-up of the menu at the cursor with the result
// dialog as owner and hands the chosen command to the dialog.
void NodeTrackMenu(HTREEITEM item, CDiffSet* set, int menuId, UINT flags) {
  if (CTreeCtrl* tree = qmBaseNode::GetSharedTree()) tree->SelectItem(item);
  CWnd* dialog = set ? set->GetResultDialog() : nullptr;
  UINT command = 0;
  {
    // The block ends before the command is sent, so the menu is already destroyed when the dialog
    // acts on the choice.
    CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
    CMenu menu;
    if (!menu.LoadMenu(menuId)) return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    POINT at{};
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it; 0 means that
    // nothing was chosen.
    command = UINT(popup->TrackPopupMenu(flags | TPM_RETURNCMD, at.x, at.y, dialog));
  }
  if (command != 0 && dialog && dialog->GetSafeHwnd()) dialog->SendMessage(WM_COMMAND, command, 0);
}

// The windows a selected node shows: the second part's in `secondFrame`, the result document's
// (where `withResult` and the set has one), the windows tiled with the first part's active; then
// `mark(doc1, doc2)` colours what the node stands for, and the first part is active again.
template <class Mark>
void NodeShowSelection(CDiffSet* set, long secondFrame, bool withResult, Mark mark) {
  CAddInDoc* doc1 = set->GetDoc1();
  CAddInDoc* doc2 = set->GetDoc2();
  // Each document is activated before its frame is changed. Document 1 comes last so that it is
  // the active one when the windows are tiled.
  NodeActivate(doc2);
  NvtSetDocumentFrame(doc2, secondFrame);
  if (CAddInDoc* result = withResult ? set->GetResultDoc() : nullptr) {
    NodeActivate(result);
    NvtSetDocumentFrame(result, kNodeFrameShown);
  }
  NodeActivate(doc1);
  NodeTileHorizontally();
  mark(doc1, doc2);
  NodeActivate(doc1);
}

}  // namespace

// qmnvtSetOf and qmnvtDocOf cast these cells back by position, so the indices here and there must
// change together.
qmptrWrapper qmnvtWrap(CDiffSet* set, CAddInDoc* doc) {
  qmptrWrapper w;
  w.cells[1] = set;
  w.cells[2] = doc;
  return w;
}

bool NvtVolumeFailedInPart(const CDiffSet* set) {
  if (!set) return false;
  const DiffStatus status = set->m_VolDiffStatus;
  if (status == DiffStatusNotRun || status == DiffStatusFailed || status == DiffStatusOther) return false;
  // One bad operation is enough: results 0, 6 and 3 answer true, while 0, 6 and 0 answer false.
  // AddVolComparisonNodes uses the same test to choose between a count and the failure text.
  for (int result : {set->m_AmBResult, set->m_BmAResult, set->m_CommonResult})
    if (result != 0 && result != 6) return true;
  return false;
}

// --- qmnvtFaceNode ----------------------------------------------------------------------------

qmnvtFaceNode::qmnvtFaceNode(long number, qmFacePropty_e category, HTREEITEM item)
    : m_number(number), m_category(category) {
  // The parameter hides the member of the same name. The node adder passes null here and fills the
  // member in once the tree item exists.
  this->item = item;
  kind = 1;
}

void qmnvtFaceNode::SetTreeCtrl(CTreeCtrl* tree) { SetSharedTree(tree); }

// The counter starts at 21 and goes up, so -1 matches none of its numbers. Headers and branches
// use -1 too, and a lookup for them finds no face.
long qmnvtFaceNode::GetFaceID(qmnvtCvFace* face) { return face ? face->GetFaceNumber() : -1; }

// The item data is cast back unchecked, so it must have been stored as a qmBaseNode pointer and
// not as a pointer to a derived class.
qmBaseNode* qmnvtFaceNode::NodeOf(HTREEITEM item) {
  CTreeCtrl* tree = GetSharedTree();
  return tree && item ? reinterpret_cast<qmBaseNode*>(tree->GetItemData(item)) : nullptr;
}

qmnvtCvFace* qmnvtFaceNode::GetFaceFromFaceList(QMFpArray<qmnvtCvFace*>& faces, long number) {
  for (qmnvtCvFace* face : faces)
    if (face && face->GetFaceNumber() == number) return face;
  return nullptr;
}

// The outer loop runs over the kind of list and the inner one over the documents. If number 25
// stood in document 1's changed faces and in document 2's new faces, the answer would be document
// 2's record.
qmnvtCvFace* qmnvtFaceNode::GetFaceFromID(CDiffSet* set, long number, CAddInDoc*& doc) {
  doc = nullptr;
  if (!set) return nullptr;
  CAddInDoc* docs[2] = {set->GetDoc1(), set->GetDoc2()};
  for (bool changed : {false, true})
    for (CAddInDoc* d : docs) {
      if (!d) continue;
      if (qmnvtCvFace* face = GetFaceFromFaceList(changed ? d->GetChangedFaces() : d->GetNewFaces(), number)) {
        doc = d;
        return face;
      }
    }
  return nullptr;
}

bool qmnvtFaceNode::Highlight(qmptrWrapper w1, bool on, qmptrWrapper w2) {
  CDiffSet* set = qmnvtSetOf(w1);
  CAddInDoc* doc = qmnvtDocOf(w2);
  w1.Clear();
  w2.Clear();
  if (!set && !doc) return false;
  const COLORREF changed = CAddInDoc::SettingsColour(kNvtChangedFacesColor, 0x0000FF);
  const COLORREF added = CAddInDoc::SettingsColour(kNvtNewFacesColor, 0x00FF00);
  CAddInDoc* owner = nullptr;
  qmnvtCvFace* face = GetFaceFromID(set, m_number, owner);
  // A subtree is walked once per document, and this test lets a face react only in the pass for
  // its own document. A null doc matches nothing, because owner is set whenever a face is found.
  if (face && owner == doc) {
    const COLORREF colour = m_category == qmFaceUnique ? added : m_category == qmFaceChanged ? changed : kNodeGroupColour;
    ColorFace(doc, face, colour, on);
    doc->Redraw();
  }
  // True means that there was something to work with, not that a face was coloured; a header node
  // gets here too.
  return true;
}

void qmnvtFaceNode::RemoveHighlightColorForAllFaces(CDiffSet* set, qmBaseNode* node) {
  if (!set || !node) return;
  for (CAddInDoc* doc : {set->GetDoc1(), set->GetDoc2()}) node->HighlightSubtree(qmnvtWrap(set), false, qmnvtWrap(set, doc));
}

void qmnvtFaceNode::ClearLoopSelection() {
  if (qmnvtEntitySelectionMgr* selections = m_pTheApp ? m_pTheApp->GetSelMgr() : nullptr) selections->Clear();
}

void qmnvtFaceNode::OnSelected(qmptrWrapper w, CListCtrl*) {
  CDiffSet* set = qmnvtSetOf(w);
  w.Clear();
  if (!set) return;
  NodeShowSelection(set, kNodeFrameShown, false, [&](CAddInDoc* doc1, CAddInDoc* doc2) {
    HighlightSubtree(qmnvtWrap(set), true, qmnvtWrap(set, doc1));
    HighlightSubtree(qmnvtWrap(set), true, qmnvtWrap(set, doc2));
  });
}

// Looks the face up in the current comparison, not in one handed over by the caller. A non-null
// doc proves that the face, the comparison and m_pTheApp exist, so one test covers them all.
void qmnvtFaceNode::SelectOuterLoops() {
  CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
  CAddInDoc* doc = nullptr;
  qmnvtCvFace* face = GetFaceFromID(set, m_number, doc);
  if (!doc) return;
  CAddInDoc* active = m_pTheApp->GetActiveDoc();
  // SelectFaceWithLabel expects the face's document to be active. The document that was active
  // before is remembered and brought back at the end, so a run over many faces leaves the active
  // window as it was.
  const bool switched = active != doc;
  if (switched) NodeActivate(doc);
  // These are string resource ids; 0 stands for a category without a label, for which nothing is
  // selected.
  const int label = m_category == qmFaceUnique ? 29 : m_category == qmFaceChanged ? 30 : 0;
  if (label != 0) {
    CString text;
    {
      CResHandleScope scope(m_pTheApp->GetResourceHandle());
      text = LoadResString(label);
    }
    doc->Redraw();
    face->SelectFaceWithLabel(text);
    doc->Redraw();
  }
  if (switched && active) NodeActivate(active);
}

// Descends to the leaves, since only they carry face numbers. For a changed pair this selects the
// first face in document 1 and then the second in document 2. An empty branch counts as a leaf,
// but its -1 finds no face.
void qmnvtFaceNode::SelectChildrenOuterLoops() {
  CTreeCtrl* tree = GetSharedTree();
  if (GetChildCount() == 0) {
    SelectOuterLoops();
    return;
  }
  for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
    if (auto* node = dynamic_cast<qmnvtFaceNode*>(NodeOf(child))) node->SelectChildrenOuterLoops();
}

// The base class fills both texts first; they stay as they are unless the record holds doubles and
// its kind is 1 (length) or 3 (angle).
void qmnvtFaceNode::RecordValueTexts(qmCompareInfo& record, CString texts[2]) {
  qmBaseNode::RecordValueTexts(record, texts);
  auto* numbers = dynamic_cast<qmTplCompareInfo<double>*>(&record);
  if (!numbers || (record.kind != 1 && record.kind != 3)) return;
  const double values[2] = {numbers->value1.value, numbers->value2.value};
  // The casts give both branches of the conditional one type. The unit object is owned here and
  // deleted on return.
  std::unique_ptr<qmBaseUnit> unit(record.kind == 1 ? static_cast<qmBaseUnit*>(NewNvtLengthUnit())
                                                    : static_cast<qmBaseUnit*>(NewNvtAngleUnit()));
  for (int i = 0; i < 2; ++i) texts[i] = unit->FormatValue(values[i], true, false);
}

// --- qmnvtUniqueFaceNode, qmnvtModifiedFaceNode -------------------------------------------------

void qmnvtUniqueFaceNode::OnSelected(qmptrWrapper w, CListCtrl* list) {
  CDiffSet* set = qmnvtSetOf(w);
  w.Clear();
  if (!set) return;
  // The handler's own wrapper has been cleared, so the base class gets a new one. Windows and
  // colours come first, because the loop selection returns to whichever document is active when it
  // starts.
  qmnvtFaceNode::OnSelected(qmnvtWrap(set), list);
  SelectChildrenOuterLoops();
}

// Relies on the order in which AddFacePair inserts the children: document 1's face, then document
// 2's. On an early return the outputs are untouched, so callers should set them to null first. A
// child numbered -1 gives a null face.
void qmnvtModifiedFaceNode::GetModifiedFaceFromPairNode(qmnvtCvFace*& f1, qmnvtCvFace*& f2, CDiffSet* set,
                                                        qmBaseNode* pair) {
  CTreeCtrl* tree = GetSharedTree();
  if (!set || !pair || !tree || pair->GetChildCount() != 2) return;
  const HTREEITEM first = tree->GetChildItem(pair->item);
  const HTREEITEM second = tree->GetNextSiblingItem(first);
  auto* node1 = dynamic_cast<qmnvtFaceNode*>(NodeOf(first));
  auto* node2 = dynamic_cast<qmnvtFaceNode*>(NodeOf(second));
  CAddInDoc* doc = nullptr;
  f1 = node1 ? GetFaceFromID(set, node1->GetID(), doc) : nullptr;
  f2 = node2 ? GetFaceFromID(set, node2->GetID(), doc) : nullptr;
}

// A pair node has children and answers itself; one of its two faces has none and answers the node
// of its parent item. Selecting any of the three therefore lists the same details.
qmBaseNode* qmnvtModifiedFaceNode::PairNode() {
  if (GetChildCount() != 0) return this;
  CTreeCtrl* tree = GetSharedTree();
  return tree ? NodeOf(tree->GetParentItem(item)) : nullptr;
}

void qmnvtModifiedFaceNode::GetModifiedFacePair(qmnvtCvFace*& f1, qmnvtCvFace*& f2, CDiffSet* set) {
  if (set) GetModifiedFaceFromPairNode(f1, f2, set, PairNode());
}

void qmnvtModifiedFaceNode::OnSelected(qmptrWrapper w, CListCtrl* list) {
  CDiffSet* set = qmnvtSetOf(w);
  w.Clear();
  if (set) {
    qmnvtFaceNode::OnSelected(qmnvtWrap(set), list);
    SelectChildrenOuterLoops();
  }
  qmnvtCvFace* f1 = nullptr;
  qmnvtCvFace* f2 = nullptr;
  // Without a comparison this returns at once and both faces stay null, so the test below ends the
  // method before the list is touched.
  GetModifiedFaceFromPairNode(f1, f2, set, PairNode());
  if (!f1 || !f2) return;
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  CFacePairDetails details;
  details.Compute(f1, f2);
  InsertDiffDetails(list, &details.BuildCompareRows().rows);
}

void qmnvtModifiedFaceNode::OnRMB(qmptrWrapper w) {
  CDiffSet* set = qmnvtSetOf(w);
  w.Clear();
  if (!set) return;
  NodeTrackMenu(item, set, kNodeFaceMenu, TPM_LEFTALIGN);
}

// --- qmnvtVolDiffNode ---------------------------------------------------------------------------

qmnvtVolDiffNode::qmnvtVolDiffNode(qmVolDiffNodeType_e type, HTREEITEM item) : m_type(type) {
  this->item = item;
  kind = 0;
}

// Turns the node type into three visibility flags. With f true, qmVolAminusB shows the part 2
// subtract bodies and hides the other two groups, qmVolSubtractGroup shows both subtract groups,
// and qmVolHeader shows everything. With f false each flag is reversed. An unknown type changes
// nothing.
void qmnvtVolDiffNode::HighLightVolumeSel(CDiffSet* set, bool f) {
  if (!set || !set->GetResultDoc()) return;
  bool part2, part1, common;
  switch (m_type) {
    case qmVolHeader: part2 = f, part1 = f, common = f; break;
    case qmVolCommon: part2 = !f, part1 = !f, common = f; break;
    case qmVolSubtractGroup: part2 = f, part1 = f, common = !f; break;
    case qmVolAminusB: part2 = f, part1 = !f, common = !f; break;
    case qmVolBminusA: part2 = !f, part1 = f, common = !f; break;
    default: return;
  }
  set->ShowPart2SubtractBodies(part2);
  set->ShowPart1SubtractBodies(part1);
  set->ShowIntersectBodies(common);
}

void qmnvtVolDiffNode::OnSelected(qmptrWrapper w, CListCtrl*) {
  CDiffSet* set = qmnvtSetOf(w);
  w.Clear();
  if (!set) return;
  // Document 2 is minimised and so left out of the tiling, which leaves the space to document 1
  // and the result document.
  NodeShowSelection(set, kNodeFrameMinimised, true, [&](CAddInDoc*, CAddInDoc*) { HighLightVolumeSel(set, true); });
}

// Reverses the window layout of OnSelected: the result document is minimised and document 2 is
// shown again before tiling. The visibility of the result bodies is left alone.
void qmnvtVolDiffNode::OnDeselected(qmptrWrapper w, CListCtrl*) {
  CDiffSet* set = qmnvtSetOf(w);
  w.Clear();
  if (!set) return;
  if (CAddInDoc* result = set->GetResultDoc()) {
    NodeActivate(result);
    NvtSetDocumentFrame(result, kNodeFrameMinimised);
  }
  NodeActivate(set->GetDoc2());
  NvtSetDocumentFrame(set->GetDoc2(), kNodeFrameShown);
  NodeActivate(set->GetDoc1());
  NodeTileHorizontally();
}

void qmnvtVolDiffNode::OnRMB(qmptrWrapper w) {
  CDiffSet* set = qmnvtSetOf(w);
  w.Clear();
  // The test is also false for a null comparison, so set needs no check of its own.
  if (!NvtVolumeFailedInPart(set)) return;
  NodeTrackMenu(item, set, kNodeVolumeMenu, TPM_RIGHTBUTTON);
}
