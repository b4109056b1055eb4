// The comparison driver: one geometry comparison of two documents from start to end. It
// decides which of the face and the volume comparison can run, checks the bodies, makes the
// diff set, runs both comparisons under the progress window, tells the user what went wrong,
// and either hands the finished diff set to the application or throws it away.
#pragma once

#include "MIL/mil_transform.h"
#include "compare/geometry/CDiffSet.h"

class CAddInDoc;

// The new current diff set, or null when there is nothing to show (a message told why).
CDiffSet* NuvantaDriver(CAddInDoc* doc1, CAddInDoc* doc2, const mil_transform& alignment, bool silent);

// Whether the driver hands a finished diff set on: one comparison has something to show (status
// 0, 4 or 5), or failed Boolean operations are left for the result dialog to report.
bool KeepsDiffSet(DiffStatus face, DiffStatus volume, bool anyFailedOperation);
// Whether the driver shows the volume message (a text that is not empty) for a volume
// comparison that was on.
bool ShowsVolumeMessage(DiffStatus volume, bool anyFailedOperation);
