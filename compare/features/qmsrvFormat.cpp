/*
 * Fills and shortens texts for display, working directly on their bytes.
 */
#include "compare/features/qmsrvFormat.h"

#include <string>

CString qmsrvFormatString1(const CString& format, const CString& text) {
  const std::string& in = format.str();
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Inserted text is not scanned again, so a "%1" inside it stays as it is.
    if (in[i] == '%' && i + 1 < in.size() && in[i + 1] == '1') {
      out += text.str();
      ++i;
    } else {
      out += in[i];
    }
  }
  return CString(out);
}

CString qmsrvLeftCharacters(const CString& text, int count) {
  const std::string& s = text.str();
  std::size_t bytes = 0;
  // A count of 0 or less gives an empty text.
  for (int n = 0; n < count && bytes < s.size(); ++n) {
    ++bytes;
    // Continuation bytes belong to the character before them.
    while (bytes < s.size() && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return CString(s.substr(0, bytes));
}
