#include "compare/documents/qmParolexEventSink.h"

#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmprxApp.h"
#include "coordination/qmcvAdminInterface.h"
#include "platform/host/ITaskpaneView.h"
#include "ui/OleDispatchDriver.h"

qmParolexEventSink::qmParolexEventSink(IUnknown* control) { Connect(control); }

const IID& qmParolexEventSink::EventInterface() const { return DIID__DParolexEvents; }

void qmParolexEventSink::OnParolexPaneClosed() { CloseParolexPane(); }

BEGIN_DISPATCH_MAP(qmParolexEventSink, CCmdTarget)
DISP_METHOD(1, "EndParolex", &qmParolexEventSink::OnParolexPaneClosed)
END_DISPATCH_MAP()

void CloseParolexPane() {
  qmprxApp* app = g_pPRXApp;
  if (!app) return;
  if (qmcvAdminInterface* admin = app->GetQMAdmin())
    if (ICorvane* host = app->GetCorvaneApp()) {
      admin->UnSkipPlayBack(kPrxToolId, host);
      admin->ReSetToolRunning(kPrxToolId);
    }
  // The pane's objects leave the application first: deleting the pane destroys the control,
  // and the control's destruction deletes the application.
  COleDispatchDriver* driver = nullptr;
  qmParolexEventSink* sink = nullptr;
  ITaskpaneView* view = nullptr;
  app->TakePaneObjects(driver, sink, view);
  delete driver;
  if (sink) {
    sink->Disconnect();
    // A sink called from its own event stays alive until the call returns.
    sink->InternalRelease();
  }
  if (view) {
    VARIANT_BOOL deleted = VARIANT_FALSE;
    view->DeleteView(&deleted);
    view->Release();
  }
}
