// The feature comparison's report-name dialog: the shared one on template 326, with help.
#pragma once

#include "ui/CAddViewInRep.h"
#include "ui/CReportNameDlg.h"

class qmsrvReportNameDlg : public CReportNameDlg {
 public:
  // allowArchive 0 disables the archive option (a document is a temporary copy).
  qmsrvReportNameDlg(const CString& settingsKey, int allowArchive, CWnd* parent = nullptr);
  // The options sheet, modally, on its report page.
  void OnOptions() override;
  DECLARE_MESSAGE_MAP()

 protected:
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};

// The tool's help file: the language folder and string 354.
CString GetSorvikHelpFilePath();

// The standard views the report may add, named by the application's view-name maps; the
// views dialog of the options (template 145) offers them.
class qmsrvReportViews : public halvory::ui::ReportViewSource {
 public:
  CString GetViewNameById(int id) override;
  int GetViewIdByName(const CString& name) override;
  std::vector<CString> GetUserViewNames() override { return {}; }
  std::vector<CString> GetCustomReportViews() override { return {}; }
  void SetCustomReportViews(const std::vector<CString>&) override {}
};

// The views dialog with the tool's help topic.
inline constexpr UINT kSorvikViewsHelpTopic = 1006;
