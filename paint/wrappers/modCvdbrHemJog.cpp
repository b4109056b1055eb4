/*
 * Carries the values of hems and jogs between their readers and parameter rows, with the bend
 * allowance rows of both handled by shared helpers that take a table of ids. A hem's sizes are
 * gated by unlisted flags derived from its type, so its rows need no painting code here. A jog's
 * end condition instead decides in BuildParams which offset rows are listed, and in
 * PaintCustomParam which of them may be copied. Both places use the same three end tests, which
 * keeps listing and painting in step.
 */
#include "paint/wrappers/modCvdbrHemJog.h"

#include "featuremodel/modCvHem.h"
#include "featuremodel/modCvJog.h"
#include "paint/control/qmdbrSettings.h"
#include "paint/wrappers/modCvdbrBends.h"

namespace dbr_hem_jog {

// The order matters, since the entries are positional: the allowance type first, then a flag and
// its value for the table, the K factor, the allowance and the deduction.
const DbrAllowanceIds kHemAllowance = {kDbrHemAllowanceType, kDbrHemIsTable,     kDbrHemTable,
                                       kDbrHemIsKFactor,     kDbrHemKFactor,     kDbrHemIsAllowance,
                                       kDbrHemAllowance,     kDbrHemIsDeduction, kDbrHemDeduction};
const DbrAllowanceIds kJogAllowance = {kDbrJogAllowanceType, kDbrJogIsTable,     kDbrJogTable,
                                       kDbrJogIsKFactor,     kDbrJogKFactor,     kDbrJogIsAllowance,
                                       kDbrJogAllowance,     kDbrJogIsDeduction, kDbrJogDeduction};

// End 1 uses the offset and the first flag, end 2 the first flag alone, and end 4 the offset and
// the second flag. Other ends use none of the three.
bool UsesOffset(int end) { return end == 1 || end == 4; }
bool UsesSecondFlag(int end) { return end == 4; }
bool UsesFirstFlag(int end) { return end == 1 || end == 2; }

}  // namespace dbr_hem_jog

// ---- Hems ---------------------------------------------------------------------------------------

modCvdbrHem::modCvdbrHem(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatHem);
}

modCvdbrHem::~modCvdbrHem() { DeleteFeature(); }

void modCvdbrHem::BuildParams() {
  AddParam(kDbrHemPosition, 893, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapHemPosition));
  AddParam(kDbrHemType, 894, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapHemType));
  // This flag and the two unlisted ones below are gates that ReadValues derives from the hem type;
  // angle and radius share one.
  AddParam(kDbrHemHasLength, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrHemLength, 895, moddbrKindLength, moddbrRuleWhenBothOn, kDbrHemHasLength);
  AddParam(kDbrHemHasGap, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrHemGap, 896, moddbrKindLength, moddbrRuleWhenBothOn, kDbrHemHasGap);
  AddParam(kDbrHemShaped, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrHemAngle, 897, moddbrKindAngle, moddbrRuleWhenBothOn, kDbrHemShaped);
  AddParam(kDbrHemRadius, 898, moddbrKindLength, moddbrRuleWhenBothOn, kDbrHemShaped);
  AddParam(kDbrHemCustomAllowance, 885, moddbrKindFlag, moddbrRuleDirect);
  // The reader is needed here just for its allowance object, so the rows are still added without
  // one.
  const modCvHem* r = ReaderAs<modCvHem>();
  DbrAddAllowanceRows(this, dbr_hem_jog::kHemAllowance, moddbrRuleWhenBothOn, kDbrHemCustomAllowance,
                      r ? r->bendAllowance.value : nullptr);
  modCvdbrFeature::BuildParams();
}

void modCvdbrHem::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvHem* r = ReaderAs<modCvHem>();
  if (!r) return;
  SetParam(kDbrHemPosition, int(r->kind1.value));
  SetParam(kDbrHemType, int(r->hemKind.value));
  // Compared unsigned: a negative type uses none of the sizes.
  const unsigned long type = static_cast<unsigned long>(r->hemKind.value);
  // Type 0 has a length and a gap, type 1 a length alone, and types 2 and 3 an angle and a radius.
  // As unsigned, -1 becomes a huge number and fails this test, which a signed comparison would let
  // it pass.
  SetParam(kDbrHemHasLength, DbrByte(type <= 1));
  SetParam(kDbrHemHasGap, DbrByte(type == 0));
  SetParam(kDbrHemShaped, DbrByte(type == 2 || type == 3));
  SetParam(kDbrHemLength, r->length1.value);
  // The numbers in the field names do not follow the rows: the gap is length3 and the radius
  // length2. ApplyValues relies on the same pairing.
  SetParam(kDbrHemGap, r->length3.value);
  SetParam(kDbrHemAngle, r->angle.value);
  SetParam(kDbrHemRadius, r->length2.value);
  SetParam(kDbrHemCustomAllowance, DbrByte(r->ownAllowance.value));
  DbrReadAllowance(this, dbr_hem_jog::kHemAllowance, r->bendAllowance.value, r->ownAllowance.value);
}

// Sizes are written whatever the hem type, including those the type does not use. The three
// derived gates are left out because they follow from hemKind.
void modCvdbrHem::ApplyValues() {
  modCvHem* r = ReaderAs<modCvHem>();
  if (!r) return;
  ApplyParamOrZero(kDbrHemPosition, r->kind1);
  ApplyParamOrZero(kDbrHemType, r->hemKind);
  ApplyParamOrZero(kDbrHemLength, r->length1);
  ApplyParamOrZero(kDbrHemGap, r->length3);
  ApplyParamOrZero(kDbrHemAngle, r->angle);
  ApplyParamOrZero(kDbrHemRadius, r->length2);
  ApplyParamOrZero(kDbrHemCustomAllowance, r->ownAllowance);
  DbrApplyAllowance(this, dbr_hem_jog::kHemAllowance, r->bendAllowance.value);
}

// ---- Jogs ---------------------------------------------------------------------------------------

modCvdbrJog::modCvdbrJog(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatJog);
}

modCvdbrJog::~modCvdbrJog() { DeleteFeature(); }

void modCvdbrJog::BuildParams() {
  using namespace dbr_hem_jog;
  const modCvJog* r = ReaderAs<modCvJog>();
  // Without a reader the end counts as 0, which leaves the three offset rows unlisted.
  const int end = r ? int(r->extentKind.value) : 0;
  AddParam(kDbrJogDefaultRadius, 830, moddbrKindFlag, moddbrRuleDirect);
  // The gate works the other way round here: the jog's own radius matters when the default radius
  // is off.
  AddParam(kDbrJogRadius, 831, moddbrKindLength, moddbrRuleWhenBothOff, kDbrJogDefaultRadius);
  AddParam(kDbrJogEndCondition, 869, moddbrKindEnum32, moddbrRuleCustom, -1, &GetEnumTextMap(qmdbrMapJogEndCondition));
  // An unlisted offset row is still added, so it can be found by id. The listing reflects the
  // reader's end at the time of building and does not follow a later change of the end condition
  // row.
  AddParam(kDbrJogOffset, 917, moddbrKindLength, moddbrRuleCustom)->listed = DbrByte(UsesOffset(end));
  AddParam(kDbrJogSecondOffsetFlag, 918, moddbrKindFlag, moddbrRuleCustom)->listed = DbrByte(UsesSecondFlag(end));
  AddParam(kDbrJogFirstOffsetFlag, 879, moddbrKindFlag, moddbrRuleCustom)->listed = DbrByte(UsesFirstFlag(end));
  AddParam(kDbrJogDimension, 919, moddbrKindEnum32, moddbrRuleCustom, -1, &GetEnumTextMap(qmdbrMapJogDimensionOption));
  AddParam(kDbrJogFixedLength, 920, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrJogPlacement, 921, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapJogPlacement));
  AddParam(kDbrJogAngle, 897, moddbrKindAngle, moddbrRuleDirect);
  AddParam(kDbrJogCustomAllowance, 885, moddbrKindFlag, moddbrRuleDirect);
  DbrAddAllowanceRows(this, kJogAllowance, moddbrRuleWhenBothOn, kDbrJogCustomAllowance,
                      r ? r->bendAllowance.value : nullptr);
  modCvdbrFeature::BuildParams();
}

void modCvdbrJog::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvJog* r = ReaderAs<modCvJog>();
  if (!r) return;
  SetParam(kDbrJogDefaultRadius, DbrByte(r->flag1.value));
  SetParam(kDbrJogRadius, r->length1.value);
  SetParam(kDbrJogEndCondition, int(r->extentKind.value));
  SetParam(kDbrJogOffset, r->extentLength.value);
  SetParam(kDbrJogSecondOffsetFlag, DbrByte(r->kind4Flag.value));
  SetParam(kDbrJogFirstOffsetFlag, DbrByte(r->flag2.value));
  SetParam(kDbrJogDimension, int(r->kind2.value));
  SetParam(kDbrJogFixedLength, DbrByte(r->flag3.value));
  SetParam(kDbrJogPlacement, int(r->kind3.value));
  SetParam(kDbrJogAngle, r->angle.value);
  SetParam(kDbrJogCustomAllowance, DbrByte(r->ownAllowance.value));
  DbrReadAllowance(this, dbr_hem_jog::kJogAllowance, r->bendAllowance.value, r->ownAllowance.value);
}

void modCvdbrJog::ApplyValues() {
  modCvJog* r = ReaderAs<modCvJog>();
  if (!r) return;
  ApplyParamOrZero(kDbrJogDefaultRadius, r->flag1);
  ApplyParamOrZero(kDbrJogRadius, r->length1);
  ApplyParamOrZero(kDbrJogEndCondition, r->extentKind);
  ApplyParamOrZero(kDbrJogOffset, r->extentLength);
  ApplyParamOrZero(kDbrJogSecondOffsetFlag, r->kind4Flag);
  ApplyParamOrZero(kDbrJogFirstOffsetFlag, r->flag2);
  ApplyParamOrZero(kDbrJogDimension, r->kind2);
  ApplyParamOrZero(kDbrJogFixedLength, r->flag3);
  ApplyParamOrZero(kDbrJogPlacement, r->kind3);
  ApplyParamOrZero(kDbrJogAngle, r->angle);
  ApplyParamOrZero(kDbrJogCustomAllowance, r->ownAllowance);
  DbrApplyAllowance(this, dbr_hem_jog::kJogAllowance, r->bendAllowance.value);
}

// Decides the rows added with the custom rule, from the end condition to the dimension option.
// False is returned just for a missing feature; a row that may not be copied leaves the target's
// value alone and still returns true.
bool modCvdbrJog::PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  using namespace dbr_hem_jog;
  if (!source || !newTarget) return false;
  // A null row gets -1, which has to lie below the range, because currentParam is dereferenced
  // further down. The range test also relies on the five custom ids being numbered together, with
  // the end condition first and the dimension last.
  const int id = currentParam ? currentParam->id : -1;
  if (id < kDbrJogEndCondition || id > kDbrJogDimension) return true;
  const moddbrParam* from = source->FindParam(id);
  // A source without this row has nothing to give, so the row is excluded both on the parameter
  // passed in and on the target.
  if (!from) {
    currentParam->state = kDbrStateExcluded;
    newTarget->ExcludeParam(id);
    return true;
  }
  // Both ends are looked up again at each call, so an end condition that has already reached the
  // target counts when the offset rows are decided.
  const int s = DbrIntValue(source->FindParam(kDbrJogEndCondition), 0);
  const int t = DbrIntValue(newTarget->FindParam(kDbrJogEndCondition), 0);
  bool copy = false;
  switch (id) {
    case kDbrJogEndCondition:
    // These two depend on the source alone: they go from a jog with end 1, whatever the target's
    // end is.
    case kDbrJogDimension: copy = s == 1; break;
    // With both ends at 4 the offset and the second flag are copied and the first flag is not.
    // With source 4 and target 1 none of the three is, since the ends differ.
    case kDbrJogOffset: copy = s == t && UsesOffset(s); break;
    case kDbrJogSecondOffsetFlag: copy = s == t && UsesSecondFlag(s); break;
    case kDbrJogFirstOffsetFlag: copy = s == t && UsesFirstFlag(s); break;
    default: break;
  }
  if (copy)
    if (moddbrParam* to = newTarget->FindParam(id)) to->AssignFrom(*from);
  return true;
}

// Covers the same id range as PaintCustomParam, so the rows decided there start out active. Other
// rows, and a null one, are left as they are.
bool modCvdbrJog::InitCustomParamState(moddbrParam* param) {
  if (param && param->id >= kDbrJogEndCondition && param->id <= kDbrJogDimension) param->state = kDbrStateActive;
  return true;
}
