/*
 * Connects the shared report dialogs to the symmetry tool's document and settings.
 * qmmrlReportViews answers the view picker by passing its questions to the application object or
 * the document, and gives empty answers when either is absent. The name dialog opens the options
 * dialog, which works on the tool's settings key and on a view source built for the same document.
 */
#include "tools/symmetry/qmmrlReportDialogs.h"

#include <cstdlib>

#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlSettings.h"
#include "ui/ResourceStrings.h"

// ---- qmmrlReportViews ---------------------------------------------------------------------

CString qmmrlReportViews::GetViewNameById(int id) {
  // The application looks views up by their id as text, so the number is formatted first. Without
  // the application the name stays empty.
  CString idText, name;
  idText.Format("%d", id);
  if (g_pToolApp) g_pToolApp->GetViewNameById(idText, name);
  return name;
}

int qmmrlReportViews::GetViewIdByName(const CString& name) {
  CString idText;
  if (g_pToolApp) g_pToolApp->GetViewIdByName(name, idText);
  // An empty id text means that no view of this name was found, and -1 reports it.
  return idText.IsEmpty() ? -1 : std::atoi(idText.GetString());
}

std::vector<CString> qmmrlReportViews::GetUserViewNames() {
  std::vector<CString> names;
  if (CCvModelDoc* wrapper = m_pDoc ? m_pDoc->GetModelDocWrapper() : nullptr) wrapper->GetUserViewNames(names);
  return names;
}

std::vector<CString> qmmrlReportViews::GetCustomReportViews() {
  std::vector<CString> views;
  if (m_pDoc) m_pDoc->CopyReportViews(views);
  return views;
}

void qmmrlReportViews::SetCustomReportViews(const std::vector<CString>& views) {
  // The list is kept in the document, where the report generator picks it up through
  // CopyReportViews.
  if (m_pDoc) m_pDoc->SetReportViews(views);
}

// ---- qmmrlReportNameDlg -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmmrlReportNameDlg, CReportNameDlg)
  ON_BN_CLICKED(IDHELP, &qmmrlReportNameDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmmrlReportNameDlg::qmmrlReportNameDlg(const CString& toolKey, qmmrlDoc* doc, int option, CWnd* parent)
    : CReportNameDlg(toolKey, option, parent), m_pDoc(doc) {}

void qmmrlReportNameDlg::OnOptions() {
  CResHandleScope resources;
  qmmrlReportOptions options(m_pDoc);
  options.DoModal();
}

void qmmrlReportNameDlg::OnHelp() {
  halvory::ui::ShowHelpTopic(kHelpTopic, GetLanguageFilePath(qmmrlReportOptions::kHelpFileString),
                             qmtlvReportOptions::kHelpContextCommand);
}

BOOL qmmrlReportNameDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  // TRUE tells Windows that the F1 request has been handled here.
  return TRUE;
}

// ---- qmmrlReportOptions -------------------------------------------------------------------

namespace {

// Built by a free function because the form is an argument of the base class constructor, which
// runs before any member of qmmrlReportOptions exists.
qmtlvReportOptions::Form MirelleOptionsForm() {
  qmtlvReportOptions::Form form;
  form.templateId = qmmrlReportOptions::IDD;
  form.helpTopic = qmmrlReportOptions::kHelpTopic;
  form.helpFileString = qmmrlReportOptions::kHelpFileString;
  form.additionalViewsValue = kMrlAdditionalViewsOpt;
  form.addViewsButton = qmmrlReportOptions::IDC_ADD_VIEWS_BUTTON;
  return form;
}

}  // namespace

BEGIN_MESSAGE_MAP(qmmrlReportOptions, qmtlvReportOptions)
  ON_BN_CLICKED(qmmrlReportOptions::IDC_ADD_VIEWS_BUTTON, &qmmrlReportOptions::OnAddViews)
END_MESSAGE_MAP()

qmmrlReportOptions::qmmrlReportOptions(qmmrlDoc* doc)
    : qmtlvReportOptions(g_pToolApp ? g_pToolApp->GetSettingsKey() : nullptr, nullptr, MirelleOptionsForm()),
      m_views(doc) {
  // The base class is constructed before m_views, so the view source can be connected only here.
  // It lives inside the dialog and must not be used after it.
  m_pDocument = &m_views;
}
