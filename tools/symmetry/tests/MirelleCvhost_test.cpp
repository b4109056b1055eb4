// The built suite in cvhost: the loader registered and loaded by its class, the symmetry item
// of its command group (and the suite object's OnMirelle) loading Mirelle from the install
// folder and opening the page on the active part or assembly.
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/app/HostPropertyManager.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

namespace {

int LiveSymmetryPages(host::HostApplication& app) {
  int n = 0;
  for (host::HostPropertyPage* page : app.PropertyPages().Pages())
    if (!page->Closed() && page->Title() == "Symmetry Check") ++n;
  return n;
}

}  // namespace

TEST_F(SymmetryTest, CvhostLoadsMirelleFromTheSymmetryItemAndOpensThePage) {
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*m_host, out, err);
    runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
    runner.SetVariable("samples", std::string(HALVORY_BINARY_DIR) + "/samples");
    ASSERT_TRUE(runner.RunText("register ${halvory}/Ostrelo.dll\n"
                               "addin Halvory.HalvoryApp\n"
                               "open ${samples}/bracket.crvdrw\n"
                               "print commands\n"
                               "open ${samples}/bracket.crvprt\n"
                               "press 6\n"
                               "print tools\n"
                               "open ${samples}/bracket-pin.crvasm\n"
                               "call OnMirelle\n"
                               "unload\n",
                               "symmetry.cvs"))
        << err.str() << out.str();
  }
  const std::string text = out.str();
  EXPECT_NE(text.find("  6 Symmetry Check [OnMirelle] greyed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pressed Symmetry Check\n"), std::string::npos) << text;
  const size_t tools = text.find("tools: ");
  ASSERT_NE(tools, std::string::npos) << text;
  EXPECT_NE(text.substr(tools, text.find('\n', tools) - tools).find(" Mirelle"), std::string::npos) << text;
  EXPECT_EQ(LiveSymmetryPages(*m_host), 2) << text;
  bool assemblyPage = false;
  for (host::HostPropertyPage* page : m_host->PropertyPages().Pages())
    if (!page->Closed() && page->FindControl(31)) assemblyPage = true;
  EXPECT_TRUE(assemblyPage);
}

}  // namespace halvory::test
