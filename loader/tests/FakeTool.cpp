// A stand-in for one of the suite's tool libraries, built once per tool with its names given by
// the build: FAKE_COMMAND (the command export), FAKE_UPDATE (the enable-state export) and
// FAKE_IID (the interface of its automation object). It records every call in its own log,
// which the tests read through FakeCalls(); FakeSet() chooses its answers.
#include <map>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/host/ICorvane.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_log;
std::map<std::string, int> g_answers = {{"update", 1}};

void Log(const std::string& call) { g_log += call + ";"; }

struct ToolObject final : halvory::com::DispatchObject<ToolObject, IDispatch> {
  static const halvory::com::DispatchTable<ToolObject>& GetDispatchTable() {
    static const halvory::com::DispatchTable<ToolObject> table;
    return table;
  }
  bool QueryExtraInterface(REFIID riid, void** ppv) override {
    static constexpr IID kTyped = halvory::com::Guid(FAKE_IID);
    if (riid == kTyped || riid == IID_OF(IDispatch)) {
      *ppv = GetIDispatch();
      return true;
    }
    return false;
  }
};

ToolObject* g_object = nullptr;
bool g_started = false;

}  // namespace

FAKE_EXPORT const char* FakeCalls() { return g_log.c_str(); }
FAKE_EXPORT void FakeSet(const char* key, int value) { g_answers[key] = value; }

FAKE_EXPORT int InitUserDLL3(ICorvane* host) {
  Log(host ? "InitUserDLL3" : "InitUserDLL3(null)");
  g_started = host != nullptr;
  return 0;
}
FAKE_EXPORT int ExitUserDLL() {
  Log("ExitUserDLL");
  return 1;
}
FAKE_EXPORT void FAKE_COMMAND() { Log(FAKE_COMMAND_NAME); }
FAKE_EXPORT int FAKE_UPDATE() {
  Log("update");
  return g_answers["update"];
}
// The tool's automation object: created on first use, one reference kept by the tool, one
// more for each caller; it counts as held while anybody but the tool keeps a reference.
FAKE_EXPORT int HasAutomationObject() { return g_object && g_object->RefCount() > 1 ? 1 : 0; }
FAKE_EXPORT HRESULT GetToolObject(ICorvane* host, IDispatch** out) {
  Log("GetToolObject");
  if (!out) return E_POINTER;
  if (!g_started) {
    // Reached without the loader's InitUserDLL3: the tool starts its application itself.
    if (!host) return E_FAIL;
    g_started = true;
  }
  if (!g_object) g_object = new ToolObject;
  g_object->AddRef();
  *out = g_object->GetIDispatch();
  return S_OK;
}
