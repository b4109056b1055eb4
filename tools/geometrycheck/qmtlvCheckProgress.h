// The progress of a check run: the shared multi-step window with one step per check, weighted
// so that the enabled checks fill the bar, the step's label and findings, the processed count
// against the step's total, and Cancel. The checks report through the progress function
// registered with the check library; the driver opens, feeds, asks and closes the display.
// Process-wide: one check run at a time, on the host's user-interface thread.
#pragma once

struct TlvCheckSelection;

namespace qmtlvCheckProgress {

inline constexpr int kStepCount = 7;

// The step weights of a selection (steps in the driver's check order); all 0 when no check is
// enabled.
void Weights(const TlvCheckSelection& selection, int weights[kStepCount]);

// The run starts without an indicator (an earlier one is not deleted here).
void Forget();
// Opens the window for the application's check selection and registers the progress function.
int Open();
// The totals of all bodies of the run; every counter back to 0.
void SetTotals(int faces, int edges, int vertices);
// True without an indicator and once the user cancelled.
bool IsStopped();
// Deletes the indicator (closing its window); nothing without one.
void Close();

// The function the checks report to: 1 to go on, 0 to stop.
unsigned char Notify(int phase, void* data);

// What the run counted so far for step `step`, and the percentage shown last.
int Processed(int step);
int Findings(int step);
int LastPercent();

}  // namespace qmtlvCheckProgress
