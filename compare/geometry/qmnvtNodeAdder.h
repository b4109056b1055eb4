// Fills a result tree from one geometry comparison: the face header with the faces found in
// one document only (a branch per document) and the changed face pairs, and the volume header
// with the two subtraction results and the common volume. Every item gets its node as item
// data; the tree's owner deletes the nodes. The builder owns neither the tree nor the
// comparison.
#pragma once

#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"

class CAddInDoc;
class CDiffSet;
class CTreeCtrl;
class qmBaseNode;
class qmnvtCvFace;

class qmnvtNodeAdder {
 public:
  qmnvtNodeAdder(CTreeCtrl* tree, CDiffSet* set);
  qmnvtNodeAdder(const qmnvtNodeAdder&) = default;
  qmnvtNodeAdder& operator=(const qmnvtNodeAdder&) = default;

  // Each answers the node it made; null without tree, comparison or parent.
  qmBaseNode* AddFaceComparisonNode();
  qmBaseNode* AddUniqueFaces(qmBaseNode* faceHeader);
  qmBaseNode* AddModifiedFaces(qmBaseNode* faceHeader);
  qmBaseNode* AddVolComparisonHeaderNode();
  void AddVolComparisonNodes(qmBaseNode* volumeHeader);

 protected:
  // The text of string `id` (none for 0), then a blank and the status's text when it has one.
  CString MakeTitleStr(int id, int status);
  void AddFaces(QMFpArray<qmnvtCvFace*>& faces, qmBaseNode* parent, CAddInDoc* doc);
  void AddFacePair(int index, qmnvtCvFace* f1, qmnvtCvFace* f2, qmBaseNode* parent);

 private:
  // A last child of the parent's item (a last root without parent) carrying the node.
  qmBaseNode* Insert(const CString& text, qmBaseNode* parent, qmBaseNode* node);

  CTreeCtrl* m_pTree;
  CDiffSet* m_pDiffSet;
};

// The document's file name as the host gives it, without folder and extension.
CString NvtDocumentFileName(CAddInDoc* doc);
