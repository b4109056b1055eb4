// Headless dialogs. A dialog's window is built from its template in the current resource
// source: one child control per template entry, of the class its kind names. A modal run
// (DoModal) builds the window, runs OnInitDialog, hands the dialog to the user agent and
// destroys the window when the dialog has ended; the C++ object and its members stay.
#pragma once

#include <string>

#include "platform/mfc/CWnd.h"

namespace halvory::platform {
struct DialogTemplate;
}

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  const char* DefaultClassName() const override { return "#32770"; }
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modal run; answers the EndDialog code, or -1 when the window could not be built (its
  // template is missing: the reason is in halvory::platform::LastResourceError()).
  virtual INT_PTR DoModal();
  // Modeless window; FALSE when the template is missing.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  UINT GetTemplateId() const { return m_nIDTemplate; }
  bool IsModalRunning() const { return m_modalRunning; }
  bool HasEnded() const { return m_ended; }
  INT_PTR GetModalResult() const { return m_nModalResult; }
  CWnd* GetParentWnd() const { return m_pParentWnd; }

  // The control a user means by `id` (property sheets look in the active page first).
  virtual CWnd* FindControlForUser(int id);
  // Switches to page `index` as a user would; false where there are no pages.
  virtual bool UserSelectPage(int index) { return false; }

  // Builds the window and its controls from a template (no resource lookup). A child dialog
  // (a property page) becomes one of parent's children; others are owned top-level windows.
  BOOL CreateFromTemplate(const halvory::platform::DialogTemplate& dialogTemplate, CWnd* parent,
                          bool child = false);

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 protected:
  // Builds the window for a modal run; false when it cannot be built.
  virtual bool CreateModalWindow();
  // Runs the agent over a built window until the dialog ends.
  INT_PTR RunModalLoop();

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
  INT_PTR m_nModalResult = -1;
  bool m_ended = false;
  bool m_modalRunning = false;
  // Create (not DoModal) is building the window: a template of style "child" makes a child.
  bool m_creatingModeless = false;
};

// Creates the control object for a template entry (exposed for property pages and tests).
std::unique_ptr<CWnd> CreateControlForKind(int kind);

// File dialogs ask the agent for a path.
struct OPENFILENAME {
  DWORD lStructSize = 0;
  LPCTSTR lpstrTitle = nullptr;
  LPCTSTR lpstrInitialDir = nullptr;
  DWORD Flags = 0;
};
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                       LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;

  CString GetPathName() const { return m_path; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;

  OPENFILENAME m_ofn;

 private:
  bool m_open;
  CString m_defExt;
  CString m_fileName;
  CString m_filter;
  CString m_path;
};

// The standard colour dialog asks the agent for a colour.
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)

 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  // The chosen colour after OK; the colour the dialog opened on before.
  COLORREF GetColor() const { return m_colour; }

 private:
  COLORREF m_colour;
  DWORD m_flags;
};
