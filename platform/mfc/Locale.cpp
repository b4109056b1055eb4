/*
 * Answers language and locale queries from two named settings held outside this code and read
 * afresh on each query. The setters write the same setting names that the getters read, so a
 * change shows in the next call. When a setting is absent, the getters fall back to the defaults
 * defined here.
 */
#include "platform/mfc/Locale.h"

#include <cstring>
#include <string>

#include "platform/mfc/UiState.h"

namespace {

constexpr const char* kLangSetting = "locale.langid";
constexpr const char* kListSeparatorSetting = "locale.slist";
constexpr LANGID kDefaultLang = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
constexpr std::size_t kMaxSeparator = 15;

std::string ListSeparator() {
  char buffer[kMaxSeparator + 1] = {};
  const std::size_t size = halvory_ui_setting(kListSeparatorSetting, buffer, kMaxSeparator);
  // A stored block of size 0 is no setting; an empty separator is stored as one NUL.
  if (size == 0) return ",";
  return std::string(buffer, strnlen(buffer, size));
}

}  // namespace

LANGID GetUserDefaultLangID() {
  // Preset, so that the default stands when nothing is stored: MAKELANGID(0x09, 0x01) gives
  // 0x0409.
  LANGID lang = kDefaultLang;
  halvory_ui_setting(kLangSetting, &lang, sizeof(lang));
  return lang;
}

LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }

int GetLocaleInfo(LCID locale, LCTYPE type, LPTSTR data, int size) {
  if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT) return 0;
  std::string text;
  if (type == LOCALE_SLIST) text = ListSeparator();
  else if (type == LOCALE_SDECIMAL) text = ".";
  else return 0;
  // With "," this is 2: size 0 answers 2, size 1 fails with 0, and size 2 copies the comma and its
  // NUL.
  const int needed = int(text.size()) + 1;
  if (size == 0) return needed;
  if (!data || size < needed) return 0;
  std::memcpy(data, text.c_str(), std::size_t(needed));
  return needed;
}

namespace halvory::platform {

void SetUserDefaultLangID(LANGID lang) { halvory_ui_set_setting(kLangSetting, &lang, sizeof(lang)); }

void SetListSeparator(const char* separator) {
  std::string text = separator ? separator : "";
  if (text.size() > kMaxSeparator) text.resize(kMaxSeparator);
  text.push_back('\0');
  halvory_ui_set_setting(kListSeparatorSetting, text.data(), text.size());
}

}  // namespace halvory::platform
