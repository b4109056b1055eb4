// Texts as characters: UTF-8 decoded to one 32-bit unit per character and encoded back. A
// byte that is no part of a valid UTF-8 sequence becomes a character of its own (U+DC80 + the
// byte's value - 0x80) and is written back as the same byte, so nothing is lost.
#pragma once

#include <string>

namespace halvory::platform {

namespace utf8detail {

constexpr char32_t kStrayByte = 0xDC80;

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte that starts none.
inline int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace utf8detail

inline std::u32string Utf8ToChars(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int n = utf8detail::SequenceLength(lead);
    bool valid = n > 0 && i + size_t(n) <= text.size();
    char32_t c = n == 1 ? lead : n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; valid && k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + size_t(k)]);
      valid = (b & 0xC0) == 0x80;
      c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are stray bytes too.
    if (valid && ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out.push_back(utf8detail::kStrayByte + lead - 0x80);
      ++i;
      continue;
    }
    out.push_back(c);
    i += size_t(n);
  }
  return out;
}

inline std::string CharsToUtf8(const std::u32string& chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (c >= utf8detail::kStrayByte && c < utf8detail::kStrayByte + 0x80) {
      out.push_back(static_cast<char>(c - utf8detail::kStrayByte + 0x80));
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}


// Upper case for comparisons that ignore case: ASCII, Latin-1 and the pairs of Latin
// Extended-A, Greek and Cyrillic; every other character stands for itself. One character maps
// to one, so positions stay the text's own.
inline char32_t UpperChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return oddUpper ? ((c & 1) == 0 ? c - 1 : c) : (c & ~char32_t(1));
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

}  // namespace halvory::platform
