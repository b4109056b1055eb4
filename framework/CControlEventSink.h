// The base of a sink of a control's events: a command target whose dispatch map handles the
// control's event interface, connected to the control's connection point for it. The deriving
// class names the interface and supplies the handlers in its dispatch map.
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/mfc/CCmdTarget.h"

class CControlEventSink : public CCmdTarget {
 public:
  ~CControlEventSink() override;

  // Connects to the control's point of `EventInterface()`. Keeps the control's IUnknown (one
  // reference) until Disconnect. The point holds no reference of its own on the sink.
  void Connect(IUnknown* control);
  // Disconnects (when connected) and lets the control go. Safe to call again.
  void Disconnect();
  bool IsConnected() const { return m_dwCookie != 0; }
  IUnknown* GetControl() const { return m_pControl; }

  virtual const IID& EventInterface() const = 0;

  IUnknown* GetInterfaceHook(const void* iid) override;

 protected:
  CControlEventSink();

  IUnknown* m_pControl = nullptr;
  DWORD m_dwCookie = 0;
  halvory::com::ComPtr<IConnectionPoint> m_point;
};
