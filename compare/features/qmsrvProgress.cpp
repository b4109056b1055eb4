/*
 * Turns the progress events of a comparison into steps, messages and percentages in the progress
 * window, and answers whether to go on. Both forms of ReportProgress pass through Report to
 * Handle, which also keeps the counters when there is no window. The counters are shared by the
 * whole file, so order matters: the start event zeroes the total, which must be reported after it,
 * and a kind's name and count must come before its done events.
 */
#include "compare/features/qmsrvProgress.h"

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvFormat.h"
#include "framework/CResHandleScope.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

// Strings of the tool's language library.
constexpr int kKindLine = 384;         // "%s": the kind being compared
constexpr int kKindCountLine = 421;    // "%d", "%d": kinds done, features of the kind
constexpr int kReadingDocument1 = 493;
constexpr int kReadingDocument2 = 494;
constexpr int kComparing = 495;
constexpr int kReadingLine = 496;      // "%1": what is being read

// A reported text is cut to this many characters before it is shown.
constexpr int kReadingTextLimit = 255;

qmsrvProgressCounters g_counters{CString(), -1, 0, 0};

CString ToolString(int id) {
  CResHandleScope resources(SrvResources());
  return LoadResString(id);
}

struct Event {
  int code;
  long number;
  CString text;
};

bool Handle(const Event& e) {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  // Tested before the switch, so after a cancel the counters stay as they were. Without a window
  // nothing can cancel.
  if (window && !window->CanContinue()) return false;
  switch (e.code) {
    case qmsrvProgressStart:
      g_counters.doneCount = 0;
      g_counters.totalCount = 0;
      if (window) {
        window->SetStep(0);
        window->SetProgress(25);
      }
      break;
    case qmsrvProgressReadDocument1:
      if (window) {
        window->SetStep(0);
        window->SetMessages(1, ToolString(kReadingDocument1), CString());
        window->SetProgress(100);
      }
      break;
    case qmsrvProgressReading:
      if (window)
        window->SetMessages(2, qmsrvFormatString1(ToolString(kReadingLine),
                                                  qmsrvLeftCharacters(e.text, kReadingTextLimit)),
                            CString());
      break;
    case qmsrvProgressReadDocument2:
      if (window) {
        window->SetStep(1);
        window->SetMessages(1, ToolString(kReadingDocument2), CString());
        window->SetProgress(100);
      }
      break;
    case qmsrvProgressKindDone:
      // doneCount runs on across all kinds and drives the percentage, while e.number is the
      // position within the current kind.
      ++g_counters.doneCount;
      if (window) {
        window->SetStep(2);
        window->SetMessages(1, ToolString(kComparing), CString());
        window->SetMessages(2, qmsrvFormatText(ToolString(kKindLine), {g_counters.kindName}),
                            qmsrvFormatText(ToolString(kKindCountLine), {e.number, g_counters.kindCount}));
        // The test avoids a division by zero before a total is reported. Multiplying first keeps
        // the fraction: 3 of 8 gives 300 / 8, shown as 37.
        if (g_counters.totalCount != 0)
          window->SetProgress(int(g_counters.doneCount * 100 / g_counters.totalCount));
      }
      break;
    case qmsrvProgressKindName:
      g_counters.kindName = e.text;
      break;
    case qmsrvProgressKindCount:
      g_counters.kindCount = e.number;
      break;
    case qmsrvProgressTotal:
      g_counters.totalCount = e.number;
      if (window) window->SetStep(2);
      break;
    default:
      break;
  }
  // Asked a second time, so a cancel that arrives while the event is being shown is reported at
  // once.
  return window ? window->CanContinue() : true;
}

bool Report(const Event& e) {
  int weights[3] = {kSrvProgressWeights[0], kSrvProgressWeights[1], kSrvProgressWeights[2]};
  // The level is opened for this one event and ends when Handle has returned.
  qmMultiProgressIndicator level(3, weights);
  return Handle(e);
}

}  // namespace

bool ReportProgress(int event, long number) { return Report({event, number, CString()}); }

bool ReportProgress(int event, const CString& text) { return Report({event, 0, text}); }

qmsrvProgressCounters GetProgressCounters() { return g_counters; }

void ResetProgressCounters() { g_counters = {CString(), -1, 0, 0}; }
