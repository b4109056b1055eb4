// The status and progress reporter of the find/replace tool: the lists, the documents and the
// main window tell through it how far a find, replace, suppress, unsuppress or simplify run
// has come. It keeps one process-wide state (phase, counters, status text) and shows it in the
// main window's status line and progress bar while those exist.
#pragma once

#include "platform/mfc/CString.h"

class CProgressCtrl;
class CWnd;

// Phases of a run.
enum RvnStatusPhase {
  kRvnPhaseFind = 0,
  kRvnPhaseReplace = 1,
  kRvnPhaseSuppress = 2,
  kRvnPhaseUnsuppress = 3,
  kRvnPhasePrepare = 4,
  kRvnPhaseSilent = 5,
  kRvnPhaseComponents = 6,
  kRvnPhaseFinished = -1,
};

struct RvnStatusState {
  int phase = kRvnPhaseFinished;
  int found = 0;
  int processed = 0;
  int total = 0;
  int percent = 0;
  CString text;
  CProgressCtrl* progressBar = nullptr;
  CWnd* statusLine = nullptr;
};

// The state as it stands (tests and the main window read it; the main window sets the two
// control pointers).
RvnStatusState& RvnStatus();
// Starts of a run: 0 find, 1 replace, 2 suppress, 9 unsuppress, 10 preparation, 11 silent,
// 12 assembly components; 3 sets the total to `number`, 5 counts a step, 6 counts a found or
// handled feature, 7 ends the run, 4 and 8 show a count, 13 says none of the selected features
// suits a command. Unknown codes only refresh the display. Always 1.
int ReportStatus(int code, int number);
