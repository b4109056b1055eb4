// A small add-in of cvhost's tests, with its own copy of the class library as every deliverable
// has. Its automation object "Pump.AddIn" runs a long command the way the paint run and the bend
// drawings do, under the progress window with a step and a message pump per item:
//   Run(steps, modal) -> "done <k> of <steps>", the items finished before the user cancelled;
//   MainWindow() -> the handle AfxGetMainWnd answers inside the add-in.
#include "platform/com/Dispatch.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CWinApp.h"
#include "ui/CProgressWnd.h"

namespace {

class PumpAddInObject final : public halvory::com::DispatchObject<PumpAddInObject, IDispatch> {
 public:
  static const halvory::com::DispatchTable<PumpAddInObject>& GetDispatchTable() {
    static const auto table = [] {
      halvory::com::DispatchTable<PumpAddInObject> t;
      t.Method(1, "Run", {VT_I4, VT_I4}, [](PumpAddInObject&, halvory::com::DispatchCall& call) {
        LONG steps = 0, modal = 0;
        call.GetInt(0, steps);
        call.GetInt(1, modal);
        CProgressWnd progress;
        if (modal)
          progress.ShowModal("Running");
        else
          progress.Create(nullptr, "Running");
        progress.SetRange(0, steps, 1);
        LONG done = 0;
        for (; done < steps; ++done) {
          progress.Step();
          progress.SetText("Item %d", int(done + 1));
          progress.PumpMessages(TRUE);
          if (progress.IsCancelled()) break;
        }
        call.SetResult("done " + std::to_string(done) + " of " + std::to_string(steps));
        return S_OK;
      });
      t.Method(2, "MainWindow", {}, [](PumpAddInObject&, halvory::com::DispatchCall& call) {
        CWnd* main = AfxGetMainWnd();
        call.SetResult(LONGLONG(reinterpret_cast<std::intptr_t>(main ? main->GetSafeHwnd() : nullptr)));
        return S_OK;
      });
      return t;
    }();
    return table;
  }
};

PumpAddInObject* g_object = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitUserDLL3(ICorvane* app) {
  g_object = new PumpAddInObject;
  BSTR progId = SysAllocString("Pump.AddIn");
  long cookie = 0;
  app->SetAddInCallbackInfo(progId, 0, g_object, &cookie);
  SysFreeString(progId);
  return 0;
}

extern "C" __attribute__((visibility("default"))) int ExitUserDLL() {
  if (g_object) g_object->Release();
  g_object = nullptr;
  return 1;
}
