/*
 * Turns an owner-drawn drop-down list into a multiple-choice list by keeping the check states in
 * the item data. Opening the list makes its control the current one, which the subclassed list
 * window looks up to toggle entries on a click or a space. A toggle marks the cached joined text
 * stale and sends the parent a selection change; the text is rebuilt when painting or a text query
 * next needs it. The list window is captured from its colour message, so that message must arrive
 * before toggling can work.
 */
#include "controls/CCheckComboBox.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/CFont.h"
#include "platform/mfc/FrameControl.h"
#include "platform/mfc/Locale.h"
#include "platform/mfc/Timers.h"
#include "platform/mfc/WindowSubclass.h"

IMPLEMENT_DYNAMIC(CCheckComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CCheckComboBox, CComboBox)
  ON_CONTROL_REFLECT(CBN_DROPDOWN, &CCheckComboBox::OnDropDown)
END_MESSAGE_MAP()

namespace {

constexpr int kMaxSeparator = 10;
constexpr UINT_PTR kSubclassId = 0;

// The list procedure gets no reference data and finds its control through this pointer, so it must
// be cleared before the control goes away.
CCheckComboBox* g_pCurrentCombo = nullptr;

// The casts to short keep the sign: a captured mouse can report negative coordinates.
CPoint ListPoint(LPARAM l) { return CPoint(short(LOWORD(UINT_PTR(l))), short(HIWORD(UINT_PTR(l)))); }

}  // namespace

CCheckComboBox::~CCheckComboBox() {
  if (g_pCurrentCombo == this) g_pCurrentCombo = nullptr;
}

CCheckComboBox* CCheckComboBox::GetCurrent() { return g_pCurrentCombo; }

// CBS_HASSTRINGS makes the control store the texts itself, which leaves the item data free for the
// check state.
BOOL CCheckComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  style &= ~DWORD(0x4 | 0x8);
  style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
  return CComboBox::Create(style, rect, parent, id);
}

int CCheckComboBox::SetCheck(int index, bool checked) {
  const int result = SetItemData(index, checked ? 1 : 0);
  if (result >= 0) {
    m_bTextValid = false;
    Invalidate(FALSE);
  }
  return result;
}

void CCheckComboBox::CheckAll(bool checked) {
  for (int i = 0; i < GetCount(); ++i)
    if (SetItemData(i, checked ? 1 : 0) >= 0) {
      m_bTextValid = false;
      Invalidate(FALSE);
    }
  if (m_hListBox) ::InvalidateRect(m_hListBox, nullptr, FALSE);
}

void CCheckComboBox::RecalcText() {
  // The array has one element more than the size passed on, so the text stays terminated.
  char buffer[kMaxSeparator + 1] = {};
  if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLIST, buffer, kMaxSeparator) == 0) buffer[0] = '\0';
  CString separator(buffer);
  if (separator.IsEmpty()) separator = ";";
  // Exactly one space follows the separator, whatever the locale supplies: with "," and the
  // checked entries A and C the result is "A, C".
  separator.TrimRight(" ");
  separator += " ";
  CString joined;
  bool first = true;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemData(i) == 0) continue;
    CString text;
    GetLBText(i, text);
    if (!first) joined += separator;
    joined += text;
    first = false;
  }
  m_strText = joined;
  m_bTextValid = true;
}

CString CCheckComboBox::GetJoinedText() {
  if (!m_bTextValid) RecalcText();
  return m_strText;
}

void CCheckComboBox::OnDropDown() { g_pCurrentCombo = this; }

LRESULT CCheckComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORLISTBOX: {
      const HWND from = reinterpret_cast<HWND>(lParam);
      // The combo box offers its list window here; it is subclassed once, and the message still
      // goes on to the base class for the colours.
      if (!m_hListBox && from && from != m_hWnd) {
        m_hListBox = from;
        SetWindowSubclass(from, &CCheckComboBox::CheckListProc, kSubclassId, 0);
      }
      break;
    }
    case WM_GETTEXT: {
      if (!m_bTextValid) RecalcText();
      char* buffer = reinterpret_cast<char*>(lParam);
      // With wParam 4 and the text "A, CD", three characters and the terminator are written and 3
      // is returned.
      if (!buffer || wParam == 0) return 0;
      // At most wParam characters with the terminator; the answer is what was copied.
      const int copied = std::min(m_strText.GetLength(), int(wParam) - 1);
      std::memcpy(buffer, m_strText.GetString(), std::size_t(copied));
      buffer[copied] = '\0';
      return copied;
    }
    case WM_GETTEXTLENGTH:
      if (!m_bTextValid) RecalcText();
      return m_strText.GetLength();
    case WM_NCDESTROY:
      if (g_pCurrentCombo == this) g_pCurrentCombo = nullptr;
      m_hListBox = nullptr;
      break;
    default:
      break;
  }
  return CComboBox::WindowProc(message, wParam, lParam);
}

// Changing item data sends no notification, so the parent is told with the message a combo box
// sends for a new selection.
void CCheckComboBox::NotifySelChange() {
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), WORD(CBN_SELCHANGE)),
                        reinterpret_cast<LPARAM>(m_hWnd));
}

void CCheckComboBox::ToggleAtPoint(HWND list, CPoint point) {
  CWnd* wnd = CWnd::FromHandle(list);
  if (!wnd) return;
  CRect client;
  wnd->GetClientRect(&client);
  if (!client.PtInRect(point)) return;
  const int height = int(::SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  if (height <= 0) return;
  // With top entry 5, row height 16 and y = 37 this gives 5 + 37 / 16 = 7. The rectangle test
  // below rejects a click in the blank area under the last entry.
  const int index = int(::SendMessage(list, LB_GETTOPINDEX, 0, 0)) + point.y / height;
  CRect item;
  if (::SendMessage(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
      !item.PtInRect(point))
    return;
  ::InvalidateRect(list, &item, FALSE);
  const bool checked = !GetCheck(index);
  SetCheck(index, checked);
  // The select-all entry passes its new state to the whole list; a click on another entry can only
  // change the select-all entry in return.
  if (index == m_nAllIndex) {
    CheckAll(checked);
    ::InvalidateRect(list, nullptr, FALSE);
  } else if (m_nAllIndex >= 0 && m_nAllIndex < GetCount()) {
    bool allChanged = false;
    // Unchecking one entry is enough to clear select-all, while checking one sets it only if the
    // others are checked too. With select-all at 0 and entry 1 checked, checking entry 2 of three
    // also checks entry 0.
    if (!checked) {
      allChanged = GetCheck(m_nAllIndex);
      if (allChanged) SetCheck(m_nAllIndex, false);
    } else {
      bool every = true;
      for (int i = 0; i < GetCount() && every; ++i)
        if (i != m_nAllIndex && !GetCheck(i)) every = false;
      allChanged = every && !GetCheck(m_nAllIndex);
      if (allChanged) SetCheck(m_nAllIndex, true);
    }
    CRect all;
    if (allChanged && ::SendMessage(list, LB_GETITEMRECT, WPARAM(m_nAllIndex), reinterpret_cast<LPARAM>(&all)) != LB_ERR)
      ::InvalidateRect(list, &all, FALSE);
  }
  NotifySelChange();
}

void CCheckComboBox::ToggleCurrent(HWND list) {
  // The list's own current entry: this subclass answers LB_GETCURSEL with -1.
  const int index = int(DefSubclassProc(list, LB_GETCURSEL, 0, 0));
  // LB_ERR is -1, so a list without a current entry ends here.
  if (index < 0 || index >= GetCount()) return;
  CRect item;
  if (::SendMessage(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR)
    ::InvalidateRect(list, &item, FALSE);
  SetCheck(index, !GetCheck(index));
  NotifySelChange();
}

LRESULT CCheckComboBox::CheckListProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  CCheckComboBox* combo = g_pCurrentCombo;
  switch (message) {
    case WM_LBUTTONDOWN:
      if (combo) combo->ToggleAtPoint(wnd, ListPoint(lParam));
      break;
    // A combo box closes its list when the button is released over an entry; swallowing the
    // message keeps the list open for further clicks.
    case WM_LBUTTONUP:
      return 0;
    case WM_CHAR:
      if (wParam != ' ') break;
      if (combo) combo->ToggleCurrent(wnd);
      return 0;
    // Without a reported selection the combo box has no entry to adopt from the list.
    case LB_GETCURSEL:
      return -1;
    // A subclass has to be removed before its window is gone.
    case WM_NCDESTROY:
      RemoveWindowSubclass(wnd, &CCheckComboBox::CheckListProc, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(wnd, message, wParam, lParam);
}

void CCheckComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  CRect text(item->rcItem);
  CString label;
  // An item id of -1 stands for the closed control's field, which shows the joined text and has no
  // check box.
  if (int(item->itemID) < 0) {
    label = GetJoinedText();
  } else {
    GetLBText(int(item->itemID), label);
    TEXTMETRIC metrics{};
    dc->GetTextMetrics(&metrics);
    // The box is as wide as the text is high plus 6: a height of 13 without external leading gives
    // 19 pixels, and the label starts there.
    CRect box(0, item->rcItem.top + 1, metrics.tmHeight + metrics.tmExternalLeading + 6, item->rcItem.bottom - 1);
    text.left = box.right;
    DrawFrameControl(dc->GetSafeHdc(), &box, DFC_BUTTON,
                     DFCS_BUTTONCHECK | (item->itemData ? DFCS_CHECKED : 0));
  }
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF foreground = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  dc->FillSolidRect(text, background);
  const COLORREF oldBack = dc->SetBkColor(background);
  const COLORREF oldText = dc->SetTextColor(foreground);
  dc->DrawText(" " + label, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  dc->SetBkColor(oldBack);
  dc->SetTextColor(oldText);
  if (selected && (item->itemState & ODS_FOCUS)) dc->DrawFocusRect(&text);
}

void CCheckComboBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  if (!item) return;
  CDC* dc = GetDC();
  if (!dc) return;
  // The control's font (none given: the device context's own).
  CFont* font = GetFont();
  CFont* previous = font ? dc->SelectObject(font) : nullptr;
  TEXTMETRIC metrics{};
  dc->GetTextMetrics(&metrics);
  item->itemHeight = UINT(metrics.tmHeight + metrics.tmExternalLeading + 2);
  if (previous) dc->SelectObject(previous);
  ReleaseDC(dc);
  // Index -1 addresses the closed control's field. Its height is set once, from the first
  // measurement.
  if (!m_bItemHeightSet) {
    m_bItemHeightSet = true;
    SetItemHeight(-1, item->itemHeight);
  }
}
