// The class library's text type: one class over UTF-8 bytes, with value semantics. Lengths and
// positions count bytes; case operations touch ASCII letters only, so multi-byte characters
// pass through unchanged.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/mfc/UiTypes.h"

class CString;

namespace halvory::platform {
// Formats like vsnprintf into a string of any length.
std::string FormatText(const char* format, ...);
// Arguments of CString::Format: texts become the const char* that %s reads.
inline const char* FormatArg(const CString& s);
inline const char* FormatArg(const std::string& s) { return s.c_str(); }
template <class T>
inline T FormatArg(T v) {
  static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T> ||
                    std::is_null_pointer_v<T>,
                "Format takes numbers, pointers and texts");
  return v;
}
}  // namespace halvory::platform

class CString {
 public:
  CString() = default;
  CString(const char* text) : m_s(text ? text : "") {}
  CString(const char* text, int length)
      : m_s(text && length > 0 ? std::string(text, std::size_t(length)) : std::string()) {}
  CString(char ch, int repeat = 1) : m_s(repeat > 0 ? std::size_t(repeat) : 0, ch) {}
  CString(const std::string& text) : m_s(text) {}
  CString(std::string&& text) : m_s(std::move(text)) {}
  CString(std::string_view text) : m_s(text) {}
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char* text) {
    m_s = text ? text : "";
    return *this;
  }
  CString& operator=(char ch) {
    m_s.assign(1, ch);
    return *this;
  }
  CString& operator=(const std::string& text) {
    m_s = text;
    return *this;
  }

  // Reading.
  int GetLength() const { return int(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  const char* GetString() const { return m_s.c_str(); }
  operator LPCTSTR() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }
  std::string_view view() const { return m_s; }
  // Out-of-range indexes read as '\0' and writes to them are ignored.
  char GetAt(int index) const;
  void SetAt(int index, char ch);
  char operator[](int index) const { return GetAt(index); }

  // Comparing (byte order, like strcmp; NoCase folds ASCII letters).
  int Compare(const char* other) const;
  int CompareNoCase(const char* other) const;
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
  friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
  friend bool operator>(const CString& a, const CString& b) { return a.m_s > b.m_s; }
  friend bool operator<=(const CString& a, const CString& b) { return a.m_s <= b.m_s; }
  friend bool operator>=(const CString& a, const CString& b) { return a.m_s >= b.m_s; }

  // Joining.
  CString& operator+=(const CString& s) {
    m_s += s.m_s;
    return *this;
  }
  CString& operator+=(const char* s) {
    if (s) m_s += s;
    return *this;
  }
  CString& operator+=(char ch) {
    m_s += ch;
    return *this;
  }
  CString& operator+=(const std::string& s) {
    m_s += s;
    return *this;
  }
  void Append(const char* s) { *this += s; }
  void AppendChar(char ch) { m_s += ch; }
  friend CString operator+(CString a, const CString& b) { return a += b; }
  friend CString operator+(CString a, const char* b) { return a += b; }
  friend CString operator+(const char* a, const CString& b) { return CString(a) += b; }
  friend CString operator+(CString a, char b) { return a += b; }
  friend CString operator+(char a, const CString& b) { return CString(a) += b; }

  // Searching. A start outside the text finds nothing (-1).
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* chars) const;

  // Extracting; counts and positions out of range are clamped to the text.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* chars) const;
  CString SpanExcluding(const char* chars) const;
  // Next token after `start`, skipping leading delimiters. At the end answers "" and sets
  // start to -1.
  CString Tokenize(const char* delimiters, int& start) const;

  // Changing. Replace and Remove answer the number of replacements; Insert and Delete the
  // new length.
  int Replace(char oldCh, char newCh);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* chars);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* chars);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* chars);
  CString& MakeUpper();
  CString& MakeLower();
  // Reverses characters, keeping each UTF-8 sequence in its byte order.
  CString& MakeReverse();

  // printf rules; texts (CString, std::string) may be passed directly or as const char*.
  template <class... Args>
  void Format(const char* format, Args&&... args) {
    m_s = halvory::platform::FormatText(format ? format : "",
                                        halvory::platform::FormatArg(args)...);
  }
  template <class... Args>
  void AppendFormat(const char* format, Args&&... args) {
    m_s += halvory::platform::FormatText(format ? format : "",
                                         halvory::platform::FormatArg(args)...);
  }
  // Format with a format string from the current resource source; false, leaving the text
  // unchanged, when the string is missing.
  template <class... Args>
  bool Format(UINT formatId, Args&&... args) {
    CString format;
    if (!format.LoadString(formatId)) return false;
    Format(format.GetString(), std::forward<Args>(args)...);
    return true;
  }

  // Direct buffer access: GetBuffer gives at least minLength writable bytes; ReleaseBuffer
  // fixes the length (-1: up to the first '\0').
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // BSTR exchange (the caller frees what AllocSysString answers).
  BSTR AllocSysString() const;
  BSTR SetSysString(BSTR* target) const;

  // Reads string `id` of the current resource source. On failure the text is emptied and
  // false answered; the resource layer keeps the reason (halvory::platform::LastResourceError).
  bool LoadString(UINT id);

 private:
  std::string m_s;
};

inline const char* halvory::platform::FormatArg(const CString& s) { return s.GetString(); }

template <>
struct std::hash<CString> {
  std::size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
