/*
 * Adapts the shared report-name dialog to the document comparison: the constructor supplies the
 * template and the settings path, and both help routes end in one topic.
 */
#include "compare/documents/qmprxReportNameDlg.h"

#include "compare/documents/CompOptionsDlg.h"
#include "compare/documents/TextLookup.h"
#include "compare/features/qmsrvSettings.h"
#include "framework/CResHandleScope.h"

BEGIN_MESSAGE_MAP(qmprxReportNameDlg, CReportNameDlg)
  ON_BN_CLICKED(IDHELP, &qmprxReportNameDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmprxReportNameDlg::qmprxReportNameDlg(int allowSecondOption, CWnd* parent)
    : CReportNameDlg(IDD_COMPARE, GetSorvikCommonSettingsPath(), allowSecondOption, parent) {}

qmprxReportNameDlg::~qmprxReportNameDlg() = default;

void qmprxReportNameDlg::OnOptions() {
  // Must outlive DoModal, so that what the options dialog loads while it runs is looked up under
  // this scope.
  CResHandleScope resources;
  CompOptionsDlg options;
  options.m_nStartTab = 1;
  options.m_nStartPage = 1;
  options.m_nRememberedTab = 1;
  options.DoModal();
}

void qmprxReportNameDlg::OnHelp() { ShowPrxHelp(kHelpTopic); }

BOOL qmprxReportNameDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
