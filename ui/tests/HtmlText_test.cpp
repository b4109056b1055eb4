/*
 * Pins down the text conversions by example: HTML escaping and its reverse, percent-encoding, and
 * UTF-8 to and from UTF-16LE. Four tests walk a table of input and expected output, and the last
 * feeds escaped text back through the reverse. The checks are EXPECTs, so a failing row is
 * reported and the remaining rows still run.
 */
#include "ui/HtmlText.h"

#include <gtest/gtest.h>

namespace halvory::test {
namespace {

using halvory::ui::HtmlEscape;
using halvory::ui::ToUtf16LE;

TEST(HtmlText, EscapesMarkupCharactersOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain text 1.5 mm", "plain text 1.5 mm"},
      {"a&b", "a&amp;b"},
      {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
      {"say \"hi\" 'now'", "say &quot;hi&quot; &#39;now&#39;"},
      {"&amp;", "&amp;amp;"},
      {"Größe | 𝄞", "Größe | 𝄞"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscape(c.in), c.out) << c.in;
}

// The slash is encoded too, so the function suits one piece of a path, not a whole path.
TEST(HtmlText, EncodesUrlPiecesByteForByte) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"Front-View_1.jpg~", "Front-View_1.jpg~"},
      {"a b#c%d?e&f", "a%20b%23c%25d%3Fe%26f"},
      {"x\"y'z<>/\\", "x%22y%27z%3C%3E%2F%5C"},
      {"Größe", "Gr%C3%B6%C3%9Fe"},
  };
  for (const auto& c : cases) EXPECT_EQ(halvory::ui::UrlEncode(c.in), c.out) << c.in;
}

TEST(HtmlText, ConvertsUtf8ToUtf16LittleEndian) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, where a plain literal would end at the first one. For the
  // pair, U+1D11E less 0x10000 is 0xD11E, which splits into D834 and DD1E, low byte first.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"A\r\n", "A\0\r\0\n\0"s},
      {"ö", "\xF6\0"s},             // two-byte sequence
      {"€", "\xAC\x20"s},           // three-byte sequence
      {"𝄞", "\x34\xD8\x1E\xDD"s},   // outside the basic plane: a surrogate pair
      {"a\xFFz", "a\0\xFD\xFFz\0"s},  // a stray byte becomes U+FFFD
      {"\xE2\x82", "\xFD\xFF\xFD\xFF"s},  // a cut sequence: each byte replaced
      {"\xC0\xAF", "\xFD\xFF\xFD\xFF"s},  // an overlong form is not a slash
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf16LE(c.in), c.out) << c.in;
}

TEST(HtmlText, ConvertsUtf16LittleEndianToUtf8) {
  using namespace std::string_literals;
  // The literal "\x34\xD8" "a\0" is split because the hex escape would otherwise take the a as
  // another digit.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"A\0\r\0"s, "A\r"},
      {"\xF6\0\xAC\x20"s, "ö€"},
      {"\x34\xD8\x1E\xDD"s, "𝄞"},                   // a surrogate pair
      {"\x34\xD8" "a\0"s, "\xEF\xBF\xBD" "a"},     // a lone high surrogate
      {"\x1E\xDD"s, "\xEF\xBF\xBD"},                // a lone low surrogate
      {"b\0c"s, "b"},                                  // an odd last byte is dropped
  };
  for (const auto& c : cases) EXPECT_EQ(halvory::ui::FromUtf16LE(c.in), c.out) << c.out;
}

TEST(HtmlText, UnescapesWhatEscapingWrote) {
  // The text "&amp; already" escapes to "&amp;amp; already" and must lose just one level on the
  // way back.
  for (const char* text : {"R&D <b>\"x\"</b> o'neil", "&amp; already", "plain", "Größe 𝄞"})
    EXPECT_EQ(halvory::ui::HtmlUnescape(HtmlEscape(text).view()), text) << text;
  // Unknown names, a surrogate number, a reference without digits and a bare ampersand stay as
  // written.
  EXPECT_EQ(halvory::ui::HtmlUnescape("&#x1D11E;&#8364;&apos;&nosuch;&#xD800;&#;&"), "𝄞€'&nosuch;&#xD800;&#;&");
}

}  // namespace
}  // namespace halvory::test
