// Progress of a symmetry check in the shared progress window: the check's own phases, and the
// events of the body comparison while it compares the two halves.
#pragma once

#include "platform/mfc/CString.h"

// The six steps of a check's progress bar and their weights in percent.
inline constexpr int kCheckProgressSteps = 6;
extern const int kCheckProgressWeights[kCheckProgressSteps];

// Moves the window to a phase of the check (stages 0 to 4); false once the user has cancelled,
// in which case the window is left as it was.
bool ReportCheckProgress(int stage, int value, const CString& text);

// The body comparison's progress callback; 0 asks the comparison to stop.
int BodyDiffProgressCallback(int code, int count);
// The number of items the comparison announced for the stage in progress.
int BodyDiffProgressTotal();
