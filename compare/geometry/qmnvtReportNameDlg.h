// The geometry comparison's report-name dialog: the shared one on template 326, its folder
// kept in the suite's common settings, with the tool's help (topic 1015) and its options (the
// options sheet on the report page).
#pragma once

#include "ui/CReportNameDlg.h"

class qmnvtReportNameDlg : public CReportNameDlg {
 public:
  static constexpr UINT kHelpTopic = 1015;

  // Empty name and folder, both options off.
  explicit qmnvtReportNameDlg(CWnd* parent = nullptr);
  DECLARE_MESSAGE_MAP()

 protected:
  void OnOptions() override;
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};
