/*
 * Finds, copies and deletes report packages on disk, writes the index page of a repository folder
 * and keeps the repository path in the registry. The folder operations walk through
 * VisibleEntries, which marks links so that no walk follows one. Searching, copying and deleting
 * recurse, while ListPackages looks just one level down for the index page. WriteIndexPage appends
 * to its file, so RemoveIndexPage has to run before it. Results are 1 for success and 0 for
 * failure.
 */
#include "reports/CRepositoryMgr.h"

#include <filesystem>
#include <string>

#include "platform/mfc/UserAgent.h"
#include "platform/win/FileWrites.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "reports/PellumoResource.h"
#include "reports/ReportPage.h"
#include "ui/HtmlText.h"

using halvory::reports::IsSymbolicLink;
using halvory::reports::JoinPath;
using halvory::reports::LoadText;
using halvory::reports::WithoutTrailingSeparator;

namespace halvory::reports {

namespace {

// Empty means the real clock; a set value makes the index page's date and time reproducible.
// IndexUser works the same way for the user name.
std::optional<SYSTEMTIME>& IndexClock() {
  static std::optional<SYSTEMTIME> clock;
  return clock;
}

std::optional<CString>& IndexUser() {
  static std::optional<CString> user;
  return user;
}

}  // namespace

void SetIndexClockForTests(std::optional<SYSTEMTIME> time) { IndexClock() = time; }
void SetIndexUserForTests(std::optional<CString> user) { IndexUser() = std::move(user); }

// Removes all separators at the end but keeps at least one character, so "/a//" becomes "/a" and
// the root "/" stays itself.
CString WithoutTrailingSeparator(const CString& folder) {
  std::string s = folder.str();
  while (s.size() > 1 && halvory::platform::IsPathSeparator(s.back())) s.pop_back();
  return CString(std::move(s));
}

CString JoinPath(const CString& folder, const CString& name) {
  CString base = WithoutTrailingSeparator(folder);
  // The root already ends in a separator: "/" and "x" give "/x", not "//x".
  if (base.GetLength() == 1 && halvory::platform::IsPathSeparator(base[0])) return base + name;
  return base + "/" + name;
}

// The error code overload does not throw; a path that is missing or cannot be examined gives
// false.
bool IsSymbolicLink(const CString& path) {
  std::error_code ec;
  return std::filesystem::is_symlink(halvory::platform::NativePath(path.view()), ec);
}

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

std::string IndexPageText(const CString& text) {
  // The report pages' escaping, then the page's character set: a character beyond ISO-8859-1
  // as a numeric reference (the escaping adds only ASCII, which passes as it is).
  const CString escaped = halvory::ui::HtmlEscape(text.view());
  const std::string_view s = escaped.view();
  std::string out;
  out.reserve(s.size());
  // Decodes one UTF-8 sequence per pass. The euro sign, E2 82 AC, has length 3: the mask 0x7F >> 3
  // leaves 2 of the first byte, and six bits from each following byte make 0x20AC, written as
  // "&#8364;". An "é", C3 A9, gives 0xE9 and is written as that single byte.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = halvory::ui::Utf8SequenceLength(s, i);
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = 0xFFFD;
    if (length == 1) {
      // A single byte of 0x80 or more is no character of its own in UTF-8 and appears as the
      // replacement character, "&#65533;".
      cp = b0 < 0x80 ? b0 : 0xFFFD;
    } else {
      cp = b0 & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += length;
    if (cp <= 0xFF)
      out += static_cast<char>(cp);
    else
      out += "&#" + std::to_string(cp) + ";";
  }
  return out;
}

}  // namespace halvory::reports

namespace {

constexpr const char* kRepositoryValue = "ReportRepositoryPath";
constexpr const char* kIndexFile = "Index.html";

// What a folder walk looks at: entries that are neither hidden, system nor the dot entries.
struct FolderEntry {
  CString name;
  CString path;
  bool folder = false;
  bool link = false;
};

// Collects the entries completely before returning, so callers may delete or create files while
// going through them, and no search handle stays open during recursion. A folder that cannot be
// read gives the same empty result as an empty one.
std::vector<FolderEntry> VisibleEntries(const CString& folder) {
  std::vector<FolderEntry> entries;
  const CString base = WithoutTrailingSeparator(folder);
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile(JoinPath(base, "*.*"), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const CString name(data.cFileName);
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    FolderEntry entry{name, JoinPath(base, name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, false};
    entry.link = IsSymbolicLink(entry.path);
    entries.push_back(std::move(entry));
  } while (FindNextFile(find, &data));
  FindClose(find);
  return entries;
}

// Makes `target` a link with the text of the link `source` when that text names a sibling
// (one plain name); other links are left out. False when the link could not be made.
bool CopySiblingLink(const CString& source, const CString& target) {
  namespace fs = std::filesystem;
  // A link that cannot be read or does not name a sibling returns true: leaving it out is intended
  // and must not make the whole copy count as failed.
  std::error_code ec;
  const fs::path to = fs::read_symlink(halvory::platform::NativePath(source.view()), ec);
  if (ec) return true;
  const std::string name = to.string();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return true;
  const fs::path link = halvory::platform::NativePath(target.view());
  const fs::file_status there = fs::symlink_status(link, ec);
  // A link already there with the same text is kept, and one with another text is replaced. A real
  // file or folder of that name is never replaced by a link, and the copy reports failure.
  if (fs::is_symlink(there)) {
    if (fs::read_symlink(link, ec) == to) return true;
    if (!DeleteFile(target)) return false;
  } else if (fs::exists(there)) {
    return false;
  }
  return CreateSymbolicLink(target, name.c_str(), 0) != FALSE;
}

void ShowMessage(const CString& text, const CString& caption, UINT type) {
  ::MessageBox(nullptr, text, caption, type);
}

}  // namespace

// Provided by the report folder dialog: the listing progress on the main window.
void ShowListingProgress(int mode, const CString& text);

// Returns 0 and leaves the folder untouched when nothing is stored, so callers keep the value they
// had. The first query asks for the length alone, the second fetches the text.
int CRepositoryMgr::ReadRepositoryPath(const CString& key, CString& folder) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS) return 0;
  int result = 0;
  DWORD size = 0;
  // The value is read whole, whatever its length.
  if (RegQueryValueEx(handle, kRepositoryValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
    std::string buffer(size, '\0');
    if (RegQueryValueEx(handle, kRepositoryValue, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                        &size) == ERROR_SUCCESS &&
        size > 0) {
      buffer.resize(std::min<std::size_t>(size, buffer.size()));
      // A registry string usually includes its terminating zero, though it need not. "C:\a" comes
      // back as 5 bytes and is cut to 4; without a zero the text is taken as it is.
      if (const auto zero = buffer.find('\0'); zero != std::string::npos) buffer.resize(zero);
      folder = CString(std::move(buffer));
      result = 1;
    }
  }
  RegCloseKey(handle);
  return result;
}

// Creates the key when it does not exist yet, so the first start can store its default folder.
int CRepositoryMgr::WriteRepositoryPath(const CString& key, CString& folder) {
  HKEY handle = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle,
                     nullptr) != ERROR_SUCCESS)
    return 0;
  // Stored as given with its terminating zero; no buffer limits the length.
  const std::string text = folder.str();
  const LSTATUS status = RegSetValueEx(handle, kRepositoryValue, 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return 0;
  folder = CString(text);
  return 1;
}

// Searches depth first and appends to pages without clearing it. Links are passed over, so a link
// back to a parent cannot cause endless recursion.
void CRepositoryMgr::FindReports(const CString& folder, std::vector<CString>& pages) {
  const CString base = WithoutTrailingSeparator(folder);
  // A folder below "Recent" holds copies the system keeps, not reports.
  const bool recent = (base + "/").Find("Recent") >= 0;
  for (const FolderEntry& entry : VisibleEntries(base)) {
    if (entry.link) continue;
    if (entry.folder) {
      ShowListingProgress(1, JoinPath(entry.path, "*.*"));
      FindReports(entry.path, pages);
      continue;
    }
    if (entry.name.CompareNoCase(halvory::reports::kReportIndexPage) != 0 || recent) continue;
    CString text;
    if (!halvory::reports::ReadReportPageText(entry.path, true, text)) continue;
    if (halvory::reports::IsReportPageText(text)) {
      pages.push_back(entry.path);
      ++m_nFoundCount;
      // A folder holds at most one report of its own: once its page is found, the remaining
      // entries are not looked at. Subfolders that came earlier in the listing have already been
      // searched.
      return;
    }
  }
}

// Looks one level down and checks only that the page is a plain file, not what it contains.
// WriteIndexPage therefore also lists a package whose page it cannot read, with empty fields.
void CRepositoryMgr::ListPackages(const CString& folder, std::vector<CString>& pages) {
  for (const FolderEntry& entry : VisibleEntries(folder)) {
    if (!entry.folder || entry.link) continue;
    const CString page = JoinPath(entry.path, halvory::reports::kReportIndexPage);
    const DWORD attributes = GetFileAttributes(page);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsSymbolicLink(page))
      pages.push_back(page);
  }
}

// Returns 1 for any existing entry, be it a folder or a file, and 0 for an empty path.
int CRepositoryMgr::FolderExists(const CString& path) {
  return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

// Merges into an existing destination: files of the same name are overwritten, others stay. A
// source that is missing or empty yields an empty folder and counts as success.
int CRepositoryMgr::CopyFolder(const CString& source, const CString& destination) {
  // Never written through a link: the copy would land wherever it points.
  if (IsSymbolicLink(destination)) return 0;
  if (GetFileAttributes(destination) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(destination, nullptr)) {
    ShowMessage(GetSystemErrorText(GetLastError()), "Error", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  // One failed entry makes the result 0, but the rest is still copied.
  int result = 1;
  for (const FolderEntry& entry : VisibleEntries(source)) {
    const CString target = JoinPath(destination, entry.name);
    if (entry.link) {
      // A link is never followed. Only a second name for a sibling in the same folder (as
      // "jpeg" for "Jpeg") is part of the package; it is made again beside the copy.
      if (!CopySiblingLink(entry.path, target)) result = 0;
      continue;
    }
    if (entry.folder) {
      if (!CopyFolder(entry.path, target)) result = 0;
    } else if (!CopyFile(entry.path, target, FALSE)) {
      result = 0;
    }
  }
  return result;
}

// Creates the destination if necessary, then the package folder in it, copies the index page and
// finally the pages folder. What was already created or copied stays when a later step fails.
int CRepositoryMgr::CopyPackage(const CString& destination, const CString& page) {
  if (destination.IsEmpty()) {
    ShowMessage(LoadText(IDS_PELLUMO_NO_DESTINATION), LoadText(IDS_PELLUMO_CAPTION),
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return 0;
  }
  // Every missing level of the destination, from the top.
  const std::string native = halvory::platform::NativePath(destination.view());
  std::string level = native.starts_with("/") ? "/" : "";
  bool first = true;
  // For "/a/b" the levels tried are "/a" and "/a/b"; doubled separators give an empty piece and
  // are skipped. Only a failure at the first level shows the system's message here. CopyReport
  // tells the user about a destination that could not be made.
  for (std::size_t at = 0; at < native.size();) {
    std::size_t end = native.find('/', at);
    if (end == std::string::npos) end = native.size();
    if (end > at) {
      if (!level.empty() && level.back() != '/') level += '/';
      level += native.substr(at, end - at);
      if (GetFileAttributes(level.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(level.c_str(), nullptr)) {
        if (first) ShowMessage(GetSystemErrorText(GetLastError()), "Error", MB_OK | MB_ICONINFORMATION);
        return 0;
      }
      first = false;
    }
    at = end + 1;
  }
  const CString packageFolder = WithoutTrailingSeparator(CString(std::filesystem::path(
      halvory::platform::NativePath(page.view())).parent_path().string()));
  // For "/rep/Pack1/p.html" the name is "Pack1". A page lying directly in the root has no package
  // folder, so the name is empty and the copy is refused below.
  const CString name = CString(std::filesystem::path(packageFolder.str()).filename().string());
  // The page must be the package's own file, not a link to some other file.
  if (name.IsEmpty() || IsSymbolicLink(page) || IsSymbolicLink(packageFolder)) {
    ShowMessage(GetSystemErrorText(ERROR_ACCESS_DENIED) + " " + page, "Error", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  const CString target = JoinPath(destination, name);
  if (IsSymbolicLink(target)) {
    ShowMessage(GetSystemErrorText(ERROR_ACCESS_DENIED) + " " + target, "Error", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (GetFileAttributes(target) == INVALID_FILE_ATTRIBUTES && !CreateDirectory(target, nullptr)) {
    ShowMessage(GetSystemErrorText(GetLastError()), "Error", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (!CopyFile(page, JoinPath(target, halvory::reports::kReportIndexPage), FALSE)) {
    ShowMessage(GetSystemErrorText(GetLastError()) + " " + page, "Error", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  const CString pages = JoinPath(packageFolder, halvory::reports::kReportPagesFolder);
  // A pages folder that is a link is not followed, and the copy counts as failed.
  if (IsSymbolicLink(pages)) return 0;
  return CopyFolder(pages, JoinPath(target, halvory::reports::kReportPagesFolder));
}

// Stops at the first entry that cannot be deleted; what went before it stays deleted. Hidden and
// system entries are not seen by the walk, so a folder holding one is not empty at the end and
// RemoveDirectory fails.
int CRepositoryMgr::DeleteFolder(const CString& folder) {
  const CString base = WithoutTrailingSeparator(folder);
  // A link given as the folder goes as a link; what it points to is left alone.
  if (IsSymbolicLink(base)) return DeleteFile(base) ? 1 : 0;
  const bool readOnly = _access(base, 6) != 0;
  for (const FolderEntry& entry : VisibleEntries(base)) {
    if (entry.link) {
      if (readOnly || !DeleteFile(entry.path)) return 0;
    } else if (entry.folder) {
      if (!DeleteFolder(entry.path)) return 0;
    } else if (readOnly || !DeleteFile(entry.path)) {
      return 0;
    }
  }
  if (readOnly) return 0;
  return RemoveDirectory(base) ? 1 : 0;
}

// Ignores case, so "index.html" goes as well. Without this step WriteIndexPage would add a second
// document behind the old one.
void CRepositoryMgr::RemoveIndexPage(const CString& folder) {
  for (const FolderEntry& entry : VisibleEntries(folder))
    if (!entry.folder && entry.name.CompareNoCase(kIndexFile) == 0) DeleteFile(entry.path);
}

// Builds the whole page in memory and writes it in one call. The declared character set is
// ISO-8859-1, so text from outside has to pass through IndexPageText before it is added.
int CRepositoryMgr::WriteIndexPage(const CString& folder) {
  using halvory::reports::IndexPageText;
  const CString base = WithoutTrailingSeparator(folder);
  CString date, time;
  GetDateTimeText(date, time);
  CString user;
  if (halvory::reports::IndexUser()) {
    user = *halvory::reports::IndexUser();
  } else {
    char buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (GetUserName(buffer, &size)) user = CString(buffer);
  }
  const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">";
  // Closes a row of the heading table and opens the next one; the last row, the user's, has its
  // own ending that closes the table.
  const std::string cellEnd = "</font></font></td></tr><tr>";
  std::string page;
  page += "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">";
  page += "<html>";
  page += meta;
  page += "<meta name=\"Microsoft Theme\" content=\"inmotion 101, default\">";
  page += "<meta name=\"Microsoft Border\" content=\"tb\">";
  page += "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 2.0\">";
  page += meta;
  page += "<html><head>";
  page += "<title>Report Index</title>";
  page += "</head>";
  page += "<body text=\"#000000\" bgcolor=\"#C0C0C0\" link=\"#0000EE\" vlink=\"#551A8B\" alink=\"#0000EE\">";
  page +=
      "<center><h1><a NAME=\"Top\"></a><span style=\"font-size: larger\"><b><font face=\"Arial,Helvetica\"><font "
      "size=+1><font color=\"#FF0000\">Tarvelon Report Briefcase</font></b></span></h1></center>";
  page += "<center><table BORDER cols=2  WIDTH = \"30%\" CELLPADDING=2 style=\"HEIGHT: 116px; WIDTH: 304px\">";
  page +=
      "<tr><td WIDTH=\"60%\" HEIGHT=\"10%\"><b><font face=\"Arial,Helvetica\"><font size=-1>Created "
      "On</font></font></b></td><td><font face=\"Arial,Helvetica\"><font size=-1>";
  page += IndexPageText(date);
  page += cellEnd;
  page +=
      "<td WIDTH=\"60%\" HEIGHT=\"10%\"><b><font face=\"Arial,Helvetica\"><font "
      "size=-1>Time</font></font></b></td><td><font face=\"Arial,Helvetica\"><font size=-1>";
  page += IndexPageText(time);
  page += cellEnd;
  page +=
      "<td WIDTH=\"60%\" HEIGHT=\"10%\"><b><font face=\"Arial,Helvetica\"><font "
      "size=-1>User</font></font></b></td><td><font face=\"Arial,Helvetica\"><font size=-1>";
  page += IndexPageText(user);
  page += "</font></font></td></tr></table></center>";
  page +=
      "<br><b><u><font size=-1></font></u></b>&nbsp;<table BORDER=1 "
      "CELLPADDING=5><tr><td><b>ReportName</b></td><td><b>Tool</b></td><td><b>Created "
      "By</b></td><td><b>Date</b></td><td><b>FileLocation</b></td></tr>";
  std::vector<CString> pages;
  ListPackages(base, pages);
  for (const CString& report : pages) {
    CString text;
    // Stays empty when the page cannot be read; the row then shows just the link and the file
    // location. Fields that were read are decoded first because IndexPageText escapes again: "A
    // &amp; B" would otherwise become "A &amp;amp; B".
    halvory::reports::ReportPageFields fields;
    if (halvory::reports::ReadReportPageText(report, true, text))
      fields = halvory::reports::DecodeReportPageFields(halvory::reports::ParseReportPageFields(text));
    const std::string package = std::filesystem::path(report.str()).parent_path().filename().string();
    page += "<tr><td>";
    page += "<a href =\" ";
    // The package's name as one piece of a URL: no name can end the attribute or cut the link.
    page += halvory::ui::UrlEncode(package).str() + "\\" + halvory::reports::kReportIndexPage;
    page += "\">";
    page += IndexPageText(fields.reportName);
    page += "</td><td>";
    page += IndexPageText(fields.toolName);
    page += "</td><td>";
    page += IndexPageText(fields.user);
    page += "</td><td>";
    page += IndexPageText(fields.date);
    page += "</td><td>";
    page += IndexPageText(report);
    page += "</td></tr>";
    page += "<br>";
  }
  page += "\r\n</table>\r\n</body>\r\n</html>";
  // Appended, as the page was always opened: the callers remove the old page first. An index
  // page that is a link is never written through.
  if (!halvory::platform::AppendToFile(JoinPath(base, kIndexFile), page.data(), page.size())) {
    ShowMessage(LoadText(IDS_PELLUMO_INDEX_NOT_WRITTEN), LoadText(IDS_PELLUMO_CAPTION),
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return 0;
  }
  return 1;
}

// Date and time come from one reading of the clock, so they belong together even at midnight. The
// day comes first and nothing is padded, as the 0 flag has no width to fill: 5 March 2024, 9:07:00
// gives "5/3/2024" and "9 : 7 : 0".
void CRepositoryMgr::GetDateTimeText(CString& date, CString& time) {
  SYSTEMTIME now{};
  if (halvory::reports::IndexClock()) now = *halvory::reports::IndexClock();
  else GetLocalTime(&now);
  date.Format("%0d/%0d/%d", now.wDay, now.wMonth, now.wYear);
  time.Format("%0d : %0d : %0d", now.wHour, now.wMinute, now.wSecond);
}

// Fixed English texts, whatever the language library. Each ends in a line break, so a path that
// CopyPackage appends appears on the next line of the message. Codes not listed give their number,
// as in "Error 1234.".
CString CRepositoryMgr::GetSystemErrorText(DWORD error) {
  switch (LONG(error)) {
    case ERROR_SUCCESS: return "The operation completed successfully.\r\n";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.\r\n";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.\r\n";
    case ERROR_ACCESS_DENIED: return "Access is denied.\r\n";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Not enough memory resources are available to process this command.\r\n";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.\r\n";
    case ERROR_FILE_EXISTS: return "The file exists.\r\n";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.\r\n";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect.\r\n";
    case ERROR_DIR_NOT_EMPTY: return "The directory is not empty.\r\n";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.\r\n";
    case ERROR_FILENAME_EXCED_RANGE: return "The filename or extension is too long.\r\n";
    default: {
      CString text;
      text.Format("Error %lu.\r\n", static_cast<unsigned long>(error));
      return text;
    }
  }
}
