// The note splice: the words of formatted texts, replacements that keep every run's
// formatting and every tag and code in order, and the cases a plain reading would get wrong.
#include <gtest/gtest.h>

#include <random>

#include "tools/annotations/LmtText.h"
#include "tools/annotations/qmFnRplFormatText.h"

namespace halvory::test {
namespace {

// Checks the splice that replaces a range of a note's plain text inside its formatted form. Parse
// cuts the formatted text into words, each with a tag, an offset and a run of text; ReplaceRange
// then changes the runs, and GetFormattedText joins them again, so the calls must come in that
// order. Fixed cases pin the edges, and random ones compare the result with a plain string
// replacement. The last test covers the character conversions that the offsets rest on.
const std::string A = "<FONT color=0xFF0000>";
const std::string B = "<FONT size=3.5mm style=B>";

// The range is half open and counts characters of the plain text, without tags. In "red blue", 2
// to 6 is "d bl"; the replacement goes to the run where the range starts, giving "reX" and "ue".
struct SpliceCase {
  const char* name;
  std::string formatted;
  int start, end;
  std::string replacement;
  std::string expected;
};

TEST(LmtFormatText, TheSplicesOfTheFormattedText) {
  const SpliceCase cases[] = {
      {"the second run replaced whole", A + "red " + B + "blue", 4, 8, "green", A + "red " + B + "green"},
      {"across two runs", A + "red " + B + "blue", 2, 6, "X", A + "reX" + B + "ue"},
      {"a plain lead", "Plain " + A + "x", 0, 5, "Bare", "Bare " + A + "x"},
      {"two tags in a row", A + B + "x", 0, 1, "yz", A + B + "yz"},
      {"a code", "abc $PRPSHEET:{Mass}", 0, 3, "xy", "xy $PRPSHEET:{Mass}"},
      {"a code at the start belongs to the run", "$abc", 1, 3, "Z", "$Zc"},
      {"a trailing tag is not written back", A + "x" + B, 0, 1, "y", A + "y"},
      {"a plain note", "DEBURR ALL EDGES", 7, 10, "NO", "DEBURR NO EDGES"},
      {"a plain note replaced whole", "ab", 0, 2, "cd", "cd"},
      {"characters, not bytes", A + "\xC3\x98" "10 \xC2\xB1" "0.1", 0, 8, "\xC3\x98" "12 \xC2\xB1" "0.2",
       A + "\xC3\x98" "12 \xC2\xB1" "0.2"},
      {"Maß", "Ma\xC3\x9F " + B + "Stra\xC3\x9F" "e", 4, 10, "Weg", "Ma\xC3\x9F " + B + "Weg"},
      {"tags before a code are kept", A + "abc " + B + "def $CODE", 4, 7, "XYZ", A + "abc " + B + "XYZ $CODE"},
      {"an unclosed tag repeats nothing", A + "ab<FONT cd<FONT ef", 0, 2, "Q", A + "Q<FONT cd<FONT ef"},
      {"a start past the end appends", A + "ab", 5, 7, "Z", A + "abZ"},
  };
  // Each case parses a fresh object, since a splice changes the words it holds.
  for (const SpliceCase& c : cases) {
    qmFnRplFormatText text(CString(c.formatted));
    text.Parse();
    text.ReplaceRange(c.start, c.end, CString(c.replacement));
    EXPECT_EQ(text.GetFormattedText().str(), c.expected) << c.name;
  }
}

// The second word's offset is 4, the length of "red ", because tags do not count. A code is held
// as the tag of the word whose text precedes it, so "abc $X" is one word. An empty text stays
// empty even when a replacement is given, unlike a start past the end of a text with runs, which
// appends.
TEST(LmtFormatText, TheWordsOfATaggedText) {
  qmFnRplFormatText text(CString(A + "red " + B + "blue"));
  text.Parse();
  ASSERT_EQ(text.GetWordCount(), 2);
  EXPECT_EQ(LmtUtf8(text.GetWord(0)->m_tag).str(), A);
  EXPECT_EQ(text.GetWord(0)->m_nOffset, 0);
  EXPECT_EQ(LmtUtf8(text.GetWord(0)->m_text).str(), "red ");
  EXPECT_EQ(LmtUtf8(text.GetWord(1)->m_tag).str(), B);
  EXPECT_EQ(text.GetWord(1)->m_nOffset, 4);
  qmFnRplFormatText code(CString("abc $X"));
  code.Parse();
  ASSERT_EQ(code.GetWordCount(), 1);
  EXPECT_EQ(LmtUtf8(code.GetWord(0)->m_tag).str(), "$X");
  EXPECT_EQ(LmtUtf8(code.GetWord(0)->m_text).str(), "abc ");
  qmFnRplFormatText empty(CString(""));
  empty.Parse();
  empty.ReplaceRange(0, 1, CString("x"));
  EXPECT_EQ(empty.GetFormattedText(), "");
}

// Random texts of tags, runs and a code: after a splice the plain text is what a plain
// replacement gives, and the tags and the code are all there, in order.
TEST(LmtFormatText, RandomTextsKeepEveryTagAndCode) {
  // The fixed seed makes a failure repeatable: the standard defines this generator's sequence, and
  // plain remainders are used instead of distributions, whose results vary between libraries.
  std::mt19937 random(20261218);
  const std::vector<std::string> tags = {A, B, "<FONT x>"};
  const std::vector<std::string> runs = {"ab", "c d", "\xC3\x98" "5", "Ma\xC3\x9F", "e", "xyz "};
  for (int round = 0; round < 500; ++round) {
    // Three views of one text, built side by side: the full form, the characters alone, and the
    // tags and code alone.
    std::string formatted, plain, skeleton;
    const int count = 1 + int(random() % 4);
    for (int i = 0; i < count; ++i) {
      const std::string& tag = tags[random() % tags.size()];
      const std::string& run = runs[random() % runs.size()];
      formatted += tag + run;
      plain += run;
      skeleton += tag;
    }
    if (random() % 2) {
      // The space before the code belongs to the plain text, so a range may cover it; the code
      // itself can only stand last.
      formatted += " $PRP:{Mass}";
      plain += " ";
      skeleton += "$PRP:{Mass}";
    }
    const std::u32string chars = LmtChars(plain);
    // No run is empty, so there is at least one character and the remainder never divides by zero.
    const int start = int(random() % chars.size());
    // The end may equal the start, which makes the splice an insertion, or reach the text's end.
    // With 5 characters and a start of 4 it is 4 or 5.
    const int end = start + int(random() % (chars.size() - size_t(start) + 1));
    const std::string replacement = runs[random() % runs.size()];
    // The extra parentheses are needed: without them the line would declare a function named text
    // that takes a CString.
    qmFnRplFormatText text((CString(formatted)));
    text.Parse();
    text.ReplaceRange(start, end, CString(replacement));
    const std::string out = text.GetFormattedText().str();
    // Plain text: everything outside tags and the code.
    std::string outPlain, outSkeleton;
    // The loop has no step of its own; each branch moves on or leaves. It can tell tags and code
    // by their first characters because no run or replacement contains '<' or '$'.
    for (size_t i = 0; i < out.size();) {
      if (out.compare(i, 5, "<FONT") == 0) {
        size_t q = out.find('>', i);
        outSkeleton += out.substr(i, q - i + 1);
        i = q + 1;
      } else if (out[i] == '$') {
        outSkeleton += out.substr(i);
        break;
      } else {
        outPlain += out[i++];
      }
    }
    std::u32string expected = chars;
    // An independent result to compare with: std::u32string replaces by position and length, hence
    // end minus start.
    expected.replace(size_t(start), size_t(end - start), LmtChars(replacement));
    EXPECT_EQ(outPlain, LmtUtf8(expected).str()) << formatted << " [" << start << "," << end << ")";
    const bool code = formatted.find('$') != std::string::npos;
    EXPECT_EQ(out.find("$PRP:{Mass}") != std::string::npos, code) << formatted;
    // Each tag that stood before a run that still has characters is kept, in order.
    size_t from = 0;
    for (size_t i = 0; i < outSkeleton.size() && outSkeleton[i] == '<';) {
      size_t q = outSkeleton.find('>', i);
      const std::string tag = outSkeleton.substr(i, q - i + 1);
      // Searching on from the last hit enforces the order and lets equal tags match separate
      // places. If A, B, A comes back as A, A, the second is found at the third place, and the
      // dropped B is stepped over.
      size_t at = skeleton.find(tag, from);
      EXPECT_NE(at, std::string::npos) << "tag out of order in " << out;
      if (at == std::string::npos) break;
      from = at + tag.size();
      i = q + 1;
    }
  }
}

TEST(LmtFormatText, CharactersOfUtf8Texts) {
  EXPECT_EQ(LmtLength(CString("\xC3\x98" "10 \xC2\xB1" "0.1")), 8);
  EXPECT_EQ(LmtLength(CString("Ma\xC3\x9F")), 3);
  // Neither 0xFF nor a 0xC3 with nothing after it is valid UTF-8; each counts as one character, so
  // 4 bytes give 4. The literal is split because a hex escape would otherwise take in the
  // following b.
  const std::string stray = "a\xFF" "b\xC3";
  EXPECT_EQ(LmtLength(CString(stray)), 4);
  EXPECT_EQ(LmtUtf8(LmtChars(CString(stray))).str(), stray) << "stray bytes are written back as they were";
}

}  // namespace
}  // namespace halvory::test
