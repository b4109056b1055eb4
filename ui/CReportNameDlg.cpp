/*
 * Runs a modal dialog that collects a report name, two options and a report folder remembered in
 * the user's registry. OnInitDialog loads the folder, falls back to the temporary folder and fills
 * the controls; OnBrowse replaces and stores the folder; OnOK reads the controls back and closes.
 * The members are the shared state, which DoDataExchange moves to and from the controls, so the
 * getters hold the confirmed input after OK. m_ids, chosen once from the template id, lets the
 * same code serve two templates.
 */
#include "ui/CReportNameDlg.h"

#include "framework/CPathSplitter.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "ui/CFolderPathDialog.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmRepWriter.h"

namespace {

const char* const kNameRepositoryValue = "ReportRepositoryPath";
// The compare template's first option box and options button.
constexpr UINT kCompareFirstOption = 1089;
constexpr UINT kCompareOptions = 3;

// An empty text passes too, since the loop makes no pass; OnInitDialog relies on this to catch a
// missing setting.
bool OnlyPathSeparators(const CString& text) {
  for (char c : text.view())
    if (!halvory::platform::IsPathSeparator(c)) return false;
  return true;
}

}  // namespace

// One map serves both templates, so it lists the options button of each, and both lead to the same
// handler.
BEGIN_MESSAGE_MAP(CReportNameDlg, CDialog)
  ON_BN_CLICKED(CReportNameDlg::IDC_BROWSE, &CReportNameDlg::OnBrowse)
  ON_BN_CLICKED(CReportNameDlg::IDC_OPTIONS, &CReportNameDlg::OnOptionsButton)
  ON_BN_CLICKED(kCompareOptions, &CReportNameDlg::OnOptionsButton)
  ON_BN_CLICKED(kCompareFirstOption, &CReportNameDlg::OnFirstOptionClicked)
  ON_EN_CHANGE(CReportNameDlg::IDC_REPORT_NAME, &CReportNameDlg::OnNameChange)
END_MESSAGE_MAP()

CReportNameDlg::TemplateIds CReportNameDlg::IdsOf(UINT templateId) {
  if (templateId == IDD_COMPARE) return {401, kCompareFirstOption, kCompareOptions, 316};
  return {IDC_REPORT_FOLDER, IDC_FIRST_OPTION, IDC_OPTIONS, 319};
}

CReportNameDlg::CReportNameDlg(const CString& registryKey, int allowSecondOption, CWnd* parent)
    : CReportNameDlg(IDD, registryKey, allowSecondOption, parent) {}

CReportNameDlg::CReportNameDlg(UINT templateId, const CString& registryKey, int allowSecondOption, CWnd* parent)
    : CDialog(templateId, parent),
      m_strRegistryKey(registryKey),
      m_bAllowSecondOption(allowSecondOption),
      m_ids(IdsOf(templateId)) {}

// Sets the option without looking at the box; the exchange in OnOK later overwrites it with the
// box's actual state.
void CReportNameDlg::OnFirstOptionClicked() {
  if (m_ids.firstOption == kCompareFirstOption) m_bFirstOption = 1;
}

CString CReportNameDlg::GetReportPath() const {
  // Drops one trailing separator so that the join has exactly one: "D:/rep/" and "Bolt" give
  // "D:/rep/Bolt".
  CString folder = m_strReportFolder;
  if (!folder.IsEmpty() && halvory::platform::IsPathSeparator(folder[folder.GetLength() - 1]))
    folder = folder.Left(folder.GetLength() - 1);
  return folder + "/" + m_strReportName;
}

CString CReportNameDlg::ReadFolder() const {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, m_strRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return CString();
  char buffer[2048] = {};
  DWORD size = sizeof(buffer) - 1;  // keeps a terminating zero however the value was stored
  DWORD type = 0;
  // A value too long for the buffer makes the query fail, so it counts as no setting and
  // OnInitDialog takes the temporary folder.
  const LSTATUS status = RegQueryValueEx(key, kNameRepositoryValue, nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? halvory::ui::ReportFolderOfSetting(CString(buffer)) : CString();
}

void CReportNameDlg::WriteFolder(const CString& folder) const {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, m_strRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueEx(key, kNameRepositoryValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()),
                DWORD(folder.GetLength()));
  RegCloseKey(key);
}

BOOL CReportNameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strReportFolder = ReadFolder();
  // A root folder is as unusable for reports as none: the report writer would not use it.
  if (OnlyPathSeparators(m_strReportFolder)) {
    m_strReportFolder = GetTempFolder();
    WriteFolder(m_strReportFolder);
  }
  if (CWnd* folder = GetDlgItem(m_ids.folder)) folder->EnableWindow(FALSE);
  // Shows the folder just read. EnableOk must follow, because it measures the text in the name
  // control, not the member.
  UpdateData(FALSE);
  EnableOk();
  SetIcon(qmCvJpegUtils::LoadIconFromResources(m_ids.smallIcon), FALSE);
  if (CWnd* second = GetDlgItem(IDC_SECOND_OPTION)) second->EnableWindow(m_bAllowSecondOption != 0);
  return TRUE;
}

void CReportNameDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_REPORT_NAME, m_strReportName);
  DDX_Text(pDX, m_ids.folder, m_strReportFolder);
  DDX_Check(pDX, m_ids.firstOption, m_bFirstOption);
  DDX_Check(pDX, IDC_SECOND_OPTION, m_bSecondOption);
}

void CReportNameDlg::EnableOk() {
  CWnd* name = GetDlgItem(IDC_REPORT_NAME);
  CWnd* ok = GetDlgItem(IDOK);
  if (name && ok) ok->EnableWindow(name->GetWindowTextLength() > 0);
}

void CReportNameDlg::OnNameChange() { EnableOk(); }

void CReportNameDlg::OnBrowse() {
  // Saves what the user has typed so far; otherwise the UpdateData(FALSE) below would put the old
  // name and options back.
  UpdateData(TRUE);
  CFolderPathDialog chooser(0, CString(), m_strReportFolder, nullptr);
  if (chooser.DoModal() == S_OK) {
    // Kept at once, whether or not the dialog is confirmed.
    m_strReportFolder = chooser.GetFolderPath();
    WriteFolder(m_strReportFolder);
  }
  UpdateData(FALSE);
}

void CReportNameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strReportName.IsEmpty()) return;
  EndDialog(IDOK);
}
