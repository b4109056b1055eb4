/*
 * Builds the result tree from the top down, with each step taking the node that an earlier one
 * returned as its parent. Texts come from string resources, while counts and face numbers come
 * from the comparison and its documents. Every item passes through Insert, which links item and
 * node in both directions. The public methods open the resource scope, and the helpers that load
 * strings run inside it. The nodes made here are the ones that later answer selections and right
 * clicks.
 */
#include "compare/geometry/qmnvtNodeAdder.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtFaceNode.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/mfc/CTreeCtrl.h"
#include "ui/ResourceStrings.h"

namespace {

// Strings of the tree's texts.
enum : int {
  kNaFaceHeader = 73,
  kNaUniqueFaces = 74,
  kNaChangedFaces = 75,
  kNaVolumeHeader = 76,
  kNaPair = 77,
  kNaAminusB = 81,
  kNaBminusA = 82,
  kNaCommon = 84,
  kNaSubtractGroup = 86,
  // MakeTitleStr uses string 214 as well, for DiffStatusNoFaces, so a change to its text shows in
  // both places.
  kNaOperationFailed = 214,
  kNaFace = 273,
};

// The leading blank sets the count off from the text before it: 3 gives " (3)".
CString NaCount(int count) {
  CString text;
  text.Format(" (%d)", count);
  return text;
}

CString NaFace(qmnvtCvFace* face) {
  CString text;
  // The resource string serves as the format, so it must contain exactly one conversion for a
  // long. A null face is shown as number 0, although its node gets -1.
  text.Format(LoadResString(kNaFace).GetString(), face ? face->GetFaceNumber() : 0L);
  return text;
}

HINSTANCE NaResources() { return m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr; }

}  // namespace

CString NvtDocumentFileName(CAddInDoc* doc) {
  if (!doc) return CString();
  const CString path = doc->GetPathName();
  // A document that has not been saved has no path, so its title stands in.
  return CPathSplitter(path.IsEmpty() ? doc->GetTitle() : path).GetFileTitle();
}

qmnvtNodeAdder::qmnvtNodeAdder(CTreeCtrl* tree, CDiffSet* set) : m_pTree(tree), m_pDiffSet(set) {}

// Nodes are created with a null item, because the item exists only after InsertItem; it is filled
// in here before anything can use it. Taking the node as a qmBaseNode pointer also ensures that
// the item data can be cast back to that type. TVI_LAST keeps items in the order of the calls.
qmBaseNode* qmnvtNodeAdder::Insert(const CString& text, qmBaseNode* parent, qmBaseNode* node) {
  const HTREEITEM item = m_pTree->InsertItem(text.GetString(), parent ? parent->item : TVI_ROOT, TVI_LAST);
  node->item = item;
  m_pTree->SetItemData(item, reinterpret_cast<DWORD_PTR>(node));
  return node;
}

// For example, id 73 with DiffStatusNoFaces gives string 73, a blank and string 214. A status
// without a case adds nothing, so the title stands alone.
CString qmnvtNodeAdder::MakeTitleStr(int id, int status) {
  CString title = id != 0 ? LoadResString(id) : CString();
  int text = 0;
  switch (status) {
    case DiffStatusNotRun: text = 213; break;
    case DiffStatusFailed: text = 215; break;
    case DiffStatusNoFaces: text = 214; break;
    case DiffStatusNoDifference: text = 2873; break;
    case DiffStatusNothingInCommon: text = 2874; break;
    case DiffStatusOther: text = 2885; break;
    default: break;
  }
  if (text != 0) title += " " + LoadResString(text);
  return title;
}

qmBaseNode* qmnvtNodeAdder::AddFaceComparisonNode() {
  if (!m_pTree || !m_pDiffSet) return nullptr;
  CResHandleScope scope(NaResources());
  return Insert(MakeTitleStr(kNaFaceHeader, m_pDiffSet->m_FaceDiffStatus), nullptr,
                new qmnvtFaceNode(-1, qmFaceGroup, nullptr));
}

qmBaseNode* qmnvtNodeAdder::AddUniqueFaces(qmBaseNode* faceHeader) {
  if (!m_pTree || !m_pDiffSet || !faceHeader) return nullptr;
  CResHandleScope scope(NaResources());
  qmBaseNode* branch = Insert(LoadResString(kNaUniqueFaces), faceHeader, new qmnvtFaceNode(-1, qmFaceGroup, nullptr));
  // Document 1's branch comes first. A missing document gets no branch, while one without new
  // faces gets a branch with the count (0).
  for (CAddInDoc* doc : {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()})
    if (doc) AddFaces(doc->GetNewFaces(), branch, doc);
  return branch;
}

// Opens no resource scope although NaFace loads a string, so it must be called inside the caller's
// scope. The branch text is the file name and the count, such as "name (2)".
void qmnvtNodeAdder::AddFaces(QMFpArray<qmnvtCvFace*>& faces, qmBaseNode* parent, CAddInDoc* doc) {
  if (!parent) return;
  qmBaseNode* branch = Insert(NvtDocumentFileName(doc) + NaCount(faces.GetSize()), parent,
                              new qmnvtFaceNode(-1, qmFaceGroup, nullptr));
  for (qmnvtCvFace* face : faces)
    Insert(NaFace(face), branch, new qmnvtUniqueFaceNode(qmnvtFaceNode::GetFaceID(face), qmFaceUnique, nullptr));
}

qmBaseNode* qmnvtNodeAdder::AddModifiedFaces(qmBaseNode* faceHeader) {
  if (!m_pTree || !m_pDiffSet || !faceHeader) return nullptr;
  CResHandleScope scope(NaResources());
  qmBaseNode* branch = Insert(LoadResString(kNaChangedFaces), faceHeader, new qmnvtFaceNode(-1, qmFaceGroup, nullptr));
  CAddInDoc* doc1 = m_pDiffSet->GetDoc1();
  CAddInDoc* doc2 = m_pDiffSet->GetDoc2();
  // The caller still gets the branch, only without pairs. Where the lists differ in length, say 3
  // and 2, the loop below stops after two pairs.
  if (!doc1 || !doc2) return branch;
  QMFpArray<qmnvtCvFace*>& changed1 = doc1->GetChangedFaces();
  QMFpArray<qmnvtCvFace*>& changed2 = doc2->GetChangedFaces();
  // The two lists are parallel: entry i of each is one pair.
  for (int i = 0; i < changed1.GetSize() && i < changed2.GetSize(); ++i)
    AddFacePair(i + 1, changed1[i], changed2[i], branch);
  return branch;
}

// The pair node is numbered -1 and only its children carry face numbers. They must stay exactly
// two, with document 1's face first, because GetModifiedFaceFromPairNode finds them by count and
// position. The index shown starts at 1.
void qmnvtNodeAdder::AddFacePair(int index, qmnvtCvFace* f1, qmnvtCvFace* f2, qmBaseNode* parent) {
  CString text;
  text.Format("%s %d", LoadResString(kNaPair).GetString(), index);
  qmBaseNode* pair = Insert(text, parent, new qmnvtModifiedFaceNode(-1, qmFaceChanged, nullptr));
  CAddInDoc* docs[2] = {m_pDiffSet->GetDoc1(), m_pDiffSet->GetDoc2()};
  qmnvtCvFace* faces[2] = {f1, f2};
  for (int k = 0; k < 2; ++k)
    Insert(NaFace(faces[k]) + "@" + NvtDocumentFileName(docs[k]), pair,
           new qmnvtModifiedFaceNode(qmnvtFaceNode::GetFaceID(faces[k]), qmFaceChanged, nullptr));
}

qmBaseNode* qmnvtNodeAdder::AddVolComparisonHeaderNode() {
  if (!m_pTree || !m_pDiffSet) return nullptr;
  CResHandleScope scope(NaResources());
  return Insert(MakeTitleStr(kNaVolumeHeader, m_pDiffSet->m_VolDiffStatus), nullptr,
                new qmnvtVolDiffNode(qmVolHeader, nullptr));
}

// The two subtraction results hang under a group node of their own, while the common volume is a
// sibling of that group directly below the header.
void qmnvtNodeAdder::AddVolComparisonNodes(qmBaseNode* volumeHeader) {
  if (!m_pTree || !m_pDiffSet || !volumeHeader) return;
  CResHandleScope scope(NaResources());
  CDiffSet& set = *m_pDiffSet;
  CAddInDoc* doc2 = set.GetDoc2();
  // A failed operation shows why in place of its count.
  auto count = [](int result, std::size_t n) {
    // Results 0 and 6 show a count, so 4 bodies give " (4)"; another result gives a blank and
    // string 214.
    return result == 0 || result == 6 ? NaCount(int(n)) : " " + LoadResString(kNaOperationFailed);
  };
  qmBaseNode* group = Insert(LoadResString(kNaSubtractGroup), volumeHeader, new qmnvtVolDiffNode(qmVolSubtractGroup, nullptr));
  Insert(LoadResString(kNaAminusB) + count(set.m_AmBResult, set.GetAmBBodies().size()), group,
         new qmnvtVolDiffNode(qmVolAminusB, nullptr));
  // These bodies are counted in document 2, whereas the other two counts come from the comparison
  // itself. Without document 2 the count is 0.
  Insert(LoadResString(kNaBminusA) + count(set.m_BmAResult, doc2 ? doc2->GetSubtractBodies().size() : 0), group,
         new qmnvtVolDiffNode(qmVolBminusA, nullptr));
  Insert(LoadResString(kNaCommon) + count(set.m_CommonResult, set.GetCommonBodies().size()), volumeHeader,
         new qmnvtVolDiffNode(qmVolCommon, nullptr));
}
