/*
 * Creates files under names not yet taken and remembers their normalized paths in one process-wide
 * set, so that deletion reaches only files recorded here. Both creating functions hand a new file
 * to Record before they give out its path, and DeleteOwnTempFile goes through IsOwnTempFile first.
 */
#include "framework/TempFiles.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "framework/CPathSplitter.h"
#include "platform/win/Files.h"

namespace halvory::framework {

namespace {

namespace fs = std::filesystem;

// After this many taken names a file is given up rather than searched for forever.
constexpr int kMaxNames = 100000;

std::set<std::string>& FilesMade() {
  static std::set<std::string> files;
  return files;
}

// Works on the text alone, without touching the disk: "a/x/../b" and "a/b" give the same key.
std::string NormalPath(const CString& path) { return fs::path(path.str()).lexically_normal().string(); }

bool InTempFolder(const std::string& file) {
  const CString folder = CPathSplitter(CString(file)).GetFolder();
  return CString(NormalPath(folder)).CompareNoCase(NormalPath(GetTempFolder()).c_str()) == 0;
}

void Record(const CString& path) {
  halvory::platform::RestrictToOwner(path);
  FilesMade().insert(NormalPath(path));
}

}  // namespace

// Dots go too, so pass a stem without its extension: "a.b:c" becomes "abc".
void StripNameCharacters(CString& text) {
  static const char kForbidden[] = "\\/[]:|<>+;=.?\"";
  for (const char* c = kForbidden; *c; ++c) text.Remove(*c);
}

bool CopyUnderFreeName(const CString& source, const CString& stem, const CString& extension,
                       const std::function<bool(const CString&)>& inUse, CString& copy) {
  // With stem "a" and extension ".txt" the tries run a.txt, a_1.txt, a_2.txt.
  CString candidate = stem + extension;
  for (int counter = 1; counter <= kMaxNames; ++counter) {
    if (!(inUse && inUse(candidate)) && !PathFileExists(candidate)) {
      // TRUE refuses to overwrite, so a file that appeared since the check above costs only this
      // name; other errors end the search.
      if (CopyFile(source, candidate, TRUE)) {
        Record(candidate);
        copy = candidate;
        return true;
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    CString numbered;
    numbered.Format("_%d", counter);
    candidate = stem + numbered + extension;
  }
  return false;
}

CString CreateTempFileWithPrefix(const CString& prefix, const CString& extension) {
  for (int attempt = 0; attempt < kMaxNames; ++attempt) {
    char* name = _tempnam(nullptr, prefix);
    if (!name) return CString();
    const CString candidate = CString(name) + extension;
    std::free(name);
    // _tempnam judged the name without the extension; CREATE_NEW settles whether the full name is
    // free and claims it in one step.
    const HANDLE file = CreateFile(candidate, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      Record(candidate);
      return candidate;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS &&
        GetLastError() != ERROR_CANT_ACCESS_FILE)
      return CString();
  }
  return CString();
}

bool IsOwnTempFile(const CString& path) {
  if (path.IsEmpty()) return false;
  const std::string file = NormalPath(path);
  return InTempFolder(file) && FilesMade().count(file) != 0;
}

bool DeleteOwnTempFile(const CString& path) {
  if (!IsOwnTempFile(path)) return false;
  const std::string file = NormalPath(path);
  // Forgotten before the delete: if that fails, a second call answers false without trying again.
  FilesMade().erase(file);
  return DeleteFile(file.c_str()) != FALSE;
}

}  // namespace halvory::framework
