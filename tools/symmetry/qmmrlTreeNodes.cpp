/*
 * Carries out clicks on the rows of the result tree. A group row walks the rows below it, paints
 * their records and lists them with the page; a leaf selects its face or component in the host
 * with a callout attached. The nodes share one page pointer, through which they reach the tree,
 * the document and the highlight lists. A click first clears the page's highlights and the host
 * selection, and selections made here run with g_followSelection at 0 so that the tool does not
 * take them for the user's.
 */
#include "tools/symmetry/qmmrlTreeNodes.h"

#include <algorithm>
#include <cmath>

#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICallout.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "ui/ResourceStrings.h"

namespace {

qmPMPageMirelle* g_pMirelleResultPage = nullptr;

constexpr double kOriginTolerance = 1e-9;

// The callout texts of the result kinds.
CString FaceKindText(int kind) {
  // Both callers of the kind texts hold a CResHandleScope while the strings are loaded. An unknown
  // kind gives an empty text.
  switch (kind) {
    case 0: return LoadResString(398);
    case 1: return LoadResString(399);
    case 2: return LoadResString(401);
    default: return CString();
  }
}

CString ComponentKindText(int kind) {
  switch (kind) {
    case 0: return LoadResString(133);
    case 1: return LoadResString(132);
    default: return CString();
  }
}

IModelDoc* HostDocOf(qmPMPageMirelle* page) {
  CCvModelDoc* wrapper = page ? page->GetModelDocWrapper() : nullptr;
  return wrapper ? wrapper->GetModelDoc() : nullptr;
}

// The tool's own selections never reach the selection records.
void ClearToolSelection(IModelDoc* host) {
  // The flag goes back to 1, not to its previous value, so calling this inside another stretch
  // with the flag at 0 would end that stretch early.
  g_followSelection = 0;
  host->ClearSelection2(VARIANT_TRUE);
  g_followSelection = 1;
}

// COM gives one object the same IUnknown pointer on every query, so these pointers can be compared
// for identity where other interface pointers cannot. The result is counted and the caller
// releases it; a null object gives null.
IUnknown* CanonicalOf(IUnknown* object) {
  IUnknown* canonical = nullptr;
  if (object) object->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&canonical));
  return canonical;
}

}  // namespace

qmPMPageMirelle* GetMirelleResultPage() { return g_pMirelleResultPage; }
// Stores the pointer without owning the page. The nodes test it for null, so it has to be reset
// before the page is destroyed.
void SetMirelleResultPage(qmPMPageMirelle* page) { g_pMirelleResultPage = page; }

// ---- Group rows ---------------------------------------------------------------------------------

qmmrlTreeNode::qmmrlTreeNode(LONGLONG item, const CString& caption) : m_caption(caption) {
  m_hItem = item;
  m_entities.reserve(10);
}

CKetrovaCtrlDriver* qmmrlTreeNode::GetTreeDriver() {
  return g_pMirelleResultPage ? g_pMirelleResultPage->GetTreeDriver() : nullptr;
}

void qmmrlTreeNode::Select() {
  qmPMPageMirelle* page = g_pMirelleResultPage;
  if (!page) return;
  page->ClearHighlights();
  if (IModelDoc* host = HostDocOf(page)) {
    if (!page->IsAssembly()) page->NeutraliseDocumentEmission();
    ClearToolSelection(host);
  }
  // Entities left from the previous click would count as already seen, and their records would not
  // be listed with the page again.
  m_entities.clear();
  // A list that outgrew the ten reserved entries hands its memory back instead of keeping it for
  // the life of the row.
  if (m_entities.capacity() > 10) std::vector<IUnknown*>().swap(m_entities);
  HighlightSubtree(m_hItem);
  if (CCvModelDoc* wrapper = page->GetModelDocWrapper()) wrapper->RefreshDisplay();
}

void qmmrlTreeNode::HighlightSubtree(LONGLONG item) {
  CKetrovaCtrlDriver* tree = GetTreeDriver();
  if (!tree || tree->GetChildren(item) <= 0) return;
  // Starts at the first child, not at the row itself: Walk goes on to the following siblings and
  // would otherwise paint the groups after this one.
  Walk(tree->GetChild(item));
}

void qmmrlTreeNode::Walk(LONGLONG item) {
  CKetrovaCtrlDriver* tree = GetTreeDriver();
  qmPMPageMirelle* page = g_pMirelleResultPage;
  if (!tree || !page || !item) return;
  // A row without children is treated as a leaf. An empty group row lands here too, but its base
  // Highlight does nothing and its entity is null, so it adds nothing.
  if (tree->GetChildren(item) <= 0) {
    if (auto* node = dynamic_cast<qmmrlTreeNode*>(tree->GetNode(item))) {
      node->Highlight(0);
      if (IUnknown* entity = node->GetEntity()) {
        // An entity that appears in several rows is listed with the page once, with the record of
        // the first row met.
        if (std::find(m_entities.begin(), m_entities.end(), entity) == m_entities.end()) {
          m_entities.push_back(entity);
          // GetRecord returns an untyped pointer, so the casts rely on an assembly's tree having
          // component leaves and a part's tree having face leaves.
          if (page->IsAssembly())
            page->HighlightedComponents().push_back(static_cast<COMPONENTNODE*>(node->GetRecord()));
          else
            page->HighlightedFaces().push_back(static_cast<FACENODE*>(node->GetRecord()));
        }
        // Gives back the count taken by GetEntity. The pointer kept in the list serves for
        // comparison and must not be dereferenced.
        entity->Release();
      }
    }
  } else {
    Walk(tree->GetChild(item));
  }
  if (const LONGLONG next = tree->GetNext(item)) Walk(next);
}

// ---- Faces --------------------------------------------------------------------------------------

qmmrlFaceNode::qmmrlFaceNode(LONGLONG item, const CString& caption, IFace2* face, int kind, FACENODE* record)
    : qmmrlTreeNode(item, caption), m_nKind(kind), m_pFace(face), m_pRecord(record) {
  if (face) {
    IEntity* entity = nullptr;
    face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
    // The sink compares the host selection with it; the record keeps the face alive.
    m_pEntity = entity;
    if (entity) entity->Release();
  }
  // The tree is reached through the result page, so that page has to be set before the nodes are
  // created; otherwise the row's text is not set here.
  if (CKetrovaCtrlDriver* tree = GetTreeDriver(); tree && item) tree->SetItemText(item, caption);
}

void qmmrlFaceNode::Highlight(int) {
  if (!m_pRecord || m_pRecord->highlighted) return;
  m_pRecord->Highlight();
  m_pRecord->highlighted = 1;
}

IUnknown* qmmrlFaceNode::GetEntity() { return CanonicalOf(m_pFace); }

void qmmrlFaceNode::Select() {
  qmPMPageMirelle* page = g_pMirelleResultPage;
  if (!page) return;
  page->ClearHighlights();
  IModelDoc* host = HostDocOf(page);
  if (!host) return;
  page->NeutraliseDocumentEmission();
  ClearToolSelection(host);
  qmmrlDoc* doc = page->GetDocument();
  ICallout* callout = doc ? doc->GetPlainCallout() : nullptr;
  // Without a callout nothing is selected, although the highlights and the old selection are
  // already gone.
  if (!callout) return;
  {
    CResHandleScope scope;
    callout->SetLabel(BstrArg(FaceKindText(m_nKind)));
  }
  IEntity* entity = nullptr;
  if (m_pFace) m_pFace->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
  if (!entity) return;
  VARIANT_BOOL done = VARIANT_FALSE;
  g_followSelection = 0;
  // The callout is handed over with the selection, which is why its label is set beforehand.
  entity->SelectWithNote(0, 0, callout, &done);
  g_followSelection = 1;
  entity->Release();
}

// ---- Components ---------------------------------------------------------------------------------

qmmrlComponentNode::qmmrlComponentNode(LONGLONG item, const CString& caption, IComponent2* component, int kind,
                                       COMPONENTNODE* record)
    : qmmrlTreeNode(item, caption), m_nKind(kind), m_pComponent(component), m_pRecord(record) {
  if (CKetrovaCtrlDriver* tree = GetTreeDriver(); tree && item) tree->SetItemText(item, caption);
}

void qmmrlComponentNode::Highlight(int) {
  if (!m_pRecord || m_pRecord->highlighted) return;
  m_pRecord->Highlight();
  m_pRecord->highlighted = 1;
}

IUnknown* qmmrlComponentNode::GetEntity() { return CanonicalOf(m_pComponent); }

// One axis is enough to count as outside: with a box from 0.2 to 0.5 in x, an origin at x = 0
// gives true. An origin on the box's face counts as inside.
bool qmmrlComponentNode::IsOriginOutside(const double box[6], const double origin[3]) {
  for (int k = 0; k < 3; ++k) {
    const double low = std::min(box[k], box[k + 3]);
    const double high = std::max(box[k], box[k + 3]);
    if (origin[k] > high + kOriginTolerance || origin[k] < low - kOriginTolerance) return true;
  }
  return false;
}

void qmmrlComponentNode::Select() {
  qmPMPageMirelle* page = g_pMirelleResultPage;
  if (!page) return;
  page->ClearHighlights();
  IModelDoc* host = HostDocOf(page);
  if (!host) return;
  ClearToolSelection(host);
  if (!m_pComponent) return;

  // Box and transform start at zero, so calls that fill in nothing put the origin inside the box
  // and lead to the plain callout.
  double box[6] = {0, 0, 0, 0, 0, 0};
  m_pComponent->GetBox(VARIANT_FALSE, VARIANT_FALSE, box);
  double transform[16] = {};
  m_pComponent->GetTransform(transform);
  // Elements 9 to 11 of the transform are its translation, which is where the component's origin
  // lies.
  const double origin[3] = {transform[9], transform[10], transform[11]};

  CString text;
  {
    CResHandleScope scope;
    text = ComponentKindText(m_nKind);
  }
  qmmrlDoc* doc = page->GetDocument();
  ICallout* callout = nullptr;
  if (IsOriginOutside(box, origin)) {
    // The callout points at the box's centre rather than at the far-off origin.
    callout = doc ? doc->GetHandlerCallout() : nullptr;
    if (!callout) return;
    callout->SetRowText(0, BstrArg(text));
    double centre[3];
    // Works with the two corners in either order: 0.2 and 0.6 give 0.2 + 0.5 * 0.4 = 0.4, and so
    // do 0.6 and 0.2.
    for (int k = 0; k < 3; ++k) centre[k] = std::min(box[k], box[k + 3]) + 0.5 * std::fabs(box[k + 3] - box[k]);
    callout->SetTargetPoint(0, centre[0], centre[1], centre[2]);
  } else {
    callout = doc ? doc->GetPlainCallout() : nullptr;
    if (!callout) return;
    callout->SetLabel(BstrArg(text));
  }

  IModelDoc2* doc2 = nullptr;
  host->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&doc2));
  if (!doc2) return;
  IModelDocExtension* extension = nullptr;
  doc2->GetExtension(&extension);
  if (extension) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    g_followSelection = 0;
    // The component is selected by name, so the caption is more than display text: it has to be
    // the name under which the host finds the component.
    extension->SelectByID2(BstrArg(m_caption), BstrArg(CString("COMPONENT")), 0, 0, 0, VARIANT_FALSE, 0, callout, 0,
                           &ok);
    g_followSelection = 1;
    extension->Release();
  }
  doc2->Release();
}
