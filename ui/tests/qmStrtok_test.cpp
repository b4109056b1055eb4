/*
 * Checks how qmStrtok cuts a text into tokens and how its current index moves. Tokens are found by
 * index through GetToken or by walking with GetFirst, GetNext, GetPrev and GetLast; both ways
 * share one current index, which a failed call leaves alone.
 */
#include "ui/qmStrtok.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvory::test {
namespace {

// Takes a non-const reference because GetToken also moves the current index, which ends on the
// last token.
std::vector<std::string> Tokens(qmStrtok& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.GetCount(); ++i) out.push_back(t.GetToken(i).str());
  return out;
}

TEST(qmStrtok, SplitsLikeTheRuntimeTokenizer) {
  const struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", "|", {}},
      {"|||", "|", {}},
      {"a", "|", {"a"}},
      {"a|b", "|", {"a", "b"}},
      {"a||b", "|", {"a", "b"}},  // a run of delimiters separates once
      {"|a|b|", "|", {"a", "b"}},
      {"a,b;c", ",;", {"a", "b", "c"}},  // every delimiter character separates
      {"Größe|Wert", "|", {"Größe", "Wert"}},
      {"x→y→z", "→", {"x", "y", "z"}},  // a delimiter of several bytes is one character
      {"a b", "|", {"a b"}},
  };
  for (const auto& c : cases) {
    qmStrtok t(c.text, c.delimiters);
    EXPECT_EQ(t.GetCount(), int(c.tokens.size())) << c.text;
    EXPECT_EQ(Tokens(t), c.tokens) << c.text;
  }
}

TEST(qmStrtok, WalksTokensAndKeepsCurrentInRange) {
  // The index starts at 0, so the first GetNext already gives "b". At either end the call answers
  // false and the index stays within 0 to 2.
  qmStrtok t("a|b|c", "|");
  CString s;
  EXPECT_EQ(t.GetCurrent(), 0);
  EXPECT_FALSE(t.GetPrev(s));
  ASSERT_TRUE(t.GetNext(s));
  EXPECT_EQ(s, "b");
  ASSERT_TRUE(t.GetNext(s));
  EXPECT_EQ(s, "c");
  EXPECT_FALSE(t.GetNext(s));
  EXPECT_EQ(t.GetCurrent(), 2);
  ASSERT_TRUE(t.GetPrev(s));
  EXPECT_EQ(s, "b");
  ASSERT_TRUE(t.GetFirst(s));
  EXPECT_EQ(s, "a");
  ASSERT_TRUE(t.GetLast(s));
  EXPECT_EQ(s, "c");
  EXPECT_EQ(t.GetCurrent(), 2);
  // An index outside the tokens answers nothing and leaves the current token alone.
  EXPECT_EQ(t.GetToken(3), "");
  EXPECT_EQ(t.GetToken(-1), "");
  EXPECT_EQ(t.GetCurrent(), 2);
  EXPECT_EQ(t.GetToken(1), "b");
  EXPECT_EQ(t.GetCurrent(), 1);
}

TEST(qmStrtok, EmptyTextHasNoTokens) {
  qmStrtok t("", "|");
  // The preset text shows that a failing call does not touch its output argument.
  CString s = "kept";
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_EQ(t.GetCurrent(), -1);
  EXPECT_EQ(t.GetToken(0), "");
  EXPECT_FALSE(t.GetFirst(s));
  EXPECT_FALSE(t.GetLast(s));
  EXPECT_FALSE(t.GetNext(s));
  EXPECT_FALSE(t.GetPrev(s));
  EXPECT_EQ(s, "kept");
}

}  // namespace
}  // namespace halvory::test
