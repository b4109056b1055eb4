// The application object of a deliverable (one per linked copy of the class library, as
// each module has its own), with the wait cursor as a counter, the message pump and the
// application's profile.
#pragma once

#include "platform/mfc/CCmdTarget.h"

class CWnd;
struct MSG;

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
  // One message of the thread's queue (AfxPumpMessage); FALSE when it is WM_QUIT.
  virtual BOOL PumpMessage();
  // The thread's pre-translation of a message taken from the queue (AfxPreTranslateMessage).
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The profile: integers (REG_DWORD) under HKEY_CURRENT_USER\Software\<registry key>\<profile
  // name>\<section>, the profile name being the application's name. Without a registry key
  // the stand-in keeps no INI file: the profile lives under Software\<profile name>. Without a
  // name there is no profile: reading answers the default, writing fails.
  void SetRegistryKey(LPCTSTR key);
  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  // The profile's key path below HKEY_CURRENT_USER; empty without a profile name.
  CString GetProfileKeyPath() const;

  LPCTSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  LPCTSTR m_pszProfileName = nullptr;

 private:
  CString m_appName;
  CString m_registryKey;
  int m_waitCount = 0;
};

// The application object of this module; null when it has none.
CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();
// The thread's main window: the application object's, else the thread's own (the host's frame).
CWnd* AfxGetMainWnd();

// Shows the wait cursor for its lifetime.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();
};
