#include "thickness/tool/WelthamExports.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModulePaths.h"
#include "framework/CCvPartDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltSettings.h"
#include "thickness/tool/qmwltcvInterface.h"
#include "ui/ResourceStrings.h"

namespace {

// A sketch being edited, another tool of the suite at work, or a document the user may not
// change: the command and its menu item are greyed.
bool WltBlocked(qmwltCvApp* app) {
  if (app->IsSketchActive()) return true;
  if (qmcvAdminInterface* admin = app->GetQMAdmin(); admin && admin->GetToolRunning(-1)) return true;
  return app->IsActiveDocLocked();
}

}  // namespace

extern "C" {

WELTHAM_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!GetWltApp()) {
    auto* app = new qmwltCvApp;
    SetWltApp(app);
    if (!app->Init(host)) {
      // Terminate ends the application and deletes it.
      app->Terminate();
      SetWltApp(nullptr);
      return E_FAIL;
    }
  }
  *out = qmwltcvInterface::GetInstance()->GetIDispatch(TRUE);
  return S_OK;
}

WELTHAM_EXPORT int HasAutomationObject() {
  qmwltcvInterface* object = qmwltcvInterface::Peek();
  return object && object->GetRefCount() > 1 ? 1 : 0;
}

WELTHAM_EXPORT int InitUserDLL3(ICorvane* host) {
  try {
    qmwltCvApp* app = GetWltApp();
    if (!app) {
      app = new qmwltCvApp;
      SetWltApp(app);
    }
    app->Init(host);
    return 0;
  } catch (...) {
    AfxMessageBox("Could not initialize Weltham application.", MB_OK);
    return -1;
  }
}

WELTHAM_EXPORT void g_OnWeltham() {
  qmwltCvApp* app = GetWltApp();
  if (!app) return;
  CResHandleScope scope;
  // Without its language library the application has no settings to run with: the command
  // says why instead of making a document.
  if (!app->IsInitialised()) {
    CString message;
    message.Format("%s : Resource dll could not be loaded", CCvModulePaths(app).GetResourceDllName());
    AfxMessageBox(message, MB_OK);
    return;
  }
  if (app->IsBusy()) {
    AfxMessageBox(LoadResString(kWltStrBusy), MB_OK);
    return;
  }
  if (app->GetActiveDoc()) return;  // the tool is open on it already
  IModelDoc* active = nullptr;
  if (ICorvane* host = app->GetCorvaneApp()) host->GetActiveDoc(&active);
  if (!active) return;
  if (app->GetActiveDocType() != 1) {
    active->Release();
    return;
  }
  // SetCurrentDoc takes over the reference.
  if (auto* doc = dynamic_cast<qmwltCvDoc*>(app->SetCurrentDoc(active))) doc->StartTool();
}

WELTHAM_EXPORT int UpdateButtonState() {
  qmwltCvApp* app = GetWltApp();
  if (!app || app->GetActiveDocType() != 1) return 0;
  IModelDoc* active = nullptr;
  if (ICorvane* host = app->GetCorvaneApp()) host->GetActiveDoc(&active);
  if (!active) return 0;
  CCvPartDoc part(active);  // takes the reference
  if (part.GetSolidBodyCount() <= 0) return 0;
  return WltBlocked(app) ? 0 : 1;
}

WELTHAM_EXPORT int UpdateMenuState() {
  qmwltCvApp* app = GetWltApp();
  if (!app) return 0;
  return WltBlocked(app) ? 0 : 1;
}

WELTHAM_EXPORT HRESULT DllRegisterServer() {
  RegisterWelthamSettings();
  return S_OK;
}

WELTHAM_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"

void WelthamDetach() {
  if (qmwltCvApp* app = GetWltApp()) app->OnAppDestroyNotify();
}
