// The tool command and its enable rule.
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvPartDoc.h"
#include "framework/CvToolApp.h"
#include "platform/mfc/UserAgent.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"

int MirelleStart(ICorvane* host) {
  try {
    qmmrlApp* app = new qmmrlApp;
    // Both globals are set before Init, so code that Init runs can already reach the application
    // through them.
    g_pToolApp = app;
    SetToolApp(app);
    app->Init(host);
    return 0;
  } catch (...) {
    // Exceptions end here as a message and -1; none passes on to the caller.
    AfxMessageBox("Could not initialize Mirelle application.", MB_OK);
    return -1;
  }
}

void MirelleCommand() {
  if (!g_pToolApp) return;
  qmmrlDoc* doc = dynamic_cast<qmmrlDoc*>(g_pToolApp->GetActiveDoc());
  // When the current wrapper is missing or is not a symmetry document, the host's active document
  // is made current and tried instead.
  if (!doc) {
    IModelDoc* active = nullptr;
    if (ICorvane* host = g_pToolApp->GetCorvaneApp()) host->GetActiveDoc(&active);
    // SetCurrentDoc takes over the reference.
    if (active) doc = dynamic_cast<qmmrlDoc*>(g_pToolApp->SetCurrentDoc(active));
  }
  if (doc) doc->Start();
}

int MirelleEnableState() {
  if (!g_pToolApp) return 0;
  const int type = g_pToolApp->GetActiveDocType();
  IModelDoc* active = nullptr;
  if (ICorvane* host = g_pToolApp->GetCorvaneApp()) host->GetActiveDoc(&active);
  int solidBodies = 0;
  bool assemblySolids = false;
  if (active && type == 1) {
    // The wrapper gets a reference of its own, because the one from GetActiveDoc is released
    // further down.
    active->AddRef();
    CCvPartDoc part(active);
    solidBodies = part.GetSolidBodyCount();
  } else if (active && type == 2) {
    active->AddRef();
    CCvAssemblyDoc assembly(active, false);
    assemblySolids = assembly.HasSolidBodies();
  }
  if (active) active->Release();

  if (g_pToolApp->IsActiveDocLocked()) return 0;
  qmcvAdminInterface* admin = g_pToolApp->GetQMAdmin();
  if (admin && admin->GetToolRunning(-1)) return 0;
  if (g_pToolApp->IsSketchActive()) return 0;
  if (g_pToolApp->IsActiveAssemblyEmpty()) return 0;
  // Type 1 was wrapped as a part and type 2 as an assembly above; without solid bodies, or for
  // another type, the command stays disabled.
  if (type == 1) return solidBodies >= 1 ? 1 : 0;
  if (type == 2) return assemblySolids ? 1 : 0;
  return 0;
}
