/*
 * A tool control is driven from outside through its dispatch map and reports its end through an
 * event. The connect entry unpacks the host pointer and passes it to the derived class's
 * ConnectToHalvory, while the closing command fires the end event before any default handling.
 */
#include "framework/CCvToolCtrl.h"

IMPLEMENT_DYNAMIC(CCvToolCtrl, COleControl)
IMPLEMENT_DYNAMIC(CCvToolPropPage, COlePropertyPage)

BOOL CCvToolModuleApp::InitInstance() {
  if (!CWinApp::InitInstance()) return FALSE;
  m_pszAppName = "CORVANE";
  return TRUE;
}

BOOL CCvToolCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCommandEnd) {
    // The handle is copied while the object surely exists; after FireEvent even reading m_hWnd
    // could touch a deleted object.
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

halvory::platform::DispatchMap CCvToolCtrl::ToolDispatchMap(std::string_view connectName) {
  halvory::platform::DispatchMap m(COleControl::GetThisDispatchMap());
  m.Method(kDispConnect, connectName, halvory::com::DispatchParams::Any(),
           [](CCmdTarget& t, halvory::com::DispatchCall& c) -> HRESULT {
             VARIANT* a = c.Arg(0);
             // IDispatch derives from IUnknown and both pointers share the VARIANT's union, so
             // punkVal serves for VT_DISPATCH too.
             IUnknown* host = a && (a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH) ? a->punkVal : nullptr;
             c.SetResultBool(static_cast<CCvToolCtrl&>(t).ConnectToHalvory(host) != FALSE);
             return S_OK;
           });
  return m;
}

const halvory::platform::DispatchMap& CCvToolCtrl::GetThisDispatchMap() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const halvory::platform::DispatchMap map = ToolDispatchMap("ConnectToHalvory");
  return map;
}
