/*
 * Puts the thickness tool's data behind two shared report dialogs. The name dialog adds the
 * viewer-file check box and the tool's help, and opens the options dialog on request. The options
 * dialog reaches the application's standard view names and the document's named views through a
 * small adapter that it owns. Named views chosen there go back to the document, where the report
 * reads them later.
 */
#include "thickness/tool/qmwltReportDialogs.h"

#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltSettings.h"
#include "ui/CAddViewInRep.h"
#include "ui/ResourceStrings.h"

namespace {

void ShowWltHelp(UINT topic) {
  CHelpDispatcher::GetInstance()->ShowHelp(topic, GetLanguageFilePath(kWltStrHelpFile), 15);
  CHelpDispatcher::ReleaseInstance();
}

// What the add-views dialog asks of the tool: the standard view names of the application and
// the document's named views.
class WltReportViews : public halvory::ui::ReportViewSource {
 public:
  explicit WltReportViews(qmwltCvDoc* doc) : m_pDoc(doc) {}
  CString GetViewNameById(int id) override {
    CString idText, name;
    idText.Format("%d", id);
    if (qmwltCvApp* app = GetWltApp()) app->GetViewNameMaps().GetNameById(idText, name);
    return name;
  }
  int GetViewIdByName(const CString& name) override {
    CString idText;
    if (qmwltCvApp* app = GetWltApp()) app->GetViewNameMaps().GetIdByName(name, idText);
    // An absent id becomes -1. The map holds ids as text, so the text 7 comes back as the number
    // 7.
    return idText.IsEmpty() ? -1 : atoi(idText.GetString());
  }
  std::vector<CString> GetUserViewNames() override {
    std::vector<CString> names;
    if (m_pDoc) m_pDoc->GetUserViewNames(names);
    return names;
  }
  std::vector<CString> GetCustomReportViews() override {
    std::vector<CString> names;
    if (m_pDoc) m_pDoc->GetModelViewNames(names);
    return names;
  }
  void SetCustomReportViews(const std::vector<CString>& views) override {
    if (m_pDoc) m_pDoc->SetModelViewNames(views);
  }

 private:
  qmwltCvDoc* m_pDoc;
};

}  // namespace

// ---- qmwltReportNameDlg --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmwltReportNameDlg, CReportNameDlg)
  ON_BN_CLICKED(IDHELP, &qmwltReportNameDlg::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

qmwltReportNameDlg::qmwltReportNameDlg(const CString& registryKey, qmwltCvDoc* doc, int allowSecondOption,
                                       CWnd* parent)
    : CReportNameDlg(registryKey, allowSecondOption, parent), m_pDoc(doc) {}

void qmwltReportNameDlg::DoDataExchange(CDataExchange* pDX) {
  CReportNameDlg::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_EXPORT_VIEWER_FILE, m_nExportViewerFile);
}

void qmwltReportNameDlg::OnOptions() {
  CResHandleScope scope;
  qmwltReportOptions options(m_pDoc);
  options.DoModal();
}

void qmwltReportNameDlg::OnHelp() { ShowWltHelp(kHelpTopic); }

BOOL qmwltReportNameDlg::OnHelpInfo(HELPINFO*) {
  OnHelp();
  // TRUE says that the help request is dealt with, so it is not passed on to a parent window.
  return TRUE;
}

// ---- qmwltReportOptions --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(qmwltReportOptions, qmtlvReportOptions)
  ON_BN_CLICKED(qmtlvReportOptions::IDC_NO_ADDITIONAL_VIEWS, &qmwltReportOptions::OnNoViews)
  ON_BN_CLICKED(qmtlvReportOptions::IDC_ADDITIONAL_VIEWS, &qmwltReportOptions::OnAdditionalViews)
  ON_BN_CLICKED(qmtlvReportOptions::IDC_RESET, &qmwltReportOptions::OnResetViews)
  ON_BN_CLICKED(qmwltReportOptions::IDC_VIEWS, &qmwltReportOptions::OnViews)
END_MESSAGE_MAP()

namespace {
CSettingsKey* WltReportSettingsKey() {
  qmwltCvApp* app = GetWltApp();
  return app ? app->GetReportSettings() : nullptr;
}
}  // namespace

// The base class is constructed before m_pViews exists, so it is given null first and receives the
// adapter in the body.
qmwltReportOptions::qmwltReportOptions(qmwltCvDoc* doc)
    : qmtlvReportOptions(WltReportSettingsKey(), nullptr, kHelpTopic, IDD), m_pViews(new WltReportViews(doc)) {
  m_pDocument = m_pViews;
}

qmwltReportOptions::~qmwltReportOptions() { delete m_pViews; }

// The base class's exchange is not called, so a control it binds has to be bound here as well. The
// radio exchange starts at the first button of the group: 0 means no additional views, 1 means
// additional views.
void qmwltReportOptions::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_VIEWS, m_addViewsButton);
  DDX_Radio(pDX, IDC_NO_ADDITIONAL_VIEWS, m_nAdditionalViews);
}

BOOL qmwltReportOptions::OnInitDialog() {
  qmtlvReportOptions::OnInitDialog();
  if (m_nAdditionalViews == 0) EnableViews(false);
  return TRUE;
}

// Only the button changes here; the choice itself travels through the radio exchange. A template
// without the button is tolerated.
void qmwltReportOptions::EnableViews(bool on) {
  if (CWnd* button = GetDlgItem(IDC_VIEWS)) button->EnableWindow(on ? TRUE : FALSE);
}

void qmwltReportOptions::OnResetViews() {
  OnReset();
  // After the reset the button is greyed as for the choice of no additional views.
  EnableViews(false);
}
