/*
 * Checks CString by calling it with literal inputs and comparing both the text left behind and the
 * number returned. Searching, extracting, replacing and trimming run from tables, where a row
 * holds the input and the expected answer, and the streamed message tells which row failed. The
 * editing, formatting and buffer tests instead keep changing one string, so an expectation there
 * depends on the calls above it. Much of the input is out of range on purpose: negative or too
 * large positions, empty sets, null texts.
 */
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvory::test {
namespace {

struct TokenizeCase {
  const char* text;
  const char* delimiters;
  std::vector<std::string> tokens;
};

TEST(CStringTokenize, ReturnsTokensSkippingDelimitersAndEndsWithMinusOne) {
  const TokenizeCase cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {",,a,,b,", ",", {"a", "b"}},
      {"  one two  ", " ", {"one", "two"}},
      {"a;b c", "; ", {"a", "b", "c"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"single", ",", {"single"}},
      {"x", "", {"x"}},  // no delimiters: the rest is one token, then the end
  };
  for (const auto& c : cases) {
    CString s(c.text);
    std::vector<std::string> got;
    int pos = 0;
    // The bound keeps a Tokenize that never reports the end from hanging the test. The longest
    // rows need four calls, three tokens and the end, and running out of turns fails the check of
    // pos below.
    for (int guard = 0; guard < 20; ++guard) {
      CString token = s.Tokenize(c.delimiters, pos);
      if (pos == -1) {
        EXPECT_TRUE(token.IsEmpty()) << c.text;
        break;
      }
      got.push_back(token.str());
    }
    EXPECT_EQ(pos, -1) << c.text;
    EXPECT_EQ(got, c.tokens) << c.text;
  }
}

TEST(CStringTokenize, PositionAfterTokenIsPastItsDelimiter) {
  CString s("ab,cd");
  int pos = 0;
  EXPECT_EQ(s.Tokenize(",", pos), "ab");
  // "ab" fills 0 and 1 and the comma is at 2, so the next search starts at 3.
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(s.Tokenize(",", pos), "cd");
  EXPECT_EQ(pos, 6);  // one past the end, as the class library leaves it
  EXPECT_EQ(s.Tokenize(",", pos), "");
  EXPECT_EQ(pos, -1);
  // A negative start counts as already ended, so calling again after the end gives the same
  // answer.
  int negative = -5;
  EXPECT_EQ(s.Tokenize(",", negative), "");
  EXPECT_EQ(negative, -1);
}

// An empty sub is found at start itself, even when start equals the length ("hello" at 5 gives 5).
// A start of 6 or -1 is outside the text and gives -1.
struct FindCase {
  const char* text;
  const char* sub;
  int start;
  int expected;
};

TEST(CStringFind, SubstringFromStart) {
  const FindCase cases[] = {
      {"hello world", "o", 0, 4},  {"hello world", "o", 5, 7},   {"hello world", "o", 8, -1},
      {"hello world", "xyz", 0, -1}, {"hello", "", 0, 0},        {"hello", "", 5, 5},
      {"hello", "lo", 3, 3},        {"hello", "h", 6, -1},       {"hello", "h", -1, -1},
      {"", "a", 0, -1},             {"aaa", "aa", 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CString(c.text).Find(c.sub, c.start), c.expected) << c.text << " / " << c.sub << " @" << c.start;
}

TEST(CStringFind, CharacterAndReverse) {
  CString s("a.b.c");
  EXPECT_EQ(s.Find('.'), 1);
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('.', 5), -1);  // start at the end finds nothing
  EXPECT_EQ(s.Find('.', 99), -1);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  EXPECT_EQ(s.ReverseFind('x'), -1);
  EXPECT_EQ(CString().ReverseFind('a'), -1);
  // The text decides, not the order of the set: 'b' at 2 comes before 'c' at 4.
  EXPECT_EQ(s.FindOneOf("cb"), 2);
}

// "mid1" is Mid with one argument. b is used by "mid" alone. Mid(-3, 2) gives "ab": the start
// moves to 0 and the count stays 2.
struct ExtractCase {
  const char* op;
  int a;
  int b;
  const char* expected;
};

TEST(CStringExtract, MidLeftRightClampLikeTheClassLibrary) {
  const CString s("abcdef");
  const ExtractCase cases[] = {
      {"mid", 2, 2, "cd"},  {"mid", 4, 10, "ef"}, {"mid", -3, 2, "ab"}, {"mid", 6, 1, ""},
      {"mid", 9, 1, ""},    {"mid", 1, -2, ""},   {"mid1", 3, 0, "def"}, {"mid1", -1, 0, "abcdef"},
      {"mid1", 7, 0, ""},   {"left", 3, 0, "abc"}, {"left", 0, 0, ""},   {"left", 99, 0, "abcdef"},
      {"left", -1, 0, ""},  {"right", 2, 0, "ef"}, {"right", 99, 0, "abcdef"}, {"right", -4, 0, ""},
  };
  for (const auto& c : cases) {
    std::string op = c.op;
    // Names other than the first three end up at Right, so a new operation needs its own branch
    // here.
    CString got = op == "mid" ? s.Mid(c.a, c.b) : op == "mid1" ? s.Mid(c.a) : op == "left" ? s.Left(c.a) : s.Right(c.a);
    EXPECT_EQ(got, c.expected) << op << "(" << c.a << ", " << c.b << ")";
  }
}

// count is what Replace returns. In "aaa" the match at 0 uses two characters and the search goes
// on at 2, leaving "ba". Text just put in is not searched again, so "ab" to "abab" ends after one
// replacement.
struct ReplaceCase {
  const char* text;
  const char* from;
  const char* to;
  int count;
  const char* expected;
};

TEST(CStringReplace, TextCountsNonOverlappingLeftToRight) {
  const ReplaceCase cases[] = {
      {"a-b-c", "-", "+", 2, "a+b+c"},   {"aaaa", "aa", "b", 2, "bb"},     {"aaa", "aa", "b", 1, "ba"},
      {"abc", "x", "y", 0, "abc"},       {"abc", "", "y", 0, "abc"},       {"abc", "b", "", 1, "ac"},
      {"path\\to\\x", "\\", "/", 2, "path/to/x"}, {"ab", "ab", "abab", 1, "abab"},
  };
  for (const auto& c : cases) {
    CString s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(s, c.expected) << c.text;
  }
  CString chars("a.b.c");
  EXPECT_EQ(chars.Replace('.', '/'), 2);
  EXPECT_EQ(chars, "a/b/c");
  EXPECT_EQ(chars.Remove('/'), 2);
  EXPECT_EQ(chars, "abc");
}

TEST(CStringEdit, InsertAndDeleteClampTheirPosition) {
  CString s("abc");
  // Insert returns the new length, 3 + 2 = 5. Positions past the end append and negative ones go
  // to the front.
  EXPECT_EQ(s.Insert(1, "XY"), 5);
  EXPECT_EQ(s, "aXYbc");
  EXPECT_EQ(s.Insert(99, '!'), 6);
  EXPECT_EQ(s, "aXYbc!");
  EXPECT_EQ(s.Insert(-2, '<'), 7);
  EXPECT_EQ(s, "<aXYbc!");
  // Delete returns the length that is left, 7 - 3 = 4. A count past the end is cut to the rest,
  // while a start past the end or a negative count removes nothing.
  EXPECT_EQ(s.Delete(1, 3), 4);
  EXPECT_EQ(s, "<bc!");
  EXPECT_EQ(s.Delete(2, 99), 2);
  EXPECT_EQ(s, "<b");
  EXPECT_EQ(s.Delete(5, 1), 2);
  EXPECT_EQ(s.Delete(0, -1), 2);
  EXPECT_EQ(s, "<b");
}

struct TrimCase {
  const char* text;
  const char* which;
  const char* chars;  // null: white space
  const char* expected;
};

TEST(CStringTrim, WhiteSpaceAndGivenCharacters) {
  const TrimCase cases[] = {
      {"  a b \t\r\n", "both", nullptr, "a b"}, {"  a  ", "left", nullptr, "a  "}, {"  a  ", "right", nullptr, "  a"},
      {"xxaxx", "both", "x", "a"},               {"xyaxy", "both", "xy", "a"},      {"--a--", "left", "-", "a--"},
      {"   ", "both", nullptr, ""},              {"", "both", "x", ""},             {"a", "both", "", "a"},
  };
  for (const auto& c : cases) {
    CString s(c.text);
    std::string which = c.which;
    // Null picks the overload without arguments. An empty set is a different case: it goes to
    // Trim("") and removes nothing.
    if (which == "both") c.chars ? s.Trim(c.chars) : s.Trim();
    if (which == "left") c.chars ? s.TrimLeft(c.chars) : s.TrimLeft();
    if (which == "right") c.chars ? s.TrimRight(c.chars) : s.TrimRight();
    EXPECT_EQ(s, c.expected) << "[" << c.text << "] " << which;
  }
}

TEST(CStringFormat, PrintfRulesWithTextsAndLongResults) {
  CString name("Bracket");
  std::string kind("part");
  CString s;
  // The CString and std::string objects go to %s as they are, which a plain C variadic function
  // does not support.
  s.Format("%s : %d faces, %.2f mm, %s", name, 12, 3.14159, kind);
  EXPECT_EQ(s, "Bracket : 12 faces, 3.14 mm, part");
  s.Format("%s", (LPCTSTR)name);
  EXPECT_EQ(s, "Bracket");
  s.Format("%s-%s", name.GetString(), "x");
  EXPECT_EQ(s, "Bracket-x");
  s.Format("%5d|%-4s|%x|%c|%%", 42, "ab", 255, 'Z');
  EXPECT_EQ(s, "   42|ab  |ff|Z|%");
  s.AppendFormat(" and %u", 7u);
  EXPECT_EQ(s, "   42|ab  |ff|Z|% and 7");

  std::string big(5000, 'q');
  s.Format("<%s>", big.c_str());
  // 5000 letters and two brackets: a long result must not be cut.
  EXPECT_EQ(s.GetLength(), 5002);
  EXPECT_EQ(s.Mid(1, 5000), CString(big));
  s.Format("");
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringCase, AsciiOnlyKeepsUtf8Bytes) {
  CString s("Größe Äb");
  s.MakeUpper();
  // Only the ASCII letters change. Ä therefore stays upper case through MakeLower too.
  EXPECT_EQ(s, "GRößE ÄB");
  s.MakeLower();
  EXPECT_EQ(s, "größe Äb");
  EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("b").Compare("a"), 0);
  EXPECT_GT(CString("a").Compare(nullptr), 0);

  // é and € take several bytes in UTF-8. Reversing byte by byte would break them, so whole
  // characters must swap places.
  CString r("aé€z");
  r.MakeReverse();
  EXPECT_EQ(r, "z€éa");
}

TEST(CStringBasics, AccessConcatenationAndBuffers) {
  CString s("abc");
  EXPECT_EQ(s.GetAt(1), 'b');
  // Reading past the end gives a null character, and SetAt past the end changes nothing and does
  // not grow the text.
  EXPECT_EQ(s[5], '\0');
  s.SetAt(0, 'X');
  s.SetAt(10, 'Y');
  EXPECT_EQ(s, "Xbc");
  CString t = "<" + s + '>' + CString(">") ;
  EXPECT_EQ(t, "<Xbc>>");
  t += 'z';
  EXPECT_EQ(t.GetLength(), 7);
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_EQ(CString(nullptr), "");
  EXPECT_EQ(CString('-', 3), "---");

  CString buffer;
  char* p = buffer.GetBuffer(16);
  std::snprintf(p, 16, "%s", "written");
  // Without an argument the length is taken from the terminating null, here 7 of the 16 characters
  // asked for.
  buffer.ReleaseBuffer();
  EXPECT_EQ(buffer, "written");
  EXPECT_EQ(buffer.GetLength(), 7);

  EXPECT_EQ(CString("ab12cd").SpanIncluding("abc"), "ab");
  EXPECT_EQ(CString("ab12cd").SpanExcluding("12"), "ab");
}

TEST(CStringBstr, RoundTripWithoutLeaks) {
  // Compared again at the end, so both a string not freed and one freed twice would show.
  long before = SysLiveStringCount();
  CString s("Textaro ü");
  BSTR b = s.AllocSysString();
  EXPECT_EQ(SysStringLen(b), UINT(s.GetLength()));
  EXPECT_EQ(CString(b), s);
  CString other("other");
  // b is replaced through its address, so the one SysFreeString below releases the new string.
  other.SetSysString(&b);  // frees the old text
  EXPECT_EQ(CString(b), "other");
  SysFreeString(b);
  EXPECT_EQ(SysLiveStringCount(), before);
}

}  // namespace
}  // namespace halvory::test
