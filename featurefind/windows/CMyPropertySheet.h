// The find/replace tool's main window: a modeless child of the control, made from template 483
// of the language library. It shows the find page (modes 0 find, 1 replace, 2 suppress) and owns
// the controls every run shares: the result tree, Run and Stop, the status line and progress
// bar (ReportStatus.h), and a toolbar with Close (command 8) and Help (9). It turns the pages'
// commands into calls on the current feature list of its part document, guards itself against
// re-entry while a run pumps messages, writes one usage line per run into the host's command
// record, and closes cleanly also when a close arrives in the middle of a run.
//
// While it exists the host's documents are blocked for modification by tool 5 and the tool
// counts as running; an Escape hook of the user-interface thread closes it when the host's
// frame is in front. Every way the window goes (its close, the control going first, the last
// document closing) removes the hook and ends the block.
#pragma once

#include <memory>

#include "controls/CAlphaImageList.h"
#include "controls/CAlphaToolBar.h"
#include "controls/CResizeDialog.h"
#include "controls/MyTreeCtrl.h"
#include "controls/qmResultTreeHost.h"

class CCvModelDoc;
class CFindPage;
class CSimplifyPage;
class qmFeatureList;
class qmrvnCvPartDoc;
struct IFeature;

class CMyPropertySheet : public CResizeDialog, public qmResultTreeHost {
  DECLARE_DYNAMIC(CMyPropertySheet)

 public:
  static constexpr UINT IDD = 483;
  static constexpr UINT kIdResultTree = 729;
  static constexpr UINT kIdStatusText = 730;
  static constexpr UINT kIdRun = 734;
  static constexpr UINT kIdStop = 735;
  static constexpr UINT kIdProgress = 8909;
  static constexpr UINT kCommandClose = 8;
  static constexpr UINT kCommandHelp = 9;
  static constexpr UINT kCommandEndTool = 32769;
  static constexpr long kToolId = 5;
  static constexpr UINT kHelpTopicFind = 1017;
  static constexpr UINT kHelpTopicSimplify = 1080;
  // The host preference that the replace and the tree's suppression switch off while they run.
  static constexpr long kPreferenceDuringChange = 77;

  // The window object (not yet a window); marks tool 5 running when the application has a
  // coordination object.
  explicit CMyPropertySheet(CWnd* parent);
  // Destroys what the window made, clears the reporter's controls and the running mark.
  ~CMyPropertySheet() override;

  // Stores mode and assembly flag and makes the host's active document the application's current
  // document and the window's (its part for modes 0-3 without the flag, its assembly for mode 3
  // with it; any other combination sets none).
  void SetMode(int mode, bool assembly);
  // Creates the window as a modeless child of its parent from template 483.
  BOOL CreateWindowFor(CWnd* parent);

  BOOL OnInitDialog() override;
  // Enter never closes the window.
  void OnOK() override {}
  // Runs the close when the window is shown and idle; nothing otherwise.
  void OnCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override;

  // ---- commands ------------------------------------------------------------------------------
  // The pages' Run: the usage line, then the search of the current list (guarded).
  void RunFeatureCommand();
  // Clears the results (and warns with 2706 when the window's document is no longer the
  // current one while another is).
  void ResetResults() override;
  // Enables the buttons that depend on the tree's selection; `which` 2 counts the found
  // features, other values the selected ones.
  void UpdateTreeDependentButtons(int which);
  // The window's document is the application's current document.
  bool IsCurrentDocument();
  // Suppresses (true) or unsuppresses the features selected in the tree (guarded).
  void SuppressSelected(bool suppress);
  // The find page's Replace parameters (733), In selected (1008) and In all (1020).
  void EditReplaceParameters();
  void Replace(bool selectedOnly);
  // The enabled state of 1020, 1008 and 733 from the selection and the replace parameters.
  void ApplyReplaceButtonRule();
  // The close (command 8): settings stored, a running search stopped; when idle the block ends
  // and command 32769 goes to the control, else the close waits for the outermost LeaveBusy.
  void OnCloseCommand();
  void OnHelpCommand();
  // Brings the window forward again after a dialog (the focus).
  void Activate() {
    if (GetSafeHwnd()) SetFocus();
  }

  // The re-entry guard of every command that pumps messages.
  void EnterBusy();
  // Static: the guarded command's window may be gone when it ends.
  static void LeaveBusy();
  // A guarded section; LeaveBusy also runs when an exception leaves it.
  class BusyScope {
   public:
    explicit BusyScope(CMyPropertySheet* sheet);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    CMyPropertySheet* m_pSheet;
  };

  // ReportStatus (ReportStatus.h) on the window's controls.
  void ReportStatus(int code, int value) override;
  void SetStatusText(const CString& text);
  CString GetStatusLineText() const;
  // The feature the user picked in the host becomes the find page's template (modes 0-2).
  void TakePickedFeature(IFeature* feature);
  // The window's document was closed: the results go, the lists are emptied, the controls are
  // disabled; message 2706 when the current document is no longer the window's.
  void ResetAfterDocumentClose(CCvModelDoc* doc);
  // The usage line of a run in `mode`.
  static CString UsageLine(int mode, const CString& category, const CString& feature);

  // ---- state ---------------------------------------------------------------------------------
  int GetMode() const { return m_nMode; }
  bool IsAssembly() const { return m_bAssembly; }
  qmrvnCvPartDoc* GetPartDocument() const { return m_pPartDoc; }
  void SetPartDocument(qmrvnCvPartDoc* doc) { m_pPartDoc = doc; }
  CCvModelDoc* GetAssemblyDocument() const { return m_pAssemblyDoc; }
  // The current list: the assembly document's in assembly mode, else the part document's (null
  // without one).
  qmFeatureList* GetCurrentList() const;
  int GetCategoryIndex() const { return m_nCategory; }
  void SetCategoryIndex(int index) { m_nCategory = index; }
  int GetFeatureIndex() const { return m_nFeature; }
  void SetFeatureIndex(int index) { m_nFeature = index; }
  int GetLastCategoryIndex() const { return m_nLastCategory; }
  int GetLastFeatureIndex() const { return m_nLastFeature; }
  void SetLastIndices(int category, int feature) {
    m_nLastCategory = category;
    m_nLastFeature = feature;
  }
  const CString& GetCategoryText() const { return m_strCategory; }
  void SetCategoryText(const CString& text) { m_strCategory = text; }
  const CString& GetFeatureText() const { return m_strFeature; }
  void SetFeatureText(const CString& text) { m_strFeature = text; }
  bool IsBusy() override { return m_bBusy; }
  bool IsBusy() const { return m_bBusy; }
  // For tests and callers that stand for a guarded command of their own.
  void SetBusy(bool busy) { m_bBusy = busy; }
  bool IsClosePending() const { return m_bClosePending; }
  // The name of the find page's picked feature (empty without one).
  CString GetPickedName() const;
  bool IsRunning() const { return m_bRunning; }
  // Find flags A (check box 180: suppressed features) and B (181: unsuppressed features).
  int GetFlagA() const { return m_nFlagA; }
  int GetFlagB() const { return m_nFlagB; }
  void SetFlags(int a, int b) {
    m_nFlagA = a;
    m_nFlagB = b;
  }
  bool GetIncludeSuppressed() const { return m_nFlagA != 0; }
  bool GetIncludeUnsuppressed() const { return m_nFlagB != 0; }
  double GetVolumeTolerance() const;
  double GetSimplificationFactor() const { return m_dSimplificationFactor; }
  int GetSearchOption() const { return m_nSearchOption; }
  // The simplify page's name of the configuration a simplification makes, and its choice to
  // keep the features mates use.
  CString GetConfigurationName() const { return m_strConfigurationName; }
  void SetConfigurationName(const CString& name) { m_strConfigurationName = name; }
  int GetKeepMatedFeatures() const { return m_nKeepMatedFeatures; }
  void SetKeepMatedFeatures(int keep) { m_nKeepMatedFeatures = keep; }
  // The item data of the simplify page's category list: item 0 all categories, 1 to 5 the
  // categories, 1 when chosen; 0 for an item the list lacks.
  int GetSimplifyCategoryData(int item) const {
    return item >= 0 && item < kSimplifyCategoryItems ? m_simplifyCategoryData[item] : 0;
  }
  void SetSimplifyCategoryData(int item, int data) {
    if (item >= 0 && item < kSimplifyCategoryItems) m_simplifyCategoryData[item] = data;
  }
  bool GetUnsuppressChildren() const { return m_nUnsuppressChildren != 0; }
  void SetUnsuppressChildren(bool on) { m_nUnsuppressChildren = on ? 1 : 0; }
  MyTreeCtrl* GetResultTree() { return &m_tree; }
  CFindPage* GetFindPage() const { return m_pFindPage.get(); }
  bool HasFindPageWindow() const;
  CSimplifyPage* GetSimplifyPage() const { return m_pSimplifyPage.get(); }
  bool HasSimplifyPageWindow() const;
  CButton* GetRunButton() { return &m_btnRun; }
  CButton* GetStopButton() { return &m_btnStop; }
  CProgressCtrl* GetProgressBar() const { return m_pProgress; }
  CWnd* GetStatusLine() const { return m_pStatusLine; }
  CAlphaToolBar& GetToolBar() { return m_toolBar; }
  CImageList& GetTreeImages() { return m_treeImages; }
  const CBitmap& GetMenuCheckBitmap(int which) const { return m_menuBitmaps[which == 0 ? 0 : 1]; }
  bool IsProgressVisible() const { return m_bProgressVisible; }
  // Whether the window holds its modification block on the host's documents.
  bool HoldsModifyBlock() const { return m_bBlocked; }
  // The Escape hook of the user-interface thread while a window holds one.
  static bool HasEscapeHook();

  // Progress of the running phase (the reporter's counters).
  int GetProgressTotal() const;
  int GetProgressPosition() const;
  int GetFoundCount() const;

  // ---- the result tree's interface -------------------------------------------------------
  bool IsAssemblyApp() override;
  bool IsResultFromAssembly() override { return m_bAssembly; }
  bool IsResultDocumentActive() override { return IsCurrentDocument(); }
  void UpdateCommandStates() override { UpdateTreeDependentButtons(1); }
  CWnd* GetRunningControl() override { return m_btnStop.GetSafeHwnd() ? &m_btnStop : nullptr; }
  CWnd* GetStatusText() override { return m_pStatusLine && m_pStatusLine->GetSafeHwnd() ? m_pStatusLine : nullptr; }
  const CBitmap* GetMenuBitmap(int which) override { return &m_menuBitmaps[which == 0 ? 0 : 1]; }
  bool HasFindPage() override { return HasFindPageWindow(); }
  void FindPageApplyCheck(bool check) override { SuppressSelected(check); }
  // The tree's suppress command without a find page: the simplify page's apply on the selection.
  void SimplifyPageApplyCheck(bool fromAssembly, bool uncheck, int) override;
  qmResultTreeList* GetAssemblyList() override;
  qmResultTreeList* GetPartList() override;
  void ClearAssemblySelection() override {}
  bool SelectInAssembly(IFeature* feature) override;
  void SelectInPart(bool selected, modFeature* entry) override;
  CString GetEntryName(modFeature* entry) override;
  IFeature* FindHostFeature(modFeature* entry, const CString& name) override;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnClose();
  BOOL OnHelpInfo(HELPINFO* info);
  void OnContextMenu(CWnd*, CPoint) {}

 private:
  class PartListAdapter;
  class PreferenceOff;
  friend class CFindPage;
  friend class CSimplifyPage;

  // The page's choices and buttons, the tree and Run off, Stop on: a replace or suppression runs.
  void DisableForChange();

  // Writes the four choices of the window into the application's settings.
  void StoreSettings();
  void EndModifyBlock();
  void InstallEscapeHook();
  void RemoveEscapeHook();
  static LRESULT EscapeHook(int code, WPARAM wParam, LPARAM lParam);
  void BuildTreeImages();
  void LoadMenuBitmaps();
  void PlacePage();
  void ShowProgress(bool show);
  void PartRun();
  // Mode 3 on an assembly: the assembly document's simplification and its rows.
  void AssemblySimplifyRun();
  // Both pages follow a run: disabled during it, enabled after.
  void EnablePages(bool enable);
  // The result tree's rows brought up to date with the current list's features.
  void RefreshResultTree();
  // The application's current document (its assembly document in assembly mode).
  CCvModelDoc* ApplicationDocument();

  std::unique_ptr<CFindPage> m_pFindPage;
  std::unique_ptr<CSimplifyPage> m_pSimplifyPage;
  int m_nMode = 0;
  bool m_bSimplifyRunMade = false;
  bool m_bAssembly = false;
  int m_nFeature = 0;
  int m_nCategory = 0;
  int m_nLastFeature = 0;
  int m_nLastCategory = 0;
  MyTreeCtrl m_tree;
  CBitmap m_menuBitmaps[2];
  int m_nFlagA = 0;
  int m_nFlagB = 1;
  int m_nUnsuppressChildren = 0;
  bool m_bRunning = false;
  CCvModelDoc* m_pAssemblyDoc = nullptr;
  qmrvnCvPartDoc* m_pPartDoc = nullptr;
  CButton m_btnRun;
  CButton m_btnStop;
  CProgressCtrl* m_pProgress = nullptr;
  CAlphaToolBar m_toolBar;
  CBrush m_brush;
  bool m_bProgressVisible = false;
  bool m_bBusy = false;
  bool m_bClosePending = false;
  CString m_strCategory;
  CString m_strFeature;
  CImageList m_treeImages;
  CAlphaImageList m_alphaImages;
  CStatic* m_pStatusLine = nullptr;
  CRect m_rcClient;
  CRect m_rcWindow;
  CRect m_rcInitial;
  bool m_bBlocked = false;
  bool m_bPickHandedOn = false;
  double m_dSimplificationFactor = 0.1;
  int m_nSearchOption = 0;
  CString m_strConfigurationName;
  int m_nKeepMatedFeatures = 0;
  static constexpr int kSimplifyCategoryItems = 6;
  int m_simplifyCategoryData[kSimplifyCategoryItems] = {1, 0, 0, 0, 0, 0};
  std::unique_ptr<PartListAdapter> m_pPartList;
};

// The tool's single main window; null while none exists (the window clears it when it goes).
extern CMyPropertySheet* g_pRVNSheet;
