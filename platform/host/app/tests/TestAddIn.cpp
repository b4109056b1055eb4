// A small add-in for the host tests: InitUserDLL3 records a line in the host's macro journal
// and keeps the application; ExitUserDLL records another and lets go.
#include "platform/host/ICorvane.h"

namespace {
ICorvane* g_app = nullptr;

void Record(const char* text) {
  if (!g_app) return;
  BSTR line = SysAllocString(text);
  VARIANT_BOOL ok = VARIANT_FALSE;
  g_app->RecordLine(line, &ok);
  SysFreeString(line);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitUserDLL3(ICorvane* app) {
  g_app = app;
  g_app->AddRef();
  Record("test add-in started");
  return 0;
}

extern "C" __attribute__((visibility("default"))) int ExitUserDLL() {
  Record("test add-in stopped");
  if (g_app) g_app->Release();
  g_app = nullptr;
  return 1;
}
