/*
 * Moves and stretches registered child controls as their parent changes size. Init stores the
 * client size as reference, Add records a control's rectangle and factors, and Layout applies the
 * change since the last layout, then stores the new rectangles and reference. Controls must
 * therefore be registered while the client area has the size held in the reference.
 */
#include "controls/CResize.h"

#include <cmath>

CResize::CResize(CWnd* parent, int flags) : m_pParent(parent), m_nFlags(flags) {}

CResize::~CResize() {
  for (auto& item : m_items)
    if (item->owned) delete item->wnd;
}

CResize::Item* CResize::Find(int controlId) {
  for (auto& item : m_items)
    if (item->id == controlId) return item.get();
  return nullptr;
}

void CResize::Add(int controlId, float left, float top, float right, float bottom) {
  if (Item* item = Find(controlId)) {
    item->factorLeft += left;
    item->factorTop += top;
    item->factorRight += right;
    item->factorBottom += bottom;
    return;
  }
  CWnd* wnd = m_pParent ? m_pParent->GetDlgItem(controlId) : nullptr;
  if (!wnd) return;
  // Every window of this class library has its object, so nothing needs wrapping here.
  CRect r;
  wnd->GetWindowRect(&r);
  m_pParent->ScreenToClient(&r);
  m_items.push_back(std::make_unique<Item>(Item{wnd, controlId, left, top, right, bottom, float(r.left),
                                                float(r.top), float(r.right), float(r.bottom), false}));
  if (m_nFlags & 0x20) return;
  // Check boxes, radio buttons and group boxes (buttons that are neither plain push buttons
  // nor tab stops) let the dialog's background through.
  char name[8] = {};
  ::GetClassName(wnd->GetSafeHwnd(), name, int(sizeof name));
  // The name buffer holds seven characters, so a longer class name is cut but still differs from
  // "Button".
  const DWORD style = wnd->GetStyle();
  if (CString(name).CompareNoCase("Button") == 0 && (style & 0x7) != 0 && !(style & WS_TABSTOP))
    wnd->ModifyStyleEx(0, WS_EX_TRANSPARENT);
}

void CResize::SetItemRect(int controlId, float left, float top, float right, float bottom) {
  if (Item* item = Find(controlId)) {
    item->left = left;
    item->top = top;
    item->right = right;
    item->bottom = bottom;
  }
}

void CResize::Init() {
  if (!m_pParent) return;
  m_pParent->GetClientRect(&m_rcReference);
  m_bReferenceSet = true;
  if (!(m_nFlags & 0x08)) m_minSize = CSize(m_rcReference.Width(), m_rcReference.Height());
  if (!(m_nFlags & 0x10)) m_pParent->ModifyStyle(0, WS_CLIPCHILDREN);
  if (m_nFlags & 0x01) return;
  m_gripperBitmap.LoadOEMBitmap(OBM_SIZE);
  CSize size = m_gripperBitmap.GetBitmapDimension();
  CRect r(m_rcReference.right - size.cx, m_rcReference.bottom - size.cy, m_rcReference.right, m_rcReference.bottom);
  m_gripper.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, r, m_pParent, kGripperId);
  m_gripper.SetBitmap(m_gripperBitmap);
  // The gripper is laid out like any other item: factors of 1 on all sides move it by the full
  // change without resizing it.
  Add(kGripperId, 1, 1, 1, 1);
}

void CResize::Layout(POINT scroll) {
  if (m_items.empty() || !m_pParent) return;
  CRect client;
  m_pParent->GetClientRect(&client);
  int width = client.Width(), height = client.Height();
  // Below the minimum the layout stops shrinking: with a minimum width of 300 and a client width
  // of 250, it is laid out for 300.
  if (!(m_nFlags & 0x08)) {
    width = std::max<int>(width, m_minSize.cx);
    height = std::max<int>(height, m_minSize.cy);
  }
  const float dx = float(width - m_rcReference.Width());
  const float dy = float(height - m_rcReference.Height());
  const bool sameScroll = scroll.x == m_lastScroll.x && scroll.y == m_lastScroll.y;
  HDWP batch = BeginDeferWindowPos(int(m_items.size()));
  for (auto& item : m_items) {
    // If the width grows from 300 to 340, factors 0.5 and 1 move a left edge from 100 to 120 and a
    // right edge from 200 to 240.
    const float left = item->left + dx * item->factorLeft;
    const float right = item->right + dx * item->factorRight;
    const float top = item->top + dy * item->factorTop;
    const float bottom = item->bottom + dy * item->factorBottom;
    if (left == item->left && right == item->right && top == item->top && bottom == item->bottom && sameScroll)
      continue;
    // The unrounded values are kept, so small changes add up: two steps of one pixel at factor 0.5
    // move an edge by one pixel.
    item->left = left;
    item->right = right;
    item->top = top;
    item->bottom = bottom;
    HWND hwnd = item->wnd->GetSafeHwnd();
    if (!::IsWindow(hwnd)) continue;
    // Placed as laid out without scrolling, shifted by the scroll offset.
    batch = DeferWindowPos(batch, hwnd, nullptr, int(left) - scroll.x, int(top) - scroll.y, int(right - left),
                           int(bottom - top), SWP_NOZORDER);
  }
  EndDeferWindowPos(batch);
  m_lastScroll = scroll;
  // The reference takes the size just laid out; otherwise the next call would apply the same
  // change again.
  m_rcReference.right += LONG(dx);
  m_rcReference.bottom += LONG(dy);
}

void CResize::GetMinMaxInfo(MINMAXINFO* info) {
  if (!info) return;
  if (m_bReferenceSet) {
    if (m_nFlags & 0x02) info->ptMaxSize.x = info->ptMaxTrackSize.x = m_rcReference.Width();
    if (m_nFlags & 0x04) info->ptMaxSize.y = info->ptMaxTrackSize.y = m_rcReference.Height();
  }
  // A zero means no limit of its own and leaves the value in info alone. The maximum tracking size
  // is written last, so it replaces a limit set by the flags above.
  if (m_minSize.cx) info->ptMinTrackSize.x = m_minSize.cx;
  if (m_minSize.cy) info->ptMinTrackSize.y = m_minSize.cy;
  if (m_maxTrackSize.cx) info->ptMaxTrackSize.x = m_maxTrackSize.cx;
  if (m_maxTrackSize.cy) info->ptMaxTrackSize.y = m_maxTrackSize.cy;
}
