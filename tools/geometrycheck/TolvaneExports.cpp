/*
 * Connects the host to the geometry check: it creates the application object, starts the command
 * on the active document, answers the enable states and passes on the detach. InitUserDLL3 has to
 * come first, since the command does nothing and both states answer 0 while GetTlvApp returns
 * null. The command does not rely on the states and tests for a busy application and a missing
 * document itself.
 */
#include "tools/geometrycheck/TolvaneExports.h"


#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "ui/ResourceStrings.h"

namespace {

// Whether the host shows something a user may not change now, or another tool of the suite
// works: both enable states answer 0 then.
bool AnyBlocker(qmtlvCvApp* app) {
  if (app->IsActiveDocLocked()) return true;
  if (qmcvAdminInterface* admin = app->GetQMAdmin(); admin && admin->GetToolRunning(-1)) return true;
  return app->IsSketchActive() != 0;
}

}  // namespace

extern "C" {

// An application object that already exists is reused and initialised again. The catch keeps
// exceptions from crossing the C boundary into the host.
TOLVANE_EXPORT int InitUserDLL3(ICorvane* host) {
  try {
    qmtlvCvApp* app = GetTlvAppObject();
    if (!app) app = new qmtlvCvApp;
    app->Init(host);
    return 0;
  } catch (...) {
    AfxMessageBox("Could not initialize Tolvane application.", MB_OK);
    return -1;
  }
}

TOLVANE_EXPORT void g_OnTolvane() {
  qmtlvCvApp* app = GetTlvApp();
  if (!app) return;
  CResHandleScope scope;
  if (app->IsBusy()) {
    AfxMessageBox(LoadResString(kTlvStrBusy), MB_OK);
    return;
  }
  qmtlvCvDoc* doc = GetTlvActiveDoc();
  if (!doc) {
    AfxMessageBox(LoadResString(kTlvStrNoPart), MB_OK);
    return;
  }
  // The refusals above return before this point, so a refused start neither touches the journal
  // nor leaves the running mark set.
  if (qmtlvCvJournalManager* journal = app->GetJournalManager()) journal->Initialise();
  if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
    admin->SkipPlayBack(kTlvToolId, app->GetCorvaneApp());
    admin->SetToolRunning(kTlvToolId);
  }
  doc->OpenResultsPage();
}

TOLVANE_EXPORT int UpdateButtonState() {
  qmtlvCvApp* app = GetTlvApp();
  if (!app) return 0;
  const int type = app->GetActiveDocType();
  bool empty = false;
  if (type == 1) {
    IModelDoc* active = nullptr;
    if (ICorvane* host = app->GetCorvaneApp()) host->GetActiveDoc(&active);
    CCvPartDoc part(active);  // takes the reference; gone at the end of the block
    empty = part.IsEmpty();
  }
  if (AnyBlocker(app) || type != 1 || empty) return 0;
  return 1;
}

// Document type and emptiness are not asked here, so the item can be enabled with no part open;
// g_OnTolvane then answers with the kTlvStrNoPart message.
TOLVANE_EXPORT int UpdateMenuState() {
  qmtlvCvApp* app = GetTlvApp();
  if (!app) return 0;
  return AnyBlocker(app) ? 0 : 1;
}

TOLVANE_EXPORT HRESULT DllRegisterServer() {
  RegisterTlvSettings();
  return S_OK;
}

TOLVANE_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"

void TolvaneDetach() {
  if (qmtlvCvApp* app = GetTlvAppObject()) app->OnAppDestroyNotify();
}
