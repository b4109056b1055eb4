/*
 * Lists the reports found below a folder and keeps the list usable while it is refilled, sorted
 * and acted upon. The folder edit is the source for a listing: RefreshList reads it, has
 * CRepositoryMgr search the tree and adds a row for each page it can read. Column 4 holds the
 * page's path and serves as the row's key, from which opening, deleting, copying and the
 * remembered selection all work. Row numbers change with sorting and refilling, so the selection
 * is saved as paths beforehand and looked up again afterwards.
 */
#include "reports/CPellumoDlg.h"

#include <algorithm>

#include "framework/CPathSplitter.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"
#include "platform/win/Module.h"
#include "platform/win/Shell.h"
#include "reports/CRepositoryMgr.h"
#include "reports/PellumoResource.h"
#include "reports/ReportPage.h"
#include "ui/CFolderPathDialog.h"
#include "ui/HtmlText.h"
#include "ui/qmCvJpegUtils.h"

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\TARVEL\\Tarvelon\\Corvane2000\\QM3.1\\CommonSettings";
constexpr DWORD_PTR kHelpContext = 1042;
// List styles the class library knows by value only.
constexpr DWORD kInfoTip = 0x400;
constexpr DWORD kDoubleBuffer = 0x10000;
constexpr DWORD kTrackSelect = 0x8;

CString& ProgramFileForTests() {
  static CString path;
  return path;
}

}  // namespace

CString& PellumoLanguage() {
  static CString language;
  return language;
}

namespace halvory::reports {

void SetProgramFileForTests(const CString& path) { ProgramFileForTests() = path; }

// Compares 16-bit units, not bytes or code points, which matters beyond U+FFFF: U+1F600 starts
// with the unit D83D and so sorts before U+FF5E, although its code point is higher. When one text
// is the beginning of the other, the shorter one comes first.
int CompareUtf16(const CString& a, const CString& b) {
  const std::string ua = halvory::ui::ToUtf16LE(a.view()), ub = halvory::ui::ToUtf16LE(b.view());
  const std::size_t n = std::min(ua.size(), ub.size()) / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = static_cast<unsigned char>(ua[2 * i]) | (static_cast<unsigned char>(ua[2 * i + 1]) << 8);
    const unsigned y = static_cast<unsigned char>(ub[2 * i]) | (static_cast<unsigned char>(ub[2 * i + 1]) << 8);
    if (x != y) return x < y ? -1 : 1;
  }
  return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

}  // namespace halvory::reports

// The listing runs inside a message handler, so no paint messages are handled meanwhile;
// UpdateWindow at the end paints the new text at once. A mode other than 0, 1 or 3 changes no
// control and just repaints.
void ShowListingProgress(int mode, const CString& text) {
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (!main || !main->GetSafeHwnd()) return;
  auto show = [main](int id, int state) {
    if (CWnd* control = main->GetDlgItem(id)) control->ShowWindow(state);
  };
  if (mode == 0) {
    show(IDC_PELLUMO_LISTING_LABEL, SW_SHOW);
    show(IDC_PELLUMO_PROGRESS, SW_SHOW);
    show(IDC_PELLUMO_COUNT, SW_HIDE);
  } else if (mode == 1) {
    main->SetDlgItemText(IDC_PELLUMO_PROGRESS, text);
  } else if (mode == 3) {
    show(IDC_PELLUMO_LISTING_LABEL, SW_HIDE);
    show(IDC_PELLUMO_PROGRESS, SW_HIDE);
    show(IDC_PELLUMO_COUNT, SW_SHOW);
  }
  main->Invalidate();
  main->UpdateWindow();
}

IMPLEMENT_DYNAMIC(CPellumoDlg, CDialog)

BEGIN_MESSAGE_MAP(CPellumoDlg, CDialog)
  ON_WM_CONTEXTMENU()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_BN_CLICKED(IDC_PELLUMO_BROWSE, &CPellumoDlg::OnBrowseFolder)
  ON_BN_CLICKED(IDC_PELLUMO_DELETE, &CPellumoDlg::OnDeleteReports)
  ON_COMMAND(ID_PELLUMO_DELETE, &CPellumoDlg::OnDeleteReports)
  ON_BN_CLICKED(IDC_PELLUMO_COPY, &CPellumoDlg::OnCopyReports)
  ON_COMMAND(ID_PELLUMO_COPY, &CPellumoDlg::OnCopyReports)
  ON_BN_CLICKED(IDC_PELLUMO_REFRESH, &CPellumoDlg::RefreshList)
  ON_COMMAND(IDC_PELLUMO_HELP, &CPellumoDlg::OnHelp)
  ON_BN_CLICKED(IDC_PELLUMO_REPOSITORY, &CPellumoDlg::OnChangeRepository)
  ON_BN_CLICKED(IDC_PELLUMO_OPEN, &CPellumoDlg::OnOpenReport)
  ON_COMMAND(ID_PELLUMO_OPEN, &CPellumoDlg::OnOpenReport)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_PELLUMO_LIST, &CPellumoDlg::OnColumnClick)
  ON_NOTIFY(NM_DBLCLK, IDC_PELLUMO_LIST, &CPellumoDlg::OnDblClick)
  ON_EN_CHANGE(IDC_PELLUMO_FOLDER, &CPellumoDlg::OnFolderChange)
END_MESSAGE_MAP()

CPellumoDlg::CPellumoDlg(UINT templateId, CWnd* parent, int resizeFlags)
    : CDialog(templateId, parent), CResize(this, resizeFlags) {
  // The help path is composed once, here, so the language name and the language resources must be
  // in place before the dialog is constructed.
  CString helpFile;
  helpFile.LoadString(IDS_PELLUMO_HELP_FILE);
  m_strHelpFile = GetProgramFolder() + "../lang/" + PellumoLanguage() + "/" + helpFile;
}

CPellumoDlg::~CPellumoDlg() = default;

// Tries three sources in turn: the loaded module whose name is the help file string, then the path
// set for tests, then the running program. The first one that gives a non-empty path decides, so
// the test path has no effect while the help module is loaded.
CString CPellumoDlg::GetProgramFolder() {
  CString name;
  name.LoadString(IDS_PELLUMO_HELP_FILE);
  CString path;
  if (!name.IsEmpty()) {
    if (HMODULE module = GetModuleHandle(name)) path = CString(halvory::platform::ModuleFileName(module));
  }
  if (path.IsEmpty()) path = ProgramFileForTests();
  if (path.IsEmpty()) {
    char buffer[1000] = {};
    // One byte less than the zeroed buffer is offered, so the text stays terminated even when the
    // path is cut off.
    GetModuleFileName(nullptr, buffer, 999);
    path = CString(buffer);
  }
  return CPathSplitter(path).GetFolder();
}

void CPellumoDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_PELLUMO_LIST, m_lstReports);
  DDX_Text(pDX, IDC_PELLUMO_FOLDER, m_strFolder);
  DDX_Text(pDX, IDC_PELLUMO_COUNT, m_strCount);
}

BOOL CPellumoDlg::OnInitDialog() {
  // The base call runs the data exchange that attaches m_lstReports to its control; InsertColumns
  // and RefreshList need that list and therefore come later.
  CDialog::OnInitDialog();
  Init();
  if (HICON icon = qmCvJpegUtils::LoadIconFromResources(IDI_PELLUMO)) SetIcon(icon, FALSE);
  m_strSettingsKey = kSettingsKey;
  CRepositoryMgr repository;
  // Leaves m_strFolder as it is, here empty, when no path is stored. The emptiness test below thus
  // recognizes a first start, and the temporary folder is taken and stored as the repository.
  repository.ReadRepositoryPath(m_strSettingsKey, m_strFolder);
  if (m_strFolder.IsEmpty()) {
    char buffer[1024] = {};
    GetTempPath(sizeof buffer, buffer);
    m_strFolder = CString(buffer);
    repository.WriteRepositoryPath(m_strSettingsKey, m_strFolder);
  }
  // Puts the folder into the edit before RefreshList, which reads it back from there and not from
  // the member.
  UpdateData(FALSE);
  if (!repository.FolderExists(m_strFolder)) CreateDirectory(m_strFolder, nullptr);
  struct Layout {
    int id;
    float left, top, right, bottom;
  };
  static constexpr Layout kLayout[] = {
      {IDC_PELLUMO_FOLDER, 0, 0, 1, 0},       {IDC_PELLUMO_BROWSE, 1, 0, 1, 0},
      {IDC_PELLUMO_LIST, 0, 0, 1, 1},         {IDC_PELLUMO_FRAME, 0, 0, 1, 1},
      {IDC_PELLUMO_OPEN, 0.5f, 1, 0.5f, 1},   {IDC_PELLUMO_COPY, 0.5f, 1, 0.5f, 1},
      {IDC_PELLUMO_DELETE, 0.5f, 1, 0.5f, 1}, {IDC_PELLUMO_REPOSITORY, 0.5f, 1, 0.5f, 1},
      {IDCANCEL, 0.5f, 1, 0.5f, 1},           {IDC_PELLUMO_HELP, 0.5f, 1, 0.5f, 1},
      {IDC_PELLUMO_LISTING_LABEL, 0, 1, 0, 1}, {IDC_PELLUMO_PROGRESS, 0, 1, 1, 1},
      {IDC_PELLUMO_COUNT, 1, 1, 1, 1}};
  for (const Layout& l : kLayout) Add(l.id, l.left, l.top, l.right, l.bottom);
  // The columns must exist before the first rows, because AddReportRow fills columns 1 to 4 as
  // subitems.
  InsertColumns();
  ShowWindow(SW_SHOW);
  RefreshList();
  return TRUE;
}

void CPellumoDlg::InsertColumns() {
  CRect client;
  m_lstReports.GetClientRect(&client);
  // A fifth of the list's width for each of the five columns: 503 pixels give 100. A list without
  // width still gets columns of 1.
  const int width = std::max(1, int(client.Width() * 0.2));
  for (int column = 0; column < 5; ++column) {
    CString title;
    // The five titles have consecutive string ids, in column order; OnColumnClick relies on the
    // same numbering.
    title.LoadString(IDS_PELLUMO_COLUMN_NAME + column);
    m_lstReports.InsertColumn(column, title, LVCFMT_LEFT, width);
  }
}

void CPellumoDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout(CPoint(0, 0));
}

void CPellumoDlg::OnGetMinMaxInfo(MINMAXINFO* info) { GetMinMaxInfo(info); }

void CPellumoDlg::Message(UINT textId) {
  CString text, caption;
  text.LoadString(textId);
  caption.LoadString(IDS_PELLUMO_CAPTION);
  MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
}

void CPellumoDlg::ShowCount() {
  m_strCount.Format(IDS_PELLUMO_COUNT, m_lstReports.GetItemCount());
  SetDlgItemText(IDC_PELLUMO_COUNT, m_strCount);
}

// Refills the list from disk. A missing folder is reported and leaves the old rows standing.
// Otherwise the selection is saved before DeleteAllItems, because the remembered paths come from
// the rows themselves, and is looked up again once the new rows are in. The closing mode 3 call is
// reached on both ways, so the count always replaces the progress text again.
void CPellumoDlg::RefreshList() {
  ShowListingProgress(0, CString());
  GetDlgItemText(IDC_PELLUMO_FOLDER, m_strFolder);
  CRepositoryMgr check;
  if (!check.FolderExists(m_strFolder)) {
    Message(IDS_PELLUMO_NO_FOLDER);
  } else {
    RememberSelection();
    ShowCount();
    m_lstReports.DeleteAllItems();
    ShowCount();
    GetDlgItemText(IDC_PELLUMO_FOLDER, m_strFolder);
    {
      CWaitCursor wait;
      CRepositoryMgr repository;
      std::vector<CString> pages;
      repository.FindReports(m_strFolder, pages);
      // Advances only when a row was really added, so a page that cannot be read leaves no gap in
      // the row numbers.
      int row = 0;
      for (const CString& page : pages)
        if (AddReportRow(page, row)) ++row;
      ShowCount();
    }
    RestoreSelection();
  }
  ShowListingProgress(3, CString());
}

bool CPellumoDlg::AddReportRow(const CString& page, int row) {
  CString text;
  if (!halvory::reports::ReadReportPageText(page, true, text)) return false;
  // The writer stores the fields escaped for HTML; the list shows them as the user wrote them.
  const halvory::reports::ReportPageFields fields =
      halvory::reports::DecodeReportPageFields(halvory::reports::ParseReportPageFields(text));
  // The index InsertItem returns is used for the subitems, not the requested row, so the texts
  // land on the item actually created.
  const int index = m_lstReports.InsertItem(row, fields.reportName);
  m_lstReports.SetItemText(index, 1, fields.toolName);
  m_lstReports.SetItemText(index, 2, fields.user);
  m_lstReports.SetItemText(index, 3, fields.date);
  m_lstReports.SetItemText(index, 4, page);
  m_lstReports.SetExtendedStyle((m_lstReports.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES |
                                 kInfoTip | kDoubleBuffer) &
                                ~kTrackSelect);
  return true;
}

void CPellumoDlg::OnColumnClick(NMHDR* header, LRESULT* result) {
  RememberSelection();
  ClearSelection();
  const auto* info = reinterpret_cast<const NMLISTVIEW*>(header);
  // The clicked column is recognized by its title, compared without case against the five title
  // strings; a title that matches none of them sorts nothing.
  const CString title = m_lstReports.GetColumnText(info->iSubItem).Left(50);
  int column = -1;
  for (int c = 0; c < 5 && column < 0; ++c) {
    CString name;
    name.LoadString(IDS_PELLUMO_COLUMN_NAME + c);
    if (title.CompareNoCase(name) == 0) column = c;
  }
  // One toggle serves all columns. The first click sorts ascending and the next descending, even
  // on a different column: name first, then date, gives dates in descending order.
  const bool ascending = m_nSortToggle == 0;
  if (column >= 0) SortByColumn(column, ascending);
  m_nSortToggle = ascending ? 1 : 0;
  UpdateData(FALSE);
  RestoreSelection();
  *result = 0;
}

// Quicksort in place on the list's own rows, swapping texts column by column. A row's selected
// state does not travel with its texts, which is why OnColumnClick clears the selection first and
// restores it by path. Example, ascending, rows b, c, a: the pivot is c, so c and a change places,
// giving b, a, c with lo 2 and hi 1; the call for rows 0 to 1 then yields a, b, c.
void CPellumoDlg::SortByColumn(int column, bool ascending, int low, int high) {
  if (column >= m_lstReports.GetColumnCount()) return;
  if (high == -1) high = m_lstReports.GetItemCount() - 1;
  // Also ends the call on an empty list, where high is still -1 after the line above. The
  // recursive calls never pass -1, as they are made only for ranges of at least two rows.
  if (high <= low) return;
  using halvory::reports::CompareUtf16;
  // Kept as a text and not as a row number, because the swaps may move the pivot's row.
  const CString pivot = m_lstReports.GetItemText((low + high) / 2, column);
  auto text = [&](int row) { return m_lstReports.GetItemText(row, column); };
  int lo = low, hi = high;
  while (lo <= hi) {
    if (ascending) {
      while (lo < high && CompareUtf16(text(lo), pivot) < 0) ++lo;
      while (hi > low && CompareUtf16(text(hi), pivot) > 0) --hi;
    } else {
      while (lo < high && CompareUtf16(text(lo), pivot) > 0) ++lo;
      while (hi > low && CompareUtf16(text(hi), pivot) < 0) --hi;
    }
    if (lo <= hi) {
      // Rows with equal texts in the sort column stay where they are, which saves rewriting all
      // their columns; the indexes still move on, so the loop ends.
      if (text(lo) != text(hi)) {
        for (int c = 0; c < m_lstReports.GetColumnCount(); ++c) {
          const CString a = m_lstReports.GetItemText(lo, c);
          m_lstReports.SetItemText(lo, c, m_lstReports.GetItemText(hi, c));
          m_lstReports.SetItemText(hi, c, a);
        }
      }
      ++lo;
      --hi;
    }
  }
  if (low < hi) SortByColumn(column, ascending, low, hi);
  if (lo < high) SortByColumn(column, ascending, lo, high);
}

int CPellumoDlg::SelectedRow(int after) const { return m_lstReports.GetNextItem(after, LVNI_SELECTED); }

void CPellumoDlg::RememberSelection() {
  m_aSelection.clear();
  for (int row = SelectedRow(-1); row >= 0; row = SelectedRow(row))
    m_aSelection.push_back(m_lstReports.GetItemText(row, 4));
}

// Selects the rows whose path is among the remembered ones, ignoring case. A path is taken out
// once matched, so it selects one row and the loop can stop early. Paths of reports that are gone
// stay in m_aSelection until RememberSelection clears it.
void CPellumoDlg::RestoreSelection() {
  for (int row = 0; row < m_lstReports.GetItemCount() && !m_aSelection.empty(); ++row) {
    const CString path = m_lstReports.GetItemText(row, 4);
    auto found = std::find_if(m_aSelection.begin(), m_aSelection.end(),
                              [&](const CString& p) { return p.CompareNoCase(path) == 0; });
    if (found == m_aSelection.end()) continue;
    m_lstReports.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_aSelection.erase(found);
  }
}

void CPellumoDlg::ClearSelection() {
  for (int row = SelectedRow(-1); row >= 0; row = SelectedRow(row)) m_lstReports.SetItemState(row, 0, LVIS_SELECTED);
}

void CPellumoDlg::OnOpenReport() {
  UpdateData(TRUE);
  const UINT selected = m_lstReports.GetSelectedCount();
  if (selected > 1) return Message(IDS_PELLUMO_OPEN_ONE);
  if (selected == 0) return Message(IDS_PELLUMO_NO_SELECTION);
  const CString page = m_lstReports.GetItemText(SelectedRow(-1), 4);
  // The list may be older than the disk, so a page removed since the last refresh is reported here
  // instead of being handed to the shell.
  if (GetFileAttributes(page) == INVALID_FILE_ATTRIBUTES) return Message(IDS_PELLUMO_PAGE_GONE);
  ShellExecute(nullptr, "open", page, nullptr, nullptr, SW_SHOWNORMAL);
}

void CPellumoDlg::OnDblClick(NMHDR* header, LRESULT* result) {
  if (m_lstReports.GetSelectedCount() > 0) OnOpenReport();
  UpdateData(TRUE);
  *result = 0;
}

void CPellumoDlg::OnContextMenu(CWnd* wnd, CPoint point) {
  if (m_lstReports.GetSelectedCount() == 0) return;
  // The point (-1, -1) means the menu was called up by keyboard. It is then placed 5 pixels inside
  // the window's upper left corner, in screen coordinates as TrackPopupMenu expects.
  if (point.x == -1 && point.y == -1) {
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    point = CPoint(client.left + 5, client.top + 5);
  }
  // The menu's commands carry their texts in the string table under their own ids.
  CMenu menu;
  menu.CreatePopupMenu();
  for (UINT id : {ID_PELLUMO_DELETE, ID_PELLUMO_OPEN, ID_PELLUMO_COPY}) {
    CString text;
    text.LoadString(id);
    menu.AppendMenu(MF_STRING, id, text);
  }
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Changes the edit and the list only; the stored repository path stays, unlike in
// OnChangeRepository.
void CPellumoDlg::OnBrowseFolder() {
  CString start;
  GetDlgItemText(IDC_PELLUMO_FOLDER, start);
  if (start.IsEmpty()) start = m_strFolder;
  CFolderPathDialog dialog(0, CString(), start, this);
  if (dialog.DoModal() != S_OK) return;
  m_strFolder = dialog.GetFolderPath();
  SetDlgItemText(IDC_PELLUMO_FOLDER, m_strFolder);
  RefreshList();
}

void CPellumoDlg::OnChangeRepository() {
  CRepositoryMgr repository;
  repository.ReadRepositoryPath(m_strSettingsKey, m_strFolder);
  CString caption;
  caption.LoadString(IDS_PELLUMO_CHOOSE_REPOSITORY);
  CFolderPathDialog dialog(0, caption, m_strFolder, this);
  if (dialog.DoModal() != S_OK) return;
  m_strFolder = dialog.GetFolderPath();
  repository.WriteRepositoryPath(m_strSettingsKey, m_strFolder);
  SetDlgItemText(IDC_PELLUMO_FOLDER, m_strFolder);
  RefreshList();
}

void CPellumoDlg::OnHelp() { HtmlHelp(nullptr, m_strHelpFile, HH_HELP_CONTEXT, kHelpContext); }
