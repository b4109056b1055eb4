/*
 * Connects the host's command and automation calls to the single qmFolquinApp. InitUserDLL3 or
 * GetToolObject creates it; OnFolquin then drops the previous document, wraps the active one and
 * starts an interactive run, while OnUpdateFolquin gathers the facts behind the command's enabled
 * state. The entry points share no state but the pointer GetFlqApp returns.
 */
#include "tools/bends/FolquinExports.h"

#include "coordination/qmcvAdminInterface.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmfqnCvInterface.h"
#include "tools/bends/qmFolquinCvDoc.h"

// An unlocked part with no tool running and no active sketch gives 1; docType 2 gives 0 whatever
// the other facts are.
int FlqEnableState(const FlqEnableFacts& f) {
  return f.docType == 1 && !f.locked && !f.toolRunning && !f.sketchActive ? 1 : 0;
}

extern "C" {

FOLQUIN_EXPORT int InitUserDLL3(ICorvane* host) {
  try {
    qmFolquinApp* app = GetFlqApp();
    if (!app) app = new qmFolquinApp;
    app->Init(host);
    return 0;
  } catch (...) {
    AfxMessageBox("Could not initialize Folquin Drawing application.", MB_OK);
    return -1;
  }
}

FOLQUIN_EXPORT void OnFolquin() {
  qmFolquinApp* app = GetFlqApp();
  if (!app) return;
  // The application starts in automation mode; turning it off makes Generate use the document's
  // own members instead of its arguments.
  app->SetAutomationMode(false);
  if (CCvModelDoc* previous = app->GetActiveDoc()) {
    app->SetAutomationInitDone(false);
    app->OnDocDestroyNotify(previous);
  }
  ICorvane* host = app->GetCorvaneApp();
  IModelDoc* active = nullptr;
  if (host) host->GetActiveDoc(&active);
  if (!active) return;
  // SetCurrentDoc takes over one reference; the part events take their own.
  active->AddRef();
  auto* wrapper = dynamic_cast<qmFolquinCvDoc*>(app->SetCurrentDoc(active));
  app->CreatePartEvents(active);
  active->Release();
  if (wrapper) wrapper->Run(false);
}

FOLQUIN_EXPORT int OnUpdateFolquin() {
  qmFolquinApp* app = GetFlqApp();
  if (!app) return 0;
  FlqEnableFacts f;
  f.docType = app->GetActiveDocType();
  f.locked = app->IsActiveDocLocked();
  qmcvAdminInterface* admin = app->GetQMAdmin();
  f.toolRunning = admin && admin->GetToolRunning(-1);
  f.sketchActive = app->IsSketchActive() != 0;
  return FlqEnableState(f);
}

FOLQUIN_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!GetFlqApp()) {
    auto* app = new qmFolquinApp;
    if (!app->Init(host)) {
      // The destructor clears the global pointer, so a later call finds no application and can try
      // again.
      delete app;
      return E_FAIL;
    }
  }
  *out = qmfqnCvInterface::GetOrCreate()->GetIDispatch(TRUE);
  return *out ? S_OK : E_FAIL;
}

FOLQUIN_EXPORT int HasAutomationObject() {
  qmfqnCvInterface* object = qmfqnCvInterface::Peek();
  return object && object->GetRefCount() > 1 ? 1 : 0;
}

FOLQUIN_EXPORT HRESULT DllRegisterServer() { return S_OK; }

FOLQUIN_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"

void FolquinDetach() {
  if (qmFolquinApp* app = GetFlqApp()) app->OnAppDestroyNotify();
}
