/*
 * Translates progress reports from three sources into steps, text lines and bar positions of the
 * shared progress window. The reporters open a level object that lives until they return, look up
 * the current window, stop early if the user has cancelled, and otherwise update the window and
 * ask again. The two file-level counters carry state from one call to the next: one counts
 * finished loop items, the other holds the total the engine announced before its single callbacks.
 * That total must be announced first, since the bar and the count line of later callbacks are
 * worked out from it.
 */
#include "compare/geometry/CNvtProgress.h"

#include "bodydiff/BodyDiffOptions.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "framework/CResHandleScope.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

// Strings of the tool's language file.
constexpr int kNvtProgCheckBodies1 = 193;
constexpr int kNvtProgCheckBodies2 = 194;
constexpr int kNvtProgVolumes = 195;
constexpr int kNvtProgVolumeLow = 196;
constexpr int kNvtProgVolumeMiddle = 197;
constexpr int kNvtProgVolumeHigh = 198;
constexpr int kNvtProgFaces = 199;
constexpr int kNvtProgFacePair = 227;
constexpr int kNvtProgGeometry = 228;
constexpr int kNvtProgInteraction = 229;
constexpr int kNvtProgClash1 = 230;
constexpr int kNvtProgClash2 = 231;
constexpr int kNvtProgClash3 = 232;
constexpr int kNvtProgFace = 236;
constexpr int kNvtProgCountLine = 2814;  // "%d", "%d": done, total
constexpr int kNvtProgItem = 2839;

constexpr int kNvtProgStepCount = 7;

// Items finished since the last start event. It counts on without a progress window too.
int g_nvtItemCount = 0;
// The last total the engine announced. Each announcement overwrites it, so it fits only the stage
// that follows.
int g_nvtLibraryTotal = 0;

// The comparison's weights as the settings stand now (the nested levels ask for them).
qmnvtProgressWeights NvtCurrentWeights() {
  // These starting values matter when both comparisons are switched off, because
  // SetupProgressWeights then leaves the record alone.
  qmnvtProgressWeights weights = {{10, 5, 5, 10, 15, 25, 30}};
  SetupProgressWeights(weights);
  return weights;
}

HINSTANCE NvtLanguageLibrary() { return m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr; }

CString NvtCountLine(int done, int total) {
  CString line;
  line.Format(LoadResString(kNvtProgCountLine).str().c_str(), done, total);
  return line;
}

// Sets the step, the first level's line (its second line empty), the nested level's line
// when one is given, and the bar.
struct NvtStageView {
  // The "unchanged" marks differ on purpose: step 0 and bar 0 are real positions, so those fields
  // use -1, while the text fields use 0.
  int step;       // -1: unchanged
  int firstText;  // 0: unchanged
  int nestedText; // 0: none
  CString nestedLine2;
  int bar;        // -1: unchanged
};

// Applies only the parts of the view that are set. Without a window it does nothing, so callers
// need no test of their own.
void NvtShow(qmMultiProgressDlg* window, const NvtStageView& view) {
  if (!window) return;
  if (view.step >= 0) window->SetStep(view.step);
  if (view.firstText) window->SetMessages(1, LoadResString(view.firstText), CString());
  if (view.nestedText) window->SetMessages(2, LoadResString(view.nestedText), view.nestedLine2);
  if (view.bar >= 0) window->SetProgress(view.bar);
}

bool NvtGoOn(qmMultiProgressDlg* window) { return window ? window->CanContinue() : true; }

}  // namespace

void SetupProgressWeights(qmnvtProgressWeights& weights) {
  // Both start as on, and a stored value replaces that only when the key is found.
  int faces = 1, volume = 1;
  if (CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr) {
    if (settings->FindValue(kNvtDoFaceDiff)) settings->GetValue(kNvtDoFaceDiff, faces);
    if (settings->FindValue(kNvtDoVolumeDiff)) settings->GetValue(kNvtDoVolumeDiff, volume);
  }
  // Each row adds up to 100. A comparison that is off keeps a weight of 1 for its steps instead of
  // 0, as in the volume-only row: 23 + 5 times 1 + 72.
  static const qmnvtProgressWeights kBoth = {{10, 5, 5, 10, 15, 25, 30}};
  static const qmnvtProgressWeights kFacesOnly = {{15, 7, 7, 14, 21, 35, 1}};
  static const qmnvtProgressWeights kVolumeOnly = {{23, 1, 1, 1, 1, 1, 72}};
  if (faces && volume) weights = kBoth;
  else if (faces) weights = kFacesOnly;
  else if (volume) weights = kVolumeOnly;
}

bool ReportStage(int stage, int percent) {
  CResHandleScope scope(NvtLanguageLibrary());
  qmnvtProgressWeights weights = NvtCurrentWeights();
  // The level lasts as long as this object, so it has to stay a named local until the function
  // returns.
  qmMultiProgressIndicator level(kNvtProgStepCount, weights.step);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  if (window && !window->CanContinue()) return false;
  // Body checks: the bar runs from 35 to 65 (document 1) and 70 to 100 (document 2).
  auto checkBar = [percent](int from, int to) { return percent == 0 ? from : percent == 100 ? to : -1; };
  switch (stage) {
    case 0: NvtShow(window, {0, kNvtProgFaces, 0, CString(), 2}); break;
    // Only the ends of a check move the bar: percent 0 puts it at 35 and percent 100 at 65, while
    // 50 gives -1 and leaves it where it is.
    case 3: NvtShow(window, {0, kNvtProgCheckBodies1, 0, CString(), checkBar(35, 65)}); break;
    case 4: NvtShow(window, {0, kNvtProgCheckBodies2, 0, CString(), checkBar(70, 100)}); break;
    case 5: NvtShow(window, {0, kNvtProgFaces, 0, CString(), -1}); break;
    case 6: {
      // The limits belong to the upper band: 29 shows the low text, 30 the middle one and 60 the
      // high one.
      const int nested = percent < 30 ? kNvtProgVolumeLow : percent < 60 ? kNvtProgVolumeMiddle : kNvtProgVolumeHigh;
      NvtShow(window, {6, kNvtProgVolumes, nested, CString(), percent});
      break;
    }
    default: break;
  }
  return NvtGoOn(window);
}

bool ReportItem(int event, int total) {
  CResHandleScope scope(NvtLanguageLibrary());
  // A total of 0 or less still opens a level, with a single step, so the indicator never gets an
  // empty range.
  qmMultiProgressIndicator level(total > 0 ? total : 1);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  if (window && !window->CanContinue()) return false;
  if (event == qmnvtItemStart) {
    g_nvtItemCount = 0;
    if (window) window->SetProgress(0);
  } else if (event == qmnvtItemDone) {
    ++g_nvtItemCount;
    if (window) {
      // Whole-number division rounds down: item 3 of 8 puts the bar at 37. A total of 0 leaves the
      // bar alone, but the count line is still written.
      if (total != 0) window->SetProgress(g_nvtItemCount * 100 / total);
      window->SetMessages(2, LoadResString(kNvtProgItem), NvtCountLine(g_nvtItemCount, total));
    }
  }
  return NvtGoOn(window);
}

int BodyDiffProgress(int code, int value) {
  CResHandleScope scope(NvtLanguageLibrary());
  qmnvtProgressWeights weights = NvtCurrentWeights();
  qmMultiProgressIndicator level(kNvtProgStepCount, weights.step);
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  if (window && !window->CanContinue()) return 0;
  // The value counts from 1 and names the item now in work, so the bar shows the items before it:
  // 1 of 50 gives 0 and 26 of 50 gives 50. Before any total is announced the bar stays at 0.
  const int bar = g_nvtLibraryTotal != 0 ? (value - 1) * 100 / g_nvtLibraryTotal : 0;
  // One callback in a stage: step, heading and nested line together with "value of total" and the
  // bar worked out above.
  auto stage = [&](int step, int firstText, int nestedText) {
    NvtShow(window, {step, firstText, nestedText, NvtCountLine(value, g_nvtLibraryTotal), bar});
  };
  switch (code) {
    case BDIFF_NUM_BOX_CLASHING_STAGE1_CALLBACKS:
    case BDIFF_NUM_BOX_CLASHING_STAGE2_CALLBACKS:
    case BDIFF_NUM_BOX_CLASHING_STAGE3_CALLBACKS:
    // These four codes carry a total, not a position. They are only remembered, and the window
    // changes with the next single callback.
    case BDIFF_NUM_GEOMETRY_MATCHING_FACE_PAIRS: g_nvtLibraryTotal = value; break;
    case BDIFF_BOX_CLASHING_STAGE1_CALLBACK: stage(1, kNvtProgClash1, kNvtProgFace); break;
    case BDIFF_BOX_CLASHING_STAGE2_CALLBACK: stage(2, kNvtProgClash2, kNvtProgFace); break;
    case BDIFF_BOX_CLASHING_STAGE3_CALLBACK: stage(3, kNvtProgClash3, kNvtProgFacePair); break;
    case BDIFF_NUM_BOX_CLASHING_FACE_PAIRS:
      // This code also carries a total, but moves the window to step 4 at once. The bar is set to
      // 2 and the text lines stay until the first face pair is reported.
      g_nvtLibraryTotal = value;
      NvtShow(window, {4, 0, 0, CString(), 2});
      break;
    case BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_GEOMETRY_COMPARISON: stage(4, kNvtProgGeometry, kNvtProgFacePair); break;
    case BDIFF_NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE: stage(5, kNvtProgInteraction, kNvtProgFacePair); break;
    default: break;
  }
  // Asked again after the update, so a Cancel noticed in the meantime stops the engine with this
  // very answer.
  return NvtGoOn(window) ? 1 : 0;
}

int GetProgressItemCount() { return g_nvtItemCount; }
int GetProgressLibraryTotal() { return g_nvtLibraryTotal; }

void ResetProgressCounts() {
  g_nvtItemCount = 0;
  g_nvtLibraryTotal = 0;
}
