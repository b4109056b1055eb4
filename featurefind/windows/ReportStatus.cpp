/*
 * Turns numeric progress codes into changes of one process-wide state, then shows that state in a
 * progress bar and a status line. A run begins with a start code, which clears the counters and
 * sets the phase. The total, the steps and the found features are then reported one call at a
 * time, and the end code closes the run. The phase picks the text for each step and for the end,
 * so codes sent out of order are shown under whatever phase was set last.
 */
#include "featurefind/windows/ReportStatus.h"

#include "featurefind/qmrvnApp.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/mfc/Controls.h"

namespace {

// String ids, split by how they are filled: the Step texts go through RvnStatusStep and take %1
// and %2, the count texts go through RvnStatusCount and take one integer. A translated text must
// keep the fields of its group.
constexpr UINT kRvnStatusStrFindStarted = 2835;
constexpr UINT kRvnStatusStrReplaceStarted = 2836;
constexpr UINT kRvnStatusStrSuppressStarted = 2837;
constexpr UINT kRvnStatusStrItemCount = 2838;
constexpr UINT kRvnStatusStrFindStep = 2839;
constexpr UINT kRvnStatusStrReplaceStep = 2840;
constexpr UINT kRvnStatusStrSuppressStep = 2841;
constexpr UINT kRvnStatusStrFound = 2842;
constexpr UINT kRvnStatusStrReplaced = 2843;
constexpr UINT kRvnStatusStrSuppressed = 2844;
constexpr UINT kRvnStatusStrCount = 2845;
constexpr UINT kRvnStatusStrUnsuppressStarted = 2861;
constexpr UINT kRvnStatusStrUnsuppressStep = 2862;
constexpr UINT kRvnStatusStrUnsuppressed = 2863;
constexpr UINT kRvnStatusStrPrepareStarted = 2988;
constexpr UINT kRvnStatusStrComponentStep = 3044;
constexpr UINT kRvnStatusStrComponentsStarted = 3045;
constexpr UINT kRvnStatusStrNoneSuits = 111;

CString RvnStatusString(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// A format of the language file with its one integer field filled, nothing else read from it.
CString RvnStatusCount(UINT id, int value) { return FormatTextInt(RvnStatusString(id), long(value)); }

// %1 and %2 of a step text replaced by the two numbers; everything else as written.
CString RvnStatusStep(UINT id, int processed, int total) {
  // One pass over the text, so inserted digits are not scanned again. With processed 3 and total
  // 12, "%1 of %2" becomes "3 of 12"; a percent sign before anything else, or at the very end, is
  // copied.
  const CString format = RvnStatusString(id);
  const std::string& in = format.str();
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 1 < in.size() && (in[i + 1] == '1' || in[i + 1] == '2')) {
      out += std::to_string(in[i + 1] == '1' ? processed : total);
      ++i;
    } else {
      out += in[i];
    }
  }
  return CString(out);
}

void RvnResetCounters(RvnStatusState& s) { s.found = s.processed = s.total = s.percent = 0; }

// The reset clears the total as well, so code 3 has to follow the start code; a total sent earlier
// is lost.
void RvnStart(RvnStatusState& s, int phase, UINT textId) {
  RvnResetCounters(s);
  s.phase = phase;
  s.text = RvnStatusString(textId);
}

void RvnStep(RvnStatusState& s) {
  // Counted before the text is made, so the first step of 12 is shown as 1, not 0.
  ++s.processed;
  UINT id = 0;
  switch (s.phase) {
    case kRvnPhaseFind: id = kRvnStatusStrFindStep; break;
    case kRvnPhaseReplace: id = kRvnStatusStrReplaceStep; break;
    case kRvnPhaseSuppress: id = kRvnStatusStrSuppressStep; break;
    case kRvnPhaseUnsuppress: id = kRvnStatusStrUnsuppressStep; break;
    case kRvnPhaseComponents: id = kRvnStatusStrComponentStep; break;
    default: return;  // preparation, silent and finished runs keep their text
  }
  s.text = RvnStatusStep(id, s.processed, s.total);
}

// Preparation and silent runs have no closing text: their id stays 0 and the text is emptied. A
// run over components closes with the same text as a find.
void RvnEnd(RvnStatusState& s) {
  UINT id = 0;
  switch (s.phase) {
    case kRvnPhaseFind:
    case kRvnPhaseComponents: id = kRvnStatusStrFound; break;
    case kRvnPhaseReplace: id = kRvnStatusStrReplaced; break;
    case kRvnPhaseSuppress: id = kRvnStatusStrSuppressed; break;
    case kRvnPhaseUnsuppress: id = kRvnStatusStrUnsuppressed; break;
    default: break;
  }
  if (id) {
    s.text = RvnStatusCount(id, s.found);
    ++s.found;
  } else {
    s.text = CString();
  }
  s.phase = kRvnPhaseFinished;
}

}  // namespace

// The state is built on the first call and the same object is returned from then on, so the
// control pointers set through it last across runs.
RvnStatusState& RvnStatus() {
  static RvnStatusState state;
  return state;
}

int ReportStatus(int code, int number) {
  // Lives until the function returns and so spans every string load made in the switch.
  qmrvnResourceScope scope;
  RvnStatusState& s = RvnStatus();
  switch (code) {
    case 0: RvnStart(s, kRvnPhaseFind, kRvnStatusStrFindStarted); break;
    case 1: RvnStart(s, kRvnPhaseReplace, kRvnStatusStrReplaceStarted); break;
    case 2: RvnStart(s, kRvnPhaseSuppress, kRvnStatusStrSuppressStarted); break;
    case 3: s.total = number; break;
    case 4: s.text = RvnStatusCount(kRvnStatusStrItemCount, number); break;
    case 5: RvnStep(s); break;
    case 6: ++s.found; break;
    case 7: RvnEnd(s); break;
    case 8:
      s.text = RvnStatusCount(kRvnStatusStrCount, s.found);
      ++s.found;
      break;
    case 9: RvnStart(s, kRvnPhaseUnsuppress, kRvnStatusStrUnsuppressStarted); break;
    case 10: RvnStart(s, kRvnPhasePrepare, kRvnStatusStrPrepareStarted); break;
    case 11:
      // The start text is not touched here, and the status line stays as it is while this phase
      // lasts.
      s.phase = kRvnPhaseSilent;
      RvnResetCounters(s);
      break;
    case 12: RvnStart(s, kRvnPhaseComponents, kRvnStatusStrComponentsStarted); break;
    case 13:
      // Set before the step because RvnStep leaves the text alone during preparation; in a phase
      // with its own step text, that text replaces this one.
      s.text = RvnStatusString(kRvnStatusStrNoneSuits);
      RvnStep(s);
      break;
    default: break;
  }
  // A finished phase is left out, so a call outside a run does not bring the hidden bar back.
  if (s.progressBar && s.phase != kRvnPhaseFinished) {
    // A total of 0 gives 0 and avoids the division. The fraction is cut off, not rounded: 5 of 8
    // is 62.5 and shows as 62.
    s.percent = s.total == 0 ? 0 : int(double(float(s.processed) / float(s.total)) * 100.0);
    s.progressBar->ShowWindow(SW_SHOW);
    s.progressBar->SetPos(s.percent);
  }
  // The end code has already changed the phase to finished here, so even a silent run writes its
  // empty closing text to the line.
  if (s.phase != kRvnPhaseSilent && s.statusLine) s.statusLine->SetWindowText(s.text.GetString());
  if (s.phase == kRvnPhaseFinished && s.progressBar) {
    s.progressBar->SetPos(0);
    s.progressBar->ShowWindow(SW_HIDE);
  }
  return 1;
}
