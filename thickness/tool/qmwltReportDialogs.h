// The thickness report's name dialog (the shared report name dialog with the viewer-file check
// box, the owner document and the tool's help) and its options dialog, which chooses the
// additional model views the report shows and keeps the choice in the tool's report settings.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/CDialog.h"
#include "tools/geometrycheck/qmtlvReportOptions.h"
#include "ui/CAddViewInRep.h"
#include "ui/CReportNameDlg.h"

class qmwltCvDoc;

class qmwltReportNameDlg : public CReportNameDlg {
 public:
  enum { IDC_EXPORT_VIEWER_FILE = 431, kHelpTopic = 1072 };

  qmwltReportNameDlg(const CString& registryKey, qmwltCvDoc* doc, int allowSecondOption, CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  // The options dialog for the owner document, modal.
  void OnOptions() override;
  // 1 when the report's viewer file is to be written.
  int GetExportViewerFile() const { return m_nExportViewerFile; }

  int m_nExportViewerFile = 0;
  qmwltCvDoc* m_pDoc;  // not owned

 protected:
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()
};

// The geometry check's report options dialog on the tool's report settings, its template 112
// and help topic; the template's views button is 1077.
class qmwltReportOptions : public qmtlvReportOptions {
 public:
  enum { IDD = 112, IDC_VIEWS = 1077, kHelpTopic = 1073 };

  explicit qmwltReportOptions(qmwltCvDoc* doc);
  ~qmwltReportOptions() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  void EnableViews(bool on);
  void OnNoViews() { EnableViews(false); }
  void OnAdditionalViews() { EnableViews(true); }
  void OnResetViews();
  void OnViews() { OnAddViews(); }
  DECLARE_MESSAGE_MAP()

 private:
  halvory::ui::ReportViewSource* m_pViews;  // owned
};
