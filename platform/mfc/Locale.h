// The user's language and locale texts: the default language id (its primary language picks
// the dialog font of some tools) and the locale's list separator. Both are settings of the
// system that tests set; ResetSystemSettings puts them back (English (United States), ",").
#pragma once

#include "platform/com/Dispatch.h"  // LCID, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT
#include "platform/mfc/UiTypes.h"

using LANGID = WORD;
using LCTYPE = DWORD;

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_CHINESE = 0x04;
constexpr WORD LANG_GERMAN = 0x07;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_FRENCH = 0x0C;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD LANG_KOREAN = 0x12;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return LANGID((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID lang) { return WORD(lang & 0x3FF); }
constexpr WORD SUBLANGID(LANGID lang) { return WORD(lang >> 10); }

constexpr LCTYPE LOCALE_SLIST = 0x0000000C;
constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;

LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
// The locale text of `type` (LOCALE_SLIST, LOCALE_SDECIMAL) for the user's or the system's
// locale: with size 0 the characters it needs (terminator included); else it is copied with
// its terminator and that count answered; 0 when it does not fit, for another locale or an
// unknown type.
int GetLocaleInfo(LCID locale, LCTYPE type, LPTSTR data, int size);

namespace halvory::platform {

void SetUserDefaultLangID(LANGID lang);
// The list separator of the locale (kept as given, up to 15 bytes; may be empty).
void SetListSeparator(const char* separator);

}  // namespace halvory::platform
