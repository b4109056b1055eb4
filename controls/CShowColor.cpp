/*
 * Fills a window's client area with its current colour, through a brush built anew for each paint.
 */
#include "controls/CShowColor.h"

#include "platform/mfc/CBitmap.h"

BEGIN_MESSAGE_MAP(CShowColor, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CShowColor::OnPaint() {
  CDC* dc = GetDC();
  Paint(dc);
  ReleaseDC(dc);
}

void CShowColor::Paint(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  CBrush brush(colour);
  dc->FillRect(client, &brush);
}
