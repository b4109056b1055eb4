// The find record of the outside rich-edit control Textaro (member 7, FindText): the rich-edit
// find structure of the home platform. Positions count characters; the text to find is a wide
// (here 32-bit) string ending with 0.
#pragma once

#include <cstdint>

namespace halvory::outside {

struct TextaroCharRange {
  int32_t cpMin = 0;
  int32_t cpMax = 0;  // -1: to the end of the text
};

struct TextaroFindRecord {
  TextaroCharRange chrg;      // where to search
  const wchar_t* lpstrText = nullptr;
  TextaroCharRange chrgText;  // the range found
};

// Find flags (member 7's first argument, an unsigned integer).
inline constexpr unsigned kTextaroFindDown = 1;
inline constexpr unsigned kTextaroWholeWord = 2;
inline constexpr unsigned kTextaroMatchCase = 4;

}  // namespace halvory::outside
