/*
 * Builds a dialog's window and child controls from a template and drives it modally or modelessly.
 * DoModal and Create share CreateModalWindow, which finds the template and passes it to
 * CreateFromTemplate; WM_INITDIALOG then reaches OnInitDialog through DefWindowProc. In a modal
 * run EndDialog only records the result and the ended flag, and RunModalLoop reads both before it
 * destroys the window. The file and colour dialogs build no window: their DoModal puts a request
 * to the user agent and keeps the answer.
 */
#include "platform/mfc/CDialog.h"

#include <filesystem>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

using halvory::platform::ControlKind;

// IDOK and IDCANCEL come in as WM_COMMAND, so a button, WM_CLOSE and the end of a modal run all
// take the same route, and an override of the virtual OnOK or OnCancel sees each of them.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

std::unique_ptr<CWnd> CreateControlForKind(int kind) {
  // CreateFromTemplate casts its combo and list boxes by kind, so those two cases must keep making
  // exactly these classes. The four button kinds share CButton and differ only in the style from
  // StyleOf; an unknown kind gets a plain CWnd, never null.
  switch (ControlKind(kind)) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Radio:
    case ControlKind::GroupBox:
      return std::make_unique<CButton>();
    case ControlKind::Edit:
      return std::make_unique<CEdit>();
    case ControlKind::Static:
      return std::make_unique<CStatic>();
    case ControlKind::ComboBox:
      return std::make_unique<CComboBox>();
    case ControlKind::ListBox:
      return std::make_unique<CListBox>();
    case ControlKind::ListView:
      return std::make_unique<CListCtrl>();
    case ControlKind::TreeView:
      return std::make_unique<CTreeCtrl>();
    case ControlKind::Slider:
      return std::make_unique<CSliderCtrl>();
    case ControlKind::Spin:
      return std::make_unique<CSpinButtonCtrl>();
    case ControlKind::Progress:
      return std::make_unique<CProgressCtrl>();
    case ControlKind::Tab:
      return std::make_unique<CTabCtrl>();
    case ControlKind::Custom:
    default:
      return std::make_unique<CWnd>();
  }
}

namespace {

// Controls are visible unless the template says "hidden"; the other general styles must be asked
// for. Kinds without a case of their own keep just these general bits.
DWORD StyleOf(const halvory::platform::ControlTemplate& c) {
  DWORD style = WS_CHILD;
  if (!c.HasStyle("hidden")) style |= WS_VISIBLE;
  if (c.HasStyle("disabled")) style |= WS_DISABLED;
  if (c.HasStyle("group")) style |= WS_GROUP;
  if (c.HasStyle("tabstop")) style |= WS_TABSTOP;
  bool manual = c.HasStyle("manual");
  switch (c.kind) {
    // Win32 button types are numbers, not independent flags, so each branch adds exactly one. A
    // check box with "3state" gets BS_AUTO3STATE, and with "manual" as well BS_3STATE.
    case ControlKind::Button:
      style |= c.HasStyle("default") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case ControlKind::CheckBox:
      style |= c.HasStyle("3state") ? (manual ? BS_3STATE : BS_AUTO3STATE) : (manual ? BS_CHECKBOX : BS_AUTOCHECKBOX);
      break;
    case ControlKind::Radio:
      style |= manual ? BS_RADIOBUTTON : BS_AUTORADIOBUTTON;
      break;
    case ControlKind::GroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::Edit:
      if (c.HasStyle("readonly")) style |= ES_READONLY;
      if (c.HasStyle("multiline")) style |= ES_MULTILINE;
      if (c.HasStyle("number")) style |= ES_NUMBER;
      if (c.HasStyle("password")) style |= ES_PASSWORD;
      break;
    case ControlKind::ComboBox:
      style |= c.HasStyle("dropdown") ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
      if (c.HasStyle("sort")) style |= CBS_SORT;
      if (c.HasStyle("ownerdrawfixed")) style |= CBS_OWNERDRAWFIXED;
      if (c.HasStyle("ownerdrawvariable")) style |= CBS_OWNERDRAWVARIABLE;
      if (c.HasStyle("hasstrings")) style |= CBS_HASSTRINGS;
      break;
    case ControlKind::ListBox:
      if (c.HasStyle("sort")) style |= LBS_SORT;
      if (c.HasStyle("notify")) style |= LBS_NOTIFY;
      if (c.HasStyle("ownerdrawfixed")) style |= LBS_OWNERDRAWFIXED;
      if (c.HasStyle("hasstrings")) style |= LBS_HASSTRINGS;
      if (c.HasStyle("usetabstops")) style |= LBS_USETABSTOPS;
      if (c.HasStyle("wantkeyboardinput")) style |= LBS_WANTKEYBOARDINPUT;
      if (c.HasStyle("multiple")) style |= LBS_MULTIPLESEL;
      if (c.HasStyle("extended")) style |= LBS_EXTENDEDSEL;
      break;
    case ControlKind::ListView:
      style |= LVS_REPORT;
      if (c.HasStyle("singlesel")) style |= LVS_SINGLESEL;
      if (c.HasStyle("showselalways")) style |= LVS_SHOWSELALWAYS;
      if (c.HasStyle("editlabels")) style |= LVS_EDITLABELS;
      if (c.HasStyle("ownerdrawfixed")) style |= LVS_OWNERDRAWFIXED;
      break;
    case ControlKind::Slider:
      if (c.HasStyle("vertical")) style |= TBS_VERT;
      break;
    case ControlKind::TreeView:
      if (c.HasStyle("editlabels")) style |= TVS_EDITLABELS;
      break;
    default:
      break;
  }
  return style;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // Covers a window still open when the object dies. Overrides in derived classes no longer run at
  // this point.
  if (m_hWnd) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(const halvory::platform::DialogTemplate& t, CWnd* parent, bool child) {
  if (m_hWnd) return FALSE;
  // The dialog's own window comes first because every control attaches to it as parent. A
  // top-level dialog attaches without a parent and keeps it only in m_pParentWnd.
  AttachWindow(child ? parent : nullptr, t.id, t.caption.c_str(), child ? WS_CHILD : (WS_POPUP | WS_CAPTION), t.rect);
  m_pParentWnd = parent;
  for (const auto& c : t.controls) {
    std::unique_ptr<CWnd> control = CreateControlForKind(int(c.kind));
    // Ownership moves to the dialog here; the raw pointer is what remains for attaching the
    // control and filling its items.
    CWnd* raw = AdoptChild(std::move(control));
    raw->AttachWindow(this, UINT(c.id), c.caption.c_str(), StyleOf(c), c.rect);
    if (c.kind == ControlKind::ComboBox)
      for (const std::string& item : c.items) static_cast<CComboBox*>(raw)->AddString(item.c_str());
    else if (c.kind == ControlKind::ListBox)
      for (const std::string& item : c.items) static_cast<CListBox*>(raw)->AddString(item.c_str());
  }
  return TRUE;
}

bool CDialog::CreateModalWindow() {
  halvory::platform::DialogTemplate t;
  // Template id 0 skips the lookup and gives a dialog without controls. A failed lookup returns
  // false, which DoModal turns into -1 and Create into FALSE.
  if (m_nIDTemplate == 0) {
    t.id = 0;
  } else if (!halvory::platform::LoadDialogTemplate(AfxGetResourceHandle(), m_nIDTemplate, t)) {
    return false;
  }
  // A modeless dialog of a child template lives inside its parent (a control, a tab).
  const bool child = m_creatingModeless && m_pParentWnd && t.HasStyle("child");
  return CreateFromTemplate(t, m_pParentWnd, child) != FALSE;
}

INT_PTR CDialog::DoModal() {
  // An object that already has a window, for instance from Create, cannot also run modally.
  // Resetting m_ended below lets the same object run again later.
  if (m_hWnd || m_modalRunning) return -1;
  m_ended = false;
  m_nModalResult = -1;
  if (!CreateModalWindow()) return -1;
  // Set only after the window exists, so a failed build leaves it false, and before WM_INITDIALOG,
  // so EndDialog called from OnInitDialog does not take the modeless path.
  m_modalRunning = true;
  return RunModalLoop();
}

INT_PTR CDialog::RunModalLoop() {
  // Handlers may destroy the window during the run, so the handle is kept for the ::IsWindow
  // checks.
  HWND self = m_hWnd;
  ShowWindow(SW_SHOW);
  SendMessage(WM_INITDIALOG);
  // Messages posted during initialisation are handled before the agent acts; if they or
  // OnInitDialog end the dialog, the agent is skipped.
  halvory::platform::PumpMessages();
  halvory::platform::UserAgent& agent = halvory::platform::CurrentUserAgent();
  if (!m_ended && ::IsWindow(self)) agent.RunDialog(*this);
  halvory::platform::PumpMessages();
  // A dialog nobody closed is closed as Esc would close it.
  if (!m_ended && ::IsWindow(self)) SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // An OnCancel override may decline to end the dialog, or the window may already be gone; the run
  // still finishes, with IDCANCEL.
  if (!m_ended) EndDialog(IDCANCEL);
  // Copied before DestroyWindow, whose handlers could still call EndDialog with another code.
  INT_PTR result = m_nModalResult;
  m_modalRunning = false;
  if (m_hWnd) DestroyWindow();
  agent.DialogEnded(*this, result);
  return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (m_hWnd) return FALSE;
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  m_ended = false;
  m_creatingModeless = true;
  const bool made = CreateModalWindow();
  // Cleared before the failure check, so the flag never outlives this one build.
  m_creatingModeless = false;
  if (!made) return FALSE;
  HWND self = m_hWnd;
  SendMessage(WM_INITDIALOG);
  // FALSE also when OnInitDialog destroyed the window.
  return ::IsWindow(self);
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_ended = true;
  // A modeless dialog only hides; its owner destroys it.
  if (!m_modalRunning && m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  // Copies members into the controls; an override that skips the base call leaves them unfilled.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When the data is rejected the dialog stays open and m_ended stays false.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

CWnd* CDialog::FindControlForUser(int id) { return GetDlgItem(id); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_CLOSE:
      // Closing a dialog's window is its Cancel.
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      // The base class is not called, so closing destroys nothing by itself; OnCancel decides.
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// CFileDialog ------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_open(bOpenFileDialog != FALSE), m_defExt(lpszDefExt),
      m_fileName(lpszFileName), m_filter(lpszFilter) {
  m_ofn.lStructSize = sizeof(OPENFILENAME);
  m_ofn.Flags = dwFlags;
}

// m_ofn is read only now, so callers can set title and folder after construction. It holds bare
// pointers, so those strings must live until this call.
INT_PTR CFileDialog::DoModal() {
  halvory::platform::FileDialogRequest request;
  request.open = m_open;
  request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
  request.defaultExtension = m_defExt.str();
  request.fileName = m_fileName.str();
  request.filter = m_filter.str();
  request.initialFolder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
  request.flags = m_ofn.Flags;
  std::optional<std::string> chosen = halvory::platform::CurrentUserAgent().ChooseFile(request);
  // An empty answer counts as cancel, and either way the path of an earlier run is cleared.
  if (!chosen || chosen->empty()) {
    m_path.Empty();
    return IDCANCEL;
  }
  std::filesystem::path p(*chosen);
  // Only when saving: with default extension "txt", "report" becomes "report.txt", while
  // "report.csv" and "v1.2" already have an extension and stay.
  if (!m_open && !p.has_extension() && !m_defExt.IsEmpty()) p += "." + m_defExt.str();
  m_path = p.string();
  return IDOK;
}

CString CFileDialog::GetFileName() const { return std::filesystem::path(m_path.str()).filename().string(); }

CString CFileDialog::GetFileExt() const {
  std::string ext = std::filesystem::path(m_path.str()).extension().string();
  // Drops the leading dot; the test is needed because substr(1) throws on an empty string.
  // "b.tar.gz" gives "gz" here and "b.tar" as title.
  return ext.empty() ? CString() : CString(ext.substr(1));
}

CString CFileDialog::GetFileTitle() const { return std::filesystem::path(m_path.str()).stem().string(); }

CString CFileDialog::GetFolderPath() const { return std::filesystem::path(m_path.str()).parent_path().string(); }

// CColorDialog -----------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_colour(clrInit & 0x00FFFFFF), m_flags(dwFlags) {}

INT_PTR CColorDialog::DoModal() {
  halvory::platform::ColourDialogRequest request;
  request.initial = m_colour;
  request.flags = m_flags;
  std::optional<COLORREF> chosen = halvory::platform::CurrentUserAgent().ChooseColour(request);
  // Cancel leaves the earlier colour in place, unlike the file dialog's path.
  if (!chosen) return IDCANCEL;
  // Keeps the three colour bytes only: 0xFF0000FF is stored as 0x000000FF.
  m_colour = *chosen & 0x00FFFFFF;
  return IDOK;
}
