/*
 * Runs the drop-down list of a combo box as a child window that holds no items of its own: counts,
 * heights and data are asked of the parent combo box each time. ShowDropDown notifies the parent,
 * makes the list on first use, sizes it and shows it. Mouse messages then move the list's own
 * highlight, and releasing the button hands that index to ChooseFromList, which selects, notifies
 * and closes. The list's m_cur is thus separate from the combo box's selection until a choice is
 * made.
 */
#include "platform/mfc/ComboDropList.h"

#include <algorithm>
#include <memory>

#include "platform/mfc/MessageQueue.h"
#include "platform/win/Shell.h"

IMPLEMENT_DYNAMIC(CComboListBox, CWnd)

namespace {

constexpr UINT kListId = 1000;

// Each half is read as signed, so 0xFFFF means -1 and a point above the list is recognised as
// such.
CPoint PointOf(LPARAM l) { return CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l)))); }

}  // namespace

CComboBox* CComboListBox::GetComboBox() const { return DYNAMIC_DOWNCAST(CComboBox, GetParent()); }

int CComboListBox::SetTopIndex(int index) {
  CComboBox* combo = GetComboBox();
  if (!combo || index < 0 || index >= combo->GetCount()) return LB_ERR;
  m_top = index;
  return 0;
}

BOOL CComboListBox::GetItemRect(int index, LPRECT rect) const {
  CComboBox* combo = GetComboBox();
  if (!combo || !rect || index < 0 || index >= combo->GetCount()) return FALSE;
  int y = 0;
  // Heights may differ by item, so they are summed from the top index. With m_top at 3, item 5
  // lies below items 3 and 4, while item 1 gets a negative y from items 1 and 2.
  for (int i = m_top; i < index; ++i) y += combo->GetItemHeight(i);
  for (int i = index; i < m_top; ++i) y -= combo->GetItemHeight(i);
  CRect client;
  GetClientRect(&client);
  *rect = CRect(0, y, client.Width(), y + combo->GetItemHeight(index));
  return TRUE;
}

int CComboListBox::ItemFromPoint(CPoint point) const {
  CComboBox* combo = GetComboBox();
  if (!combo || point.y < 0) return -1;
  int y = 0;
  for (int i = m_top; i < combo->GetCount(); ++i) {
    const int h = combo->GetItemHeight(i);
    if (point.y < y + h) return i;
    y += h;
  }
  return -1;
}

CPoint CComboListBox::ItemMiddle(int index) const {
  CRect r;
  GetItemRect(index, &r);
  return r.CenterPoint();
}

bool CComboListBox::UserSelect(int index) {
  CComboBox* combo = GetComboBox();
  if (!combo || !IsWindowVisible() || index < 0 || index >= combo->GetCount()) return false;
  const CPoint p = ItemMiddle(index);
  // Copied because handling the button press may destroy the list, after which m_hWnd must not be
  // read.
  const HWND self = m_hWnd;
  ::SendMessage(self, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(p.x), WORD(p.y)));
  ::SendMessage(self, WM_LBUTTONUP, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
  return true;
}

bool CComboListBox::UserHover(int index) {
  CComboBox* combo = GetComboBox();
  if (!combo || !IsWindowVisible() || index < 0 || index >= combo->GetCount()) return false;
  const CPoint p = ItemMiddle(index);
  ::SendMessage(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
  return true;
}

bool CComboListBox::UserChar(char c) {
  if (!IsWindowVisible()) return false;
  ::SendMessage(m_hWnd, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
  return true;
}

LRESULT CComboListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CComboBox* combo = GetComboBox();
  switch (message) {
    case LB_GETCURSEL:
      return m_cur;
    case LB_SETCURSEL:
      // An index outside the list, including -1, clears the highlight.
      m_cur = combo && int(wParam) >= 0 && int(wParam) < combo->GetCount() ? int(wParam) : -1;
      return m_cur;
    case LB_GETCOUNT:
      return combo ? combo->GetCount() : 0;
    case LB_GETTOPINDEX:
      return m_top;
    case LB_SETTOPINDEX:
      return SetTopIndex(int(wParam));
    case LB_GETITEMHEIGHT:
      return combo ? combo->GetItemHeight(int(wParam)) : LB_ERR;
    case LB_GETITEMDATA:
      return combo && int(wParam) >= 0 && int(wParam) < combo->GetCount() ? LRESULT(combo->GetItemData(int(wParam)))
                                                                          : LB_ERR;
    case LB_GETITEMRECT:
      return GetItemRect(int(wParam), reinterpret_cast<LPRECT>(lParam)) ? 1 : LB_ERR;
    case LB_ITEMFROMPOINT: {
      const int item = ItemFromPoint(PointOf(lParam));
      // A miss is marked by 1 in the high word, with the item count in the low word: for 5 items
      // the result is 65541.
      return item >= 0 ? item : MAKELPARAM(WORD(combo ? combo->GetCount() : 0), 1);
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: {
      const int item = ItemFromPoint(PointOf(lParam));
      // Moving off the items keeps the last highlight.
      if (item >= 0) m_cur = item;
      return 0;
    }
    case WM_LBUTTONUP:
      // The highlighted item is chosen; the release point is not looked at.
      if (combo && m_cur >= 0) combo->ChooseFromList(m_cur);
      return 0;
    case WM_CHAR:
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// CComboBox's drop-down part ------------------------------------------------------------------

CComboListBox* CComboBox::GetDropList() const {
  return DYNAMIC_DOWNCAST(CComboListBox, CWnd::FromHandle(m_dropList));
}

CComboListBox* CComboBox::MakeDropList() {
  if (CComboListBox* list = GetDropList()) return list;
  auto list = std::make_unique<CComboListBox>();
  CRect r(0, 0, 0, 0);
  // If creation fails, the unique pointer frees the list. Otherwise AdoptChild takes ownership and
  // m_dropList keeps just the handle, which GetDropList resolves at each use.
  if (!list->CWnd::Create("ComboLBox", "", WS_CHILD | WS_VSCROLL, r, this, kListId)) return nullptr;
  m_dropList = list->GetSafeHwnd();
  return static_cast<CComboListBox*>(AdoptChild(std::move(list)));
}

int CComboBox::SetDroppedWidth(UINT width) {
  if (!m_hWnd || int(width) < 0) return CB_ERR;
  m_droppedWidth = int(width);
  return GetDroppedWidth();
}

int CComboBox::GetDroppedWidth() const {
  if (!m_hWnd) return CB_ERR;
  CRect r;
  GetWindowRect(&r);
  // The list is at least as wide as the combo box, whatever width was set.
  return std::max(m_droppedWidth, r.Width());
}

void CComboBox::ShowDropDown(BOOL show) {
  if (!m_hWnd || (m_style & 0x3) < CBS_DROPDOWN) return;
  if (!show) {
    CloseUp();
    return;
  }
  if (m_dropped) return;
  // Sent before the items are measured, so a parent that fills the list in its handler gets the
  // right height. That handler may also destroy the combo box, hence the handle test below.
  NotifyParent(CBN_DROPDOWN);
  CComboListBox* list = MakeDropList();
  if (!list || !m_hWnd) return;
  int height = 0;
  for (int i = 0; i < GetCount(); ++i) height += GetItemHeight(i);
  list->MoveWindow(0, GetItemHeight(-1), GetDroppedWidth(), height, FALSE);
  list->m_cur = m_cur;
  list->m_top = 0;
  m_dropped = true;
  list->ShowWindow(SW_SHOW);
  // The list paints: it asks the combo box for its colours.
  SendMessage(WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
}

bool CComboBox::UserDropDown() {
  if (!m_hWnd || !m_enabled || (m_style & 0x3) < CBS_DROPDOWN) return false;
  ShowDropDown(TRUE);
  return m_dropped;
}

bool CComboBox::UserCloseUp() {
  if (!m_hWnd || !m_dropped) return false;
  CloseUp();
  return true;
}

void CComboBox::CloseUp() {
  if (!m_dropped) return;
  // Cleared before the notification, so a handler that closes the list again returns at once and
  // CBN_CLOSEUP is sent once.
  m_dropped = false;
  if (CComboListBox* list = GetDropList()) list->ShowWindow(SW_HIDE);
  NotifyParent(CBN_CLOSEUP);
}

void CComboBox::ChooseFromList(int index) {
  // The selection is stored first, so handlers of the notifications that follow read the new item.
  SetCurSel(index);
  NotifyParent(CBN_SELENDOK);
  NotifyParent(CBN_SELCHANGE);
  CloseUp();
}
