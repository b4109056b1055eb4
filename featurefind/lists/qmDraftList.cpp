/*
 * Finds drafts by type and angle and replaces the angle alone. The criteria pass through the find
 * dialog's fields whether they are typed or picked from a draft, and a replacement is laid over a
 * copy of the draft's values.
 */
#include "featurefind/lists/qmDraftList.h"

namespace {

void RvnClearDraft(modCvDraft* d) {
  if (!d) return;
  d->draftType = modParam<int>(0, modParamOpNone);
  d->stepKind = modParam<short>(3, modParamOpNone);
  d->reversed = modParam<bool>(false, modParamOpNone);
  // The criterion stands on the left of the operator, so this asks for 0 <= angle; an angle of 0
  // passes.
  d->angle = modParam<double>(0.0, modParamOpLessEqual);
  d->propagation = modParam<short>(0, modParamOpNone);
  d->partingFlag = modParam<bool>(false, modParamOpNone);
}

}  // namespace

qmDraftList::qmDraftList() : qmSingleKindList("Draft") {
  RvnClearDraft(FindReader());
  RvnClearDraft(ReplaceReader());
}

int qmDraftList::TypeOfIndex(int index) {
  switch (index) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    // The two mappings undo each other for the listed types: entry 2 gives type 1, which gives
    // entry 2 again. -1 tells TakeFindDialog to compare no type.
    default: return -1;
  }
}

int qmDraftList::IndexOfType(int type) {
  switch (type) {
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    default: return 0;
  }
}

void qmDraftList::ResetFindValues() {
  RvnClearDraft(FindReader());
  RenewFindDialog();
}

void qmDraftList::TakeFindDialog() {
  modCvDraft* m = FindReader();
  const int type = TypeOfIndex(findDialog->m_nTypeIndex);
  // The step kind and propagation are not touched here and stay uncompared, as the clear left
  // them.
  m->draftType = type < 0 ? modParam<int>(-1, modParamOpNone) : modParam<int>(type, modParamOpEqual);
  m->angle = modParam<double>(findDialog->m_dAngle, RvnCompareOperator(findDialog->m_nAngleState));
  m->reversed = modParam<bool>(false, modParamOpNone);
  m->partingFlag = modParam<bool>(false, modParamOpNone);
}

bool qmDraftList::EditFindValues() {
  if (!RunModal(*findDialog)) return false;
  TakeFindDialog();
  return true;
}

bool qmDraftList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modDraft> picked = ReadPicked(feature);
  const modCvDraft* draft = RvnReaderOf<modDraft, modCvDraft>(picked.get());
  if (!draft) return false;
  findDialog->m_dAngle = draft->angle.value;
  findDialog->m_nAngleState = 3;
  // A picked draft of an unlisted type, such as 2, gets entry 0, so only its angle is searched
  // for.
  findDialog->m_nTypeIndex = IndexOfType(draft->draftType.value);
  TakeFindDialog();
  return true;
}

bool qmDraftList::EditReplaceValues(int, qmFeatureList*) {
  // The dialog shows the first draft's type as stored, in a box it does not let change.
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  ReplaceReader()->angle = modParam<double>(replaceDialog->m_dAngle,
                                            replaceDialog->m_bHasAngle ? modParamOpEqual : modParamOpExcluded);
  return true;
}

modFeature* qmDraftList::PrepareReplaceModel(modFeature* feature) {
  modFeature* work = CreateModel(nullptr, nullptr, CString());
  // Copy first, then the angle: in the other order the draft's own angle would replace the new
  // one.
  work->CopyValues(feature);
  if (modCvDraft* draft = RvnReaderOf<modDraft, modCvDraft>(work)) draft->angle = ReplaceReader()->angle;
  return work;
}
