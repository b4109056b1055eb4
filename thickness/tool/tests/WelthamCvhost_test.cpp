// The built suite in cvhost: the loader registered and loaded by its class, the wall-thickness
// item of its command group loading Weltham from the install folder and starting the tool on
// the active part; clicks and hovers then reach the tool's view.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/mfc/Image.h"
#include "coordination/qmcvAdminInterface.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/tests/WelthamFixture.h"

namespace halvory::test {
namespace {

TEST_F(WelthamTest, CvhostLoadsWelthamFromItsItemAndStartsTheTool) {
  // One process loads the suite once: the page's run and pictures follow on the same load.
  std::ostringstream out, err;
  const std::string before = m_dir / "before.png", after = m_dir / "after.png", chosen = m_dir / "chosen.png";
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
    // The page on the housing: a thin analysis at 3 mm in the full colour range, run, and the
    // view's picture before and after.
    ASSERT_TRUE(runner.RunText("page close ok\n"
                               "close\n"
                               "register ${halvory}/Spectrol.ocx\n"
                               "open ${samples}/housing.crvprt\n"
                               "picture " + before + "\n"
                               "press 5\n"
                               "page option 7\n"
                               "page number 2 0.003\n"
                               "page check 6 1\n"
                               "page slide 30 2\n"
                               "page press 4\n"
                               "picture " + after + "\n"
                               // Two colours: the thin end in a blue chosen in the colour dialog.
                               "page check 6 0\n"
                               "colour 0 0 255\n"
                               "page press 15\n"
                               "page press 4\n"
                               "picture " + chosen + "\n"
                               "print messages\n"
                               "page close ok\n",
                               "weltham-page.cvs"))
        << err.str() << out.str();
    ASSERT_TRUE(runner.RunText("close\nunload\n", "end.cvs")) << err.str();
  }
  const std::string text = out.str();
  EXPECT_NE(text.find("slider 30 = 2"), std::string::npos) << text;
  // Before the run the housing is grey; afterwards its 2 mm walls, thinner than the 3 mm
  // target, show red.
  auto count = [](const std::string& path, bool blue) {
    platform::Image image;
    std::string error;
    EXPECT_TRUE(image.Load(path, error)) << error;
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const platform::Rgba p = image.GetPixel(x, y);
        if (blue ? p.b > 100 && p.r < 40 && p.g < 40 : p.r > 100 && p.g < 40 && p.b < 40) ++n;
      }
    return n;
  };
  EXPECT_EQ(count(before, false), 0);
  EXPECT_GT(count(after, false), 1000);
  EXPECT_EQ(count(after, true), 0);
  EXPECT_NE(text.find("  colour dialog: chose 0 0 255\n"), std::string::npos) << text;
  EXPECT_GT(count(chosen, true), 1000) << "the thin walls in the chosen colour";
  EXPECT_LT(count(chosen, false), 100);
  EXPECT_NE(text.find("  5 Wall Thickness [OnWeltham] enabled\n"), std::string::npos) << text;
  const size_t tools = text.find("tools: ");
  ASSERT_NE(tools, std::string::npos) << text;
  EXPECT_NE(text.substr(tools, text.find('\n', tools) - tools).find(" Weltham"), std::string::npos) << text;
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
}

// The interactive run on the housing with its report, then the journal it recorded played back:
// the macro run writes the same report (from the options on) to the same path.
TEST_F(WelthamTest, TheRecordedJournalPlaysBackToTheSameReport) {
  std::ostringstream out, err;
  const std::string folder = m_dir / "reports";
  std::filesystem::create_directories(folder);
  auto details = [&] {
    std::ifstream in(folder + "/housing-report/qmReport/details.htm", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
    const std::size_t options = text.find("Analysis options");
    return options == std::string::npos ? std::string() : text.substr(options);
  };
  std::string interactive, replayed;
  {
    cvhost::ScriptRunner runner(*m_host, out, err);
    runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
    runner.SetVariable("samples", std::string(HALVORY_BINARY_DIR) + "/samples");
    ASSERT_TRUE(runner.RunText("register ${halvory}/Ostrelo.dll\n"
                               "addin Halvory.HalvoryApp\n"
                               "register ${halvory}/Spectrol.ocx\n"
                               "open ${samples}/housing.crvprt\n"
                               "press 5\n"
                               "page option 7\n"
                               "page number 2 0.003\n"
                               "page slide 30 2\n"
                               "page press 4\n"
                               "control 400 housing-report\n"
                               "button 403\n"
                               "dialog ok\n"
                               "folder " + folder + "\n"
                               "page press 33\n"
                               "page close ok\n",
                               "interactive.cvs"))
        << err.str() << out.str();
    interactive = details();
    ASSERT_FALSE(interactive.empty()) << out.str();
    std::filesystem::remove_all(folder + "/housing-report");
    ASSERT_TRUE(runner.RunText("play-journal\n", "replay.cvs")) << err.str() << out.str();
    replayed = details();
    ASSERT_TRUE(runner.RunText("close\nunload\n", "end.cvs")) << err.str();
  }
  const std::string text = out.str();
  EXPECT_NE(text.find("longstatus = 0"), std::string::npos) << text;
  EXPECT_EQ(text.find("longstatus = 1"), std::string::npos) << text;
  EXPECT_NE(interactive.find("Critical area"), std::string::npos);
  EXPECT_EQ(replayed, interactive) << "the replay gives the same numbers and report";
  EXPECT_FALSE(GetAdmin()->GetToolRunning(kWltToolId));
}

}  // namespace
}  // namespace halvory::test
