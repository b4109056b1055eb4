// Two deliverables that link Zembrol, loaded at run time like the loader loads the tools,
// see the same coordination object as the program.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "coordination/qmcvAdminInterface.h"

namespace halvory::test {
namespace {

class Probe {
 public:
  explicit Probe(const char* name) {
    const std::string path = std::string(ZEMBROL_PROBE_DIR) + "/lib" + name + ".so";
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
      ADD_FAILURE() << dlerror();
    }
  }
  ~Probe() {
    if (m_handle) dlclose(m_handle);
  }
  template <class F>
  F* Get(const char* symbol) {
    void* p = m_handle ? dlsym(m_handle, symbol) : nullptr;
    if (!p) {
      ADD_FAILURE() << "no " << symbol;
    }
    return reinterpret_cast<F*>(p);
  }
  bool Loaded() const { return m_handle != nullptr; }

 private:
  void* m_handle = nullptr;
};

TEST(ZembrolSharing, EveryDeliverableSeesTheOneObject) {
  Probe a("ZembrolProbeA"), b("ZembrolProbeB");
  ASSERT_TRUE(a.Loaded() && b.Loaded());
  ASSERT_STREQ(a.Get<const char*()>("ProbeName")(), "ZembrolProbeA");
  ASSERT_STREQ(b.Get<const char*()>("ProbeName")(), "ZembrolProbeB");
  auto adminA = a.Get<qmcvAdminInterface*()>("ProbeAdmin");
  auto adminB = b.Get<qmcvAdminInterface*()>("ProbeAdmin");
  auto setA = a.Get<void(long)>("ProbeSetRunning");
  auto runningB = b.Get<bool(long)>("ProbeIsRunning");
  auto holdA = a.Get<void()>("ProbeHold");
  auto letGoA = a.Get<void()>("ProbeLetGo");
  auto letGoB = b.Get<void()>("ProbeLetGo");
  auto automationB = b.Get<int()>("ProbeHasAutomationObjects");

  qmcvAdminInterface* admin = GetAdmin();
  EXPECT_EQ(adminA(), admin);
  EXPECT_EQ(adminB(), admin);

  // A flag set in one library is seen in the other and here.
  setA(7);
  EXPECT_TRUE(runningB(7));
  EXPECT_TRUE(runningB(-1));
  EXPECT_TRUE(admin->GetToolRunning(7));
  EXPECT_FALSE(runningB(6));

  // A reference held in one library counts for all.
  holdA();
  EXPECT_EQ(automationB(), 1);
  EXPECT_EQ(qmcvAdminInterface::HasAutomationObjects(), 1);
  letGoA();
  EXPECT_EQ(automationB(), 0);

  // The final release in one library ends the object for everybody; the next request in
  // another library creates a fresh one.
  letGoB();
  EXPECT_EQ(qmcvAdminInterface::m_pSelf, nullptr);
  qmcvAdminInterface* fresh = adminA();
  EXPECT_EQ(adminB(), fresh);
  EXPECT_EQ(GetAdmin(), fresh);
  EXPECT_FALSE(runningB(7));
  fresh->ExternalRelease();
}

TEST(ZembrolSharing, GetAdminIsExportedByName) {
  void* self = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  void* zembrol = dlopen("libZembrol.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(zembrol, nullptr) << "the program links Zembrol, so it is loaded";
  EXPECT_EQ(dlsym(zembrol, "GetAdmin"), reinterpret_cast<void*>(&GetAdmin));
  EXPECT_NE(dlsym(zembrol, "DllRegisterServer"), nullptr);
  EXPECT_NE(dlsym(zembrol, "DllUnregisterServer"), nullptr);
  // Only the named exports leave the library: its helpers stay inside.
  EXPECT_EQ(dlsym(zembrol, "_ZN13CPathSplitter7SetPathERK7CString"), nullptr);
  dlclose(zembrol);
  dlclose(self);
}

}  // namespace
}  // namespace halvory::test
