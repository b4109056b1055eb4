// Task panes of the stand-in host: each holds one control made by its ProgID through the class
// registry, sited in the pane's window as the host's window places an ActiveX control.
#include "platform/com/ClassRegistry.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/COleControl.h"
#include "platform/mfc/SystemMetrics.h"

namespace halvory::host {
namespace {

// The pane's window: it tells its pane of size changes and hands key messages of the windows
// below it to the pane's control before any of them sees them.
class HostPaneWindow final : public CWnd {
 public:
  explicit HostPaneWindow(HostTaskpaneView* pane) : m_pane(pane) {}
  void Forget() { m_pane = nullptr; }
  BOOL PreTranslateForChildren(MSG* msg, HWND* asked) override {
    return m_pane && m_pane->TranslateForControl(msg, asked) ? TRUE : FALSE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && m_pane) m_pane->OnPaneSize();
    return r;
  }

 protected:
  const char* DefaultClassName() const override { return "CorvaneTaskPane"; }
  void PostNcDestroy() override { delete this; }

 private:
  HostTaskpaneView* m_pane;
};

bool IsKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= 0x0109; }  // WM_KEYDOWN ... WM_UNICHAR

}  // namespace

HostTaskpaneView::HostTaskpaneView(long number, std::string bitmap, std::string toolTip)
    : m_number(number), m_bitmap(std::move(bitmap)), m_toolTip(std::move(toolTip)) {
  auto* window = new HostPaneWindow(this);
  // At the right edge of the screen, where the host's window keeps its task panes.
  const int left = GetSystemMetrics(SM_CXSCREEN) - kPaneWidth;
  window->Create(nullptr, m_toolTip.c_str(), WS_POPUP | WS_VISIBLE, CRect(left, 0, left + kPaneWidth, kPaneHeight),
                 nullptr, 0);
  m_window = window->GetSafeHwnd();
}

HostTaskpaneView::~HostTaskpaneView() { Drop(); }

HWND HostTaskpaneView::ControlWindow() const {
  ComPtr<IOleInPlaceObject> inPlace;
  HWND window = nullptr;
  if (m_control && SUCCEEDED(m_control->QueryInterface(IID_OF(IOleInPlaceObject), reinterpret_cast<void**>(inPlace.Put()))))
    inPlace->GetWindow(&window);
  return window;
}

void HostTaskpaneView::Drop() {
  m_deleted = true;
  // The control's window goes first, then the control, then the pane's window.
  if (ComPtr<IUnknown> control = m_control) {
    ComPtr<IOleObject> ole;
    if (SUCCEEDED(control->QueryInterface(IID_OF(IOleObject), reinterpret_cast<void**>(ole.Put())))) ole->Close(OLECLOSE_NOSAVE);
  }
  m_control.Reset();
  if (auto* window = static_cast<HostPaneWindow*>(CWnd::FromHandle(m_window))) {
    window->Forget();
    window->DestroyWindow();
  }
  m_window = nullptr;
}

void HostTaskpaneView::Redraw() {
  ComPtr<IViewObject> view;
  CWnd* window = CWnd::FromHandle(m_window);
  if (!m_control || !window || FAILED(m_control->QueryInterface(IID_OF(IViewObject), reinterpret_cast<void**>(view.Put()))))
    return;
  CRect client;
  window->GetClientRect(&client);
  CDC* dc = window->GetDC();
  ++m_drawRequests;
  view->Draw(DVASPECT_CONTENT, dc ? dc->GetSafeHdc() : nullptr, &client);
  if (dc) window->ReleaseDC(dc);
}

void HostTaskpaneView::OnPaneSize() {
  CWnd* window = CWnd::FromHandle(m_window);
  ComPtr<IOleInPlaceObject> inPlace;
  if (!window || !m_control ||
      FAILED(m_control->QueryInterface(IID_OF(IOleInPlaceObject), reinterpret_cast<void**>(inPlace.Put()))))
    return;
  CRect client;
  window->GetClientRect(&client);
  inPlace->SetObjectRects(&client, &client);
  Redraw();
}

bool HostTaskpaneView::UserResize(int width, int height) {
  CWnd* window = CWnd::FromHandle(m_window);
  return window && window->UserResize(width, height);
}

bool HostTaskpaneView::TranslateForControl(MSG* msg, HWND* asked) {
  if (!msg || !IsKeyMessage(msg->message) || !m_control) return false;
  ComPtr<IOleInPlaceActiveObject> active;
  if (FAILED(m_control->QueryInterface(IID_OF(IOleInPlaceActiveObject), reinterpret_cast<void**>(active.Put()))))
    return false;
  HWND control = nullptr;
  active->GetWindow(&control);
  if (asked) *asked = control;
  // The control may close the pane from its pre-translation: the reference keeps it alive.
  return active->TranslateAccelerator(msg) == S_OK;
}

HRESULT HostTaskpaneView::AddControl(BSTR progId, BSTR, IUnknown** control) {
  HOST_REQUEST("ITaskpaneView::AddControl");
  if (!control) return E_POINTER;
  if (m_deleted) return E_UNEXPECTED;
  if (m_control) return E_FAIL;
  std::string id = com::ToString(progId);
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(id.c_str(), &clsid);
  if (FAILED(hr)) return hr;
  IUnknown* made = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IUnknown), reinterpret_cast<void**>(&made));
  if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_FAIL;
  m_control = ComPtr<IUnknown>::Attach(made);
  m_progId = id;
  // A control siting itself in a window takes the pane's window as its parent and the pane's
  // client area as its bounds, then draws.
  ComPtr<IOleObject> ole;
  CWnd* window = CWnd::FromHandle(m_window);
  if (window && SUCCEEDED(made->QueryInterface(IID_OF(IOleObject), reinterpret_cast<void**>(ole.Put())))) {
    CRect client;
    window->GetClientRect(&client);
    if (SUCCEEDED(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, m_window, &client))) Redraw();
  }
  *control = made;
  made->AddRef();
  return S_OK;
}

HRESULT HostTaskpaneView::DeleteView(VARIANT_BOOL* ok) {
  HOST_REQUEST("ITaskpaneView::DeleteView");
  bool was = !m_deleted;
  Drop();
  if (ok) *ok = was ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostTaskpaneView::GetControl(IUnknown** control) {
  HOST_REQUEST("ITaskpaneView::GetControl");
  if (!control) return E_POINTER;
  *control = m_control.Get();
  if (*control) (*control)->AddRef();
  return S_OK;
}

HostTaskpaneView* HostAddInUi::NewPane(std::string bitmap, std::string toolTip) {
  m_panes.push_back(ComPtr<HostTaskpaneView>::Attach(
      new HostTaskpaneView(long(m_panes.size()) + 1, std::move(bitmap), std::move(toolTip))));
  return m_panes.back().Get();
}

std::vector<HostTaskpaneView*> HostAddInUi::OpenPanes() const {
  std::vector<HostTaskpaneView*> r;
  for (const auto& p : m_panes)
    if (!p->Deleted()) r.push_back(p.Get());
  return r;
}

HRESULT HostApplication::CreateTaskpaneView2(BSTR bitmapPath, BSTR toolTip, ITaskpaneView** view) {
  HOST_REQUEST("ICorvane::CreateTaskpaneView2");
  if (!view) return E_POINTER;
  *view = AddInUi().NewPane(com::ToString(bitmapPath), com::ToString(toolTip));
  (*view)->AddRef();
  return S_OK;
}

}  // namespace halvory::host
