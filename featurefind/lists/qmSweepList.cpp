#include "featurefind/lists/qmSweepList.h"

#include <memory>

#include "featurefind/lists/qmListModels.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featurefind/lists/qmThinWallAdaptation.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/CCvModelDoc.h"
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
constexpr short kReplaceWallTypes[] = {0, 2, 3};

// A host value as a find box's entry: the value's position after "any", 0 for another value.
template <size_t N>
int RvnEntryOf(long value, const short (&values)[N]) {
  for (size_t k = 0; k < N; ++k)
    if (values[k] == value) return int(k) + 1;
  return 0;
}

}  // namespace sweep_list

qmSweepList::qmSweepList(bool boss, const char* hostType) : m_bBoss(boss), m_hostType(hostType) {
  findDialog = new cvUIFindSweep;
  replaceDialog = new cvUIModifySweep;
  findDialog->m_bBoss = replaceDialog->m_bBoss = boss;
  m_find = NewModel(nullptr, nullptr);
  m_replace = NewModel(nullptr, nullptr);
  findModel = m_find;
  replaceModel = m_replace;
  sweep_list::RvnResetSweep(FindReader(), boss);
  sweep_list::RvnResetSweep(ReplaceReader(), boss);
  // The scope is no value of the replace dialog: each sweep keeps its own.
  ReplaceReader()->valueD.op = sweep_list::kKeep;
}

qmSweepList::~qmSweepList() {
  delete m_find;
  delete m_replace;
  m_find = m_replace = nullptr;
  findModel = replaceModel = nullptr;
  delete findDialog;
  delete replaceDialog;
  findDialog = nullptr;
  replaceDialog = nullptr;
}

modFeature* qmSweepList::NewModel(IFeature* feature, IModelDoc* document) const {
  if (m_bBoss) return RvnNewModel<modSweep, modCvSweep>(feature, document);
  return RvnNewModel<modCutSweep, modCvSweep>(feature, document);
}

modFeature* qmSweepList::CreateModel(IFeature* feature, IModelDoc* document, const CString&) {
  return NewModel(feature, document);
}

modCvSweep* qmSweepList::FindReader() const { return qmListReader<modCvSweep>(m_find); }

modCvSweep* qmSweepList::ReplaceReader() const { return qmListReader<modCvSweep>(m_replace); }

void qmSweepList::AddResultRow(modFeature* feature, int index, int state) {
  if (feature) InsertResultItem(feature->GetName(), index, state);
}

void qmSweepList::TakeFindDialog() {
  const cvUIFindSweep& d = *findDialog;
  findModel = m_find;
  modCvSweep* m = FindReader();
  m->boss = modParam<bool>(d.m_bBoss, sweep_list::kEqual);
  const bool thin = d.m_nThin == 1;
  m->thin = modParam<bool>(thin, sweep_list::kEqual);
  m->wall.first = thin ? findDialog->m_thickness.GetDoubleParam() : findDialog->m_thickness.GetUnsetParam();
  m->wall.second = modParam<double>(0.0, sweep_list::kAny);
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
  // The wall type; the side counts only for one-sided walls.
  m->wall.reversed = modParam<bool>(false, sweep_list::kAny);
  switch (d.m_nThinTypeIndex) {
    case 0: m->wall.type = modParam<short>(0, sweep_list::kAny); break;
    case 1:
      m->wall.type = modParam<short>(0, sweep_list::kEqual);
      if (d.m_nSideIndex == 1 || d.m_nSideIndex == 2) m->wall.reversed = modParam<bool>(d.m_nSideIndex == 2, sweep_list::kEqual);
      break;
    case 2: m->wall.type = modParam<short>(2, sweep_list::kEqual); break;
    case 3: m->wall.type = modParam<short>(3, sweep_list::kEqual); break;
    default: m->wall.type = modParam<short>(0, sweep_list::kEqual); break;
  }
  m->derivedB = modParam<bool>(true, d.m_nSmoothingIndex != 0 ? sweep_list::kEqual : sweep_list::kAny);
  m->derivedE = modParam<bool>(true, d.m_nPropagationIndex != 0 ? sweep_list::kEqual : sweep_list::kAny);
  if (d.m_nPropagationIndex == 0) m->selection = modParam<long>(0, sweep_list::kAny);
}

bool qmSweepList::EditFindValues() {
  {
    qmrvnResourceScope scope;
    if (findDialog->DoModal() != IDOK) return false;
  }
  TakeFindDialog();
  return true;
}

bool qmSweepList::TakeFindValuesFromFeature(IFeature* feature) {
  if (!feature) return false;
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  std::unique_ptr<modFeature> picked(NewModel(feature, doc ? doc->GetModelDoc() : nullptr));
  const modCvSweep* s = qmListReader<modCvSweep>(picked.get());
  if (!s || !s->definition) return false;
  cvUIFindSweep& d = *findDialog;
  d.m_bBoss = s->boss.value;
  d.m_nThin = s->thin.value ? 1 : 0;
  // A two-sided wall is compared by its total: the pick's criterion is the total too.
  d.m_thickness.SetValue(s->thin.value ? s->wall.Total() : 0.0);
  if (s->thin.value) d.m_thickness.SetComparisonState(3);
  d.m_nTwistIndex = sweep_list::RvnEntryOf(s->typeA.value, sweep_list::kFindTwists);
  if (s->typeA.value == 9) d.m_nTwistIndex = 0;
  d.m_nStartIndex = sweep_list::RvnEntryOf(s->endType1.value, sweep_list::kFindStarts);
  d.m_nEndIndex = sweep_list::RvnEntryOf(s->endType2.value, sweep_list::kFindEnds);
  d.m_nSideIndex = 0;
  d.m_nThinTypeIndex = 0;
  if (s->thin.value) {
    const short type = s->wall.type.value;
    if (type == 0) {
      d.m_nThinTypeIndex = 1;
      d.m_nSideIndex = s->wall.reversed.value ? 2 : 1;
    } else if (type == 2 || type == 3) {
      d.m_nThinTypeIndex = type;
    }
  }
  d.m_nTangencyIndex = s->valueA.value ? 1 : 2;
  d.m_nSmoothingIndex = s->valueB.value ? 1 : 2;
  d.m_nMergeIndex = s->valueC.value ? 1 : 2;
  // The propagation option is not compared.
  d.m_nPropagationIndex = 0;
  d.m_nGuidesIndex = s->entityCount.value < 1 ? 2 : 1;
  TakeFindDialog();
  return true;
}

void qmSweepList::ResetFindValues() {
  sweep_list::RvnResetSweep(FindReader(), m_bBoss);
  findModel = m_find;
  delete findDialog;
  findDialog = new cvUIFindSweep;
  findDialog->m_bBoss = m_bBoss;
}

bool qmSweepList::EditReplaceValues(int, qmFeatureList*) {
  cvUIModifySweep& d = *replaceDialog;
  d.m_bThinEnabled = findDialog->m_nThin == 1;
  if (selected.GetSize() == 1) {
    d.LoadFeature(selected[0], false);
  } else if (selected.GetSize() > 1) {
    d.LoadFeature(selected[0], true);
  }
  {
    qmrvnResourceScope scope;
    if (d.DoModal() != IDOK) return false;
  }
  replaceModel = m_replace;
  modCvSweep* r = ReplaceReader();
  r->boss = modParam<bool>(d.m_bBoss, sweep_list::kEqual);
  r->thin = modParam<bool>(d.m_bThinEnabled, sweep_list::kEqual);
  r->wall.first = d.m_bThinEnabled ? d.m_thickness.GetDoubleParam() : d.m_thickness.GetUnsetParam();
  r->typeA = sweep_list::RvnChoiceValue(d.m_nTwistIndex, sweep_list::kReplaceTwists);
  r->endType1 = sweep_list::RvnChoiceValue(d.m_nStartIndex, sweep_list::kReplaceTangencies);
  r->endType2 = sweep_list::RvnChoiceValue(d.m_nEndIndex, sweep_list::kReplaceTangencies);
  r->valueA = sweep_list::RvnFlagValue(d.m_nTangencyIndex);
  r->valueB = sweep_list::RvnFlagValue(d.m_nSmoothingIndex);
  r->valueE = sweep_list::RvnFlagValue(d.m_nPropagationIndex);
  r->valueC = sweep_list::RvnFlagValue(d.m_nMergeIndex);
  r->wall.type = sweep_list::RvnChoiceValue(d.m_nThinTypeIndex, sweep_list::kReplaceWallTypes);
  r->wall.reversed = modParam<bool>(false, sweep_list::kKeep);
  if (d.m_nThinTypeIndex == 1 && (d.m_nSideIndex == 1 || d.m_nSideIndex == 2))
    r->wall.reversed = modParam<bool>(d.m_nSideIndex == 2, sweep_list::kEqual);
  return true;
}

void qmSweepList::RunSweepReplace(bool onSelected) {
  modCvSweep* r = ReplaceReader();
  if (!r) return;
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    const modCvSweep* f = qmListReader<modCvSweep>(feature);
    if (!f) return;
    // The wall fitted to this sweep, and the dialog's values back for the next.
    const modThinWall saved = r->wall;
    if (r->thin.value) qmAdaptThinWall(r->wall, f->wall);
    if (ApplyReplace(m_replace, feature)) {
      AddResultRow(feature, line, 1);
      ReportStatus(6, -1);
    }
    r->wall = saved;
  });
}
