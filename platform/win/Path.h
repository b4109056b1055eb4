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

// The C runtime's path splitter: drive ("C:"), folder with its separators ("\a\b\"), file
// title and extension with its dot; either separator counts. Each output (may be null) is
// assumed to hold _MAX_DRIVE, _MAX_DIR, _MAX_FNAME or _MAX_EXT characters and is cut to fit,
// never overrun.
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
inline void _wsplitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  _splitpath(path, drive, dir, fname, ext);
}
