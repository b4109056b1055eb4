/*
 * Turns dialog fields into find criteria and replacement values for circular patterns. The find
 * model goes from ResetFindModel's defaults to whatever TakeFindDialog reads, whether the fields
 * were typed or taken from a picked pattern. The replace model starts with its parameters
 * excluded, and EditReplaceValues opens up only four of them, so the constructor's setup decides
 * what a replace leaves alone.
 */
#include "featurefind/lists/qmCircularPatternList.h"

#include "platform/host/IPatternDefinitions.h"

namespace {

// The dialogs hold counts as doubles: the whole part of one (never rounded up).
long RvnCount(double value) { return long(value); }

}  // namespace

qmCircularPatternList::qmCircularPatternList() : qmSingleKindList("CirPattern") {
  ResetFindModel(FindReader());
  modCvCircularPattern* r = ReplaceReader();
  // Excluded differs from the find model's operator none: it marks a value that a replace must not
  // write, so each pattern keeps its own.
  const modParam<bool> keep(false, modParamOpExcluded);
  r->geometryPattern = r->equalSpacing = r->reverseDirection = r->varySketch = keep;
  r->axisType = modParam<long>(0, modParamOpExcluded);
  r->angle = modParam<double>(0.0, modParamOpExcluded);
  r->totalInstances = modParam<long>(0, modParamOpExcluded);
  r->seeds.kind = r->seeds.count = r->seeds.featureCount = r->seeds.faceCount = r->seeds.bodyCount =
      modParam<long>(0, modParamOpExcluded);
  // Only the operators of the two lists are set, since their contents do not matter while they are
  // excluded.
  r->seeds.features.op = r->skipped.items.op = modParamOpExcluded;
}

void qmCircularPatternList::ResetFindModel(modCvCircularPattern* m) {
  if (!m) return;
  // The seed features are let go through their own release call, while the skipped list below is
  // simply replaced by an empty one.
  m->seeds.ReleaseFeatures();
  m->seeds.features.op = modParamOpNone;
  m->skipped.items = modParam<QMFpArray<long>>(QMFpArray<long>(), modParamOpNone);
  const modParam<bool> off(false, modParamOpNone);
  m->equalSpacing = m->geometryPattern = m->reverseDirection = m->varySketch = off;
  m->axisType = modParam<long>(0, modParamOpNone);
  m->seeds.featureCount = m->seeds.kind = m->seeds.count = modParam<long>(0, modParamOpNone);
  // 0 < the pattern's value: an angle above 0, one instance or more.
  m->angle = modParam<double>(0.0, modParamOpLess);
  m->totalInstances = modParam<long>(0, modParamOpLess);
}

void qmCircularPatternList::ResetFindValues() {
  ResetFindModel(FindReader());
  // The model is reset even when there is no dialog to renew.
  if (findDialog) RenewFindDialog();
}

long qmCircularPatternList::SeedKindOfIndex(int index) {
  switch (index) {
    case 2: return modSeedFaces;
    case 3: return modSeedFeaturesAndFaces;
    case 4: return modSeedBodies;
    // Entries 0 and 1 both give features. For 0 the kind is never compared, because TakeFindDialog
    // pairs it with operator none.
    default: return modSeedFeatures;
  }
}

bool qmCircularPatternList::EditFindValues() {
  if (!findDialog || !RunModal(*findDialog)) return false;
  TakeFindDialog();
  return true;
}

// Uses the dialog without a null check, so callers must make sure it exists, as EditFindValues and
// TakeFindValuesFromFeature do.
void qmCircularPatternList::TakeFindDialog() {
  modCvCircularPattern* m = FindReader();
  const CFindCirPatternDlg* d = findDialog;
  m->seeds.featureCount = modParam<long>(0, modParamOpNone);
  m->angle = modParam<double>(d->m_dAngle, modParamOp(RvnCompareOperator(d->m_nAngleState)));
  // The count is cut to a whole number before it is compared: 4.9 in the dialog searches with 4.
  m->totalInstances = modParam<long>(RvnCount(d->m_dInstances), modParamOp(RvnCompareOperator(d->m_nInstancesState)));
  // The flags' entries: 0 any, 1 off, 2 on.
  m->equalSpacing = modParam<bool>(d->m_nOption1Index != 1, d->m_nOption1Index != 0 ? modParamOpEqual : modParamOpNone);
  m->geometryPattern =
      modParam<bool>(d->m_nOption2Index != 1, d->m_nOption2Index != 0 ? modParamOpEqual : modParamOpNone);
  m->seeds.kind = modParam<long>(SeedKindOfIndex(d->m_nKindIndex), d->m_nKindIndex == 0 ? modParamOpNone : modParamOpEqual);
  // The seed count has its own comparison, so it can limit the search even when the kind is any.
  m->seeds.count = modParam<long>(RvnCount(d->m_dSeedValue), modParamOp(RvnCompareOperator(d->m_nSeedState)));
}

bool qmCircularPatternList::TakeFindValuesFromFeature(IFeature* feature) {
  if (!findDialog) return false;
  std::unique_ptr<modCircularPattern> picked = ReadPicked(feature);
  const modCvCircularPattern* p = RvnReaderOf<modCircularPattern, modCvCircularPattern>(picked.get());
  if (!p) return false;
  CFindCirPatternDlg* d = findDialog;
  // Bodies win; features and faces together count as both.
  const long bodies = p->seeds.bodyCount.value, faces = p->seeds.faceCount.value,
             features = p->seeds.featureCount.value;
  // A pattern with 2 seed faces and 3 seed features gives count 5 and entry 3. With 1 seed body as
  // well it gives count 1 and entry 4, and the faces and features are not counted.
  long count = 0;
  int index = 0;
  if (bodies >= 1) {
    count = bodies;
    index = 4;
  } else if (faces >= 1 && features >= 1) {
    count = faces + features;
    index = 3;
  } else if (faces >= 1) {
    count = faces;
    index = 2;
  } else if (features >= 1) {
    count = features;
    index = 1;
  }
  if (index != 0) {
    d->m_dSeedValue = double(count);
    d->m_nSeedState = 3;
    d->m_nKindIndex = index;
  }
  d->m_dAngle = p->angle.value;
  d->m_nAngleState = 3;
  d->m_dInstances = double(p->totalInstances.value);
  d->m_nInstancesState = 3;
  // A picked pattern sets entry 1 or 2, never 0, so both flags are always compared after a pick.
  d->m_nOption1Index = p->equalSpacing.value ? 2 : 1;
  d->m_nOption2Index = p->geometryPattern.value ? 2 : 1;
  TakeFindDialog();
  return true;
}

bool qmCircularPatternList::EditReplaceValues(int, qmFeatureList*) {
  if (!replaceDialog) return false;
  if (modFeature* first = FirstSelected()) {
    // The first pattern's values, whether one or several are selected; with several the dialog
    // shows the angle and the instance count empty.
    replaceDialog->LoadFeature(first, false);
    replaceDialog->m_bSeveralSelected = SeveralSelected();
  }
  if (!RunModal(*replaceDialog)) return false;
  // Fields not assigned below keep the excluded operator from the constructor, which is why axis
  // type, direction, seeds and skipped instances are not written.
  modCvCircularPattern* r = ReplaceReader();
  const CRepCirPatternDlg* d = replaceDialog;
  r->totalInstances =
      modParam<long>(RvnCount(d->m_dInstances), d->m_bInstancesBlank ? modParamOpExcluded : modParamOpEqual);
  // The angle and the equal spacing share one operator. A blank angle therefore leaves each
  // pattern's spacing alone too, whatever the option shows.
  const modParamOp angleOp = d->m_bAngleBlank ? modParamOpExcluded : modParamOpEqual;
  r->angle = modParam<double>(d->m_dAngle, angleOp);
  r->equalSpacing = modParam<bool>(d->m_nOption1 != 0, angleOp);
  // Has no blank state, so confirming the dialog always sets this flag for writing, even if only
  // the angle was meant to change.
  r->geometryPattern = modParam<bool>(d->m_nOption2 != 0, modParamOpEqual);
  return true;
}
