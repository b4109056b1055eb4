/*
 * Turns a control's end event into the closing of its task pane. The dispatch map sends dispatch
 * id 1 to OnEnd, which calls the shared OnClose; that asks the concrete class for its tool index
 * and passes it to the application object. Without an application object the event has no effect.
 */
#include "loader/qmControlEventSink.h"

#include "loader/qmoslApp.h"

void qmControlEventSink::OnClose() {
  // The sink's own state does not matter: the pane of its kind closes.
  if (qmoslApp* app = GetOslApp()) app->ClosePane(ToolIndex());
}

// Defines what distinguishes one sink class from another. The static IID gives EventInterface a
// reference that outlives the call.
#define QM_DEFINE_CONTROL_SINK(Name, iidText, eventName, toolIndex)                \
  const IID& Name::EventInterface() const {                                       \
    static constexpr IID kIID = halvory::com::Guid(iidText);                      \
    return kIID;                                                                  \
  }                                                                               \
  int Name::ToolIndex() const { return toolIndex; }                               \
  BEGIN_DISPATCH_MAP(Name, CCmdTarget)                                            \
  DISP_METHOD(1, eventName, &Name::OnEnd)                                         \
  END_DISPATCH_MAP()

// Every sink declared in the header needs a line here. The event name need not follow the tool's:
// Selvora's is EndJXSession.
QM_DEFINE_CONTROL_SINK(qmSorvikEventSink, "{61D8E354-8280-43DF-8C5C-763FABCAB00D}", "EndSorvik", kToolSorvik)
QM_DEFINE_CONTROL_SINK(qmNuvantaEventSink, "{DF4E2D30-ED43-4978-BF65-3BF6C4A9268E}", "EndNuvanta", kToolNuvanta)
QM_DEFINE_CONTROL_SINK(qmTabrinoEventSink, "{8E9AE578-F403-4B59-8005-1D81A0C67C11}", "EndTabrino", kToolTabrino)
QM_DEFINE_CONTROL_SINK(qmParolexEventSink, "{9C415967-BB93-4258-AEE0-E3B61C3DCA13}", "EndParolex", kToolParolex)
QM_DEFINE_CONTROL_SINK(qmRavintaEventSink, "{5B67C354-A573-476B-ACEA-B1F7CD913B2A}", "EndRavinta", kToolRavinta)
QM_DEFINE_CONTROL_SINK(qmSelvoraEventSink, "{556088C2-045D-4153-9361-06F4B721EDC3}", "EndJXSession", kToolSelvora)
QM_DEFINE_CONTROL_SINK(qmDabrinoEventSink, "{FDA7D1E4-4BB7-4464-B518-60C66644AFE4}", "EndDabrino", kToolDabrino)
