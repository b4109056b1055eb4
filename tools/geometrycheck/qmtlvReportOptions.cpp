/*
 * Runs the report options dialog between a settings key and the controls. Opening reads the radio
 * choice and the view ids into members, the buttons change only members and controls, and OK
 * writes the members and the document's report views back, so Cancel leaves the settings
 * untouched. Two static helpers turn a list of view names into stored text and back.
 */
#include "tools/geometrycheck/qmtlvReportOptions.h"

#include <string>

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

namespace {
qmtlvReportOptions::Form TemplateAndTopic(UINT helpTopic, UINT templateId) {
  qmtlvReportOptions::Form form;
  form.templateId = templateId;
  form.helpTopic = helpTopic;
  return form;
}
}  // namespace

qmtlvReportOptions::qmtlvReportOptions(CSettingsKey* settings,
                                       halvory::ui::ReportViewSource* views, UINT helpTopic,
                                       UINT templateId)
    : qmtlvReportOptions(settings, views, TemplateAndTopic(helpTopic, templateId)) {}

qmtlvReportOptions::qmtlvReportOptions(CSettingsKey* settings,
                                       halvory::ui::ReportViewSource* views, const Form& form)
    : CDialog(form.templateId, nullptr), m_pDocument(views), m_pSettings(settings), m_form(form) {}

void qmtlvReportOptions::EnableAddViews(bool on) {
  // Looked up by the form's id, so a template without this button is tolerated.
  if (CWnd* button = GetDlgItem(m_form.addViewsButton)) button->EnableWindow(on ? TRUE : FALSE);
}

void qmtlvReportOptions::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, m_form.addViewsButton, m_addViewsButton);
  // The radio group is exchanged as an index: 0 for no additional views, 1 for additional views,
  // -1 for none chosen.
  DDX_Radio(pDX, IDC_NO_ADDITIONAL_VIEWS, m_nAdditionalViews);
}

BOOL qmtlvReportOptions::OnInitDialog() {
  // The base call already runs one data exchange, before the settings are read; the UpdateData
  // below is what puts the stored choice on the screen.
  CDialog::OnInitDialog();
  if (m_pSettings) {
    m_pSettings->GetValue(m_form.additionalViewsValue, m_nAdditionalViews);
    m_pSettings->GetValue("ViewIDList", m_strViewIds);
  }
  // Only index 0 disables the button; -1 leaves it as the template made it.
  if (m_nAdditionalViews == 0) EnableAddViews(false);
  UpdateData(FALSE);
  return TRUE;
}

void qmtlvReportOptions::OnNoAdditionalViews() { EnableAddViews(false); }

void qmtlvReportOptions::OnAdditionalViews() { EnableAddViews(true); }

void qmtlvReportOptions::OnReset() {
  m_nAdditionalViews = 0;
  EnableAddViews(false);
  UpdateData(FALSE);
}

void qmtlvReportOptions::OnAddViews() {
  CAddViewInRep picker(m_strViewIds, m_pDocument, nullptr);
  // The picker starts from the current ids, and leaving it without OK keeps them.
  if (picker.DoModal() == IDOK) m_strViewIds = picker.GetViewIds();
}

CString qmtlvReportOptions::JoinViewNames(const std::vector<CString>& names) {
  CString joined;
  // An empty list gives empty text, which ChosenViewNames reads back as no views.
  for (const CString& name : names) joined += name + "@";
  return joined;
}

std::vector<CString> qmtlvReportOptions::ChosenViewNames(const CString& stored,
                                                        const std::vector<CString>& names) {
  std::vector<CString> views;
  const std::string text = stored.str();
  std::size_t start = 0;
  while (start < text.size()) {
    // For "A@B@" the first pass finds the separator at 1 and takes "A", the second starts at 2 and
    // takes "B", and start 4 equals the size and ends the loop. A last piece without "@" runs to
    // the end of the text.
    std::size_t end = text.find('@', start);
    if (end == std::string::npos) end = text.size();
    const CString part(text.substr(start, end - start).c_str());
    for (const CString& name : names)
      if (!part.IsEmpty() && name == part) {
        views.push_back(part);
        // Stops at the first match, so a name occurring twice in names does not add the piece
        // twice.
        break;
      }
    start = end + 1;
  }
  return views;
}

void qmtlvReportOptions::OnOK() {
  // When the exchange fails, the dialog stays open and nothing is written.
  if (!UpdateData(TRUE)) return;
  if (m_pSettings) {
    m_pSettings->SetValue(m_form.additionalViewsValue, m_nAdditionalViews);
    m_pSettings->SetValue("ViewIDList", m_strViewIds);
    m_pSettings->SetValue("UserDefinedViewList",
                          JoinViewNames(m_pDocument ? m_pDocument->GetCustomReportViews()
                                                    : std::vector<CString>()));
    m_pSettings->SaveToRegistry();
  }
  // Ends the dialog directly because the exchange CDialog::OnOK would do has already been done
  // above.
  EndDialog(IDOK);
}

void qmtlvReportOptions::OnHelp() {
  halvory::ui::ShowHelpTopic(m_form.helpTopic, GetLanguageFilePath(m_form.helpFileString),
                             kHelpContextCommand);
}

BOOL qmtlvReportOptions::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
