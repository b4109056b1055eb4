/*
 * Finds domes by a height criterion, taken from the dialog or from a picked dome, and replaces by
 * laying the stored replacement height over a copy of each dome's own values.
 */
#include "featurefind/lists/qmDomeList.h"

namespace {

void RvnClearDome(modCvDome* d) {
  if (!d) return;
  d->flag1 = modParam<bool>(false, modParamOpNone);
  d->flag2 = modParam<bool>(false, modParamOpNone);
  d->distance = modParam<double>(0.0, modParamOpNone);
}

}  // namespace

qmDomeList::qmDomeList() : qmSingleKindList("Dome") { RvnClearDome(FindReader()); }

void qmDomeList::ResetFindValues() {
  RvnClearDome(FindReader());
  RenewFindDialog();
}

bool qmDomeList::EditFindValues() {
  if (!RunModal(*findDialog)) return false;
  modCvDome* m = FindReader();
  // Clearing first keeps the flags out of the comparison, so the height set next is the only
  // criterion.
  RvnClearDome(m);
  m->distance = modParam<double>(findDialog->m_dHeight, RvnCompareOperator(findDialog->m_nHeightState));
  return true;
}

bool qmDomeList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modDome> picked = ReadPicked(feature);
  const modCvDome* dome = RvnReaderOf<modDome, modCvDome>(picked.get());
  // A feature that is no dome leaves both dialog and model untouched.
  if (!dome) return false;
  findDialog->m_dHeight = dome->distance.value;
  findDialog->m_nHeightState = 3;
  modCvDome* m = FindReader();
  RvnClearDome(m);
  m->distance = modParam<double>(dome->distance.value, modParamOpEqual);
  return true;
}

bool qmDomeList::EditReplaceValues(int, qmFeatureList*) {
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  // Without a height in the dialog the value is excluded, so each dome keeps its own.
  ReplaceReader()->distance = modParam<double>(
      replaceDialog->m_dHeight, replaceDialog->m_bHasHeight ? modParamOpEqual : modParamOpExcluded);
  return true;
}

modFeature* qmDomeList::PrepareReplaceModel(modFeature* feature) {
  modFeature* work = CreateModel(nullptr, nullptr, CString());
  // The copy must come before the height is set, or it would overwrite the replacement.
  work->CopyValues(feature);
  if (modCvDome* height = RvnReaderOf<modDome, modCvDome>(work)) height->distance = ReplaceReader()->distance;
  return work;
}
