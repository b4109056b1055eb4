/*
 * Fits the shared report-name dialog to this tool: the help button and the help message both end
 * in OnHelp, which opens one topic of the file that GetSorvikHelpFilePath locates. The report
 * views translate between ids and names through the application's maps.
 */
#include "compare/features/qmsrvReportNameDlg.h"

#include <cstdlib>

#include "compare/features/qmOptSheet.h"
#include "compare/features/qmsrvApp.h"
#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "ui/CAddViewInRep.h"
#include "ui/ResourceStrings.h"

namespace {

constexpr UINT kReportNameHelpTopic = 1007;
constexpr UINT kReportNameHelpCommand = 15;
constexpr int kSorvikHelpFileString = 354;

}  // namespace

CString GetSorvikHelpFilePath() {
  qmsrvApp* app = GetSRVApp();
  if (!app) return CString();
  CResHandleScope resources(SrvResources());
  return CCvModulePaths(app).GetLanguageFolder() + LoadResString(kSorvikHelpFileString);
}

BEGIN_MESSAGE_MAP(qmsrvReportNameDlg, CReportNameDlg)
  ON_BN_CLICKED(IDHELP, &qmsrvReportNameDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmsrvReportNameDlg::qmsrvReportNameDlg(const CString& settingsKey, int allowArchive, CWnd* parent)
    : CReportNameDlg(IDD_COMPARE, settingsKey, allowArchive, parent) {}

void qmsrvReportNameDlg::OnOptions() {
  // The scope is opened before the sheet is built and lasts until DoModal returns, so it covers
  // the sheet's whole run.
  CResHandleScope resources(SrvResources());
  qmOptSheet sheet(nullptr, false);
  sheet.SetActivePage(2);
  sheet.DoModal();
}

void qmsrvReportNameDlg::OnHelp() {
  halvory::ui::ShowHelpTopic(kReportNameHelpTopic, GetSorvikHelpFilePath(), kReportNameHelpCommand);
}

BOOL qmsrvReportNameDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

CString qmsrvReportViews::GetViewNameById(int id) {
  CString idText, name;
  idText.Format("%d", id);
  if (qmsrvApp* app = GetSRVApp()) app->GetViewNameFromViewID(idText, name);
  return name;
}

// Gives 0 when there is no application or the id text stays empty; text that does not start with a
// number also reads as 0.
int qmsrvReportViews::GetViewIdByName(const CString& name) {
  CString idText;
  if (qmsrvApp* app = GetSRVApp()) app->GetViewIDFromViewName(name, idText);
  return idText.IsEmpty() ? 0 : std::atoi(idText.GetString());
}
