// The geometry check's report name dialog: the shared report name dialog on the suite's common
// settings, whose options button opens the report options (qmtlvReportOptions.h) for the
// document whose report is made, and whose help is the tool's.
#pragma once

#include <vector>

#include "ui/CAddViewInRep.h"
#include "ui/CReportNameDlg.h"

class qmtlvCvDoc;

// The views of one part as the view picker sees them: the tool's table of standard view
// names, the part's named views and the part's report views.
class qmtlvReportViews : public halvory::ui::ReportViewSource {
 public:
  explicit qmtlvReportViews(qmtlvCvDoc* document) : m_pDocument(document) {}
  CString GetViewNameById(int id) override;
  int GetViewIdByName(const CString& name) override;
  std::vector<CString> GetUserViewNames() override;
  std::vector<CString> GetCustomReportViews() override;
  void SetCustomReportViews(const std::vector<CString>& views) override;

 private:
  qmtlvCvDoc* m_pDocument;
};

class qmtlvReportNameDlg : public CReportNameDlg {
 public:
  static constexpr UINT kHelpTopic = 1033;

  qmtlvReportNameDlg(qmtlvCvDoc* document, const CString& settingsKey, int allowSecondOption,
                     CWnd* parent = nullptr);

  // The options button: the report options for the document, with the tool's language
  // library as the resource source; their answer is not used.
  void OnOptions() override;
  BOOL OnHelpInfo(HELPINFO* info);

  qmtlvCvDoc* m_pDocument;  // not owned

 protected:
  void OnHelp();
  DECLARE_MESSAGE_MAP()
};
