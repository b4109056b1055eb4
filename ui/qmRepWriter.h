// The HTML report writer. A report is a folder «repository»/«name» holding the frameset page
// "qmReportIndex.htm" and, below "qmReport", the framed pages contents.htm and details.htm
// and the image folder "Jpeg". Pages are UTF-16 little-endian text with a byte-order mark.
//
// Each deliverable that links this library has its own report location and at most one
// current writer; tools reach both through the functions below.
#pragma once

#include <functional>
#include <optional>

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class qmReportElement;
class qmTitleElement;
class qmResultElement;
class qmHighLevelElement;
class qmDetailedLevelElement;
class qmViewElement;
class qmSummaryElement;
class qmOptionElement;

// Where the current report goes; lives as long as the deliverable.
class qmReportLocation {
 public:
  bool valid = false;  // folders created or accepted; stays true from one report to the next
  CString folder;      // repository folder, without a trailing separator
  CString reportName;  // also the name of the report's folder
};

qmReportLocation& ReportLocation();

class qmRepWriter {
 public:
  qmRepWriter(const CString& settingsKey, const CString& toolName);
  virtual ~qmRepWriter();
  qmRepWriter(const qmRepWriter&) = delete;
  qmRepWriter& operator=(const qmRepWriter&) = delete;

  // Opens section 0 result, 1 high-level, 2 detailed-level, 3 summary, 4 view, 5 option
  // (created at the first opening with its link text) and makes it current; other codes
  // change nothing.
  void OpenSection(int sectionCode, const CString& link);
  void OpenTitle(const CString& link);

  qmReportElement* current = nullptr;
  qmTitleElement* title = nullptr;
  qmResultElement* result = nullptr;
  qmHighLevelElement* highLevel = nullptr;
  qmDetailedLevelElement* detailedLevel = nullptr;
  qmViewElement* view = nullptr;
  qmSummaryElement* summary = nullptr;
  qmOptionElement* option = nullptr;
  CString toolName;
  CString indexHtml;
  CString settingsKey;  // where the repository folder is kept, below HKEY_CURRENT_USER
};

// The current writer, or null.
qmRepWriter* GetReportWriter();

void CreateReportWriter(const CString& settingsKey, const CString& toolName);
void DeleteReportWriter();
// Reads the repository folder again and takes the report name; 1 when the report folder does
// not exist yet, 0 when it does. Creates nothing.
int InitReportLocation(const CString& settingsKey, const CString& reportName);
// Creates the report folder, "qmReport" and "Jpeg" as needed. A failure shows
// `messageFormat` with its "%s" replaced by the path, and answers false.
bool CreateReportFolders(const CString& messageFormat);
// The messages of a tool's report location check, as strings of its language library.
struct ReportLocationMessages {
  int badName;             // the name holds a forbidden character
  int replaceBoth;         // the report folder exists and the model holds the report's archive
  int replaceArchive;      // only the archive exists
  int replaceFolderStore;  // the folder exists; the archive is to be stored
  int replaceFolder;       // the folder exists; nothing is stored
  int folderFailed;        // a folder that could not be made ("%s" its path)
};
// One try of a name from a report name dialog: a bad name is refused with its message; before
// an existing folder or archive is replaced the user is asked (No answers false); then the
// folders are made. `archiveExists`: the model already holds "<name>.hvr" and the archive is to
// be stored. True when the report may be written.
bool AskReportLocation(const CString& settingsKey, const CString& reportName, bool storeArchive,
                       bool archiveExists, const ReportLocationMessages& messages);
// Codes: 0 done, 13 the report folder exists (and overwriting was not asked), 14 a folder
// could not be created, 15 an empty or unusable report name.
bool SetReportLocation(const CString& folder, const CString& reportName, int overwrite, int& code);
int CreateReportFolderTree(const CString& path);
// False for an empty name, "." and "..", and names with \ / : * ? " < > | or control
// characters.
bool IsValidFileName(const CString& name);
// A name from a model or a user made fit to be one file name in a folder the suite writes to:
// the name itself when IsValidFileName takes it, else with every character that test refuses
// written as "_" (an empty name, or one of dots only, becomes underscores), so that no name can
// lead out of the folder.
CString FileNameFromText(const CString& text);
// The same for a part of a file name, joined to other text: only the refused characters are
// written as "_" (an empty name and dots stay as they are).
CString FileNamePartFromText(const CString& text);
CString GetReportPath();
CString GetReportImagePath(const CString& viewName);
CString GetReportImageFolder();
void SetReportTitle(const CString& heading, const CString& language, const CString& nameLabel,
                    const CString& reportName, const CString& label5, const CString& value6,
                    const CString& label7, const CString& value8, const CString& dateLabel,
                    const CString& userLabel, const CString& titleLink,
                    const CString& titleSuffix, const CString& label13, const CString& value14,
                    const CString& label15, const CString& value16);
// Mode 0: options last; 1: options right after the title; other modes leave them out.
void WriteReport(int mode);
void ShowReport();
CString GetReportDateText(const CString& language);
CString GetReportTimeText(const CString& language);
CString GetReportDateTimeText(const CString& language);
CString GetReportUserName();

// The pieces of the pages, for the writer and the tests.
CString BuildIndexPage(const CString& date, const CString& toolName, const CString& user,
                       const CString& reportName, const CString& titleSuffix);
CString PageHeader();
CString PageFooter();
// Writes byte-order mark and text as UTF-16LE; a file that cannot be created is reported in
// a message box naming its path.
void WriteReportFile(const CString& path, const CString& text);

namespace halvory::ui {

// Date and time texts of a given local time.
CString ReportDateText(const CString& language, const SYSTEMTIME& time);
CString ReportTimeText(const CString& language, const SYSTEMTIME& time);

// Tests fix the clock and the user name of the title section; empty restores the system's.
void SetReportClockForTests(std::optional<SYSTEMTIME> time);
void SetReportUserForTests(std::optional<CString> user);

// The folder reports go to when none was chosen: the temporary folder, without a trailing
// separator.
CString DefaultReportFolder();

// The report folder a stored "ReportRepositoryPath" names. The settings' default "C:\Temp\" (in
// any case, with or without the separator) is the platform's report folder, DefaultReportFolder;
// any other text is the folder as stored.
CString ReportFolderOfSetting(const CString& stored);

}  // namespace halvory::ui
