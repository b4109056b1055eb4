/*
 * Finds and edits curve-driven patterns through pairs of criteria models, because the two
 * directions of a pattern may be stored in either order. The criteria dialog is the source for a
 * find: both find models are rebuilt from it, then each walked feature is scored against them,
 * admitted by volume and given a row. A replace fills one model per direction count, picks the one
 * that fits each pattern, skips patterns already holding the wanted values, and fits the skipped
 * instances to the new counts before applying. Operators carry the meaning throughout:
 * modParamOpNone leaves a value out of a comparison, modParamOpExcluded leaves it out of a write.
 */
#include "featurefind/lists/qmCurveDrivenPatternList.h"

#include <utility>

#include "controls/MyTreeCtrl.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/lists/qmLinearPatternList.h"
#include "featurefind/windows/ReportStatus.h"

namespace {

using Reader = modCvCurveDrivenPattern;

Reader* PatternReader(modFeature* f) { return RvnReaderOf<modCurveDrivenPattern, Reader>(f); }

// A three-state choice: 0 `leave` (not compared, or kept), 1 false, 2 true.
modParam<bool> Flag(int index, int leave) {
  return index == 1 || index == 2 ? modParam<bool>(index == 2, modParamOpEqual) : modParam<bool>(false, leave);
}
// The same for a setting of two values: 1 the value 0, 2 the value 1.
modParam<long> Setting(int index, int leave) {
  // Index 2 gives the value 1 under the equal operator. Any index other than 1 or 2 gives -1 under
  // `leave`, so the -1 is a placeholder that is neither compared nor written.
  return index == 1 || index == 2 ? modParam<long>(index - 1, modParamOpEqual) : modParam<long>(-1, leave);
}

bool HasResultTree() {
  MyTreeCtrl* tree = g_pRVNSheet ? g_pRVNSheet->GetResultTree() : nullptr;
  return tree && tree->GetSafeHwnd();
}

template <class T>
bool Differs(const modParam<T>& written, const modParam<T>& own) {
  // The operator is tested first, because an excluded value holds only a placeholder. The
  // comparison is exact, for doubles too, so the smallest difference in a spacing counts as a
  // change.
  return written.op != modParamOpExcluded && written.value != own.value;
}

}  // namespace

void qmCurveDrivenPatternList::ClearModel(Reader* m, int op) {
  // Callers pass the result of a reader lookup unchecked, so a null model is accepted and ignored.
  if (!m) return;
  const modParam<long> none(-1, op);
  m->count1 = m->longA = m->longB = m->count2 = none;
  m->seeds.kind = m->seeds.count = m->seeds.featureCount = m->seeds.faceCount = m->seeds.bodyCount = none;
  // The values get the same operator as the counts, so one call can make a model that compares
  // nothing (modParamOpNone) or writes nothing (modParamOpExcluded). The fill methods rely on this
  // and then set only what the dialog gives.
  const modParam<bool> off(false, op);
  m->valueA = m->valueB = m->reverse1 = m->equalSpacing1 = m->reverse2 = m->equalSpacing2 = m->seedOnly =
      m->twoDirections = off;
  m->spacing1 = m->spacing2 = modParam<double>(0.0, op);
  m->seeds.ReleaseFeatures();
  m->seeds.features.op = op;
  m->skipped.items = modParam<QMFpArray<long>>(QMFpArray<long>(), op);
}

qmCurveDrivenPatternList::qmCurveDrivenPatternList() : qmSingleKindList("CurvePattern") {
  m_findModel2 = RvnNewModel<modCurveDrivenPattern, Reader>(nullptr, nullptr);
  m_replaceModel2 = RvnNewModel<modCurveDrivenPattern, Reader>(nullptr, nullptr);
  // Find models start with nothing compared and replace models with nothing written, so a model
  // that no dialog has filled yet changes no value.
  ClearModel(FindReader(), modParamOpNone);
  ClearModel(PatternReader(m_findModel2), modParamOpNone);
  ClearModel(ReplaceReader(), modParamOpExcluded);
  ClearModel(PatternReader(m_replaceModel2), modParamOpExcluded);
}

qmCurveDrivenPatternList::~qmCurveDrivenPatternList() {
  // Only the second models are deleted here; ownFindModel and ownReplaceModel are left alone.
  delete m_findModel2;
  delete m_replaceModel2;
  m_findModel2 = m_replaceModel2 = nullptr;
}

void qmCurveDrivenPatternList::ResetFindValues() {
  ClearModel(FindReader(), modParamOpNone);
  // The dialog has to be renewed as well, since the next find refills the models from its fields
  // and would bring the old criteria back. The second find model needs no clearing here for the
  // same reason.
  RenewFindDialog();
}

// ---- criteria ----------------------------------------------------------------------------------

void qmCurveDrivenPatternList::TakeFindDialogValues(Reader* m) {
  if (!m || !findDialog) return;
  cvUIFindCurveDrivenPattern& d = *findDialog;
  ClearModel(m, modParamOpNone);
  m->count1 = d.m_count1.GetLongParam();
  m->spacing1 = d.m_spacing1.GetDoubleParam();
  m->count2 = d.m_count2.GetLongParam();
  m->spacing2 = d.m_spacing2.GetDoubleParam();
  m->seeds.count = d.m_seed.GetLongParam();
  m->equalSpacing1 = Flag(d.m_nSpacing1Index, modParamOpNone);
  m->equalSpacing2 = Flag(d.m_nSpacing2Index, modParamOpNone);
  m->longA = Setting(d.m_nValue1Index, modParamOpNone);
  m->longB = Setting(d.m_nValue2Index, modParamOpNone);
  m->seedOnly = Flag(d.m_nDirection2YesNoIndex, modParamOpNone);
  m->valueA = Flag(d.m_nYesNoIndex, modParamOpNone);
  // The seed kinds of the choice's entries 1 to 4 are 0 to 3.
  const int kind = d.m_nKindIndex;
  m->seeds.kind = kind >= 1 && kind <= 4 ? modParam<long>(kind - 1, modParamOpEqual) : modParam<long>(-1, modParamOpNone);
  // The direction count is compared by default, whichever way it was answered; SetUpFindModels
  // relaxes it for criteria of one direction.
  m->twoDirections = modParam<bool>(d.m_nDirection2 != 0, modParamOpEqual);
}

void qmCurveDrivenPatternList::TakeFindValuesExchanged(Reader* m) {
  TakeFindDialogValues(m);
  if (!m) return;
  // Only the count, equal-spacing and spacing pairs change places. The other criteria, longA and
  // longB among them, stay as entered. With counts 4 and 6 entered, this model looks for 6 and 4.
  std::swap(m->count1, m->count2);
  std::swap(m->equalSpacing1, m->equalSpacing2);
  std::swap(m->spacing1, m->spacing2);
}

void qmCurveDrivenPatternList::TakeFindValuesAsSecondDirection(Reader* m) {
  TakeFindDialogValues(m);
  if (!m) return;
  // Only a pattern of two directions can hold the criteria in its second one, so this is required
  // whatever the dialog says.
  m->twoDirections = modParam<bool>(true, modParamOpEqual);
  // The first direction must be copied before it is cleared below. A count of 5 entered for it
  // becomes count2 = 5, while count1 is no longer compared.
  m->count2 = m->count1;
  m->equalSpacing2 = m->equalSpacing1;
  m->spacing2 = m->spacing1;
  m->count1 = modParam<long>(-1, modParamOpNone);
  m->equalSpacing1 = modParam<bool>(false, modParamOpNone);
  m->spacing1 = modParam<double>(0.0, modParamOpNone);
}

void qmCurveDrivenPatternList::SetUpFindModels(bool secondDirection) {
  Reader* first = FindReader();
  Reader* second = PatternReader(m_findModel2);
  TakeFindDialogValues(first);
  if (secondDirection) {
    TakeFindValuesExchanged(second);
  } else {
    // With one direction asked for, a pattern of two may still match by its first direction, so
    // the direction count is dropped from the comparison. This has to follow TakeFindDialogValues,
    // which sets it to equal.
    if (first) first->twoDirections.op = modParamOpNone;
    TakeFindValuesAsSecondDirection(second);
  }
}

bool qmCurveDrivenPatternList::EditFindValues() {
  if (!findDialog || !RunModal(*findDialog)) return false;
  TakeFindDialogValues(FindReader());
  return true;
}

bool qmCurveDrivenPatternList::TakeFindValuesFromFeature(IFeature* feature) {
  // The model is cleared before the checks, so a failed pick leaves no earlier criteria in it.
  ClearModel(FindReader(), modParamOpNone);
  if (!findDialog) return false;
  std::unique_ptr<modCurveDrivenPattern> picked = ReadPicked(feature);
  const Reader* p = PatternReader(picked.get());
  if (!p) return false;
  cvUIFindCurveDrivenPattern& d = *findDialog;
  d.m_count1.SetValue(double(p->count1.value));
  d.m_count1.SetComparisonState(3);
  // The choice entries are the inverse of Flag and Setting: 1 for false or 0, 2 for true or 1.
  // TakeFindDialogValues below turns them back into equal criteria.
  d.m_nSpacing1Index = p->equalSpacing1.value ? 2 : 1;
  d.m_spacing1.SetValue(p->spacing1.value);
  d.m_spacing1.SetComparisonState(3);
  // A stored value other than 0 or 1 maps to entry 0, which is not compared.
  auto setting = [](long value) { return value == 0 ? 1 : value == 1 ? 2 : 0; };
  d.m_nValue1Index = setting(p->longA.value);
  d.m_nValue2Index = setting(p->longB.value);
  // The seeds: bodies first; features and faces summed.
  const long bodies = p->seeds.bodyCount.value, faces = p->seeds.faceCount.value, features = p->seeds.featureCount.value;
  long count = 0;
  int kind = 0;
  // With 2 faces and 1 feature but no bodies, the count is 3 and the entry is 3, which becomes
  // seed kind 2 in the model. One or more bodies hide the other seeds: 2 bodies with 5 faces give
  // count 2 and entry 4.
  if (bodies >= 1) {
    count = bodies;
    kind = 4;
  } else if (faces >= 1) {
    count = features >= 1 ? faces + features : faces;
    kind = features >= 1 ? 3 : 2;
  } else if (features >= 1) {
    count = features;
    kind = 1;
  }
  if (kind != 0) {
    d.m_seed.SetValue(double(count));
    d.m_seed.SetComparisonState(3);
    d.m_nKindIndex = kind;
  }
  d.m_nDirection2 = p->twoDirections.value ? 1 : 0;
  if (p->twoDirections.value) {
    d.m_count2.SetValue(double(p->count2.value));
    d.m_count2.SetComparisonState(3);
    d.m_spacing2.SetValue(p->spacing2.value);
    d.m_spacing2.SetComparisonState(3);
    d.m_nSpacing2Index = p->equalSpacing2.value ? 2 : 1;
    d.m_nDirection2YesNoIndex = p->seedOnly.value ? 2 : 1;
  }
  d.m_nYesNoIndex = p->valueA.value ? 2 : 1;
  // The model is filled from the dialog and not from the pattern directly, so the two agree when a
  // later find reads the dialog again.
  TakeFindDialogValues(FindReader());
  return true;
}

// ---- the find ----------------------------------------------------------------------------------

bool qmCurveDrivenPatternList::Matches(modFeature* feature) {
  // The second model is scored only when the first does not match, and a pattern that fits both is
  // still one match.
  return ScoreMatches(ownFindModel, feature) || ScoreMatches(m_findModel2, feature);
}

bool qmCurveDrivenPatternList::AddFoundRow(modFeature* feature) {
  // The pattern is added first because its row takes the index of its place in the list. If the
  // row is refused while a tree is shown, the entry is taken out again, so list places and rows
  // stay in step.
  found.Add(feature);
  if (InsertResultItem(feature->GetName(), found.GetSize() - 1, 0)) {
    ReportStatus(6, 0);
    return true;
  }
  // In a part a second pattern of a name the tree shows takes no row and is not kept; without a
  // tree every match is kept.
  if (!HasResultTree()) return true;
  found.RemoveAt(found.GetSize() - 1);
  return false;
}

void qmCurveDrivenPatternList::AddResultRow(modFeature* feature, int index, int state) {
  if (!feature) return;
  // Only state 0 adds to the found patterns. Any other state inserts a row at the given index for
  // a pattern handled elsewhere, as the replace does with state 1.
  if (state == 0)
    AddFoundRow(feature);
  else
    InsertResultItem(feature->GetName(), index, state);
}

void qmCurveDrivenPatternList::RunPatternFind(int volumeMode, bool includeSuppressed, bool includeUnsuppressed,
                                              double tolerancePercent, double referenceVolume) {
  ReportStatus(0, -1);
  if (PumpMessagesAndCheckCancel() == 1) return;
  if (!HasWorkDocument()) return;
  WalkMatches(includeSuppressed, includeUnsuppressed, [&](modFeature* match) {
    // The rows count the patterns kept.
    return VolumeAdmits(match, volumeMode, tolerancePercent, referenceVolume) && AddFoundRow(match);
  });
  // The closing status is withheld after a cancelled walk.
  if (!g_nRVNCancelled) ReportStatus(7, -1);
}

void qmCurveDrivenPatternList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  if (PumpMessagesAndCheckCancel() == 1 || !findDialog) return;
  SetUpFindModels(findDialog->m_nDirection2 != 0);
  RunPatternFind(0, includeSuppressed, includeUnsuppressed, 0.0, 0.0);
}

void qmCurveDrivenPatternList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                                   IFeature* reference, double tolerancePercent,
                                                   double referenceVolume) {
  if (PumpMessagesAndCheckCancel() == 1 || !findDialog) return;
  std::unique_ptr<modCurveDrivenPattern> ref = ReadPicked(reference);
  const Reader* r = PatternReader(ref.get());
  if (!r) return;
  // The reference decides only whether two directions are looked for; the other criteria still
  // come from the dialog.
  SetUpFindModels(r->twoDirections.value);
  RunPatternFind(volumeMode, includeSuppressed, includeUnsuppressed, tolerancePercent, referenceVolume);
}

// ---- the replace -------------------------------------------------------------------------------

bool qmCurveDrivenPatternList::EditReplaceValues(int, qmFeatureList*) {
  if (!replaceDialog) return false;
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  TakeReplaceDialogValues(0);
  TakeReplaceDialogValues(1);
  return true;
}

void qmCurveDrivenPatternList::TakeReplaceDialogValues(int index) {
  Reader* m = PatternReader(ReplaceModel(index));
  if (!m || !replaceDialog) return;
  cvUIModifyCurveDrivenPattern& d = *replaceDialog;
  // Starting from excluded, whatever is not assigned below stays as it is in the pattern.
  ClearModel(m, modParamOpExcluded);
  m->count1 = d.m_count1.GetLongParam();
  m->equalSpacing1 = Flag(d.m_nSpacing1Index, modParamOpExcluded);
  // A spacing is written only where the replacement makes it apply.
  if (d.m_nSpacing1Index == 1) m->spacing1 = d.m_spacing1.GetDoubleParam();
  m->longA = Setting(d.m_nValue1Index, modParamOpExcluded);
  m->longB = Setting(d.m_nValue2Index, modParamOpExcluded);
  // With several patterns selected the second direction is taken even if the dialog shows none,
  // since some of them may have one.
  if (d.m_bSeveralSelected || d.m_bDirection2) {
    m->count2 = d.m_count2.GetLongParam();
    m->equalSpacing2 = Flag(d.m_nSpacing2Index, modParamOpExcluded);
    if (d.m_nSpacing2Index == 1) m->spacing2 = d.m_spacing2.GetDoubleParam();
    m->seedOnly = Flag(d.m_nDirection2YesNoIndex, modParamOpExcluded);
  }
  m->valueA = Flag(d.m_nYesNoIndex, modParamOpExcluded);
  // Which patterns the model is for; never written.
  m->twoDirections = modParam<bool>(index != 0, modParamOpExcluded);
}

int qmCurveDrivenPatternList::NeedsReplace(modFeature* pattern, modFeature* replaceModel) {
  const Reader* p = PatternReader(pattern);
  const Reader* r = PatternReader(replaceModel);
  if (!p || !r) return 0;
  if (Differs(r->valueA, p->valueA) || Differs(r->count1, p->count1) || Differs(r->equalSpacing1, p->equalSpacing1) ||
      Differs(r->spacing1, p->spacing1) || Differs(r->longA, p->longA) || Differs(r->longB, p->longB))
    return 1;
  // Second-direction values count only if both the pattern and the model are for two directions,
  // so such a value alone never causes a pattern of one direction to be written.
  if (!p->twoDirections.value || !r->twoDirections.value) return 0;
  return Differs(r->count2, p->count2) || Differs(r->equalSpacing2, p->equalSpacing2) ||
                 Differs(r->spacing2, p->spacing2) || Differs(r->seedOnly, p->seedOnly)
             ? 1
             : 0;
}

void qmCurveDrivenPatternList::RemapSkippedInstances(Reader* r, const Reader* p) {
  if (!r || !p) return;
  // An excluded count holds a placeholder, so the pattern's own count stands in. For a 4 by 3
  // pattern whose replacement writes only a second count of 5, rows is 4, columns is 5 and own is
  // 3.
  const long rows = r->count1.op != modParamOpExcluded ? r->count1.value : p->count1.value;
  const long columns = r->count2.op != modParamOpExcluded ? r->count2.value : p->count2.value;
  // A pattern of one column (no second count) keeps the instances within its new first count.
  const long own = p->count2.value > 0 ? p->count2.value : 1;
  r->skipped.items = modParam<QMFpArray<long>>(
      qmReindexSkippedInstances(p->skipped.items.value, own, rows, columns > 0 ? columns : 1), modParamOpEqual);
}

void qmCurveDrivenPatternList::RunPatternReplace(bool onSelected) {
  RunReplaceOver(onSelected, [&](modFeature* pattern, int line) {
    const Reader* p = PatternReader(pattern);
    if (!p) return;
    modFeature* model = p->twoDirections.value ? m_replaceModel2 : ownReplaceModel;
    // This test must precede the remapping, which marks the skipped instances as written even when
    // nothing else changes.
    if (!NeedsReplace(pattern, model)) return;
    // The model is shared by all patterns of its kind, so its skipped instances are recomputed for
    // each one; otherwise it would carry those of the pattern before.
    RemapSkippedInstances(PatternReader(model), p);
    if (ApplyReplace(model, pattern)) {
      AddResultRow(pattern, line, 1);
      ReportStatus(6, -1);
    }
  });
}

void qmCurveDrivenPatternList::ReplaceInSelected() { RunPatternReplace(true); }

void qmCurveDrivenPatternList::ReplaceInFound() { RunPatternReplace(false); }
