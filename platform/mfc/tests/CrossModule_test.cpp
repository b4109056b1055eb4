/*
 * Loads a shared library at run time, has it open a dialog from a resource file written on the
 * spot, and checks that the scripted agent installed by the test program answers it.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/mfc/UserAgent.h"
#include "platform/mfc/tests/TestResources.h"

namespace halvory::test {
namespace {

using halvory::platform::DialogScript;

TEST(CrossModule, ALoadedLibraryAsksTheAgentOfTheProgram) {
  std::filesystem::path dir = MakeTempDir("mfc-module");
  std::filesystem::path res = dir / "ModuleCvResu.json";
  std::ofstream(res) << R"({"dialogs": {"700": {"caption": "Module", "controls": [
      {"id": 1, "kind": "button", "caption": "OK"},
      {"id": 7001, "kind": "edit"},
      {"id": 7002, "kind": "button", "caption": "Ping"}]}}})";

  // RTLD_NOW resolves the symbols at once, so a missing one fails here, where dlerror can name it.
  void* lib = dlopen(MFC_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Run = int (*)(const char*, char*, int, int*);
  auto run = reinterpret_cast<Run>(dlsym(lib, "RunModuleDialog"));
  ASSERT_NE(run, nullptr);

  halvory::platform::ScriptedUserAgent agent;
  // Declared after the agent, so it is destroyed first and the agent outlives its installation.
  halvory::platform::ScopedUserAgent scope(agent);
  agent.ExpectDialog(DialogScript(700).SetText(7001, "from the test").Click(7002).Click(IDOK));
  char text[64] = {};
  int clicks = 0;
  EXPECT_EQ(run(res.string().c_str(), text, int(sizeof text), &clicks), IDOK);
  EXPECT_STREQ(text, "from the test");
  EXPECT_EQ(clicks, 1);
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
  ASSERT_EQ(agent.Events().size(), 1u);
  EXPECT_EQ(agent.Events()[0].text, "Module");
  EXPECT_EQ(agent.Events()[0].answer, IDOK);
  dlclose(lib);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace halvory::test
