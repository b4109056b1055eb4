// Text helpers of the report pages: escaping outside texts for HTML, and the UTF-16
// little-endian form the pages are stored in.
#pragma once

#include <string>
#include <string_view>

#include "platform/mfc/CString.h"

namespace halvory::ui {

// The text with & < > " ' written as character references, so that a name or value from a
// model or a user can neither end the attribute or tag it stands in nor add markup.
CString HtmlEscape(std::string_view text);

// The text as one piece of a URL (a file name or a fragment): every byte but letters, digits
// and - . _ ~ is written as %XX, so "#", "%", "?", blanks and quotes neither cut the URL nor end
// the attribute it stands in. Browsers decode it back to the same bytes.
CString UrlEncode(std::string_view text);

// UTF-16 little-endian bytes of a UTF-8 text, without byte-order mark or terminating zero.
// A byte that is not part of a valid UTF-8 sequence becomes U+FFFD.
std::string ToUtf16LE(std::string_view utf8);

// UTF-8 text of UTF-16 little-endian bytes (no byte-order mark expected; an odd last byte is
// dropped). An unpaired surrogate becomes U+FFFD.
std::string FromUtf16LE(std::string_view bytes);

// The text with the character references HtmlEscape writes, and every other numeric one
// (&#NNN; &#xHH;) and &apos;, turned back into their characters. Anything else, an unknown
// name or a reference to no valid character, stays as it is.
CString HtmlUnescape(std::string_view text);

// Byte length of the character that starts at `at` (a stray or invalid byte counts as one
// character of its own), for code that must compare whole characters.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace halvory::ui
