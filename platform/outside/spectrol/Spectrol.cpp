// The outside colour controls as the suite meets them: a colour chooser
// ("SPECTROL1.Spectrol1Ctrl.28", a colour value set byte by byte and read back) and a colour
// bar ("SPECTROL2.Spectrol2Ctrl.28", seven operations known only by dispatch id). Both record
// every call they answer; member 1000 ("Requests") gives the record, one call per line, as
// "<dispid>(<arguments>)", so that tests and cvhost can see what was asked.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Module.h"

#define SPECTROL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using halvory::com::DispatchCall;
using halvory::com::DispatchObject;
using halvory::com::DispatchParams;
using halvory::com::DispatchTable;
using halvory::com::Variant;

constexpr GUID kChooserClsid = halvory::com::Guid("{5B0E2F31-7A44-4C8B-9D1E-3C6A2B7F9E01}");
constexpr GUID kBarClsid = halvory::com::Guid("{5B0E2F32-7A44-4C8B-9D1E-3C6A2B7F9E02}");
constexpr const char* kChooserProgId = "SPECTROL1.Spectrol1Ctrl.28";
constexpr const char* kBarProgId = "SPECTROL2.Spectrol2Ctrl.28";
constexpr DISPID kRequests = 1000;

std::atomic<long> g_live{0};

// Shared by both controls: the record of calls, the background colour, the About box.
template <class T>
class SpectrolControl : public DispatchObject<T, IDispatch> {
 public:
  SpectrolControl() { ++g_live; }
  ~SpectrolControl() override { --g_live; }

  void Record(const DispatchCall& call) {
    std::string line = std::to_string(call.Id()) + "(";
    for (UINT i = 0; i < call.ArgCount(); ++i) {
      const VARIANT* arg = call.Arg(i);
      Variant value;
      if (arg) VariantCopyInd(&value, arg);
      line += (i ? "," : "") + value.ToText("?");
    }
    if (call.PutValue()) line += "=" + Variant(*call.PutValue()).ToText("?");
    m_requests.push_back(line + ")");
  }

  static void AddCommon(DispatchTable<T>& table) {
    table.Method(-552, "AboutBox", {}, [](T& self, DispatchCall& call) {
      self.Record(call);
      return S_OK;
    });
    table.Property(
        -501, "BackColor",
        [](T& self, DispatchCall& call) {
          call.SetResult(LONG(self.m_backColor));
          return S_OK;
        },
        [](T& self, DispatchCall& call) {
          LONG color = 0;
          Variant value;
          if (FAILED(VariantChangeType(&value, call.PutValue(), 0, VT_I4))) return DISP_E_TYPEMISMATCH;
          color = value.lVal;
          self.Record(call);
          self.m_backColor = color;
          return S_OK;
        },
        VT_I4);
    table.Method(kRequests, "Requests", {}, [](T& self, DispatchCall& call) {
      std::string text;
      for (const std::string& line : self.m_requests) text += line + "\n";
      call.SetResult(std::string_view(text));
      return S_OK;
    });
  }

  std::vector<std::string> m_requests;
  long m_backColor = 0xFFFFFF;
};

BYTE ColorByte(double value) {
  if (!std::isfinite(value)) return 0;
  return BYTE(std::clamp(std::lround(value), 0L, 255L));
}

class SpectrolChooser final : public SpectrolControl<SpectrolChooser> {
 public:
  static const DispatchTable<SpectrolChooser>& GetDispatchTable() {
    static const DispatchTable<SpectrolChooser> table = [] {
      DispatchTable<SpectrolChooser> t;
      t.Method(1, "SetColor", {VT_R8, VT_R8, VT_R4}, [](SpectrolChooser& self, DispatchCall& call) {
        self.Record(call);
        self.m_color = long(ColorByte(call.Arg(0)->dblVal)) | long(ColorByte(call.Arg(1)->dblVal)) << 8 |
                       long(ColorByte(call.Arg(2)->fltVal)) << 16;
        return S_OK;
      });
      t.Method(2, "GetColor", {}, [](SpectrolChooser& self, DispatchCall& call) {
        self.Record(call);
        call.SetResult(LONG(self.m_color));
        return S_OK;
      });
      AddCommon(t);
      return t;
    }();
    return table;
  }
  long m_color = 0;
};

class SpectrolBar final : public SpectrolControl<SpectrolBar> {
 public:
  static const DispatchTable<SpectrolBar>& GetDispatchTable() {
    static const DispatchTable<SpectrolBar> table = [] {
      DispatchTable<SpectrolBar> t;
      auto record = [](SpectrolBar& self, DispatchCall& call) {
        self.Record(call);
        return S_OK;
      };
      t.Method(1, "Bar1", {VT_I4, VT_I4}, record);
      t.Method(2, "Bar2", {VT_VARIANT}, record);
      t.Method(3, "Bar3", {VT_I4, VT_I4}, [](SpectrolBar& self, DispatchCall& call) {
        self.Record(call);
        self.m_pair[0] = call.Arg(0)->lVal;
        self.m_pair[1] = call.Arg(1)->lVal;
        return S_OK;
      });
      t.Method(4, "Bar4", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8}, record);
      t.Method(5, "Bar5", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8}, record);
      // Answers through its references: a label and the pair last given to member 3.
      t.Method(6, "Bar6", {VT_BOOL, VT_BSTR | VT_BYREF, VT_I4 | VT_BYREF, VT_I4 | VT_BYREF},
               [](SpectrolBar& self, DispatchCall& call) {
                 self.Record(call);
                 BSTR* text = call.Arg(1)->pbstrVal;
                 if (text) {
                   SysFreeString(*text);
                   *text = SysAllocStringFrom("Spectrol");
                 }
                 if (call.Arg(2)->plVal) *call.Arg(2)->plVal = self.m_pair[0];
                 if (call.Arg(3)->plVal) *call.Arg(3)->plVal = self.m_pair[1];
                 return S_OK;
               });
      t.Method(7, "Bar7", {VT_I2}, record);
      AddCommon(t);
      return t;
    }();
    return table;
  }
  LONG m_pair[2] = {0, 0};
};

std::string ModulePath() {
  return halvory::platform::ModuleFileName(
      halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&ModulePath)));
}

}  // namespace

SPECTROL_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  if (rclsid == kChooserClsid)
    factory = halvory::com::ClassFactory::Of<SpectrolChooser>();
  else if (rclsid == kBarClsid)
    factory = halvory::com::ClassFactory::Of<SpectrolBar>();
  else
    return CLASS_E_CLASSNOTAVAILABLE;
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

SPECTROL_EXPORT HRESULT DllCanUnloadNow() { return g_live.load() > 0 ? S_FALSE : S_OK; }

SPECTROL_EXPORT HRESULT DllRegisterServer() {
  const std::string path = ModulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  if (FAILED(halvory::com::RegisterInprocServer(kChooserClsid, kChooserProgId, "Spectrol colour chooser", path)) ||
      FAILED(halvory::com::RegisterInprocServer(kBarClsid, kBarProgId, "Spectrol colour bar", path)))
    return SELFREG_E_CLASS;
  return S_OK;
}

SPECTROL_EXPORT HRESULT DllUnregisterServer() {
  HRESULT a = halvory::com::UnregisterInprocServer(kChooserClsid, kChooserProgId);
  HRESULT b = halvory::com::UnregisterInprocServer(kBarClsid, kBarProgId);
  return FAILED(a) || FAILED(b) ? SELFREG_E_CLASS : S_OK;
}
