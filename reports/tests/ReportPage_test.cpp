#include "reports/ReportPage.h"

#include <gtest/gtest.h>

#include "platform/testing/TestFolder.h"
#include "reports/tests/RepositoryFixture.h"
#include "ui/HtmlText.h"

namespace halvory::test {
namespace {

using halvory::reports::ParseReportPageFields;
using halvory::reports::ReadReportPageText;

// The field rule: the key's first occurrence anywhere, the first "=" after it, the first ">"
// after that, and the text between the two double quotes.
TEST(ReportPageFields, FollowTheKeyEqualsQuoteRule) {
  struct Case {
    const char* text;
    const char* name;
    const char* tool;
    const char* user;
    const char* date;
  } cases[] = {
      {R"(<meta http-equiv="ReportName" content="A"><meta http-equiv="ToolName" content="T">)"
       R"(<meta http-equiv="User" content="U"><meta http-equiv="Date" content="1/2/2003">)",
       "A", "T", "U", "1/2/2003"},
      // A missing key leaves its field empty.
      {R"(<meta http-equiv="ReportName" content="Only">)", "Only", "", "", ""},
      // "User" first occurs inside the tool's value: the field is read from there on.
      {R"(<meta http-equiv="ToolName" content="UserTool"><meta http-equiv="User" content="U">)", "", "UserTool",
       "User\" content=\"U", ""},
      // An empty value, and a key without "=" after it or ">" after that.
      {R"(<meta http-equiv="ReportName" content="">)", "", "", "", ""},
      {"ReportName without equals", "", "", "", ""},
      {"ReportName=\"no close", "", "", "", ""},
      // Keys are case-sensitive.
      {R"(<meta http-equiv="reportname" content="x">)", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const auto fields = ParseReportPageFields(c.text);
    EXPECT_EQ(fields.reportName, c.name) << c.text;
    EXPECT_EQ(fields.toolName, c.tool) << c.text;
    EXPECT_EQ(fields.user, c.user) << c.text;
    EXPECT_EQ(fields.date, c.date) << c.text;
  }
}

TEST(ReportPageFields, DecodeTheWritersEscapes) {
  halvory::reports::ReportPageFields stored{"R&amp;D &lt;1&gt;", "T&#39;s", "&quot;x&quot; &#x263A; &#9731;",
                                            "&unknown; &#0; &amp"};
  const auto fields = halvory::reports::DecodeReportPageFields(stored);
  EXPECT_EQ(fields.reportName, "R&D <1>");
  EXPECT_EQ(fields.toolName, "T's");
  EXPECT_EQ(fields.user, "\"x\" \u263A \u2603");
  EXPECT_EQ(fields.date, "&unknown; &#0; &amp");
}

TEST(ReportPageText, ReadsUtf16WithItsMarkAndElseLatin1) {
  TestFolder folder;
  const std::string utf16 = folder / "u.htm", latin = folder / "l.htm", noMark = folder / "n.htm";
  WriteBytes(utf16, "\xFF\xFE" + halvory::ui::ToUtf16LE("  a\r\nM\xC3\xBCller \xF0\x9D\x84\x9E\nb  \n"));
  WriteBytes(latin, "  a\r\nM\xFCller\nb\r\r\n  ");
  WriteBytes(noMark, "\xFF\xFEx");
  CString text;
  ASSERT_TRUE(ReadReportPageText(utf16.c_str(), true, text));
  // Line feeds go; in UTF-16 text the carriage return before them stays.
  EXPECT_EQ(text, "a\rM\xC3\xBCller \xF0\x9D\x84\x9E" "b");
  ASSERT_TRUE(ReadReportPageText(latin.c_str(), true, text));
  EXPECT_EQ(text, "aM\xC3\xBCllerb");
  // Without the mark test the same bytes are ISO-8859-1.
  ASSERT_TRUE(ReadReportPageText(noMark.c_str(), false, text));
  EXPECT_EQ(text, "\xC3\xBF\xC3\xBEx");
  EXPECT_FALSE(ReadReportPageText((folder / "missing.htm").c_str(), true, text));
}

}  // namespace
}  // namespace halvory::test
