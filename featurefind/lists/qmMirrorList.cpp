/*
 * Searches for two host feature types, mirror patterns and mirrored solids, in a single list.
 * FindAll and FindBySimilarVolume both go through RunPasses, which makes one pass per type and
 * sets m_pPassType so that IsListType accepts just that type during the pass. With m_pPassType
 * null, either type belongs to the list.
 */
#include "featurefind/lists/qmMirrorList.h"

#include "featurefind/lists/qmListModels.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvMirrorPattern.h"
#include "featuremodel/modCvMirrorSolid.h"
#include "featuremodel/modFeatureKinds.h"

namespace {

constexpr const char* kMirrorPatternType = "MirrorPattern";
constexpr const char* kMirrorSolidType = "MirrorSolid";

}  // namespace

qmMirrorList::qmMirrorList() {
  findModel = nullptr;
  replaceModel = nullptr;
}

bool qmMirrorList::IsListType(const CString& typeName) const {
  if (m_pPassType) return typeName == m_pPassType;
  return typeName == kMirrorPatternType || typeName == kMirrorSolidType;
}

modFeature* qmMirrorList::CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) {
  if (typeName == kMirrorSolidType) return qmNewListModel<modMirrorSolid, modCvMirrorSolid>(feature, document);
  return qmNewListModel<modMirrorPattern, modCvMirrorPattern>(feature, document);
}

void qmMirrorList::RunPasses(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                             double tolerancePercent, double referenceVolume) {
  ReportStatus(0, -1);
  if (PumpMessagesAndCheckCancel() == 1) return;
  if (!HasWorkDocument()) return;
  // Declared outside the loop so that one counter serves both passes and the closing status.
  int rows = 0;
  for (const char* type : {kMirrorPatternType, kMirrorSolidType}) {
    m_pPassType = type;
    const bool goOn =
        FindPass(includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent, referenceVolume, rows);
    // A stopped pass skips the remaining type but still reaches the reset below.
    if (!goOn) break;
  }
  // Needed after a break too: a type left here would make IsListType go on refusing the other one.
  m_pPassType = nullptr;
  // A stop ended the run with its own code 7.
  if (!g_nRVNCancelled) ReportStatus(7, rows);
}

void qmMirrorList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  RunPasses(includeSuppressed, includeUnsuppressed, 0, 0.0, 0.0);
}

// The reference feature itself is not used; the volume passed in stands for it.
void qmMirrorList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature*,
                                       double tolerancePercent, double referenceVolume) {
  // The switch: 0 lists as FindAll, 1 filters by the volume, others list nothing.
  RunPasses(includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent, referenceVolume);
}

void qmMirrorList::AddResultRow(modFeature* feature, int index, int state) { InsertFeatureRow(feature, index, state); }
