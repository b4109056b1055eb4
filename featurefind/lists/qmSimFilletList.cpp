/*
 * Moves values between the simple-fillet dialogs and the find and replace models, then writes a
 * replacement fillet by fillet. Find criteria reach the find model through TakeFindDialog, whether
 * the user typed them or a picked feature filled the dialog. EditReplaceValues fills the replace
 * model, and RunFilletReplace later lays it over a working copy of each fillet. That last step
 * also reads the find dialog's radius directly, so the find dialog must still hold the criterion
 * when a replace runs.
 */
#include "featurefind/lists/qmSimFilletList.h"

#include "featurefind/lists/qmListModels.h"
#include "featurefind/windows/ReportStatus.h"

namespace {

// A dialog's type selection (0 any, 1 constant radius, 2 face fillet, 3 full round) as a
// fillet type; -1 for any.
int RvnFilletTypeOf(int selection) { return selection == 1 ? 0 : selection == 2 || selection == 3 ? selection : -1; }

// A yes/no criterion compared only when `applies`.
modParam<bool> RvnOptionCriterion(int index, bool applies) {
  // The value is kept even when the operator is changed to "not compared"; only the operator
  // switches the criterion off.
  const modParam<bool> p = cvUIYesNoParam(index, cvUIParamDialog::kCriteria);
  return applies ? p : modParam<bool>(p.value, modParamOpNone);
}

// A yes/no replace value written only when `applies`.
modParam<bool> RvnOptionReplacement(int index, bool applies) {
  const modParam<bool> p = cvUIYesNoParam(index, cvUIParamDialog::kReplacement);
  return applies ? p : modParam<bool>(p.value, modParamOpExcluded);
}

}  // namespace

void qmSimFilletList::ResetFindCriteria(modCvFillet* f) {
  if (!f) return;
  f->filletType = modParam<int>(0, modParamOpNone);
  f->itemCount = modParam<int>(0, modParamOpNone);
  f->overflowType = modParam<int>(0, modParamOpNone);
  // The comparison reads from the criterion to the feature: 0 is less than or equal to the
  // fillet's radius, so a radius of 5 passes.
  f->radius = modParam<double>(0.0, modParamOpLessEqual);
  for (modParam<bool>* b : {&f->multipleRadius, &f->propagate, &f->keepFeatures, &f->roundCorners,
                            &f->curvatureContinuous, &f->constantWidth})
    *b = modParam<bool>(false, modParamOpNone);
  f->holdLineCount = modParam<long>(0, modParamOpNone);
}

// The base constructor has already made both models and dialogs, so the readers exist when the
// resets run.
qmSimFilletList::qmSimFilletList() : qmSingleKindList("Fillet") {
  ResetFindCriteria(FindReader());
  ResetFindCriteria(ReplaceReader());
}

// Model and dialog are reset together because RunFilletReplace takes its radius criterion from the
// dialog, not from the model.
void qmSimFilletList::ResetFindValues() {
  ResetFindCriteria(FindReader());
  RenewFindDialog();
}

bool qmSimFilletList::EditFindValues() {
  if (!RunModal(*findDialog)) return false;
  TakeFindDialog();
  return true;
}

void qmSimFilletList::TakeFindDialog() {
  modCvFillet* m = FindReader();
  const cvUISimpleFillet* d = findDialog;
  if (!m || !d) return;
  const int selection = d->m_nTypeSelection;
  const int type = RvnFilletTypeOf(selection);
  m->filletType = modParam<int>(type, type == -1 ? modParamOpNone : modParamOpEqual);
  // The radius keeps its comparison without a type: every fillet that has one is compared.
  m->radius = modParam<double>(d->m_dRadius, type == 3 ? modParamOpNone : RvnCompareOperator(d->m_nRadiusState));
  const bool typeZero = type == 0;
  // Entry 0 means any, so the entries are one above the fillet's value: entry 2 compares with
  // overflow type 1. Entry 0 leaves -1 as the value, which is harmless because its operator
  // compares nothing.
  m->overflowType = modParam<int>(d->m_nModeIndex - 1, d->m_nModeIndex != 0 && (selection == 0 || typeZero)
                                                           ? modParamOpEqual
                                                           : modParamOpNone);
  m->propagate = cvUIYesNoParam(d->m_nFlagIndex[0], cvUIParamDialog::kCriteria);
  m->keepFeatures = RvnOptionCriterion(d->m_nFlagIndex[1], typeZero);
  m->roundCorners = RvnOptionCriterion(d->m_nFlagIndex[2], typeZero);
  m->curvatureContinuous = RvnOptionCriterion(d->m_nFlagIndex[3], type == 2);
  m->constantWidth = RvnOptionCriterion(d->m_nFlagIndex[4], type == 2);
  // Only the value is set here; the operator stays as ResetFindCriteria left it, so the count is
  // not compared.
  m->itemCount.value = 0;
}

bool qmSimFilletList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modFillet> picked = ReadPicked(feature);
  const modCvFillet* f = RvnReaderOf<modFillet, modCvFillet>(picked.get());
  if (!f) return false;
  cvUISimpleFillet* d = findDialog;
  const int type = f->filletType.value;
  // The inverse of RvnFilletTypeOf: type 0 becomes selection 1, 2 and 3 stay as they are, and any
  // other type falls back to 0 (any).
  d->m_nTypeSelection = type == 0 ? 1 : type == 2 || type == 3 ? type : 0;
  d->m_dRadius = f->radius.value;
  d->m_nRadiusState = 3;
  const int mode = f->overflowType.value;
  d->m_nModeIndex = mode >= 0 && mode <= 2 ? mode + 1 : 0;
  const bool flags[5] = {f->propagate.value, f->keepFeatures.value, f->roundCorners.value,
                         f->curvatureContinuous.value, f->constantWidth.value};
  // Entry 1 is yes and 2 is no, so an option that is off in the picked fillet becomes a criterion
  // too, not "any".
  for (int k = 0; k < 5; ++k) d->m_nFlagIndex[k] = flags[k] ? 1 : 2;
  // Goes the same way as an OK in the dialog, so options that don't belong to the picked type are
  // dropped there.
  TakeFindDialog();
  return true;
}

bool qmSimFilletList::EditReplaceValues(int, qmFeatureList*) {
  // With nothing selected the dialog opens with the fields it already holds.
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFromFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  modCvFillet* m = ReplaceReader();
  const cvUISimpleFillet* d = replaceDialog;
  const int type = RvnFilletTypeOf(d->m_nTypeSelection);
  // Never written, but the value is still needed: RunFilletReplace reads it to decide which
  // options and radii apply.
  m->filletType = modParam<int>(type, modParamOpExcluded);
  m->radius = RvnReplaceValue(d->m_dRadius, d->m_bApplyRadius);
  // Unlike the find dialog, the entry is the value itself with no offset, and -1 means no change.
  m->overflowType = modParam<int>(
      d->m_nModeIndex, type == 2 || type == 3 ? modParamOpNone : d->m_nModeIndex == -1 ? modParamOpExcluded : modParamOpEqual);
  m->propagate = cvUIYesNoParam(d->m_nFlagIndex[0], cvUIParamDialog::kReplacement);
  m->keepFeatures = RvnOptionReplacement(d->m_nFlagIndex[1], type == 0);
  m->roundCorners = RvnOptionReplacement(d->m_nFlagIndex[2], type == 0);
  m->curvatureContinuous = RvnOptionReplacement(d->m_nFlagIndex[3], type == 2);
  m->constantWidth = RvnOptionReplacement(d->m_nFlagIndex[4], type == 2);
  return true;
}

void qmSimFilletList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  // A named local, so the mark lasts until the base search has returned.
  qmFreezeMarkScope mark;
  qmSingleKindList::FindAll(includeSuppressed, includeUnsuppressed);
}

void qmSimFilletList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                          IFeature* reference, double tolerancePercent, double referenceVolume) {
  qmFreezeMarkScope mark;
  qmSingleKindList::FindBySimilarVolume(includeSuppressed, includeUnsuppressed, volumeMode, reference,
                                        tolerancePercent, referenceVolume);
}

void qmSimFilletList::RunFilletReplace(bool onSelected) {
  const modCvFillet* r = ReplaceReader();
  // The criterion an item radius must meet: the find dialog's radius and comparison now.
  const modParam<double> criterion(findDialog->m_dRadius, RvnCompareOperator(findDialog->m_nRadiusState));
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    const modCvFillet* x = RvnReaderOf<modFillet, modCvFillet>(feature);
    // A fresh model for each fillet keeps its adjustments out of the shared replace model and out
    // of the listed feature.
    std::unique_ptr<modFeature> work(CreateModel(nullptr, nullptr, CString()));
    modCvFillet* t = RvnReaderOf<modFillet, modCvFillet>(work.get());
    if (!x || !t) return;
    work->CopyValues(feature);
    const int type = x->filletType.value, replaceType = r->filletType.value;
    // Type-specific values are taken over only when both the fillet and the replace model are of
    // that type; otherwise the fillet's own values remain.
    if (type == 0 && replaceType == 0) {
      t->overflowType = r->overflowType;
      t->keepFeatures = r->keepFeatures;
      t->roundCorners = r->roundCorners;
    }
    t->propagate = r->propagate;
    if (type == 2 && replaceType == 2) {
      t->curvatureContinuous = r->curvatureContinuous;
      t->constantWidth = r->constantWidth;
    }
    const bool perItem = t->itemCount.value > 0;
    bool touched = false;
    // A full round on either side leaves the radii alone.
    if (type != 3 && replaceType != 3) {
      if (!perItem) {
        t->radius = r->radius;
      } else {
        QMFpArray<double>& radii = t->itemRadii.value;
        for (int j = 0; j < t->itemCount.value; ++j) {
          // The count can exceed the stored radii; a missing one is compared as -1 and never
          // written.
          const double own = j < radii.GetSize() ? radii[j] : -1.0;
          // With the criterion "equal to 5", a new radius of 6 and item radii 5, 8, 5, the result
          // is 6, 8, 6.
          if (modParam<double>::Compare(criterion, modParam<double>(own)) == 1) {
            // An empty radius edit keeps the item radii as it keeps a single radius.
            if (j < radii.GetSize() && r->radius.op != modParamOpExcluded) radii[j] = r->radius.value;
            touched = true;
          }
          // Must follow the write above, so that the single radius matches the first item's new
          // value.
          if (j == 0) t->radius = modParam<double>(radii.GetSize() > 0 ? radii[0] : -1.0, modParamOpEqual);
        }
      }
    }
    // A fillet whose items all missed the criterion is written with the other values, but its
    // line is not refreshed and it is not counted.
    if (ApplyReplace(work.get(), feature) && (!perItem || touched)) {
      AddResultRow(feature, line, 1);
      ReportStatus(6, -1);
    }
  });
}
