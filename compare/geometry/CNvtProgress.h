// The geometry comparison's progress as it shows in the shared progress window
// (ui/qmMultiProgressDlg.h): the seven weighted steps of a comparison, the stages the driver,
// the face comparison and the volume comparison report, a counter of loop items, and the
// callback the body comparison engine reports through. Each reporter opens one nested level
// for the duration of its call and answers whether the comparison may go on: true without a
// progress window, false once the user pressed Cancel (and then it changes nothing).
#pragma once

// The weights of the comparison's seven steps, in percent of the bar.
struct qmnvtProgressWeights {
  int step[7];
};

// Fills the weights from the settings "DoNuvanta" and "DoVolumeDiff" (a missing value, or no
// application, counts as on); with both off the record is left as the caller made it.
void SetupProgressWeights(qmnvtProgressWeights& weights);

// Stages: 0 start, 3 and 4 the body checks of document 1 and 2, 5 the face comparison, 6 the
// volume comparison (nested line by percent: below 30, below 60, from 60); any other stage only
// asks whether the comparison may go on.
bool ReportStage(int stage, int percent);

// Items of a counted loop: event 0 starts the count, event 10 counts one item of total.
enum { qmnvtItemStart = 0, qmnvtItemDone = 10 };
bool ReportItem(int event, int total);

// The body comparison engine's progress callback (codes of its "BDiff" table); 1 to go on,
// 0 to stop.
int BodyDiffProgress(int code, int value);

// The item counter and the engine's announced total, as they stand (for the tests).
int GetProgressItemCount();
int GetProgressLibraryTotal();
// Both back to 0, as at load.
void ResetProgressCounts();
