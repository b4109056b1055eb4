// The loaded list's rules and the module file test, apart from the process-wide list.

#include <filesystem>

#include "loader/qmoslToolModules.h"
#include "platform/win/Files.h"
#include "platform/win/Module.h"

namespace {

CString IndexText(unsigned index) {
  CString s;
  s.Format("%u", index);
  return s;
}

}  // namespace

namespace halvory::loader {

// Compares whole parts between commas as text. "3,11," splits into "3", "11" and an empty last
// part, so index 1 is not found; the empty part cannot match, because an index has at least one
// digit.
bool ListHasEntry(const CString& list, unsigned index) {
  CString wanted = IndexText(index);
  int start = 0;
  const std::string& s = list.str();
  while (start <= int(s.size())) {
    size_t comma = s.find(',', size_t(start));
    std::string part = s.substr(size_t(start), comma == std::string::npos ? std::string::npos : comma - size_t(start));
    if (part == wanted.str()) return true;
    if (comma == std::string::npos) break;
    start = int(comma) + 1;
  }
  return false;
}

// Takes out one occurrence: index 3 in "3,11,3," leaves "11,3,". The comma belongs to the searched
// text, so "1," does not match the start of "11,", and an entry must be written with its comma to
// be removable.
CString ListWithoutFirstEntry(const CString& list, unsigned index) {
  std::string entry = IndexText(index).str() + ",";
  const std::string& s = list.str();
  // Entries start at the beginning or right after a comma.
  for (size_t pos = 0; pos < s.size();) {
    if (s.compare(pos, entry.size(), entry) == 0) return CString(s.substr(0, pos) + s.substr(pos + entry.size()));
    size_t comma = s.find(',', pos);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return list;
}

bool ModuleFileExists(const CString& modulePath) {
  const std::string file = platform::SharedLibraryName(modulePath.str());
  const DWORD attributes = GetFileAttributes(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HMODULE LoadedModuleFile(const CString& modulePath) {
  if (!ModuleFileExists(modulePath)) return nullptr;
  HMODULE module = GetModuleHandle(modulePath);
  if (!module) return nullptr;
  // Compares the files themselves, so two spellings of one path still match. The error-code form
  // does not throw, and a failed comparison counts as a different file. GetModuleHandle adds no
  // reference, so the returned handle is borrowed.
  std::error_code ec;
  bool same = std::filesystem::equivalent(platform::ModuleFileName(module),
                                          platform::SharedLibraryName(modulePath.str()), ec);
  return same && !ec ? module : nullptr;
}

}  // namespace halvory::loader
