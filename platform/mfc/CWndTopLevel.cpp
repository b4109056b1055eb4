// Top-level windows: owned popups made with an extended style, centring on the owner, and the
// thread's main window.
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/SystemMetrics.h"

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, UINT_PTR id, LPVOID) {
  if (m_hWnd) return FALSE;
  CWnd* parentWnd = FromHandle(parent);
  if (parent && !parentWnd) return FALSE;
  const bool owned = (style & WS_POPUP) && !(style & WS_CHILD);
  AttachWindow(owned ? nullptr : parentWnd, UINT(id), windowName, style, CRect(x, y, x + width, y + height));
  if (owned) m_hWndOwner = parent;
  m_exStyle = exStyle;
  if (className) m_className = className;
  SendMessage(WM_CREATE);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  if (!m_hWnd) return;
  CRect own;
  GetWindowRect(&own);
  CRect area, centre;
  if (m_parent) {
    // A child centres in its parent's client area, in the parent's coordinates.
    m_parent->GetClientRect(&area);
    centre = area;
  } else {
    area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    CWnd* owner = alternateOwner ? alternateOwner : GetOwner();
    if (owner && owner->m_hWnd && owner->IsWindowVisible())
      owner->GetWindowRect(&centre);
    else
      centre = area;
  }
  int left = (centre.left + centre.right) / 2 - own.Width() / 2;
  int top = (centre.top + centre.bottom) / 2 - own.Height() / 2;
  // Kept inside the area where it can be.
  if (left + own.Width() > area.right) left = area.right - own.Width();
  if (left < area.left) left = area.left;
  if (top + own.Height() > area.bottom) top = area.bottom - own.Height();
  if (top < area.top) top = area.top;
  SetWindowPos(nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd) return app->m_pMainWnd;
  return CWnd::FromHandle(halvory::platform::GetThreadMainWindow());
}
