// The comparison's progress as it shows in the shared progress window (ui/qmMultiProgressDlg.h):
// three outer steps weighted 5, 5 and 90 (reading document 1, reading document 2, comparing)
// and a count of compared feature kinds. Work code reports eight events and stops when an
// event answers false (the user cancelled).
#pragma once

#include "platform/mfc/CString.h"

// The events of ReportProgress.
enum qmsrvProgressEvent_e {
  qmsrvProgressStart = 0,         // counters reset, a quarter of the first step
  qmsrvProgressReadDocument1 = 1, // outer lines: string 493
  qmsrvProgressReading = 2,       // inner lines: string 496 with the text
  qmsrvProgressReadDocument2 = 3, // outer lines: string 494
  qmsrvProgressKindDone = 4,      // number n: one more kind compared
  qmsrvProgressKindName = 5,      // text: the kind being compared
  qmsrvProgressKindCount = 6,     // number: features of that kind
  qmsrvProgressTotal = 7,         // number: kinds to compare
};

// The weights of the three steps, in percent of the bar.
inline constexpr int kSrvProgressWeights[3] = {5, 5, 90};

// Opens a progress level (and the window, when none is open and the window is switched on),
// handles the event and closes the level. True while the work may go on: always without a
// window, false after Cancel until the outermost level closes. The counters change whether
// a window shows or not.
bool ReportProgress(int event, long number = 0);
bool ReportProgress(int event, const CString& text);

// The counters of the events, as they stand.
struct qmsrvProgressCounters {
  CString kindName;
  long kindCount;
  long doneCount;
  long totalCount;
};
qmsrvProgressCounters GetProgressCounters();
// Back to their values at load: no kind name, kind count -1, the two counts 0.
void ResetProgressCounters();
