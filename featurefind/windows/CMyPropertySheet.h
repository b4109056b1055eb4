// The find/replace tool's main window: a modeless child of the control, made from template 483
// of the language library, holding the result tree and the status line. It keeps the mode
// (0 find, 1 replace, 2 suppress, 3 simplify), the document it works on, the choices of its
// pages and the busy flag of a running operation. While it exists the host's document is
// blocked for modification by tool 5 and the tool counts as running; closing it saves its
// choices into the settings, ends the block and sends command 32769 to the control.
#pragma once

#include "controls/CResizeDialog.h"

class CCvModelDoc;
class MyTreeCtrl;
class qmrvnCvPartDoc;
struct IFeature;

class CMyPropertySheet : public CResizeDialog {
 public:
  static constexpr UINT IDD = 483;
  static constexpr UINT kIdResultTree = 1001;
  static constexpr UINT kIdStatusText = 1002;
  static constexpr UINT kCommandEndTool = 32769;
  static constexpr long kToolId = 5;

  // The window object (not yet a window); marks tool 5 running when the application has a
  // coordination object. The choices start from the application's settings.
  explicit CMyPropertySheet(CWnd* parent);
  // Clears the running mark of tool 5.
  ~CMyPropertySheet() override;

  // Stores mode and assembly flag and makes the host's active document the application's current
  // document and the window's (its part for modes 0-3 without the flag, its assembly for mode 3
  // with it; any other combination sets none).
  void SetMode(int mode, bool assembly);
  // Creates the window as a modeless child of its parent.
  BOOL CreateWindowFor(CWnd* parent);

  BOOL OnInitDialog() override;
  // Close handling (the close command and Cancel): see the header comment.
  void OnCancel() override;
  void OnClose();
  void OnDestroy();
  void PostNcDestroy() override;

  // The status line and progress of the running phase (code, value as the lists send them).
  void ReportStatus(int code, int value);
  void SetStatusText(const CString& text);
  CString GetStatusText() const;
  // The feature the user picked in the host becomes the find template: its type's list and
  // name are taken.
  void TakePickedFeature(IFeature* feature);
  // The window's document was closed: the results go, the lists are emptied, the controls are
  // disabled; message 2706 when the current document is no longer the window's.
  void ResetAfterDocumentClose(CCvModelDoc* doc);

  int GetMode() const { return m_nMode; }
  bool IsAssembly() const { return m_bAssembly; }
  qmrvnCvPartDoc* GetPartDocument() const { return m_pPartDoc; }
  CCvModelDoc* GetAssemblyDocument() const { return m_pAssemblyDoc; }
  int GetCategoryIndex() const { return m_nCategory; }
  int GetFeatureIndex() const { return m_nFeature; }
  void SetFeatureIndex(int index) { m_nFeature = index; }
  bool IsBusy() const { return m_bBusy; }
  void SetBusy(bool busy) { m_bBusy = busy; }
  bool GetIncludeSuppressed() const { return m_bIncludeSuppressed; }
  bool GetIncludeUnsuppressed() const { return m_bIncludeUnsuppressed; }
  double GetVolumeTolerance() const { return m_dVolumeTolerance; }
  double GetSimplificationFactor() const { return m_dSimplificationFactor; }
  int GetSearchOption() const { return m_nSearchOption; }
  bool GetUnsuppressChildren() const { return m_bUnsuppressChildren; }
  void SetUnsuppressChildren(bool on) { m_bUnsuppressChildren = on; }
  const CString& GetPickedName() const { return m_strPicked; }
  MyTreeCtrl* GetResultTree() const { return m_pTree; }
  // Whether the window holds its modification block on the host's documents.
  bool HoldsModifyBlock() const { return m_bBlocked; }

  // Progress of the running phase.
  int GetProgressTotal() const { return m_nTotal; }
  int GetProgressPosition() const { return m_nPosition; }
  int GetFoundCount() const { return m_nFound; }

  DECLARE_MESSAGE_MAP()

 private:
  // Writes the four choices of the window into the application's settings.
  void StoreSettings();
  void EndModifyBlock();

  int m_nMode = 0;
  bool m_bAssembly = false;
  qmrvnCvPartDoc* m_pPartDoc = nullptr;
  CCvModelDoc* m_pAssemblyDoc = nullptr;
  int m_nCategory = 0;
  int m_nFeature = 0;
  bool m_bBusy = false;
  bool m_bIncludeSuppressed = true;
  bool m_bIncludeUnsuppressed = true;
  double m_dVolumeTolerance = 0.0;
  double m_dSimplificationFactor = 0.1;
  int m_nSearchOption = 0;
  bool m_bUnsuppressChildren = false;
  bool m_bBlocked = false;
  CString m_strPicked;
  CString m_strStatus;
  MyTreeCtrl* m_pTree = nullptr;
  int m_nTotal = 0;
  int m_nPosition = 0;
  int m_nFound = 0;
};

// The tool's single main window; null while none exists (the window clears it when it goes).
extern CMyPropertySheet* g_pRVNSheet;
