// The thickness report's name dialog (the shared report name dialog with the viewer-file check
// box, the owner document and the tool's help) and its options dialog, which chooses the
// additional model views the report shows and keeps the choice in the tool's report settings.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/CDialog.h"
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

class qmwltReportOptions : public CDialog {
 public:
  enum {
    IDD = 112,
    IDC_NO_VIEWS = 381,
    IDC_ADDITIONAL_VIEWS = 382,
    IDC_RESET = 404,
    IDC_VIEWS = 1077,
    kHelpTopic = 1073,
  };

  explicit qmwltReportOptions(qmwltCvDoc* doc);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strViewIdList;
  CButton m_viewsButton;
  qmwltCvDoc* m_pDoc;  // not owned
  int m_nAdditionalViews = -1;

 protected:
  void OnNoViews();
  void OnAdditionalViews();
  void OnReset();
  void OnViews();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()
};
