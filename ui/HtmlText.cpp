/*
 * Converts text between plain, HTML-escaped, URL-encoded, UTF-8 and UTF-16LE forms, each function
 * building a new string in one pass over its input. Decode is the single judge of valid UTF-8:
 * ToUtf16LE and Utf8SequenceLength both step by the length it returns, so they agree on where
 * characters begin. PutUtf8 is its counterpart, used for UTF-16 input and for numeric references.
 * Malformed input is replaced or copied through, never reported as an error.
 */
#include "ui/HtmlText.h"

#include <cstdint>
#include <utility>

namespace halvory::ui {

CString HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return CString(std::move(out));
}

CString UrlEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The unsigned copy keeps bytes from 0x80 up from becoming negative table indexes below: 0xE9
    // is written as %E9.
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return CString(std::move(out));
}

namespace {

// Decodes the sequence at `at`; answers its length and the code point (U+FFFD when invalid).
std::size_t Decode(std::string_view s, std::size_t at, std::uint32_t& cp) {
  // The caller must pass `at` below the size, as this byte is read unchecked. The lead byte sets
  // the length, its payload bits and the smallest code point that length may encode. E2 82 AC
  // starts with 2, then gives 0x82 and finally 0x20AC, with length 3.
  const auto b0 = static_cast<unsigned char>(s[at]);
  cp = 0xFFFD;
  std::size_t len = 0;
  std::uint32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    cp = 0xFFFD;
    return 1;
  }
  // A sequence cut off by the end of the text consumes one byte, as every failure here does, so
  // decoding resumes at the next byte and a valid character there is not lost.
  if (at + len > s.size()) {
    cp = 0xFFFD;
    return 1;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if ((b & 0xC0) != 0x80) {
      cp = 0xFFFD;
      return 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, such as C0 80 for zero, values above the Unicode range, and
  // surrogates, which UTF-8 may not encode.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = 0xFFFD;
    return 1;
  }
  return len;
}

void PutUnit(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>((unit >> 8) & 0xFF);
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  std::uint32_t cp = 0;
  return Decode(text, at, cp);
}

std::string ToUtf16LE(std::string_view utf8) {
  std::string out;
  // Two bytes out per byte in is the upper bound, reached by ASCII and by invalid bytes.
  out.reserve(utf8.size() * 2);
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    i += Decode(utf8, i, cp);
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D give
      // 0xD83D and lower ten bits 0x200 give 0xDE00.
      cp -= 0x10000;
      PutUnit(out, 0xD800 + (cp >> 10));
      PutUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
      PutUnit(out, cp);
    }
  }
  return out;
}

namespace {

void PutUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point of a numeric reference's digits ("#38", "#x26"); 0 when it names none.
std::uint32_t NumericReference(std::string_view digits) {
  if (digits.size() < 2 || digits[0] != '#') return 0;
  const bool hex = digits[1] == 'x' || digits[1] == 'X';
  std::string_view d = digits.substr(hex ? 2 : 1);
  // Eight digits, even hexadecimal ones, fit in 32 bits, so the sum below cannot overflow before
  // the range check.
  if (d.empty() || d.size() > 8) return 0;
  std::uint32_t cp = 0;
  for (char c : d) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) return 0;
    cp = cp * (hex ? 16 : 10) + std::uint32_t(v);
  }
  // Zero doubles as the failure answer, so "#0" is refused like a surrogate or an out-of-range
  // value.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return cp;
}

}  // namespace

std::string FromUtf16LE(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) {
    return std::uint32_t(static_cast<unsigned char>(bytes[2 * i])) |
           (std::uint32_t(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
  };
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = unit(i);
    // The bound on i + 1 comes first, so a high surrogate in the last unit reads nothing past the
    // end and falls to the replacement below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    PutUtf8(out, u);
  }
  return out;
}

CString HtmlUnescape(std::string_view text) {
  static const std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i + 1);
      // Only a semicolon at most ten bytes on counts, which leaves room for names of up to nine
      // characters such as "#x10FFFF".
      if (end != std::string_view::npos && end - i <= 10) {
        const std::string_view name = text.substr(i + 1, end - i - 1);
        bool done = false;
        for (const auto& [entity, c] : kNamed) {
          if (name == entity) {
            out += c;
            done = true;
            break;
          }
        }
        if (!done) {
          if (const std::uint32_t cp = NumericReference(name)) {
            PutUtf8(out, cp);
            done = true;
          }
        }
        if (done) {
          // Continues after the semicolon without rescanning the output, so "&amp;lt;" becomes
          // "&lt;" and not "<".
          i = end + 1;
          continue;
        }
      }
    }
    // An unresolved ampersand is copied alone, so a real reference soon after it is still found.
    out += text[i++];
  }
  return CString(std::move(out));
}

}  // namespace halvory::ui
