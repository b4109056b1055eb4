/*
 * Keeps the state that the part and assembly documents of the symmetry tool share, and changes the
 * host's display, selection and body visibility in a way that can be undone. Start records the
 * body states and display settings before it makes the page; RestoreBodyStates and
 * RestoreDisplaySettings write them back. For a check, the reference face is turned into a
 * coordinate system whose matrix becomes m_pMirrorTransform, and DeleteReferenceFeatures later
 * removes the made surface and sketch. Two global flags keep the tool from answering events that
 * its own calls raise. Host objects are reference counted by hand, so each pointer member owns one
 * reference until it is released.
 */
#include "tools/symmetry/qmmrlDoc.h"

#include <algorithm>
#include <cmath>

#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvPartDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICallout.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IVertex.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/mfc/CWinApp.h"
#include "tools/symmetry/qmCalloutHandler.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlProgress.h"
#include "ui/ResourceStrings.h"

// Set to 0 just before the tool selects something itself. The next RefreshSelection then skips its
// work and sets it back to 1, so one 0 covers one selection event.
int g_followSelection = 1;
// While this is 0, OnBodyEvent does not reselect the body on the page.
int g_followBodyEvents = 1;

namespace {

constexpr long kSymmetryToolId = 9;
constexpr int kPageTitle = 330;
constexpr int kPageOptions = 4110;
constexpr long kApplicationToggle136 = 136;
constexpr int kDocumentToggle13 = 13;
constexpr int kDocumentToggle196 = 196;
constexpr long kCheckRenderMode = 5;

ICorvane* HostApplication() { return g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr; }

qmcvAdminInterface* Admin() { return g_pToolApp ? g_pToolApp->GetQMAdmin() : nullptr; }

template <class T>
void ReleaseAndClear(T*& p) {
  // Clearing the pointer as well lets the release methods run repeatedly without giving a
  // reference back twice.
  if (p) p->Release();
  p = nullptr;
}

IModelView* ActiveViewOf(IModelDoc* doc) {
  // The view comes with a reference that the caller must release; null means there is no document
  // or no active view.
  IModelView* view = nullptr;
  if (doc) doc->GetActiveView(&view);
  return view;
}

// Hides or shows with the body events of this tool switched off.
struct BodyEventsOff {
  // These guards must not be nested: the destructor sets 1 without looking at the earlier value,
  // so the end of an inner guard would switch the events on for the outer one too.
  BodyEventsOff() { g_followBodyEvents = 0; }
  ~BodyEventsOff() { g_followBodyEvents = 1; }
};

}  // namespace

qmmrlDoc::qmmrlDoc() {
  // ResetState comes first because the pointer members have to be null before any release method
  // looks at them.
  ResetState();
  g_followSelection = 1;
  g_followBodyEvents = 1;
  m_nSolidCount = 0;
  m_pHostDoc = nullptr;
  m_pModelDoc = nullptr;
  // The destructor makes the matching UnSkipPlayBack call, so the skip lasts exactly as long as
  // this object.
  if (qmcvAdminInterface* admin = Admin()) admin->SkipPlayBack(kSymmetryToolId, HostApplication());
}

qmmrlDoc::~qmmrlDoc() {
  ReleaseCallouts();
  // The page was given a pointer to this object, so it goes while the references and body states
  // still exist.
  delete m_pPage;
  m_pPage = nullptr;
  // ReleaseReferences is virtual, but in this destructor the derived part is already gone; the
  // qualified name says that only the base version runs.
  qmmrlDoc::ReleaseReferences();
  ReleaseBodyStates();
  if (qmcvAdminInterface* admin = Admin()) admin->UnSkipPlayBack(kSymmetryToolId, HostApplication());
}

// Overwrites the pointers and empties the body list without releasing anything, so whatever they
// own must have been released before. The start values matter later: display mode 2 and zero flags
// mean there is nothing to restore, and render mode -1 means that none was saved.
void qmmrlDoc::ResetState() {
  m_pModelDoc = nullptr;
  m_pHostDoc = nullptr;
  m_pPage = nullptr;
  m_selections.Clear();
  m_pReferenceEntity = nullptr;
  m_pBody = nullptr;
  m_pReferenceFace = nullptr;
  m_pMathUtility = nullptr;
  m_pMirrorTransform = nullptr;
  m_bodyStates.clear();
  m_bMultiBody = false;
  m_reportViews.clear();
  m_bHostSelection = false;
  m_nSolidCount = 0;
  m_bFullySymmetric = false;
  m_nSavedToggle136 = m_nSavedToggle13 = m_nSavedToggle196 = 0;
  m_nDisplayMode = 2;
  m_nDisplayState6 = 2;
  m_nViewFlag = m_nExtensionFlag = 0;
  m_nUniqueFaces = m_nSymmetricFaces = m_nUnsymmetricFaces = 0;
  m_bHasResults = false;
  m_nSavedRenderMode = -1;
}

CCvModelDoc* qmmrlDoc::FindModelDoc(bool& isPart) {
  // This casts sideways, from one base of the finished object to the other. It cannot work while
  // the qmmrlDoc constructor runs, which is why Start fills m_pModelDoc and m_pHostDoc.
  if (auto* part = dynamic_cast<CCvPartDoc*>(this)) {
    isPart = true;
    return part;
  }
  isPart = false;
  return dynamic_cast<CCvAssemblyDoc*>(this);
}

void qmmrlDoc::Start() {
  // The two document pointers come first, since the callouts, the body states and the display
  // settings below are all reached through them.
  m_pModelDoc = FindModelDoc(m_bIsPart);
  m_pHostDoc = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  CreateCallouts();

  CResHandleScope scope;
  RecordBodyStates();
  SaveDisplaySettings();

  const CString title = LoadResString(kPageTitle);
  CResHandleScope::RestoreOutermost();
  delete m_pPage;
  if (m_bIsPart)
    m_pPage = new qmPMPageMirellePrt(HostApplication(), this, title, kPageOptions, 1);
  else
    m_pPage = new qmPMPageMirelleAsm(HostApplication(), this, title, kPageOptions, 1);
  // A selection made before the command reaches the page.
  m_bHostSelection = false;
  RefreshSelection();
}

void qmmrlDoc::CreateCallouts() {
  // Releasing first lets Start run again without leaking the earlier callouts.
  ReleaseCallouts();
  IModelDoc2* doc2 = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr;
  ISelectionMgr* selection = nullptr;
  if (doc2) {
    doc2->GetSelectionManager(&selection);
    doc2->Release();
  }
  if (!selection) return;
  const BstrArg entity("Entity");
  selection->CreateCallout(&m_pPlainCallout);
  if (m_pPlainCallout) {
    m_pPlainCallout->SetLabel(entity);
    m_pPlainCallout->SetTextFrame(2);
    m_pPlainCallout->SetLeaderStyle(1);
  }
  m_pCalloutHandler = new qmCalloutHandler;
  // FALSE asks for the dispatch pointer without an added reference. The reference from new stays
  // with m_pCalloutHandler until ReleaseCallouts gives it back.
  selection->CreateCalloutWithHandler(1, m_pCalloutHandler->GetIDispatch(FALSE), &m_pHandlerCallout);
  if (m_pHandlerCallout) {
    m_pHandlerCallout->SetRowText(0, entity);
    m_pHandlerCallout->SetTextFrame(2);
    m_pHandlerCallout->SetLeaderStyle(1);
    m_pHandlerCallout->SetRowEditable(0, VARIANT_TRUE);
    m_pHandlerCallout->SetSkipColon(VARIANT_TRUE);
  }
  selection->Release();
}

void qmmrlDoc::ReleaseCallouts() {
  ReleaseAndClear(m_pPlainCallout);
  ReleaseAndClear(m_pHandlerCallout);
  // A callout the host still shows keeps its own reference on the handler, so the handler
  // goes with the last reference instead of at once.
  if (m_pCalloutHandler) m_pCalloutHandler->ExternalRelease();
  m_pCalloutHandler = nullptr;
}

void qmmrlDoc::RefreshSelection() {
  // With the flag at 0 the event came from the tool's own selection: nothing is read, and the flag
  // is set for the next event.
  if (m_pPage && g_followSelection == 1) {
    m_selections.Refresh();
    // The page selects in turn: it works on a copy that holds its own references.
    std::vector<qmmrlSelectionItem> items = m_selections.GetItems();
    for (qmmrlSelectionItem& item : items) item.object->AddRef();
    // OnSelectionChange sets m_bHostSelection, so on that path only m_selections is brought up to
    // date. Start clears it, and the page receives the items.
    if (!m_bHostSelection) m_pPage->TakeHostSelection(items);
    for (qmmrlSelectionItem& item : items) item.object->Release();
  }
  g_followSelection = 1;
}

int qmmrlDoc::OnSelectionChange() {
  m_bHostSelection = true;
  RefreshSelection();
  return 1;
}

// DeleteReferenceFeatures has to run before this when a check made a surface: it reaches the
// surface through m_pReferenceFace and leaves it in the model once that is null.
void qmmrlDoc::ReleaseReferences() {
  ReleaseAndClear(m_pBody);
  ReleaseAndClear(m_pReferenceFace);
  ReleaseAndClear(m_pMathUtility);
  ReleaseAndClear(m_pMirrorTransform);
  ReleaseAndClear(m_pReferenceEntity);
  m_bHasResults = false;
  m_selections.Clear();
  m_reportViews.clear();
}

// Deletion works on the current selection, so the old selection is cleared and the named feature
// selected alone. The result is true only when the host reports the deletion; a feature that could
// not be selected gives false.
bool qmmrlDoc::DeleteFeatureByName(IModelDoc2* doc, const CString& name, const char* type) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  IModelDoc* model = nullptr;
  doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
  if (model) {
    g_followSelection = 0;
    model->ClearSelection2(VARIANT_TRUE);
    model->Release();
  }
  // Cleared again because the event from ClearSelection2 may already have set it back to 1.
  g_followSelection = 0;
  doc->SelectByID2(BstrArg(name), BstrArg(CString(type)), 0, 0, 0, VARIANT_FALSE, 0, &selected);
  if (!selected) {
    // The host may know the feature by its own select call only.
    if (IFeature* feature = qmmrlDoc::FindFeatureByName(doc, name)) {
      VARIANT_BOOL ok = VARIANT_FALSE;
      g_followSelection = 0;
      feature->Select2(VARIANT_FALSE, -1, &ok);
      selected = ok;
      feature->Release();
    }
  }
  VARIANT_BOOL deleted = VARIANT_FALSE;
  g_followSelection = 0;
  // Without a successful selection the delete call is left out.
  if (selected) doc->DeleteSelection2(VARIANT_FALSE, &deleted);
  g_followSelection = 1;
  return deleted != 0;
}

// Deletes the surface and the sketch this check made, and nothing else: a sketch or surface of
// the user's (also the newest one, after a check that failed before making its own) stays.
void qmmrlDoc::DeleteReferenceFeatures() {
  if (!m_pModelDoc) return;
  IModelDoc2* doc = m_pModelDoc->GetModelDoc2();
  if (!doc) return;
  // The surface goes before the sketch it was built from. It is reached through the reference
  // face, and its name must equal the recorded one: with "A" recorded and a face that belongs to
  // "B", nothing is deleted.
  if (m_pReferenceFace && !m_strMadeSurface.IsEmpty()) {
    IFeature* feature = nullptr;
    m_pReferenceFace->IGetFeature(&feature);
    if (feature) {
      BSTR name = nullptr;
      feature->GetName(&name);
      const CString surface = TakeBstr(name);
      if (surface == m_strMadeSurface) DeleteFeatureByName(doc, surface, "REFSURFACE");
      feature->Release();
    }
  }
  // Both names are emptied whether or not a deletion succeeded, so a second call does not try
  // again.
  m_strMadeSurface.Empty();
  ReportCheckProgress(3, 50, CString());
  if (!m_strMadeSketch.IsEmpty()) {
    if (IFeature* sketch = FindFeatureByName(doc, m_strMadeSketch)) {
      DeleteFeatureByName(doc, m_strMadeSketch, "SKETCH");
      sketch->Release();
    }
    m_strMadeSketch.Empty();
  }
  g_followSelection = 1;
  doc->Release();
}

// Walks the features from the end of the list and returns the first exact, case-sensitive match
// with a reference that the caller must release. A failed call or a null feature marks the end of
// the walk.
IFeature* qmmrlDoc::FindFeatureByName(IModelDoc2* doc, const CString& name) {
  if (!doc) return nullptr;
  IModelDoc* model = nullptr;
  doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
  if (!model) return nullptr;
  IFeature* found = nullptr;
  for (long position = 0; !found; ++position) {
    IFeature* feature = nullptr;
    if (FAILED(model->FeatureByPositionReverse(position, &feature)) || !feature) break;
    BSTR text = nullptr;
    feature->GetName(&text);
    if (TakeBstr(text) == name)
      found = feature;
    else
      feature->Release();
  }
  model->Release();
  return found;
}

// Takes over the caller's reference and adds none. Null releases the present body and leaves none
// set.
void qmmrlDoc::SetBody(IBody2* body) {
  if (m_pBody && m_pBody != body) m_pBody->Release();
  m_pBody = body;
}

// A body that is already set is accepted as it is. Otherwise the first solid body of the part is
// taken, and the result is true only if that body is shown. A document that is not a part gives
// false.
bool qmmrlDoc::EnsureBody() {
  if (m_pBody) return true;
  if (!m_pHostDoc) return false;
  IPartDoc* part = nullptr;
  m_pHostDoc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  if (!part) return false;
  IEnumBodies2* bodies = nullptr;
  part->EnumBodies3(halvory::host::kBodySolid, VARIANT_FALSE, &bodies);
  part->Release();
  if (!bodies) return false;
  IBody2* body = nullptr;
  long fetched = 0;
  bodies->Next(1, &body, &fetched);
  bodies->Release();
  if (!body) return false;
  // The reference from Next passes to m_pBody, so body is not released.
  m_pBody = body;
  bool shown = false;
  return QueryBodyShown(body, shown) && shown;
}

// ---- Display settings ----------------------------------------------------------------------

void qmmrlDoc::SaveDisplaySettings() {
  // Marks that there is something to restore; RestoreDisplaySettings does nothing without it. Each
  // setting below is read before it is changed.
  m_bDisplaySaved = true;
  if (ICorvane* app = HostApplication()) {
    VARIANT_BOOL on = VARIANT_FALSE;
    app->GetUserPreferenceToggle(kApplicationToggle136, &on);
    m_nSavedToggle136 = on ? 1 : 0;
    if (!on) app->SetUserPreferenceToggle(kApplicationToggle136, VARIANT_TRUE);
  }
  if (!m_pModelDoc) return;
  m_nSavedToggle13 = m_pModelDoc->GetUserPreferenceToggle(kDocumentToggle13) ? 1 : 0;
  if (m_nSavedToggle13) m_pModelDoc->SetUserPreferenceToggle(kDocumentToggle13, 0);
  m_nSavedToggle196 = m_pModelDoc->GetUserPreferenceToggle(kDocumentToggle196) ? 1 : 0;
  if (m_nSavedToggle196) m_pModelDoc->SetUserPreferenceToggle(kDocumentToggle196, 0);
  // The toggles are saved before the two clearing calls change them; RestorePreferenceToggles is
  // the counterpart.
  m_pModelDoc->SavePreferenceToggles();
  m_pModelDoc->ClearToggles32And33();
  m_pModelDoc->ClearToggle197();

  IModelView* view = ActiveViewOf(m_pHostDoc);
  if (!view) return;
  // The last state that answers on wins, so the order counts: if 5 and 3 are both on,
  // m_nDisplayMode becomes 3. If none is on, it keeps its earlier value.
  for (long state : {2L, 5L, 4L, 3L}) {
    VARIANT_BOOL on = VARIANT_FALSE;
    if (SUCCEEDED(view->GetDisplayState(state, &on)) && on) m_nDisplayMode = int(state);
  }
  // State 6 is kept apart from the mode because it is switched by a toggle and can be on together
  // with any of the modes above.
  VARIANT_BOOL state6 = VARIANT_FALSE;
  if (SUCCEEDED(view->GetDisplayState(6, &state6)) && state6) m_nDisplayState6 = 6;

  VARIANT_BOOL viewFlag = VARIANT_FALSE;
  if (SUCCEEDED(view->GetDynamicHighlight(&viewFlag))) {
    // Stored only when the query succeeds. After a failure the flag stays as it was, 0 on a new
    // object, and the restore then leaves this setting alone.
    m_nViewFlag = viewFlag;
    if (viewFlag) view->SetDynamicHighlight(VARIANT_FALSE);
  }
  if (IModelDoc2* doc2 = m_pModelDoc->GetModelDoc2()) {
    IModelDocExtension* extension = nullptr;
    doc2->GetExtension(&extension);
    if (extension) {
      VARIANT_BOOL flag = VARIANT_FALSE;
      if (SUCCEEDED(extension->GetDisplayDecals(&flag))) {
        m_nExtensionFlag = flag;
        if (flag) extension->SetDisplayDecals(VARIANT_FALSE);
      }
      extension->Release();
    }
    doc2->Release();
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The view is changed only after its states have been read, or the saved values would be the
  // tool's own.
  if (m_nDisplayMode != 2) view->SetDisplayMode(2, &ok);
  if (m_nDisplayState6 == 6) view->ToggleDisplayState(6, &ok);
  view->Release();
}

void qmmrlDoc::RestoreDisplaySettings() {
  // Once only: state 6 is a toggle, and closing paths reach here more than once.
  if (!m_bDisplaySaved) return;
  m_bDisplaySaved = false;
  if (ICorvane* app = HostApplication())
    app->SetUserPreferenceToggle(kApplicationToggle136, m_nSavedToggle136 ? VARIANT_TRUE : VARIANT_FALSE);
  if (!m_pModelDoc) return;
  m_pModelDoc->SetUserPreferenceToggle(kDocumentToggle13, m_nSavedToggle13);
  m_pModelDoc->SetUserPreferenceToggle(kDocumentToggle196, m_nSavedToggle196);
  m_pModelDoc->RestorePreferenceToggles();

  IModelView* view = ActiveViewOf(m_pHostDoc);
  if (!view) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Mode 2 is what SaveDisplaySettings switched to, so a saved 2 needs no call.
  if (m_nDisplayMode == 5 || m_nDisplayMode == 4 || m_nDisplayMode == 3) view->SetDisplayMode(m_nDisplayMode, &ok);
  if (m_nDisplayState6 == 6) {
    // A toggle: switched back on only when it is off now (the user may have shown it meanwhile).
    VARIANT_BOOL on = VARIANT_FALSE;
    view->GetDisplayState(6, &on);
    if (!on) view->ToggleDisplayState(6, &ok);
  }
  if (m_nViewFlag != 0) view->SetDynamicHighlight(m_nViewFlag);
  if (m_nExtensionFlag != 0) {
    if (IModelDoc2* doc2 = m_pModelDoc->GetModelDoc2()) {
      IModelDocExtension* extension = nullptr;
      doc2->GetExtension(&extension);
      if (extension) {
        extension->SetDisplayDecals(m_nExtensionFlag);
        extension->Release();
      }
      doc2->Release();
    }
  }
  view->Release();
}

// Call this once before RestoreViewRenderMode: a second call would read the check's own mode 5 and
// save it over the user's.
void qmmrlDoc::SaveViewRenderMode() {
  IModelView* view = ActiveViewOf(m_pHostDoc);
  if (!view) return;
  long mode = m_nSavedRenderMode;
  if (SUCCEEDED(view->GetRenderMode(&mode))) {
    m_nSavedRenderMode = int(mode);
    if (mode != kCheckRenderMode) view->SetRenderMode(kCheckRenderMode);
  }
  view->Release();
}

void qmmrlDoc::RestoreViewRenderMode() {
  // -1 means that no mode was ever saved. The saved value is not cleared afterwards, so a repeated
  // call writes the same mode again.
  if (m_nSavedRenderMode == -1) return;
  IModelView* view = ActiveViewOf(m_pHostDoc);
  if (!view) return;
  view->SetRenderMode(m_nSavedRenderMode);
  view->Release();
}

bool qmmrlDoc::IsViewDisplayState0() {
  IModelView* view = ActiveViewOf(m_pHostDoc);
  if (!view) return false;
  VARIANT_BOOL on = VARIANT_FALSE;
  view->GetDisplayState(0, &on);
  view->Release();
  return on != 0;
}

// ---- Body visibility -----------------------------------------------------------------------

namespace {

// The shown state of a body as its document keeps it: a part its own bodies, an assembly the
// bodies of its components. Calls `visit` with the interface the document answers.
template <class F>
bool WithBodyVisibility(IModelDoc* doc, F&& visit) {
  if (!doc) return false;
  IPartDoc* part = nullptr;
  doc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  if (part) {
    const bool done = visit(part);
    part->Release();
    return done;
  }
  // Reached only when the document is not a part. Visitors take their argument as auto, so one
  // body of code serves both interfaces.
  IAssemblyDoc* assembly = nullptr;
  doc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (!assembly) return false;
  const bool done = visit(assembly);
  assembly->Release();
  return done;
}

}  // namespace

// The return value says whether the state could be read, and shown holds the state itself. On
// false, shown is left untouched, so callers must test the result first.
bool qmmrlDoc::QueryBodyShown(IBody2* body, bool& shown) {
  if (!body) return false;
  return WithBodyVisibility(m_pHostDoc, [&](auto* doc) {
    VARIANT_BOOL visible = VARIANT_FALSE;
    if (FAILED(doc->GetBodyVisible(body, &visible))) return false;
    shown = visible != 0;
    return true;
  });
}

void qmmrlDoc::SetBodyShown(IBody2* body, bool show) {
  if (!body) return;
  WithBodyVisibility(m_pHostDoc, [&](auto* doc) {
    // The guard lives only for this one call, so the event of the tool's own change is ignored
    // while later changes by the user are followed.
    BodyEventsOff quiet;
    if (show)
      doc->ShowBody(body);
    else
      doc->HideBody(body);
    return true;
  });
}

// The state is recorded before the body is hidden, so a surface body that was shown is entered as
// 1 and can be shown again later.
void qmmrlDoc::EnterBodyState(IBody2* body) {
  bool shown = false;
  if (QueryBodyShown(body, shown)) {
    // The list holds its own reference, which ReleaseBodyStates gives back; the caller keeps the
    // one it passed in.
    body->AddRef();
    m_bodyStates.emplace_back(body, shown ? 1 : 0);
  }
  // A failed GetType leaves -1, which counts as not solid.
  long type = -1;
  body->GetType(&type);
  if (type != halvory::host::kBodySolid)
    SetBodyShown(body, false);
  else
    ++m_nSolidCount;
}

// Compares each recorded state with the present one and changes only those that differ: recorded 1
// and now hidden is shown, recorded 0 and now shown is hidden. With keepNonSolidHidden the bodies
// that are not solid are passed over.
int qmmrlDoc::RestoreBodyStates(bool keepNonSolidHidden) {
  // The two lists add no references; m_bodyStates keeps the bodies alive while they are used.
  QMFpArray<IBody2*> show;
  QMFpArray<IBody2*> hide;
  for (auto& [body, wasShown] : m_bodyStates) {
    if (keepNonSolidHidden) {
      long type = -1;
      body->GetType(&type);
      if (type != halvory::host::kBodySolid) continue;
    }
    bool shownNow = false;
    if (!QueryBodyShown(body, shownNow)) continue;
    if (!shownNow && wasShown) show.Add(body);
    if (shownNow && !wasShown) hide.Add(body);
  }
  ShowBodies(show, true);
  ShowBodies(hide, false);
  return 1;
}

void qmmrlDoc::ShowBodies(QMFpArray<IBody2*>& list, bool show) {
  if (list.GetSize() == 0) return;
  CWaitCursor wait;
  // The feature tree neither follows nor repaints while the bodies change one by one.
  IFeatureManager* tree = nullptr;
  if (IModelDoc2* doc2 = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr) {
    doc2->GetFeatureManager(&tree);
    doc2->Release();
  }
  if (tree) {
    // Both switches are turned on again after the loop, so nothing between may return early.
    tree->SetTreeUpdating(VARIANT_FALSE);
    tree->SetTreeWindowRefresh(VARIANT_FALSE);
  }
  for (int i = 0; i < list.GetSize(); ++i) {
    IBody2* body = list[i];
    bool shown = false;
    // The state is read again for each body, so one that is listed twice or already as wanted
    // costs no second change.
    if (!QueryBodyShown(body, shown)) continue;
    if (shown && !show) SetBodyShown(body, false);
    if (!shown && show) SetBodyShown(body, true);
  }
  if (tree) {
    tree->SetTreeUpdating(VARIANT_TRUE);
    tree->SetTreeWindowRefresh(VARIANT_TRUE);
    tree->Release();
  }
  if (m_pModelDoc) m_pModelDoc->RefreshDisplay();
}

// Hides the other bodies of the part but does not show the chosen one. The result is true for any
// object that is a body, even in an assembly, where the list stays empty and nothing is hidden.
// The states recorded in m_bodyStates are not touched, so RestoreBodyStates can still undo this.
bool qmmrlDoc::IsolateBody(IUnknown* object) {
  if (!m_pHostDoc || !object) return false;
  // Answering the extended body interface makes the object a body.
  IBody2Ex* extended = nullptr;
  object->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&extended));
  if (!extended) return false;
  extended->Release();
  IBody2* chosen = nullptr;
  object->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&chosen));
  IPartDoc* part = nullptr;
  m_pHostDoc->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  QMFpArray<IBody2*> others;
  if (part) {
    IEnumBodies2* bodies = nullptr;
    part->EnumBodies3(halvory::host::kBodyAll, VARIANT_FALSE, &bodies);
    if (bodies) {
      IBody2* body = nullptr;
      long fetched = 0;
      // The host hands out one object per body: pointer identity names the body.
      while (bodies->Next(1, &body, &fetched) == S_OK && body) {
        if (body != chosen)
          others.Add(body);
        else
          body->Release();
        body = nullptr;
      }
      bodies->Release();
    }
    part->Release();
  }
  if (chosen) chosen->Release();
  ShowBodies(others, false);
  for (int i = 0; i < others.GetSize(); ++i) others[i]->Release();
  return true;
}

void qmmrlDoc::ReleaseBodyStates() {
  for (auto& entry : m_bodyStates) entry.first->Release();
  m_bodyStates.clear();
}

// No member may be used after this returns, because the object may be gone. The page is deleted
// first, while the document it works on still exists.
int qmmrlDoc::ClosePage() {
  delete m_pPage;
  m_pPage = nullptr;
  if (!g_pToolApp) return 0;
  // The application deletes the wrapper and with it this object.
  return g_pToolApp->OnDocDestroyNotify(m_pModelDoc);
}

int qmmrlDoc::OnBodyEvent() {
  // The page is asked to reselect only when the user caused the event and there is both a body and
  // a page.
  if (g_followBodyEvents == 1 && m_pBody && m_pPage) m_pPage->ReselectBody();
  return 1;
}

// ---- Mirror transform ----------------------------------------------------------------------

qmmrlDoc::ReferenceCorner::~ReferenceCorner() {
  // adjacent is not released here: it points to one of the entries in edges and owns no reference.
  for (IEdge* edge : edges)
    if (edge) edge->Release();
  if (corner) corner->Release();
}

// Takes the end vertex of the first edge as the corner and looks among the next three edges for
// one that touches it. On a rectangle whose first edge runs from A to B, the corner is B and the
// edge from B to C is the adjacent one. Vertices are compared by pointer. On false, found may be
// partly filled, and its destructor releases what it holds.
bool qmmrlDoc::FindReferenceCorner(ReferenceCorner& found) const {
  if (!m_pReferenceFace) return false;
  long count = 0;
  m_pReferenceFace->GetEdgeCount(&count);
  if (count < 2) return false;
  // Filled with null so that entries the host does not set are skipped by the loop and the
  // destructor.
  found.edges.assign(size_t(count), nullptr);
  m_pReferenceFace->GetEdges(count, found.edges.data());
  if (found.edges[0]) found.edges[0]->IGetEndVertex(&found.corner);
  for (size_t i = 1; found.corner && i < found.edges.size() && i < 4 && !found.adjacent; ++i) {
    IEdge* edge = found.edges[i];
    if (!edge) continue;
    IVertex* start = nullptr;
    IVertex* end = nullptr;
    edge->IGetStartVertex(&start);
    edge->IGetEndVertex(&end);
    if (start == found.corner || end == found.corner) found.adjacent = edge;
    if (start) start->Release();
    if (end) end->Release();
  }
  return found.corner && found.adjacent;
}

void qmmrlDoc::BuildMirrorTransform() {
  if (!m_pHostDoc) return;
  ReferenceCorner found;
  if (!FindReferenceCorner(found)) return;
  IModelDoc2* doc2 = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr;
  if (doc2) {
    TransformFromCornerFrame(doc2, found.edges[0], found.adjacent, found.corner);
    doc2->Release();
  }
}

void qmmrlDoc::TransformFromCornerFrame(IModelDoc2* doc2, IUnknown* firstEdge, IUnknown* adjacentEdge,
                                        IUnknown* corner) {
  auto select = [](IUnknown* object, bool append, long mark) {
    IEntity* entity = nullptr;
    if (object) object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
    if (!entity) return;
    // Each selection raises its own event, so the flag is cleared for each of the three.
    g_followSelection = 0;
    VARIANT_BOOL done = VARIANT_FALSE;
    entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, mark, &done);
    entity->Release();
  };
  // The first call replaces the selection and the next two add to it, so all three objects are
  // selected when the coordinate system is inserted. The marks tell the host which role each one
  // has.
  select(firstEdge, false, 2);
  select(adjacentEdge, true, 4);
  select(corner, true, 1);
  VARIANT_BOOL inserted = VARIANT_FALSE;
  if (FAILED(doc2->InsertCoordinateSystem(VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, &inserted)) || !inserted)
    return;
  double values[16];
  std::fill(values, values + 16, -1.0);
  // The search starts at the end of the feature list, so it meets the system just inserted before
  // any older one.
  if (IFeature* system = FindFeatureByType(doc2, "CoordSys")) {
    BSTR name = nullptr;
    system->GetName(&name);
    doc2->GetCoordinateSystemTransformByName(name, values);
    SysFreeString(name);
    system->Release();
  }
  // The old objects are released first, because the calls below overwrite the pointers.
  ReleaseAndClear(m_pMathUtility);
  ReleaseAndClear(m_pMirrorTransform);
  if (ICorvane* app = HostApplication()) app->GetMathUtility(&m_pMathUtility);
  if (m_pMathUtility) m_pMathUtility->CreateTransform(values, &m_pMirrorTransform);
}

// Takes over the caller's reference, as SetBody does.
void qmmrlDoc::SetReferenceFace(IFace2* face) {
  if (m_pReferenceFace && m_pReferenceFace != face) m_pReferenceFace->Release();
  m_pReferenceFace = face;
}

// False means there is no transform or the host could not read it, and the values must not be used
// then.
bool qmmrlDoc::GetMirrorTransform(double values16[16]) const {
  if (!m_pMirrorTransform) return false;
  return SUCCEEDED(m_pMirrorTransform->GetArrayData(values16));
}

// Returns the last feature of the given type, with a reference that the caller must release, or
// null. Upper and lower case count as equal, so "PLANARSURFACE" also finds a type named
// "PlanarSurface".
IFeature* qmmrlDoc::FindFeatureByType(IModelDoc2* doc, const CString& type) {
  if (!doc) return nullptr;
  IModelDoc* model = nullptr;
  doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
  if (!model) return nullptr;
  IFeature* found = nullptr;
  for (long position = 0;; ++position) {
    IFeature* feature = nullptr;
    if (FAILED(model->FeatureByPositionReverse(position, &feature)) || !feature) break;
    BSTR name = nullptr;
    feature->GetTypeName2(&name);
    const bool match = TakeBstr(name).CompareNoCase(type) == 0;
    if (match) {
      found = feature;
      break;
    }
    feature->Release();
  }
  model->Release();
  return found;
}

double qmmrlDoc::MaxAbsComponent(double a, double b, double c) {
  // The signs are dropped before comparing: -0.04, 0.02 and 0.03 give 0.04.
  return std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
}
