// cvhost's script commands over the real loader: registration, loading by class, the command
// group with its enable states, pressing, the loaded tools and unloading.
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "loader/tests/LoaderFixture.h"

namespace halvory::test {
namespace {

using CvhostScript = LoaderFixture;

TEST_F(CvhostScript, LoadsTheAddInShowsItsGroupPressesAnItemAndUnloadsIt) {
  Install({"Tolvane", "Dabrino"});
  std::filesystem::copy(LOADER_LANG_DIR, m_install + "/lang", std::filesystem::copy_options::recursive);
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(Host(), out, err);
    runner.SetVariable("halvory", m_install);
    ASSERT_TRUE(runner.RunText("register ${halvory}/Ostrelo.dll\n"
                               "addin Halvory.HalvoryApp\n"
                               "print commands\n"
                               "press 4\n"
                               "press 12\n"
                               "print panes\n"
                               "print tools\n"
                               "unload\n",
                               "test.cvs"))
        << err.str();
  }
  std::string text = out.str();
  EXPECT_NE(text.find("command group 59536 \"Halvory\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  1 Compare Documents [OnParolex] enabled\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  4 Geometry Check [OnTolvane] greyed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  14 Report Manager [OnPellumo] enabled\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pressed Geometry Check\n"), std::string::npos) << text;
  EXPECT_NE(text.find("task panes: 1\n  \"Parameter Paint\" DABRINO.DabrinoCtrl.28\n"), std::string::npos) << text;
  EXPECT_NE(text.find("tools: Tolvane Dabrino\n"), std::string::npos) << text;
  EXPECT_NE(text.find("unloaded " + m_install + "/libOstrelo.so\n"), std::string::npos) << text;
  EXPECT_EQ(FakeLog("Tolvane"), "InitUserDLL3;g_OnTolvane;");
  EXPECT_EQ(FakeLog("Dabrino"), "DllRegisterServer;connect unknown host;start none;");
}

// The suite's part of the run command's script (samples/run.cvs) over the generated samples:
// the command group with its enable states for the bracket part, then for the assembly, the
// geometry check loaded on its first press, and the unload.
TEST_F(CvhostScript, TheSampleRunShowsTheGroupWithTheEnableStatesOfEachDocument) {
  Install({"Tolvane"});
  std::filesystem::copy(LOADER_LANG_DIR, m_install + "/lang", std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(*m_root / "run");
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(Host(), out, err);
    runner.SetVariable("halvory", m_install);
    runner.SetVariable("samples", HALVORY_SAMPLES_DIR);
    runner.SetVariable("tmp", *m_root / "run");
    ASSERT_TRUE(runner.RunFile(HALVORY_SAMPLE_SCRIPT)) << err.str() << out.str();
  }
  std::string text = out.str();
  std::string suite = text.substr(text.find("Halvory add-in\n"));
  auto group = [](std::initializer_list<const char*> states) {
    static const char* const kItems[] = {
        "1 Compare Documents [OnParolex]",   "15 Compare Bills of Materials [OnTabrino]",
        "2 Compare Features [OnSorvik]",     "3 Compare Geometry [OnNuvanta]",
        "4 Geometry Check [OnTolvane]",      "5 Wall Thickness [OnWeltham]",
        "6 Symmetry Check [OnMirelle]",      nullptr,
        "7 Annotation Find/Replace [OnLumetra]", "8 Feature Find/Replace [OnFindFeatures]",
        "11 Simplify Part [OnSimplify]",     "12 Parameter Paint [OnDabrino]",
        "13 Selvora [OnSelvora]",       nullptr,
        "14 Report Manager [OnPellumo]",     "16 Bend Sequence [OnFolquin]"};
    std::string block = "command group 59536 \"Halvory\"\n";
    auto state = states.begin();
    for (const char* item : kItems) {
      if (!item) {
        block += "  ----\n";
        continue;
      }
      block += std::string("  ") + item + " " + *state++ + "\n";
    }
    return block;
  };
  const char* on = "enabled";
  const char* off = "greyed";
  // The bracket part: solid bodies and features, no annotations of its own.
  std::string part = group({on, on, on, on, on, on, on, off, on, on, on, on, on, on});
  // The assembly: no part commands; symmetry, simplification and bend sequence stay.
  std::string assembly = group({on, on, on, on, off, off, on, off, off, on, off, off, on, on});
  std::string expected = "Halvory add-in\nregistered " + m_install + "/Ostrelo.dll\n" + part + assembly +
                         "pressed Geometry Check\ntools: Tolvane\ntask panes: 0\nunloaded " + m_install +
                         "/libOstrelo.so\nrun.cvs: done\n";
  EXPECT_EQ(suite, expected);
  EXPECT_EQ(FakeLog("Tolvane"), "InitUserDLL3;g_OnTolvane;");
}

}  // namespace
}  // namespace halvory::test
