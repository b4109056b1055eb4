// The symmetry report's dialogs: the shared report name dialog with the tool's help, whose
// options button opens the report options, the geometry check's options dialog on the tool's
// settings key, template and value names.
#pragma once

#include <vector>

#include "tools/geometrycheck/qmtlvReportOptions.h"
#include "ui/CAddViewInRep.h"
#include "ui/CReportNameDlg.h"

class qmmrlDoc;

// The views of one document as the view picker sees them: the application's standard view
// names, the document's named views and the document's report views.
class qmmrlReportViews : public halvory::ui::ReportViewSource {
 public:
  explicit qmmrlReportViews(qmmrlDoc* doc) : m_pDoc(doc) {}
  CString GetViewNameById(int id) override;
  int GetViewIdByName(const CString& name) override;
  std::vector<CString> GetUserViewNames() override;
  std::vector<CString> GetCustomReportViews() override;
  void SetCustomReportViews(const std::vector<CString>& views) override;

 private:
  qmmrlDoc* m_pDoc;  // not owned
};

class qmmrlReportNameDlg : public CReportNameDlg {
 public:
  static constexpr UINT kHelpTopic = 1078;

  qmmrlReportNameDlg(const CString& toolKey, qmmrlDoc* doc, int option, CWnd* parent = nullptr);

  // The report options for the document, modal; their answer is not used.
  void OnOptions() override;
  BOOL OnHelpInfo(HELPINFO* info);

  qmmrlDoc* m_pDoc;  // not owned

 protected:
  void OnHelp();
  DECLARE_MESSAGE_MAP()
};

// Template 325 with the add-views button 1077; the choice is the key's "AdditionalViewsOpt".
class qmmrlReportOptions : public qmtlvReportOptions {
 public:
  enum { IDD = 325, IDC_ADD_VIEWS_BUTTON = 1077 };
  static constexpr UINT kHelpTopic = 1073;
  static constexpr int kHelpFileString = 376;

  explicit qmmrlReportOptions(qmmrlDoc* doc);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  qmmrlReportViews m_views;
};
