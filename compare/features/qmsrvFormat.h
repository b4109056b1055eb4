// Filling the tool's format texts. The texts come from the language resource library, so they
// are never handed to printf: each conversion is filled only by an argument of its own kind.
#pragma once

#include "featuremodel/qmsrvServices.h"  // qmsrvFormatText
#include "platform/mfc/CString.h"

// The class library's one-argument message formatting: every "%1" becomes `text`.
CString qmsrvFormatString1(const CString& format, const CString& text);

// At most `count` characters of `text`, never cutting a character's byte sequence.
CString qmsrvLeftCharacters(const CString& text, int count);
