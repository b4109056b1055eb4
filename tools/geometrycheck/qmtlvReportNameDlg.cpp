/*
 * Ties the shared report name dialog to the geometry check: the options button wraps the document
 * in a view source and hands it, with the application's report settings, to the report options
 * dialog. That source asks the application about standard views and the document about named and
 * report views, and answers empty or 0 when the one it needs is null.
 */
#include "tools/geometrycheck/qmtlvReportNameDlg.h"

#include <cstdlib>

#include "framework/CResHandleScope.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvCvSettings.h"
#include "tools/geometrycheck/qmtlvReportOptions.h"
#include "ui/ResourceStrings.h"

CString qmtlvReportViews::GetViewNameById(int id) {
  qmtlvCvApp* app = GetTlvApp();
  CString text;
  // The application looks a view up by the id's decimal text, so id 7 is asked for as "7".
  text.Format("%d", id);
  return app ? app->GetViewNameById(text) : CString();
}

int qmtlvReportViews::GetViewIdByName(const CString& name) {
  qmtlvCvApp* app = GetTlvApp();
  // atoi gives 0 for text that does not start with a number, so 0 also means that no usable id
  // came back.
  return app ? std::atoi(app->GetViewIdByName(name)) : 0;
}

std::vector<CString> qmtlvReportViews::GetUserViewNames() {
  std::vector<CString> names;
  if (m_pDocument) m_pDocument->GetUserViewNames(names);
  return names;
}

std::vector<CString> qmtlvReportViews::GetCustomReportViews() {
  std::vector<CString> views;
  if (m_pDocument) m_pDocument->GetReportViews(views);
  return views;
}

void qmtlvReportViews::SetCustomReportViews(const std::vector<CString>& views) {
  if (m_pDocument) m_pDocument->SetReportViews(views);
}

BEGIN_MESSAGE_MAP(qmtlvReportNameDlg, CReportNameDlg)
  ON_BN_CLICKED(IDHELP, &qmtlvReportNameDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmtlvReportNameDlg::qmtlvReportNameDlg(qmtlvCvDoc* document, const CString& settingsKey,
                                       int allowSecondOption, CWnd* parent)
    : CReportNameDlg(settingsKey, allowSecondOption, parent), m_pDocument(document) {}

void qmtlvReportNameDlg::OnOptions() {
  CResHandleScope resources;
  qmtlvCvApp* app = GetTlvApp();
  // Lives on the stack, which is enough because the options dialog uses the pointer only until
  // DoModal returns.
  qmtlvReportViews views(m_pDocument);
  qmtlvReportOptions options(app ? app->GetReportSettings() : nullptr, &views);
  options.DoModal();
}

void qmtlvReportNameDlg::OnHelp() {
  halvory::ui::ShowHelpTopic(kHelpTopic, GetLanguageFilePath(qmtlvReportOptions::kHelpFileString),
                             qmtlvReportOptions::kHelpContextCommand);
}

BOOL qmtlvReportNameDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
