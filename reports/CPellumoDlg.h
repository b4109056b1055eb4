// The report manager's window: the saved reports of a folder, one row a report (name, tool,
// user, date, index page), sorted by any column, opened, deleted and copied; the repository
// folder chosen and stored; another folder looked at without storing it.
#pragma once

#include <vector>

#include "controls/CResize.h"
#include "platform/mfc/Afx.h"

class CPellumoDlg : public CDialog, public CResize {
  DECLARE_DYNAMIC(CPellumoDlg)

 public:
  CPellumoDlg(UINT templateId, CWnd* parent, int resizeFlags);
  ~CPellumoDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  // Fills the list anew from the folder in the edit, keeping the selected reports selected.
  void RefreshList();
  // One row from a report's index page; false when the page cannot be opened.
  bool AddReportRow(const CString& page, int row);
  // Sorts rows low..high (-1: the last) by one column's text, ordinally by UTF-16 code units.
  void SortByColumn(int column, bool ascending, int low = 0, int high = -1);
  void RememberSelection();
  void RestoreSelection();
  void ClearSelection();
  void InsertColumns();

  void OnOpenReport();
  void OnDeleteReports();
  void OnCopyReports();
  void OnBrowseFolder();
  void OnChangeRepository();
  void OnHelp();

  int DeleteReport(const CString& page);
  void CollectParentFolders(const std::vector<unsigned>& rows, std::vector<CString>& folders);
  void RemoveRows(const std::vector<unsigned>& rows);
  int CopyReport(const CString& page);
  int ReportExistsAtDestination(const CString& page, const CString& destination);

  // The folder of the help file's module, else of the program; with its trailing separator.
  static CString GetProgramFolder();

  CListCtrl m_lstReports;
  CString m_strFolder;
  CString m_strCount;
  CString m_strCopyDestination;
  CString m_strHelpFile;
  std::vector<CString> m_aSelection;
  int m_nSortToggle = 0;
  CString m_strSettingsKey;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnContextMenu(CWnd* wnd, CPoint point);
  void OnSize(UINT type, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnColumnClick(NMHDR* header, LRESULT* result);
  void OnDblClick(NMHDR* header, LRESULT* result);
  void OnFolderChange() {}
  void ShowCount();
  int SelectedRow(int after) const;
  void Message(UINT textId);
};

// Shows the listing progress on the application's main window: mode 0 shows the listing
// label and progress text in place of the count, 1 sets the progress text, 3 shows the count
// again. Nothing without a main window.
void ShowListingProgress(int mode, const CString& text);

// The command-line tail of the program: the language folder name.
CString& PellumoLanguage();

namespace halvory::reports {
// Tests name the program's file (the folder of the language and help files); empty: the
// running program's own.
void SetProgramFileForTests(const CString& path);
// Texts compared by their UTF-16 code units: <0, 0 or >0.
int CompareUtf16(const CString& a, const CString& b);
}  // namespace halvory::reports
