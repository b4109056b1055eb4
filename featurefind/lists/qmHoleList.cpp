/*
 * Finds simple holes by diameter, depth, end and draft, and prepares new values for the selected
 * ones. Criteria reach the find reader by one path, TakeFindDialog: EditFindValues calls it after
 * the user's OK, and TakeFindValuesFromFeature after copying a picked hole into the dialog. For a
 * replace, EditReplaceValues fills the replace reader, and PrepareReplaceModel then lays it over a
 * copy of a hole's values, choosing by the hole's own end condition what applies.
 */
#include "featurefind/lists/qmHoleList.h"

namespace {

// These are end-condition codes, not dialog entries; the entry is one higher, so blind is entry 1
// and offset from a surface entry 6.
constexpr int kRvnBlind = 0;
constexpr int kRvnOffsetFromSurface = 5;
// The end-condition choice: entry 0 any, entry n the end condition n - 1 (0 to 5).
constexpr int kRvnEndEntries = 7;

// Leaves depth and diameter with the limit "0 or more" and switches all other criteria off.
void RvnClearHole(modCvHole* h) {
  if (!h) return;
  h->depth = modParam<double>(0.0, modParamOpLessEqual);
  h->diameter = modParam<double>(0.0, modParamOpLessEqual);
  h->draftAngle = modParam<double>(0.0, modParamOpNone);
  h->draftOutward = modParam<bool>(false, modParamOpNone);
  h->draft = modParam<bool>(false, modParamOpNone);
  h->endCondition = modParam<int>(0, modParamOpNone);
  h->endFlag1 = modParam<bool>(false, modParamOpNone);
  h->endFlag2 = modParam<bool>(false, modParamOpNone);
}

// Code 5 gives entry 6. Code 6 would need entry 7, which is past the last one, so it gives 0, as a
// negative code does.
int RvnEndEntryOf(int endCondition) {
  return endCondition >= 0 && endCondition + 1 < kRvnEndEntries ? endCondition + 1 : 0;
}

}  // namespace

qmHoleList::qmHoleList() : qmSingleKindList("SketchHole") {
  RvnClearHole(FindReader());
  RvnClearHole(ReplaceReader());
}

void qmHoleList::ResetFindValues() {
  // Reader and dialog are renewed together; otherwise the next OK would bring the old entries back
  // as criteria.
  RvnClearHole(FindReader());
  RenewFindDialog();
}

void qmHoleList::TakeFindDialog() {
  modCvHole* m = FindReader();
  const cvUISimpleHole* d = findDialog;
  const int entry = d->m_nEndIndex;
  m->diameter = modParam<double>(d->m_dDiameter, RvnCompareOperator(d->m_nDiameterState));
  // A depth belongs to blind holes only.
  m->depth = modParam<double>(d->m_dDepth, entry == 1 ? RvnCompareOperator(d->m_nDepthState) : modParamOpNone);
  // The -1 is only a filler, as its operator keeps it from being compared.
  m->endCondition = entry >= 1 && entry < kRvnEndEntries ? modParam<int>(entry - 1, modParamOpEqual)
                                                         : modParam<int>(-1, modParamOpNone);
  const bool drafted = d->m_nDraft != 0;
  // A clear box leaves draft open, so holes with and without one match.
  m->draft = modParam<bool>(drafted, drafted ? modParamOpEqual : modParamOpNone);
  if (drafted) {
    m->draftAngle = modParam<double>(d->m_dDraftAngle, RvnCompareOperator(d->m_nDraftAngleState));
    // 0 inward, 1 outward, 2 either way.
    m->draftOutward = d->m_nDraftFlagIndex == 2 ? modParam<bool>(false, modParamOpNone)
                                                : modParam<bool>(d->m_nDraftFlagIndex == 1, modParamOpEqual);
  } else {
    m->draftAngle = modParam<double>(d->m_dDraftAngle, modParamOpNone);
    m->draftOutward = modParam<bool>(false, modParamOpNone);
  }
  if (entry == kRvnOffsetFromSurface + 1) {
    m->endFlag1 = cvUIYesNoParam(d->m_nOffset1Index, cvUIParamDialog::kCriteria);
    m->endFlag2 = cvUIYesNoParam(d->m_nOffset2Index, cvUIParamDialog::kCriteria);
  } else {
    m->endFlag1 = modParam<bool>(false, modParamOpNone);
    m->endFlag2 = modParam<bool>(false, modParamOpNone);
  }
}

bool qmHoleList::EditFindValues() {
  // A cancel returns before the reader is touched, so the earlier criteria stay in force.
  if (!RunModal(*findDialog)) return false;
  TakeFindDialog();
  return true;
}

bool qmHoleList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modHole> picked = ReadPicked(feature);
  const modCvHole* hole = RvnReaderOf<modHole, modCvHole>(picked.get());
  // A feature that gives no hole reader is turned down before the dialog changes.
  if (!hole) return false;
  cvUISimpleHole* d = findDialog;
  d->m_dDepth = hole->depth.value;
  d->m_dDiameter = hole->diameter.value;
  d->m_nDraft = hole->draft.value ? 1 : 0;
  d->m_dDraftAngle = hole->draftAngle.value;
  // Gives 0 or 1, never the "either way" entry, so a drafted hole also sets its direction as a
  // criterion.
  d->m_nDraftFlagIndex = hole->draftOutward.value ? 1 : 0;
  d->m_nEndIndex = RvnEndEntryOf(hole->endCondition.value);
  d->m_nDiameterState = 3;
  if (d->m_nEndIndex == 1) d->m_nDepthState = 3;
  if (d->m_nDraft) d->m_nDraftAngleState = 3;
  if (d->m_nEndIndex == kRvnOffsetFromSurface + 1) {
    d->m_nOffset1Index = hole->endFlag1.value ? 1 : 2;
    d->m_nOffset2Index = hole->endFlag2.value ? 1 : 2;
  }
  // Has to come last, since it builds the criteria from the dialog entries set above.
  TakeFindDialog();
  return true;
}

bool qmHoleList::EditReplaceValues(int, qmFeatureList*) {
  // How many of the selected holes end blind: 0 none, 1 all, 2 some.
  int blind = 0;
  for (modFeature* f : selected)
    if (const modCvHole* h = RvnReaderOf<modHole, modCvHole>(f); h && h->endCondition.value == kRvnBlind) ++blind;
  // Four holes with one blind among them give 2.
  const int depthClass = blind == 0 ? 0 : blind == selected.GetSize() ? 1 : 2;
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFeature(first, depthClass, SeveralSelected());
  // The end-condition box shows the first hole's end condition until the dialog replaces it by
  // its no-change entry: the replace model keeps that one.
  const int shownEnd = replaceDialog->m_nEndIndex;
  if (!RunModal(*replaceDialog)) return false;
  modCvHole* m = ReplaceReader();
  const cvUISimpleHole* d = replaceDialog;
  // Serves PrepareReplaceModel as a record of the first hole's end: entry 6 is kept as code 5.
  m->endCondition = modParam<int>(shownEnd - 1, modParamOpEqual);
  const bool changeDraft = d->m_nChangeDraft != 0;
  const bool drafted = d->m_nDraft != 0;
  m->draft = RvnReplaceValue(drafted, changeDraft);
  m->draftOutward = RvnReplaceValue(d->m_nDraftFlagIndex == 1, changeDraft);
  // With the draft box clear, the angle goes in as 0.0, whatever the edit still shows.
  m->draftAngle = RvnReplaceValue(drafted ? d->m_dDraftAngle : 0.0, changeDraft && d->m_bHasDraftAngle);
  // The depth row is offered only when a selected hole ends blind.
  m->depth = RvnReplaceValue(d->m_dDepth, depthClass != 0 && d->m_bHasDepth);
  m->diameter = RvnReplaceValue(d->m_dDiameter, d->m_bHasDiameter);
  // The offset options are offered only when the first hole ends offset from a surface; left
  // at no change they keep each hole's own.
  if (shownEnd == kRvnOffsetFromSurface + 1) {
    m->endFlag1 = cvUIYesNoParam(d->m_nOffset1Index, cvUIParamDialog::kReplacement);
    m->endFlag2 = cvUIYesNoParam(d->m_nOffset2Index, cvUIParamDialog::kReplacement);
  } else {
    m->endFlag1 = modParam<bool>(false, modParamOpExcluded);
    m->endFlag2 = modParam<bool>(false, modParamOpExcluded);
  }
  return true;
}

modFeature* qmHoleList::PrepareReplaceModel(modFeature* feature) {
  modFeature* work = CreateModel(nullptr, nullptr, CString());
  work->CopyValues(feature);
  modCvHole* w = RvnReaderOf<modHole, modCvHole>(work);
  const modCvHole* own = RvnReaderOf<modHole, modCvHole>(feature);
  const modCvHole* r = ReplaceReader();
  if (!w || !own || !r) return work;
  // (A copy of the values leaves the end condition out: the hole's own tells.)
  const int end = own->endCondition.value;
  // In a mixed selection only the blind holes take the new depth; the others keep the one copied
  // from them.
  if (end == kRvnBlind) w->depth = r->depth;
  w->diameter = r->diameter;
  w->draft = r->draft;
  w->draftAngle = r->draftAngle;
  w->draftOutward = r->draftOutward;
  // Both ends must be 5, because the options were offered for the first hole's end. If that one
  // was blind, a hole ending at an offset keeps its own two flags.
  if (end == kRvnOffsetFromSurface && r->endCondition.value == kRvnOffsetFromSurface) {
    w->endFlag1 = r->endFlag1;
    w->endFlag2 = r->endFlag2;
  }
  return work;
}
