// A stand-in for one of the suite's ActiveX controls (and the outside ones), built once per
// control with its identity given by the build: FAKE_PROGID, FAKE_CLSID, FAKE_EVENT_IID and,
// where the control has one, FAKE_TOOL_ENTRY (its automation entry). Every call is recorded in
// the library's log (FakeCalls). Dispatch id 99 makes the control fire its close event, as the
// user ending the control's work would.
//
// Like the controls it stands for, it marks itself in the coordination object when it starts:
// FAKE_COORDINATION_ID is its tool id there. FAKE_RESETS_ITSELF: it takes its marks back
// before it fires its close event (the document compare control); FAKE_FIRST_START_TAKES_BACK:
// its first start takes its marks back at once (the feature find/replace control).
#include <fstream>
#include <string>

#include "coordination/qmcvAdminInterface.h"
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
// The host the control was connected to (dispatch id 1); no reference is kept: the host
// outlives its controls.
ICorvane* g_host = nullptr;
bool g_startedOnce = false;

void Log(const std::string& call) { g_log += call + ";"; }

// The control's marks in the coordination object: running flag and journal skip bracket.
void MarkRunning(bool running) {
#ifdef FAKE_COORDINATION_ID
  qmcvAdminInterface* admin = GetAdmin();
  if (!admin || !g_host) return;
  if (running) {
    admin->SkipPlayBack(FAKE_COORDINATION_ID, g_host);
    admin->SetToolRunning(FAKE_COORDINATION_ID);
  } else {
    admin->UnSkipPlayBack(FAKE_COORDINATION_ID, g_host);
    admin->ReSetToolRunning(FAKE_COORDINATION_ID);
  }
#else
  (void)running;
#endif
}

void Started() {
  MarkRunning(true);
#ifdef FAKE_FIRST_START_TAKES_BACK
  if (!g_startedOnce) MarkRunning(false);
#endif
  g_startedOnce = true;
}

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
        g_host = host.Get();
        call.SetResultBool(true);
        return S_OK;
      });
      t.Method(2, "Start", halvory::com::DispatchParams::Any(), [](FakeControl&, DispatchCall& call) {
        Log("start " + (call.ArgCount() ? KindOf(call.Arg(0)) : std::string("none")));
        Started();
        call.SetResultBool(true);
        return S_OK;
      });
      t.Method(3, "StartTools", {VT_I4}, [](FakeControl&, DispatchCall& call) {
        LONG tab = -1;
        call.GetInt(0, tab);
        Log("tools " + std::to_string(tab));
        Started();
        call.SetResultBool(true);
        return S_OK;
      });
      t.Method(99, "FireClose", {}, [](FakeControl& self, DispatchCall&) {
        Log("close");
#ifdef FAKE_RESETS_ITSELF
        MarkRunning(false);
#endif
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
#ifdef FAKE_IID
  bool QueryExtraInterface(REFIID riid, void** ppv) override {
    static constexpr IID kTyped = halvory::com::Guid(FAKE_IID);
    if (riid == kTyped) {
      *ppv = GetIDispatch();
      return true;
    }
    return false;
  }
#endif
};

// The control's automation object: created on first use, one reference kept by the control.
ToolObject* g_object = nullptr;

[[maybe_unused]] IDispatch* AutomationObject() {
  if (!g_object) g_object = new ToolObject;
  g_object->AddRef();
  return g_object->GetIDispatch();
}

std::string OwnFile() {
  return halvory::platform::ModuleFileName(halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&OwnFile)));
}

// Every load of the library is noted in "loads.txt" beside it, in the order of loading.
__attribute__((constructor)) void NoteLoad() {
  std::string file = OwnFile();
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return;
  std::ofstream(file.substr(0, slash) + "/loads.txt", std::ios::app) << file.substr(slash + 1) << "\n";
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
  *out = AutomationObject();
  return S_OK;
}
#endif

// Held while anybody but the control keeps a reference.
FAKE_EXPORT int HasAutomationObject() { return g_object && g_object->RefCount() > 1 ? 1 : 0; }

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
  *out = AutomationObject();
  return S_OK;
}
#endif
