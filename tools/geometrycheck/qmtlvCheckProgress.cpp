/*
 * Drives the multi-step progress display of a geometry check run. Open creates the indicator with
 * one weighted step per check and registers Callback, which passes phase codes from the checks to
 * Notify. Notify matches a phase to a row of kSteps, updates the counters and messages, and
 * answers whether the run may go on. The counters are file-level state that SetTotals resets, so
 * it has to be called before a run's phases arrive, or the counts of the previous run carry on.
 */
#include "tools/geometrycheck/qmtlvCheckProgress.h"

#include <algorithm>
#include <string>

#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "tools/geometrycheck/TlvCheckSelection.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/checks/DrtCodes.h"
#include "tools/geometrycheck/checks/DrtProgress.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "ui/RunProgress.h"
#include "ui/ResourceStrings.h"

namespace qmtlvCheckProgress {

namespace {

// The values index g_totals, so its size must grow with this list.
enum TotalKind { kFaces, kEdges, kVertices };

struct Step {
  int pre;  // local codes of the phase table
  int post;
  int label;
  TotalKind total;
  int weight;
};

// The row index is the step number everywhere: in the counters, the weights and the indicator. The
// order must match the on[] array in Weights. The weights add up to 100, with the last row at 10
// and the others at 15.
constexpr Step kSteps[kStepCount] = {
    {DRT_PRE_SHORT_EDGE_ANALYSIS, DRT_POST_SHORT_EDGE_ANALYSIS, kTlvStrProgressShortEdges, kEdges, 15},
    {DRT_PRE_SMALL_FACE_ANALYSIS, DRT_POST_SMALL_FACE_ANALYSIS, kTlvStrProgressSmallFaces, kFaces, 15},
    {DRT_PRE_SLIVER_ANALYSIS, DRT_POST_SLIVER_ANALYSIS, kTlvStrProgressSliverFaces, kFaces, 15},
    {DRT_PRE_SKEW_EDGE_ANGLE_ANALYSIS, DRT_POST_SKEW_EDGE_ANGLE_ANALYSIS, kTlvStrProgressKnifeEdges, kEdges, 15},
    {DRT_PRE_SKEW_VERTEX_ANGLE_ANALYSIS, DRT_POST_SKEW_VERTEX_ANGLE_ANALYSIS, kTlvStrProgressKnifeVertices,
     kVertices, 15},
    {DRT_PRE_DISCONTINUOUS_EDGE_ANALYSIS, DRT_POST_DISCONTINUOUS_EDGE_ANALYSIS, kTlvStrProgressDiscontinuousEdges,
     kEdges, 15},
    {DRT_PRE_DISCONTINUOUS_FACE_ANALYSIS, DRT_POST_DISCONTINUOUS_FACE_ANALYSIS, kTlvStrProgressDiscontinuousFaces,
     kFaces, 10},
};

int g_totals[3] = {0, 0, 0};
int g_processed[kStepCount] = {};
int g_findings[kStepCount] = {};
int g_lastPercent = 0;

qmMultiProgressIndicator*& Indicator() { return halvory::ui::CurrentRunProgress(); }

// Adapts Notify to the callback signature that DrtSetProgressCallback takes.
unsigned char Callback(int phase, void* data) { return Notify(phase, data); }

CString Decimal(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

// "%1" and "%2" of a message text replaced, each where it stands.
CString Substitute(const CString& format, const CString& first, const CString& second) {
  // A single pass over the format means that a "%1" inside an inserted text is not replaced again.
  // Any other percent sign is copied as it stands.
  std::string out;
  const std::string& in = format.str();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 1 < in.size() && (in[i + 1] == '1' || in[i + 1] == '2')) {
      out += (in[i + 1] == '1' ? first : second).str();
      ++i;
    } else {
      out += in[i];
    }
  }
  return CString(std::move(out));
}

// The first "%d" of a message text replaced by the number; the text is never used as a
// format of its own.
CString WithCount(const CString& format, int value) {
  std::string out = format.str();
  const std::size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, Decimal(value).str());
  return CString(std::move(out));
}

}  // namespace

// Shares the weight of disabled checks among the enabled ones in proportion to their own. With
// only short edges and discontinuous faces on, enabled is 25 and disabled 75, giving 15 + 15*75/25
// = 60 and 10 + 10*75/25 = 40. Integer division can leave the sum just under 100: three checks of
// 15 get 33 each. A flag counts as on only when it equals 1.
void Weights(const TlvCheckSelection& s, int weights[kStepCount]) {
  const int on[kStepCount] = {s.shortEdgeOn, s.smallFaceOn, s.sliverFaceOn, s.knifeEdgeOn,
                              s.knifeVertexOn, s.discontinuousEdgeOn, s.discontinuousFaceOn};
  int total = 0, enabled = 0;
  for (int i = 0; i < kStepCount; ++i) {
    total += kSteps[i].weight;
    if (on[i] == 1) enabled += kSteps[i].weight;
  }
  const int disabled = total - enabled;
  // Testing enabled first avoids a division by zero when no check is on; all weights are then 0.
  for (int i = 0; i < kStepCount; ++i)
    weights[i] = enabled <= 0 || on[i] != 1 ? 0 : kSteps[i].weight + kSteps[i].weight * disabled / enabled;
}

void Forget() { halvory::ui::ForgetRunProgress(); }

int Open() {
  // Stays all zero when there is no application object or no check selection.
  int weights[kStepCount] = {};
  qmtlvCvApp* app = GetTlvApp();
  if (app && app->GetCheckSelection()) Weights(*app->GetCheckSelection(), weights);
  auto* indicator = new qmMultiProgressIndicator(kStepCount, weights);
  Indicator() = indicator;
  CString title = indicator->GetTitle();
  if (CCvModelDoc* doc = app ? app->GetActiveDoc() : nullptr) title += doc->GetTitle();
  indicator->SetTitle(title);
  CString first;
  {
    CResHandleScope scope;
    first = LoadResString(kTlvStrProgressStart);
  }
  indicator->SetMessages(1, first, CString());
  DrtSetProgressCallback(&Callback, nullptr);
  return 1;
}

void SetTotals(int faces, int edges, int vertices) {
  g_totals[kFaces] = faces;
  g_totals[kEdges] = edges;
  g_totals[kVertices] = vertices;
  std::fill(std::begin(g_processed), std::end(g_processed), 0);
  std::fill(std::begin(g_findings), std::end(g_findings), 0);
  g_lastPercent = 0;
}

bool IsStopped() { return halvory::ui::RunProgressStopped(); }

void Close() { halvory::ui::CloseRunProgress(); }

// Returns 0 to stop the run and 1 to continue. Without an indicator it returns 1, so checks can
// run with no progress shown. A phase that matches no row changes nothing.
unsigned char Notify(int phase, void* data) {
  qmMultiProgressIndicator* indicator = Indicator();
  if (!indicator) return 1;
  if (!indicator->CanContinue()) return 0;
  for (int step = 0; step < kStepCount; ++step) {
    const Step& row = kSteps[step];
    const bool pre = phase == DrtPhaseCode(row.pre);
    if (!pre && phase != DrtPhaseCode(row.post)) continue;
    // The pre phase counts an entity as processed; the post phase counts a finding only when it
    // carries data.
    if (pre) ++g_processed[step];
    else if (data) ++g_findings[step];
    indicator->SetStep(step);
    CString label, findings, caption, processed;
    {
      CResHandleScope scope;
      label = LoadResString(row.label);
      findings = WithCount(LoadResString(kTlvStrProgressFindings), g_findings[step]);
      caption = LoadResString(kTlvStrProgressCaption);
      processed = Substitute(LoadResString(kTlvStrProgressProcessed), Decimal(g_processed[step]),
                             Decimal(g_totals[row.total]));
    }
    indicator->SetMessages(1, label, findings);
    indicator->SetMessages(2, caption, processed);
    // A check may count entities of another kind than its total (the knife vertex check
    // walks faces against the vertex total): the share stays within the step.
    const int total = g_totals[row.total];
    // A zero total gives 0 percent instead of a division by zero. With a total of 8, 2 processed
    // give 25, while 12 would give 150 and are held at 100.
    const double share = total > 0 ? g_processed[step] * 100.0 / total : 0.0;
    g_lastPercent = int(std::clamp(share, 0.0, 100.0));
    indicator->SetProgress(g_lastPercent);
    break;
  }
  return indicator->CanContinue() ? 1 : 0;
}

// An out-of-range step yields 0 rather than reading past the array.
int Processed(int step) { return step >= 0 && step < kStepCount ? g_processed[step] : 0; }
int Findings(int step) { return step >= 0 && step < kStepCount ? g_findings[step] : 0; }
int LastPercent() { return g_lastPercent; }

}  // namespace qmtlvCheckProgress
