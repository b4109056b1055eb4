// Task panes of the stand-in host: each holds one control made by its ProgID through the class
// registry, as the host's window would place an ActiveX control.
#include "platform/com/ClassRegistry.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

void HostTaskpaneView::Drop() {
  m_deleted = true;
  m_control.Reset();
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
