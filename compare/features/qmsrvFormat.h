// Filling the tool's format texts. The texts come from the language resource library, so they
// are never handed to printf: each conversion is filled only by an argument of its own kind.
#pragma once

#include <initializer_list>
#include <variant>

#include "platform/mfc/CString.h"

using qmsrvFormatArg = std::variant<long, CString>;

// The conversions of `format` in order take the arguments in order: %s (with flags and width)
// a text, %d, %i, %u (with flags, width and a length letter) a number. "%%" gives "%". A
// conversion whose argument is missing or of the other kind, and every other conversion, is
// printed as written.
CString qmsrvFormatText(const CString& format, std::initializer_list<qmsrvFormatArg> args);

// The class library's one-argument message formatting: every "%1" becomes `text`.
CString qmsrvFormatString1(const CString& format, const CString& text);

// At most `count` characters of `text`, never cutting a character's byte sequence.
CString qmsrvLeftCharacters(const CString& text, int count);
