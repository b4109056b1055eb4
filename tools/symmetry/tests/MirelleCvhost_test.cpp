// The built suite in cvhost: the loader registered and loaded by its class, the symmetry item
// of its command group (and the suite object's OnMirelle) loading Mirelle from the install
// folder and opening the page on the active part or assembly; the item greyed while a sketch is
// edited, and a selection made before the command handed to the page and its boxes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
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
                               "edit-sketch Sketch2\n"
                               "echo --- editing\n"
                               "print commands\n"
                               "end-sketch\n"
                               "echo --- edit ended\n"
                               "print commands\n"
                               "select PLANE \"Front Plane\"\n"
                               "select FACE Base:1 0 append\n"
                               "press 6\n"
                               "echo --- page\n"
                               "print page\n"
                               "print selection\n"
                               "select PLANE \"Front Plane\"\n"
                               "echo --- after a plane\n"
                               "print page\n"
                               "print selection\n"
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

  // The item is greyed while a sketch is being edited; a face picked before the command sets
  // the page's defined-by combo to the faces mode, and a later pick in the model leaves the
  // page's choice alone.
  auto section = [&](const std::string& from, const std::string& to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return std::string();
    const size_t b = text.find(to, a);
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
  };
  EXPECT_NE(text.find("editing the sketch\n"), std::string::npos) << text;
  EXPECT_NE(section("--- editing", "--- edit ended").find("  6 Symmetry Check [OnMirelle] greyed\n"), std::string::npos) << text;
  EXPECT_NE(section("--- edit ended", "--- page").find("  6 Symmetry Check [OnMirelle] enabled\n"), std::string::npos) << text;
  EXPECT_NE(section("--- page", "--- after a plane").find(" 3 combo item 1"), std::string::npos) << text;
  EXPECT_NE(section("--- after a plane", "tools: ").find(" 3 combo item 1"), std::string::npos) << text;
  // The face picked last went into the faces box (mark 32); the plane picked before it stays
  // selected without a box mark.
  EXPECT_NE(section("--- page", "--- after a plane").find("selection: 2\n  type 2 mark 32\n  type 4 mark 0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("selection: 1\n  type 4 mark 0\n"), std::string::npos) << text;
}

// The suite's symmetry script: the check's tree with the engine's counts, a row's callout, and
// the model's features as before once the page closed.
TEST_F(SymmetryTest, TheSymmetryScriptChecksTheSampleAndTheScrew) {
  if (!std::filesystem::exists("/usr/share/opencascade/data/step/screw.step")) {
    GTEST_SKIP() << "occt-misc is not installed";
  }
  // cvhost itself: the suite's libraries keep the registry of the first test that loaded them.
  const std::string command = std::string("cd '") + HALVORY_INSTALL_DIR + "' && HALVORY_TEST_TMP='" + m_dir.Path() +
                              "' ASAN_OPTIONS=detect_leaks=0 ./cvhost --script '" + HALVORY_SOURCE_DIR +
                              "/samples/symmetry.cvs' --samples '" + HALVORY_BINARY_DIR + "/samples' 2>&1";
  std::ostringstream out;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.write(buffer, std::streamsize(n));
  const int status = pclose(pipe);
  ASSERT_EQ(status, 0) << out.str();
  const std::string text = out.str();
  for (const char* line : {"  1 Unique faces (1)\n", "  2 Symmetric faces (4)\n", "  3 Unsymmetric faces (2)\n",
                           "        2.2.1.1 Face2@Side 1\n", "note \"Symmetric face:\"", "picked Top Plane into 10\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // The features before the check and after the page closed.
  auto features = [&](size_t from) {
    const size_t a = text.find("features of symmetric-hole.crvprt:", from);
    const size_t b = a == std::string::npos ? a : text.find("\n", text.find("Holes (Cut)", a));
    return a == std::string::npos ? std::string() : text.substr(a, b - a);
  };
  const std::string before = features(0);
  ASSERT_FALSE(before.empty()) << text;
  EXPECT_EQ(features(text.find("page closed")), before);

  // The reports the script wrote into its folder, with the counts of the tree.
  std::string folder;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "symmetric-hole report")) folder = entry.path();
  ASSERT_FALSE(folder.empty()) << "no report in the script's folder";
  const std::vector<std::string> part = ReportTableRows(folder + "/symmetric-hole report/qmReport/details.htm");
  const std::vector<std::string> assembly = ReportTableRows(folder + "/mirror-assembly report/qmReport/details.htm");
  for (const char* row : {"Unique faces|1", "Symmetric faces|4", "Unsymmetric faces|2", "Plane of symmetry defined by|Two planar faces"})
    EXPECT_NE(std::find(part.begin(), part.end(), row), part.end()) << row;
  for (const char* row : {"Mirror pairs of components|3", "Components without a partner|4", "Treat sub-assemblies as components|No"})
    EXPECT_NE(std::find(assembly.begin(), assembly.end(), row), assembly.end()) << row;
  EXPECT_NE(text.find("pressed 16\n"), std::string::npos);
  EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
}

}  // namespace halvory::test
