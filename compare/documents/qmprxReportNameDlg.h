// The document comparison's report-name dialog: the shared one on template 326, its folder kept
// in the suite's common settings, with the tool's help (topic 1064); its options button opens the
// tool's options dialog on the feature compare options.
#pragma once

#include "ui/CReportNameDlg.h"

class qmprxReportNameDlg : public CReportNameDlg {
 public:
  static constexpr UINT kHelpTopic = 1064;

  // Empty name and folder, both options off; the second option offered only when asked.
  explicit qmprxReportNameDlg(int allowSecondOption = 0, CWnd* parent = nullptr);
  ~qmprxReportNameDlg() override;

  // The options dialog, modal, on its feature compare tab's second page; this dialog stays.
  void OnOptions() override;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};
