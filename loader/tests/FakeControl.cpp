// A stand-in for one of the suite's ActiveX controls (and the outside ones), built once per
// control with its identity given by the build: FAKE_PROGID, FAKE_CLSID, FAKE_EVENT_IID and,
// where the control has one, FAKE_TOOL_ENTRY (its automation entry). Every call is recorded in
// the library's log (FakeCalls). Dispatch id 99 makes the control fire its close event, as the
// user ending the control's work would.
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/host/ICorvane.h"
#include "platform/win/Module.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using halvory::com::DispatchCall;
using halvory::com::DispatchTable;

constexpr CLSID kClsid = halvory::com::Guid(FAKE_CLSID);
constexpr IID kEvents = halvory::com::Guid(FAKE_EVENT_IID);

std::string g_log;

void Log(const std::string& call) { g_log += call + ";"; }

std::string KindOf(VARIANT* v) {
  if (!v) return "none";
  switch (v->vt) {
    case VT_UNKNOWN: return "unknown";
    case VT_DISPATCH: return "dispatch";
    case VT_I4: return "i4:" + std::to_string(v->lVal);
    default: return "vt" + std::to_string(v->vt);
  }
}

class FakeControl final : public halvory::com::DispatchObject<FakeControl, IDispatch, IConnectionPointContainer> {
 public:
  FakeControl() : m_points(static_cast<IConnectionPointContainer*>(this)) { m_points.Add(kEvents); }
  static const DispatchTable<FakeControl>& GetDispatchTable() {
    static const DispatchTable<FakeControl> table = [] {
      DispatchTable<FakeControl> t;
      t.Method(1, "Connect", halvory::com::DispatchParams::Any(), [](FakeControl&, DispatchCall& call) {
        halvory::com::ComPtr<ICorvane> host;
        VARIANT* a = call.Arg(0);
        if (a && (a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH) && a->punkVal)
          a->punkVal->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(host.Put()));
        Log("connect " + KindOf(a) + (host ? " host" : ""));
        call.SetResultBool(true);
        return S_OK;
      });
      t.Method(2, "Start", halvory::com::DispatchParams::Any(), [](FakeControl&, DispatchCall& call) {
        Log("start " + (call.ArgCount() ? KindOf(call.Arg(0)) : std::string("none")));
        call.SetResultBool(true);
        return S_OK;
      });
      t.Method(3, "StartTools", {VT_I4}, [](FakeControl&, DispatchCall& call) {
        LONG tab = -1;
        call.GetInt(0, tab);
        Log("tools " + std::to_string(tab));
        call.SetResultBool(true);
        return S_OK;
      });
      t.Method(99, "FireClose", {}, [](FakeControl& self, DispatchCall&) {
        Log("close");
        // Held across the firing: the pane that holds the control goes away inside it.
        halvory::com::ComPtr<IDispatch> keep(self.GetIDispatch());
        self.m_points.Fire(kEvents, 1);
        return S_OK;
      });
      return t;
    }();
    return table;
  }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override { return m_points.EnumConnectionPoints(e); }
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** p) override {
    return m_points.FindConnectionPoint(riid, p);
  }

 private:
  halvory::com::ConnectionPoints m_points;
};

struct ToolObject final : halvory::com::DispatchObject<ToolObject, IDispatch> {
  static const DispatchTable<ToolObject>& GetDispatchTable() {
    static const DispatchTable<ToolObject> table;
    return table;
  }
};

std::string OwnFile() {
  return halvory::platform::ModuleFileName(halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&OwnFile)));
}

}  // namespace

FAKE_EXPORT const char* FakeCalls() { return g_log.c_str(); }

FAKE_EXPORT HRESULT DllRegisterServer() {
  Log("DllRegisterServer");
  return halvory::com::RegisterInprocServer(kClsid, FAKE_PROGID, "fake control", OwnFile());
}
FAKE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!(rclsid == kClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = halvory::com::ClassFactory::Of<FakeControl>();
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}
FAKE_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

#ifdef FAKE_TOOL_ENTRY
FAKE_EXPORT HRESULT FAKE_TOOL_ENTRY(ICorvane*, IDispatch** out) {
  Log(FAKE_TOOL_ENTRY_NAME);
  if (!out) return E_POINTER;
  *out = (new ToolObject)->GetIDispatch();
  return S_OK;
}
#endif

FAKE_EXPORT int HasAutomationObject() { return 0; }

#ifdef FAKE_GEOMETRY_COMPARE
namespace {
double g_positionTol = -1, g_angularTol = -1;
}  // namespace
FAKE_EXPORT double APIGetPositionTol() { return g_positionTol; }
FAKE_EXPORT void APISetPositionTol(double v) {
  Log("APISetPositionTol");
  g_positionTol = v;
}
FAKE_EXPORT double APIGetAngularTol() { return g_angularTol; }
FAKE_EXPORT void APISetAngularTol(double v) {
  Log("APISetAngularTol");
  g_angularTol = v;
}
#endif

#ifdef FAKE_FIND_REPLACE
FAKE_EXPORT HRESULT GetAutoPartSimplification(ICorvane*, IDispatch** out) {
  Log("GetAutoPartSimplification");
  if (!out) return E_POINTER;
  *out = (new ToolObject)->GetIDispatch();
  return S_OK;
}
#endif
