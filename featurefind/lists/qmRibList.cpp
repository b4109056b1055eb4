/*
 * Finds ribs by thickness and draft and writes new values over them, with one find model and one
 * replace model from the base template. Accepted criteria and picked ribs both pass through the
 * find dialog into TakeFindDialog. EditReplaceValues fills the replace model once, and
 * PrepareReplaceModel then lays it over a copy of each rib's own values.
 */
#include "featurefind/lists/qmRibList.h"

#include "featurefind/qmrvnApp.h"
#include "featuremodel/HostQueries.h"
#include "platform/host/ISolidFeatureDefinitions.h"

namespace {

// value2 carries the thickness and value1 the draft angle, as TakeFindDialog fills them. Both
// start as "0 <= value", and nothing else is compared.
void RvnClearRib(modCvRib* r) {
  if (!r) return;
  r->value2 = modParam<double>(0.0, modParamOpLessEqual);
  r->value1 = modParam<double>(0.0, modParamOpLessEqual);
  for (modParam<bool>* flag : {&r->flag1, &r->flag2, &r->flag3, &r->flag4, &r->flag5})
    *flag = modParam<bool>(false, modParamOpNone);
  for (modParam<long>* code : {&r->choice1, &r->choice2, &r->side}) *code = modParam<long>(0, modParamOpNone);
}

// The draft flags a search never compares.
void RvnClearUnjudgedFlags(modCvRib* r) {
  // flag1 is left out because TakeFindDialog sets that one itself, just before calling here.
  for (modParam<bool>* flag : {&r->flag2, &r->flag3, &r->flag4, &r->flag5})
    *flag = modParam<bool>(false, modParamOpNone);
}

}  // namespace

qmRibList::qmRibList() : qmSingleKindList("Rib") {
  RvnClearRib(FindReader());
  RvnClearRib(ReplaceReader());
}

void qmRibList::ResetFindValues() {
  RvnClearRib(FindReader());
  RenewFindDialog();
}

void qmRibList::TakeFindDialog() {
  modCvRib* m = FindReader();
  const bool draft = findDialog->m_nDraft != 0;
  m->value2 = modParam<double>(findDialog->m_dThickness, RvnCompareOperator(findDialog->m_nThicknessState));
  // Without the draft box the typed angle has no effect on the search.
  m->value1 = modParam<double>(findDialog->m_dDraftAngle,
                               draft ? RvnCompareOperator(findDialog->m_nDraftAngleState) : modParamOpNone);
  // An unchecked draft box means any rib, with or without draft.
  m->flag1 = modParam<bool>(draft, draft ? modParamOpEqual : modParamOpNone);
  RvnClearUnjudgedFlags(m);
}

bool qmRibList::EditFindValues() {
  if (!RunModal(*findDialog)) return false;
  TakeFindDialog();
  return true;
}

bool qmRibList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modRib> picked = ReadPicked(feature);
  const modCvRib* rib = RvnReaderOf<modRib, modCvRib>(picked.get());
  // A rib answers with its second definition interface too.
  if (!rib || !qmhost::Query<IRibFeatureData2>(rib->definition)) return false;
  findDialog->m_dThickness = rib->value2.value;
  findDialog->m_nThicknessState = 3;
  findDialog->m_dDraftAngle = rib->value1.value;
  findDialog->m_nDraftAngleState = 3;
  // A picked rib without draft clears the box, so the search that follows accepts ribs with and
  // without draft.
  findDialog->m_nDraft = rib->flag1.value ? 1 : 0;
  TakeFindDialog();
  return true;
}

bool qmRibList::EditReplaceValues(int, qmFeatureList*) {
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  const cvUIRib& d = *replaceDialog;
  const bool change = d.m_nChange != 0;
  modCvRib* r = ReplaceReader();
  r->value2 = RvnReplaceValue(d.m_dThickness, d.m_bHasThickness);
  // The angle needs both a filled edit and the change box; an angle typed with the box off is not
  // written.
  r->value1 = RvnReplaceValue(d.m_dDraftAngle, d.m_bHasDraftAngle && change);
  r->flag1 = RvnReplaceValue(d.m_nDraft != 0, change);
  r->flag2 = RvnReplaceValue(d.m_nDraftOption != 0, change);
  return true;
}

modFeature* qmRibList::PrepareReplaceModel(modFeature* feature) {
  modFeature* work = CreateModel(nullptr, nullptr, CString());
  // The copy has to come first, or it would overwrite the new values. Below, each value moves
  // together with its operator, which carries the dialog's choice of whether to write it.
  work->CopyValues(feature);
  if (modCvRib* rib = RvnReaderOf<modRib, modCvRib>(work)) {
    const modCvRib* r = ReplaceReader();
    rib->value1 = r->value1;
    rib->flag2 = r->flag2;
    rib->flag1 = r->flag1;
    rib->value2 = r->value2;
  }
  return work;
}
