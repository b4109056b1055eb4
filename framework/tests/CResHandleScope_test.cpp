/*
 * Checks that CResHandleScope makes the tool's language library the current resource source and
 * puts back the source it found when it ends. Three resource files define string 1 with different
 * texts, so loading that string tells which source is current. Each test starts with the host's
 * source set.
 */
#include "framework/CResHandleScope.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/tests/AppServicesFixture.h"
#include "framework/tests/TestLoaderFolder.h"
#include "platform/lang/ResourceLibrary.h"

namespace halvory::test {
namespace {

// The host's own resource source and the tool's language library, each a resource file.
class ResHandleScopeTest : public AppServicesTest {
 protected:
  void SetUp() override {
    AppServicesTest::SetUp();
    m_loader = std::make_unique<TestLoaderFolder>(m_folder / "X/CRVHALVORY");
    Write(m_loader->Folder() + "lang/english/AbcCvResu.json", R"({"strings": {"1": "tool"}})");
    Write(m_folder / "host.json", R"({"strings": {"1": "host"}})");
    Write(m_folder / "other.json", R"({"strings": {"1": "other"}})");
    // Needs the language file written above; the handle it yields is what a scope is expected to
    // switch to.
    ASSERT_TRUE(m_app->LoadResourceDll());
    m_tool = m_app->GetResourceHandle();
    m_hostResources = platform::LoadResourceLibrary(m_folder / "host.json");
    m_other = platform::LoadResourceLibrary(m_folder / "other.json");
    m_previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m_hostResources);
  }
  void TearDown() override {
    // Put back before the libraries are freed, so the global handle never refers to a freed one.
    AfxSetResourceHandle(m_previous);
    platform::FreeResourceLibrary(m_hostResources);
    platform::FreeResourceLibrary(m_other);
    AppServicesTest::TearDown();
    m_loader.reset();
  }
  static void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }
  static std::string Current() {
    CString text;
    text.LoadString(1);
    return text.str();
  }

  std::unique_ptr<TestLoaderFolder> m_loader;
  HINSTANCE m_tool = nullptr, m_hostResources = nullptr, m_other = nullptr, m_previous = nullptr;
};

// The source goes from host to tool, stays tool in the inner scope, becomes other, then returns to
// tool and finally host.
TEST_F(ResHandleScopeTest, NestedScopesEachRestoreWhatTheyFound) {
  {
    CResHandleScope outer;
    EXPECT_EQ(Current(), "tool");
    {
      CResHandleScope inner;
      EXPECT_EQ(Current(), "tool");
      AfxSetResourceHandle(m_other);  // something inside changes the source
      EXPECT_EQ(Current(), "other");
    }
    EXPECT_EQ(Current(), "tool");
  }
  EXPECT_EQ(Current(), "host");
}

// A static call leaves no object behind to restore the host's source, so the tool's stays current.
TEST_F(ResHandleScopeTest, SwitchToToolRemembersNothing) {
  CResHandleScope::SwitchToTool();
  EXPECT_EQ(AfxGetResourceHandle(), m_tool);
  {
    CResHandleScope scope;
    AfxSetResourceHandle(m_other);
  }
  // The scope found the tool's library current, so that is what it handed back.
  EXPECT_EQ(AfxGetResourceHandle(), m_tool);
}

// The handle becomes null, so loading a string fails instead of quietly reading the host's text.
// The scope still restores the host's source at its end.
TEST_F(ResHandleScopeTest, WithoutApplicationTheScopeLeavesNoStaleSource) {
  SetToolApp(nullptr);
  {
    CResHandleScope scope;
    // No application: no library of the tool to switch to.
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    CString text;
    EXPECT_FALSE(text.LoadString(1));
  }
  EXPECT_EQ(AfxGetResourceHandle(), m_hostResources);
  // The test removed the application itself, so it puts it back before the fixture's tear-down
  // runs.
  SetToolApp(m_app);
}

}  // namespace
}  // namespace halvory::test
