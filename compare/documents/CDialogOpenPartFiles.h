// The comparison launcher, the first window of the document compare control in its task pane
// (template 102): the user picks two documents (open ones, or files), or two stored versions
// of the first one in the host's vault, chooses which of the four comparisons to run
// (properties, features, geometry, bill of materials) with what each needs, and presses OK,
// which runs them in one pass (RunDocumentComparison) and hands the outcome to the result
// dialog through the control.
//
// The launcher also holds the other comparison tools: it makes the applications of the feature
// and geometry compare controls and of the outside bill-of-materials control when none exists
// and ends, when it goes, the ones it made (an application another holder made stays that
// holder's). The chosen documents stay locked against modification while it lives.
#pragma once

#include <list>

#include "compare/documents/CCollapsibleSections.h"
#include "controls/CAlphaToolBar.h"
#include "controls/CResizeDialog.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CStringList.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/Icon.h"

class CComboBox;
class CCvModelDoc;
class CSelectionsDlg;
class qmprxDoc;
class qmprxVaultClient;

class CDialogOpenPartFiles : public CResizeDialog {
 public:
  enum { IDD = 102 };
  enum {
    IDC_BROWSE_PART1 = 4,
    IDC_BROWSE_PART2 = 6,
    IDC_HELP_BUTTON = 9,
    IDC_LABEL_PART1 = 402,
    IDC_LABEL_PART2 = 403,
    IDC_COMPARE_VERSIONS = 413,
    IDC_VERSION1 = 414,
    IDC_VERSION2 = 415,
    IDC_LABEL_VERSION1 = 416,
    IDC_LABEL_VERSION2 = 417,
    IDC_LABEL_CONFIG1 = 418,
    IDC_MODE_LABELS = 419,
    IDC_MODE_VERSIONS = 420,
    IDC_CONFIG1 = 421,
    IDC_LABEL_CONFIG2 = 422,
    IDC_CONFIG2 = 423,
    IDC_SHOW_RESULTS = 424,
    IDC_BOM1 = 425,
    IDC_PROPERTIES = 427,
    IDC_BOM2 = 428,
    IDC_GEOMETRY = 429,
    IDC_BOM = 430,
    IDC_USE_CONFIGURATIONS = 431,
    IDC_PROPERTIES_TEXT = 439,
    IDC_FEATURES_TEXT = 440,
    IDC_GEOMETRY_TEXT = 441,
    IDC_BOM_TEXT = 442,
    IDC_BOM_CHOICE = 444,
    IDC_SAVE_REPORT = 446,
    IDC_PROPERTIES_ICON = 447,
    IDC_FEATURES_ICON = 448,
    IDC_GEOMETRY_ICON = 449,
    IDC_BOM_ICON = 450,
    IDC_PART1 = 1000,
    IDC_PART2 = 1001,
    IDC_FEATURES = 1019,
    IDC_OPTIONS = 1091,
  };
  static constexpr UINT kLeftToolBar = 361;
  static constexpr UINT kRightToolBar = 366;
  static constexpr UINT kFirstIcon = 376;
  static constexpr UINT kHelpTopic = 1063;
  static constexpr UINT kCaption = 492;
  // Validation codes of a comparison kind for one document.
  static constexpr int kCodeApplies = 0;
  static constexpr int kCodeImported = 3;
  static constexpr int kCodeNotForKind = 6;
  // The tool ids whose journal play-back the launcher skips for the tools it holds.
  static constexpr long kFeatureToolId = 1;
  static constexpr long kGeometryToolId = 2;
  static constexpr long kBomToolId = 8;

  // The option flags from the tab type: 0 properties, 1 features, 2 geometry, 8 bill of
  // materials, anything else all four. Makes the other tools' applications where none exist.
  CDialogOpenPartFiles(CWnd* parent, long toolType);
  ~CDialogOpenPartFiles() override;

  long GetToolType() const { return m_nToolType; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  // Rebuilds the document list and both document combos, keeping the entries chosen before
  // (by their text) where their documents are still open; a chosen document that was closed is
  // chosen no more.
  void RefreshDocumentCombos();
  // Every open document the host reports locked is unlocked / every one not locked is locked.
  void UnBlockAllOpenDocuments();
  void BlockAllOpenDocuments();
  // What OK runs: checks, the usage line, the comparison and its outcome.
  void RunDocumentComparison();

  // The text of the tooltip of a control; empty for one without.
  static CString GetToolTipText(int id);

  // --- State the control and tests read ----------------------------------------------------
  qmprxDoc* GetDocument1() const { return m_pDoc1; }
  qmprxDoc* GetDocument2() const { return m_pDoc2; }
  bool GetOption(int checkId) const;
  int GetCode(int kind, int side) const { return m_codes[kind][side]; }
  bool IsSameFile() const { return m_bSameFile; }
  bool CanShowResults() const { return m_bResultsShown; }
  bool IsComparingVersions() const { return m_bCompareVersions != 0; }
  const CString& GetPath(int side) const { return side == 0 ? m_strPath1 : m_strPath2; }
  const CString& GetConfiguration(int side) const { return side == 0 ? m_strConfig1 : m_strConfig2; }
  // The configuration the geometry comparison opens or shows on a side: while configurations
  // are used, the one chosen in the side's list (its entry of the active configuration keeps
  // the document's own), else the document's own.
  CString GeometryConfiguration(int side) const;
  bool IsOpenedAsCopy(int side) const { return (side == 0 ? m_bCopied1 : m_bCopied2) != 0; }
  qmprxVaultClient* GetVaultClient() const { return m_pVault; }
  CCollapsibleSections& GetSections() { return m_sections; }
  CSelectionsDlg* GetSelectionsDlg() const { return m_pSelections; }
  // The usage line of the last run (empty before one).
  const CString& GetUsageLine() const { return m_usageLine; }

  // Kinds of the validation codes, in the order the launcher keeps them.
  enum Kind { kBom = 0, kProperties = 1, kFeatures = 2, kGeometry = 3 };

  DECLARE_MESSAGE_MAP()

 protected:
  void OnBrowsePart1() { OnBrowse(0); }
  void OnBrowsePart2() { OnBrowse(1); }
  void OnSelchangeComboPart1() { OnSelchange(0); }
  void OnSelchangeComboPart2() { OnSelchange(1); }
  void OnEditchangeComboPart1() { m_pDoc1 = nullptr; }
  void OnEditchangeComboPart2() { m_pDoc2 = nullptr; }
  void OnSelchangeConfig1();
  void OnSelchangeConfig2();
  void OnSelchangeBom1() { OnSelchangeBom(0); }
  void OnSelchangeBom2() { OnSelchangeBom(1); }
  void OnProperties();
  void OnFeatures();
  void OnGeometry();
  void OnBom();
  void OnToggleProperties();
  void OnToggleFeatures();
  void OnToggleGeometry();
  void OnToggleBom();
  void ToggleSection(int checkId, int& checked, void (CDialogOpenPartFiles::*onChecked)());
  void OnUseConfigurations();
  void OnButtonOptionInfiledlg();
  void OnShowResults();
  void OnHelp();
  void OnSize(UINT type, int cx, int cy);
  void OnUpdateShowResults(CCmdUI* ui);
  void OnUpdateOptions(CCmdUI* ui);

  // --- Versions ------------------------------------------------------------------------------
  void OnCompareVersions();
  void SetVersionControls(bool on);
  void EnableModeButtons(bool enable);
  void FillVersionCombos();
  void OnModeLabels();
  void OnModeVersions();
  void OnSelchangeVersion1() { OnSelchangeVersion(IDC_VERSION1); }
  void OnSelchangeVersion2() { OnSelchangeVersion(IDC_VERSION2); }
  void OnSelchangeVersion(int id);
  bool EnoughVersionsRead();
  void VersionCheckAfterChoosing();
  void VersionCheckAfterBrowsing();
  // False (nothing changed) when a fetch failed.
  bool OpenSelectedVersions();
  // Whether the vault holds the document of the path; its entries then in m_versions.
  bool ReadVersions(const CString& path);
  void SwitchVersionsOff(bool disableCheck);

 private:
  void MakeToolApplications();
  void EndToolApplications();
  void OnBrowse(int side);
  void OnSelchange(int side);
  void OnSelchangeBom(int side);
  void SetCodesFromKind(int side, CCvModelDoc* wrapper);
  void UpdateComparisonOptions();
  CString DocumentLabel(CCvModelDoc* wrapper) const;
  // The label of a chosen document's wrapper; `otherwise` without a document or wrapper.
  CString ChosenLabel(const qmprxDoc* doc, const CString& otherwise = CString()) const;
  void PopulateDocumentCombo(int id);
  CString SelectDocumentEntry(int id, CCvModelDoc* wrapper);
  void ShowDocumentChoice(int side);
  qmprxDoc* SelectedDocument(int id);
  // Whether the document is one of the document list's (its wrapper still open).
  bool IsListed(const qmprxDoc* doc) const;
  void FillConfigurationCombo(int id, qmprxDoc* doc);
  void ClearConfigurationControls();
  void ConfigurationStepsOfChoosing(int side);
  void EnableControls(bool enable);
  qmprxDoc* OpenDocumentByPath(const CString& path, const CString& configuration, qmprxDoc* current, int& error,
                               long openOptions = 0);
  void ReadDocumentsFromCombos();
  bool CanCloseResults();
  void RemoveHooks();
  void ShowWarning(const CString& text);
  void EnableCommand(int id, bool enable);
  void Expand(int header, bool open);
  void LayoutToolBars();
  CComboBox* Combo(int id);
  int& OptionFlag(int checkId);

  static LRESULT GetMessageHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam);

  long m_nToolType;
  std::list<CCvModelDoc*> m_documents;
  qmprxDoc* m_pDoc1 = nullptr;
  qmprxDoc* m_pDoc2 = nullptr;
  CStringList m_versions;
  qmprxVaultClient* m_pVault = nullptr;
  CAlphaToolBar m_leftBar;
  CAlphaToolBar m_rightBar;
  CFont m_font;
  CCollapsibleSections m_sections{this};
  int m_bProperties = 0;
  int m_bFeatures = 0;
  int m_bGeometry = 0;
  int m_bBom = 0;
  HICON m_icons[4] = {};
  CString m_strConfig1, m_strConfig2;
  long m_lOpenOptions1 = 0, m_lOpenOptions2 = 0;
  // [kind][side]: 0 the first document, 1 the second.
  int m_codes[4][2] = {};
  bool m_bWarned[4] = {};
  bool m_bSameFile = false;
  std::list<CString> m_configurations1, m_configurations2;
  int m_bUseConfigurations = 0;
  int m_bCopied1 = 0, m_bCopied2 = 0;
  CString m_strChosenConfig1, m_strChosenConfig2;
  CToolTipCtrl m_toolTips;
  bool m_bInOK = false;
  int m_bCompareVersions = 0;
  CString m_strTitle1, m_strTitle2, m_strPath1, m_strPath2;
  CString m_strVersion1, m_strVersion2;
  int m_bVersionLabels = 0;
  CString m_usageLine;
  // The toolbar buttons' states: 424 while results exist, 1091 while an option it sets is on.
  bool m_bResultsShown = false;
  bool m_bOptionsEnabled = false;
  // The other tools' applications this launcher made (and so ends).
  bool m_bMadeFeatureApp = false;
  bool m_bMadeGeometryApp = false;
  bool m_bMadeBomApp = false;
  CSelectionsDlg* m_pSelections = nullptr;
};
