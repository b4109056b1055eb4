#include "tools/geometrycheck/qmtlvReportOptions.h"

#include "framework/CSettingsKey.h"
#include "ui/CAddViewInRep.h"
#include "ui/ResourceStrings.h"

BEGIN_MESSAGE_MAP(qmtlvReportOptions, CDialog)
  ON_BN_CLICKED(qmtlvReportOptions::IDC_NO_ADDITIONAL_VIEWS, &qmtlvReportOptions::OnNoAdditionalViews)
  ON_BN_CLICKED(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS, &qmtlvReportOptions::OnAdditionalViews)
  ON_BN_CLICKED(qmtlvReportOptions::IDC_RESET, &qmtlvReportOptions::OnReset)
  ON_BN_CLICKED(qmtlvReportOptions::IDC_ADD_VIEWS, &qmtlvReportOptions::OnAddViews)
  ON_BN_CLICKED(IDHELP, &qmtlvReportOptions::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmtlvReportOptions::qmtlvReportOptions(CSettingsKey* settings,
                                       halvory::ui::ReportViewSource* views, UINT helpTopic,
                                       UINT templateId)
    : CDialog(templateId, nullptr), m_pDocument(views), m_pSettings(settings),
      m_nHelpTopic(helpTopic) {}

void qmtlvReportOptions::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_ADD_VIEWS, m_addViewsButton);
  DDX_Radio(pDX, IDC_NO_ADDITIONAL_VIEWS, m_nAdditionalViews);
}

BOOL qmtlvReportOptions::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pSettings) {
    m_pSettings->GetValue("bAdditionalViewsOpt", m_nAdditionalViews);
    m_pSettings->GetValue("ViewIDList", m_strViewIds);
  }
  if (m_nAdditionalViews == 0)
    if (CWnd* button = GetDlgItem(IDC_ADD_VIEWS)) button->EnableWindow(FALSE);
  UpdateData(FALSE);
  return TRUE;
}

void qmtlvReportOptions::OnNoAdditionalViews() {
  if (CWnd* button = GetDlgItem(IDC_ADD_VIEWS)) button->EnableWindow(FALSE);
}

void qmtlvReportOptions::OnAdditionalViews() {
  if (CWnd* button = GetDlgItem(IDC_ADD_VIEWS)) button->EnableWindow(TRUE);
}

void qmtlvReportOptions::OnReset() {
  m_nAdditionalViews = 0;
  if (CWnd* button = GetDlgItem(IDC_ADD_VIEWS)) button->EnableWindow(FALSE);
  UpdateData(FALSE);
}

void qmtlvReportOptions::OnAddViews() {
  CAddViewInRep picker(m_strViewIds, m_pDocument, nullptr);
  if (picker.DoModal() == IDOK) m_strViewIds = picker.GetViewIds();
}

CString qmtlvReportOptions::JoinViewNames(const std::vector<CString>& names) {
  CString joined;
  for (const CString& name : names) joined += name + "@";
  return joined;
}

void qmtlvReportOptions::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_pSettings) {
    m_pSettings->SetValue("bAdditionalViewsOpt", m_nAdditionalViews);
    m_pSettings->SetValue("ViewIDList", m_strViewIds);
    m_pSettings->SetValue("UserDefinedViewList",
                          JoinViewNames(m_pDocument ? m_pDocument->GetCustomReportViews()
                                                    : std::vector<CString>()));
    m_pSettings->SaveToRegistry();
  }
  EndDialog(IDOK);
}

void qmtlvReportOptions::OnHelp() {
  halvory::ui::ShowHelpTopic(m_nHelpTopic, GetLanguageFilePath(kHelpFileString),
                             kHelpContextCommand);
}

BOOL qmtlvReportOptions::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
