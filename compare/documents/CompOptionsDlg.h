// The document compare tool's options dialog: three tabs, each showing a property sheet as a
// child of the tab control. Tab 0 is the tool's own sheet (the unit display of the suite's
// common settings with the geometry compare tool's body check, and the face comparison's
// tolerances), tab 1 the feature compare tool's options sheet and tab 2 the geometry compare
// tool's, both made by those tools. The tool keeps no settings of its own: OK lets every sheet
// store its pages' values in the feature and geometry compare tools' keys; Cancel stores nothing.
#pragma once

#include "compare/geometry/nvtTolerancePage.h"
#include "controls/fontHelperImpl_c.h"
#include "controls/qmOptionsSheet.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CPropertySheet.h"

// The unit display (lengths and angles as the suite's common settings hold them) and whether the
// geometry compare tool checks the bodies first.
class qmprxOptGenPg : public qmUnitOptionsPage {
 public:
  enum { IDD = 379 };
  enum { IDC_CHECK_BODY = 1093 };
  static constexpr UINT kHelpTopic = 1067;

  qmprxOptGenPg();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // Denominator 8, decimal format, no round-off, two decimal places for lengths and angles,
  // the length unit of code 0, the first angle unit, the body check on.
  void RestoreDefaults();

  int m_nCheckBody = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  CString OptionText(int id) override;
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
};

// The tool's own sheet: the general page and the tolerance page, and a hidden Defaults button
// (379) that the dialog presses.
class qmprxOptSheet : public CPropertySheet, public fontHelperImpl_c {
 public:
  enum { IDC_DEFAULTS = 379 };
  static constexpr UINT kCaptionString = 349;
  static constexpr UINT kDefaultsText = 409;

  qmprxOptSheet();
  ~qmprxOptSheet() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Before the window goes: after OK, the properties page of a shown result refreshes its
  // details (the units may have changed).
  void OnDestroy();

  // Both pages' defaults; the page that was active stays active.
  void RestoreDefaults();

  bool m_bClosedWithOK = false;
  qmprxOptGenPg m_generalPage;
  nvtTolerancePage m_tolerancePage;
  CButton m_defaults;

  DECLARE_MESSAGE_MAP()
};

class CompOptionsDlg : public CDialog {
 public:
  enum { IDD = 380 };
  enum { IDC_TABS = 445, IDC_DEFAULTS = 379, IDC_APPLY = 12321 };
  // The geometry compare tool's sheet knows its Defaults by this id.
  static constexpr UINT kGeometryDefaults = 113;
  static constexpr UINT kHelpTopic = 1067;
  // The tabs' icons and texts, in tab order.
  static constexpr UINT kTabIcons[3] = {382, 377, 378};
  static constexpr int kTabTexts[3] = {10, 6, 7};

  explicit CompOptionsDlg(CWnd* parent = nullptr);
  ~CompOptionsDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();

  // The sheet of tab 0, 1 or 2 (null for another tab or a sheet its tool did not make).
  CPropertySheet* SheetOfTab(int tab);

  CTabCtrl m_tabs;
  CImageList m_tabImages;
  qmprxOptSheet m_ownSheet;
  CPropertySheet* m_pFeatureSheet = nullptr;
  CPropertySheet* m_pGeometrySheet = nullptr;
  int m_nRememberedTab = 0;
  // 0 the own sheet, 1 the feature compare options, 2 the geometry compare options.
  int m_nStartTab = 0;
  int m_nStartPage = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  // The sheet placed in the tab control's page area, its own tab strip inset.
  void PlaceSheet(CPropertySheet* sheet);
  // The sheet of `tab` shown, the other two hidden.
  void ShowTab(int tab);
  void OnTabChanged(NMHDR* header, LRESULT* result);
  void OnDefaults();
  void OnApply();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  static void SendCommand(CPropertySheet* sheet, UINT id);
};
