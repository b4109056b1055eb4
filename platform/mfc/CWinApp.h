// The application object of a deliverable (one per linked copy of the class library, as
// each module has its own), with the wait cursor as a counter.
#pragma once

#include "platform/mfc/CCmdTarget.h"

class CWnd;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  // 1 begins a wait, -1 ends one (never below none), 0 shows the wait cursor again.
  virtual void DoWaitCursor(int code);
  int GetWaitCursorCount() const { return m_waitCount; }
  bool IsWaitCursorShown() const { return m_waitCount > 0; }

  LPCTSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;

 private:
  CString m_appName;
  int m_waitCount = 0;
};

// The application object of this module; null when it has none.
CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();

// Shows the wait cursor for its lifetime.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();
};
