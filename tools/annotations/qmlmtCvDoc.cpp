/*
 * Hands out a host document's annotations one per call, so that a search can stop at a match and
 * go on later. qmlmtCvDoc picks a typed wrapper from the document type and forwards each step,
 * reset and repositioning to it by document kind. Wrappers keep their place in members between
 * calls: parts and assemblies run through stages, each tried when the one before gives nothing,
 * while drawings pair a current view with a cursor. Since they hold references to that place,
 * ResetWalk both restarts a walk and frees what it holds, and the destructors call it.
 */
#include "tools/annotations/qmlmtCvDoc.h"

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISheet.h"
#include "platform/host/IView.h"
#include "tools/annotations/CAnnotationWalkers.h"
#include "framework/CResHandleScope.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmPMPropPageFindRplAnnot.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "ui/ResourceStrings.h"

namespace {

// A document's own annotation chain, one step: the first annotation without a current one,
// else the current one's successor. The chain runs once: at its end `done` is set and the
// chain is not started again.
void NextOfChain(IModelDoc* doc, IAnnotation*& current, bool& done, IAnnotation** out) {
  // Leaves *out untouched, so callers have to null it before the call.
  if (done) return;
  *out = current ? NextAnnotationInOwner(current) : FirstAnnotationOf(doc);
  // The successor is read from the current annotation, so that one can be released only after the
  // step.
  ReleaseAndClear(current);
  if (*out) {
    current = *out;
    // Two references are needed: the one in *out goes to the caller, this one keeps the place for
    // the next step even after the caller releases its own.
    current->AddRef();
  } else {
    done = true;
  }
}

// The walker is made on the first call and kept by the caller, whose ResetWalk deletes it, since
// the place among the features lives in it.
void NextOfFeatures(IModelDoc* doc, CFeatureAnnotationWalker*& walk, IAnnotation** out) {
  if (!walk) walk = new CFeatureAnnotationWalker(doc);
  walk->Next(out);
}

IView* FirstViewOf(IDrawingDoc* drawing) {
  IView* view = nullptr;
  if (drawing) drawing->GetFirstView(&view);
  return view;
}

IAnnotation* FirstAnnotationOfView(IView* view) {
  IAnnotation* first = nullptr;
  if (view) view->GetFirstAnnotation(&first);
  return first;
}

}  // namespace

// ---- qmlmtCvPrtDoc ------------------------------------------------------------------------------

qmlmtCvPrtDoc::~qmlmtCvPrtDoc() { ResetWalk(); }

void qmlmtCvPrtDoc::NextAnnotation(IAnnotation** out) {
  *out = nullptr;
  NextOfChain(m_pModelDoc, m_pCurrent, m_bChainDone, out);
  if (!*out) NextOfFeatures(m_pModelDoc, m_pFeatureWalk, out);
}

void qmlmtCvPrtDoc::ResetWalk() {
  delete m_pFeatureWalk;
  m_pFeatureWalk = nullptr;
  ReleaseAndClear(m_pCurrent);
  // Left set, this flag would make the next walk skip the document's own chain.
  m_bChainDone = false;
}

// ---- qmlmtCvAsmDoc ------------------------------------------------------------------------------

qmlmtCvAsmDoc::~qmlmtCvAsmDoc() { ResetWalk(); }

void qmlmtCvAsmDoc::NextAnnotation(IAnnotation** out) {
  *out = nullptr;
  NextOfChain(m_pModelDoc, m_pCurrent, m_bChainDone, out);
  if (!*out) NextOfFeatures(m_pModelDoc, m_pFeatureWalk, out);
  if (*out) return;
  if (!m_bComponentsStarted) {
    // Set before the work, so the components are prepared once per walk even when no root
    // component is found.
    m_bComponentsStarted = true;
    if (m_pModelDoc) {
      // Lightweight components are resolved first, so that their models can be read.
      IAssemblyDoc* assembly = nullptr;
      m_pModelDoc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
      if (assembly) {
        long status = 0;
        assembly->ResolveAllLightWeightComponents(VARIANT_FALSE, &status);
        assembly->Release();
      }
    }
    IComponent2* root = nullptr;
    if (IModelDoc2* doc2 = GetModelDoc2()) {
      IConfigurationManager* manager = nullptr;
      doc2->GetConfigurationManager(&manager);
      IConfiguration* configuration = nullptr;
      if (manager) manager->GetActiveConfiguration(&configuration);
      if (configuration) configuration->GetRootComponent3(VARIANT_TRUE, &root);
      ReleaseAndClear(configuration);
      ReleaseAndClear(manager);
      doc2->Release();
    }
    ClearComponentInfo();
    if (root) m_pComponentWalk = new CComponentAnnotationWalker(root, this, true);
  }
  if (m_pComponentWalk) m_pComponentWalk->NextAnnotation(out);
}

void qmlmtCvAsmDoc::ResetWalk() {
  delete m_pComponentWalk;
  m_pComponentWalk = nullptr;
  delete m_pFeatureWalk;
  m_pFeatureWalk = nullptr;
  ReleaseAndClear(m_pCurrent);
  m_bChainDone = false;
  m_bComponentsStarted = false;
}

// ---- qmlmtCvDwgDoc ------------------------------------------------------------------------------

qmlmtCvDwgDoc::~qmlmtCvDwgDoc() { ResetWalk(); }

// With two annotations on the sheet, none in view A and one in view B, the first two calls answer
// from the sheet's cursor; the third finds it spent, passes over A and answers from B; the fourth
// finds no view after B, sets m_bEnded and answers null.
void qmlmtCvDwgDoc::NextAnnotation(IAnnotation** out) {
  *out = nullptr;
  // At the end m_pCurrentView is null, as before the first step; without this flag the next call
  // would start over at the first view.
  if (m_bEnded) return;
  if (!m_pCurrentView) {
    m_pCurrentView = FirstViewOf(m_pDrawingDoc);
    if (!m_pCurrentView) {
      m_bEnded = true;
      return;
    }
    delete m_pCursor;
    IAnnotation* first = FirstAnnotationOfView(m_pCurrentView);
    m_pCursor = new CViewAnnotationCursor(first);
    ReleaseAndClear(first);
  }
  while (m_pCursor) {
    if (m_pCursor->Take(out)) return;
    delete m_pCursor;
    m_pCursor = nullptr;
    while (!m_pCursor) {
      IView* next = nullptr;
      m_pCurrentView->GetNextView(&next);
      // Released only now, since the next view is asked from it.
      ReleaseAndClear(m_pCurrentView);
      if (!next) {
        m_bEnded = true;
        return;
      }
      m_pCurrentView = next;
      IAnnotation* first = FirstAnnotationOfView(m_pCurrentView);
      m_pCursor = new CViewAnnotationCursor(first);
      ReleaseAndClear(first);
    }
  }
}

// Owner types 1 and 2 lead to the drawing's first view, 0 to the view that owns the annotation.
// Any other type, or an owner that is no view, leaves the walk where it was.
bool qmlmtCvDwgDoc::PositionAt(IAnnotation* annotation) {
  if (!annotation) return true;
  long ownerType = -1;
  annotation->GetOwnerType(&ownerType);
  IView* view = nullptr;
  if (ownerType == 1 || ownerType == 2) {
    view = FirstViewOf(m_pDrawingDoc);
  } else if (ownerType == 0) {
    IUnknown* owner = nullptr;
    annotation->GetOwner(&owner);
    if (owner) owner->QueryInterface(halvory::host::kHostViewId, reinterpret_cast<void**>(&view));
    ReleaseAndClear(owner);
  }
  if (!view) return true;
  m_bEnded = false;
  // The reference got above passes to the member; when the view is the same, the extra one is
  // released instead.
  if (view != m_pCurrentView) {
    ReleaseAndClear(m_pCurrentView);
    m_pCurrentView = view;
  } else {
    view->Release();
  }
  if (!m_pCursor) {
    IAnnotation* first = FirstAnnotationOfView(m_pCurrentView);
    m_pCursor = new CViewAnnotationCursor(first);
    ReleaseAndClear(first);
  } else if (m_pCursor->GetAnnotation() != annotation) {
    delete m_pCursor;
    // The new cursor starts at the given annotation, and Skip moves it on, so the next step does
    // not hand out the same one again.
    m_pCursor = new CViewAnnotationCursor(annotation);
    m_pCursor->Skip();
  }
  return true;
}

void qmlmtCvDwgDoc::ResetWalk() {
  m_bEnded = false;
  ReleaseAndClear(m_pCurrentView);
  delete m_pCursor;
  m_pCursor = nullptr;
}

// ---- qmlmtCvDoc ---------------------------------------------------------------------------------

qmlmtCvDoc::qmlmtCvDoc(IModelDoc* doc) {
  long type = 0;
  if (doc) doc->GetType(&type);
  // A null document keeps type 0 and so gets no wrapper. Types 1, 2 and 3 correspond to the
  // wrappers' kinds 0, 1 and 2 used further down.
  switch (type) {
    case 1: {
      auto* part = new qmlmtCvPrtDoc(doc);
      part->SetToolDoc(this);
      m_pWrapper = part;
      break;
    }
    case 2: {
      auto* assembly = new qmlmtCvAsmDoc(doc);
      assembly->SetToolDoc(this);
      m_pWrapper = assembly;
      break;
    }
    case 3: {
      auto* drawing = new qmlmtCvDwgDoc(doc);
      drawing->SetToolDoc(this);
      m_pWrapper = drawing;
      break;
    }
    default:
      // No wrapper takes over the reference here, so it is given back.
      if (doc) doc->Release();
      break;
  }
  Reset();
}

qmlmtCvDoc::~qmlmtCvDoc() {
  for (IAnnotation* a : m_visited) a->Release();
  m_visited.clear();
  qmPMPropPageFindRplAnnot* page = m_pPage;
  // Cleared first, so that GetPage answers null while the page is being destroyed.
  m_pPage = nullptr;
  delete page;
}

int qmlmtCvDoc::OpenPage() {
  CString title;
  {
    CResHandleScope scope;
    title = LoadResString(kLmtStrPageTitle);
    CResHandleScope::RestoreOutermost();
  }
  qmlmtCvApp* app = GetLmtApp();
  if (m_pPage)
    m_pPage->Show();
  else
    m_pPage = new qmPMPropPageFindRplAnnot(app ? app->GetCorvaneApp() : nullptr, this, title, kLmtPageOptions, 1, nullptr);
  if (app) app->ApplySearchSettings(m_pPage);
  return 1;
}

IModelDoc* qmlmtCvDoc::GetModelDoc() const { return m_pWrapper ? m_pWrapper->GetModelDoc() : nullptr; }

void qmlmtCvDoc::Reset() {
  for (IAnnotation* a : m_visited) a->Release();
  m_visited.clear();
  if (!m_pWrapper) return;
  switch (m_pWrapper->GetDocKind()) {
    case 0: static_cast<qmlmtCvPrtDoc*>(m_pWrapper)->ResetWalk(); break;
    case 1: static_cast<qmlmtCvAsmDoc*>(m_pWrapper)->ResetWalk(); break;
    case 2: static_cast<qmlmtCvDwgDoc*>(m_pWrapper)->ResetWalk(); break;
    default: break;
  }
}

void qmlmtCvDoc::AddVisited(IAnnotation* annotation) {
  if (!annotation) return;
  annotation->AddRef();
  m_visited.push_front(annotation);
}

IAnnotation* qmlmtCvDoc::PopVisited() {
  if (m_visited.empty()) return nullptr;
  IAnnotation* head = m_visited.front();
  m_visited.pop_front();
  return head;
}

// Answers 1 for a drawing even when the annotation is null or its view is not found and the walk
// stays put.
int qmlmtCvDoc::PositionAt(IAnnotation* annotation) {
  if (!m_pWrapper || m_pWrapper->GetDocKind() != 2) return 0;
  static_cast<qmlmtCvDwgDoc*>(m_pWrapper)->PositionAt(annotation);
  return 1;
}

void qmlmtCvDoc::NextAnnotation(IAnnotation** out) {
  *out = nullptr;
  if (!m_pWrapper) return;
  switch (m_pWrapper->GetDocKind()) {
    case 0: static_cast<qmlmtCvPrtDoc*>(m_pWrapper)->NextAnnotation(out); break;
    case 1: static_cast<qmlmtCvAsmDoc*>(m_pWrapper)->NextAnnotation(out); break;
    case 2: static_cast<qmlmtCvDwgDoc*>(m_pWrapper)->NextAnnotation(out); break;
    default: break;
  }
}
