/*
 * Sends a report-name dialog's help button and its help message to one help topic, and opens the
 * options sheet at the report page when options are asked for.
 */
#include "compare/geometry/qmnvtReportNameDlg.h"

#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CPropertySheetOptions.h"
#include "platform/win/Shell.h"

BEGIN_MESSAGE_MAP(qmnvtReportNameDlg, CReportNameDlg)
  ON_BN_CLICKED(IDHELP, &qmnvtReportNameDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmnvtReportNameDlg::qmnvtReportNameDlg(CWnd* parent)
    : CReportNameDlg(IDD_COMPARE, NuvantaCommonSettingsPath(), 0, parent) {}

void qmnvtReportNameDlg::OnOptions() { ShowNuvantaOptions(CPropertySheetOptions::kReportPage); }

void qmnvtReportNameDlg::OnHelp() { ShowNuvantaHelp(kHelpTopic); }

BOOL qmnvtReportNameDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  // TRUE tells the framework that the help message has been handled.
  return TRUE;
}
