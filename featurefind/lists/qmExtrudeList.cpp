/*
 * Turns what the user enters or picks about extruded bosses or cuts into criteria for a search and
 * into values for a replace. Each entry becomes a modParam, a value paired with an operator, kept
 * in long-lived models owned by the list; findModel and replaceModel merely point at one of them.
 * A find runs from EditFindValues or TakeFindValuesFromFeature through the chosen find model to
 * RunKindFind, which fixes the kind for the length of the walk. A replace needs EditReplaceValues
 * first, since PrepareReplaceModel lays the replace model filled there over a copy of a feature's
 * values.
 */
#include "featurefind/lists/qmExtrudeList.h"

#include <memory>

#include "featurefind/lists/qmSingleKindList.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvExtrude.h"

namespace {

using E = modCvExtrude;

// The reader's flags the lists name: a boss's option is its merge, a cut's the side it removes
// (the outside of the profile); the thin-side flag the criteria only clear is the direction.
constexpr int kRvnCutOption = E::kSide;
constexpr int kRvnThinSide = E::kReversed;

// Gives null both for a missing feature and for one whose reader is of another class, so a caller
// needs a single test before using the values.
modCvExtrude* RvnExtrudeOf(modFeature* feature) {
  return feature ? dynamic_cast<modCvExtrude*>(feature->reader) : nullptr;
}

// Lets the code below pass operators as plain numbers. 0 leaves a criterion out, 3 goes with a
// value that is compared or written, and 7 marks a replace value that keeps the feature's own.
template <class T>
modParam<T> RvnParam(T value, int op) {
  return modParam<T>(value, modParamOp(op));
}

// The find dialog's start entries: 1 the sketch plane (0), 2 an offset from it (3), any other
// no criterion (-1); its thin-type entries: 1, 2, 3 for thin types 0, 2, 3.
int RvnStartOfIndex(int index) { return index == 1 ? 0 : index == 2 ? 3 : -1; }
// The -1 is tested further down as "no type chosen", so it must stay outside the real types.
int RvnThinTypeOfIndex(int index) { return index == 1 ? 0 : index == 2 ? 2 : index == 3 ? 3 : -1; }
// The way back from a type to its entry. Type 2 gives entry 2, while type 1 has no entry and gives
// 0, which RvnThinTypeOfIndex then turns into -1.
int RvnIndexOfThinType(int type) { return type == 0 ? 1 : type == 2 ? 2 : type == 3 ? 3 : 0; }
// The replace dialog's thin-type entries: 0, 1, 2 for thin types 0, 2, 3.
int RvnReplaceThinTypeOfIndex(int index) { return index == 0 ? 0 : index == 1 ? 2 : index == 2 ? 3 : -1; }

// An end-condition entry of the find dialog (0 no criterion, n end condition n - 1) as the
// model's criterion.
modParam<int> RvnEndCriterion(int index) { return RvnParam(index - 1, index >= 1 ? 3 : 0); }

}  // namespace

// ---- construction ------------------------------------------------------------------------------

qmExtrudeList::qmExtrudeList(int kind) : m_nKind(kind) {
  // Both dialogs have to exist before the derived constructors run, because those read the thin
  // boxes to choose the current models.
  findDialog = new cvUIExtrude;
  replaceDialog = new cvUIExtrude;
  replaceDialog->m_nMode = cvUIParamDialog::kReplacement;
  findDialog->m_nKind = replaceDialog->m_nKind = kind;
}

// The models of the other side were never made and are still null, which delete accepts. findModel
// and replaceModel point into the models deleted here, so they are cleared and not deleted; a
// second delete would free the same object twice.
qmExtrudeList::~qmExtrudeList() {
  delete bossFindModel;
  delete bossReplaceModel;
  delete bossThinFindModel;
  delete bossThinReplaceModel;
  delete cutFindModel;
  delete cutReplaceModel;
  delete cutThinFindModel;
  delete cutThinReplaceModel;
  delete findDialog;
  delete replaceDialog;
  findModel = replaceModel = nullptr;
}

// Models made without a feature or document serve as holders for criteria and new values. Only the
// two find models are reset here; a replace model gets its values when the replace dialog is
// accepted.
qmBossExtrudeList::qmBossExtrudeList() : qmExtrudeList(cvUIExtrude::kBoss) {
  bossFindModel = RvnNewModel<modBossExtrude, modCvExtrude>(nullptr, nullptr);
  bossReplaceModel = RvnNewModel<modBossExtrude, modCvExtrude>(nullptr, nullptr);
  bossThinFindModel = RvnNewModel<modBossThin, modCvExtrude>(nullptr, nullptr);
  bossThinReplaceModel = RvnNewModel<modBossThin, modCvExtrude>(nullptr, nullptr);
  ResetFindModel(bossFindModel);
  ResetFindModel(bossThinFindModel);
  // The cast gives both branches of the choice a common type, as the plain and thin models are
  // different classes.
  findModel = findDialog->m_nThin ? static_cast<modFeature*>(bossThinFindModel) : bossFindModel;
  replaceModel = replaceDialog->m_nThin ? static_cast<modFeature*>(bossThinReplaceModel) : bossReplaceModel;
}

// Fills only the four cut members. The boss members stay null, and ResetFindValues relies on that
// to tell the side.
qmCutExtrudeList::qmCutExtrudeList() : qmExtrudeList(cvUIExtrude::kCut) {
  cutFindModel = RvnNewModel<modCutExtrude, modCvExtrude>(nullptr, nullptr);
  cutReplaceModel = RvnNewModel<modCutExtrude, modCvExtrude>(nullptr, nullptr);
  cutThinFindModel = RvnNewModel<modCutThin, modCvExtrude>(nullptr, nullptr);
  cutThinReplaceModel = RvnNewModel<modCutThin, modCvExtrude>(nullptr, nullptr);
  ResetFindModel(cutFindModel);
  ResetFindModel(cutThinFindModel);
  findModel = findDialog->m_nThin ? static_cast<modFeature*>(cutThinFindModel) : cutFindModel;
  replaceModel = replaceDialog->m_nThin ? static_cast<modFeature*>(cutThinReplaceModel) : cutReplaceModel;
}

// Goes by the side first, so the null members of the other side are never handed out once a
// derived constructor has run.
modFeature* qmExtrudeList::FindModelOf(bool thin) const {
  if (IsBossList()) return thin ? static_cast<modFeature*>(bossThinFindModel) : bossFindModel;
  return thin ? static_cast<modFeature*>(cutThinFindModel) : cutFindModel;
}

modFeature* qmExtrudeList::ReplaceModelOf(bool thin) const {
  if (IsBossList()) return thin ? static_cast<modFeature*>(bossThinReplaceModel) : bossReplaceModel;
  return thin ? static_cast<modFeature*>(cutThinReplaceModel) : cutReplaceModel;
}

// Compares with exactly one type name, so a walk for thin features passes over the plain ones and
// the reverse. m_bWalkThin therefore has to be set before the walk begins.
bool qmExtrudeList::IsListType(const CString& typeName) const {
  return typeName == (m_bWalkThin ? ThinType() : PlainType());
}

// Only the exact thin name gives a thin model; any other name, the empty one included, gives the
// plain model. Callers that pass an empty name must read the kThin flag to learn the real kind.
// The model is new, and the callers here either hold it in a unique_ptr or hand it on.
modFeature* qmExtrudeList::CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) {
  if (IsBossList())
    return typeName == "BossThin" ? static_cast<modFeature*>(RvnNewModel<modBossThin, E>(feature, document))
                                  : RvnNewModel<modBossExtrude, E>(feature, document);
  return typeName == "CutThin" ? static_cast<modFeature*>(RvnNewModel<modCutThin, E>(feature, document))
                               : RvnNewModel<modCutExtrude, E>(feature, document);
}

bool qmExtrudeList::RunModal(CDialog& dialog) {
  // The scope object must live until DoModal has returned. Any result but IDOK, a dialog that
  // could not be created included, counts as a cancel, and the callers then return before they
  // touch a model.
  qmrvnResourceScope scope;
  return dialog.DoModal() == IDOK;
}

bool qmExtrudeList::HasDepth(modFeature* feature) {
  const modCvExtrude* e = RvnExtrudeOf(feature);
  if (!e) return false;
  // End 0 is blind and end 6 mid-plane. The second end counts only with the two-directions flag
  // set: a feature with ends 5 and 0 has a depth when it runs in two directions, and none when it
  // runs in one.
  auto depthEnd = [](int end) { return end == 0 || end == 6; };
  return depthEnd(e->endCondition[0].value) || (e->flags[E::kTwoDirections].value && depthEnd(e->endCondition[1].value));
}

// ---- criteria ----------------------------------------------------------------------------------

void qmExtrudeList::ResetFindModel(modFeature* model) {
  // Works on the reader's values in place, so pointers to the model, findModel among them, stay
  // valid after a reset.
  modCvExtrude* m = RvnExtrudeOf(model);
  if (!m) return;
  const modParam<bool> off(false, modParamOpNone);
  // The operator reads with the criterion on the left: 0.0 is less than or equal to the feature's
  // value.
  const modParam<double> notNegative(0.0, modParamOpLessEqual);
  m->startCondition = modParam<long>(0, modParamOpNone);
  m->endCondition[0] = m->endCondition[1] = modParam<int>(0, modParamOpNone);
  // Every flag, also those no dialog names (a base extrusion's, the corner rounding's).
  for (modParam<bool>& flag : m->flags) flag = off;
  m->startOffsetReversed = off;
  m->thinType = modParam<int>(0, modParamOpNone);
  m->profileCheck = off;
  // Both directions and both walls take the same lower limit of 0, six values in all.
  for (int d = 0; d < 2; ++d) m->depth[d] = m->draftAngle[d] = m->wallThickness[d] = notNegative;
}

void qmExtrudeList::ResetFindValues() {
  // Both kinds are reset, not just the one last searched, so that switching the thin box later
  // does not bring back old criteria.
  for (modFeature* model : {FindModelOf(false), FindModelOf(true)}) ResetFindModel(model);
  delete findDialog;
  // A new dialog drops every old entry at once, but it also loses the side, which has to be set
  // again. bossFindModel is non-null in a boss list only.
  findDialog = new cvUIExtrude;
  findDialog->m_nKind = bossFindModel ? cvUIExtrude::kBoss : cvUIExtrude::kCut;
}

bool qmExtrudeList::EditFindValues() {
  // A cancel leaves the models and findModel as they were.
  if (!RunModal(*findDialog)) return false;
  const cvUIExtrude* d = findDialog;
  const bool thin = d->m_nThin != 0;
  // The thin box is read after the dialog closes, because the user may have changed it there and
  // it decides which model takes the rest.
  findModel = FindModelOf(thin);
  modCvExtrude* m = RvnExtrudeOf(findModel);
  if (!m) return false;
  constexpr int kCriteria = cvUIParamDialog::kCriteria;
  // Thin and boss are compared whatever else was entered, so a match has to agree with the list in
  // both respects.
  m->flags[E::kThin] = RvnParam(thin, 3);
  m->flags[E::kBoss] = RvnParam(IsBossList(), 3);
  // Entry 2 becomes start condition 3 with operator 3; entry 0 becomes -1 with operator 0, so the
  // -1 is never compared.
  m->startCondition = RvnParam(long(RvnStartOfIndex(d->m_nStartIndex)), d->m_nStartIndex >= 1 ? 3 : 0);
  if (d->m_nStartIndex == 2) m->startOffset = RvnParam(d->m_dOffset, RvnCompareOperator(d->m_nOffsetState));

  // Direction 1: an end condition, its offset options (offset from a surface, entry 6), the depth
  // of a blind or mid-plane end (entries 1 and 7), the draft.
  m->endCondition[0] = RvnEndCriterion(d->m_nEnd1Index);
  // Entry 6 stands for end condition 5, as entries run one above the codes.
  if (d->m_nEnd1Index == 6) {
    m->flags[E::kOffsetA1] = cvUIYesNoParam(d->m_nOffset1AIndex, kCriteria);
    m->flags[E::kOffsetB1] = cvUIYesNoParam(d->m_nOffset1BIndex, kCriteria);
  }
  // Entries 1 and 7 are codes 0 and 6, the same two ends that HasDepth accepts. For other ends the
  // depth edit is still stored, but with operator 0, so a leftover number does not narrow the
  // search.
  const bool depth1 = d->m_nEnd1Index == 1 || d->m_nEnd1Index == 7;
  m->depth[0] = RvnParam(d->m_dDepth1, depth1 ? RvnCompareOperator(d->m_nDepth1State) : 0);
  const bool draft1 = d->m_nDraft1 != 0;
  // A clear draft box means that draft does not matter, not that the feature must have none. The
  // angle follows the box: it is compared only when the box is ticked.
  m->flags[E::kDraft1] = RvnParam(draft1, draft1 ? 3 : 0);
  m->draftAngle[0] = RvnParam(d->m_dDraft1, draft1 ? RvnCompareOperator(d->m_nDraft1State) : 0);
  m->flags[E::kDraftOutward1] = m->flags[E::kDraftOutward2] = RvnParam(false, 0);

  // The side's option: a boss's merge, a cut's side.
  m->flags[E::kMerge] = IsBossList() ? cvUIYesNoParam(d->m_nBossIndex, kCriteria) : RvnParam(false, 0);
  // Merge and cut side exclude each other: a boss list switches off the cut's option and a cut
  // list the boss's, whatever the hidden entry holds.
  m->flags[kRvnCutOption] = IsBossList() ? RvnParam(false, 0) : cvUIYesNoParam(d->m_nCutIndex, kCriteria);
  m->flags[E::kTwoDirections] = cvUIYesNoParam(d->m_nSecondIndex, kCriteria);

  // The second direction is read by the same rules as the first, from its own entries.
  m->endCondition[1] = RvnEndCriterion(d->m_nEnd2Index);
  if (d->m_nEnd2Index == 6) {
    m->flags[E::kOffsetA2] = cvUIYesNoParam(d->m_nOffset2AIndex, kCriteria);
    m->flags[E::kOffsetB2] = cvUIYesNoParam(d->m_nOffset2BIndex, kCriteria);
  }
  const bool depth2 = d->m_nEnd2Index == 1 || d->m_nEnd2Index == 7;
  m->depth[1] = RvnParam(d->m_dDepth2, depth2 ? RvnCompareOperator(d->m_nDepth2State) : 0);
  const bool draft2 = d->m_nDraft2 != 0;
  m->flags[E::kDraft2] = RvnParam(draft2, draft2 ? 3 : 0);
  m->draftAngle[1] = RvnParam(d->m_dDraft2, draft2 ? RvnCompareOperator(d->m_nDraft2State) : 0);
  m->flags[kRvnThinSide] = m->flags[E::kCapEnds] = RvnParam(false, 0);

  // The wall: its type, the first thickness for any type, the second for two sides.
  const int thinType = RvnThinTypeOfIndex(d->m_nThinTypeIndex);
  // Entry 3 gives type 3 and both thicknesses are compared; entry 2 gives type 2 and only the
  // first is; entry 0 gives -1 and neither is.
  m->thinType = RvnParam(thinType, d->m_nThinTypeIndex >= 1 ? 3 : 0);
  m->wallThickness[0] = RvnParam(d->m_dThickness1, thinType != -1 ? RvnCompareOperator(d->m_nThickness1State) : 0);
  m->wallThickness[1] = RvnParam(d->m_dThickness2, thinType == 3 ? RvnCompareOperator(d->m_nThickness2State) : 0);
  return true;
}

bool qmExtrudeList::TakeFindValuesFromFeature(IFeature* feature) {
  if (!feature) return false;
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  // The empty name always yields a plain model here, even for a thin feature; the kThin flag read
  // below tells the real kind. The model is temporary and is freed on every return.
  std::unique_ptr<modFeature> picked(CreateModel(feature, doc ? doc->GetModelDoc() : nullptr, CString()));
  const modCvExtrude* p = RvnExtrudeOf(picked.get());
  // CreateModel makes an extrusion model for whatever was picked, so the reader alone proves
  // nothing; the missing definition is what rejects the feature. The test comes before the first
  // write to the dialog or to a find model.
  if (!p || !p->definition) return false;
  cvUIExtrude* d = findDialog;
  auto yesNo = [](const modParam<bool>& flag) { return flag.value ? 1 : 2; };

  // The kind the picked feature is of takes the criteria.
  const bool thin = p->flags[E::kThin].value;
  // The dialog is filled along with the model, so it shows the same criteria when opened next, and
  // FindAll, which goes by this box, searches the picked kind.
  d->m_nThin = thin ? 1 : 0;
  findModel = FindModelOf(thin);
  modCvExtrude* m = RvnExtrudeOf(findModel);
  m->flags[E::kThin] = RvnParam(thin, 3);
  m->flags[E::kBoss] = RvnParam(IsBossList(), 3);

  // The start: the offset compared is the one the dialog holds already.
  const long start = p->startCondition.value;
  // Only starts 0 and 3 have an entry. Any other start gives entry 0, and the search then ignores
  // the start.
  d->m_nStartIndex = start == 0 ? 1 : start == 3 ? 2 : 0;
  m->startCondition = RvnParam(long(RvnStartOfIndex(d->m_nStartIndex)), d->m_nStartIndex >= 1 ? 3 : 0);
  if (d->m_nStartIndex == 2) m->startOffset = RvnParam(d->m_dOffset, RvnCompareOperator(d->m_nOffsetState));

  // A direction: its end condition (codes 0 to `lastCode` have an entry), the options of an
  // offset end, the depth of a blind or mid-plane end; without a draft the direction's draft
  // criteria stay as they were.
  auto direction = [&](int k, int lastCode, int& endIndex, int& offsetA, int& offsetB, double& depth, int& depthState,
                       int& draft, double& angle, int& angleState) {
    // Adding k to a flag of direction 1 reaches the one of direction 2, so the two flags of each
    // pair must stay next to each other in the reader's enumeration.
    const int end = p->endCondition[k].value;
    // With lastCode 6, code 6 gives entry 7. With lastCode 5, the same code gives entry 0 and sets
    // no end criterion.
    endIndex = end >= 0 && end <= lastCode ? end + 1 : 0;
    m->endCondition[k] = RvnEndCriterion(endIndex);
    if (endIndex == 6) {
      offsetA = yesNo(p->flags[E::kOffsetA1 + k]);
      offsetB = yesNo(p->flags[E::kOffsetB1 + k]);
      m->flags[E::kOffsetA1 + k] = RvnParam(p->flags[E::kOffsetA1 + k].value, 3);
      m->flags[E::kOffsetB1 + k] = RvnParam(p->flags[E::kOffsetB1 + k].value, 3);
    }
    depth = p->depth[k].value;
    const bool hasDepth = endIndex == 1 || endIndex == 7;
    // The compare state is changed only where the depth counts; otherwise the dialog keeps the
    // user's earlier choice for that row.
    if (hasDepth) depthState = 3;
    m->depth[k] = RvnParam(p->depth[k].value, hasDepth ? 3 : 0);
    draft = p->flags[E::kDraft1 + k].value ? 1 : 0;
    if (draft) {
      angle = p->draftAngle[k].value;
      angleState = 3;
      m->flags[E::kDraft1 + k] = RvnParam(true, 3);
      m->draftAngle[k] = RvnParam(p->draftAngle[k].value, 3);
    }
  };
  // Direction 1 ends at codes 0 to 6 (up to a body has no entry), direction 2 at 0 to 5.
  direction(0, 6, d->m_nEnd1Index, d->m_nOffset1AIndex, d->m_nOffset1BIndex, d->m_dDepth1, d->m_nDepth1State,
            d->m_nDraft1, d->m_dDraft1, d->m_nDraft1State);
  direction(1, 5, d->m_nEnd2Index, d->m_nOffset2AIndex, d->m_nOffset2BIndex, d->m_dDepth2, d->m_nDepth2State,
            d->m_nDraft2, d->m_dDraft2, d->m_nDraft2State);

  d->m_nBossIndex = yesNo(p->flags[E::kMerge]);
  d->m_nCutIndex = yesNo(p->flags[kRvnCutOption]);
  // The dialog gets both options from the feature, but only the one belonging to this side becomes
  // a criterion.
  m->flags[E::kMerge] = IsBossList() ? RvnParam(p->flags[E::kMerge].value, 3) : RvnParam(false, 0);
  m->flags[kRvnCutOption] = IsBossList() ? RvnParam(false, 0) : RvnParam(p->flags[kRvnCutOption].value, 3);
  const bool two = p->flags[E::kTwoDirections].value;
  d->m_nSecondIndex = two ? 1 : 2;
  m->flags[E::kTwoDirections] = RvnParam(two, 3);
  m->flags[E::kDraftOutward1] = RvnParam(false, 0);
  m->flags[E::kDraftOutward2] = m->flags[kRvnThinSide] = RvnParam(false, 0);

  // The wall, read whether or not the feature is thin.
  d->m_nThinTypeIndex = RvnIndexOfThinType(p->thinType.value);
  // The type goes through its entry and back so that one without an entry ends as -1 and switches
  // off the wall criteria below.
  const int thinType = RvnThinTypeOfIndex(d->m_nThinTypeIndex);
  m->thinType = RvnParam(thinType, d->m_nThinTypeIndex >= 1 ? 3 : 0);
  d->m_dThickness1 = p->wallThickness[0].value;
  d->m_dThickness2 = p->wallThickness[1].value;
  if (thinType != -1) d->m_nThickness1State = 3;
  if (thinType == 3) d->m_nThickness2State = 3;
  m->wallThickness[0] = RvnParam(p->wallThickness[0].value, thinType != -1 ? 3 : 0);
  m->wallThickness[1] = RvnParam(p->wallThickness[1].value, thinType == 3 ? 3 : 0);
  m->flags[E::kCapEnds] = RvnParam(false, 0);
  return true;
}

// ---- find --------------------------------------------------------------------------------------

void qmExtrudeList::RunKindFind(bool thin, bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                double tolerancePercent, double referenceVolume) {
  // findModel may point at the other kind, so it is kept aside and put back after the walk. The
  // walk kind and the model are switched together: otherwise features of one kind would be
  // compared with the criteria of the other.
  modFeature* const filled = findModel;
  m_bWalkThin = thin;
  findModel = FindModelOf(thin);
  RunFind(includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent, referenceVolume);
  findModel = filled;
}

void qmExtrudeList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  // A plain find hands on volume mode 0 with no tolerance and no reference volume.
  RunKindFind(findDialog->m_nThin != 0, includeSuppressed, includeUnsuppressed, 0, 0.0, 0.0);
}

void qmExtrudeList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                        IFeature* reference, double tolerancePercent, double referenceVolume) {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  // A missing reference leaves this null, and the test below then handles it together with a
  // feature that is no extrusion.
  std::unique_ptr<modFeature> picked(
      reference ? CreateModel(reference, doc ? doc->GetModelDoc() : nullptr, CString()) : nullptr);
  const modCvExtrude* p = RvnExtrudeOf(picked.get());
  if (!p || !p->definition) {
    ReportStatus(0, -1);
    // The second report is left out when the cancelled flag is set.
    if (!g_nRVNCancelled) ReportStatus(7, 0);
    return;
  }
  // Only the kind is taken from the reference. The other criteria are those already in that kind's
  // find model, and the volume to compare with comes from the caller.
  RunKindFind(p->flags[E::kThin].value, includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent,
              referenceVolume);
}

void qmExtrudeList::AddResultRow(modFeature* feature, int index, int state) {
  if (feature) InsertResultItem(feature->GetName(), index, state);
}

// ---- replace -----------------------------------------------------------------------------------

bool qmExtrudeList::EditReplaceValues(int, qmFeatureList*) {
  int withDepth = 0;
  for (modFeature* f : selected)
    if (HasDepth(f)) ++withDepth;
  // With three features selected and two of them having a depth, the mode is 2. An empty selection
  // gives 0, since the first test comes before the comparison with the size.
  const int depthMode = withDepth == 0 ? 0 : withDepth == selected.GetSize() ? 1 : 2;
  modFeature* first = selected.GetSize() > 0 ? selected[0] : nullptr;
  if (first) replaceDialog->LoadFeature(first, depthMode, selected.GetSize() > 1);
  // Set after LoadFeature, so the kind last chosen for finding decides, whatever loading the
  // feature put in the box.
  replaceDialog->m_nThin = findDialog->m_nThin;
  if (!RunModal(*replaceDialog)) return false;
  const cvUIExtrude* d = replaceDialog;
  const bool thin = d->m_nThin != 0;
  replaceModel = ReplaceModelOf(thin);
  modCvExtrude* m = RvnExtrudeOf(replaceModel);
  if (!m) return false;
  constexpr int kReplacement = cvUIParamDialog::kReplacement;
  // Null without a selected feature, and the offset options below then count as not offered.
  const modCvExtrude* own = RvnExtrudeOf(first);

  // Where a feature starts and ends is never written.
  m->startCondition = modParam<long>(0, modParamOpExcluded);
  m->endCondition[0] = m->endCondition[1] = modParam<int>(0, modParamOpExcluded);
  // The offset options are offered for an offset end of the first feature only; left at no
  // change, or not offered, they keep each feature's own.
  const bool offset1 = own && own->endCondition[0].value == 5;
  const bool offset2 = own && own->endCondition[1].value == 5;
  m->flags[E::kOffsetA1] = offset1 ? cvUIYesNoParam(d->m_nOffset1AIndex, kReplacement) : RvnParam(false, 7);
  m->flags[E::kOffsetB1] = offset1 ? cvUIYesNoParam(d->m_nOffset1BIndex, kReplacement) : RvnParam(false, 7);
  m->flags[E::kOffsetA2] = offset2 ? cvUIYesNoParam(d->m_nOffset2AIndex, kReplacement) : RvnParam(false, 7);
  m->flags[E::kOffsetB2] = offset2 ? cvUIYesNoParam(d->m_nOffset2BIndex, kReplacement) : RvnParam(false, 7);
  m->depth[0] = RvnReplaceValue(d->m_dDepth1, d->m_bHasDepth1);
  m->depth[1] = RvnReplaceValue(d->m_dDepth2, d->m_bHasDepth2);
  // A direction's draft is written only when its change box was ticked: the draft box shows the
  // first feature's draft and cannot be changed otherwise.
  const bool change1 = d->m_nChangeDraft1 != 0, change2 = d->m_nChangeDraft2 != 0;
  m->flags[E::kDraft1] = RvnParam(d->m_nDraft1 != 0, change1 ? 3 : 7);
  // The angle needs both the ticked change box and a filled edit; the two draft flags need the
  // change box alone.
  m->draftAngle[0] = RvnReplaceValue(d->m_dDraft1, change1 && d->m_bHasDraft1);
  m->flags[E::kDraftOutward1] = RvnParam(d->m_nDraft1Flag != 0, change1 ? 3 : 7);
  m->flags[E::kDraft2] = RvnParam(d->m_nDraft2 != 0, change2 ? 3 : 7);
  m->draftAngle[1] = RvnReplaceValue(d->m_dDraft2, change2 && d->m_bHasDraft2);
  m->flags[E::kDraftOutward2] = RvnParam(d->m_nDraft2Flag != 0, change2 ? 3 : 7);
  m->flags[E::kMerge] = IsBossList() ? cvUIYesNoParam(d->m_nBossIndex, kReplacement) : RvnParam(false, 7);
  m->flags[kRvnCutOption] = IsBossList() ? RvnParam(false, 7) : cvUIYesNoParam(d->m_nCutIndex, kReplacement);
  m->flags[E::kTwoDirections] = cvUIYesNoParam(d->m_nSecondIndex, kReplacement);
  if (thin) {
    // These entries start at 0 and include no "no change" choice, so a thin replace always carries
    // a type. Entry 1 gives type 2, where the find dialog's entry 1 gives type 0.
    const int thinType = RvnReplaceThinTypeOfIndex(d->m_nThinTypeIndex);
    m->thinType = RvnParam(thinType, 3);
    m->wallThickness[0] = RvnReplaceValue(d->m_dThickness1, d->m_bHasThickness1);
    // Only type 3 has a second wall to write.
    m->wallThickness[1] =
        thinType == 3 ? RvnReplaceValue(d->m_dThickness2, d->m_bHasThickness2) : RvnParam(d->m_dThickness2, 0);
  }
  return true;
}

modFeature* qmExtrudeList::PrepareReplaceModel(modFeature* feature) {
  const bool thin = replaceDialog->m_nThin != 0;
  // The type name must be given here, because an empty one would make a plain model for a thin
  // replace too.
  modFeature* work = CreateModel(nullptr, nullptr, CString(thin ? ThinType() : PlainType()));
  // The feature's values go in first and the replacements over them; the other order would wipe
  // out the user's changes.
  work->CopyValues(feature);
  modCvExtrude* w = RvnExtrudeOf(work);
  const modCvExtrude* r = RvnExtrudeOf(ReplaceModelOf(thin));
  if (!w || !r) return work;
  // Class 0 keeps the depths just copied from the feature.
  const bool depths = replaceDialog->m_nDepthClass != 0;
  for (int d = 0; d < 2; ++d) {
    // Each assignment takes value and operator together, so an entry marked as unchanged arrives
    // with that mark. As above, adding d depends on the two directions' flags being neighbours.
    w->flags[E::kDraftOutward1 + d] = r->flags[E::kDraftOutward1 + d];
    w->flags[E::kDraft1 + d] = r->flags[E::kDraft1 + d];
    w->draftAngle[d] = r->draftAngle[d];
    if (depths) w->depth[d] = r->depth[d];
    w->flags[E::kOffsetA1 + d] = r->flags[E::kOffsetA1 + d];
    w->flags[E::kOffsetB1 + d] = r->flags[E::kOffsetB1 + d];
  }
  const int option = IsBossList() ? E::kMerge : kRvnCutOption;
  w->flags[option] = r->flags[option];
  if (thin) {
    w->thinType = r->thinType;
    w->wallThickness[0] = r->wallThickness[0];
    // For the other types the second thickness stays as copied from the feature.
    if (r->thinType.value == 3) w->wallThickness[1] = r->wallThickness[1];
  }
  return work;
}
