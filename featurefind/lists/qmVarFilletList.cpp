/*
 * Moves variable fillet values between the dialogs, a picked feature and the find and replace
 * models, and rewrites matching radius entries. Both models hold one radius pair, the larger
 * radius first, set through SetEntry. A search uses the find model, but RunVarFilletReplace takes
 * its radius criteria from the find dialog and only the new values from the replace model. Dialog
 * and find model therefore have to be changed together.
 */
#include "featurefind/lists/qmVarFilletList.h"

#include <algorithm>

#include "featurefind/lists/qmListModels.h"
#include "featurefind/windows/ReportStatus.h"

namespace {

// A choice box's entry (0 any, 1 + the value) as a criterion.
modParam<int> RvnChoiceCriterion(int index) {
  // Entry 2 becomes value 1 with the equal operator; entry 0 becomes -1 with no operator.
  return modParam<int>(index - 1, index != 0 ? modParamOpEqual : modParamOpNone);
}

// The list holds owning pointers, so the old parameters are deleted before the list is emptied.
// The value must not refer to an element of the same list, since it is copied only after those are
// gone.
void RvnReplaceList(QMFpArray<modParam<double>*>& list, const modParam<double>& value) {
  for (modParam<double>* p : list) delete p;
  list.RemoveAll();
  list.Add(new modParam<double>(value));
}

}  // namespace

void qmVarFilletList::SetEntry(modCvVariableFillet* f, const modParam<double>& first, const modParam<double>& second) {
  RvnReplaceList(f->firstRadii, first);
  RvnReplaceList(f->secondRadii, second);
}

void qmVarFilletList::ResetModel(modCvVariableFillet* f) {
  if (!f) return;
  f->controlPointCount = modParam<long>(0, modParamOpNone);
  f->itemCount = modParam<int>(1, modParamOpNone);
  f->overflowType = modParam<int>(0, modParamOpNone);
  f->propagate = modParam<bool>(false, modParamOpNone);
  // The criterion stands on the left of the comparison: 0 less than the radius, which holds for
  // radii above 0.
  SetEntry(f, modParam<double>(0.0, modParamOpLess), modParam<double>(0.0, modParamOpLess));
  f->transitionType = modParam<int>(1, modParamOpNone);
}

qmVarFilletList::qmVarFilletList() : qmSingleKindList("VarFillet") {
  ResetModel(FindReader());
  ResetModel(ReplaceReader());
}

void qmVarFilletList::ResetFindValues() {
  ResetModel(FindReader());
  // The dialog is renewed along with the model because a later replace reads its radius criteria
  // from the dialog.
  RenewFindDialog();
}

bool qmVarFilletList::EditFindValues() {
  // When the dialog is not confirmed the find model keeps its former criteria.
  if (!RunModal(*findDialog)) return false;
  modCvVariableFillet* m = FindReader();
  const cvUIVariableFillet* d = findDialog;
  m->propagate = cvUIYesNoParam(d->m_nPropagateIndex, cvUIParamDialog::kCriteria);
  m->overflowType = RvnChoiceCriterion(d->m_nOverflowIndex);
  m->transitionType = RvnChoiceCriterion(d->m_nTransitionIndex);
  m->itemCount = modParam<int>(1, modParamOpNone);
  SetEntry(m, modParam<double>(d->m_dFirstRadius, RvnCompareOperator(d->m_nFirstState)),
           modParam<double>(d->m_dSecondRadius, RvnCompareOperator(d->m_nSecondState)));
  return true;
}

bool qmVarFilletList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modVariableFillet> picked = ReadPicked(feature);
  const modCvVariableFillet* f = RvnReaderOf<modVariableFillet, modCvVariableFillet>(picked.get());
  if (!f) return false;
  cvUIVariableFillet* d = findDialog;
  modCvVariableFillet* m = FindReader();
  // The range of the end radii over the entries that have both ends.
  const int n = std::min(f->firstRadii.GetSize(), f->secondRadii.GetSize());
  // Stays false until a complete entry is seen, so the starting zeros never count as radii.
  // Entries (3, 5) and (2, 4) give 5 and 2, which come from different entries.
  bool range = false;
  double largest = 0.0, smallest = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!f->firstRadii[i] || !f->secondRadii[i]) continue;
    for (double r : {f->firstRadii[i]->value, f->secondRadii[i]->value}) {
      largest = range ? std::max(largest, r) : r;
      smallest = range ? std::min(smallest, r) : r;
      range = true;
    }
  }
  if (range) {
    d->m_dFirstRadius = largest;
    d->m_dSecondRadius = smallest;
    // The replace derives its operators from these states, while the model gets the equal operator
    // directly further down, so the two have to agree.
    d->m_nFirstState = d->m_nSecondState = 3;
  }
  d->m_nPropagateIndex = f->propagate.value ? 1 : 2;
  m->propagate = modParam<bool>(f->propagate.value, modParamOpEqual);
  const int overflow = f->overflowType.value;
  // A value outside 0 to 2 leaves the dialog's entry as it was, and the criterion then follows
  // that entry.
  if (overflow >= 0 && overflow <= 2) d->m_nOverflowIndex = overflow + 1;
  m->overflowType = RvnChoiceCriterion(d->m_nOverflowIndex);
  const int transition = f->transitionType.value;
  // Values 0 and 1 map to entries 1 and 2; any other value selects entry 0, which sets no
  // criterion.
  d->m_nTransitionIndex = transition == 0 ? 1 : transition == 1 ? 2 : 0;
  m->transitionType = RvnChoiceCriterion(d->m_nTransitionIndex);
  m->itemCount = modParam<int>(1, modParamOpNone);
  if (range)
    SetEntry(m, modParam<double>(largest, modParamOpEqual), modParam<double>(smallest, modParamOpEqual));
  else
    SetEntry(m, modParam<double>(0.0, RvnCompareOperator(d->m_nFirstState)),
             modParam<double>(0.0, RvnCompareOperator(d->m_nSecondState)));
  return true;
}

bool qmVarFilletList::EditReplaceValues(int, qmFeatureList*) {
  // The dialog is loaded from the first selected feature before it opens; with nothing selected it
  // shows what it held before.
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFromFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  modCvVariableFillet* r = ReplaceReader();
  const cvUIVariableFillet* d = replaceDialog;
  r->itemCount = modParam<int>(1, modParamOpEqual);
  SetEntry(r, RvnReplaceValue(d->m_dFirstRadius, d->m_bHasFirst), RvnReplaceValue(d->m_dSecondRadius, d->m_bHasSecond));
  // Unlike the find dialog, the overflow index here is the value itself, and a negative index
  // means none was chosen. The transition index below is still shifted by one, so entry 2 gives
  // value 1.
  r->overflowType = RvnReplaceValue(d->m_nOverflowIndex, d->m_nOverflowIndex >= 0);
  r->propagate = cvUIYesNoParam(d->m_nPropagateIndex, cvUIParamDialog::kReplacement);
  r->transitionType = RvnReplaceValue(d->m_nTransitionIndex - 1, d->m_nTransitionIndex > 0);
  return true;
}

void qmVarFilletList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  // The mark lasts until this function returns and so spans the whole base class search.
  qmFreezeMarkScope mark;
  qmSingleKindList::FindAll(includeSuppressed, includeUnsuppressed);
}

void qmVarFilletList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                          IFeature* reference, double tolerancePercent, double referenceVolume) {
  qmFreezeMarkScope mark;
  qmSingleKindList::FindBySimilarVolume(includeSuppressed, includeUnsuppressed, volumeMode, reference,
                                        tolerancePercent, referenceVolume);
}

void qmVarFilletList::RunVarFilletReplace(bool onSelected) {
  const modCvVariableFillet* r = ReplaceReader();
  const modParam<double> noEntry(-1.0, modParamOpEqual);
  const modParam<double> newFirst = r->firstRadii.GetSize() > 0 && r->firstRadii[0] ? *r->firstRadii[0] : noEntry;
  const modParam<double> newSecond = r->secondRadii.GetSize() > 0 && r->secondRadii[0] ? *r->secondRadii[0] : noEntry;
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    // The criteria as the find dialog stands now.
    const modParam<double> larger(findDialog->m_dFirstRadius, RvnCompareOperator(findDialog->m_nFirstState));
    const modParam<double> smaller(findDialog->m_dSecondRadius, RvnCompareOperator(findDialog->m_nSecondState));
    // Edits go to a fresh model for each feature, leaving the listed feature alone until
    // ApplyReplace. CopyValues has to come before the assignments below, or it would overwrite the
    // new overflow type, propagation and transition.
    std::unique_ptr<modFeature> work(CreateModel(nullptr, nullptr, CString()));
    modCvVariableFillet* w = RvnReaderOf<modVariableFillet, modCvVariableFillet>(work.get());
    if (!w) return;
    work->CopyValues(feature);
    w->overflowType = r->overflowType;
    w->propagate = r->propagate;
    w->transitionType = r->transitionType;
    const int n = std::min(w->firstRadii.GetSize(), w->secondRadii.GetSize());
    bool matched = false;
    for (int k = 0; k < n; ++k) {
      // These point into the working copy's lists, so assigning through them changes the entry
      // that will be written.
      modParam<double>* a = w->firstRadii[k];
      modParam<double>* b = w->secondRadii[k];
      if (!a || !b) continue;
      // Equal ends: the first counts as the larger.
      const bool firstLarger = a->value >= b->value;
      const double big = firstLarger ? a->value : b->value, small = firstLarger ? b->value : a->value;
      // Both criteria must hold for the same entry. With criteria equal to 5 and 2 and new radii 6
      // and 3, the entry (2, 5) matches with its second end as the larger and becomes (3, 6); the
      // entry (5, 4) stays as it is.
      if (modParam<double>::Compare(larger, modParam<double>(big)) != 1 ||
          modParam<double>::Compare(smaller, modParam<double>(small)) != 1)
        continue;
      matched = true;
      *a = firstLarger ? newFirst : newSecond;
      *b = firstLarger ? newSecond : newFirst;
    }
    // A fillet without a matching entry is written with the other values, but its line is not
    // refreshed and it is not counted.
    if (ApplyReplace(work.get(), feature) && n > 0 && matched) {
      // ApplyReplace stands first in the condition, so the fillet is written before the match is
      // looked at.
      AddResultRow(feature, line, 1);
      ReportStatus(6, -1);
    }
  });
}
