/*
 * Walks folder trees recursively to delete them, find a file by name or list what they hold. Each
 * walk joins paths with a forward slash and descends only where IsRealFolder accepts an entry's
 * attributes.
 */
#include "loader/qmoslFolders.h"

#include <string>

#include "platform/win/Files.h"

namespace {

using halvory::platform::IsRealFolder;
using halvory::platform::IsRealFile;

}  // namespace

void DeleteFolderTree(const CString& folder) {
  if (folder.IsEmpty()) return;
  const std::string root = folder.str();
  if (!IsRealFolder(GetFileAttributes(root.c_str()))) return;
  for (const WIN32_FIND_DATA& e : halvory::platform::FolderEntries(root)) {
    const std::string path = root + "/" + e.cFileName;
    if (IsRealFolder(e.dwFileAttributes))
      DeleteFolderTree(CString(path));
    else
      DeleteFile(path.c_str());  // a file, or a link (the link itself, never its target)
  }
  // Has to come last, since RemoveDirectory takes only an empty folder. One entry that could not
  // be deleted keeps this folder and those above it.
  RemoveDirectory(root.c_str());
}

CString FindFileInFolderTree(const CString& folder, const CString& name) {
  const std::string root = folder.str();
  if (!IsRealFolder(GetFileAttributes(root.c_str()))) return CString();
  const std::string direct = root + "/" + name.str();
  // A direct hit wins over deeper ones; after that the sub-folders are searched depth first, in
  // listing order.
  if (IsRealFile(GetFileAttributes(direct.c_str()))) return CString(direct);
  for (const WIN32_FIND_DATA& e : halvory::platform::FolderEntries(root))
    if (IsRealFolder(e.dwFileAttributes)) {
      CString found = FindFileInFolderTree(CString(root + "/" + e.cFileName), name);
      if (!found.IsEmpty()) return found;
    }
  return CString();
}

bool FolderHasReportIndex(const CString& folder) {
  return !FindFileInFolderTree(folder, CString("qmReportIndex.htm")).IsEmpty();
}

void CollectFolderTree(const CString& folder, std::vector<CString>& files, std::vector<CString>& folders) {
  // The root itself is not checked here. A folder "a" holding "b" gives "a", "a/b", so removing
  // them means going through the list from its end.
  const std::string root = folder.str();
  for (const WIN32_FIND_DATA& e : halvory::platform::FolderEntries(root)) {
    CString path(root + "/" + e.cFileName);
    if (IsRealFolder(e.dwFileAttributes)) {
      folders.push_back(path);
      CollectFolderTree(path, files, folders);
    } else {
      files.push_back(path);
    }
  }
}
