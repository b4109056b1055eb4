// cvhost's report command: a report's rows read from its UTF-16 page (and from a plain one),
// entities and tags taken out (the refusals of the pane, report and page commands stand with the
// window commands' in ScriptRunnerWindows_test.cpp). The feature compare script
// (samples/featurecompare.cvs, played by scripts/run) drives a real control in a pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/ICorvane.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

// A report page's table: a header row, a row of nested tags and entities, a row of an accented
// name, a row without text (left out) and a row not closed before the next one.
const char16_t kDetails[] =
    u"<html><body><table>\r\n<tr><th>Parameter</th><th>Part 1</th></tr>\r\n"
    u"<tr><td><font face=\"Arial\">Fillet: radius</font></td>\r\n<td><b>2&nbsp;mm</b></td><td>&lt;a&amp;b&gt;</td></tr>"
    u"<tr><td>\u00D8 6</td><td>&quot;Hole&quot;</td></tr><tr><td> </td></tr>"
    u"<tr><td>Slot</td><td>-</td><tr><td>Last</td></tr></table></body></html>";

const char* const kRows =
    "report rep:\n"
    "  Parameter | Part 1\n"
    "  Fillet: radius | 2 mm | <a&b>\n"
    "  \xC3\x98 6 | \"Hole\"\n"
    "  Slot | -\n"
    "  Last\n";

void WritePage(const fs::path& file, bool utf16) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  if (!utf16) {
    // The same page in UTF-8 without a byte-order mark.
    for (const char16_t* c = kDetails; *c; ++c) {
      if (*c < 0x80) {
        out.put(char(*c));
      } else {
        out.put(char(0xC0 | (*c >> 6)));
        out.put(char(0x80 | (*c & 0x3F)));
      }
    }
    return;
  }
  out.put(char(0xFF));
  out.put(char(0xFE));
  for (const char16_t* c = kDetails; *c; ++c) {
    out.put(char(*c & 0xFF));
    out.put(char(*c >> 8));
  }
}

TEST(PaneScript, PrintReportGivesEveryRowWithTextOfEitherForm) {
  for (const bool utf16 : {true, false}) {
    SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
    TestFolder dir;
    WritePage(fs::path(dir.Path()) / "rep" / "qmReport" / "details.htm", utf16);
    auto app = host::CreateHostApplication();
    std::ostringstream out, err;
    {
      cvhost::ScriptRunner runner(*app, out, err);
      runner.SetVariable("dir", dir.Path());
      EXPECT_TRUE(runner.RunText("print report ${dir}/rep\n", "test.cvs")) << err.str();
      app->Shutdown();
    }
    EXPECT_EQ(out.str(), kRows);
  }
}

}  // namespace
}  // namespace halvory::test
