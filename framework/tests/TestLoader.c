/* A stand-in for the loader library in the framework tests: the two exports the tools bind
   by name, answering what the test set, and counting how often they were asked. Plain C, so
   that the library really goes when the test frees it. */
#define EXPORT __attribute__((visibility("default")))

static void* g_app = 0;
static int g_cookie = 0;
static int g_appCalls = 0;
static int g_cookieCalls = 0;

EXPORT void* GetCorvanePtr(void) {
  ++g_appCalls;
  return g_app;
}

EXPORT int GetHVRAddinCookie(void) {
  ++g_cookieCalls;
  return g_cookie;
}

EXPORT void TestLoaderSet(void* app, int cookie) {
  g_app = app;
  g_cookie = cookie;
}

EXPORT int TestLoaderCalls(int cookieCalls) { return cookieCalls ? g_cookieCalls : g_appCalls; }
