/*
 * Finds and rewrites revolved features with two parallel pairs of models, solid in slot 0 and thin
 * in slot 1. The find dialog's thin setting, read through IsThin, picks both the host type that a
 * search walks and the find model it compares with. Accepted criteria and picked features both end
 * in TakeFindDialog, which turns dialog fields into criteria. A replace uses the slot named by the
 * replace dialog, so EditReplaceValues has to succeed before RunRevolveReplace has values to
 * write.
 */
#include "featurefind/lists/qmRevolveList.h"

#include <memory>

#include "featurefind/lists/qmListModels.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvRevolve.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/IFeature.h"

namespace {

// A find model reset: no type, boss or thin criterion; angles and walls of 0 or more.
void RvnResetRevolve(modCvRevolve* r) {
  if (!r) return;
  r->revolveType = modParam<int>(0, modParamOpNone);
  r->boss = modParam<bool>(false, modParamOpNone);
  r->thin = modParam<bool>(false, modParamOpNone);
  r->reversed = modParam<bool>(false, modParamOpNone);
  r->merge = modParam<bool>(false, modParamOpNone);
  for (int k = 0; k < 2; ++k) {
    // The criterion stands on the left of the comparison: 0.0 with less-equal accepts an angle of
    // 0.5 because 0 <= 0.5.
    r->angle[k] = modParam<double>(0.0, modParamOpLessEqual);
    r->wallThickness[k] = modParam<double>(0.0, modParamOpLessEqual);
  }
}

// The type criterion of a type box entry: 0 any type, 1 + the revolve type otherwise.
modParam<int> RvnTypeCriterion(int index) {
  // Entry 0 becomes -1 with no comparison, while entry 3 asks for type 2 exactly.
  return index - 1 >= 0 ? modParam<int>(index - 1, modParamOpEqual) : modParam<int>(index - 1, modParamOpNone);
}

}  // namespace

// The type names are kept as pointers, not copied, so the strings must outlive the list. NewModel
// reads m_nKind, which the initialiser list has already set when the loop runs.
qmRevolveList::qmRevolveList(int kind, const char* solidType, const char* thinType)
    : m_nKind(kind), m_types{solidType, thinType} {
  findDialog = new cvUIRevolve;
  replaceDialog = new cvUIRevolve;
  replaceDialog->m_nMode = cvUIParamDialog::kReplacement;
  findDialog->m_nKind = replaceDialog->m_nKind = kind;
  for (int thin = 0; thin < 2; ++thin) {
    // A model built without a feature or document serves as a holder for criteria or new values.
    m_find[thin] = NewModel(thin, nullptr, nullptr);
    m_replace[thin] = NewModel(thin, nullptr, nullptr);
    RvnResetRevolve(FindReader(thin));
  }
  // These two only alias an array entry. IsThin reads the find dialog, so the dialogs have to
  // exist by now.
  findModel = m_find[IsThin() ? 1 : 0];
  replaceModel = m_replace[replaceDialog->m_nThin == 1 ? 1 : 0];
}

// The arrays own the four models. findModel and replaceModel point into them, so they are cleared
// rather than deleted, and the base destructor that runs next sees no dangling pointer.
qmRevolveList::~qmRevolveList() {
  for (int thin = 0; thin < 2; ++thin) {
    delete m_find[thin];
    delete m_replace[thin];
    m_find[thin] = m_replace[thin] = nullptr;
  }
  findModel = replaceModel = nullptr;
  delete findDialog;
  delete replaceDialog;
  findDialog = replaceDialog = nullptr;
}

modFeature* qmRevolveList::NewModel(int thin, IFeature* feature, IModelDoc* document) const {
  // The cast lets the conditional settle on modFeature*, since its branches build different
  // classes. The model belongs to whoever called.
  if (m_nKind == cvUIRevolve::kBoss)
    return thin ? static_cast<modFeature*>(RvnNewModel<modBossRevolveThin, modCvRevolve>(feature, document))
                : RvnNewModel<modBossRevolve, modCvRevolve>(feature, document);
  return thin ? static_cast<modFeature*>(RvnNewModel<modCutRevolveThin, modCvRevolve>(feature, document))
              : RvnNewModel<modCutRevolve, modCvRevolve>(feature, document);
}

modCvRevolve* qmRevolveList::FindReader(int thin) const { return qmListReader<modCvRevolve>(m_find[thin ? 1 : 0]); }

modCvRevolve* qmRevolveList::ReplaceReader(int thin) const {
  return qmListReader<modCvRevolve>(m_replace[thin ? 1 : 0]);
}

// The answer follows the dialog's current setting: a boss list accepts "RevolutionThin" when the
// thin value is 1 and "Revolution" otherwise, never both in one pass.
bool qmRevolveList::IsListType(const CString& typeName) const { return typeName == m_types[IsThin() ? 1 : 0]; }

// Here the type name decides, not the dialog. A name other than the thin one gives a solid model.
modFeature* qmRevolveList::CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) {
  return NewModel(typeName == m_types[1] ? 1 : 0, feature, document);
}

void qmRevolveList::AddResultRow(modFeature* feature, int index, int state) {
  if (feature) InsertResultItem(feature->GetName(), index, state);
}

// The dialog's fields, thinness included, must be final before this runs, because the thinness
// selects the model that receives all the other criteria.
void qmRevolveList::TakeFindDialog() {
  const int thin = IsThin() ? 1 : 0;
  findModel = m_find[thin];
  modCvRevolve* m = FindReader(thin);
  m->thin = modParam<bool>(thin == 1, modParamOpEqual);
  m->boss = modParam<bool>(findDialog->m_nKind == cvUIRevolve::kBoss, modParamOpEqual);
  m->revolveType = RvnTypeCriterion(findDialog->m_nTypeIndex);
  const int angleCode = qmCompareStateCode(findDialog->m_nAngleState);
  // Solid revolutions have their wall left out of the comparison, whatever state the thickness box
  // still holds.
  const int wallCode = thin ? qmCompareStateCode(findDialog->m_nThicknessState) : modParamOpNone;
  for (int k = 0; k < 2; ++k) {
    m->angle[k] = modParam<double>(findDialog->m_dAngle, angleCode);
    m->wallThickness[k] = modParam<double>(findDialog->m_dThickness, wallCode);
  }
  // Either angle may meet the criterion (see modCvRevolve::CompareParams).
  m->reversed = modParam<bool>(false, modParamOpNone);
  m->thinType = modParam<int>(0, modParamOpNone);
}

bool qmRevolveList::EditFindValues() {
  {
    // The inner braces end the resource scope as soon as the dialog closes. A cancel returns
    // before the find model is touched.
    qmrvnResourceScope scope;
    if (findDialog->DoModal() != IDOK) return false;
  }
  TakeFindDialog();
  return true;
}

bool qmRevolveList::TakeFindValuesFromFeature(IFeature* feature) {
  if (!feature) return false;
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  // The solid model is used just to read the feature. Its real thinness comes from the thin value
  // read below, which then picks the slot.
  std::unique_ptr<modFeature> picked(NewModel(0, feature, doc ? doc->GetModelDoc() : nullptr));
  const modCvRevolve* r = qmListReader<modCvRevolve>(picked.get());
  if (!r || !r->definition) return false;
  const int type = r->revolveType.value;
  // Types 0 to 2 become entries 1 to 3; a type outside that range falls back to entry 0, which
  // compares nothing.
  findDialog->m_nTypeIndex = type >= 0 && type <= 2 ? type + 1 : 0;
  findDialog->m_dAngle = r->angle[0].value;
  findDialog->m_nAngleState = 3;
  findDialog->m_nThin = r->thin.value ? 1 : 0;
  if (r->thin.value) findDialog->m_nThicknessState = 3;
  // With thin type 3 the two walls are added, so 0.002 and 0.003 give 0.005. Other thin types, and
  // solids, use the first wall alone.
  findDialog->m_dThickness =
      r->wallThickness[0].value + (r->thin.value && r->thinType.value == 3 ? r->wallThickness[1].value : 0.0);
  TakeFindDialog();
  return true;
}

// The new dialog needs its kind set again, as TakeFindDialog derives the boss criterion from it.
// findModel is not moved here; both searches choose it again before they walk.
void qmRevolveList::ResetFindValues() {
  for (int thin = 0; thin < 2; ++thin) RvnResetRevolve(FindReader(thin));
  delete findDialog;
  findDialog = new cvUIRevolve;
  findDialog->m_nKind = m_nKind;
}

bool qmRevolveList::EditReplaceValues(int, qmFeatureList*) {
  // Copying the thinness makes the replace use the same slot as the criteria. With nothing
  // selected, the dialog keeps its earlier numbers.
  replaceDialog->m_nThin = findDialog->m_nThin;
  if (selected.GetSize() > 0) {
    replaceDialog->m_bSeveralSelected = selected.GetSize() > 1;
    const modCvRevolve* first = qmListReader<modCvRevolve>(selected[0]);
    if (first) {
      replaceDialog->m_dAngle = first->angle[0].value;
      replaceDialog->m_dThickness = replaceDialog->m_nThin == 1 ? first->wallThickness[0].value : 0.001;
    }
  }
  {
    qmrvnResourceScope scope;
    if (replaceDialog->DoModal() != IDOK) return false;
  }
  modCvRevolve* r = ReplaceReader(replaceDialog->m_nThin == 1);
  // An empty edit is stored as excluded, which keeps the feature's own value. Both directions
  // receive the same pair of values, and RunRevolveReplace decides per direction whether they are
  // used.
  const int angleCode = replaceDialog->m_bHasAngle ? modParamOpEqual : modParamOpExcluded;
  const int wallCode = replaceDialog->m_bHasThickness ? modParamOpEqual : modParamOpExcluded;
  for (int k = 0; k < 2; ++k) {
    r->angle[k] = modParam<double>(replaceDialog->m_dAngle, angleCode);
    r->wallThickness[k] = modParam<double>(replaceDialog->m_dThickness, wallCode);
  }
  return true;
}

void qmRevolveList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  // The thin setting may have changed since findModel was last set, and the base search compares
  // with whatever it points to.
  findModel = m_find[IsThin() ? 1 : 0];
  qmFeatureList::FindAll(includeSuppressed, includeUnsuppressed);
}

void qmRevolveList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                        IFeature* reference, double tolerancePercent, double referenceVolume) {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  // A missing reference leaves this empty and so takes the same no-match exit as a feature without
  // a revolve definition.
  std::unique_ptr<modFeature> picked(reference ? NewModel(0, reference, doc ? doc->GetModelDoc() : nullptr) : nullptr);
  const modCvRevolve* r = qmListReader<modCvRevolve>(picked.get());
  if (!r || !r->definition) {
    // Nothing to search: the run starts and ends with no match.
    ReportStatus(0, -1);
    if (PumpMessagesAndCheckCancel() != 1) ReportStatus(7, 0);
    return;
  }
  // The reference's thinness is written into the dialog and stays there, so later searches and the
  // next replace dialog follow it too.
  findDialog->m_nThin = r->thin.value ? 1 : 0;
  findModel = m_find[IsThin() ? 1 : 0];
  qmFeatureList::FindBySimilarVolume(includeSuppressed, includeUnsuppressed, volumeMode, reference, tolerancePercent,
                                     referenceVolume);
}

void qmRevolveList::RunRevolveReplace(bool onSelected) {
  const int thin = replaceDialog->m_nThin == 1 ? 1 : 0;
  const modCvRevolve* m = FindReader(thin);
  const modCvRevolve* r = ReplaceReader(thin);
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    const modCvRevolve* f = qmListReader<modCvRevolve>(feature);
    std::unique_ptr<modFeature> work(CreateModel(nullptr, nullptr, m_types[thin]));
    modCvRevolve* w = qmListReader<modCvRevolve>(work.get());
    if (!f || !w) return;
    // Starting from the feature's own values means that whatever the loop skips is applied
    // unchanged.
    work->CopyValues(feature);
    // The new angle and wall go only to the directions whose angle meets the criterion.
    bool took = false;
    for (int k = 0; k < 2; ++k) {
      // Given an equal criterion of 1.5 and angles of 1.5 and 0.5, only the first direction takes
      // the new angle and wall.
      if (modParam<double>::Compare(m->angle[k], f->angle[k]) == 0) continue;
      w->angle[k] = r->angle[k];
      w->wallThickness[k] = r->wallThickness[k];
      took = true;
    }
    // The row is refreshed after each successful apply, but report 6 is sent only when at least
    // one direction took new values.
    if (ApplyReplace(work.get(), feature)) {
      AddResultRow(feature, line, 1);
      if (took) ReportStatus(6, -1);
    }
  });
}

// The solid name comes first and the thin one second, matching slots 0 and 1. Literals live for
// the whole run, as the stored pointers require.
qmBossRevolveList::qmBossRevolveList() : qmRevolveList(cvUIRevolve::kBoss, "Revolution", "RevolutionThin") {}

qmCutRevolveList::qmCutRevolveList() : qmRevolveList(cvUIRevolve::kCut, "RevCut", "RevCutThin") {}
