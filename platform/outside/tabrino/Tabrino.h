// The outside bill-of-materials compare control Tabrino as the document compare control links
// it: its application class with the global g_pBOMApp, its selection dialog with the five calls
// the launcher makes, and the result window a successful run leaves for the result dialog's
// tab. The stand-in compares nothing: it records every call (TabrinoRequests) and answers the
// codes a test or a script sets (TabrinoSetAnswer); see docs/outside.md.
#pragma once

#include <string>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

// The classes build into the stand-in's library and into each deliverable that links them
// (the class library is each deliverable's own, so windows and classes stay one kind there).
#define TABRINO_API

class CComboBox;
class CCvModelDoc;
class CSelectionsDlg;
class qmcvAdminInterface;
struct ICorvane;

class TABRINO_API CqmTabrinoApp {
 public:
  explicit CqmTabrinoApp(CWnd* parent = nullptr);
  virtual ~CqmTabrinoApp();
  CqmTabrinoApp(const CqmTabrinoApp&) = delete;
  CqmTabrinoApp& operator=(const CqmTabrinoApp&) = delete;

  // True unless the answer of "Init" is set to 0.
  bool Init(ICorvane* app);
  void SetParentWnd(CWnd* parent);
  CWnd* GetParentWnd() const { return m_pParent; }
  // The suite's coordination object (the one of the process).
  qmcvAdminInterface* GetQMAdmin();
  // The selection dialog every call of the launcher goes to (not owned).
  void SetSelectionsDlg(CSelectionsDlg* dialog) { m_pSelections = dialog; }
  CSelectionsDlg* GetSelectionsDlg() const { return m_pSelections; }
  // Ends the application: it lets the host and the coordination object go and deletes itself.
  int OnAppDestroyNotify();

 private:
  CWnd* m_pParent = nullptr;
  ICorvane* m_pHost = nullptr;
  qmcvAdminInterface* m_pAdmin = nullptr;
  CSelectionsDlg* m_pSelections = nullptr;
};

extern TABRINO_API CqmTabrinoApp* g_pBOMApp;

// The result window of a run, as the result dialog's tab: answers the commands 16 (close),
// 32771 (whether it may close: the answer of "MayClose", 1 unless set) and 32772 (a saved
// report: the name and folder of the list it is given), each recorded.
class TABRINO_API CTabrinoResultWnd : public CDialog {
 public:
  explicit CTabrinoResultWnd(const CString& bom);
  const CString& GetBom() const { return m_bom; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CString m_bom;
};

class TABRINO_API CSelectionsDlg {
 public:
  explicit CSelectionsDlg(CWnd* parent = nullptr);
  virtual ~CSelectionsDlg();
  CSelectionsDlg(const CSelectionsDlg&) = delete;
  CSelectionsDlg& operator=(const CSelectionsDlg&) = delete;

  // Each answers an error code, 0 for success: its answer as set, else 6 (no bill of
  // materials) for a part document or file and 0 for an assembly or a drawing.
  int SelChangeDoc(CComboBox* sideCombo, int side, int option, CCvModelDoc* doc);
  int SelChangeBOM(const CString& text, int side, CComboBox* bomCombo, int option, CCvModelDoc* doc);
  int BrowsePart1(const CString& path, const CString& configuration, long openOptions, CComboBox* sideCombo,
                  int option);
  int BrowsePart2(const CString& path, const CString& configuration, long openOptions, CComboBox* sideCombo,
                  int option);
  // The comparison of the bill of materials named; on success a new result window (the
  // caller's to take with TakeResultWindow).
  int RunSilent(const CString& bom);
  CTabrinoResultWnd* TakeResultWindow();

 private:
  CTabrinoResultWnd* m_pResult = nullptr;
};

// The stand-in's record: every call answered so far, one a line as "<call>(<arguments>)";
// reset empties it and every answer set.
TABRINO_API std::string TabrinoRequests(bool reset = false);
// The code a call answers from now on ("Init", "SelChangeDoc", "SelChangeBOM", "BrowsePart1",
// "BrowsePart2", "RunSilent", "MayClose").
TABRINO_API void TabrinoSetAnswer(const std::string& call, int code);
