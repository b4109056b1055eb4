/*
 * Carries shell and scale values between a feature's reader and its paint parameters. Shells use
 * plain direct rows. A scale has one factor row or three depending on its uniform flag, so copying
 * between two scales of different modes cannot go row by row: PaintTypeParam handles that switch,
 * while PaintCustomParam decides about the reference. Build, read and apply must agree on the
 * mode, because it decides which factor ids are used.
 */
#include "paint/wrappers/modCvdbrShellScale.h"

#include "featuremodel/modCvScale.h"
#include "featuremodel/modCvShell.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrSettings.h"

namespace dbr_shell_scale {

constexpr int kReferenceCoordinateSystem = 2;
constexpr int kStrUniform = 682;
constexpr int kStrPerAxis = 683;

// The list is built on the first call and then shared. It holds the uniform factor and the three
// axis factors together, since a change of mode drops one set and brings in the other.
const QMFpArray<long>& FactorIds() {
  static const QMFpArray<long> ids = DbrIdList({kDbrScaleFactor, kDbrScaleFactorX, kDbrScaleFactorY, kDbrScaleFactorZ});
  return ids;
}

}  // namespace dbr_shell_scale

// ---- Shells -------------------------------------------------------------------------------------

modCvdbrShell::modCvdbrShell(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatShell);
}

modCvdbrShell::~modCvdbrShell() { DeleteFeature(); }

void modCvdbrShell::BuildParams() {
  AddParam(kDbrShellThickness, 669, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrShellOutward, 670, moddbrKindEnum8, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapShellDirection));
  modCvdbrFeature::BuildParams();
}

void modCvdbrShell::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvShell* r = ReaderAs<modCvShell>();
  if (!r) return;
  SetParam(kDbrShellThickness, r->thickness.value);
  // Any nonzero option is stored as 1, in a single byte to suit the 8-bit enum row.
  SetParam(kDbrShellOutward, static_cast<unsigned char>(r->option.value ? 1 : 0));
}

void modCvdbrShell::ApplyValues() {
  modCvShell* r = ReaderAs<modCvShell>();
  if (!r) return;
  ApplyParamOrZero(kDbrShellThickness, r->thickness);
  ApplyParamOrZero(kDbrShellOutward, r->option);
}

// ---- Scales -------------------------------------------------------------------------------------

modCvdbrScale::modCvdbrScale(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatScale);
}

modCvdbrScale::~modCvdbrScale() { DeleteFeature(); }

void modCvdbrScale::BuildParams() {
  AddParam(kDbrScaleReference, 671, moddbrKindEnum32, moddbrRuleCustom, -1, &GetEnumTextMap(qmdbrMapScaleReference));
  AddParam(kDbrScaleUniform, 672, moddbrKindTypeCode, moddbrRuleTypeRule);
  const modCvScale* r = ReaderAs<modCvScale>();
  // The factor rows are chosen by the reader's mode when the list is built. Without a reader the
  // three axis rows are added.
  if (r && r->uniform.value) {
    AddParam(kDbrScaleFactor, 673, moddbrKindDouble, moddbrRuleWhenBothOn, kDbrScaleUniform);
  } else {
    AddParam(kDbrScaleFactorX, 674, moddbrKindDouble, moddbrRuleWhenBothOff, kDbrScaleUniform);
    AddParam(kDbrScaleFactorY, 675, moddbrKindDouble, moddbrRuleWhenBothOff, kDbrScaleUniform);
    AddParam(kDbrScaleFactorZ, 676, moddbrKindDouble, moddbrRuleWhenBothOff, kDbrScaleUniform);
  }
}

void modCvdbrScale::ReadValues() {
  const modCvScale* r = ReaderAs<modCvScale>();
  if (!r) return;
  SetParam(kDbrScaleReference, int(r->scaleType.value));
  SetParam(kDbrScaleUniform, int(r->uniform.value ? 1 : 0));
  // The mode is taken from the parameter set just above, so the uniform flag has to be read before
  // the factors.
  if (DbrFlagValue(FindParam(kDbrScaleUniform))) {
    // The three factors are one in uniform scaling: the last one read stays.
    for (double f : {r->factorX.value, r->factorY.value, r->factorZ.value}) SetParam(kDbrScaleFactor, f);
  } else {
    SetParam(kDbrScaleFactorX, r->factorX.value);
    SetParam(kDbrScaleFactorY, r->factorY.value);
    SetParam(kDbrScaleFactorZ, r->factorZ.value);
  }
}

void modCvdbrScale::ApplyValues() {
  modCvScale* r = ReaderAs<modCvScale>();
  if (!r) return;
  ApplyParamOrZero(kDbrScaleReference, r->scaleType);
  ApplyParamOrZero(kDbrScaleUniform, r->uniform);
  if (DbrFlagValue(FindParam(kDbrScaleUniform))) {
    // One factor fills all three axis fields, so a painted 1.5 leaves X, Y and Z at 1.5.
    for (modParam<double>* f : {&r->factorX, &r->factorY, &r->factorZ}) ApplyParamOrZero(kDbrScaleFactor, *f);
  } else {
    ApplyParamOrZero(kDbrScaleFactorX, r->factorX);
    ApplyParamOrZero(kDbrScaleFactorY, r->factorY);
    ApplyParamOrZero(kDbrScaleFactorZ, r->factorZ);
  }
}

bool modCvdbrScale::PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  if (!source || !newTarget) return false;
  if (!currentParam || currentParam->id != kDbrScaleReference) return true;
  const moddbrParam* from = source->FindParam(kDbrScaleReference);
  // A source that has no reference row takes the row out of play in both this wrapper and the new
  // target.
  if (!from) {
    ExcludeParam(kDbrScaleReference);
    newTarget->ExcludeParam(kDbrScaleReference);
    return true;
  }
  // The unsigned comparison lets 0 and 1 through and stops 2 and above. A negative code is stopped
  // too, as -1 becomes a very large number. The target then keeps its own reference.
  if (unsigned(DbrIntValue(from, 0)) >= unsigned(dbr_shell_scale::kReferenceCoordinateSystem)) return true;
  if (moddbrParam* to = newTarget->FindParam(kDbrScaleReference)) to->AssignFrom(*from);
  return true;
}

bool modCvdbrScale::InitCustomParamState(moddbrParam* param) {
  if (param && param->id == kDbrScaleReference) param->state = kDbrStateActive;
  return true;
}

bool modCvdbrScale::PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  if (!currentParam || currentParam->id != kDbrScaleUniform) return true;
  const moddbrParam* from = source ? source->FindParam(kDbrScaleUniform) : nullptr;
  // Without a uniform flag at the source its factors cannot be interpreted, so the mode and all
  // factor ids are excluded together.
  if (!from) {
    ExcludeTypeParams(currentParam, newTarget, dbr_shell_scale::FactorIds());
    return true;
  }
  // Scales of the same mode need no switch; their factors are left to the both-on and both-off
  // rules given in BuildParams.
  if (from->FirstByte() == currentParam->FirstByte()) return true;
  TakeSourceTypeParams(currentParam, source, newTarget, dbr_shell_scale::FactorIds());
  return true;
}

CString modCvdbrScale::GetTypeText(int uniform) {
  return LoadToolString(uniform != 0 ? dbr_shell_scale::kStrUniform : dbr_shell_scale::kStrPerAxis);
}
