/*
 * Paints a check box in a fixed order, background, frame, then tick, and refuses with FALSE before
 * drawing anything.
 */
#include "platform/mfc/FrameControl.h"

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  CDC* dc = CDC::FromHandle(hdc);
  // Only the low byte picks the button kind, so DFCS_CHECKED and DFCS_FLAT pass.
  if (!dc || !rect || type != DFC_BUTTON || (state & 0xFF) != DFCS_BUTTONCHECK) return FALSE;
  const CRect box(*rect);
  dc->FillSolidRect(box, GetSysColor(COLOR_WINDOW));
  CBrush frame(GetSysColor(COLOR_BTNSHADOW));
  dc->FrameRect(box, &frame);
  if (state & DFCS_CHECKED) {
    // A tick from the left third down to the bottom third and up to the right.
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    CPen* old = dc->SelectObject(&pen);
    const int w = box.Width(), h = box.Height();
    // A 12 x 12 box at the origin gives (3, 6), (5, 8) and (9, 3).
    const CPoint a(box.left + w / 4, box.top + h / 2), b(box.left + w / 2 - 1, box.bottom - h / 4 - 1),
        c(box.right - w / 4, box.top + h / 4);
    dc->MoveTo(a.x, a.y);
    dc->LineTo(b.x, b.y);
    dc->LineTo(c.x, c.y);
    dc->SelectObject(old);
  }
  return TRUE;
}
