/*
 * Keeps a toolbar's buttons as a plain vector and answers size, state and user actions from it,
 * with no drawing. SetButtons fills the vector, OnUpdateCmdUI lets a command target rewrite the
 * buttons' style bits, and UserPressButton reads those bits before it tells the parent window.
 * CToolBarCtrl works on the same vector through m_pBar, so a button hidden there also drops out of
 * GetMaxSize and stops answering clicks.
 */
#include "platform/mfc/CToolBar.h"

#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/UserAgent.h"

IMPLEMENT_DYNAMIC(CToolBar, CWnd)

// A button's command state: Enable and SetCheck change the button's style.
class CToolBar::ButtonCmdUI : public CCmdUI {
 public:
  explicit ButtonCmdUI(Button& button) : m_button(button) {}
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    // Changes one bit and keeps the rest: a checked button (0x0100) becomes 0x0500 when disabled
    // and 0x0100 again when enabled.
    m_button.style = on ? m_button.style & ~TBBS_DISABLED : m_button.style | TBBS_DISABLED;
  }
  void SetCheck(int check) override {
    m_button.style = check ? m_button.style | TBBS_CHECKED : m_button.style & ~TBBS_CHECKED;
  }

 private:
  Button& m_button;
};

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id) {
  m_ctrlStyle = ctrlStyle;
  m_borders = borders;
  return Create(nullptr, nullptr, style, CRect(0, 0, 0, 0), parent, id);
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  // Checked before the clear, so bad arguments leave the old buttons in place; a count of 0
  // empties the bar, even with null ids.
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < count; ++i) {
    // Separators take no image number: ids 10, 0, 11 get images 0, -1, 1.
    if (ids[i] == ID_SEPARATOR) m_buttons.push_back({ID_SEPARATOR, TBBS_SEPARATOR, -1});
    else m_buttons.push_back({ids[i], TBBS_BUTTON, image++});
  }
  return TRUE;
}

UINT CToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[std::size_t(index)].id : ID_SEPARATOR;
}

UINT CToolBar::GetButtonStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[std::size_t(index)].style : 0;
}

int CToolBar::GetButtonImage(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[std::size_t(index)].image : -1;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  m_buttonSize = button;
  m_imageSize = image;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    Button& button = m_buttons[i];
    if (button.style & TBBS_SEPARATOR) continue;
    // The state object holds a reference into m_buttons, so handlers run by DoUpdate must not call
    // SetButtons.
    ButtonCmdUI state(button);
    state.m_nID = button.id;
    state.m_nIndex = UINT(i);
    state.DoUpdate(target, disableIfNoHandler);
  }
}

bool CToolBar::UserFloat(bool floating) {
  if (!m_hWnd) return false;
  // Set before the message goes out, so a handler that calls IsFloating sees the new state; the
  // position sent is the bar's current one.
  m_floating = floating;
  WINDOWPOS pos{m_hWnd, nullptr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), SWP_NOZORDER};
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

CSize CToolBar::GetMaxSize() const {
  // With the default 23 by 22 buttons, three buttons and a separator give 3 * 23 + 23 / 3 = 76
  // wide (7 for the separator, by integer division) and 22 high.
  int width = 0;
  for (const Button& b : m_buttons)
    if (!b.hidden) width += b.style & TBBS_SEPARATOR ? m_buttonSize.cx / 3 : m_buttonSize.cx;
  return CSize(width, m_buttonSize.cy);
}

LRESULT CToolBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TB_GETMAXSIZE) return m_ctrl.GetMaxSize(reinterpret_cast<SIZE*>(lParam));
  return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CToolBarCtrl::HideButton(UINT id, BOOL hide) {
  // Separators share one id, so it cannot name a single one.
  if (!m_pBar || id == ID_SEPARATOR) return FALSE;
  for (CToolBar::Button& b : m_pBar->m_buttons)
    if (b.id == id) {
      b.hidden = hide != FALSE;
      return TRUE;
    }
  return FALSE;
}

BOOL CToolBarCtrl::IsButtonHidden(UINT id) const {
  if (!m_pBar) return FALSE;
  for (const CToolBar::Button& b : m_pBar->m_buttons)
    if (b.id == id) return b.hidden ? TRUE : FALSE;
  return FALSE;
}

BOOL CToolBarCtrl::GetMaxSize(SIZE* size) const {
  if (!size || !m_pBar) return FALSE;
  const CSize max = m_pBar->GetMaxSize();
  size->cx = max.cx;
  size->cy = max.cy;
  return TRUE;
}

bool CToolBar::UserPressButton(UINT id) {
  if (!m_hWnd || !IsWindowEnabled() || id == ID_SEPARATOR) return false;
  for (const Button& b : m_buttons)
    if (b.id == id) {
      if (b.style & TBBS_DISABLED || b.hidden) return false;
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, WPARAM(id), reinterpret_cast<LPARAM>(m_hWnd));
      return true;
    }
  return false;
}

CString CToolBar::UserHoverButton(UINT id) {
  if (!m_hWnd || !(GetStyle() & CBRS_TOOLTIPS) || id == ID_SEPARATOR) return CString();
  bool known = false;
  for (const Button& b : m_buttons) known = known || b.id == id;
  CWnd* parent = GetParent();
  if (!known || !parent) return CString();
  // Zeroed, so a parent that does not answer leaves a null pointer and an empty szText, which read
  // as no tip below.
  NMTTDISPINFO info{};
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = id;
  info.hdr.code = TTN_NEEDTEXT;
  parent->SendMessage(WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(&info));
  CString text;
  // A pointer the parent set wins over szText; the callback marker is not an address and must not
  // be read.
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK) text = info.lpszText;
  else if (info.szText[0]) text = info.szText;
  if (text.IsEmpty()) return text;
  halvory::platform::ToolTipNotice notice;
  notice.window = m_hWnd;
  notice.controlId = GetDlgCtrlID();
  notice.toolId = id;
  notice.text = text.str();
  halvory::platform::CurrentUserAgent().TipShown(notice);
  return text;
}
