// The file side of the report manager: the repository folder setting, the search for saved
// reports below a folder, copying and deleting report packages, and the repository index page
// "Index.html" that lists the packages of one folder.
//
// No walk here follows a symbolic link: a link found in a package is removed as a link when the
// package is deleted, never entered, and is neither copied nor written through.
#pragma once

#include <optional>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class CRepositoryMgr {
 public:
  CRepositoryMgr() = default;
  virtual ~CRepositoryMgr() = default;

  // 1 with the folder set when the value "ReportRepositoryPath" of the key (below
  // HKEY_CURRENT_USER) was read; 0 with the folder untouched otherwise.
  int ReadRepositoryPath(const CString& key, CString& folder);
  // Stores the folder, whatever its length; 1 with the folder set to the stored text.
  int WriteRepositoryPath(const CString& key, CString& folder);

  // Appends the index pages of the reports found below the folder, in discovery order.
  void FindReports(const CString& folder, std::vector<CString>& pages);
  // The index pages of the packages that are direct sub-folders of the folder.
  void ListPackages(const CString& folder, std::vector<CString>& pages);
  int FolderExists(const CString& path);
  int CopyFolder(const CString& source, const CString& destination);
  int CopyPackage(const CString& destination, const CString& page);
  int DeleteFolder(const CString& folder);
  void RemoveIndexPage(const CString& folder);
  int WriteIndexPage(const CString& folder);
  void GetDateTimeText(CString& date, CString& time);
  CString GetSystemErrorText(DWORD error);

  int m_nFoundCount = 0;
};

namespace halvory::reports {

// The folder without its trailing separators (a root stays).
CString WithoutTrailingSeparator(const CString& folder);
// Folder + "/" + name.
CString JoinPath(const CString& folder, const CString& name);
// String `id` of the current language file; empty when it is missing.
CString LoadText(UINT id);
// True when the path names a symbolic link (which the walks never follow).
bool IsSymbolicLink(const CString& path);

// The text as it may stand in the ISO-8859-1 index page: & < > " ' and every character
// beyond ISO-8859-1 as character references, the rest as Latin-1 bytes.
std::string IndexPageText(const CString& text);

// Tests fix the clock and the user name the index page shows; nothing restores the system's.
void SetIndexClockForTests(std::optional<SYSTEMTIME> time);
void SetIndexUserForTests(std::optional<CString> user);

}  // namespace halvory::reports
