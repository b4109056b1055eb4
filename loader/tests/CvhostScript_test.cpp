// cvhost's script commands over the real loader: registration, loading by class, the command
// group with its enable states, pressing, the loaded tools and unloading.
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "loader/tests/LoaderFixture.h"

namespace halvory::test {
namespace {

using CvhostScript = LoaderFixture;

TEST_F(CvhostScript, LoadsTheAddInShowsItsGroupPressesAnItemAndUnloadsIt) {
  Install({"Tolvane"});
  std::filesystem::copy(LOADER_LANG_DIR, m_install + "/lang", std::filesystem::copy_options::recursive);
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(Host(), out, err);
    runner.SetVariable("halvory", m_install);
    ASSERT_TRUE(runner.RunText("register ${halvory}/Ostrelo.dll\n"
                               "addin Halvory.HalvoryApp\n"
                               "print commands\n"
                               "press 4\n"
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
  EXPECT_NE(text.find(" Tolvane\n"), std::string::npos) << text;  // on the "tools:" line
  EXPECT_NE(text.find("unloaded " + m_install + "/libOstrelo.so\n"), std::string::npos) << text;
  EXPECT_EQ(FakeLog("Tolvane"), "InitUserDLL3;g_OnTolvane;");
}

}  // namespace
}  // namespace halvory::test
