/*
 * Ties one host document to the compare tool: it makes the wrapper for the document's kind, hangs
 * a synchronising view on it and builds the property sets that the comparison pairs up.
 * BuildPropertySets has to run before ReadPropertyValues, which fills the existing sets. The view
 * class closes a loop with the comparison: OnViewChange reports a change to the current
 * comparison, which calls SyncViewWith on the active view of the other document.
 */
#include "compare/documents/qmprxDoc.h"

#include <cmath>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/features/qmsrvDoc.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvPartDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"

qmprxDoc::qmprxDoc(int kind, IModelDoc* doc) : m_nKind(kind) {
  switch (kind) {
    case kPart: m_pWrapper = new CCvPartDoc(doc); break;
    case kAssembly: m_pWrapper = new CCvAssemblyDoc(doc, false); break;
    case kDrawing: m_pWrapper = new CCvDrawingDoc(doc); break;
    default:
      // No wrapper takes over the reference here, so it is released at once and the pointer
      // cleared against later use.
      if (doc) doc->Release();
      doc = nullptr;
      break;
  }
  if (!m_pWrapper) return;
  m_pWrapper->SetToolDocument(this);
  // The document's view gets the tool's wrapper, so that the comparison hears its changes.
  IModelView* view = nullptr;
  // The view comes back with a reference of its own, which the Release at the end gives up; the
  // wrapper holds a second one from AddRef.
  if (doc) doc->GetActiveView(&view);
  if (!view) return;
  if (m_pWrapper->GetViewList().empty() && !m_pWrapper->FindView(view)) {
    auto* wrapper = new qmprxCvGraphicsView;
    wrapper->SetDocument(m_pWrapper);
    view->AddRef();  // the wrapper keeps its own reference
    wrapper->Attach(view, m_pWrapper);
    m_pWrapper->AppendView(wrapper);
  }
  view->Release();
}

qmprxDoc::~qmprxDoc() { DeletePropertySets(); }

IModelDoc* qmprxDoc::GetHostDocument() const { return m_pWrapper ? m_pWrapper->GetModelDoc() : nullptr; }

qmprxDoc* qmprxDoc::FromWrapper(CCvModelDoc* wrapper) {
  // The cast gives null when the tool document is of another class.
  return wrapper ? dynamic_cast<qmprxDoc*>(wrapper->GetToolDocument()) : nullptr;
}

void qmprxDoc::DeletePropertySets() {
  for (modPropertySet* set : m_propertySets) delete set;
  m_propertySets.RemoveAll();
}

void qmprxDoc::BuildPropertySets() {
  DeletePropertySets();
  // ComparePropertySets pairs sets by position, so this order has to be the same for every
  // document kind.
  m_propertySets.Add(new modCvFilePropSet(m_pWrapper, PropItemAllDocs));
  m_propertySets.Add(new modCvGeneralPropSet(m_pWrapper, PropItemAllDocs));
  m_propertySets.Add(new modCvDocumentPropSet(m_pWrapper, PropItemAllDocs));
  CResHandleScope resources;
  for (modPropertySet* set : m_propertySets) set->Build();
}

int qmprxDoc::ReadPropertyValues() {
  CResHandleScope resources;
  for (modPropertySet* set : m_propertySets) {
    // A null set ends the reading: sets before it have fresh values, those after it are not read.
    if (!set) return 0;
    if (set->AppliesToDocKind()) set->ReadValues();
  }
  return 1;
}

int qmprxDoc::LockDocument() { return BlockDocument(m_pWrapper); }

int qmprxDoc::UnlockDocument() { return UnblockDocument(m_pWrapper); }

// ---- View wrapper ------------------------------------------------------------------------------

namespace {

// Two values are the same when each lies strictly within the tolerance of the other.
bool PrxViewSame(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

void qmprxCvGraphicsView::SyncViewWith(CCvGraphicsView* source) {
  if (!source || !m_pModelView) return;
  IModelView* theirs = source->GetModelView();
  // Two wrappers on one host view have nothing to copy.
  if (!theirs || theirs == m_pModelView) return;

  bool orientationChanged = false;
  CCvModelDoc* sourceDoc = source->GetDocument();
  // A source without a document is treated like a model view, so its orientation is copied.
  if (!sourceDoc || sourceDoc->GetDocKind() != 2) {
    double mine[16] = {}, other[16] = {};
    m_pModelView->GetOrientation(mine);
    theirs->GetOrientation(other);
    for (int i = 0; i < 16; ++i)
      if (!PrxViewSame(mine[i], other[i])) {
        // One differing element is enough to copy the whole matrix, so the search stops there.
        m_pModelView->SetOrientation(other);
        orientationChanged = true;
        break;
      }
  }

  double scale = 0, sourceScale = 0;
  theirs->GetScale(&sourceScale);
  m_pModelView->GetScale(&scale);
  // With a source scale of 2.5 and an own scale of 10 the method ends here, and scale and
  // translation stay as they are.
  for (double s : {sourceScale, scale})
    if (PrxViewSame(s, 1.0) || PrxViewSame(s, 10.0)) return;

  bool scaleChanged = false;
  if (!PrxViewSame(scale, sourceScale)) {
    m_pModelView->SetScale(sourceScale);
    scaleChanged = true;
  }
  double mine[3] = {}, other[3] = {};
  theirs->GetTranslation(other);
  m_pModelView->GetTranslation(mine);
  bool translationDiffers = false;
  for (int i = 0; i < 3; ++i) translationDiffers = translationDiffers || !PrxViewSame(mine[i], other[i]);
  // After a new scale the translation is set again even if its three values already match. A
  // change of orientation alone needs just the redraw.
  if (translationDiffers || scaleChanged) {
    m_pModelView->SetTranslation(other);
    if (m_pDocument) m_pDocument->RedrawGraphics();
  } else if (orientationChanged && m_pDocument) {
    m_pDocument->RedrawGraphics();
  }
}

void qmprxCvGraphicsView::OnViewChange(double* values13) {
  // The framework handles the event first, so its work is done even when there is no comparison to
  // inform.
  CCvGraphicsView::OnViewChange(values13);
  qmprxComparison* comparison = g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr;
  if (!comparison) return;
  qmprxDoc* first = comparison->GetDocument1();
  qmprxDoc* second = comparison->GetDocument2();
  if (!first || !second || !first->GetWrapper() || !second->GetWrapper()) return;
  // Views of documents outside the compared pair end here without moving anything.
  if (m_pDocument == first->GetWrapper() || m_pDocument == second->GetWrapper()) comparison->SyncViews(this);
}
