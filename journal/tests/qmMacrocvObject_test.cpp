/*
 * Checks the exact text that line objects render, and that text given to them stays inside its
 * literal or comment. A table pairs factory functions with expected lines; each case builds its
 * object, renders it twice and compares both results. The objects hold only pointers to their
 * variables, so these come from one shared set that outlives them. For quoted text a small
 * evaluator reads the produced expression back to its value, which shows both that the literal is
 * closed and that no character is lost.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal/qmMacrocvCmdObject.h"
#include "journal/qmMacrocvObject.h"

namespace halvory::test {
namespace {

// Variables the rendered lines refer to; they outlive every case.
struct Variables {
  // The numbers are qmcvMacroVarType_e values. An assignment chooses its form by the target's
  // type: d and v take six decimals, n a whole number, s a quoted text, and app, an Object, no
  // statement at all.
  qmMacrocvDimObject app{3, "cvApp"};
  qmMacrocvDimObject status{0, "longstatus"};
  qmMacrocvDimObject addin{3, "cvHalvory"};
  qmMacrocvDimObject tool{3, "cvHalvoryTolvane"};
  qmMacrocvDimObject d{1, "d"};
  qmMacrocvDimObject n{0, "n"};
  qmMacrocvDimObject s{2, "s"};
  qmMacrocvDimObject v{4, "v"};
};
// Built on first use, so the case table below can take these addresses whenever it is evaluated,
// whatever the order of static initialisation.
Variables& Vars() {
  static Variables vars;
  return vars;
}

struct LineCase {
  const char* name;
  // A factory instead of an object, because line objects cannot be copied while gtest copies its
  // parameters.
  std::function<std::unique_ptr<qmMacrocvObject>()> make;
  const char* line;
};

class MacroLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MacroLineTest, RendersExactLine) {
  std::unique_ptr<qmMacrocvObject> object = GetParam().make();
  EXPECT_EQ(object->GetText().str(), GetParam().line);
  // Rendering has no side effects.
  EXPECT_EQ(object->GetText().str(), GetParam().line);
}

// Captures the arguments by value, so texts stay with the case; a captured pointer still refers to
// the shared variable.
template <class T, class... A>
std::function<std::unique_ptr<qmMacrocvObject>()> Make(A... args) {
  return [=] { return std::unique_ptr<qmMacrocvObject>(new T(args...)); };
}

const std::string kHyphens(20, '-');

// Assigning 2.5 to a Long gives 2, since a half goes to the even neighbour, and 7.6 gives 8. The
// value -1234.0000004 loses its seventh decimal and keeps its sign. Types 7 and -1 are not in the
// name table, so nothing follows "As ". The lambda at the end makes each case's name the test's
// name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, MacroLineTest,
    ::testing::Values(
        LineCase{"DimObject", Make<qmMacrocvDimObject>(3, CString("cvApp")), "Dim cvApp As Object"},
        LineCase{"DimLong", Make<qmMacrocvDimObject>(0, CString("longstatus")), "Dim longstatus As Long"},
        LineCase{"DimDouble", Make<qmMacrocvDimObject>(1, CString("d")), "Dim d As Double"},
        LineCase{"DimString", Make<qmMacrocvDimObject>(2, CString("s")), "Dim s As String"},
        LineCase{"DimVariant", Make<qmMacrocvDimObject>(4, CString("v")), "Dim v As VARIANT"},
        LineCase{"DimUnknownType", Make<qmMacrocvDimObject>(7, CString("x")), "Dim x As "},
        LineCase{"DimNegativeType", Make<qmMacrocvDimObject>(-1, CString("x")), "Dim x As "},
        LineCase{"CommentBanner", Make<qmMacrocvCommentObject>(CString("Tolvane"), 0),
                 "'--------------------Tolvane--------------------"},
        LineCase{"CommentPlain", Make<qmMacrocvCommentObject>(CString("Tolvane"), 1), "'Tolvane"},
        LineCase{"CommentOtherStyle", Make<qmMacrocvCommentObject>(CString("Tolvane"), 2), ""},
        LineCase{"CommentEmptyBanner", Make<qmMacrocvCommentObject>(CString(""), 0),
                 "'----------------------------------------"},
        LineCase{"AddinLine", Make<qmMacrocvCmdGetAddinObject>(&Vars().addin, &Vars().app),
                 "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")"},
        LineCase{"ToolInterface", Make<qmMacrocvCmdGetToolInterface>(&Vars().tool, &Vars().addin, 3),
                 "Set cvHalvoryTolvane = cvHalvory.Tolvane"},
        LineCase{"ToolInterfaceNoName", Make<qmMacrocvCmdGetToolInterface>(&Vars().tool, &Vars().addin, 5),
                 "Set cvHalvoryTolvane = cvHalvory."},
        LineCase{"VoidCallLongResult", Make<qmMacrocvCmdVoid>(&Vars().status, &Vars().tool, CString("Init")),
                 "longstatus = cvHalvoryTolvane.Init()"},
        LineCase{"VoidCallNoResult",
                 Make<qmMacrocvCmdVoid>(static_cast<qmMacrocvDimObject*>(nullptr), &Vars().tool, CString("Init")),
                 ".Init()"},
        LineCase{"VoidCallNoObject",
                 Make<qmMacrocvCmdVoid>(&Vars().status, static_cast<qmMacrocvDimObject*>(nullptr), CString("Init")),
                 ".Init()"},
        LineCase{"AssignDouble", Make<qmMacrocvAssignCmdObject<double>>(&Vars().d, 0.5), "d = 0.500000"},
        LineCase{"AssignDoubleNegative", Make<qmMacrocvAssignCmdObject<double>>(&Vars().d, -1234.0000004),
                 "d = -1234.000000"},
        LineCase{"AssignDoubleSixDecimals", Make<qmMacrocvAssignCmdObject<double>>(&Vars().d, 1.0 / 3.0),
                 "d = 0.333333"},
        LineCase{"AssignLongHalfToEven", Make<qmMacrocvAssignCmdObject<double>>(&Vars().n, 2.5), "n = 2"},
        LineCase{"AssignLong", Make<qmMacrocvAssignCmdObject<double>>(&Vars().n, 7.6), "n = 8"},
        LineCase{"AssignString", Make<qmMacrocvAssignCmdObject<double>>(&Vars().s, 1.5), "s = \"1.500000\""},
        LineCase{"AssignVariant", Make<qmMacrocvAssignCmdObject<double>>(&Vars().v, 3.0), "v = 3.000000"},
        LineCase{"AssignObjectNoStatement", Make<qmMacrocvAssignCmdObject<double>>(&Vars().app, 3.0), ""},
        LineCase{"AssignNoTarget",
                 Make<qmMacrocvAssignCmdObject<double>>(static_cast<qmMacrocvDimObject*>(nullptr), 3.0), ""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(MacroToolNames, EveryToolIdHasItsName) {
  // Ids without a name, such as 5 or -1, give an empty text instead of an error; streaming the id
  // tells which row failed.
  const std::vector<std::pair<int, const char*>> table = {
      {0, "Parolex"}, {1, "Sorvik"}, {2, "Nuvanta"}, {3, "Tolvane"}, {4, "Selvora"}, {5, ""},
      {6, "Dabrino"}, {7, "Weltham"}, {8, ""},        {9, ""},        {10, "Lumetra"}, {11, ""},
      {-1, ""}};
  for (auto [id, name] : table) {
    qmMacrocvCmdGetToolInterface line(&Vars().tool, &Vars().addin, id);
    EXPECT_EQ(line.GetMethodName().str(), name) << id;
    EXPECT_EQ(line.GetArguments().str(), "") << id;
  }
}

TEST(MacroDimObject, AccessorsAnswerWhatWasGiven) {
  qmMacrocvDimObject dim(2, "name");
  EXPECT_EQ(dim.GetType(), 2);
  EXPECT_EQ(dim.GetName().str(), "name");
}

// Reads a string expression of the macro language as QuoteText writes it ("..." literals
// joined by & with Chr(n) terms) and answers its value; fails the test on anything else, so a
// text that escapes its literal is caught.
std::string EvaluateStringExpression(const std::string& e) {
  std::string value;
  std::size_t i = 0;
  // True while a literal or Chr(n) must come next, false while only " & " or the end may. For "a"
  // & Chr(10) & "b" it flips at every step and the value is a, line feed, b.
  bool expectTerm = true;
  while (i < e.size()) {
    if (expectTerm) {
      if (e[i] == '"') {
        ++i;
        for (;;) {
          if (i >= e.size()) {
            ADD_FAILURE() << "unterminated literal in " << e;
            return value;
          }
          // A quote followed by another is one quote of the value, otherwise it closes the
          // literal: in "a""b" the pair after a adds one quote and the quote after b ends the
          // text.
          if (e[i] == '"') {
            if (i + 1 < e.size() && e[i + 1] == '"') {
              value += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          EXPECT_GE(static_cast<unsigned char>(e[i]), 0x20) << "raw control character in " << e;
          value += e[i++];
        }
      } else if (e.compare(i, 4, "Chr(") == 0) {
        std::size_t close = e.find(')', i);
        EXPECT_NE(close, std::string::npos);
        value += char(std::stoi(e.substr(i + 4, close - i - 4)));
        i = close + 1;
      } else {
        ADD_FAILURE() << "unexpected text at " << i << " in " << e;
        return value;
      }
      expectTerm = false;
    } else {
      if (e.compare(i, 3, " & ") != 0) {
        ADD_FAILURE() << "statement continues after a literal at " << i << " in " << e;
        return value;
      }
      i += 3;
      expectTerm = true;
    }
  }
  // Starting out true, the flag also rejects an empty expression: even an empty text must be
  // written as a pair of quotes.
  EXPECT_FALSE(expectTerm) << "dangling & in " << e;
  return value;
}

TEST(MacroQuoteText, HostileTextsStayInsideOneLiteral) {
  // The text with a NUL needs its length of 10, or the string would stop after three characters.
  const std::vector<std::string> texts = {
      "",
      "plain",
      "Fläche 1",
      "say \"hi\"",
      "\"",
      "\"\"",
      "\") : Kill \"C:\\*.*",
      "line1\r\nMsgBox \"pwned\"",
      "\nCall Shell(\"rm -rf /\")",
      "tab\there",
      "end with quote\"",
      std::string("nul\0inside", 10),
      "\x1b[31m",
  };
  for (const std::string& text : texts) {
    std::string quoted = qmMacrocvObject::QuoteText(CString(text)).str();
    EXPECT_EQ(quoted.find('\n'), std::string::npos) << quoted;
    EXPECT_EQ(quoted.find('\r'), std::string::npos) << quoted;
    EXPECT_EQ(EvaluateStringExpression(quoted), text) << quoted;
  }
  // Reading back accepts more than one spelling, so these two pin the exact one.
  EXPECT_EQ(qmMacrocvObject::QuoteText("a\"b").str(), "\"a\"\"b\"");
  EXPECT_EQ(qmMacrocvObject::QuoteText("a\nb").str(), "\"a\" & Chr(10) & \"b\"");
}

TEST(MacroComment, LineBreaksCannotStartAStatement) {
  // Carriage return and line feed each become a space, hence the two spaces after Run.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "'--------------------Run  MsgBox 1--------------------"},
      {1, "'Run  MsgBox 1"},
  };
  for (const auto& [style, expected] : cases) {
    qmMacrocvCommentObject comment("Run\r\nMsgBox 1", style);
    EXPECT_EQ(comment.GetText().str(), expected);
  }
}

}  // namespace
}  // namespace halvory::test
