/*
 * The entry points through which the annotation tool is started, shown as enabled or disabled,
 * opened and automated. InitUserDLL3 and GetToolObject create the application object if there is
 * none yet; g_OnLumetra and the two state functions only use an existing one. The states are
 * worked out in two steps: FactsOf gathers what the host and the application report, and
 * LmtMenuState and LmtButtonState decide from those facts alone. LumetraDetach passes the end of
 * the application on to the object.
 */
#include "tools/annotations/LumetraExports.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IView.h"
#include "platform/mfc/UserAgent.h"
#include "tools/annotations/CAnnotationWalkers.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmLmtcvInterface.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/qmlmtCvJournalManager.h"
#include "ui/ResourceStrings.h"

namespace {

// Whether any view of the drawing's active sheet (the sheet's own view first) holds an
// annotation: notes that stand only on the drawing views count too.
bool DrawingHasAnnotation(IModelDoc* doc) {
  IDrawingDoc* drawing = nullptr;
  doc->QueryInterface(IID_OF(IDrawingDoc), reinterpret_cast<void**>(&drawing));
  if (!drawing) return false;
  IView* view = nullptr;
  drawing->GetFirstView(&view);
  drawing->Release();
  bool found = false;
  while (view && !found) {
    IAnnotation* first = nullptr;
    view->GetFirstAnnotation(&first);
    found = first != nullptr;
    if (first) first->Release();
    // The next view is asked for only while nothing was found, so a hit leaves view null and ends
    // the loop.
    IView* next = nullptr;
    if (!found) view->GetNextView(&next);
    view->Release();
    view = next;
  }
  if (view) view->Release();
  return found;
}

// Whether the active document has an annotation to search.
bool ActiveDocHasAnnotation(qmlmtCvApp* app, int type) {
  IModelDoc* active = nullptr;
  if (ICorvane* host = app->GetCorvaneApp()) host->GetActiveDoc(&active);
  if (!active) return false;
  bool found = false;
  switch (type) {
    case 1: {
      IAnnotation* first = FirstAnnotationOf(active);
      found = first != nullptr;
      if (first) first->Release();
      break;
    }
    case 2: {
      // The wrapper uses up one reference, and the Release at the end of the function another, so
      // one is added first. The braces end the wrapper's life before that last Release.
      active->AddRef();
      CCvAssemblyDoc assembly(active, false);  // takes the added reference
      found = assembly.HasAnnotations(true);
      break;
    }
    case 3: found = DrawingHasAnnotation(active); break;
    default: break;
  }
  active->Release();
  return found;
}

LmtEnableFacts FactsOf(qmlmtCvApp* app, bool withAnnotations) {
  LmtEnableFacts f;
  f.locked = app->IsActiveDocLocked();
  qmcvAdminInterface* admin = app->GetQMAdmin();
  f.toolRunning = admin && admin->GetToolRunning(-1);
  f.sketchActive = app->IsSketchActive() != 0;
  f.docType = app->GetActiveDocType();
  // Looking for annotations can mean going through views or components, so it is done only when
  // asked for and when the cheaper facts would already allow the tool.
  if (withAnnotations && LmtMenuState(f)) f.hasAnnotation = ActiveDocHasAnnotation(app, f.docType);
  return f;
}

}  // namespace

// An open sketch blocks the tool in parts and assemblies but not in drawings: with a sketch
// active, type 3 gives 1 while types 1 and 2 give 0. A type outside 1 to 3 gives 0.
int LmtMenuState(const LmtEnableFacts& f) {
  if (f.locked || f.toolRunning) return 0;
  if (f.sketchActive && f.docType != 3) return 0;
  return f.docType == 1 || f.docType == 2 || f.docType == 3 ? 1 : 0;
}

// Stricter than the menu state: the document must also hold an annotation, so in a document
// without one the menu entry can be enabled while the button is not.
int LmtButtonState(const LmtEnableFacts& f) { return LmtMenuState(f) && f.hasAnnotation ? 1 : 0; }

extern "C" {

LUMETRA_EXPORT int InitUserDLL3(ICorvane* host) {
  // Exceptions are caught here so that they do not pass through the C interface into the host; the
  // caller gets -1 instead.
  try {
    qmlmtCvApp* app = GetLmtAppObject();
    if (!app) app = new qmlmtCvApp;
    app->Init(host);
    return 0;
  } catch (...) {
    AfxMessageBox("Could not initialize Lumetra application.", MB_OK);
    return -1;
  }
}

LUMETRA_EXPORT void g_OnLumetra() {
  qmlmtCvApp* app = GetLmtApp();
  if (!app) {
    AfxMessageBox("App not loaded", MB_OK);
    return;
  }
  // Lives until the function returns, so it covers both the message text loaded below and the
  // opening of the page.
  CResHandleScope scope;
  CCvModelDoc* wrapper = app->GetActiveDoc();
  if (!wrapper) {
    AfxMessageBox(LoadResString(kLmtStrNoDocument), MB_OK);
    return;
  }
  // The header goes to the journal as it stands: the skip markers are left alone.
  qmlmtCvJournalManager::CallJournal(
      [](qmlmtCvJournalManager* journal, const void*) { journal->WriteHeader(); }, nullptr, true);
  if (qmlmtCvDoc* doc = GetLmtToolDoc(wrapper)) doc->OpenPage();
}

LUMETRA_EXPORT int UpdateMenuState() {
  qmlmtCvApp* app = GetLmtApp();
  return app ? LmtMenuState(FactsOf(app, false)) : 0;
}

LUMETRA_EXPORT int UpdateButtonState() {
  qmlmtCvApp* app = GetLmtApp();
  return app ? LmtButtonState(FactsOf(app, true)) : 0;
}

// Returns 0 on each path, so a caller that passes out has to look at *out, which stays null when
// no application is available. With a null out the call still creates and initializes a missing
// application.
LUMETRA_EXPORT long GetToolObject(ICorvane* host, IDispatch** out) {
  if (!GetLmtAppObject()) {
    auto* app = new qmlmtCvApp;
    // Terminate deletes the application and what its Init made so far.
    if (!app->Init(host)) app->Terminate();
  }
  if (!out) return 0;
  *out = nullptr;
  if (!GetLmtApp()) return 0;
  int created = 0;
  qmLmtcvInterface* object = qmLmtcvInterface::GetOrCreate(&created);
  // A new object hands over its first reference; an existing one gets one more.
  *out = object->GetIDispatch(created ? FALSE : TRUE);
  return 0;
}

LUMETRA_EXPORT int HasAutomationObject() {
  return qmcvAdminInterface::HasAutomationObjects();
}

LUMETRA_EXPORT HRESULT DllRegisterServer() { return S_OK; }

LUMETRA_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"

// Does nothing when no application object was made or it is already gone.
void LumetraDetach() {
  if (qmlmtCvApp* app = GetLmtAppObject()) app->OnAppDestroyNotify();
}
