// Picks a folder with the system's folder chooser.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"

class CWnd;

class CFolderPathDialog {
 public:
  // The flags and title are kept for the callers' sake; the chooser has its own title.
  CFolderPathDialog(DWORD flags, const CString& title, const CString& startFolder,
                    CWnd* parent = nullptr);
  virtual ~CFolderPathDialog() = default;

  // 0 when a folder was chosen, E_ABORT when the user cancelled.
  virtual HRESULT DoModal();
  // The chosen folder, without a trailing separator.
  CString GetFolderPath() const { return m_strFolderPath; }

 private:
  DWORD m_dwFlags;
  CString m_strTitle;
  CString m_strStartFolder;
  CWnd* m_pParent;
  CString m_strFolderPath;
};
