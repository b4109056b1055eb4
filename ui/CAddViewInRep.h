// Lets the user choose the model views that go into a report as images: the nine standard
// views (kept as a list of ids such as "1,3,") and the model's named views (kept by the tool
// document as its custom report views).
#pragma once

#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListCtrl.h"

namespace halvory::ui {

// What the dialog needs from the tool: its application's table of standard view names and
// ids, and its document's named views and custom report views. The tool's application and
// document classes implement it.
class ReportViewSource {
 public:
  virtual ~ReportViewSource() = default;
  virtual CString GetViewNameById(int id) = 0;
  virtual int GetViewIdByName(const CString& name) = 0;
  virtual std::vector<CString> GetUserViewNames() = 0;
  virtual std::vector<CString> GetCustomReportViews() = 0;
  virtual void SetCustomReportViews(const std::vector<CString>& views) = 0;
};

// Hands a help topic on: to the hand-off set here, else to the framework's help dispatcher
// (CHelpDispatcher, which reaches the loader); when nobody takes it the topic is opened with
// HTML Help directly.
class ViewNameMaps;

// The standard views of a tool's view-name table, for the control libraries' views dialog (no
// document, no named views).
class StandardReportViews : public ReportViewSource {
 public:
  explicit StandardReportViews(const ViewNameMaps& names) : m_names(names) {}
  CString GetViewNameById(int id) override;
  // 0 for a name the table lacks.
  int GetViewIdByName(const CString& name) override;
  std::vector<CString> GetUserViewNames() override { return {}; }
  std::vector<CString> GetCustomReportViews() override { return {}; }
  void SetCustomReportViews(const std::vector<CString>&) override {}

 private:
  const ViewNameMaps& m_names;
};

using HelpHandOff = void (*)(UINT topic, const CString& helpFile, UINT command);
void SetHelpHandOff(HelpHandOff handOff);
void ShowHelpTopic(UINT topic, const CString& helpFile, UINT command);

}  // namespace halvory::ui

class CAddViewInRep : public CDialog {
 public:
  enum { IDD = 326 };
  enum {
    IDC_AVAILABLE = 1110,
    IDC_CHOSEN = 1074,
    IDC_ADD = 1075,
    IDC_REMOVE = 1076,
    IDC_ADD_ALL = 1078,
    IDC_REMOVE_ALL = 1079,
  };
  static constexpr int kStandardViewCount = 9;
  static constexpr UINT kFirstViewNameString = 168;
  static constexpr UINT kHelpFileString = 376;
  static constexpr UINT kHelpTopic = 1074;
  static constexpr UINT kHelpContextCommand = 0x000F;

  CAddViewInRep(const CString& viewIds, halvory::ui::ReportViewSource* document,
                CWnd* parent = nullptr);
  // The control libraries' build: template 145 and no document. Only the standard views are
  // offered, `views` answers their names and ids, and the help topic is the library's own.
  enum { IDD_CONTROL = 145 };
  CAddViewInRep(const CString& viewIds, halvory::ui::ReportViewSource* views, UINT helpTopic,
                CWnd* parent = nullptr);

  CString GetViewIds() const { return m_strViewIds; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnHelpInfo(HELPINFO* info);

  CString m_strViewIds;
  halvory::ui::ReportViewSource* m_pDocument;
  bool m_bWithDocument = true;
  UINT m_nHelpTopic = kHelpTopic;
  CListCtrl m_availableList;
  CListCtrl m_chosenList;

 protected:
  void OnAdd();
  void OnRemove();
  void OnAddAll();
  void OnRemoveAll();
  void OnHelp();
  // Appends the available item unless the chosen list has it under any letter case.
  void AddToChosen(int availableIndex);
  int FindChosen(const CString& name) const;
  DECLARE_MESSAGE_MAP()
};
