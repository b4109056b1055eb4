/*
 * Implements a byte string over std::string with int indexes, where -1 stands for "not found".
 * Most out-of-range positions and counts are clamped or answered with an empty result, so
 * std::string's own range exceptions are not reached. Case and white space are handled for ASCII
 * only, and positions count bytes, not characters; MakeReverse alone regards multi-byte sequences.
 * GetBuffer and ReleaseBuffer work as a pair around direct writes to the storage.
 */
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "platform/lang/ResourceLibrary.h"

namespace halvory::platform {

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  char small[256];
  // The result is the full length without the terminator, even when the text was cut to fit.
  int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (needed < 0) {
    va_end(again);
    return out;
  }
  // The terminator needs a byte, so 255 characters fit here and 256 take the second pass.
  if (std::size_t(needed) < sizeof small) {
    out.assign(small, std::size_t(needed));
  } else {
    out.resize(std::size_t(needed));
    // The extra byte is the string's own terminator position, where vsnprintf writes only a zero.
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

}  // namespace halvory::platform

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// strchr also finds the terminator of the set, so a zero byte is ruled out first.
bool InSet(char c, const char* set) { return set && c != '\0' && std::strchr(set, c) != nullptr; }

}  // namespace

char CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return '\0';
  return m_s[std::size_t(index)];
}

void CString::SetAt(int index, char ch) {
  if (index < 0 || index >= GetLength()) return;
  m_s[std::size_t(index)] = ch;
}

// Null compares as the empty string, and comparison stops at the first zero byte.
int CString::Compare(const char* other) const { return std::strcmp(m_s.c_str(), other ? other : ""); }

// Both sides are folded to lower case and compared unsigned, so "Z" sorts after "_" (122 against
// 95) and bytes from 0x80 sort after ASCII.
int CString::CompareNoCase(const char* other) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(other ? other : "");
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(Lower(char(*a)));
    unsigned char cb = static_cast<unsigned char>(Lower(char(*b)));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  auto pos = m_s.find(ch, std::size_t(start));
  return pos == std::string::npos ? -1 : int(pos);
}

int CString::Find(const char* sub, int start) const {
  // Unlike the character search, start may equal the length: an empty sub is found there, so
  // searching "abc" for it from 3 gives 3.
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto pos = m_s.find(sub, std::size_t(start));
  return pos == std::string::npos ? -1 : int(pos);
}

int CString::ReverseFind(char ch) const {
  auto pos = m_s.rfind(ch);
  return pos == std::string::npos ? -1 : int(pos);
}

int CString::FindOneOf(const char* chars) const {
  if (!chars || !*chars) return -1;
  auto pos = m_s.find_first_of(chars);
  return pos == std::string::npos ? -1 : int(pos);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  int length = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // substr throws for a start past the end, so this case must leave first.
  if (first > length) return CString();
  // Written as a subtraction because first + count could overflow. Mid(3, 10) of "abcde" cuts
  // count to 2 and gives "de".
  if (count > length - first) count = length - first;
  return CString(m_s.substr(std::size_t(first), std::size_t(count)));
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(m_s.substr(0, std::size_t(std::min(count, GetLength()))));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  int n = std::min(count, GetLength());
  return CString(m_s.substr(std::size_t(GetLength() - n)));
}

CString CString::SpanIncluding(const char* chars) const {
  if (!chars || !*chars) return CString();
  auto pos = m_s.find_first_not_of(chars);
  // No character outside the set means that the whole string qualifies.
  return pos == std::string::npos ? *this : Left(int(pos));
}

CString CString::SpanExcluding(const char* chars) const {
  if (!chars || !*chars) return *this;
  auto pos = m_s.find_first_of(chars);
  return pos == std::string::npos ? *this : Left(int(pos));
}

// start is both input and output, and -1 ends the caller's loop. For ",a,,b" from 0, the first
// call gives "a" and start 3, the second gives "b" and start 6, and the third finds 6 past the end
// and sets -1. Runs of delimiters yield no empty tokens.
CString CString::Tokenize(const char* delimiters, int& start) const {
  int length = GetLength();
  if (start < 0 || start >= length) {
    start = -1;
    return CString();
  }
  if (!delimiters || !*delimiters) {
    // Without delimiters the rest is the one token; moving past it ends the loop the caller
    // runs instead of answering the same token forever.
    CString rest = Mid(start);
    start = length;
    return rest;
  }
  std::size_t from = m_s.find_first_not_of(delimiters, std::size_t(start));
  if (from == std::string::npos) {
    start = -1;
    return CString();
  }
  std::size_t until = m_s.find_first_of(delimiters, from);
  if (until == std::string::npos) until = m_s.size();
  start = int(until) + 1;
  return CString(m_s.substr(from, until - from));
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  // Nothing would change, but the count is the same as the loop below would return.
  if (oldCh == newCh) return int(std::count(m_s.begin(), m_s.end(), oldCh));
  for (char& c : m_s)
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  return count;
}

int CString::Replace(const char* oldText, const char* newText) {
  // An empty search text would match without moving pos forward, and the loop would never end.
  if (!oldText || !*oldText) return 0;
  std::string_view from(oldText);
  std::string_view to(newText ? newText : "");
  std::string out;
  int count = 0;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = m_s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out.append(to);
    // The search goes on behind the match in the old text, so inserted text is not searched again:
    // replacing "aa" by "a" in "aaa" gives "aa" and a count of 1.
    pos = hit + from.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(m_s, pos, std::string::npos);
  // m_s stays untouched until here, so both arguments may point into this string.
  m_s = std::move(out);
  return count;
}

int CString::Remove(char ch) {
  auto end = std::remove(m_s.begin(), m_s.end(), ch);
  // Counted before the erase, which invalidates end.
  int count = int(m_s.end() - end);
  m_s.erase(end, m_s.end());
  return count;
}

int CString::Insert(int index, char ch) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(std::size_t(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  index = std::clamp(index, 0, GetLength());
  if (text) m_s.insert(std::size_t(index), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  int length = GetLength();
  if (index < 0) index = 0;
  if (count > 0 && index < length) {
    // Limits count to what is left behind index; erasing 10 from index 3 of "abcde" removes 2.
    count = std::min(count, length - index);
    m_s.erase(std::size_t(index), std::size_t(count));
  }
  return GetLength();
}

// The right end goes first, so that the erase at the front has fewer bytes to shift.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
  std::size_t n = 0;
  while (n < m_s.size() && IsWhite(m_s[n])) ++n;
  m_s.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  std::size_t n = 0;
  while (n < m_s.size() && m_s[n] == ch) ++n;
  m_s.erase(0, n);
  return *this;
}

// A null set trims nothing, because InSet then answers false.
CString& CString::TrimLeft(const char* chars) {
  std::size_t n = 0;
  while (n < m_s.size() && InSet(m_s[n], chars)) ++n;
  m_s.erase(0, n);
  return *this;
}

CString& CString::TrimRight() {
  while (!m_s.empty() && IsWhite(m_s.back())) m_s.pop_back();
  return *this;
}

CString& CString::TrimRight(char ch) {
  while (!m_s.empty() && m_s.back() == ch) m_s.pop_back();
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  while (!m_s.empty() && InSet(m_s.back(), chars)) m_s.pop_back();
  return *this;
}

CString& CString::MakeUpper() {
  for (char& c : m_s) c = Upper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = Lower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  // Each multi-byte sequence is now lead-last: put its bytes back in order.
  std::size_t i = 0;
  // "aé" is 61 C3 A9 and arrives here as A9 C3 61. The continuation byte A9 is followed by its
  // lead C3, so the two are swapped back, giving C3 A9 61.
  while (i < m_s.size()) {
    std::size_t j = i;
    while (j < m_s.size() && (static_cast<unsigned char>(m_s[j]) & 0xC0) == 0x80) ++j;
    if (j > i && j < m_s.size() && (static_cast<unsigned char>(m_s[j]) & 0xC0) == 0xC0) {
      std::reverse(m_s.begin() + std::ptrdiff_t(i), m_s.begin() + std::ptrdiff_t(j) + 1);
      i = j + 1;
    } else {
      // Continuation bytes without a lead stay as they are; i still moves on, so the loop ends.
      i = (j > i) ? j : i + 1;
    }
  }
  return *this;
}

char* CString::GetBuffer(int minLength) {
  // This lengthens the string itself with zero bytes, so ReleaseBuffer must follow to cut it back
  // to the text written. The pointer holds only until the string next changes.
  if (minLength > GetLength()) m_s.resize(std::size_t(minLength));
  return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
  m_s.resize(std::size_t(std::max(length, 0)));
  return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // With a negative length the text ends at its first zero byte; a length beyond the current
    // size is ignored.
    m_s.resize(std::strlen(m_s.c_str()));
  } else if (std::size_t(newLength) <= m_s.size()) {
    m_s.resize(std::size_t(newLength));
  }
}

BSTR CString::AllocSysString() const { return SysAllocStringFrom(m_s); }

BSTR CString::SetSysString(BSTR* target) const {
  if (!target) return nullptr;
  BSTR fresh = SysAllocStringFrom(m_s);
  // The new string is made before the old one is freed. The returned pointer is the one stored in
  // target, so it must be freed only once.
  SysFreeString(*target);
  *target = fresh;
  return fresh;
}

bool CString::LoadString(UINT id) {
  std::string text;
  if (!halvory::platform::LoadResourceString(AfxGetResourceHandle(), id, text)) {
    // A failed load empties the string, so the previous text does not survive.
    m_s.clear();
    return false;
  }
  m_s = std::move(text);
  return true;
}
