// The sink with which the document compare tool follows the control it opened in a task pane of
// its own (qmprxApp::OpenInTaskPane): the control's close event "EndParolex" takes the pane
// down again. The application holds the sink by its one reference.
#pragma once

#include "framework/CControlEventSink.h"

class qmParolexEventSink final : public CControlEventSink {
 public:
  // Connected to the control's close events when both the control and the sink's dispatch
  // exist.
  explicit qmParolexEventSink(IUnknown* control);

  const IID& EventInterface() const override;
  void OnParolexPaneClosed();

  DECLARE_DISPATCH_MAP()
};

// The close of the tool's own pane: the playback skip and the running mark of tool 0 end, the
// control's driver goes, the sink is disconnected and let go, and the host deletes the pane
// (the control's destruction takes the application with it). Nothing without an application.
void CloseParolexPane();
