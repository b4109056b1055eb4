// The sinks of the controls' close events. Each kind of control that opens in a task pane has
// its own sink class; they share one design: connected to the control's event interface, their
// handler of dispatch id 1 (the close event) closes the kind's pane. A sink is owned by the
// application object and deleted by it, after it has been disconnected.
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/mfc/CCmdTarget.h"

class qmControlEventSink : public CCmdTarget {
 public:
  ~qmControlEventSink() override;

  // Connects to the control's point of `EventInterface()`. Keeps the control's IUnknown (one
  // reference) until Disconnect.
  void Connect(IUnknown* control);
  // Disconnects (when connected) and lets the control go. Safe to call again.
  void Disconnect();
  bool IsConnected() const { return m_dwCookie != 0; }

  virtual const IID& EventInterface() const = 0;
  // The loader's tool index whose pane the close event closes.
  virtual int ToolIndex() const = 0;

  IUnknown* GetInterfaceHook(const void* iid) override;

 protected:
  qmControlEventSink();
  // The close event: closes this kind's pane.
  void OnClose();

  IUnknown* m_pControl = nullptr;
  DWORD m_dwCookie = 0;
  halvory::com::ComPtr<IConnectionPoint> m_point;
};

#define QM_DECLARE_CONTROL_SINK(Name)                                  \
  class Name final : public qmControlEventSink {                      \
   public:                                                            \
    Name() = default;                                                 \
    explicit Name(IUnknown* control) { Connect(control); }            \
    const IID& EventInterface() const override;                      \
    int ToolIndex() const override;                                   \
    void OnEnd() { OnClose(); }                                       \
    DECLARE_DISPATCH_MAP()                                            \
  };

QM_DECLARE_CONTROL_SINK(qmSorvikEventSink)
QM_DECLARE_CONTROL_SINK(qmNuvantaEventSink)
QM_DECLARE_CONTROL_SINK(qmTabrinoEventSink)
QM_DECLARE_CONTROL_SINK(qmParolexEventSink)
QM_DECLARE_CONTROL_SINK(qmRavintaEventSink)
QM_DECLARE_CONTROL_SINK(qmSelvoraEventSink)
QM_DECLARE_CONTROL_SINK(qmDabrinoEventSink)

#undef QM_DECLARE_CONTROL_SINK
