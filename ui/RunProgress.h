// The progress window of the analysis that is running now, shared by the tools that run one
// analysis at a time on the user-interface thread (the geometry check, the wall-thickness
// tool). A run forgets any earlier window, opens its own, asks whether it may go on and
// closes it at its end, whether it finished or was cancelled.
#pragma once

#include "ui/qmMultiProgressDlg.h"

namespace halvory::ui {

// The current run's indicator, or null.
inline qmMultiProgressIndicator*& CurrentRunProgress() {
  static qmMultiProgressIndicator* indicator = nullptr;
  return indicator;
}

// The run starts without an indicator (an earlier one is not deleted here).
inline void ForgetRunProgress() { CurrentRunProgress() = nullptr; }

// Deletes the current indicator, which closes its window at the outermost level; nothing
// without one.
inline void CloseRunProgress() {
  delete CurrentRunProgress();
  CurrentRunProgress() = nullptr;
}

// True when there is no indicator or the user cancelled the run.
inline bool RunProgressStopped() {
  qmMultiProgressIndicator* indicator = CurrentRunProgress();
  return !indicator || !indicator->CanContinue();
}

}  // namespace halvory::ui
