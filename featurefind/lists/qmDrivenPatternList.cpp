/*
 * Searches sketch-driven and table-driven patterns by seeds, flag and instance count through one
 * shared body of code. The shared class owns the dialog and the find model and reaches a kind's
 * values only through virtual accessors, which the template and the two final lists supply.
 * Criteria enter through the dialog, typed or copied from a picked pattern, and WriteCriteria then
 * moves them into the model. Construct has to run from a list's own constructor, because it calls
 * those virtual methods.
 */
#include "featurefind/lists/qmDrivenPatternList.h"

#include "featurefind/dialogs/CCvUiFindDrivenPattern.h"
#include "featurefind/lists/qmListModels.h"
#include "featurefind/qmrvnApp.h"
#include "featuremodel/modCvSketchPattern.h"
#include "featuremodel/modCvTablePattern.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/CCvModelDoc.h"
#include "platform/mfc/UserAgent.h"

// ---- Shared ------------------------------------------------------------------------------------

void qmDrivenPatternList::Construct() {
  m_pFindModel = CreateModel(nullptr, nullptr, CString());
  // The reset reads the model through its accessors, so the model must exist by now.
  ResetModel();
  // The base gets a second pointer to the same model; m_pFindModel remains the owner.
  findModel = m_pFindModel;
  replaceModel = nullptr;
  m_pFindDlg = NewDialog();
}

qmDrivenPatternList::~qmDrivenPatternList() {
  delete m_pFindDlg;
  // The base's pointer is cleared before the model is deleted, so the base destructor, which runs
  // afterwards, does not see a dangling one.
  findModel = nullptr;
  delete m_pFindModel;
}

void qmDrivenPatternList::ResetModel() {
  modPatternSeeds* seeds = Seeds(m_pFindModel);
  // This check also covers the calls below. Seeds is null exactly when the model has no reader of
  // the kind, and Instances, Flag and ClearOtherValues use that reader without testing it.
  if (!seeds) return;
  seeds->features = modParam<QMFpArray<IFeature*>>(QMFpArray<IFeature*>(), modParamOpNone);
  seeds->featureCount = modParam<long>(0, modParamOpNone);
  seeds->kind = modParam<long>(0, modParamOpNone);
  seeds->count = modParam<long>(0, modParamOpNone);
  *Instances(m_pFindModel) = ResetInstances();
  *Flag(m_pFindModel) = modParam<bool>(false, modParamOpNone);
  ClearOtherValues(m_pFindModel, false);
}

bool qmDrivenPatternList::WriteCriteria() {
  modPatternSeeds* seeds = Seeds(m_pFindModel);
  CCvUiFindDrivenPattern* d = m_pFindDlg;
  // As in the reset, a null seed block means the other accessors must not be called.
  if (!seeds || !d) return false;
  seeds->features = modParam<QMFpArray<IFeature*>>(QMFpArray<IFeature*>(), modParamOpNone);
  seeds->featureCount = modParam<long>(0, modParamOpNone);
  ClearOtherValues(m_pFindModel, true);
  *Instances(m_pFindModel) = modParam<long>(long(d->m_dInstanceValue), qmCompareStateCode(d->m_nInstanceState));
  *Flag(m_pFindModel) = d->m_nFlagIndex == 0   ? modParam<bool>(true, modParamOpNone)
                        : d->m_nFlagIndex == 1 ? modParam<bool>(false, modParamOpEqual)
                                               : modParam<bool>(true, modParamOpEqual);
  // The dialog holds the numbers as doubles and the casts to long drop any fraction, so 4.9 is
  // compared as 4.
  seeds->kind = qmSeedKindCriterion(d->m_nKindIndex);
  seeds->count = modParam<long>(long(d->m_dSeedValue), qmCompareStateCode(d->m_nSeedState));
  return true;
}

bool qmDrivenPatternList::EditFindValues() {
  if (!m_pFindDlg) return false;
  // The scope object lives until the method returns, so it covers the whole time the dialog is
  // open.
  qmrvnResourceScope scope;
  if (m_pFindDlg->DoModal() != IDOK) return false;
  return WriteCriteria();
}

bool qmDrivenPatternList::TakeFindValuesFromFeature(IFeature* feature) {
  if (!feature || !m_pFindDlg) return false;
  std::unique_ptr<modFeature> picked(CreateModel(feature, qmListWorkHostDoc(), CString()));
  // HasDefinition is true only with a reader present, which is what makes the unchecked use of
  // Seeds and Flag below valid.
  if (!picked || !HasDefinition(picked.get())) return false;
  CCvUiFindDrivenPattern* d = m_pFindDlg;
  TakeInstances(picked.get(), d);
  qmTakeSeedCriteria(*Seeds(picked.get()), *d);
  // The flag is always set to a compared entry: 2 for true, 1 for false. WriteCriteria leaves it
  // out only for entry 0.
  d->m_nFlagIndex = Flag(picked.get())->value ? 2 : 1;
  return WriteCriteria();
}

void qmDrivenPatternList::ResetFindValues() {
  // Model and dialog are reset together, so that an OK on the new dialog does not bring back old
  // entries.
  ResetModel();
  if (m_pFindDlg) {
    delete m_pFindDlg;
    m_pFindDlg = NewDialog();
  }
}

void qmDrivenPatternList::AddResultRow(modFeature* feature, int index, int state) {
  InsertFeatureRow(feature, index, state);
}

// ---- What the kinds give alike --------------------------------------------------------------

template <class Kind, class Reader, class Dialog>
Reader* qmDrivenPatternOf<Kind, Reader, Dialog>::ReaderOf(modFeature* model) {
  return qmListReader<Reader>(model);
}

template <class Kind, class Reader, class Dialog>
modFeature* qmDrivenPatternOf<Kind, Reader, Dialog>::CreateModel(IFeature* feature, IModelDoc* document,
                                                                  const CString&) {
  return qmNewListModel<Kind, Reader>(feature, document);
}

template <class Kind, class Reader, class Dialog>
CCvUiFindDrivenPattern* qmDrivenPatternOf<Kind, Reader, Dialog>::NewDialog() const {
  return new Dialog;
}

template <class Kind, class Reader, class Dialog>
modPatternSeeds* qmDrivenPatternOf<Kind, Reader, Dialog>::Seeds(modFeature* model) const {
  Reader* r = ReaderOf(model);
  return r ? &r->seeds : nullptr;
}

template <class Kind, class Reader, class Dialog>
modParam<bool>* qmDrivenPatternOf<Kind, Reader, Dialog>::Flag(modFeature* model) const {
  // There is no null test here, so callers must first have a result from Seeds or HasDefinition.
  return &ReaderOf(model)->geometryPattern;
}

template <class Kind, class Reader, class Dialog>
bool qmDrivenPatternOf<Kind, Reader, Dialog>::HasDefinition(modFeature* model) const {
  Reader* r = ReaderOf(model);
  return r && r->definition;
}

// The member templates are defined in this source file, so each kind must be instantiated here for
// its list to link. A further kind needs its own line.
template class qmDrivenPatternOf<modSketchPattern, modCvSketchPattern, CCvUiFindSketchPattern>;
template class qmDrivenPatternOf<modTablePattern, modCvTablePattern, CCvUiFindTablePattern>;

// ---- Sketch-driven patterns --------------------------------------------------------------------

qmSketchPatternList::qmSketchPatternList() : qmDrivenPatternOf("SketchPattern") { Construct(); }

modParam<long>* qmSketchPatternList::Instances(modFeature* model) const { return &ReaderOf(model)->sketchNumber; }

void qmSketchPatternList::ClearOtherValues(modFeature* model, bool) const {
  auto* r = ReaderOf(model);
  r->referenceX = modParam<double>(0.0, modParamOpNone);
  r->referenceY = modParam<double>(0.0, modParamOpNone);
  r->referenceZ = modParam<double>(0.0, modParamOpNone);
  r->referenceKind = modParam<long>(0, modParamOpNone);
  r->referenceOff = modParam<int>(0, modParamOpNone);
}

// No instance comparison after a reset, unlike the table-driven list.
modParam<long> qmSketchPatternList::ResetInstances() const { return modParam<long>(0, modParamOpNone); }

void qmSketchPatternList::TakeInstances(modFeature*, CCvUiFindDrivenPattern* dialog) const {
  // Only the comparison state is set; the picked pattern itself is not read.
  dialog->m_nInstanceState = 2;
}

// ---- Table-driven patterns ---------------------------------------------------------------------

qmTablePatternList::qmTablePatternList() : qmDrivenPatternOf("TablePattern") { Construct(); }

modParam<long>* qmTablePatternList::Instances(modFeature* model) const { return &ReaderOf(model)->instanceCount; }

void qmTablePatternList::ClearOtherValues(modFeature* model, bool) const {
  // The reference kind (the long) is neither reset nor compared.
  auto* r = ReaderOf(model);
  r->referenceOn = modParam<bool>(true, modParamOpNone);
  r->referenceOff = modParam<int>(0, modParamOpNone);
}

// The criterion is the left operand, 0 < count, so a pattern with a single instance already
// passes.
modParam<long> qmTablePatternList::ResetInstances() const { return modParam<long>(0, modParamOpLess); }

void qmTablePatternList::TakeInstances(modFeature* picked, CCvUiFindDrivenPattern* dialog) const {
  // A pattern of 12 instances puts 12.0 in the dialog, which WriteCriteria casts back to 12.
  dialog->m_dInstanceValue = double(ReaderOf(picked)->instanceCount.value);
  dialog->m_nInstanceState = 3;
}
