/*
 * Adds scrolling and background painting to a resizable dialog. OnInitDialog records the client
 * size as the design size. Each later OnSize compares the new client size with it, sets up the
 * scroll bars through SetUpScrollBar, shifts the content and passes the scroll position to the
 * layout. Scroll bar messages and the mouse wheel both end in ScrollAxis, which moves the same
 * stored position, so bar, content and layout agree.
 */
#include "controls/CResizeDialog.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CResizeDialog, CDialog)

BEGIN_MESSAGE_MAP(CResizeDialog, CDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CResizeDialog::CResizeDialog(UINT templateId, CWnd* parent, int flags)
    : CDialog(templateId, parent), CResize(this, flags), m_brBackground(kBackground) {}

CResizeDialog::~CResizeDialog() = default;

BOOL CResizeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  GetWindowRect(&m_rcInitialWindow);
  Init();
  CRect client;
  GetClientRect(&client);
  // Read after Init, so that a change Init makes to the client area counts as part of the design.
  m_designSize = CSize(client.Width(), client.Height());
  return TRUE;
}

int CResizeDialog::SetUpScrollBar(int bar, int client, int design, LONG& page, LONG& position) {
  // Read before SetScrollInfo replaces it; the return value is the difference that moves the
  // content. Page 200 and position 100 with a new client size of 150 give position 75, so the
  // content moves by 25.
  const int old = GetScrollPos(bar);
  int max = 0;
  if (client < design) {
    // Keep the part in view where it was: the position scales with the page.
    if (page > 0 && position > 0) position = LONG(double(position) * client / page);
    page = client;
    // The client is smaller than the design here, so this limit is never negative.
    position = std::min<LONG>(position, design - client - 1);
    max = design - 1;
  } else {
    page = 0;
    position = 0;
  }
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, max, UINT(page),
                  int(position), 0};
  SetScrollInfo(bar, &info, TRUE);
  return old - int(position);
}

void CResizeDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  int dx = 0, dy = 0;
  if (!(m_nFlags & 0x40)) dx = SetUpScrollBar(SB_HORZ, cx, m_designSize.cx, m_scrollPage.cx, m_scrollPos.x);
  if (!(m_nFlags & 0x80)) dy = SetUpScrollBar(SB_VERT, cy, m_designSize.cy, m_scrollPage.cy, m_scrollPos.y);
  if (dx != 0 || dy != 0) {
    // Paints what is still pending before ScrollWindow moves the pixels.
    UpdateWindow();
    ScrollWindow(dx, dy);
  }
  Layout(m_scrollPos);
}

void CResizeDialog::OnGetMinMaxInfo(MINMAXINFO* info) { GetMinMaxInfo(info); }

void CResizeDialog::ScrollAxis(int bar, UINT code) {
  const bool horizontal = bar == SB_HORZ;
  if ((horizontal && (m_nFlags & 0x40)) || (!horizontal && (m_nFlags & 0x80)) || code > SB_THUMBTRACK) return;
  const int page = horizontal ? m_scrollPage.cx : m_scrollPage.cy;
  // Without a page the dialog is as large as its design: there is nothing to scroll.
  if (page <= 0) return;
  LONG& position = horizontal ? m_scrollPos.x : m_scrollPos.y;
  int delta = 0;
  switch (code) {
    case SB_LINEUP: delta = -kLine; break;
    case SB_LINEDOWN: delta = kLine; break;
    case SB_PAGEUP: delta = -page; break;
    case SB_PAGEDOWN: delta = page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // Asks the bar for the track position, because the position carried by the scroll message
      // has only 16 bits.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(bar, &info, SIF_TRACKPOS);
      delta = info.nTrackPos - position;
      break;
    }
    default: return;
  }
  const int design = horizontal ? m_designSize.cx : m_designSize.cy;
  // Stops at both ends: with design 400, page 150 and position 240, a line down asks for 270 and
  // gets 250, so the content moves by 10.
  const int next = std::clamp<int>(position + delta, 0, std::max(0, design - page));
  if (next == position) return;
  const int moved = next - position;
  position = next;
  m_lastScroll = m_scrollPos;
  SetScrollPos(bar, next, TRUE);
  if (horizontal) ScrollWindow(-moved, 0);
  else ScrollWindow(0, -moved);
}

void CResizeDialog::OnHScroll(UINT code, UINT, CScrollBar*) { ScrollAxis(SB_HORZ, code); }
void CResizeDialog::OnVScroll(UINT code, UINT, CScrollBar*) { ScrollAxis(SB_VERT, code); }

BOOL CResizeDialog::OnMouseWheel(UINT, short delta, CPoint) {
  int low = 0, high = 0;
  GetScrollRange(SB_VERT, &low, &high);
  if (low == high) return FALSE;
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // WHEEL_PAGESCROLL is a marker and not a count, so it must be caught before the multiplication.
  if (lines == WHEEL_PAGESCROLL) {
    ScrollAxis(SB_VERT, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    return TRUE;
  }
  // One notch at 3 lines gives 3 and so one step of kLine; two notches give 6 and so two steps.
  int n = int(lines) * (std::abs(int(delta)) / WHEEL_DELTA);
  n = n < 6 ? 1 : n / 3;
  for (int i = 0; i < n; ++i) ScrollAxis(SB_VERT, delta > 0 ? SB_LINEUP : SB_LINEDOWN);
  return TRUE;
}

HBRUSH CResizeDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor == CTLCOLOR_DLG) {
    if (dc) dc->SetBkColor(m_crBackground);
    // The brush is a member because Windows goes on using it after this handler returns.
    return m_brBackground;
  }
  if (ctlColor == CTLCOLOR_STATIC) {
    if (dc) dc->SetBkMode(TRANSPARENT);
    return m_brBackground;
  }
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}
