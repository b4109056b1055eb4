// The report options dialog: whether a report adds model views to its picture of the model,
// and which ones. The choice is kept in a tool's report settings key, in its values
// "bAdditionalViewsOpt" (0 no additional views, 1 additional views; a tool may name this value
// otherwise, see Form), "ViewIDList" (the chosen
// standard views as the view picker writes them, "1,3,") and "UserDefinedViewList" (the
// document's chosen named views, each followed by "@").
//
// The geometry check opens it from its report name dialog (qmtlvReportNameDlg.h); another
// tool whose report offers the same choice builds it on its own settings key, its own view
// source and help topic. The class stands in its own small library
// (halvory_tlv_report_options) that needs only the ui and framework libraries.
#pragma once

#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/Controls.h"

class CSettingsKey;
namespace halvory::ui {
class ReportViewSource;
}

class qmtlvReportOptions : public CDialog {
 public:
  enum { IDD = 347 };
  enum {
    IDC_NO_ADDITIONAL_VIEWS = 381,  // first option of the radio group
    IDC_ADDITIONAL_VIEWS = 382,
    IDC_RESET = 404,
    IDC_ADD_VIEWS = 433,  // opens the view picker
  };
  static constexpr UINT kHelpTopic = 1073;
  static constexpr int kHelpFileString = 2;
  static constexpr UINT kHelpContextCommand = 15;

  // What differs between the tools that use the dialog: its template, help topic and help
  // file (a string of the tool's language library), the name of the additional-views value
  // and the id of the template's add-views button.
  struct Form {
    UINT templateId = IDD;
    UINT helpTopic = kHelpTopic;
    int helpFileString = kHelpFileString;
    const char* additionalViewsValue = "bAdditionalViewsOpt";
    int addViewsButton = IDC_ADD_VIEWS;
  };

  // settings: the report settings key holding the three values (read when the dialog opens,
  // written and saved to the registry at OK). views: the document's views for the picker; its
  // custom report views are what "UserDefinedViewList" receives. Neither is owned.
  qmtlvReportOptions(CSettingsKey* settings, halvory::ui::ReportViewSource* views,
                     UINT helpTopic = kHelpTopic, UINT templateId = IDD);
  qmtlvReportOptions(CSettingsKey* settings, halvory::ui::ReportViewSource* views, const Form& form);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnHelpInfo(HELPINFO* info);

  // "UserDefinedViewList" of a list of names: each name followed by "@".
  static CString JoinViewNames(const std::vector<CString>& names);
  // The pieces of a stored "UserDefinedViewList" ("A@B@") that equal (with letter case) one
  // of `names`, in stored order: the report views still named in the document.
  static std::vector<CString> ChosenViewNames(const CString& stored, const std::vector<CString>& names);

  CString m_strViewIds;  // the chosen standard views; empty until read from the settings
  halvory::ui::ReportViewSource* m_pDocument;
  CButton m_addViewsButton;
  int m_nAdditionalViews = -1;  // index in the radio group

 protected:
  void OnNoAdditionalViews();
  void OnAdditionalViews();
  void OnReset();
  void OnAddViews();
  void OnHelp();

  // Enables or disables the form's add-views button.
  void EnableAddViews(bool on);

  CSettingsKey* m_pSettings;
  Form m_form;
  DECLARE_MESSAGE_MAP()
};
