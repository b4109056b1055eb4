// The result dialog of one document comparison: one tab per comparison kind that ran with a
// window, in the order properties (the control's own page), features, geometry and bill of
// materials (the windows of those tools, adopted as tab pages and deleted when the dialog
// closes), and two toolbars with the report, options, launcher and help commands.
//
// Closing asks every tab window whether it may close (32771): the first that answers 0 keeps
// the whole dialog as it is. A saved report is handed to the other tools' windows (32772 with the
// report's name, folder and two options).
#pragma once

#include <vector>

#include "controls/CAlphaToolBar.h"
#include "controls/CResizeDialog.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/Controls.h"

class qmprxResultDlgPage;
struct qmprxJournalObjects;

class qmprxResultDlg : public CResizeDialog {
 public:
  enum { IDD = 130 };
  enum { IDC_TABS = 436 };
  enum Kind { kProperties = 0, kFeatures = 1, kGeometry = 2, kBillOfMaterials = 3, kKinds = 4 };
  static constexpr int kResizeFlags = 193;
  static constexpr UINT kLeftToolBar = 361;
  static constexpr UINT kRightToolBar = 365;
  static constexpr UINT kCommandSaveReport = 446;
  static constexpr UINT kCommandLauncher = 424;
  static constexpr UINT kCommandOptions = 1091;
  static constexpr UINT kCommandHelp = 9;
  static constexpr UINT kCommandMayClose = 32771;
  static constexpr UINT kCommandClose = 16;
  static constexpr UINT kCommandReport = 32772;
  static constexpr UINT kCommandBeforeOptions = 32773;
  static constexpr UINT kCommandToolEnd = 32769;
  static constexpr UINT kCommandSwitch = 32770;
  static constexpr UINT kHelpTopic = 1068;
  // Tab images 376 to 379 and tips 2990 to 2993 by kind.
  static constexpr int kFirstIcon = 376;
  static constexpr int kFirstTip = 2990;

  explicit qmprxResultDlg(CWnd* parent);
  ~qmprxResultDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnCancel() override;

  // The closing protocol: true when every tab window agreed and all were deleted.
  bool ClosePages();
  // Type -1 lays out again with the last size the dialog received.
  void Layout(UINT type, int cx, int cy);

  CTabCtrl& GetTabs() { return m_tabs; }
  CToolTipCtrl& GetTabTips() { return m_tabTips; }
  CImageList& GetTabImages() { return m_tabImages; }
  CAlphaToolBar& GetLeftToolBar() { return m_leftBar; }
  CAlphaToolBar& GetRightToolBar() { return m_rightBar; }
  const std::vector<CDialog*>& GetPages() const { return m_pages; }
  // The kind of each tab, in tab order.
  const std::vector<Kind>& GetPageKinds() const { return m_kinds; }
  qmprxResultDlgPage* GetPropertiesPage() const { return m_pPropertiesPage; }
  CDialog* GetKindWindow(Kind kind) const;
  int GetCurrentTab() const { return m_nCurrentTab; }
  qmprxJournalObjects* GetJournal() const { return m_pJournal; }
  static bool HasMessageHook();

  DECLARE_MESSAGE_MAP()

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnSaveReport();
  void OnShowLauncher();
  void OnOptions();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  void OnContextMenu(CWnd* wnd, CPoint point);
  void OnSelChangeTab();
  bool OnToolTipText(NMHDR* header);

  void AddPage(Kind kind, CDialog* window);
  // The control that shows this dialog has a launcher to switch back to.
  static bool HasLauncher();
  void RepaintGeometryChildren();
  static LRESULT MessageHook(int code, WPARAM wParam, LPARAM lParam);

  CAlphaToolBar m_leftBar;
  CAlphaToolBar m_rightBar;
  qmprxJournalObjects* m_pJournal = nullptr;
  CFont m_toolBarFont;
  CTabCtrl m_tabs;
  std::vector<CDialog*> m_pages;
  std::vector<Kind> m_kinds;
  qmprxResultDlgPage* m_pPropertiesPage = nullptr;
  CDialog* m_pFeaturesWnd = nullptr;
  CDialog* m_pGeometryWnd = nullptr;
  CDialog* m_pBomWnd = nullptr;
  int m_nCurrentTab = 0;
  CImageList m_tabImages;
  CToolTipCtrl m_tabTips;
  bool m_bSwitching = false;
};
