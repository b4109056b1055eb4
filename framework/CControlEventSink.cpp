#include "framework/CControlEventSink.h"

CControlEventSink::CControlEventSink() { EnableAutomation(); }

CControlEventSink::~CControlEventSink() { Disconnect(); }

IUnknown* CControlEventSink::GetInterfaceHook(const void* iid) {
  if (*static_cast<const IID*>(iid) == EventInterface()) return GetIDispatch(FALSE);
  return nullptr;
}

void CControlEventSink::Connect(IUnknown* control) {
  if (!control) return;
  m_pControl = control;
  m_pControl->AddRef();
  DWORD cookie = 0;
  if (SUCCEEDED(halvory::com::ConnectSink(control, EventInterface(), GetIDispatch(FALSE), m_point, cookie))) {
    m_dwCookie = cookie;
    // The point holds no reference of its own on the sink: its owner deletes it.
    InternalRelease();
  }
}

void CControlEventSink::Disconnect() {
  if (m_point && m_dwCookie) {
    // The point gives back the reference it was seen to take.
    InternalAddRef();
    m_point->Unadvise(m_dwCookie);
  }
  m_dwCookie = 0;
  m_point.Reset();
  if (m_pControl) {
    m_pControl->Release();
    m_pControl = nullptr;
  }
}
