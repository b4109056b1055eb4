// The sinks of the controls' close events. Each kind of control that opens in a task pane has
// its own sink class; they share one design: connected to the control's event interface, their
// handler of dispatch id 1 (the close event) closes the kind's pane. A sink is owned by the
// application object and deleted by it, after it has been disconnected.
#pragma once

#include "framework/CControlEventSink.h"

class qmControlEventSink : public CControlEventSink {
 public:
  // The loader's tool index whose pane the close event closes.
  virtual int ToolIndex() const = 0;

 protected:
  qmControlEventSink() = default;
  // The close event: closes this kind's pane.
  void OnClose();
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
