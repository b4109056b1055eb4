// The find page of the find/replace main window (modes 0 find, 1 replace, 2 suppress), made
// from template 156 as a child of the window. A category and a feature type chosen in two combo
// boxes select the current list of the part document. The search covers either all features
// of the type that meet the criteria of the type's find dialog, or the features whose volume
// lies within a tolerance of the volume of a feature picked in the host. Its buttons open the
// type's find and replace dialogs and replace in the selected or in all found features; Run,
// Stop, the result tree and the status line on the page are the main window's.
#pragma once

#include "controls/CResizeDialog.h"
#include "controls/qmColorListBox.h"
#include "controls/qmRVNEdit.h"
#include "platform/mfc/CToolTipCtrl.h"

class CMyPropertySheet;
struct IFeature;

// The category and feature-type choices and the host type names that map to them.
struct RvnFeatureChoice {
  int category;
  int position;
  UINT typeTextId;  // the feature type's string; also names the part document's list
  int slot;         // the list's slot in the part document
};
// The feature types of a category in the order the feature combo lists them.
const RvnFeatureChoice* RvnChoicesOf(int category, int& count);
inline constexpr int kRvnCategoryCount = 4;
// The string of category `index` (2964 to 2967).
UINT RvnCategoryTextId(int index);
// The category and position of a host type name: exact, except "BOSSThin", "RevolutionThin",
// "CutThin", "RevCutThin", "Rib", "Dome", "Scale", "CurvePattern", "TablePattern" and
// "SketchPattern", which ignore letter case. False for names the page does not list.
bool RvnMapHostType(const CString& typeName, int& category, int& position);

class CFindPage : public CResizeDialog {
  DECLARE_DYNAMIC(CFindPage)

 public:
  static constexpr UINT IDD = 156;
  static constexpr UINT kIdCategory = 596;
  static constexpr UINT kIdFeature = 1087;
  static constexpr UINT kIdParameters = 1019;
  static constexpr UINT kIdFlagA = 180;
  static constexpr UINT kIdFlagB = 181;
  static constexpr UINT kIdUnsuppressChildren = 182;
  static constexpr UINT kIdPicked = 477;
  static constexpr UINT kIdScopeAll = 743;
  static constexpr UINT kIdScopeSimilar = 744;
  static constexpr UINT kIdTolerance = 159;
  static constexpr UINT kIdToleranceSpin = 519;
  static constexpr UINT kIdReplaceParameters = 733;
  static constexpr UINT kIdReplaceSelected = 1008;
  static constexpr UINT kIdReplaceAll = 1020;
  static constexpr UINT kIdLabelCategory = 650;
  static constexpr UINT kIdLabelFeature = 651;
  static constexpr COLORREF kTreeBackground = RGB(227, 230, 234);

  explicit CFindPage(CMyPropertySheet* sheet);
  ~CFindPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Every notification goes to the main window first (the result tree's drawing).
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The page is a child of the window: Enter and Escape are the window's.
  void OnOK() override {}
  void OnCancel() override;

  // The feature picked in the host: a type the page lists becomes the template (its name shown,
  // its category and type chosen, the similar scope offered); another type shows the host's
  // balloon tip at the picked-feature box.
  void TakePickedFeature(IFeature* feature);
  // Forgets the picked feature and resets the current list's criteria.
  void ClearPick();
  // Enables or disables the choices and the check boxes (1019 by its rule).
  void EnableCriteria(bool enable);
  // The category's feature types into the feature combo (the window's index kept when it fits).
  void FillFeatureCombo();
  void OnCategoryChanged();
  void OnFeatureChanged();
  // The type's find dialog (1019), asking 194 first when results are shown.
  void OnParameters();
  void EditFindParameters();
  void OnRun();
  void OnStop();
  // Button 1019's rule: enabled unless the type is the mirror's (2870), the combo is disabled or
  // the window is busy.
  void UpdateParametersButton();
  // The current list chosen from the feature combo's text.
  void SelectCurrentListFromCombo();

  int GetFlagA() const { return m_nFlagA; }
  int GetFlagB() const { return m_nFlagB; }
  double GetVolumeTolerance() const { return m_dVolumeTolerance; }
  void SetVolumeTolerance(double tolerance) { m_dVolumeTolerance = tolerance; }
  int GetSearchScope() const { return m_nSearchScope; }
  IFeature* GetPickedFeature() const { return m_pPicked; }
  bool IsPickNotTaken() const { return m_nPickNotTaken != 0; }
  IFeature* GetStartupPick() const { return m_pStartupPick; }
  // Takes the start-up pick away (the caller releases it).
  IFeature* TakeStartupPick();
  bool IsReplaceParametersSet() const { return m_bReplaceSet; }
  void SetReplaceParametersSet(bool set) { m_bReplaceSet = set; }
  bool IsFindOnlyType() const { return m_bFindOnly; }
  CComboBox& GetCategoryCombo() { return m_cbCategory; }
  CComboBox& GetFeatureCombo() { return m_cbFeature; }
  qmrvnColorListBox& GetPickedBox() { return m_lbPicked; }
  qmRVNEdit& GetToleranceEdit() { return m_edTolerance; }
  CToolTipCtrl& GetToolTips() { return m_tips; }

  DECLARE_MESSAGE_MAP()

 protected:
  void OnCategorySelEnd();
  void OnFeatureSelEnd();
  void OnCategorySelChange();
  void OnFeatureSelChange();
  void OnFlagA();
  void OnFlagB();
  void OnUnsuppressChildren();
  void OnScopeAll();
  void OnScopeSimilar();
  void OnReplaceParameters();
  void OnReplaceSelected();
  void OnReplaceAll();
  void OnClearReference();
  void OnContextMenu(CWnd* wnd, CPoint point);

 private:
  void OnFlagClicked(int clicked);
  void ReleasePick();

  CMyPropertySheet* m_pSheet;
  CComboBox m_cbCategory;
  CComboBox m_cbFeature;
  CButton m_btnParameters;
  qmrvnColorListBox m_lbPicked;
  qmRVNEdit m_edTolerance;
  qmRVNspinCtrl m_spTolerance;
  CButton m_btnReplaceParameters;
  CButton m_btnReplaceSelected;
  CButton m_btnReplaceAll;
  CToolTipCtrl m_tips;
  int m_nFlagA = 0;
  int m_nFlagB = 1;
  double m_dVolumeTolerance = 0.0;
  int m_nSearchScope = 1;
  IFeature* m_pPicked = nullptr;
  int m_nPickNotTaken = 1;
  IFeature* m_pStartupPick = nullptr;
  bool m_bReplaceSet = false;
  bool m_bFindOnly = false;
  bool m_bInFeatureChange = false;
};
