// A small stand-in for the viewer connector: a few of its functions, each writing its name to
// a call log the tests read (TestConnectorLog), so that a test sees which calls reached it.
#include <string>

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_log;
int g_scene = 0;

void Log(const std::string& entry) { g_log += entry + ";"; }

}  // namespace

TEST_EXPORT const char* TestConnectorLog() { return g_log.c_str(); }
TEST_EXPORT void TestConnectorClear() { g_log.clear(); }

TEST_EXPORT void* CreateZVScene() {
  Log("CreateZVScene");
  return &g_scene;
}

TEST_EXPORT void DestroyZVScene(void*& scene) {
  Log(scene == &g_scene ? "DestroyZVScene(scene)" : "DestroyZVScene(other)");
  scene = nullptr;
}

TEST_EXPORT int AddHoleProperties(void* handle, const double* a, const double* b, float value) {
  Log("AddHoleProperties(" + std::to_string(a[0] + a[1] + a[2] + b[0] + b[1] + b[2] + double(value)) + ")");
  return 7;
}

TEST_EXPORT int SetZVFaceColor(void* face, int colour) {
  Log("SetZVFaceColor(" + std::to_string(colour) + ")");
  return 1;
}
