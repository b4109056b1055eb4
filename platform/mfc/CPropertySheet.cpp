/*
 * Runs a tabbed dialog whose pages get their windows on first use, either in a modal loop
 * (DoModal) or as a modeless window (Create). Both make the sheet's window, lay the tab strip and
 * call ActivateBuilt, which builds a page if needed, shows it and hides the others. Leaving a page
 * through SetActivePage or a tab click asks its OnKillActive first. OK and Apply both go through
 * ApplyAll, while Cancel ends in OnReset. m_active indexes m_pages, and the tabs are inserted in
 * that same order.
 */
#include "platform/mfc/CPropertySheet.h"

#include <algorithm>

#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Controls.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

// CPropertyPage ----------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate), m_captionId(nIDCaption) {}

BOOL CPropertyPage::OnSetActive() {
  // A page that was built earlier shows its values again.
  return m_hWnd ? TRUE : FALSE;
}

// UpdateData(TRUE) moves the controls' values into the page's members; when it fails, the page
// stays active.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  // OnOK is virtual, so a derived page stores its values here, before the changed mark is dropped.
  OnOK();
  m_modified = false;
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

void CPropertyPage::SetModified(BOOL changed) {
  m_modified = changed != FALSE;
  if (CWnd* sheet = GetParent())
    if (CWnd* apply = sheet->GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(changed);
}

// Pages do not end anything themselves; the sheet does.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

CString CPropertyPage::GetCaption() const {
  if (!m_strCaption.IsEmpty()) return m_strCaption;
  CString caption;
  // A caption id whose string cannot be loaded falls through to the template's caption.
  if (m_captionId && caption.LoadString(m_captionId)) return caption;
  halvory::platform::DialogTemplate t;
  if (m_nIDTemplate && halvory::platform::LoadDialogTemplate(AfxGetResourceHandle(), m_nIDTemplate, t))
    return CString(t.caption);
  return CString();
}

// CPropertySheet ---------------------------------------------------------------------------

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CDialog(0, pParentWnd), m_startPage(iSelectPage) {
  m_caption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CDialog(0, pParentWnd), m_caption(pszCaption), m_startPage(iSelectPage) {}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
}

// Null and repeated pages are ignored. The sheet keeps the bare pointer and never deletes it, so
// the page must outlive its stay here.
void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page && std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end()) m_pages.push_back(page);
}

// An unknown page gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= int(m_pages.size())) return;
  CPropertyPage* page = m_pages[std::size_t(index)];
  if (page->m_hWnd) page->DestroyWindow();
  m_pages.erase(m_pages.begin() + index);
  // With three pages and m_active 2, removing page 2 leaves 1; removing the only page leaves -1,
  // for which GetActivePage answers null.
  if (m_active >= int(m_pages.size())) m_active = int(m_pages.size()) - 1;
  // SetActivePage would return early here because the index already equals m_active, so the page
  // is activated directly.
  if (m_hWnd && m_active >= 0) ActivateBuilt(m_active);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return (index < 0 || index >= int(m_pages.size())) ? nullptr : m_pages[std::size_t(index)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

// Asks no page for permission; callers do that first. When the template cannot be loaded it
// returns before m_active changes, and callers detect the failure from m_active or the page's
// missing window.
void CPropertySheet::ActivateBuilt(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return;
  if (!page->m_hWnd) {
    halvory::platform::DialogTemplate t;
    if (page->m_nIDTemplate != 0 &&
        !halvory::platform::LoadDialogTemplate(m_hTemplates ? m_hTemplates : AfxGetResourceHandle(), page->m_nIDTemplate, t))
      return;
    t.id = page->m_nIDTemplate;
    page->CreateFromTemplate(t, this, /*child=*/true);
    // Sent once per built window, after its controls exist, so that OnInitDialog can reach them.
    page->SendMessage(WM_INITDIALOG);
  }
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->ShowWindow(p == page ? SW_SHOW : SW_HIDE);
  m_active = index;
  // After a tab click the strip already stands at this index; only a switch made from code has to
  // move it.
  if (m_tab.GetSafeHwnd() && m_tab.GetCurSel() != index) m_tab.SetCurSel(index);
  page->OnSetActive();
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= int(m_pages.size())) return FALSE;
  // Without a window nothing can be built or asked; the stored index is picked up by StartPage
  // later.
  if (!m_hWnd) {
    m_active = index;
    return TRUE;
  }
  if (index == m_active) return TRUE;
  CPropertyPage* current = GetActivePage();
  if (current && current->m_hWnd && !current->OnKillActive()) return FALSE;
  ActivateBuilt(index);
  // A page that could not be built leaves m_active at the old index, which gives FALSE.
  return m_active == index ? TRUE : FALSE;
}

bool CPropertySheet::CreateModalWindow() {
  halvory::platform::DialogTemplate t;
  t.caption = m_caption.str();
  using halvory::platform::ControlKind;
  t.controls.push_back({IDOK, ControlKind::Button, "OK", {}, {"default"}});
  t.controls.push_back({IDCANCEL, ControlKind::Button, "Cancel", {}, {}});
  // Apply starts disabled, and a page's SetModified enables it.
  t.controls.push_back({ID_APPLY_NOW, ControlKind::Button, "&Apply", {}, {"disabled"}});
  if (m_psh.dwFlags & PSH_HASHELP) t.controls.push_back({IDHELP, ControlKind::Button, "Help", {}, {}});
  return CreateFromTemplate(t, m_pParentWnd) != FALSE;
}

int CPropertySheet::StartPage() const {
  int start = int(m_startPage) < int(m_pages.size()) ? int(m_startPage) : 0;
  if (m_active >= 0 && m_active < int(m_pages.size())) start = m_active;
  return start;
}

void CPropertySheet::CreateTabControl() {
  CRect client;
  GetClientRect(&client);
  m_tab.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, client, this, AFX_IDC_TAB_CONTROL);
  // Tab i must stand for m_pages[i], since OnNotify passes the tab's index straight to
  // ActivateBuilt.
  for (int i = 0; i < int(m_pages.size()); ++i) m_tab.InsertItem(i, m_pages[std::size_t(i)]->GetCaption());
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (m_hWnd || m_pages.empty()) return FALSE;
  // The default marker has all bits set, WS_CHILD included, so it must be replaced before the
  // child test below.
  if (dwStyle == DWORD(-1)) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  const bool child = (dwStyle & WS_CHILD) != 0;
  if (child && !m_pParentWnd) return FALSE;
  m_hTemplates = AfxGetResourceHandle();
  halvory::platform::DialogTemplate t;
  t.caption = m_caption.str();
  if (!CreateFromTemplate(t, m_pParentWnd, child)) return FALSE;
  m_modeless = true;
  // Swaps the whole style for the requested one but leaves WS_VISIBLE out, so that showing waits
  // until the pages and the sheet are initialised.
  ModifyStyle(DWORD(~0u) & ~(WS_VISIBLE), dwStyle & ~WS_VISIBLE);
  ModifyStyleEx(0, dwExStyle);
  CreateTabControl();
  ActivateBuilt(StartPage());
  // m_active may have equalled the start index beforehand, so only the page's window proves that
  // it was built.
  if (!GetActivePage() || !GetActivePage()->m_hWnd) {
    // The start page's template is missing: no sheet.
    DestroyWindow();
    m_modeless = false;
    return FALSE;
  }
  // The sheet's own initialisation, with its start page built, as a modal sheet has it.
  const HWND self = m_hWnd;
  SendMessage(WM_INITDIALOG);
  // OnInitDialog may have closed the sheet, so the handle saved beforehand is tested.
  if (!::IsWindow(self)) {
    m_modeless = false;
    return FALSE;
  }
  if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  // -1 means that the sheet never ran: already open, already in its loop, or without pages.
  if (m_hWnd || m_modalRunning || m_pages.empty()) return -1;
  m_hTemplates = AfxGetResourceHandle();
  m_ended = false;
  m_nModalResult = -1;
  if (!CreateModalWindow()) return -1;
  m_modalRunning = true;
  m_modeless = false;
  CreateTabControl();
  ActivateBuilt(StartPage());
  if (!GetActivePage() || !GetActivePage()->m_hWnd) {
    // The page's template is missing: the sheet cannot show.
    m_modalRunning = false;
    DestroyWindow();
    return -1;
  }
  INT_PTR result = RunModalLoop();
  // Only the windows go; the page objects stay with the caller, who can still read their values.
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->DestroyWindow();
  return result;
}

// Only the active page is asked to let go, as the others were asked when the user left them. Pages
// without a window are skipped. If built page 1 of 0, 1 and 2 refuses, page 0 has already applied
// and page 2 is not called.
bool CPropertySheet::ApplyAll() {
  CPropertyPage* current = GetActivePage();
  if (current && current->m_hWnd && !current->OnKillActive()) return false;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd && !p->OnApply()) return false;
  return true;
}

void CPropertySheet::OnOK() {
  // A child sheet's owner closes; the sheet only lets its pages take their values.
  if (ApplyAll() && !(m_modeless && (GetStyle() & WS_CHILD))) EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  CPropertyPage* current = GetActivePage();
  // The active page alone can veto the cancel, before any page is reset.
  if (current && current->m_hWnd && !current->OnQueryCancel()) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnReset();
  if (!(m_modeless && (GetStyle() & WS_CHILD))) EndDialog(IDCANCEL);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // A click on the sheet's own tab strip switches pages; the current page may refuse to go.
  if (header && m_tab.GetSafeHwnd() && header->hwndFrom == m_tab.GetSafeHwnd()) {
    if (header->code == TCN_SELCHANGING) {
      CPropertyPage* current = GetActivePage();
      const bool refuse = current && current->m_hWnd && !current->OnKillActive();
      // TRUE tells the tab control to keep its current selection.
      if (result) *result = refuse ? TRUE : FALSE;
      return TRUE;
    }
    if (header->code == TCN_SELCHANGE) {
      // OnKillActive was already asked at TCN_SELCHANGING; going through SetActivePage would ask
      // it twice.
      ActivateBuilt(m_tab.GetCurSel());
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_APPLY_NOW && HIWORD(wParam) == BN_CLICKED) {
    // A refusal leaves Apply enabled, so the user can correct the page and try again.
    if (ApplyAll())
      if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(FALSE);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Takes the same WM_COMMAND route as a click. TRUE says only that the message was sent, not that
// the pages accepted.
BOOL CPropertySheet::PressButton(int button) {
  if (!m_hWnd) return FALSE;
  SendMessage(WM_COMMAND, MAKEWPARAM(WORD(button), BN_CLICKED), 0);
  return TRUE;
}

CWnd* CPropertySheet::FindControlForUser(int id) {
  // The sheet's own buttons are the sheet's, whatever the page holds under their ids.
  if (id == IDOK || id == IDCANCEL || id == ID_APPLY_NOW || id == IDHELP)
    if (CWnd* button = GetDlgItem(id)) return button;
  if (CPropertyPage* page = GetActivePage())
    if (CWnd* c = page->GetDlgItem(id)) return c;
  return GetDlgItem(id);
}

bool CPropertySheet::UserSelectPage(int index) { return SetActivePage(index) != FALSE; }
