#include "compare/geometry/qmnvtReportNameDlg.h"

#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "platform/win/Shell.h"

BEGIN_MESSAGE_MAP(qmnvtReportNameDlg, CReportNameDlg)
  ON_BN_CLICKED(IDHELP, &qmnvtReportNameDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmnvtReportNameDlg::qmnvtReportNameDlg(CWnd* parent)
    : CReportNameDlg(IDD_COMPARE, NuvantaCommonSettingsPath(), 0, parent) {}

void qmnvtReportNameDlg::OnHelp() { HtmlHelp(nullptr, GetNuvantaHelpFilePath().str().c_str(), HH_HELP_CONTEXT, kHelpTopic); }

BOOL qmnvtReportNameDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
