#include "loader/qmoslFolders.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool IsRealFolder(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

// The entries of a folder in name order (a stable order for the walks), without following
// the folder itself when it is a link.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
  std::vector<fs::directory_entry> out;
  if (!IsRealFolder(folder)) return out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
  return out;
}

fs::path Native(const CString& p) { return fs::path(p.str()); }

}  // namespace

void DeleteFolderTree(const CString& folder) {
  if (folder.IsEmpty()) return;
  fs::path root = Native(folder);
  if (!IsRealFolder(root)) return;
  std::error_code ec;
  for (const auto& e : Entries(root)) {
    if (IsRealFolder(e.path()))
      DeleteFolderTree(CString(e.path().string()));
    else
      fs::remove(e.path(), ec);  // a file, or a link (the link itself, never its target)
  }
  fs::remove(root, ec);
}

CString FindFileInFolderTree(const CString& folder, const CString& name) {
  fs::path root = Native(folder);
  if (!IsRealFolder(root)) return CString();
  std::error_code ec;
  fs::path direct = root / name.str();
  if (fs::symlink_status(direct, ec).type() == fs::file_type::regular) return CString(direct.string());
  for (const auto& e : Entries(root))
    if (IsRealFolder(e.path())) {
      CString found = FindFileInFolderTree(CString(e.path().string()), name);
      if (!found.IsEmpty()) return found;
    }
  return CString();
}

bool FolderHasReportIndex(const CString& folder) {
  return !FindFileInFolderTree(folder, CString("qmReportIndex.htm")).IsEmpty();
}

void CollectFolderTree(const CString& folder, std::vector<CString>& files, std::vector<CString>& folders) {
  for (const auto& e : Entries(Native(folder))) {
    CString path(e.path().string());
    if (IsRealFolder(e.path())) {
      folders.push_back(path);
      CollectFolderTree(path, files, folders);
    } else {
      files.push_back(path);
    }
  }
}
