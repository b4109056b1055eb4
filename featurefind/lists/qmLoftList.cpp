/*
 * Carries loft values between the find and replace dialogs, the picked or found lofts and the two
 * models the list works with. Each dialog entry becomes a parameter, a value with a compare code:
 * kAny leaves a criterion out of the comparison, kKeep marks a value the replace leaves alone. A
 * picked loft goes from its reader into the find dialog and from there through TakeFindDialog into
 * the find model, so dialog and model hold the same criteria.
 */
#include "featurefind/lists/qmLoftList.h"

#include <memory>

#include "featurefind/lists/qmListModels.h"
#include "featuremodel/modCvLoft.h"
#include "featuremodel/modFeatureKinds.h"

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
modParam<short> LoftEndCriterion(int index) {
  if (index == 0) return modParam<short>(0, kAny);
  // Entry 3 gives constraint 2, for instance; EndEntry is the reverse and turns constraint 2 back
  // into entry 3.
  return modParam<short>(short(index >= 1 && index <= 5 ? index - 1 : 0), kEqual);
}

// An end's new constraint: 0 keep, 1 constraint 0, 2 constraint 1, another entry constraint 0.
modParam<short> EndValue(int index) {
  if (index == 0) return modParam<short>(0, kKeep);
  return modParam<short>(short(index == 2 ? 1 : 0), kEqual);
}

// A host constraint as a find box's entry: 0 to 4 give 1 to 5, another value 0.
int EndEntry(short type) { return type >= 0 && type <= 4 ? type + 1 : 0; }

}  // namespace loft_list

// The header declares this instantiation extern, so the base's members for lofts are generated
// here; without this line they would be missing at link time.
template class qmThinBossCutList<modLoft, modCutLoft, modCvLoft, cvUIFindLoft, cvUIModifyLoft>;

qmLoftList::qmLoftList(bool boss, const char* hostType) : qmThinBossCutList(boss, hostType, &loft_list::ResetLoft) {}

void qmLoftList::TakeFindDialog() {
  using namespace loft_list;
  cvUIFindLoft& d = *findDialog;
  // Has to come first, since it hands back the find model that the lines below fill.
  modCvLoft* m = TakeFindWall();
  m->boss = modParam<bool>(d.m_bBoss, kAny);
  m->endType1 = LoftEndCriterion(d.m_nStartIndex);
  m->endType2 = LoftEndCriterion(d.m_nEndIndex);
  // A constraint without a length (entry 1) compares none.
  m->endValue1 = d.m_nStartIndex != 1 ? d.m_startLength.GetDoubleParam() : modParam<double>(0.0, kAny);
  // Entry 0 leaves the constraint open but still takes the length edit, so a length can be a
  // criterion without a constraint.
  m->endValue2 = d.m_nEndIndex != 1 ? d.m_endLength.GetDoubleParam() : modParam<double>(0.0, kAny);
  m->valueA = qmYesNoParam(d.m_nOptionAIndex, kAny);
  m->closing = qmYesNoParam(d.m_nOptionBIndex, kAny);
  m->valueC = qmYesNoParam(d.m_nOptionCIndex, kAny);
}

bool qmLoftList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modFeature> picked = ReadPicked(feature);
  if (!picked) return false;
  const modCvLoft* l = qmListReader<modCvLoft>(picked.get());
  cvUIFindLoft& d = *findDialog;
  TakePickedWall(*l);
  d.m_nStartIndex = loft_list::EndEntry(l->endType1.value);
  d.m_nEndIndex = loft_list::EndEntry(l->endType2.value);
  // Constraint 0 shows as entry 1 and has no length to take. A constraint outside 0 to 4, say 7,
  // shows as entry 0, and its length is still taken.
  if (d.m_nStartIndex != 1) {
    d.m_startLength.SetValue(l->endValue1.value);
    d.m_startLength.SetComparisonState(3);
  }
  if (d.m_nEndIndex != 1) {
    d.m_endLength.SetValue(l->endValue2.value);
    d.m_endLength.SetComparisonState(3);
  }
  d.m_nOptionAIndex = l->valueA.value ? 1 : 2;
  d.m_nOptionCIndex = l->valueC.value ? 1 : 2;
  d.m_nOptionBIndex = l->closing.value ? 1 : 2;
  // Runs last because it reads the dialog entries set above.
  TakeFindDialog();
  return true;
}

bool qmLoftList::EditReplaceValues(int, qmFeatureList*) {
  using namespace loft_list;
  cvUIModifyLoft& d = *replaceDialog;
  LoadReplaceDialog();
  d.m_bStartWarning = d.m_bEndWarning = false;
  // One found loft with constraint 0 at an end is enough to raise that end's warning: start
  // constraints 2, 0 and 1 set m_bStartWarning.
  for (modFeature* f : found)
    if (const modCvLoft* l = qmListReader<modCvLoft>(f)) {
      d.m_bStartWarning = d.m_bStartWarning || l->endType1.value == 0;
      d.m_bEndWarning = d.m_bEndWarning || l->endType2.value == 0;
    }
  // A cancelled dialog returns before any of its entries are taken into the replace model.
  if (!RunModal(d)) return false;
  modCvLoft* r = TakeReplaceWall();
  r->endType1 = EndValue(d.m_nStartIndex);
  r->endType2 = EndValue(d.m_nEndIndex);
  // Entry 1 sets constraint 0, which has no length, so the loft's own value is kept. Entry 0 keeps
  // the constraint yet can still change the length.
  auto length = [](int index, qmCvRVNNumberGroup& group) {
    return index == 0 || (index >= 2 && index <= 4) ? group.GetDoubleParam() : modParam<double>(0.0, kKeep);
  };
  r->endValue1 = length(d.m_nStartIndex, d.m_startLength);
  r->endValue2 = length(d.m_nEndIndex, d.m_endLength);
  // No dialog entry is read for the end flags, so they are marked as kept.
  r->endFlag1 = r->endFlag2 = modParam<bool>(false, kKeep);
  r->valueA = qmYesNoParam(d.m_nOptionAIndex, kKeep);
  r->closing = qmYesNoParam(d.m_nOptionBIndex, kKeep);
  r->valueC = qmYesNoParam(d.m_nOptionCIndex, kKeep);
  return true;
}
