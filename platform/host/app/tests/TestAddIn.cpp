// A small add-in for the host tests. InitUserDLL3 records a line in the host's macro journal
// and registers an automation object with methods "HelpErrCallback" (records "help <topic>")
// and "Ping" (answers "pong <n>"); ExitUserDLL records another line and lets go, or answers 0
// (stay loaded) while somebody besides the add-in and the host holds the object. Its command
// group 7 "Test" holds one item, 1 "Ping".
#include "platform/com/Dispatch.h"
#include "platform/host/ICommandManager.h"
#include "platform/host/ICorvane.h"

namespace {

ICorvane* g_app = nullptr;

void Record(const std::string& text) {
  if (!g_app) return;
  BSTR line = SysAllocStringFrom(text);
  VARIANT_BOOL ok = VARIANT_FALSE;
  g_app->RecordLine(line, &ok);
  SysFreeString(line);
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
  if (g_object) g_object->Release();
  g_object = nullptr;
  if (g_app) g_app->Release();
  g_app = nullptr;
  return 1;
}
