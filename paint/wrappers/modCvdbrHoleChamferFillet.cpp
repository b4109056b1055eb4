/*
 * Moves the values of simple holes, chamfers and fillets between a feature's reader and the
 * parameter list that painting works on. BuildParams decides which parameters exist and which rule
 * governs them, ReadValues fills them from the reader, and ApplyValues puts them back into it, so
 * the three must agree on ids. A rule can name a flag parameter that source and target must share.
 * Blind holes and constant fillets are recognised by flags worked out from a type code and not
 * written back. Chamfers add PaintTypeParam for a source and target of different types.
 */
#include "paint/wrappers/modCvdbrHoleChamferFillet.h"

#include "featuremodel/modCvChamfer.h"
#include "featuremodel/modCvFillet.h"
#include "featuremodel/modCvHole.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrSettings.h"

namespace dbr_hole_chamfer_fillet {

// Flag parameters take their value as an unsigned char of 0 or 1, so SetParam is given this type
// rather than a bool.
unsigned char Byte(bool on) { return on ? 1 : 0; }

// The chamfer's type-specific ids, in the order the type rule hands them on.
const QMFpArray<long>& ChamferTypeIds() {
  // Built on the first call and shared afterwards. The type id and the keep-features id are left
  // out, so excluding or taking these ids does not name the keep-features flag.
  static const QMFpArray<long> ids =
      DbrIdList({kDbrChamferAngle, kDbrChamferDistance, kDbrChamferEqual, kDbrChamferDistance1, kDbrChamferDistance2,
                 kDbrChamferVertex1, kDbrChamferVertex2, kDbrChamferVertex3});
  return ids;
}

// Angle-distance and distance-distance chamfers convert into each other.
bool Convertible(int type) { return type == 1 || type == 2; }

}  // namespace dbr_hole_chamfer_fillet

// ---- Simple hole -------------------------------------------------------------------------------

modCvdbrHole::modCvdbrHole(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatHole);
}

modCvdbrHole::~modCvdbrHole() { DeleteFeature(); }

void modCvdbrHole::BuildParams() {
  AddParam(kDbrHoleBlind, 0, moddbrKindFlag, moddbrRuleDirect);
  // The depth depends on the blind flag of both holes: a blind source and a target with another
  // end condition leave the depth out.
  AddParam(kDbrHoleDepth, 528, moddbrKindLength, moddbrRuleWhenBothOn, kDbrHoleBlind);
  AddParam(kDbrHoleDiameter, 529, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrHoleDraft, 530, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrHoleDraftAngle, 531, moddbrKindAngle, moddbrRuleWhenBothOn, kDbrHoleDraft);
  modCvdbrFeature::BuildParams();
}

void modCvdbrHole::ReadValues() {
  modCvdbrFeature::ReadValues();
  modCvHole* r = ReaderAs<modCvHole>();
  if (!r) return;
  using dbr_hole_chamfer_fillet::Byte;
  SetParam(kDbrHoleDiameter, r->diameter.value);
  // Worked out from the end condition: 0 gives 1, and 1 gives 0. ApplyValues has no counterpart
  // for it.
  SetParam(kDbrHoleBlind, Byte(r->endCondition.value == 0));
  SetParam(kDbrHoleDepth, r->depth.value);
  SetParam(kDbrHoleDraft, Byte(r->draft.value));
  SetParam(kDbrHoleDraftAngle, r->draftAngle.value);
}

void modCvdbrHole::ApplyValues() {
  modCvHole* r = ReaderAs<modCvHole>();
  if (!r) return;
  // The values go into the reader's fields here; nothing is written to the model in this method.
  ApplyParam(kDbrHoleDiameter, r->diameter);
  ApplyParam(kDbrHoleDepth, r->depth);
  ApplyParam(kDbrHoleDraft, r->draft);
  ApplyParam(kDbrHoleDraftAngle, r->draftAngle);
}

// ---- Chamfer -----------------------------------------------------------------------------------

modCvdbrChamfer::modCvdbrChamfer(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatChamfer);
}

modCvdbrChamfer::~modCvdbrChamfer() { DeleteFeature(); }

void modCvdbrChamfer::BuildParams() {
  modCvChamfer* r = ReaderAs<modCvChamfer>();
  // Without a reader the type counts as 0, which takes the default branch and adds no
  // type-specific parameters.
  const int type = r ? r->chamferType.value : 0;
  AddParam(kDbrChamferType, 533, moddbrKindTypeCode, moddbrRuleTypeRule);
  switch (type) {
    case 1:
      AddParam(kDbrChamferDistance, 535, moddbrKindLength, moddbrRuleDirect);
      AddParam(kDbrChamferAngle, 534, moddbrKindAngle, moddbrRuleDirect);
      break;
    case 2:
      AddParam(kDbrChamferEqual, 536, moddbrKindFlag, moddbrRuleDirect);
      AddParam(kDbrChamferDistance1, 537, moddbrKindLength, moddbrRuleDirect);
      // The second distance matters while the two may differ, so it needs the equal flag off in
      // both chamfers.
      AddParam(kDbrChamferDistance2, 538, moddbrKindLength, moddbrRuleWhenBothOff, kDbrChamferEqual);
      break;
    case 3:
      AddParam(kDbrChamferEqual, 536, moddbrKindFlag, moddbrRuleDirect);
      // The vertex distances reuse text ids 537 and 538 of the two-distance type but have
      // parameter ids of their own, so the two types stay distinct when painting.
      AddParam(kDbrChamferVertex1, 537, moddbrKindLength, moddbrRuleDirect);
      AddParam(kDbrChamferVertex2, 538, moddbrKindLength, moddbrRuleWhenBothOff, kDbrChamferEqual);
      AddParam(kDbrChamferVertex3, 539, moddbrKindLength, moddbrRuleWhenBothOff, kDbrChamferEqual);
      break;
    default:
      break;
  }
  AddParam(kDbrChamferKeepFeatures, 758, moddbrKindEnum8, moddbrRuleDirect, -1,
           &GetEnumTextMap(qmdbrMapChamferOption));
  modCvdbrFeature::BuildParams();
}

void modCvdbrChamfer::ReadValues() {
  modCvdbrFeature::ReadValues();
  modCvChamfer* r = ReaderAs<modCvChamfer>();
  if (!r) return;
  using dbr_hole_chamfer_fillet::Byte;
  // This switch must stay in step with the one in BuildParams, which listed the parameters by the
  // same field. A value added to one case needs its AddParam in the matching case there.
  const int type = r->chamferType.value;
  SetParam(kDbrChamferType, type);
  switch (type) {
    case 1:
      SetParam(kDbrChamferAngle, r->angle.value);
      // Types 1 and 2 both keep their first distance in distance[0], under different parameter
      // ids.
      SetParam(kDbrChamferDistance, r->distance[0].value);
      break;
    case 2:
      SetParam(kDbrChamferEqual, Byte(r->equalDistances.value));
      SetParam(kDbrChamferDistance1, r->distance[0].value);
      SetParam(kDbrChamferDistance2, r->distance[1].value);
      break;
    case 3:
      SetParam(kDbrChamferEqual, Byte(r->equalDistances.value));
      SetParam(kDbrChamferVertex1, r->vertexDistance[0].value);
      SetParam(kDbrChamferVertex2, r->vertexDistance[1].value);
      SetParam(kDbrChamferVertex3, r->vertexDistance[2].value);
      break;
    default:
      break;
  }
  SetParam(kDbrChamferKeepFeatures, Byte(r->flagA.value));
}

void modCvdbrChamfer::ApplyValues() {
  modCvChamfer* r = ReaderAs<modCvChamfer>();
  if (!r) return;
  // The type has to go first, because the switch below reads it back from the reader. When a type
  // 2 source is painted on a type 1 target, the field becomes 2 and the two distances are applied;
  // with the order reversed, the angle and distance of the old type would be.
  ApplyParam(kDbrChamferType, r->chamferType);
  switch (r->chamferType.value) {
    case 1:
      ApplyParam(kDbrChamferAngle, r->angle);
      ApplyParam(kDbrChamferDistance, r->distance[0]);
      break;
    case 2:
      ApplyParam(kDbrChamferEqual, r->equalDistances);
      ApplyParam(kDbrChamferDistance1, r->distance[0]);
      ApplyParam(kDbrChamferDistance2, r->distance[1]);
      break;
    case 3:
      ApplyParam(kDbrChamferEqual, r->equalDistances);
      ApplyParam(kDbrChamferVertex1, r->vertexDistance[0]);
      ApplyParam(kDbrChamferVertex2, r->vertexDistance[1]);
      ApplyParam(kDbrChamferVertex3, r->vertexDistance[2]);
      break;
    default:
      break;
  }
  ApplyParam(kDbrChamferKeepFeatures, r->flagA);
}

bool modCvdbrChamfer::PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  // Parameters other than the type need no work here. Every path returns true, so the result does
  // not tell whether a conversion took place.
  if (!currentParam || currentParam->id != kDbrChamferType) return true;
  const QMFpArray<long>& ids = dbr_hole_chamfer_fillet::ChamferTypeIds();
  const moddbrParam* from = source ? source->FindParam(kDbrChamferType) : nullptr;
  // With no source type to compare, the type-specific values are excluded from painting.
  if (!from) {
    ExcludeTypeParams(currentParam, newTarget, ids);
    return true;
  }
  const int sourceType = DbrIntValue(from);
  const int targetType = DbrIntValue(currentParam);
  if (sourceType == targetType) return true;
  // Both types must be 1 or 2. Source 1 with target 2 passes on to the conversion, while source 1
  // with target 3 is excluded.
  if (!dbr_hole_chamfer_fillet::Convertible(sourceType) || !dbr_hole_chamfer_fillet::Convertible(targetType)) {
    ExcludeTypeParams(currentParam, newTarget, ids);
    return true;
  }
  TakeSourceTypeParams(currentParam, source, newTarget, ids);
  return true;
}

CString modCvdbrChamfer::GetTypeText(int type) {
  // The names are consecutive strings: type 1 loads 540, type 2 loads 541 and type 3 loads 542.
  // Other types give an empty text.
  if (type >= 1 && type <= 3) return LoadToolString(539 + type);
  return CString();
}

// ---- Fillet ------------------------------------------------------------------------------------

modCvdbrFillet::modCvdbrFillet(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatFillet);
}

modCvdbrFillet::~modCvdbrFillet() { DeleteFeature(); }

void modCvdbrFillet::BuildParams() {
  // Added first and kept off the list; the five parameters below name it as the flag their rule
  // tests.
  AddParam(kDbrFilletConstant, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrFilletRadius, 552, moddbrKindLength, moddbrRuleWhenBothOn, kDbrFilletConstant);
  AddParam(kDbrFilletPropagate, 814, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrFilletConstant);
  AddParam(kDbrFilletKeepFeatures, 758, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrFilletConstant);
  AddParam(kDbrFilletRoundCorners, 780, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrFilletConstant);
  AddParam(kDbrFilletOverflow, 781, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrFilletConstant,
           &GetEnumTextMap(qmdbrMapFilletOption));
  modCvdbrFeature::BuildParams();
}

void modCvdbrFillet::ReadValues() {
  modCvdbrFeature::ReadValues();
  modCvFillet* r = ReaderAs<modCvFillet>();
  if (!r) return;
  using dbr_hole_chamfer_fillet::Byte;
  // Fillet type 0 gives 1 and any other type gives 0, which shuts off the values below under the
  // both-on rule.
  SetParam(kDbrFilletConstant, Byte(r->filletType.value == 0));
  SetParam(kDbrFilletRadius, r->radius.value);
  SetParam(kDbrFilletPropagate, Byte(r->propagate.value));
  SetParam(kDbrFilletRoundCorners, Byte(r->roundCorners.value));
  SetParam(kDbrFilletKeepFeatures, Byte(r->keepFeatures.value));
  SetParam(kDbrFilletOverflow, r->overflowType.value);
}

void modCvdbrFillet::ApplyValues() {
  modCvFillet* r = ReaderAs<modCvFillet>();
  if (!r) return;
  // The constant flag is not applied, so painting leaves the fillet type as it is.
  ApplyParam(kDbrFilletRadius, r->radius);
  ApplyParam(kDbrFilletPropagate, r->propagate);
  ApplyParam(kDbrFilletRoundCorners, r->roundCorners);
  ApplyParam(kDbrFilletKeepFeatures, r->keepFeatures);
  ApplyParam(kDbrFilletOverflow, r->overflowType);
}

bool modCvdbrFillet::PaintTypeParameters() {
  // Stays in force until the function returns, so it covers both ApplyValues and WriteDefinition.
  qmResLoader scope(GetToolResourcePath());
  // Must come before WriteDefinition, which would otherwise write the definition without the
  // painted values. The result is false when there is no feature.
  ApplyValues();
  return feature && feature->WriteDefinition();
}
