#include "compare/features/qmsrvFormat.h"

#include <cstdio>
#include <string>
#include <vector>

CString qmsrvFormatText(const CString& format, std::initializer_list<qmsrvFormatArg> args) {
  const std::string& in = format.str();
  const std::vector<qmsrvFormatArg> values(args);
  std::size_t next = 0;
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '%') {
      out += in[i++];
      continue;
    }
    if (i + 1 < in.size() && in[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    while (j < in.size() && std::string("-+ #0").find(in[j]) != std::string::npos) ++j;
    const std::size_t widthStart = j;
    while (j < in.size() && in[j] >= '0' && in[j] <= '9') ++j;
    const std::string flagsWidth = in.substr(i + 1, j - i - 1);
    const bool sensibleWidth = j - widthStart <= 3;
    while (j < in.size() && (in[j] == 'l' || in[j] == 'h')) ++j;
    const char conv = j < in.size() ? in[j] : '\0';
    const bool number = conv == 'd' || conv == 'i' || conv == 'u';
    const bool text = conv == 's';
    if (sensibleWidth && (number || text) && next < values.size()) {
      const qmsrvFormatArg& value = values[next];
      if (number && std::holds_alternative<long>(value)) {
        char buffer[64];
        const long n = std::get<long>(value);
        if (conv == 'u')
          std::snprintf(buffer, sizeof buffer, ("%" + flagsWidth + "lu").c_str(), static_cast<unsigned long>(n));
        else
          std::snprintf(buffer, sizeof buffer, ("%" + flagsWidth + "ld").c_str(), n);
        out += buffer;
        ++next;
        i = j + 1;
        continue;
      }
      if (text && std::holds_alternative<CString>(value)) {
        out += halvory::platform::FormatText(("%" + flagsWidth + "s").c_str(), std::get<CString>(value).GetString());
        ++next;
        i = j + 1;
        continue;
      }
    }
    const std::size_t end = conv ? j + 1 : j;
    out += in.substr(i, end - i);
    i = end;
  }
  return CString(out);
}

CString qmsrvFormatString1(const CString& format, const CString& text) {
  const std::string& in = format.str();
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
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
  for (int n = 0; n < count && bytes < s.size(); ++n) {
    ++bytes;
    // Continuation bytes belong to the character before them.
    while (bytes < s.size() && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  return CString(s.substr(0, bytes));
}
