// The device contexts of a window: the client area's (CClientDC) and the one a WM_PAINT
// handler paints with (CPaintDC). Headless, neither has pixels; both measure text, and both
// record their drawing when the window's painting is recorded (CWnd::RecordPaintingInto).
#pragma once

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  CWnd* GetWindow() const { return CWnd::FromHandle(m_hWnd); }

 protected:
  HWND m_hWnd;
};

// A painting handler's context; painting validates nothing that tests could see here.
class CPaintDC : public CClientDC {
 public:
  explicit CPaintDC(CWnd* wnd);
};
