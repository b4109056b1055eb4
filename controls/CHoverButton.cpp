/*
 * Draws a button from a strip of three images and tracks the mouse to choose between them. A mouse
 * move requests the notices, the notices change the hover flag and ask for a repaint, and drawing
 * picks the image from that flag and the pressed state.
 */
#include "controls/CHoverButton.h"

IMPLEMENT_DYNAMIC(CHoverButton, CBitmapButton)

BEGIN_MESSAGE_MAP(CHoverButton, CBitmapButton)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSEHOVER, &CHoverButton::OnMouseHover)
  ON_MESSAGE(WM_MOUSELEAVE, &CHoverButton::OnMouseLeave)
END_MESSAGE_MAP()

CHoverButton::CHoverButton() : m_crBackground(GetSysColor(COLOR_BTNFACE)) {
  m_brBackground.CreateSolidBrush(m_crBackground);
}

CHoverButton::~CHoverButton() { m_brBackground.DeleteObject(); }

BOOL CHoverButton::LoadBitmap(UINT stripId) {
  m_bmpStrip.DeleteObject();
  if (!m_bmpStrip.LoadBitmap(stripId)) return FALSE;
  const CSize size = m_bmpStrip.GetBitmapDimension();
  // A strip 96 pixels wide gives images of 32.
  m_nImageWidth = size.cx / 3;
  m_nImageHeight = size.cy;
  return TRUE;
}

HBRUSH CHoverButton::CtlColor(CDC* dc, UINT) {
  if (dc) dc->SetBkColor(m_crBackground);
  return m_brBackground;
}

// The first move over the button asks for the hover and leave notices; the hover notice sets
// the flag, leaving clears it and ends the tracking.
void CHoverButton::OnMouseMove(UINT flags, CPoint point) {
  if (!m_bTracking) {
    // The hover time of 1 millisecond makes the hover image appear almost at once.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, 1};
    m_bTracking = _TrackMouseEvent(&track);
  }
  CBitmapButton::OnMouseMove(flags, point);
}

LRESULT CHoverButton::OnMouseHover(WPARAM, LPARAM) {
  m_bHover = TRUE;
  Invalidate();
  return 0;
}

LRESULT CHoverButton::OnMouseLeave(WPARAM, LPARAM) {
  // Windows ends the tracking with the leave notice, so the next move has to request it again.
  m_bTracking = FALSE;
  m_bHover = FALSE;
  Invalidate();
  return 0;
}

BOOL CHoverButton::PreTranslateMessage(MSG* msg) {
  // The tooltip needs the button's window, so it is created with the first message and stays
  // inactive until activated through GetToolTip.
  if (!m_toolTip.GetSafeHwnd()) {
    m_toolTip.Create(this);
    m_toolTip.Activate(FALSE);
  }
  m_toolTip.RelayEvent(msg);
  return CBitmapButton::PreTranslateMessage(msg);
}

void CHoverButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(&m_bmpStrip);
  // Pressed wins over hover: with 32-pixel images the columns are 32 for pressed, 64 for hover and
  // 0 otherwise.
  const int column = (item->itemState & ODS_SELECTED) ? m_nImageWidth : m_bHover ? m_nImageWidth * 2 : 0;
  dc->TransparentBlt(item->rcItem.left, item->rcItem.top, m_nImageWidth, m_nImageHeight, &memory, column, 0,
                     m_nImageWidth, m_nImageHeight, RGB(0, 0, 0));
  memory.SelectObject(old);
  memory.DeleteDC();
}
