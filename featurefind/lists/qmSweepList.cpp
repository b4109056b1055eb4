#include "featurefind/lists/qmSweepList.h"

#include <memory>

#include "featurefind/lists/qmListModels.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISweepLoftDefinitions.h"

namespace sweep_list {

constexpr int kAny = modParamOpNone;
constexpr int kEqual = modParamOpEqual;
constexpr int kKeep = modParamOpExcluded;

// A model reset: only solid or only thin sweeps of the list's kind, nothing else compared. The
// path alignment, the scope and the merge of smooth faces, which no dialog sets, are not
// compared either.
void RvnResetSweep(modCvSweep* s, bool boss) {
  if (!s) return;
  s->typeA = modParam<short>(0, kAny);
  s->endType1 = modParam<short>(0, kAny);
  s->endType2 = modParam<short>(0, kAny);
  s->entityCount = modParam<short>(0, kAny);
  for (modParam<bool>* flag : {&s->valueA, &s->valueB, &s->valueC, &s->valueE, &s->wall.reversed})
    *flag = modParam<bool>(false, kAny);
  s->angle = modParam<double>(0.0, kAny);
  s->selection = modParam<long>(0, kAny);
  s->wall.type = modParam<short>(0, kAny);
  s->wall.first = modParam<double>(0.0, kAny);
  s->wall.second = modParam<double>(0.0, kAny);
  s->thin = modParam<bool>(false, kEqual);
  s->boss = modParam<bool>(boss, kEqual);
  s->derivedB = modParam<bool>(true, kAny);
  s->derivedE = modParam<bool>(true, kAny);
  s->referenceTypeC = modParam<long>(0, kAny);
  s->valueD = modParam<bool>(false, kAny);
  s->valueF = modParam<bool>(false, kAny);
}

// The criterion of a box whose entry 0 is "any" and entries 1.. the values; another entry asks
// for the value 0.
template <class T, size_t N>
modParam<T> RvnChoiceCriterion(int index, const T (&values)[N]) {
  if (index == 0) return modParam<T>(T(0), kAny);
  if (index >= 1 && size_t(index) <= N) return modParam<T>(values[index - 1], kEqual);
  return modParam<T>(T(0), kEqual);
}

// A yes/no criterion: 0 any, 1 yes, 2 no (another entry asks for no).
modParam<bool> RvnFlagCriterion(int index) {
  return index == 0 ? modParam<bool>(false, kAny) : modParam<bool>(index == 1, kEqual);
}

// A replace choice whose entry 0 keeps each sweep's own and entries 1.. write the values; another
// entry writes 0.
template <class T, size_t N>
modParam<T> RvnChoiceValue(int index, const T (&values)[N]) {
  if (index == 0) return modParam<T>(T(0), kKeep);
  if (index >= 1 && size_t(index) <= N) return modParam<T>(values[index - 1], kEqual);
  return modParam<T>(T(0), kEqual);
}

modParam<bool> RvnFlagValue(int index) {
  return index == 0 ? modParam<bool>(false, kKeep) : modParam<bool>(index == 1, kEqual);
}

constexpr short kFindTwists[] = {0, 1, 2, 3, 8, 9};
constexpr short kFindStarts[] = {0, 1, 2, 3};
constexpr short kFindEnds[] = {0, 1, 2};
constexpr short kReplaceTwists[] = {0, 1, 8, 9};
constexpr short kReplaceTangencies[] = {0, 1};

// A host value as a find box's entry: the value's position after "any", 0 for another value.
template <size_t N>
int RvnEntryOf(long value, const short (&values)[N]) {
  for (size_t k = 0; k < N; ++k)
    if (values[k] == value) return int(k) + 1;
  return 0;
}

}  // namespace sweep_list

template class qmThinBossCutList<modSweep, modCutSweep, modCvSweep, cvUIFindSweep, cvUIModifySweep>;

qmSweepList::qmSweepList(bool boss, const char* hostType)
    : qmThinBossCutList(boss, hostType, &sweep_list::RvnResetSweep) {}

void qmSweepList::TakeFindDialog() {
  const cvUIFindSweep& d = *findDialog;
  modCvSweep* m = TakeFindWall();
  m->boss = modParam<bool>(d.m_bBoss, sweep_list::kEqual);
  m->typeA = sweep_list::RvnChoiceCriterion(d.m_nTwistIndex, sweep_list::kFindTwists);
  m->endType1 = sweep_list::RvnChoiceCriterion(d.m_nStartIndex, sweep_list::kFindStarts);
  m->endType2 = sweep_list::RvnChoiceCriterion(d.m_nEndIndex, sweep_list::kFindEnds);
  m->valueA = sweep_list::RvnFlagCriterion(d.m_nTangencyIndex);
  m->valueB = sweep_list::RvnFlagCriterion(d.m_nSmoothingIndex);
  m->valueC = sweep_list::RvnFlagCriterion(d.m_nMergeIndex);
  m->valueE = sweep_list::RvnFlagCriterion(d.m_nPropagationIndex);
  // Guides: some (more than 0) or none.
  if (d.m_nGuidesIndex >= 0 && d.m_nGuidesIndex <= 2)
    m->entityCount = modParam<short>(0, d.m_nGuidesIndex == 0 ? sweep_list::kAny : d.m_nGuidesIndex == 1 ? modParamOpLess : sweep_list::kEqual);
  m->derivedB = modParam<bool>(true, d.m_nSmoothingIndex != 0 ? sweep_list::kEqual : sweep_list::kAny);
  m->derivedE = modParam<bool>(true, d.m_nPropagationIndex != 0 ? sweep_list::kEqual : sweep_list::kAny);
  if (d.m_nPropagationIndex == 0) m->selection = modParam<long>(0, sweep_list::kAny);
}

bool qmSweepList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modFeature> picked = ReadPicked(feature);
  if (!picked) return false;
  const modCvSweep* s = qmListReader<modCvSweep>(picked.get());
  cvUIFindSweep& d = *findDialog;
  TakePickedWall(*s);
  d.m_nTwistIndex = sweep_list::RvnEntryOf(s->typeA.value, sweep_list::kFindTwists);
  if (s->typeA.value == 9) d.m_nTwistIndex = 0;
  d.m_nStartIndex = sweep_list::RvnEntryOf(s->endType1.value, sweep_list::kFindStarts);
  d.m_nEndIndex = sweep_list::RvnEntryOf(s->endType2.value, sweep_list::kFindEnds);
  d.m_nTangencyIndex = s->valueA.value ? 1 : 2;
  d.m_nSmoothingIndex = s->valueB.value ? 1 : 2;
  d.m_nMergeIndex = s->valueC.value ? 1 : 2;
  // The propagation option is not compared.
  d.m_nPropagationIndex = 0;
  d.m_nGuidesIndex = s->entityCount.value < 1 ? 2 : 1;
  TakeFindDialog();
  return true;
}

bool qmSweepList::EditReplaceValues(int, qmFeatureList*) {
  cvUIModifySweep& d = *replaceDialog;
  LoadReplaceDialog();
  if (!RunModal(d)) return false;
  modCvSweep* r = TakeReplaceWall();
  r->typeA = sweep_list::RvnChoiceValue(d.m_nTwistIndex, sweep_list::kReplaceTwists);
  r->endType1 = sweep_list::RvnChoiceValue(d.m_nStartIndex, sweep_list::kReplaceTangencies);
  r->endType2 = sweep_list::RvnChoiceValue(d.m_nEndIndex, sweep_list::kReplaceTangencies);
  r->valueA = sweep_list::RvnFlagValue(d.m_nTangencyIndex);
  r->valueB = sweep_list::RvnFlagValue(d.m_nSmoothingIndex);
  r->valueE = sweep_list::RvnFlagValue(d.m_nPropagationIndex);
  r->valueC = sweep_list::RvnFlagValue(d.m_nMergeIndex);
  return true;
}
