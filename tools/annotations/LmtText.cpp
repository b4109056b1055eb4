/*
 * Converts through the platform's UTF-8 functions; the length decodes the whole text, so "Ø10"
 * counts 3 characters, not 4 bytes.
 */
#include "tools/annotations/LmtText.h"

#include "platform/mfc/Utf8Chars.h"

std::u32string LmtChars(const std::string& text) { return halvory::platform::Utf8ToChars(text); }

std::u32string LmtChars(const CString& text) { return LmtChars(text.str()); }

CString LmtUtf8(const std::u32string& chars) { return CString(halvory::platform::CharsToUtf8(chars)); }

int LmtLength(const CString& text) { return int(LmtChars(text).size()); }
