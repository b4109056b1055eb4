#include "framework/CCvToolCtrl.h"

IMPLEMENT_DYNAMIC(CCvToolCtrl, COleControl)

BOOL CCvToolCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCommandEnd) {
    const HWND self = m_hWnd;
    FireEvent(kEventEnd);
    // The loader lets the pane go when it hears the event: the control may be gone now.
    if (!::IsWindow(self)) return TRUE;
  }
  return COleControl::OnCommand(wParam, lParam);
}

void CCvToolCtrl::FitChild(CWnd* child, const CRect& bounds) {
  if (!child || !child->GetSafeHwnd()) return;
  child->MoveWindow(bounds.left, bounds.top, bounds.Width(), bounds.Height(), TRUE);
}

const halvory::platform::DispatchMap* CCvToolCtrl::GetDispatchMap() const { return &GetThisDispatchMap(); }

const halvory::platform::DispatchMap& CCvToolCtrl::GetThisDispatchMap() {
  static const halvory::platform::DispatchMap map = [] {
    halvory::platform::DispatchMap m(COleControl::GetThisDispatchMap());
    m.Method(kDispConnect, "ConnectToHalvory", halvory::com::DispatchParams::Any(),
             [](CCmdTarget& t, halvory::com::DispatchCall& c) -> HRESULT {
               VARIANT* a = c.Arg(0);
               IUnknown* host = a && (a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH) ? a->punkVal : nullptr;
               c.SetResultBool(static_cast<CCvToolCtrl&>(t).ConnectToHalvory(host) != FALSE);
               return S_OK;
             });
    return m;
  }();
  return map;
}
