// The geometry check as the host meets it: the registered add-in loads libTolvane.so on the
// first press of its command and the script drives the results page (data/geometrycheck.cvs).
#include <fstream>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace {

using TlvScript = GeometryCheckTest;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The block that starts with `first` and holds the indented lines after it.
std::string Block(const std::string& text, size_t from, const std::string& first) {
  size_t at = text.find(first + "\n", from);
  if (at == std::string::npos) return {};
  size_t end = at + first.size() + 1;
  while (end < text.size() && text.compare(end, 2, "  ") == 0) end = text.find('\n', end) + 1;
  return text.substr(at, end - at);
}

// The states of the geometry check's item in each "print commands" block, in order.
std::vector<std::string> CommandStates(const std::string& text) {
  std::vector<std::string> states;
  const std::string item = "  4 Geometry Check [OnTolvane] ";
  for (size_t at = text.find(item); at != std::string::npos; at = text.find(item, at + 1))
    states.push_back(text.substr(at + item.size(), text.find('\n', at) - at - item.size()));
  return states;
}

TEST_F(TlvScript, TheRegisteredAddInRunsTheGeometryCheckPage) {
  {
    // What the user chose last time: the page opens with it.
    qmtlvCvSettings stored;
    stored.SetValue("CheckKnifeVertex", 0);
    stored.SetValue("ParamSmallEdge", 0.0025);
    stored.SetValue("ParamKnifeEdge", 10.0);
    stored.SaveToRegistry();
  }
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*m_app, out, err);
    runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
    runner.SetVariable("samples", HALVORY_BINARY_DIR "/samples");
    ASSERT_TRUE(runner.RunFile(HALVORY_SOURCE_DIR "/tools/geometrycheck/tests/data/geometrycheck.cvs"))
        << err.str() << out.str();
  }
  const std::string text = out.str();
  // A part, the assembly, an empty part; the part again while the page is open.
  EXPECT_EQ(CommandStates(text), (std::vector<std::string>{"enabled", "greyed", "greyed", "greyed"})) << text;
  EXPECT_NE(text.find("pressed Geometry Check\ntools:"), std::string::npos) << text;
  const std::string tools = text.substr(text.find("tools:"), text.find('\n', text.find("tools:")) - text.find("tools:"));
  EXPECT_NE(tools.find(" Tolvane"), std::string::npos) << tools;

  const std::string page = Block(text, 0, "page \"Geometry Check\"");
  EXPECT_EQ(page, ReadText(HALVORY_SOURCE_DIR "/tools/geometrycheck/tests/data/settings-page.txt"));
  // After the rows were changed the reset shows the defaults again.
  const size_t reset = text.find("pressed 404\n");
  ASSERT_NE(reset, std::string::npos);
  const std::string defaults = Block(text, reset, "page \"Geometry Check\"");
  EXPECT_NE(defaults.find("12004 number 0.0001 (length"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("179 check \"Knife vertices\" on ["), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("12014 number 0.0872665 (angle"), std::string::npos) << defaults;

  EXPECT_NE(text.find("help handled\n  help file "), std::string::npos) << text;
  EXPECT_NE(text.find(" topic 1032\n"), std::string::npos) << text;
  EXPECT_NE(text.find("page closed\njournal: 10 lines\n"
                      "  '--------------------Block Recording--------------------\n"
                      "  #IF 0 THEN\n"
                      "  #END IF\n"
                      "  '--------------------UnBlock Recording------------------\n"
                      "  '--------------------Tolvane--------------------\n"
                      "  Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")\n"
                      "  Set cvHalvoryTolvane = cvHalvory.Tolvane\n"
                      "  longstatus = cvHalvoryTolvane.Init()\n"
                      "  longstatus = cvHalvoryTolvane.Close()\n"
                      "  '--------------------Tolvane--------------------\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  message: The geometry check is already in use. -> 1\n"
                      "  message: The part has no solid or sheet bodies to check. -> 1\n"
                      "  message: The geometry check works on an open part document. -> 1\n"),
            std::string::npos)
      << text;
  // Closing the page and the refusals left nothing running and nothing skipping.
  EXPECT_EQ(m_app->Journal().back(), "'--------------------UnBlock Recording------------------");
}

}  // namespace
}  // namespace halvory::test
