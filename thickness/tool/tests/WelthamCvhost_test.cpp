// The built suite in cvhost: the loader registered and loaded by its class, the wall-thickness
// item of its command group loading Weltham from the install folder and starting the tool on
// the active part; clicks and hovers then reach the tool's view.
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "coordination/qmcvAdminInterface.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

TEST_F(WelthamTest, CvhostLoadsWelthamFromItsItemAndStartsTheTool) {
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*m_host, out, err);
    runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
    runner.SetVariable("samples", std::string(HALVORY_BINARY_DIR) + "/samples");
    ASSERT_TRUE(runner.RunText("register ${halvory}/Ostrelo.dll\n"
                               "addin Halvory.HalvoryApp\n"
                               "open ${samples}/bracket.crvdrw\n"
                               "press 5\n"
                               "print tools\n"
                               "open ${samples}/bracket.crvprt\n"
                               "print commands\n"
                               "press 5\n"
                               "click 120 80\n"
                               "hover 121 81\n",
                               "weltham.cvs"))
        << err.str() << out.str();
    EXPECT_TRUE(GetAdmin()->GetToolRunning(kWltToolId)) << "the tool runs on the part";
    ASSERT_TRUE(runner.RunText("close\nunload\n", "end.cvs")) << err.str();
  }
  const std::string text = out.str();
  EXPECT_NE(text.find("  5 Wall Thickness [OnWeltham] enabled\n"), std::string::npos) << text;
  const size_t tools = text.find("tools: ");
  ASSERT_NE(tools, std::string::npos) << text;
  EXPECT_NE(text.substr(tools, text.find('\n', tools) - tools).find(" Weltham"), std::string::npos) << text;
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
}

}  // namespace
}  // namespace halvory::test
