#include "featurefind/lists/qmLoftList.h"

#include <memory>

#include "featurefind/lists/qmListModels.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featurefind/lists/qmThinWallAdaptation.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvLoft.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/CCvModelDoc.h"

namespace loft_list {

constexpr int kAny = modParamOpNone;
constexpr int kEqual = modParamOpEqual;
constexpr int kKeep = modParamOpExcluded;

// A model reset: only solid lofts, nothing else compared (the boss answer never decides: the
// lists walk their own type name).
void ResetLoft(modCvLoft* l, bool boss) {
  if (!l) return;
  l->boss = modParam<bool>(boss, kAny);
  l->thin = modParam<bool>(false, kEqual);
  for (modParam<bool>* flag : {&l->valueC, &l->featureFlag, &l->valueA, &l->closing, &l->valueD, &l->endFlag1,
                               &l->endFlag2, &l->extraFlag1, &l->extraFlag2, &l->angleFlag1, &l->angleFlag2,
                               &l->wall.reversed})
    *flag = modParam<bool>(false, kAny);
  for (modParam<short>* value : {&l->endType1, &l->endType2, &l->sectionCount, &l->indexedCount, &l->wall.type})
    *value = modParam<short>(0, kAny);
  for (modParam<double>* value : {&l->endValue1, &l->endValue2, &l->angle1, &l->angle2, &l->wall.first, &l->wall.second})
    *value = modParam<double>(0.0, kAny);
  l->valueK = modParam<long>(0, kAny);
}

// An end's criterion: 0 any, 1 to 5 the constraints 0 to 4, another entry constraint 0.
modParam<short> EndCriterion(int index) {
  if (index == 0) return modParam<short>(0, kAny);
  return modParam<short>(short(index >= 1 && index <= 5 ? index - 1 : 0), kEqual);
}

// An end's new constraint: 0 keep, 1 constraint 0, 2 constraint 1, another entry constraint 0.
modParam<short> EndValue(int index) {
  if (index == 0) return modParam<short>(0, kKeep);
  return modParam<short>(short(index == 2 ? 1 : 0), kEqual);
}

// A yes/no box: entry 0 `none` (not compared, or kept), 1 yes, another entry no.
modParam<bool> FlagOf(int index, int none) {
  return index == 0 ? modParam<bool>(false, none) : modParam<bool>(index == 1, kEqual);
}

// A host constraint as a find box's entry: 0 to 4 give 1 to 5, another value 0.
int EndEntry(short type) { return type >= 0 && type <= 4 ? type + 1 : 0; }

}  // namespace loft_list

qmLoftList::qmLoftList(bool boss, const char* hostType) : m_bBoss(boss), m_hostType(hostType) {
  findDialog = new cvUIFindLoft;
  replaceDialog = new cvUIModifyLoft;
  findDialog->m_bBoss = replaceDialog->m_bBoss = boss;
  m_find = NewModel(nullptr, nullptr);
  m_replace = NewModel(nullptr, nullptr);
  findModel = m_find;
  replaceModel = m_replace;
  loft_list::ResetLoft(FindReader(), boss);
  loft_list::ResetLoft(ReplaceReader(), boss);
  // The scope is no value of the replace dialog: each loft keeps its own.
  ReplaceReader()->valueD.op = loft_list::kKeep;
}

qmLoftList::~qmLoftList() {
  delete m_find;
  delete m_replace;
  m_find = m_replace = nullptr;
  findModel = replaceModel = nullptr;
  delete findDialog;
  delete replaceDialog;
  findDialog = nullptr;
  replaceDialog = nullptr;
}

modFeature* qmLoftList::NewModel(IFeature* feature, IModelDoc* document) const {
  if (m_bBoss) return RvnNewModel<modLoft, modCvLoft>(feature, document);
  return RvnNewModel<modCutLoft, modCvLoft>(feature, document);
}

modFeature* qmLoftList::CreateModel(IFeature* feature, IModelDoc* document, const CString&) {
  return NewModel(feature, document);
}

modCvLoft* qmLoftList::FindReader() const { return qmListReader<modCvLoft>(m_find); }

modCvLoft* qmLoftList::ReplaceReader() const { return qmListReader<modCvLoft>(m_replace); }

void qmLoftList::AddResultRow(modFeature* feature, int index, int state) {
  if (feature) InsertResultItem(feature->GetName(), index, state);
}

void qmLoftList::TakeFindDialog() {
  using namespace loft_list;
  cvUIFindLoft& d = *findDialog;
  findModel = m_find;
  modCvLoft* m = FindReader();
  m->boss = modParam<bool>(d.m_bBoss, kAny);
  const bool thin = d.m_nThin == 1;
  m->thin = modParam<bool>(thin, kEqual);
  m->wall.first = thin ? d.m_thickness.GetDoubleParam() : d.m_thickness.GetUnsetParam();
  m->wall.second = modParam<double>(0.0, kAny);
  m->endType1 = EndCriterion(d.m_nStartIndex);
  m->endType2 = EndCriterion(d.m_nEndIndex);
  // A constraint without a length (entry 1) compares none.
  m->endValue1 = d.m_nStartIndex != 1 ? d.m_startLength.GetDoubleParam() : modParam<double>(0.0, kAny);
  m->endValue2 = d.m_nEndIndex != 1 ? d.m_endLength.GetDoubleParam() : modParam<double>(0.0, kAny);
  m->wall.reversed = modParam<bool>(false, kAny);
  switch (d.m_nThinTypeIndex) {
    case 0: m->wall.type = modParam<short>(0, kAny); break;
    case 1:
      m->wall.type = modParam<short>(0, kEqual);
      if (d.m_nSideIndex == 1 || d.m_nSideIndex == 2) m->wall.reversed = modParam<bool>(d.m_nSideIndex == 2, kEqual);
      break;
    case 2: m->wall.type = modParam<short>(2, kEqual); break;
    case 3: m->wall.type = modParam<short>(3, kEqual); break;
    default: m->wall.type = modParam<short>(0, kEqual); break;
  }
  m->valueA = FlagOf(d.m_nOptionAIndex, kAny);
  m->closing = FlagOf(d.m_nOptionBIndex, kAny);
  m->valueC = FlagOf(d.m_nOptionCIndex, kAny);
}

bool qmLoftList::EditFindValues() {
  {
    qmrvnResourceScope scope;
    if (findDialog->DoModal() != IDOK) return false;
  }
  TakeFindDialog();
  return true;
}

bool qmLoftList::TakeFindValuesFromFeature(IFeature* feature) {
  if (!feature) return false;
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  std::unique_ptr<modFeature> picked(NewModel(feature, doc ? doc->GetModelDoc() : nullptr));
  const modCvLoft* l = qmListReader<modCvLoft>(picked.get());
  if (!l || !l->definition) return false;
  cvUIFindLoft& d = *findDialog;
  d.m_bBoss = l->boss.value;
  d.m_nThin = l->thin.value ? 1 : 0;
  // A two-sided wall is compared by its total: the pick's criterion is the total too.
  d.m_thickness.SetValue(l->thin.value ? l->wall.Total() : 0.0);
  if (l->thin.value) d.m_thickness.SetComparisonState(3);
  d.m_nStartIndex = loft_list::EndEntry(l->endType1.value);
  d.m_nEndIndex = loft_list::EndEntry(l->endType2.value);
  if (d.m_nStartIndex != 1) {
    d.m_startLength.SetValue(l->endValue1.value);
    d.m_startLength.SetComparisonState(3);
  }
  if (d.m_nEndIndex != 1) {
    d.m_endLength.SetValue(l->endValue2.value);
    d.m_endLength.SetComparisonState(3);
  }
  d.m_nSideIndex = 0;
  d.m_nThinTypeIndex = 0;
  if (l->thin.value) {
    const short type = l->wall.type.value;
    if (type == 0) {
      d.m_nThinTypeIndex = 1;
      d.m_nSideIndex = l->wall.reversed.value ? 2 : 1;
    } else if (type == 2 || type == 3) {
      d.m_nThinTypeIndex = type;
    }
  }
  d.m_nOptionAIndex = l->valueA.value ? 1 : 2;
  d.m_nOptionCIndex = l->valueC.value ? 1 : 2;
  d.m_nOptionBIndex = l->closing.value ? 1 : 2;
  TakeFindDialog();
  return true;
}

void qmLoftList::ResetFindValues() {
  loft_list::ResetLoft(FindReader(), m_bBoss);
  findModel = m_find;
  delete findDialog;
  findDialog = new cvUIFindLoft;
  findDialog->m_bBoss = m_bBoss;
}

bool qmLoftList::EditReplaceValues(int, qmFeatureList*) {
  using namespace loft_list;
  cvUIModifyLoft& d = *replaceDialog;
  d.m_bThinEnabled = findDialog->m_nThin == 1;
  if (selected.GetSize() == 1)
    d.LoadFeature(selected[0], false);
  else if (selected.GetSize() > 1)
    d.LoadFeature(selected[0], true);
  d.m_bStartWarning = d.m_bEndWarning = false;
  for (modFeature* f : found)
    if (const modCvLoft* l = qmListReader<modCvLoft>(f)) {
      d.m_bStartWarning = d.m_bStartWarning || l->endType1.value == 0;
      d.m_bEndWarning = d.m_bEndWarning || l->endType2.value == 0;
    }
  {
    qmrvnResourceScope scope;
    if (d.DoModal() != IDOK) return false;
  }
  replaceModel = m_replace;
  modCvLoft* r = ReplaceReader();
  r->boss = modParam<bool>(d.m_bBoss, kEqual);
  r->thin = modParam<bool>(d.m_bThinEnabled, kEqual);
  r->wall.first = d.m_bThinEnabled ? d.m_thickness.GetDoubleParam() : d.m_thickness.GetUnsetParam();
  r->endType1 = EndValue(d.m_nStartIndex);
  r->endType2 = EndValue(d.m_nEndIndex);
  auto length = [](int index, qmCvRVNNumberGroup& group) {
    return index == 0 || (index >= 2 && index <= 4) ? group.GetDoubleParam() : modParam<double>(0.0, kKeep);
  };
  r->endValue1 = length(d.m_nStartIndex, d.m_startLength);
  r->endValue2 = length(d.m_nEndIndex, d.m_endLength);
  r->endFlag1 = r->endFlag2 = modParam<bool>(false, kKeep);
  if (d.m_nThinTypeIndex == 1 && d.m_nSideIndex >= 0 && d.m_nSideIndex <= 2)
    r->wall.reversed = d.m_nSideIndex == 0 ? modParam<bool>(false, kKeep) : modParam<bool>(d.m_nSideIndex == 2, kEqual);
  r->wall.type = d.m_nThinTypeIndex == 0 ? modParam<short>(0, kKeep)
                                          : modParam<short>(short(d.m_nThinTypeIndex == 2 || d.m_nThinTypeIndex == 3
                                                                      ? d.m_nThinTypeIndex
                                                                      : 0),
                                                            kEqual);
  r->valueA = FlagOf(d.m_nOptionAIndex, kKeep);
  r->closing = FlagOf(d.m_nOptionBIndex, kKeep);
  r->valueC = FlagOf(d.m_nOptionCIndex, kKeep);
  return true;
}

void qmLoftList::RunLoftReplace(bool onSelected) {
  modCvLoft* r = ReplaceReader();
  if (!r) return;
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    const modCvLoft* f = qmListReader<modCvLoft>(feature);
    if (!f) return;
    // The wall fitted to this loft, and the dialog's values back for the next.
    const modThinWall saved = r->wall;
    qmAdaptThinWall(r->wall, f->wall);
    if (ApplyReplace(m_replace, feature)) {
      AddResultRow(feature, line, 1);
      ReportStatus(6, -1);
    }
    r->wall = saved;
  });
}
