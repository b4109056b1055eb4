/*
 * Two owner-drawn list boxes that paint their own entries. The base class colours an entry by its
 * own selection state; the derived one colours it by whether the list has the focus and any
 * selection, and therefore repaints as a whole when either changes. Both DrawItem methods fill the
 * background first, then share DrawEntryText for the text and UpdateHorizontalExtent for the
 * scroll width.
 */
#include "controls/qmColorListBox.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(qmColorListBox, CListBox)
IMPLEMENT_DYNAMIC(qmrvnColorListBox, qmColorListBox)

BEGIN_MESSAGE_MAP(qmColorListBox, CListBox)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(qmrvnColorListBox, qmColorListBox)
  ON_WM_KILLFOCUS()
  ON_WM_SETFOCUS()
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_CTLCOLOR()
  ON_COMMAND(qmrvnColorListBox::kClearReferenceCommand, &qmrvnColorListBox::OnClearReference)
END_MESSAGE_MAP()

// qmColorListBox ---------------------------------------------------------------------------

qmColorListBox::qmColorListBox() : m_crList(kListColour) { m_brBackground.CreateSolidBrush(m_crList); }

qmColorListBox::~qmColorListBox() { m_brBackground.DeleteObject(); }

// Answers the colour message reflected from the parent. The list keeps ownership of the brush,
// which has to exist as long as the window may paint with it.
HBRUSH qmColorListBox::CtlColor(CDC*, UINT) { return m_brBackground; }

// The DC belongs to the caller, so its text colour and background mode are put back. Transparent
// mode keeps the fill visible behind the letters, and DT_NOPREFIX shows an ampersand as it is.
void qmColorListBox::DrawEntryText(CDC* dc, const DRAWITEMSTRUCT& item, COLORREF colour) {
  const COLORREF oldColour = dc->SetTextColor(colour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CString text;
  GetText(int(item.itemID), text);
  CRect rect(item.rcItem);
  dc->GetTextExtent(text);
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  if (GetStyle() & LBS_USETABSTOPS) format |= DT_EXPANDTABS;
  dc->DrawText(text, &rect, format);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

// Measures every entry anew, so the extent also shrinks once the longest text is gone. It is set
// to 80 % of the widest text, cut to whole pixels: 201 gives 160. DrawItem calls this for each
// entry it draws, so a full repaint costs the square of the number of entries.
void qmColorListBox::UpdateHorizontalExtent() {
  CDC* dc = GetDC();
  if (!dc) return;
  int widest = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CString text;
    GetText(i, text);
    widest = std::max(widest, int(dc->GetTextExtent(text).cx));
  }
  ReleaseDC(dc);
  SetHorizontalExtent(int(0.8 * widest));
}

void qmColorListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // Windows passes item -1 for an empty list that has the focus; there is no text to fetch then.
  if (!item || int(item->itemID) < 0) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const CRect rect(item->rcItem);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
    dc->FillSolidRect(rect, GetSysColor(COLOR_HIGHLIGHT));
  else if (!selected && (item->itemAction & ODA_SELECT))
    dc->FillSolidRect(rect, m_crList);
  // DrawFocusRect inverts pixels, so drawing the same frame a second time, when the focus leaves,
  // removes it.
  if (item->itemAction & ODA_FOCUS) dc->DrawFocusRect(rect);
  const COLORREF text = selected                               ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                        : (item->itemState & ODS_DISABLED) != 0 ? GetSysColor(COLOR_GRAYTEXT)
                                                                : GetSysColor(COLOR_WINDOWTEXT);
  DrawEntryText(dc, *item, text);
  UpdateHorizontalExtent();
}

// qmrvnColorListBox ------------------------------------------------------------------------

void qmrvnColorListBox::SelectAndRedraw(int index) {
  // The whole list is repainted because the colours of all entries depend on whether anything is
  // selected, not just those of the entry that changed.
  SetCurSel(index);
  Invalidate(TRUE);
}

HBRUSH qmrvnColorListBox::CtlColor(CDC*, UINT) {
  return GetCurSel() == LB_ERR ? GetSysColorBrush(COLOR_HIGHLIGHT) : HBRUSH(m_brBackground);
}

HBRUSH qmrvnColorListBox::OnCtlColor(CDC*, CWnd*, UINT) {
  return GetCurSel() == LB_ERR ? GetSysColorBrush(COLOR_WINDOW) : HBRUSH(m_brBackground);
}

void qmrvnColorListBox::OnSetFocus(CWnd* oldWnd) {
  qmColorListBox::OnSetFocus(oldWnd);
  // DrawItem picks its colours by asking who has the focus, so the entries must be drawn again;
  // OnKillFocus does the same.
  Invalidate(TRUE);
}

void qmrvnColorListBox::OnKillFocus(CWnd* newWnd) {
  qmColorListBox::OnKillFocus(newWnd);
  Invalidate(TRUE);
}

void qmrvnColorListBox::OnClearReference() {
  // Passes the command on to the parent; the zero notification code and zero lParam give it the
  // form of a menu command.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(kClearReferenceCommand), 0), 0);
}

void qmrvnColorListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || int(item->itemID) < 0) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const CRect rect(item->rcItem);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The fills below paint over this frame, except for an empty text in a focused list with a
  // selection, which gets no fill.
  if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) dc->DrawFocusRect(rect);

  const bool focused = GetFocus() == this;
  const bool anySelected = GetCurSel() != LB_ERR;
  CString text;
  GetText(int(item->itemID), text);
  // The fill follows the state of the list, not of this entry: with focus and a selection, each
  // entry drawn that has text gets the highlight colour, and only the text colour below tells the
  // selected one apart.
  if (focused && anySelected) {
    if (!text.IsEmpty()) dc->FillSolidRect(rect, GetSysColor(COLOR_HIGHLIGHT));
  } else if (!focused && anySelected) {
    dc->FillSolidRect(rect, m_crList);
  } else {
    dc->FillSolidRect(rect, GetSysColor(COLOR_WINDOW));
  }
  // ODA_FOCUS without ODS_FOCUS means that the entry has just lost the focus; this fill replaces
  // the one chosen above.
  if ((item->itemAction & ODA_FOCUS) && !(item->itemState & ODS_FOCUS))
    dc->FillSolidRect(rect, anySelected ? m_crList : GetSysColor(COLOR_WINDOW));

  const COLORREF colour = selected ? GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)
                          : (item->itemState & ODS_DISABLED) != 0 ? GetSysColor(COLOR_GRAYTEXT)
                                                                  : GetSysColor(COLOR_WINDOWTEXT);
  DrawEntryText(dc, *item, colour);
  UpdateHorizontalExtent();
}
