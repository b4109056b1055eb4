// Windows-form path texts ("lang\english\x") and native paths.
//
// The suite builds many paths by joining texts with backslashes. Every call of platform/win
// that takes a path accepts either form: backslashes are read as folder separators (no file
// of this project has a backslash in its name). Code that hands a path to anything else
// converts it with NativePath first.
#pragma once

#include <string>
#include <string_view>

namespace halvory::platform {

// The path with every backslash turned into a slash; nothing else changes.
std::string NativePath(std::string_view path);

// The path with every slash turned into a backslash, for stored texts whose form is fixed.
std::string WindowsPath(std::string_view path);

// True when c separates folders in either form.
constexpr bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace halvory::platform
