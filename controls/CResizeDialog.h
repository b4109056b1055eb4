// The base of the suite's resizable dialogs: the layout part (CResize) with the dialog as
// parent, scroll bars when the dialog is smaller than its design size, mouse-wheel
// scrolling, limits on the tracking size and a light background.
#pragma once

#include "controls/CResize.h"
#include "platform/mfc/CDialog.h"

class CResizeDialog : public CDialog, public CResize {
  DECLARE_DYNAMIC(CResizeDialog)

 public:
  CResizeDialog(UINT templateId, CWnd* parent, int flags);
  ~CResizeDialog() override;

  // The dialog's initialisation, then the layout's, and the design size = the client size.
  BOOL OnInitDialog() override;

  static constexpr int kLine = 30;  // pixels of one line of scrolling
  static constexpr COLORREF kBackground = RGB(227, 230, 234);

  DECLARE_MESSAGE_MAP()

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

  // Sets one scroll bar up for the client size; answers how far to scroll the client area.
  int SetUpScrollBar(int bar, int client, int design, LONG& page, LONG& position);
  void ScrollAxis(int bar, UINT code);

  CSize m_scrollPage;
  CSize m_designSize;
  CPoint m_scrollPos;
  CRect m_rcInitialWindow;
  COLORREF m_crBackground = kBackground;
  CBrush m_brBackground;
};
