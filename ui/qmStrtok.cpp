/*
 * Cuts a text into non-empty tokens in one pass of the constructor, then serves them through a
 * cursor. Both the text and the delimiter set are stepped through by UTF-8 sequences, so a
 * multi-byte character is matched as a whole. When there is nothing to give, the getters answer
 * false or an empty text and leave the cursor where it was.
 */
#include "ui/qmStrtok.h"

#include <string_view>

#include "ui/HtmlText.h"

namespace {

// Whether the character at `at` (one UTF-8 sequence of `length` bytes) is a delimiter.
bool IsDelimiter(std::string_view text, std::size_t at, std::size_t length,
                 std::string_view delimiters) {
  const std::string_view ch = text.substr(at, length);
  for (std::size_t i = 0; i < delimiters.size();) {
    const std::size_t n = halvory::ui::Utf8SequenceLength(delimiters, i);
    if (delimiters.substr(i, n) == ch) return true;
    i += n;
  }
  return false;
}

}  // namespace

qmStrtok::qmStrtok(const CString& text, const CString& delimiters) {
  const std::string_view s = text.view();
  const std::string_view d = delimiters.view();
  std::size_t start = 0;
  bool inToken = false;
  // With the delimiter "|", "a||b|" gives "a" and "b": the second bar finds no open token to
  // close.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = halvory::ui::Utf8SequenceLength(s, i);
    if (IsDelimiter(s, i, n, d)) {
      if (inToken) tokens.emplace_back(s.substr(start, i - start));
      inToken = false;
    } else if (!inToken) {
      inToken = true;
      start = i;
    }
    i += n;
  }
  if (inToken) tokens.emplace_back(s.substr(start));
  count = int(tokens.size());
  // The first token is already current, so GetNext straight after construction gives the second
  // one; a loop over all tokens starts with GetFirst.
  current = count > 0 ? 0 : -1;
}

qmStrtok::~qmStrtok() {
  tokens.clear();
  count = 0;
  current = -1;
}

CString qmStrtok::GetToken(int index) {
  if (count == 0 || index < 0 || index >= count) return CString();
  current = index;
  return tokens[std::size_t(index)];
}

bool qmStrtok::GetFirst(CString& token) {
  if (count == 0) return false;
  current = 0;
  token = tokens.front();
  return true;
}

bool qmStrtok::GetLast(CString& token) {
  if (count == 0) return false;
  current = count - 1;
  token = tokens.back();
  return true;
}

bool qmStrtok::GetNext(CString& token) {
  if (count == 0 || current >= count - 1) return false;
  ++current;
  token = tokens[std::size_t(current)];
  return true;
}

bool qmStrtok::GetPrev(CString& token) {
  if (count == 0 || current <= 0) return false;
  --current;
  token = tokens[std::size_t(current)];
  return true;
}
