// A small in-process server: one class, registered by its own DllRegisterServer.
#include <atomic>
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/tests/TestServer.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

// C linkage keeps the names unmangled so a loader can look them up, and default visibility exports
// them even when the library is built with hidden symbols.
#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Atomic because widgets may be created and released on other threads than the one asking for the
// count.
std::atomic<long> g_liveWidgets{0};

using halvory::com::DispatchCall;
using halvory::com::DispatchTable;
using namespace halvory::test;

// The automation object this server hands out: a method with numbers, a text property and a method
// with three texts.
class Widget : public halvory::com::DispatchObject<Widget, IDispatch> {
 public:
  Widget() { ++g_liveWidgets; }
  ~Widget() override { --g_liveWidgets; }

  static const DispatchTable<Widget>& GetDispatchTable() {
    static const DispatchTable<Widget> table = [] {
      DispatchTable<Widget> t;
      t.Method(kWidgetAdd, "Add", {VT_I4, VT_I4}, [](Widget&, DispatchCall& c) {
        c.SetResult(static_cast<LONG>(c.Arg(0)->lVal + c.Arg(1)->lVal));
        return S_OK;
      });
      t.Property(
          kWidgetName, "Name",
          [](Widget& w, DispatchCall& c) {
            c.SetResult(w.m_name);
            return S_OK;
          },
          [](Widget& w, DispatchCall& c) {
            w.m_name = halvory::com::ToString(c.PutValue()->bstrVal);
            return S_OK;
          },
          VT_BSTR);
      // With three arguments a wrong order shows in the result: "a", "b" and "c" must give
      // "a|b|c".
      t.Method(kWidgetJoin, "Join", {VT_BSTR, VT_BSTR, VT_BSTR}, [](Widget&, DispatchCall& c) {
        std::string s = halvory::com::ToString(c.Arg(0)->bstrVal) + "|" +
                        halvory::com::ToString(c.Arg(1)->bstrVal) + "|" +
                        halvory::com::ToString(c.Arg(2)->bstrVal);
        c.SetResult(s);
        return S_OK;
      });
      return t;
    }();
    return table;
  }

 private:
  std::string m_name;
};

// Looks up the module that contains this very function, which gives the path of the library and
// not of the program that loaded it.
std::string OwnPath() {
  return halvory::platform::ModuleFileName(
      halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&OwnPath)));
}

}  // namespace

SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The output pointer is already null here, so a refused class leaves the caller nothing to
  // release.
  if (!(rclsid == kWidgetClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = halvory::com::ClassFactory::Of<Widget>();
  HRESULT hr = factory->QueryInterface(riid, ppv);
  // Drops the local reference whether or not the query worked. On success the caller's reference
  // keeps the factory alive.
  factory->Release();
  return hr;
}

// A live widget's code is in this library, so unloading it then would leave the object's virtual
// calls pointing nowhere.
SERVER_EXPORT HRESULT DllCanUnloadNow() { return g_liveWidgets.load() == 0 ? S_OK : S_FALSE; }

SERVER_EXPORT HRESULT DllRegisterServer() {
  std::string path = OwnPath();
  // Without a path there is nothing a client could load, so no entry is written.
  if (path.empty()) return SELFREG_E_CLASS;
  return halvory::com::RegisterInprocServer(kWidgetClsid, kWidgetProgId, kWidgetDescription, path);
}

SERVER_EXPORT HRESULT DllUnregisterServer() {
  return halvory::com::UnregisterInprocServer(kWidgetClsid, kWidgetProgId);
}

// Reads the library's own counter, which a test cannot reach otherwise because it has internal
// linkage.
SERVER_EXPORT long ComTestServerLiveWidgets() { return g_liveWidgets.load(); }

// The library keeps its own registry connection; tests point it at their database.
SERVER_EXPORT void ComTestServerResetRegistry() { halvory::platform::ResetRegistryForTests(); }
