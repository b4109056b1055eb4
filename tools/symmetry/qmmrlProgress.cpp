/*
 * Translates the phases of a symmetry check and the events of the body comparison into positions
 * and texts of one progress window. Both entry points open a CheckProgressLevel for the length of
 * a call, ask whether the user has cancelled, choose a step and set the bar within it. The check's
 * own stages use steps 0 and 5, while the comparison's events use steps 1 to 4. The comparison
 * announces a total in one event and its items in others, so the total is kept in g_bodyDiffTotal
 * between calls.
 */
#include "tools/symmetry/qmmrlProgress.h"

#include <string>

#include "bodydiff/BodyDiffOptions.h"
#include "framework/CResHandleScope.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

// The weights add up to 100; keep that sum when changing one.
const int kCheckProgressWeights[kCheckProgressSteps] = {40, 5, 10, 15, 15, 15};

namespace {

// The total of the comparison stage in progress; set by the events that announce one.
int g_bodyDiffTotal = 0;

// A nested level while a check holds the window; the window itself when none is open.
class CheckProgressLevel {
 public:
  CheckProgressLevel() : m_weights{}, m_indicator(kCheckProgressSteps, Weights(m_weights)) {}
  qmMultiProgressIndicator& operator*() { return m_indicator; }
  qmMultiProgressIndicator* operator->() { return &m_indicator; }

 private:
  static int* Weights(int (&weights)[kCheckProgressSteps]) {
    for (int i = 0; i < kCheckProgressSteps; ++i) weights[i] = kCheckProgressWeights[i];
    return weights;
  }
  // Must stay declared before m_indicator. Members are built in declaration order, and the
  // indicator's initialiser fills this array and hands it on.
  int m_weights[kCheckProgressSteps];
  qmMultiProgressIndicator m_indicator;
};

// The bar position (in the step) of item n of the total.
int ItemPercent(int n) {
  // No total has been announced yet, or the stage has no items; this also avoids dividing by zero.
  if (g_bodyDiffTotal == 0) return 0;
  // Items count from 1 and the current one is not finished yet: item 1 of 4 gives 0 and item 4 of
  // 4 gives 75.
  return int(double(n - 1) * 100.0 / double(g_bodyDiffTotal));
}

void ShowComparisonItem(qmMultiProgressIndicator& progress, int step, UINT line1, UINT nestedLine1, int n) {
  progress.SetStep(step);
  progress.SetMessages(1, line1, CString());
  CString count = LoadResString(2814);
  count.Replace("%1", std::to_string(n).c_str());
  count.Replace("%2", std::to_string(g_bodyDiffTotal).c_str());
  progress.SetMessages(2, nestedLine1, count);
  progress.SetProgress(ItemPercent(n));
}

}  // namespace

bool ReportCheckProgress(int stage, int value, const CString& text) {
  CheckProgressLevel progress;
  if (!progress->CanContinue()) return false;
  // Moves the bar only when the value equals a table entry. In stage 1, 0 gives 20 and 100 gives
  // 40, while 50 leaves the bar where it is.
  auto barAt = [&](std::initializer_list<std::pair<int, int>> table) {
    for (const auto& [at, percent] : table)
      if (value == at) progress->SetProgress(percent);
  };
  switch (stage) {
    case 0:
      progress->EnableSpinner(false);
      progress->SetStep(0);
      progress->SetMessages(1, text, CString());
      progress->SetProgress(2);
      break;
    case 1:
      progress->EnableSpinner(false);
      progress->SetStep(0);
      barAt({{0, 20}, {100, 40}});
      break;
    case 2:
      progress->EnableSpinner(false);
      progress->SetStep(0);
      barAt({{0, 60}, {100, 80}});
      break;
    case 3:
      progress->EnableSpinner(false);
      progress->SetStep(0);
      progress->SetMessages(2, CString(), CString());
      barAt({{0, 85}, {50, 95}, {100, 100}});
      break;
    case 4:
      progress->EnableSpinner(false);
      // Goes straight from step 0 to the last step, because the steps between belong to the
      // comparison callback.
      progress->SetStep(5);
      progress->SetMessages(1, text, CString());
      progress->SetMessages(2, CString(), CString());
      barAt({{0, 75}, {100, 100}});
      break;
    default:
      break;
  }
  // Asked again so that a cancel made while the window was being updated is reported by this call.
  return progress->CanContinue();
}

int BodyDiffProgressCallback(int code, int count) {
  CResHandleScope scope;
  CheckProgressLevel progress;
  if (!progress->CanContinue()) return 0;
  const MILErrorModule& events = BodyDiffEventModule();
  // Event codes are turned into their index in the event module, and the cases below use that
  // index. An unknown code stays at -1 and changes nothing, but the caller still learns whether to
  // go on.
  int local = -1;
  for (int i = 0; i < BDIFF_EVENT_COUNT && local < 0; ++i)
    if (events.Code(i) == code) local = i;
  switch (local) {
    case 0:
      g_bodyDiffTotal = count;
      progress->SetStep(4);
      progress->SetProgress(2);
      break;
    case 1:
      ShowComparisonItem(*progress, 4, 228, 227, count);
      break;
    case 3:
      ShowComparisonItem(*progress, 4, 229, 227, count);
      break;
    case 5:
      ShowComparisonItem(*progress, 1, 230, 236, count);
      break;
    case 8:
      ShowComparisonItem(*progress, 2, 231, 236, count);
      break;
    case 11:
      ShowComparisonItem(*progress, 3, 232, 227, count);
      break;
    case 2:
    case 4:
    case 7:
    case 10:
      g_bodyDiffTotal = count;
      break;
    default:
      break;
  }
  return progress->CanContinue() ? 1 : 0;
}

int BodyDiffProgressTotal() { return g_bodyDiffTotal; }
