// The commands of the report folder dialog that change packages on disk: deleting and
// copying the selected reports, and rewriting the index pages of the folders concerned.
#include <filesystem>

#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"
#include "reports/COverWriteDlg.h"
#include "reports/CPellumoDlg.h"
#include "reports/CRepositoryMgr.h"
#include "reports/PellumoResource.h"
#include "reports/ReportPage.h"
#include "ui/CFolderPathDialog.h"

namespace {

// The parts of a path between its separators (either form), empty parts dropped.
std::vector<CString> PathParts(const CString& path) {
  // "C:\a//b" gives "C:", "a" and "b". The explicit clear after the move is needed because a
  // moved-from string has no guaranteed content.
  std::vector<CString> parts;
  std::string part;
  for (char c : path.view()) {
    if (halvory::platform::IsPathSeparator(c)) {
      if (!part.empty()) parts.emplace_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.emplace_back(std::move(part));
  return parts;
}

}  // namespace

using halvory::reports::LoadText;

// Reports that could not be deleted keep their rows. The order matters: the parent folders are
// read from the rows, so RemoveRows comes after CollectParentFolders, and the index pages are
// rewritten after the packages are gone so that they no longer list them.
void CPellumoDlg::OnDeleteReports() {
  UpdateData(TRUE);
  if (m_lstReports.GetSelectedCount() == 0) return Message(IDS_PELLUMO_NO_SELECTION);
  if (MessageBox(LoadText(IDS_PELLUMO_CONFIRM_DELETE), LoadText(IDS_PELLUMO_CAPTION),
                 MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
    return;
  std::vector<unsigned> deleted;
  for (int row = SelectedRow(-1); row >= 0; row = SelectedRow(row))
    if (DeleteReport(m_lstReports.GetItemText(row, 4))) deleted.push_back(unsigned(row));
  std::vector<CString> folders;
  CollectParentFolders(deleted, folders);
  for (const CString& folder : folders) {
    CRepositoryMgr repository;
    repository.RemoveIndexPage(folder);
    repository.WriteIndexPage(folder);
  }
  RemoveRows(deleted);
  ShowCount();
  UpdateData(FALSE);
}

// Returns 1 when the index page and the pages folder are gone, 0 when the report is to stay in the
// list. A page that has already vanished returns 0 without a message.
int CPellumoDlg::DeleteReport(const CString& page) {
  using halvory::reports::IsSymbolicLink;
  using halvory::reports::JoinPath;
  const CString package = CString(std::filesystem::path(halvory::platform::NativePath(page.view())).parent_path().string());
  if (GetFileAttributes(page) == INVALID_FILE_ATTRIBUTES) return 0;
  // Mode 6 asks for both read and write permission.
  if (_access(page, 6) != 0) {
    Message(IDS_PELLUMO_READ_ONLY);
    return 0;
  }
  // Only what was listed as a package goes: the page must still be a report's index page of
  // its own (not a link), in a folder of its own, or nothing is deleted.
  CString text;
  const bool isPackage = !IsSymbolicLink(page) && !IsSymbolicLink(package) &&
                         halvory::reports::ReadReportPageText(page, true, text) &&
                         halvory::reports::IsReportPageText(text);
  CRepositoryMgr repository;
  const CString pages = JoinPath(package, halvory::reports::kReportPagesFolder);
  // The page goes first, so if it cannot be deleted the pages folder is not touched. A package
  // without a pages folder counts as complete.
  const bool ok = isPackage && DeleteFile(page) &&
                  (GetFileAttributes(pages) == INVALID_FILE_ATTRIBUTES || repository.DeleteFolder(pages));
  if (!ok) {
    ::MessageBox(nullptr, LoadText(IDS_PELLUMO_NOT_DELETED), LoadText(IDS_PELLUMO_CAPTION),
                 MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return 0;
  }
  // RemoveDirectory takes away an empty folder only. Other files in the package keep it in place,
  // and the report still counts as deleted, since its index page is gone.
  RemoveDirectory(package);
  return 1;
}

void CPellumoDlg::CollectParentFolders(const std::vector<unsigned>& rows, std::vector<CString>& folders) {
  for (unsigned row : rows) {
    const CString page = m_lstReports.GetItemText(int(row), 4);
    const std::vector<CString> parts = PathParts(page);
    // An absolute path keeps its root.
    CString folder = !page.IsEmpty() && halvory::platform::IsPathSeparator(page[0]) ? CString("/") : CString();
    // Leaves off the last two parts, the page and its package folder: "/rep/Pack1/p.html" becomes
    // "/rep/". Several reports from one folder, compared without case, yield one entry, so its
    // index page is rewritten once.
    for (std::size_t i = 0; i + 2 < parts.size(); ++i) folder += parts[i] + "/";
    if (std::none_of(folders.begin(), folders.end(), [&](const CString& f) { return f.CompareNoCase(folder) == 0; }))
      folders.push_back(folder);
  }
}

void CPellumoDlg::RemoveRows(const std::vector<unsigned>& rows) {
  // The rows must be in ascending order. Each earlier deletion moves the later rows up by one: for
  // rows 2 and 5, row 2 is deleted first and then row 4.
  for (std::size_t i = 0; i < rows.size(); ++i) m_lstReports.DeleteItem(int(rows[i] - i));
}

void CPellumoDlg::OnCopyReports() {
  std::vector<CString> pages;
  for (int row = SelectedRow(-1); row >= 0; row = SelectedRow(row)) pages.push_back(m_lstReports.GetItemText(row, 4));
  if (pages.empty()) return Message(IDS_PELLUMO_NO_SELECTION);
  CRepositoryMgr repository;
  repository.ReadRepositoryPath(m_strSettingsKey, m_strFolder);
  CFolderPathDialog chooser(0, LoadText(IDS_PELLUMO_CHOOSE_REPOSITORY), m_strFolder, this);
  if (chooser.DoModal() != S_OK) return;
  m_strCopyDestination = chooser.GetFolderPath();
  COverWriteDlg question(this);
  int answer = COverWriteDlg::kNotAsked;
  int copied = 0;
  // The answer carries over to the next report, but only "overwrite all" suppresses further
  // questions. With three reports that all exist and the answers overwrite, skip and stop, one is
  // copied and the loop ends at the third. A report not yet at the destination is copied without
  // asking, even after a skip.
  for (const CString& page : pages) {
    const bool exists = ReportExistsAtDestination(page, m_strCopyDestination) == 1;
    if (exists && answer != COverWriteDlg::kOverwriteAll) {
      question.DoModal();
      answer = question.m_nChoice;
    }
    if (answer == COverWriteDlg::kStop) break;
    if (exists && answer != COverWriteDlg::kOverwrite && answer != COverWriteDlg::kOverwriteAll) continue;
    if (CopyReport(page)) ++copied;
  }
  // Nothing was copied, so the destination's index page is left alone.
  if (copied == 0) return;
  CString summary;
  if (copied == int(pages.size())) summary = LoadText(IDS_PELLUMO_COPIED_ALL);
  else summary.Format(IDS_PELLUMO_COPIED_SOME, copied, int(pages.size()));
  MessageBox(summary, LoadText(IDS_PELLUMO_CAPTION), MB_OK | MB_ICONINFORMATION);
  CRepositoryMgr index;
  index.RemoveIndexPage(m_strCopyDestination);
  index.WriteIndexPage(m_strCopyDestination);
  // Reads the folder back from the edit; m_strFolder has held the repository path since the
  // chooser was prepared, and UpdateData would otherwise write that into the edit.
  RefreshList();
  UpdateData(FALSE);
}

int CPellumoDlg::ReportExistsAtDestination(const CString& page, const CString& destination) {
  const std::vector<CString> parts = PathParts(page);
  if (parts.size() < 2) return 0;
  // The package folder is the last part but one: "/rep/Pack1/p.html" with destination "/out" tests
  // "/out/Pack1". A link of that name counts as existing even when its attributes cannot be read.
  const CString target = halvory::reports::JoinPath(destination, parts[parts.size() - 2]);
  return GetFileAttributes(target) != INVALID_FILE_ATTRIBUTES || halvory::reports::IsSymbolicLink(target) ? 1 : 0;
}

int CPellumoDlg::CopyReport(const CString& page) {
  const CString destination = halvory::reports::WithoutTrailingSeparator(m_strCopyDestination);
  if (destination.IsEmpty()) {
    AfxMessageBox(IDS_PELLUMO_NO_DESTINATION, MB_ICONINFORMATION);
    return 0;
  }
  CRepositoryMgr repository;
  // Must be asked before CopyPackage, which creates the missing levels of the destination itself.
  const bool existed = repository.FolderExists(destination) != 0;
  const int result = repository.CopyPackage(destination, page);
  if (!existed && result == 0) AfxMessageBox(IDS_PELLUMO_COPY_FAILED, MB_OK);
  return result;
}
