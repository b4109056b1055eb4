// Texts as the annotation tool counts them: by characters, where the host's texts are UTF-8.
// The search, the note splice and the text box all use these positions, so that a match of
// "Ø10" or "Maß" is one unit whatever its bytes. A byte that is no part of a valid UTF-8
// sequence becomes a character of its own (U+DC80 + byte) and is written back unchanged.
#pragma once

#include <string>

#include "platform/mfc/CString.h"

std::u32string LmtChars(const CString& text);
std::u32string LmtChars(const std::string& text);
CString LmtUtf8(const std::u32string& chars);
// The number of characters of a UTF-8 text.
int LmtLength(const CString& text);
