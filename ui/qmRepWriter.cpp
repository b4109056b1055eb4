/*
 * Builds an HTML report in memory and writes it to disk as a small tree of folders and UTF-16
 * pages. One writer collects the sections, while the single location behind ReportLocation holds
 * the folder, the report name and a flag that the folders were accepted. The usual path is
 * CreateReportWriter, then AskReportLocation or SetReportLocation, then SetReportTitle and the
 * sections, then WriteReport and ShowReport. WriteReport needs the accepted folders and writes the
 * index page that SetReportTitle stored in the writer.
 */
#include "ui/qmRepWriter.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "framework/CPathSplitter.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/FileWrites.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "ui/HtmlText.h"
#include "ui/ReportShell.h"
#include "ui/ResourceStrings.h"
#include "ui/qmReportElement.h"

using halvory::platform::IsPathSeparator;
using halvory::platform::NativePath;
using halvory::ui::HtmlEscape;

namespace {

const char* const kRepositoryValue = "ReportRepositoryPath";
const char* const kIndexPage = "qmReportIndex.htm";
const char* const kPagesFolder = "qmReport";
const char* const kImagesFolder = "Jpeg";

std::unique_ptr<qmRepWriter> g_writer;
std::optional<SYSTEMTIME> g_clock;
std::optional<CString> g_user;

CString Join(const CString& folder, const CString& name) { return folder + "/" + name; }

// An empty text counts as only separators too, because the loop then finds nothing to refuse.
// Callers rely on this: one test rejects both a folder that was never set and one that is the bare
// root.
bool OnlySeparators(const CString& text) {
  for (char c : text.view())
    if (!IsPathSeparator(c)) return false;
  return true;
}

void RemoveOneTrailingSeparator(CString& folder) {
  if (!folder.IsEmpty() && IsPathSeparator(folder[folder.GetLength() - 1]))
    folder = folder.Left(folder.GetLength() - 1);
}

bool FolderExists(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would make a missing
  // path look like a folder; it has to be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// The repository folder itself may be gone (or never made); its levels are created quietly,
// the report's own folders then report their failures as usual.
void CreateRepositoryFolder(const CString& folder) { halvory::platform::CreateDirectoryPath(folder); }

// The pages load their pictures from "jpeg//«file»" while the folder is named "Jpeg"; on a
// file system that tells letter cases apart the lower-case name is made to lead there too.
void LinkImageFolderName(const CString& pages) {
  const std::filesystem::path lower = std::filesystem::path(NativePath(pages.view())) / "jpeg";
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present and is not made again. On a file system that ignores letter case, "jpeg" finds the
  // "Jpeg" folder here and no link is made.
  if (std::filesystem::exists(std::filesystem::symlink_status(lower, ec))) return;
  CreateSymbolicLink(lower.c_str(), kImagesFolder, SYMBOLIC_LINK_FLAG_DIRECTORY);
}

// Fills a caller's message format: its first "%s" takes the path, "%%" is a percent sign,
// and nothing else in it is read as a format directive.
CString FormatWithPath(const CString& format, const CString& path) {
  // With the path "/r/A", the format "No %s (100%%)" becomes "No /r/A (100%)". A second "%s" or a
  // "%" at the end is copied as it stands. The path goes straight to the output and is not
  // scanned, so percent signs in it stay as they are.
  std::string out;
  bool used = false;
  const std::string_view f = format.view();
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      if (f[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (f[i + 1] == 's' && !used) {
        out += path.view();
        used = true;
        ++i;
        continue;
      }
    }
    out += f[i];
  }
  return CString(std::move(out));
}

void StoreRepositoryFolder(const CString& settingsKey, const CString& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, settingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueEx(key, kRepositoryValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()),
                DWORD(folder.GetLength()));
  RegCloseKey(key);
}

// Reads the repository folder into the location. Without a usable stored folder the reports
// go to the temporary folder (which the report-name dialog stores as well), never to the
// root of the file system.
void ReadRepositoryFolder(const CString& settingsKey) {
  qmReportLocation& location = ReportLocation();
  // Remembers whether a non-empty value was read. Only without one is the temporary folder written
  // to the settings, so a stored value that names no folder, such as "/", is bypassed but not
  // overwritten.
  bool stored = false;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, settingsKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    char buffer[2048] = {};
    // The size passed is one byte less than the zeroed buffer, so the text ends in a zero even
    // when the value was stored without one, as StoreRepositoryFolder does.
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    if (RegQueryValueEx(key, kRepositoryValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                        &size) == ERROR_SUCCESS &&
        size > 0 && buffer[0] != '\0') {
      location.folder = halvory::ui::ReportFolderOfSetting(CString(buffer));
      stored = true;
    }
    RegCloseKey(key);
  }
  // Runs also when nothing was read: the location then still holds its earlier folder, which is
  // kept if it names one. Only an empty or root folder is replaced below.
  RemoveOneTrailingSeparator(location.folder);
  if (OnlySeparators(location.folder)) {
    location.folder = halvory::ui::DefaultReportFolder();
    if (!stored) StoreRepositoryFolder(settingsKey, GetTempFolder());
  }
}

// The gate for WriteReport and ShowReport. The flag alone is not enough, since it stays set from
// one report to the next while InitReportLocation may have put in another folder or name.
bool ReportFolderUsable(const qmReportLocation& location) {
  return location.valid && !OnlySeparators(location.folder) && IsValidFileName(location.reportName);
}

SYSTEMTIME Now() {
  if (g_clock) return *g_clock;
  SYSTEMTIME time{};
  GetLocalTime(&time);
  return time;
}

bool IsLanguage(const CString& language, const char* name) {
  return language.CompareNoCase(name) == 0;
}

// Midnight and noon both show as 12: hour 0 gives 12 am, 12 gives 12 pm, 13 gives 1 pm.
int TwelveHour(int hour) { return hour == 0 ? 12 : (hour <= 12 ? hour : hour - 12); }
const char* HourSuffix(int hour) { return hour < 12 ? "am" : "pm"; }

}  // namespace

qmReportLocation& ReportLocation() {
  static qmReportLocation location;
  return location;
}

// Building a writer also refreshes the shared repository folder from the settings, so a folder
// chosen earlier through SetReportLocation can be replaced by the stored one.
qmRepWriter::qmRepWriter(const CString& key, const CString& tool)
    : toolName(tool), settingsKey(key) {
  ReadRepositoryFolder(settingsKey);
}

// The writer owns the seven section elements; those never opened are null, which delete accepts.
// current is not deleted because it only points at one of the seven.
qmRepWriter::~qmRepWriter() {
  delete title;
  delete result;
  delete highLevel;
  delete detailedLevel;
  delete view;
  delete summary;
  delete option;
}

// Creates the section at its first opening and returns the existing one afterwards. A later
// opening therefore continues the same text, and its link argument has no effect. The member is
// taken by reference so that the new element is stored in the writer.
template <class Element>
static qmReportElement* Open(Element*& member, const CString& link) {
  if (!member) member = new Element(link);
  return member;
}

void qmRepWriter::OpenSection(int sectionCode, const CString& link) {
  switch (sectionCode) {
    case 0: current = Open(result, link); break;
    case 1: current = Open(highLevel, link); break;
    case 2: current = Open(detailedLevel, link); break;
    case 3: current = Open(summary, link); break;
    case 4: current = Open(view, link); break;
    case 5: current = Open(option, link); break;
    default: break;
  }
}

void qmRepWriter::OpenTitle(const CString& link) { current = Open(title, link); }

qmRepWriter* GetReportWriter() { return g_writer.get(); }

void CreateReportWriter(const CString& settingsKey, const CString& toolName) {
  g_writer.reset();
  g_writer = std::make_unique<qmRepWriter>(settingsKey, toolName);
}

void DeleteReportWriter() { g_writer.reset(); }

int InitReportLocation(const CString& settingsKey, const CString& reportName) {
  ReadRepositoryFolder(settingsKey);
  qmReportLocation& location = ReportLocation();
  location.reportName = reportName;
  return PathExists(Join(location.folder, location.reportName)) ? 0 : 1;
}

// InitReportLocation has already put the new name into the shared location when the question
// appears, so answering No leaves that name there.
bool AskReportLocation(const CString& settingsKey, const CString& reportName, bool storeArchive,
                       bool archiveExists, const ReportLocationMessages& messages) {
  if (!IsValidFileName(reportName)) {
    AfxMessageBox(LoadResString(messages.badName), MB_OK);
    return false;
  }
  const bool folderIsNew = InitReportLocation(settingsKey, reportName) == 1;
  // 0 means nothing to ask and is kept when neither the folder nor the archive exists. The first
  // two branches deal with an existing archive, so the last one chooses between its two messages
  // by storeArchive alone.
  int question = 0;
  if (!folderIsNew && archiveExists)
    question = messages.replaceBoth;
  else if (folderIsNew && archiveExists)
    question = messages.replaceArchive;
  else if (!folderIsNew)
    question = storeArchive ? messages.replaceFolderStore : messages.replaceFolder;
  if (question != 0 && AfxMessageBox(LoadResString(question), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  return CreateReportFolders(LoadResString(messages.folderFailed));
}

bool CreateReportFolders(const CString& messageFormat) {
  qmReportLocation& location = ReportLocation();
  const CString report = Join(location.folder, location.reportName);
  if (!IsValidFileName(location.reportName) || OnlySeparators(location.folder)) {
    AfxMessageBox(FormatWithPath(messageFormat, report), MB_OK);
    location.valid = false;
    return false;
  }
  location.valid = true;
  if (!FolderExists(location.folder)) CreateRepositoryFolder(location.folder);
  const CString pages = Join(report, kPagesFolder);
  // The order matters, as CreateDirectory makes one level only: the report folder, then the page
  // folder in it, then the image folder in that. Once one fails, the deeper ones would fail as
  // well, so the loop stops after one message.
  for (const CString& path : {report, pages, Join(pages, kImagesFolder)}) {
    if (PathExists(path)) {
      location.valid = true;
      continue;
    }
    if (!CreateDirectory(path, nullptr) && GetLastError() != 0) {
      AfxMessageBox(FormatWithPath(messageFormat, path), MB_OK);
      location.valid = false;
      break;
    }
  }
  if (location.valid) LinkImageFolderName(pages);
  return location.valid;
}

// Works on the path alone and leaves the shared location untouched. The existence test comes
// before anything is made, so code 13 means that nothing was changed; after code 14 the folders
// made up to then remain.
int CreateReportFolderTree(const CString& path) {
  if (PathExists(path)) return 13;
  CPathSplitter split(path);
  const CString parent = split.GetFolderWithoutSeparator();
  if (!parent.IsEmpty() && !FolderExists(parent)) CreateRepositoryFolder(parent);
  const CString pages = Join(path, kPagesFolder);
  for (const CString& folder : {path, pages, Join(pages, kImagesFolder)})
    if (!CreateDirectory(folder, nullptr)) return 14;
  LinkImageFolderName(pages);
  return 0;
}

// Nothing reaches the shared location until all steps have succeeded, so a failed call keeps the
// earlier folder, name and flag. An empty or root folder argument falls back to the current
// folder, or to the default one if there is none.
bool SetReportLocation(const CString& folder, const CString& reportName, int overwrite, int& code) {
  CString name = reportName;
  name.Trim();
  if (!IsValidFileName(name)) {
    code = 15;
    return false;
  }
  qmReportLocation& location = ReportLocation();
  CString base = folder;
  if (OnlySeparators(base))
    base = OnlySeparators(location.folder) ? halvory::ui::DefaultReportFolder() : location.folder;
  // The folder argument normally ends in a separator; one that does not still means the
  // folder itself, not a sibling whose name starts with it.
  const CString path = IsPathSeparator(base[base.GetLength() - 1]) ? base + name : Join(base, name);
  code = CreateReportFolderTree(path);
  if (code == 13 && overwrite == 1) {
    code = 0;
    // An existing folder that is reused still needs the folders the pages go to.
    const CString pages = Join(path, kPagesFolder);
    for (const CString& sub : {pages, Join(pages, kImagesFolder)})
      if (!FolderExists(sub) && !CreateDirectory(sub, nullptr)) code = 14;
    if (code == 0) LinkImageFolderName(pages);
  }
  if (code != 0) return false;
  RemoveOneTrailingSeparator(base);
  location.folder = base;
  location.reportName = name;
  location.valid = true;
  return true;
}

namespace {

// A control character or one of \ / : * ? " < > |.
bool RefusedInFileName(char c) {
  // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would
  // otherwise be negative and be refused as control characters.
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '<': case '>': case '|': case '"':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsValidFileName(const CString& name) {
  if (name.IsEmpty() || name == "." || name == "..") return false;
  for (char c : name.view())
    if (RefusedInFileName(c)) return false;
  return true;
}

CString GetReportPath() {
  if (!g_writer) return CString();
  const qmReportLocation& location = ReportLocation();
  return Join(location.folder, location.reportName);
}

CString GetReportImageFolder() {
  // Needed although GetReportPath makes the same test: from the empty path it gives without a
  // writer, Join would make "/qmReport/Jpeg", a path at the root.
  if (!g_writer) return CString();
  return Join(Join(GetReportPath(), kPagesFolder), kImagesFolder);
}

CString FileNamePartFromText(const CString& text) {
  std::string safe;
  for (char c : text.view()) safe += RefusedInFileName(c) ? '_' : c;
  return CString(std::move(safe));
}

CString FileNameFromText(const CString& text) {
  if (IsValidFileName(text)) return text;
  std::string safe = FileNamePartFromText(text).str();
  // Dots hold nothing to replace, so ".." would still name the parent folder. The result is one
  // underscore longer than the name, which gives an empty name a character too: "" becomes "_" and
  // ".." becomes "___".
  if (safe.empty() || safe.find_first_not_of('.') == std::string::npos)
    safe = std::string(safe.size() + 1, '_');
  return CString(std::move(safe));
}

CString GetReportImagePath(const CString& viewName) {
  if (!g_writer) return CString();
  // A view name becomes a file name inside the image folder, whatever the model calls it.
  return Join(GetReportImageFolder(), FileNameFromText(viewName)) + ".jpg";
}

// The frame named "main" is where the links of the contents page open, and the two frame sources
// are the files WriteReport puts in the page folder, so these names have to change together.
CString BuildIndexPage(const CString& date, const CString& toolName, const CString& user,
                       const CString& reportName, const CString& titleSuffix) {
  const CString tool = HtmlEscape(toolName.view());
  return CString("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n") + "<html>\r\n" +
         "<head>\r\n" + "<meta http-equiv=\"QMCode\" content=\"QM Report\">\r\n" +
         "<meta http-equiv=\"ReportDirName\" content=\"qmReport\">\r\n" +
         "<meta http-equiv=\"Date\" content=\"" + HtmlEscape(date.view()) + "\">\r\n" +
         "<meta http-equiv=\"ToolName\" content=\"" + tool + "\">\r\n" +
         "<meta http-equiv=\"User\" content=\"" + HtmlEscape(user.view()) + "\">\r\n" +
         "<meta http-equiv=\"ReportName\" content=\"" + HtmlEscape(reportName.view()) + "\">\r\n" +
         "<title>" + toolName + " " + titleSuffix + "</title>\r\n" + "</head>\r\n" +
         "<frameset cols=\"20%,80%\" scrolling=1>\r\n" +
         "<frame src=\"qmReport\\contents.htm\" NAME=\"menu\">\r\n" +
         "<frame src=\"qmReport\\details.htm\" NAME=\"main\" scrolling=1>\r\n" +
         "</frameset></body></html>\r\n";
}

CString PageHeader() {
  return CString("<HTML><HEAD>\r\n") +
         "<META NAME=\"GENERATOR\" Content=\"Microsoft Visual Studio 6.0\">\r\n" +
         "<TITLE></TITLE></HEAD>\r\n" + "<body aLink=blue Link=black text=#800000 vLink=navy>\r\n" +
         "<font face=\"Arial\" size=3 title=\"\">\r\n";
}

CString PageFooter() { return "</font></body></HTML>"; }

// Opens the title section, adds a heading and a table to it, and stores the finished index page in
// the writer. A second call adds to the same section but replaces the index page. The title stays
// current, so text added before another section is opened lands in it.
void SetReportTitle(const CString& heading, const CString& language, const CString& nameLabel,
                    const CString& reportName, const CString& label5, const CString& value6,
                    const CString& label7, const CString& value8, const CString& dateLabel,
                    const CString& userLabel, const CString& titleLink,
                    const CString& titleSuffix, const CString& label13, const CString& value14,
                    const CString& label15, const CString& value16) {
  if (!g_writer) return;
  g_writer->OpenTitle(titleLink);
  qmReportElement& t = *g_writer->current;
  t.detailsHtml += t.HeadingHtml(heading);
  t.detailsHtml += t.SubHeadingHtml(2, CString(), false, true);
  // The labels are the tool's own texts; the values are the report's, the documents' and the
  // configurations' names, and enter the page escaped, in a cell of their own after a label
  // that ends in "|", so that a "|" in a name stays in its cell.
  const auto row = [&t](const CString& label, const CString& value) {
    // For the label "Name|" and the value "a|b" the row gets the cells "Name" and "a|b". With the
    // label "Name: " the value joins the label's last cell instead. Only the label is split, never
    // the value.
    std::vector<CString> cells = SplitReportCells(label);
    const CString escaped = EscapeReportText(value);
    if (label.IsEmpty() || label[label.GetLength() - 1] == '|' || cells.empty())
      cells.push_back(escaped);
    else
      cells.back() += escaped;
    return t.PlainRowHtml(cells);
  };
  t.detailsHtml += row(nameLabel, reportName);
  const std::pair<const CString*, const CString*> optional[] = {
      {&label5, &value6}, {&label7, &value8}, {&label13, &value14}, {&label15, &value16}};
  for (const auto& [label, value] : optional)
    if (!value->IsEmpty()) t.detailsHtml += row(*label, *value);
  const CString user = GetReportUserName();
  // Here label and value are joined before the split, which works because the date text holds no
  // "|".
  t.detailsHtml += t.PlainRowHtml(dateLabel + GetReportDateTimeText(language));
  t.detailsHtml += row(userLabel, user);
  t.detailsHtml += t.TableEndHtml();
  g_writer->indexHtml =
      BuildIndexPage(GetReportDateText(language), g_writer->toolName, user, reportName, titleSuffix);
}

void WriteReport(int mode) {
  const qmReportLocation& location = ReportLocation();
  if (!g_writer || !ReportFolderUsable(location)) return;
  const qmRepWriter& w = *g_writer;
  // The pages follow this fixed order, whatever order the sections were opened in. The option
  // element has two slots and the mode fills one of them at most; sections never opened are null
  // and are skipped in the loop.
  const qmReportElement* order[] = {w.title,   mode == 1 ? w.option : nullptr,
                                    w.summary, w.result,
                                    w.highLevel, w.detailedLevel,
                                    w.view,    mode == 0 ? w.option : nullptr};
  CString details = PageHeader();
  CString contents = PageHeader();
  for (const qmReportElement* element : order) {
    if (!element) continue;
    details += element->detailsHtml;
    contents += element->contentsHtml;
  }
  details += PageFooter();
  contents += PageFooter();
  const CString report = Join(location.folder, location.reportName);
  const CString pages = Join(report, kPagesFolder);
  WriteReportFile(Join(pages, "details.htm"), details);
  WriteReportFile(Join(pages, "contents.htm"), contents);
  WriteReportFile(Join(report, kIndexPage), w.indexHtml);
}

void WriteReportFile(const CString& path, const CString& text) {
  const CString message = FormatWithPath("Could not generate report in location, %s.", path);
  // The two leading bytes mark the text as UTF-16 little-endian. Data and length are passed on
  // together, since the converted text can contain zero bytes and cannot be treated as a
  // terminated string.
  const std::string bytes = "\xFF\xFE" + halvory::ui::ToUtf16LE(text.view());
  // A page cut short (full disk) is as lost as one never created.
  if (!halvory::platform::WriteWholeFile(path, bytes.data(), bytes.size(), CREATE_ALWAYS)) AfxMessageBox(message, MB_OK);
}

void ShowReport() {
  const qmReportLocation& location = ReportLocation();
  if (!ReportFolderUsable(location)) return;
  halvory::ui::OpenReportPage(Join(Join(location.folder, location.reportName), kIndexPage).str());
}

CString GetReportDateText(const CString& language) {
  return halvory::ui::ReportDateText(language, Now());
}

CString GetReportTimeText(const CString& language) {
  return halvory::ui::ReportTimeText(language, Now());
}

CString GetReportDateTimeText(const CString& language) {
  // One reading of the clock serves both texts; two readings could fall on either side of midnight
  // and pair the old date with the new time.
  const SYSTEMTIME now = Now();
  return halvory::ui::ReportDateText(language, now) + " " + halvory::ui::ReportTimeText(language, now);
}

CString GetReportUserName() {
  if (g_user) return *g_user;
  char buffer[1024] = {};
  DWORD size = sizeof(buffer);
  if (!GetUserName(buffer, &size)) return CString();
  return CString(buffer);
}

namespace halvory::ui {

// Language names are compared without regard to case, and an unlisted one gets month/day/year. For
// 5 March 2007, "German" gives 05.03.07, "French" 05/03/07, "Chinese-Simplified" 2007/03/05,
// "Japanese" 19/03/05 and "English" 03/05/2007.
CString ReportDateText(const CString& language, const SYSTEMTIME& t) {
  const int year = t.wYear, month = t.wMonth, day = t.wDay;
  CString text;
  if (IsLanguage(language, "Chinese") || IsLanguage(language, "Korean"))
    text.Format("%.2d/%.2d/%.4d", month, day, year);
  else if (IsLanguage(language, "Chinese-Simplified"))
    text.Format("%.4d/%.2d/%.2d", year, month, day);
  else if (IsLanguage(language, "Russian") || IsLanguage(language, "Spanish") ||
           IsLanguage(language, "French"))
    text.Format("%.2d/%.2d/%.2d", day, month, year % 100);
  else if (IsLanguage(language, "German"))
    text.Format("%.2d.%.2d.%.2d", day, month, year % 100);
  else if (IsLanguage(language, "Japanese"))
    text.Format("%.2d/%.2d/%.2d", year - 1988, month, day);
  else
    text.Format("%.2d/%.2d/%.4d", month, day, year);
  return text;
}

// For 14:05:09, "Chinese-Simplified" gives 2:05pm, "German" 2.05pm and an unlisted language
// 14:05:09; the twelve-hour forms leave out the seconds.
CString ReportTimeText(const CString& language, const SYSTEMTIME& t) {
  const int hour = t.wHour, minute = t.wMinute, second = t.wSecond;
  CString text;
  if (IsLanguage(language, "Chinese-Simplified"))
    text.Format("%d:%.2d%s", TwelveHour(hour), minute, HourSuffix(hour));
  else if (IsLanguage(language, "Russian") || IsLanguage(language, "Spanish") ||
           IsLanguage(language, "German") || IsLanguage(language, "French"))
    text.Format("%d.%.2d%s", TwelveHour(hour), minute, HourSuffix(hour));
  else
    text.Format("%.2d:%.2d:%.2d", hour, minute, second);
  return text;
}

void SetReportClockForTests(std::optional<SYSTEMTIME> time) { g_clock = time; }
void SetReportUserForTests(std::optional<CString> user) { g_user = std::move(user); }

CString ReportFolderOfSetting(const CString& stored) {
  // The trimmed copy serves the comparison only. Other settings are returned exactly as stored, so
  // a trailing separator is left to ReadRepositoryFolder.
  CString folder = stored;
  folder.Trim();
  while (folder.GetLength() > 1 && IsPathSeparator(folder[folder.GetLength() - 1]))
    folder = folder.Left(folder.GetLength() - 1);
  return folder.CompareNoCase("C:\\Temp") == 0 ? DefaultReportFolder() : stored;
}

CString DefaultReportFolder() {
  CString folder = GetTempFolder();
  // Stops at one character, so a root stays a single separator. The test below then sends a bare
  // root and an empty text alike to "/tmp".
  while (folder.GetLength() > 1 && IsPathSeparator(folder[folder.GetLength() - 1]))
    folder = folder.Left(folder.GetLength() - 1);
  return OnlySeparators(folder) ? CString("/tmp") : folder;
}

}  // namespace halvory::ui
