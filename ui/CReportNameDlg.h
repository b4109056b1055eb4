// Asks for a report's name and shows (and lets the user change) the report folder, which is
// kept per user in the registry and shared by every tool.
#pragma once

#include "platform/mfc/CDialog.h"

class CReportNameDlg : public CDialog {
 public:
  enum { IDD = 317 };
  enum {
    IDC_REPORT_NAME = 400,
    IDC_REPORT_FOLDER = 402,
    IDC_BROWSE = 403,
    IDC_FIRST_OPTION = 404,
    IDC_SECOND_OPTION = 405,
    IDC_OPTIONS = 5,
  };

  // registryKey: below HKEY_CURRENT_USER, holding "ReportRepositoryPath".
  CReportNameDlg(const CString& registryKey, int allowSecondOption, CWnd* parent = nullptr);
  // The same on another template of the dialog, whose controls it names by that template's
  // ids: template 326 shows the folder in 401, the first option in 1089, has its options
  // button as command 3 and the small icon 316.
  enum { IDD_COMPARE = 326 };
  CReportNameDlg(UINT templateId, const CString& registryKey, int allowSecondOption, CWnd* parent = nullptr);

  CString GetReportName() const { return m_strReportName; }
  // The report's own folder, as the report writer names it.
  CString GetReportPath() const;
  int GetFirstOption() const { return m_bFirstOption; }
  int GetSecondOption() const { return m_bSecondOption; }

  // The options button; tools that offer report options show them here.
  virtual void OnOptions() {}

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strReportName;
  CString m_strReportFolder;
  int m_bFirstOption = 0;
  int m_bSecondOption = 0;
  CString m_strRegistryKey;
  int m_bAllowSecondOption;

 protected:
  void OnBrowse();
  void OnNameChange();
  void OnOptionsButton() { OnOptions(); }
  // The first option's box of template 326 sets the option (the controls are read again on OK).
  void OnFirstOptionClicked();

  // The ids of the template's folder edit, first option box and options button, and its icon.
  struct TemplateIds {
    UINT folder;
    UINT firstOption;
    UINT options;
    UINT smallIcon;
  };
  static TemplateIds IdsOf(UINT templateId);
  TemplateIds m_ids;
  void EnableOk();
  CString ReadFolder() const;
  void WriteFolder(const CString& folder) const;
  DECLARE_MESSAGE_MAP()
};
