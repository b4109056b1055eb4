/*
 * Searches scales with two find models, the base template's for uniform scales and a second one
 * for scales per axis, and Matches accepts a feature that fits either switched-on model.
 * EditFindValues fills both models, while a picked scale fills only the one of its own kind. A
 * replace works differently from the search: one shared model is applied as it stands to each
 * feature.
 */
#include "featurefind/lists/qmScaleList.h"

#include "featurefind/windows/ReportStatus.h"

namespace {

// A dialog's scale-about entry (0 any, 1 + the type) as a criterion.
modParam<long> RvnScaleAboutCriterion(int index) {
  // Entries 1 to 3 become types 0 to 2, so entry 2 asks for type 1. Any other entry yields -1 with
  // no comparison.
  return index >= 1 && index <= 3 ? modParam<long>(index - 1, modParamOpEqual) : modParam<long>(-1, modParamOpNone);
}

}  // namespace

qmScaleList::qmScaleList() : qmSingleKindList("Scale") {
  // This model must exist before ResetFindModels, which skips a missing reader and would leave the
  // per-axis criteria unset.
  m_pPerAxisModel = RvnNewModel<modScale, modCvScale>(nullptr, nullptr);
  ResetFindModels();
  ResetReplaceModel();
}

// Only the per-axis model is released here; it is the one this class creates itself.
qmScaleList::~qmScaleList() {
  delete m_pPerAxisModel;
  m_pPerAxisModel = nullptr;
}

modCvScale* qmScaleList::PerAxisReader() const { return RvnReaderOf<modScale, modCvScale>(m_pPerAxisModel); }

void qmScaleList::ResetFindModels() {
  for (modCvScale* m : {UniformReader(), PerAxisReader()}) {
    if (!m) continue;
    const bool uniform = m == UniformReader();
    m->scaleType = modParam<long>(-1, modParamOpNone);
    // The compared flag keeps the two models apart: a scale whose flag is true can fit only the
    // uniform model, one whose flag is false only the per-axis model.
    m->uniform = modParam<bool>(uniform, modParamOpEqual);
    m->factorX = m->factorY = m->factorZ = modParam<double>(1.0, modParamOpNone);
  }
}

void qmScaleList::ResetReplaceModel() {
  modCvScale* r = ReplaceReader();
  if (!r) return;
  // Excluded means "leave the scale's value alone", so a freshly reset model changes nothing.
  r->scaleType = modParam<long>(-1, modParamOpExcluded);
  r->uniform = modParam<bool>(false, modParamOpExcluded);
  r->factorX = r->factorY = r->factorZ = modParam<double>(1.0, modParamOpExcluded);
}

void qmScaleList::ResetFindValues() {
  ResetFindModels();
  RenewFindDialog();
}

bool qmScaleList::EditFindValues() {
  if (!RunModal(*findDialog)) return false;
  const CScaleDlg* d = findDialog;
  modCvScale* uniform = UniformReader();
  modCvScale* perAxis = PerAxisReader();
  // Both models share the scale-about criterion, since the dialog has a single entry for it.
  uniform->scaleType = perAxis->scaleType = RvnScaleAboutCriterion(d->m_nAboutIndex);
  modParam<double>* axes[3] = {&perAxis->factorX, &perAxis->factorY, &perAxis->factorZ};
  for (int k = 0; k < 3; ++k) *axes[k] = modParam<double>(d->m_dFactor[k], RvnCompareOperator(d->m_nState[k]));
  perAxis->uniform = modParam<bool>(false, modParamOpEqual);
  // One factor is enough for a uniform scale. factorY and factorZ of this model stay uncompared,
  // as ResetFindModels left them.
  uniform->factorX = modParam<double>(d->m_dFactor[CScaleDlg::kUniform], RvnCompareOperator(d->m_nState[CScaleDlg::kUniform]));
  uniform->uniform = modParam<bool>(true, modParamOpEqual);
  return true;
}

bool qmScaleList::TakeFindValuesFromFeature(IFeature* feature) {
  std::unique_ptr<modScale> picked = ReadPicked(feature);
  const modCvScale* s = RvnReaderOf<modScale, modCvScale>(picked.get());
  if (!s) return false;
  CScaleDlg* d = findDialog;
  const long type = s->scaleType.value;
  d->m_nAboutIndex = type >= 0 && type <= 2 ? int(type) + 1 : 0;
  const modParam<long> about = RvnScaleAboutCriterion(d->m_nAboutIndex);
  // The other kind's model keeps its old criteria. That does no harm to the result, because its
  // switch goes off and Matches then ignores it.
  if (s->uniform.value) {
    d->m_nUniform = 1;
    d->m_nPerAxis = 0;
    d->m_dFactor[CScaleDlg::kUniform] = s->factorX.value;
    d->m_nState[CScaleDlg::kUniform] = 3;
    modCvScale* m = UniformReader();
    m->scaleType = about;
    m->factorX = modParam<double>(s->factorX.value, modParamOpEqual);
    m->uniform = modParam<bool>(true, modParamOpEqual);
  } else {
    d->m_nPerAxis = 1;
    d->m_nUniform = 0;
    const double factors[3] = {s->factorX.value, s->factorY.value, s->factorZ.value};
    modCvScale* m = PerAxisReader();
    modParam<double>* axes[3] = {&m->factorX, &m->factorY, &m->factorZ};
    for (int k = 0; k < 3; ++k) {
      d->m_dFactor[k] = factors[k];
      d->m_nState[k] = 3;
      *axes[k] = modParam<double>(factors[k], modParamOpEqual);
    }
    m->scaleType = about;
    m->uniform = modParam<bool>(false, modParamOpEqual);
  }
  return true;
}

// Each model counts only while its switch is on; with both off, nothing matches.
bool qmScaleList::Matches(modFeature* feature) {
  const CScaleDlg* d = findDialog;
  return (d->m_nUniform != 0 && ScoreMatches(ownFindModel, feature)) ||
         (d->m_nPerAxis != 0 && ScoreMatches(m_pPerAxisModel, feature));
}

bool qmScaleList::EditReplaceValues(int, qmFeatureList*) {
  if (modFeature* first = FirstSelected()) replaceDialog->LoadFromFeature(first, SeveralSelected());
  if (!RunModal(*replaceDialog)) return false;
  // The reset comes after the OK, so a cancel keeps the previous replace values. It also clears a
  // scale-about type left from an earlier run, which the next step sets only for some entries.
  ResetReplaceModel();
  const CScaleDlg* d = replaceDialog;
  modCvScale* r = ReplaceReader();
  // Only a centroid or the origin can be written: a coordinate system needs its reference.
  if (d->m_nAboutIndex == 1 || d->m_nAboutIndex == 2) r->scaleType = modParam<long>(d->m_nAboutIndex - 1, modParamOpEqual);
  const bool uniform = d->m_nUniform != 0;
  modParam<double>* axes[3] = {&r->factorX, &r->factorY, &r->factorZ};
  for (int k = 0; k < 3; ++k) {
    // A uniform scale feeds its single row to all three axes: a factor of 1.02 lands in X, Y and Z
    // alike.
    const int row = uniform ? CScaleDlg::kUniform : k;
    *axes[k] = RvnReplaceValue(d->m_dFactor[row], d->m_bHasFactor[row]);
  }
  // The uniform flag goes with a factor only: written alone, a scale per axis would be made
  // uniform by its first factor.
  const bool anyFactor = r->factorX.op == modParamOpEqual || r->factorY.op == modParamOpEqual || r->factorZ.op == modParamOpEqual;
  r->uniform = RvnReplaceValue(uniform, anyFactor);
  return true;
}

void qmScaleList::RunScaleReplace(bool onSelected) {
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    // The replace model goes in directly, without a working copy per feature, so its excluded
    // entries are what preserve a scale's own values. The row and report follow only a successful
    // apply.
    if (ApplyReplace(ownReplaceModel, feature)) {
      AddResultRow(feature, line, 1);
      ReportStatus(6, -1);
    }
  });
}
