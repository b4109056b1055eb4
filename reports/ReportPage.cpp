/*
 * Turns a saved report page into one joined text and cuts four values out of it. The reader
 * settles the encoding, drops the line breaks and trims the ends. The marker check and the field
 * parser then work on that text by plain searching, with no HTML parser. Decoding is a separate
 * last step, so parsed fields keep their character references until a caller asks for the readable
 * form.
 */
#include "reports/ReportPage.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/Path.h"
#include "ui/HtmlText.h"

namespace halvory::reports {

bool ReadReportPageText(const CString& path, bool detectByteOrderMark, CString& text) {
  std::ifstream in(halvory::platform::NativePath(path.view()), std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string joined;
  joined.reserve(bytes.size());
  if (detectByteOrderMark && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    for (char c : halvory::ui::FromUtf16LE(std::string_view(bytes).substr(2)))
      if (c != '\n') joined += c;
  } else {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == '\n') continue;
      // Only a carriage return directly before a line feed goes; a lone one stays in the text.
      if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      if (b < 0x80) {
        joined += char(b);
      } else {
        // Two UTF-8 bytes are enough because ISO-8859-1 ends at FF: F6 becomes C3 B6.
        joined += char(0xC0 | (b >> 6));
        joined += char(0x80 | (b & 0x3F));
      }
    }
  }
  text = CString(std::move(joined));
  text.Trim();
  return true;
}

bool IsReportPageText(const CString& text) {
  return text.Find("QMCode") >= 0 && text.Find("QM Report") >= 0;
}

namespace {

CString FieldOf(const CString& text, const char* key) {
  const int k = text.Find(key);
  if (k < 0) return CString();
  const int e = text.Find('=', k);
  if (e < 0) return CString();
  const int g = text.Find('>', e);
  // The value runs from just after `="` to just before `">`.
  if (g < 0 || g - 2 < e + 2) return CString();
  // With "=" at 10 and ">" at 15, this takes the 2 characters from 12 on.
  return text.Mid(e + 2, g - 2 - (e + 2) + 1);
}

}  // namespace

ReportPageFields ParseReportPageFields(const CString& text) {
  return {FieldOf(text, "ReportName"), FieldOf(text, "ToolName"), FieldOf(text, "User"),
          FieldOf(text, "Date")};
}

ReportPageFields DecodeReportPageFields(const ReportPageFields& stored) {
  using halvory::ui::HtmlUnescape;
  return {HtmlUnescape(stored.reportName.view()), HtmlUnescape(stored.toolName.view()),
          HtmlUnescape(stored.user.view()), HtmlUnescape(stored.date.view())};
}

}  // namespace halvory::reports
