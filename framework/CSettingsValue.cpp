/*
 * Each value kind turns its member into registry bytes and back: whole numbers and colours as
 * REG_DWORD, doubles as raw bytes in REG_BINARY, strings as REG_SZ, points and rectangles as
 * decimal numbers in a REG_SZ text. Reading fetches the raw bytes, checks type and form, and
 * assigns the member only after all checks passed, so a failed Read leaves the earlier value. The
 * key passed in supplies a registry handle that is opened and closed again for each access. Read
 * and Write answer 1 for success and 0 for failure.
 */
#include "framework/CSettingsValue.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/CSettingsKey.h"

namespace {

// For messages only; types not listed here are all shown as REG_NONE.
const char* TypeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "REG_NONE";
  }
}

// A stored value that is there but cannot be this kind's is worth a line: the user's
// setting is silently replaced by the default otherwise.
void ReportBadValue(CSettingsKey* key, const CString& name, DWORD type, size_t size, const char* expected) {
  std::fprintf(stderr,
               "Halvory settings: value \"%s\" under \"%s\" is %s of %zu bytes, expected %s; the "
               "default is kept.\n",
               name.GetString(), key->GetPath().GetString(), TypeName(type), size, expected);
}

int WriteRaw(CSettingsKey* key, const CString& name, DWORD type, const void* data, DWORD size) {
  // OpenKey hands over a handle that the caller must close, so it is closed before the result is
  // looked at.
  HKEY h = key->OpenKey();
  if (!h) return 0;
  const LSTATUS rc = RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

// Size first, then the data. False when the key cannot be had or the value does not exist.
bool QueryRaw(CSettingsKey* key, const CString& name, DWORD& type, std::vector<BYTE>& data) {
  HKEY h = key->OpenKey();
  if (!h) return false;
  DWORD size = 0;
  // With no buffer given, the call only reports the type and the size in bytes.
  LSTATUS rc = RegQueryValueExW(h, name, nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    data.assign(size, 0);
    rc = RegQueryValueExW(h, name, nullptr, &type, data.data(), &size);
    // The second call sets `size` to the bytes really copied, which may be fewer if the value
    // shrank in between. If it grew, the call fails and the value counts as unreadable.
    if (rc == ERROR_SUCCESS) data.resize(size);
  }
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

// Reads a value stored with exactly the given type and size into out.
int ReadFixed(CSettingsKey* key, const CString& name, DWORD wantType, void* out, size_t wantSize,
              const char* expected) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  // A missing value is normal, for instance on a first start, and therefore gives no message.
  if (!QueryRaw(key, name, type, data)) return 0;
  // The size check also protects the copy below, which writes wantSize bytes into the caller's
  // variable.
  if (type != wantType || data.size() != wantSize) {
    ReportBadValue(key, name, type, data.size(), expected);
    return 0;
  }
  std::memcpy(out, data.data(), wantSize);
  return 1;
}

// The stored text up to its first zero; false when the value is missing or not a text.
bool ReadText(CSettingsKey* key, const CString& name, std::string& text) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!QueryRaw(key, name, type, data)) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    ReportBadValue(key, name, type, data.size(), "REG_SZ");
    return false;
  }
  const char* chars = reinterpret_cast<const char*>(data.data());
  // Registry text need not end in a zero, so the search stops at the stored size. The bytes "ab",
  // zero, "c" give "ab"; an empty value gives an empty text.
  text.assign(chars, strnlen(chars, data.size()));
  return true;
}

// Exactly `count` whole numbers of 32 bits, separated and surrounded by blanks.
bool ScanLongs(const std::string& text, LONG* out, int count) {
  const char* p = text.c_str();
  // Room for four numbers, so `count` must not exceed 4. Results are collected here first and
  // `out` is not touched on failure.
  LONG values[4] = {};
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // end == p means no digits were found, as for the second number of "10". Where long has 64
    // bits, 3000000000 passes strtol and is refused by the comparison; where it has 32, ERANGE
    // refuses it.
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    values[i] = static_cast<LONG>(v);
    // The next round starts right behind the number; strtol skips the blanks before the next one
    // itself. "10 20" thus gives 10, then 20.
    p = end;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Anything left over makes the text invalid: "10 20 30" is refused when two numbers are wanted.
  if (*p != '\0') return false;
  for (int i = 0; i < count; ++i) out[i] = values[i];
  return true;
}

int WriteText(CSettingsKey* key, const CString& name, const std::string& text) {
  // The stored size includes the closing zero: "abc" is written as 4 bytes.
  return WriteRaw(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

}  // namespace

IMPLEMENT_SERIAL(CSettingsValue, CObject, kSettingsSchema)

int CIntValue::Write(CSettingsKey* key) {
  const std::int32_t v = m_nValue;
  return WriteRaw(key, m_strName, REG_DWORD, &v, sizeof v);
}

int CIntValue::Read(CSettingsKey* key) {
  std::int32_t v = 0;
  if (!ReadFixed(key, m_strName, REG_DWORD, &v, sizeof v, "REG_DWORD of 4 bytes")) return 0;
  m_nValue = v;
  return 1;
}

int CColorValue::Write(CSettingsKey* key) {
  const std::uint32_t v = m_crValue;
  return WriteRaw(key, m_strName, REG_DWORD, &v, sizeof v);
}

int CColorValue::Read(CSettingsKey* key) {
  std::uint32_t v = 0;
  if (!ReadFixed(key, m_strName, REG_DWORD, &v, sizeof v, "REG_DWORD of 4 bytes")) return 0;
  m_crValue = v;
  return 1;
}

int CShortValue::Write(CSettingsKey* key) {
  // Widened to the 4 bytes of a REG_DWORD with its sign kept, so -5 is read back as -5.
  const std::int32_t v = m_sValue;
  return WriteRaw(key, m_strName, REG_DWORD, &v, sizeof v);
}

int CShortValue::Read(CSettingsKey* key) {
  std::int32_t v = 0;
  if (!ReadFixed(key, m_strName, REG_DWORD, &v, sizeof v, "REG_DWORD of 4 bytes")) return 0;
  // Cutting a wider number to 16 bits would make up a value nobody stored.
  if (v < SHRT_MIN || v > SHRT_MAX) {
    ReportBadValue(key, m_strName, REG_DWORD, sizeof v, "a number within 16 bits");
    return 0;
  }
  // The range check makes this cast exact; without it a stored 70000 would turn into 4464.
  m_sValue = static_cast<short>(v);
  return 1;
}

int CDoubleValue::Write(CSettingsKey* key) {
  // The bytes are stored as they lie in memory, so the value comes back exactly, with no rounding
  // through text.
  return WriteRaw(key, m_strName, REG_BINARY, &m_dValue, sizeof m_dValue);
}

int CDoubleValue::Read(CSettingsKey* key) {
  double v = 0.0;
  if (!ReadFixed(key, m_strName, REG_BINARY, &v, sizeof v, "REG_BINARY of 8 bytes")) return 0;
  m_dValue = v;
  return 1;
}

int CStringValue::Write(CSettingsKey* key) { return WriteText(key, m_strName, m_strValue.str()); }

int CStringValue::Read(CSettingsKey* key) {
  std::string text;
  if (!ReadText(key, m_strName, text)) return 0;
  m_strValue = CString(std::move(text));
  return 1;
}

int CPointValue::Write(CSettingsKey* key) {
  char text[100];
  // x comes first, then y, and Read relies on that order: the point (10, -3) is stored as "10 -3".
  std::snprintf(text, sizeof text, "%ld %ld", static_cast<long>(m_ptValue.x), static_cast<long>(m_ptValue.y));
  return WriteText(key, m_strName, text);
}

int CPointValue::Read(CSettingsKey* key) {
  std::string text;
  if (!ReadText(key, m_strName, text)) return 0;
  LONG v[2];
  if (!ScanLongs(text, v, 2)) {
    // ReadText dropped the closing zero, so 1 is added to report the size including it.
    ReportBadValue(key, m_strName, REG_SZ, text.size() + 1, "a text of two numbers");
    return 0;
  }
  m_ptValue.x = v[0];
  m_ptValue.y = v[1];
  return 1;
}

int CRectValue::Write(CSettingsKey* key) {
  char text[200];
  // The order left, top, right, bottom has to match the assignments in Read. These are edges, not
  // a width and height.
  std::snprintf(text, sizeof text, "%ld %ld %ld %ld", static_cast<long>(m_rcValue.left),
                static_cast<long>(m_rcValue.top), static_cast<long>(m_rcValue.right),
                static_cast<long>(m_rcValue.bottom));
  return WriteText(key, m_strName, text);
}

int CRectValue::Read(CSettingsKey* key) {
  std::string text;
  if (!ReadText(key, m_strName, text)) return 0;
  LONG v[4];
  if (!ScanLongs(text, v, 4)) {
    ReportBadValue(key, m_strName, REG_SZ, text.size() + 1, "a text of four numbers");
    return 0;
  }
  m_rcValue.left = v[0];
  m_rcValue.top = v[1];
  m_rcValue.right = v[2];
  m_rcValue.bottom = v[3];
  return 1;
}
