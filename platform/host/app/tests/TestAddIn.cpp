// A small add-in for the host tests. InitUserDLL3 records a line in the host's macro journal
// and registers an automation object with methods "HelpErrCallback" (records "help <topic>")
// and "Ping" (answers "pong <n>"); ExitUserDLL records another line and lets go, or answers 0
// (stay loaded) while somebody besides the add-in and the host holds the object. Its command
// group 7 "Test" holds one item, 1 "Ping". "OpenPane" (a ProgID) opens a task pane with that
// control, connects to its close event (dispatch id 1, which closes the pane as the loader does)
// and calls its dispatch ids 1 (the host) and 2 (start). "RunCommand", "ShowBalloon" and
// "HideBalloon" pass their arguments to the host's calls of those roles.
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/host/ICommandManager.h"
#include "platform/host/ICorvane.h"
#include "platform/host/ITaskpaneView.h"

namespace {

ICorvane* g_app = nullptr;

void Record(const std::string& text) {
  if (!g_app) return;
  BSTR line = SysAllocStringFrom(text);
  VARIANT_BOOL ok = VARIANT_FALSE;
  g_app->RecordLine(line, &ok);
  SysFreeString(line);
}

// The pane opened last with its control's close-event connection.
struct OpenedPane {
  halvory::com::ComPtr<ITaskpaneView> view;
  halvory::com::ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
};
OpenedPane* g_pane = nullptr;

void ClosePane() {
  if (!g_pane) return;
  OpenedPane* pane = g_pane;
  g_pane = nullptr;
  if (pane->point) pane->point->Unadvise(pane->cookie);
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (pane->view) pane->view->DeleteView(&ok);
  delete pane;
}

HRESULT OpenPane(const std::string& progId) {
  ClosePane();
  auto* pane = new OpenedPane;
  BSTR bitmap = SysAllocString(""), tip = SysAllocStringFrom(progId), id = SysAllocStringFrom(progId);
  HRESULT hr = g_app->CreateTaskpaneView2(bitmap, tip, pane->view.Put());
  halvory::com::ComPtr<IUnknown> control;
  if (SUCCEEDED(hr)) hr = pane->view->AddControl(id, bitmap, control.Put());
  for (BSTR b : {bitmap, tip, id}) SysFreeString(b);
  halvory::com::ComPtr<IDispatch> dispatch;
  if (SUCCEEDED(hr)) hr = control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(dispatch.Put()));
  if (FAILED(hr)) {
    delete pane;
    return hr;
  }
  g_pane = pane;
  GUID events{};
  halvory::com::ComPtr<IProvideClassInfo2> info;
  if (SUCCEEDED(control->QueryInterface(IID_OF(IProvideClassInfo2), reinterpret_cast<void**>(info.Put()))) &&
      SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events))) {
    auto sink = halvory::com::ComPtr<halvory::com::EventSink>::Attach(
        new halvory::com::EventSink(events, [](halvory::com::DispatchCall& call) {
          if (call.Id() == 1) {
            Record("pane closed by its control");
            ClosePane();
          }
          return S_OK;
        }));
    halvory::com::ConnectSink(control.Get(), events, sink.Get(), pane->point, pane->cookie);
  }
  halvory::com::Variant result;
  halvory::com::InvokeMember(dispatch.Get(), 1, DISPATCH_METHOD, {halvory::com::Variant::Unknown(g_app)}, &result);
  return halvory::com::InvokeMember(dispatch.Get(), 2, DISPATCH_METHOD, {}, &result);
}


class TestAddInObject final : public halvory::com::DispatchObject<TestAddInObject, IDispatch> {
 public:
  static const halvory::com::DispatchTable<TestAddInObject>& GetDispatchTable() {
    static const auto table = [] {
      halvory::com::DispatchTable<TestAddInObject> t;
      t.Method(46, "HelpErrCallback", {VT_I4, VT_BSTR, VT_I4, VT_BSTR}, [](TestAddInObject&, halvory::com::DispatchCall& call) {
        LONG topic = 0;
        call.GetInt(2, topic);
        Record("help " + std::to_string(topic));
        return S_OK;
      });
      t.Method(2, "Ping", {VT_I4}, [](TestAddInObject&, halvory::com::DispatchCall& call) {
        LONG n = 0;
        call.GetInt(0, n);
        call.SetResult("pong " + std::to_string(n));
        return S_OK;
      });
      // The host's run-command call: "RunCommand <number> <title>" answers the host's answer.
      t.Method(4, "RunCommand", {VT_I4, VT_BSTR}, [](TestAddInObject&, halvory::com::DispatchCall& call) {
        LONG command = 0;
        std::string title;
        call.GetInt(0, command);
        call.GetText(1, title);
        BSTR text = SysAllocStringFrom(title);
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = g_app->RunCommand(command, text, &ok);
        SysFreeString(text);
        call.SetResultBool(SUCCEEDED(hr) && ok != VARIANT_FALSE);
        return S_OK;
      });
      // A balloon tip at (x, y) with anchor, title, text and icon, the further arguments empty.
      t.Method(5, "ShowBalloon", {VT_I4, VT_I4, VT_I4, VT_BSTR, VT_BSTR, VT_I4}, [](TestAddInObject&, halvory::com::DispatchCall& call) {
        LONG x = 0, y = 0, anchor = 0, icon = 0;
        std::string title, text;
        call.GetInt(0, x);
        call.GetInt(1, y);
        call.GetInt(2, anchor);
        call.GetText(3, title);
        call.GetText(4, text);
        call.GetInt(5, icon);
        BSTR t = SysAllocStringFrom(title), m = SysAllocStringFrom(text);
        HRESULT hr = g_app->ShowBubbleTooltipAt2(x, y, anchor, t, m, icon, nullptr, nullptr, 0, 0, nullptr, 0);
        SysFreeString(t);
        SysFreeString(m);
        call.SetResultBool(SUCCEEDED(hr));
        return S_OK;
      });
      t.Method(6, "HideBalloon", {}, [](TestAddInObject&, halvory::com::DispatchCall& call) {
        call.SetResultBool(SUCCEEDED(g_app->HideBubbleTooltip()));
        return S_OK;
      });
      t.Method(3, "OpenPane", {VT_BSTR}, [](TestAddInObject&, halvory::com::DispatchCall& call) {
        std::string progId;
        call.GetText(0, progId);
        HRESULT hr = OpenPane(progId);
        call.SetResultBool(SUCCEEDED(hr));
        return S_OK;
      });
      return t;
    }();
    return table;
  }
};

TestAddInObject* g_object = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitUserDLL3(ICorvane* app) {
  g_app = app;
  g_app->AddRef();
  Record("test add-in started");
  g_object = new TestAddInObject;
  BSTR progId = SysAllocString("Test.AddIn");
  long cookie = 0;
  app->SetAddInCallbackInfo(progId, 0, g_object, &cookie);
  SysFreeString(progId);
  Record("cookie " + std::to_string(cookie));
  ICommandManager* manager = nullptr;
  app->GetCommandManager(cookie, &manager);
  if (manager) {
    ICommandGroup* group = nullptr;
    BSTR title = SysAllocString("Test"), empty = SysAllocString(""), name = SysAllocString("Ping");
    manager->CreateCommandGroup(7, title, empty, empty, -1, &group);
    if (group) {
      long index = -1;
      group->AddCommandItem2(name, -1, empty, empty, 0, name, empty, 1, 3, &index);
      VARIANT_BOOL ok = VARIANT_FALSE;
      group->Activate(&ok);
      group->Release();
    }
    for (BSTR b : {title, empty, name}) SysFreeString(b);
    manager->Release();
  }
  return 0;
}

extern "C" __attribute__((visibility("default"))) int ExitUserDLL() {
  if (g_object) {
    // One reference is the add-in's own, one the host's (SetAddInCallbackInfo).
    ULONG refs = g_object->AddRef();
    g_object->Release();
    if (refs - 1 > 2) {
      Record("test add-in stays");
      return 0;
    }
  }
  Record("test add-in stopped");
  ClosePane();
  if (g_object) g_object->Release();
  g_object = nullptr;
  if (g_app) g_app->Release();
  g_app = nullptr;
  return 1;
}
