// Every deliverable keeps its own application object: two libraries that each link the
// framework statically are loaded into one process; each has its own object and its own
// wrappers, while both reach the one coordination object of the coordination library.
#include <dlfcn.h>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CvToolApp.h"
#include "framework/tests/FrameworkFixture.h"

namespace halvory::test::fw {
namespace {

struct Probe {
  void* module = nullptr;
  int (*start)(ICorvane*) = nullptr;
  void* (*application)() = nullptr;
  void* (*toolApp)() = nullptr;
  void* (*admin)() = nullptr;
  int (*documents)() = nullptr;
  void (*stop)() = nullptr;

  explicit Probe(const char* name) {
    const std::string path = std::string(FW_PROBE_DIR) + "/lib" + name + ".so";
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return;
    start = reinterpret_cast<int (*)(ICorvane*)>(dlsym(module, "ProbeStart"));
    application = reinterpret_cast<void* (*)()>(dlsym(module, "ProbeApplication"));
    toolApp = reinterpret_cast<void* (*)()>(dlsym(module, "ProbeToolApp"));
    admin = reinterpret_cast<void* (*)()>(dlsym(module, "ProbeAdmin"));
    documents = reinterpret_cast<int (*)()>(dlsym(module, "ProbeDocumentCount"));
    stop = reinterpret_cast<void (*)()>(dlsym(module, "ProbeStop"));
  }
  ~Probe() {
    if (module) dlclose(module);
  }
  bool Ready() const { return module && start && application && toolApp && admin && documents && stop; }
};

class CCvAppSharingTest : public FrameworkTest {};

TEST_F(CCvAppSharingTest, EachDeliverableHasItsOwnApplicationAndOneCoordinationObject) {
  Probe a("FwProbeA"), b("FwProbeB");
  ASSERT_TRUE(a.Ready()) << dlerror();
  ASSERT_TRUE(b.Ready()) << dlerror();
  // This executable links the framework too, with an application object of its own.
  CCvApp* const mine = StartApp();
  SetToolApp(mine);
  OpenSample("bracket.crvprt");
  ASSERT_EQ(a.start(m_app.Get()), 1);
  ASSERT_EQ(b.start(m_app.Get()), 1);
  EXPECT_NE(a.application(), nullptr);
  EXPECT_NE(a.application(), b.application());
  EXPECT_NE(a.admin(), nullptr);
  EXPECT_EQ(a.admin(), b.admin());
  EXPECT_EQ(a.admin(), static_cast<void*>(GetAdmin()));
  // The framework helpers of each library (resource scopes, help, language folder) reach that
  // library's own object.
  EXPECT_EQ(a.toolApp(), a.application());
  EXPECT_EQ(b.toolApp(), b.application());
  EXPECT_EQ(GetToolApp(), mine);

  // Each wraps the host's documents for itself and hears the host's events.
  EXPECT_EQ(a.documents(), 1);
  EXPECT_EQ(b.documents(), 1);
  OpenSample("bracket.crvdrw");
  EXPECT_EQ(a.documents(), 2);
  EXPECT_EQ(b.documents(), 2);

  // One deliverable shutting down leaves the other's object as it was.
  a.stop();
  EXPECT_EQ(a.application(), nullptr);
  EXPECT_EQ(a.toolApp(), nullptr);
  ASSERT_NE(b.application(), nullptr);
  EXPECT_EQ(b.toolApp(), b.application());
  m_app->CloseDoc(Bstr("bracket.crvdrw"));
  EXPECT_EQ(b.documents(), 1);
  // The host's application-destroy event terminates the remaining one.
  m_app->Shutdown();
  EXPECT_EQ(b.application(), nullptr);
  EXPECT_EQ(b.toolApp(), nullptr);
  EXPECT_EQ(GetToolApp(), mine);
  SetToolApp(nullptr);
  m_cvApp = nullptr;  // the host's application-destroy event terminated it too
}

}  // namespace
}  // namespace halvory::test::fw
