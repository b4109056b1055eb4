// The simplify page of the find/replace main window (mode 3, parts and assemblies), made from
// template 380 as a child of the window. The user chooses the kinds of small features to look
// for (a check combo box), the search (by size or by volume change) and the simplification
// factor; Run is the main window's. The candidates fill the window's result tree, and the page
// suppresses or unsuppresses them, all found or the ones selected in the tree, either in a
// configuration chosen in its configuration tree (whose labels can be edited to rename a
// configuration) or in a new configuration derived from the active one.
#pragma once

#include "controls/CCheckComboBox.h"
#include "controls/CResizeDialog.h"
#include "controls/qmRVNEdit.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/CTreeCtrl.h"

class CCvModelDoc;
class CMyPropertySheet;
class qmFeatureList;

class CSimplifyPage : public CResizeDialog {
  DECLARE_DYNAMIC(CSimplifyPage)

 public:
  static constexpr UINT IDD = 380;
  static constexpr UINT kIdFeatures = 1087;
  static constexpr UINT kIdBySize = 684;
  static constexpr UINT kIdByVolume = 686;
  static constexpr UINT kIdFactor = 654;
  static constexpr UINT kIdFactorSpin = 655;
  static constexpr UINT kIdAllFound = 180;
  static constexpr UINT kIdApply = 1030;
  static constexpr UINT kIdUnsuppressChildren = 183;
  static constexpr UINT kIdNewConfiguration = 182;
  static constexpr UINT kIdConfigurationName = 159;
  static constexpr UINT kIdConfigurationNameLabel = 719;
  static constexpr UINT kIdPerComponent = 658;
  static constexpr UINT kIdConfigurations = 721;
  static constexpr UINT kIdProgress = 742;
  static constexpr COLORREF kPageColour = RGB(227, 230, 234);
  // The items of the features combo: all, then the categories (fillets, chamfers, holes,
  // extrusions), and revolves only for the search by volume change.
  static constexpr int kItemCount = 6;
  static constexpr UINT kItemTexts[kItemCount] = {2812, 2995, 2996, 2997, 2998, 3060};
  // More candidates than this in an assembly's new configuration ask first (3047).
  static constexpr int kLargeChange = 500;

  explicit CSimplifyPage(CMyPropertySheet* sheet);
  ~CSimplifyPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Every notification goes to the main window first (the trees' drawing).
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The tooltips hear every message first; while a configuration name is edited, Return and
  // Escape end the edit.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The page is a child of the window: Enter and Escape are the window's.
  void OnOK() override {}
  void OnCancel() override;

  // The main window's runs: the choices on or off, and back after a run.
  void EnableControls(bool enable);
  void RestoreControls();
  // Suppresses (or, with unsuppress, unsuppresses) all found or the selected candidates in the
  // configuration chosen in the tree or in a new one. Guarded by the main window.
  bool Apply(bool isAssembly, bool unsuppress, bool allFound);
  // The apply button and its state from the check states of the selected candidates' rows.
  void UpdateApplyButton();
  // The rule of check box 182: the name box with it, the configuration tree without it (which
  // then shows its configuration item's states).
  void OnNewConfiguration();

  // ---- state -------------------------------------------------------------------------------
  // The check combo's text: the joined texts of the checked items.
  CString GetFeaturesText();
  int GetSearchOption() const { return m_nSearchOption; }
  double GetFactor() const { return m_dFactor; }
  bool GetApplyState() const { return m_bApplyState; }
  void SetApplyState(bool suppress);
  int GetAllFound() const { return m_nAllFound; }
  int GetNewConfiguration() const { return m_nNewConfiguration; }
  const CString& GetNewConfigurationName() const { return m_strNewName; }
  HTREEITEM GetConfigurationItem() const { return m_hConfigurationItem; }
  bool IsEditing() const { return m_bEditing; }
  CCheckComboBox& GetFeaturesCombo() { return m_cbFeatures; }
  CTreeCtrl& GetConfigurationTree() { return m_tree; }
  qmRVNEdit& GetFactorEdit() { return m_edFactor; }
  CToolTipCtrl& GetToolTips(int which) { return which == 0 ? m_tips : m_tipsUnicode; }
  // The items of the check combo as the categories the searches read (item 0 all, 1 to 5).
  void PublishChoices();
  // Whether an assembly's change in a new configuration of `count` candidates asks first.
  static bool AsksBeforeLargeChange(int count) { return count > kLargeChange; }
  // A configuration name as the page takes it: trimmed of spaces at both ends; empty when it is
  // empty, holds "@" or "/", or names a configuration `doc` has already (letter case ignored).
  static CString UsableConfigurationName(CCvModelDoc* doc, const CString& typed);
  // The first "<string 3016>_<n>" (n = 1, 2, ...) that `doc` has no configuration of.
  static CString NextDefaultName(CCvModelDoc* doc);

  DECLARE_MESSAGE_MAP()

 protected:
  void OnBySize();
  void OnByVolume();
  void OnAllFound();
  void OnApply();
  void OnUnsuppressChildren();
  void OnRun();
  void OnStop();
  void OnDestroy();
  void OnConfigurationChanged(NMHDR* hdr, LRESULT* result);
  void OnConfigurationKey(NMHDR* hdr, LRESULT* result);
  void OnBeginEdit(NMHDR* hdr, LRESULT* result);
  void OnEndEdit(NMHDR* hdr, LRESULT* result);

 private:
  CCvModelDoc* Document() const;
  qmFeatureList* List() const;
  void FillConfigurationTree();
  void AddChildConfigurations(struct IConfiguration* parent, HTREEITEM item);
  // The result tree's rows show the candidates' suppression in the chosen configuration.
  void ShowConfiguration(HTREEITEM item);
  void AfterApply();
  bool PartApply(bool unsuppress, bool allFound);
  bool AssemblyApply(bool unsuppress, bool allFound);
  bool CreateConfiguration();
  // Shows the caret item's configuration when another one is active; the caret item becomes
  // the configuration item.
  void ShowCaretConfiguration();
  CString CaretName() const;
  void LoadSettings();
  void SaveSettings();

  CMyPropertySheet* m_pSheet;
  CCheckComboBox m_cbFeatures;
  qmRVNEdit m_edFactor;
  qmRVNspinCtrl m_spFactor;
  CTreeCtrl m_tree;
  CToolTipCtrl m_tips;
  CToolTipCtrl m_tipsUnicode;
  CFont m_tipFont;
  int m_nAllFound = 0;
  int m_nNewConfiguration = 0;
  int m_nPerComponent = 0;
  double m_dFactor = 0.1;
  int m_nSearchOption = 0;
  CString m_strNewName;
  bool m_bApplyState = true;
  HTREEITEM m_hConfigurationItem = nullptr;
  bool m_bEditing = false;
  CString m_strOldName;
};
