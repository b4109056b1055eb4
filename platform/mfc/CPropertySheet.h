// Property sheets and pages, headless. The sheet is a dialog with OK, Cancel and Apply
// buttons; a page's window is built from its template the first time the page becomes
// active (OnInitDialog then runs) and lives until the sheet closes. OK asks the active page
// to let go (OnKillActive) and then each built page to take its values (OnOK); Cancel calls
// each built page's OnCancel.
#pragma once

#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/Controls.h"

constexpr int ID_APPLY_NOW = 0x3021;
// The sheet's header flags (m_psh.dwFlags): PSH_HASHELP gives a modal sheet a Help button
// (IDHELP), whose click reaches the sheet as WM_COMMAND IDHELP.
constexpr DWORD PSH_HASHELP = 0x00000200;
struct PROPSHEETHEADER {
  DWORD dwFlags = 0;
};
// The sheet's own tab control (one tab per page).
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  explicit CPropertyPage(UINT nIDTemplate = 0, UINT nIDCaption = 0);

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel() { return TRUE; }
  void OnOK() override;
  void OnCancel() override;

  // Marks the page changed; the sheet's Apply button follows.
  void SetModified(BOOL changed = TRUE);
  bool IsModified() const { return m_modified; }
  // The tab caption: m_strCaption when set, else the caption string when one was given, else
  // the template's caption.
  CString GetCaption() const;

 protected:
  CString m_strCaption;

 private:
  friend class CPropertySheet;
  UINT m_captionId = 0;
  bool m_modified = false;
};

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return int(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_active; }
  // FALSE when the current page refuses to let go or the page is not in the sheet.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetTitle(LPCTSTR title) { m_caption = title; }
  CString GetTitle() const { return m_caption; }

  INT_PTR DoModal() override;
  // A modeless sheet. With WS_CHILD in `style` it is a child window of `parent` (a dialog, a
  // tab control of one) and has no buttons: its owner sends it IDOK (each built page takes
  // its values, OnKillActive then OnApply/OnOK) and IDCANCEL (each built page's OnReset);
  // otherwise a top-level window that `parent` owns. The start page is built at once, then the
  // sheet's OnInitDialog runs; without WS_VISIBLE the sheet stays hidden. FALSE without pages
  // or when a page cannot be built.
  BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = DWORD(-1), DWORD dwExStyle = 0);
  bool IsModeless() const { return m_modeless; }
  // The sheet's tab strip (its window exists while the sheet's does).
  CTabCtrl* GetTabControl() { return m_tab.GetSafeHwnd() ? &m_tab : nullptr; }
  // Presses a sheet button: IDOK, IDCANCEL or ID_APPLY_NOW.
  BOOL PressButton(int button);

  // The sheet's buttons (OK, Cancel, Apply, Help) by their ids, else the active page's control,
  // else the sheet's.
  CWnd* FindControlForUser(int id) override;
  bool UserSelectPage(int index) override;

  PROPSHEETHEADER m_psh;

  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  bool CreateModalWindow() override;

 private:
  bool ApplyAll();
  void ActivateBuilt(int index);
  // The tab strip over the sheet's client area, one tab per page.
  void CreateTabControl();
  int StartPage() const;

  CTabCtrl m_tab;
  bool m_modeless = false;
  // The resource library current when the window was made: pages made later (on their first
  // activation) take their templates from it, whichever library is current then.
  HINSTANCE m_hTemplates = nullptr;

  CString m_caption;
  std::vector<CPropertyPage*> m_pages;
  int m_active = 0;
  UINT m_startPage = 0;
};
