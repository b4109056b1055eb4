/*
 * Converts paths between slash and backslash form and splits a path into its four classic parts.
 * The splitter works on views into the input, and only the last step copies, cut to each output's
 * size.
 */
#include "platform/win/Path.h"

#include <algorithm>
#include <cstring>

namespace halvory::platform {

std::string NativePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string WindowsPath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

}  // namespace halvory::platform

namespace {

// Capacity counts the terminator and must be at least 1, since capacity - 1 would wrap at 0.
void CopyCut(std::string_view part, char* out, std::size_t capacity) {
  if (!out) return;
  std::size_t n = std::min(part.size(), capacity - 1);
  if (n) std::memcpy(out, part.data(), n);
  out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  std::string_view p = path ? path : "";
  std::string_view d;
  if (p.size() >= 2 && p[1] == ':') {
    d = p.substr(0, 2);
    p.remove_prefix(2);
  }
  auto sep = p.find_last_of("\\/");
  std::string_view folder = sep == std::string_view::npos ? std::string_view() : p.substr(0, sep + 1);
  std::string_view name = sep == std::string_view::npos ? p : p.substr(sep + 1);
  // The dot is looked for only after the last separator, so "a.b\c" has no extension, while
  // "x.tar.gz" gives "x.tar" and ".gz".
  auto dot = name.find_last_of('.');
  std::string_view title = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  CopyCut(d, drive, _MAX_DRIVE);
  CopyCut(folder, dir, _MAX_DIR);
  CopyCut(title, fname, _MAX_FNAME);
  CopyCut(extension, ext, _MAX_EXT);
}
