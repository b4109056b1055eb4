/*
 * Turns the values of a dome, a rib or a draft into parameter rows and moves them between those
 * rows and the feature's reader. BuildParams creates the rows, ReadValues fills them from the
 * reader and ApplyValues writes them back, so the three must agree on ids and reader fields. When
 * ReaderAs gives null, the own values are neither read nor written. A draft also decides in
 * PaintCustomParam whether the source's option suits the target.
 */
#include "paint/wrappers/modCvdbrDomeRibDraft.h"

#include "featuremodel/modCvDome.h"
#include "featuremodel/modCvDraft.h"
#include "featuremodel/modCvRib.h"
#include "paint/control/qmdbrSettings.h"

// ---- Dome ------------------------------------------------------------------------------------

modCvdbrDome::modCvdbrDome(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  // Called from this body and not from the base constructor, so that a virtual call made under it
  // would reach the overrides of this class.
  MakeFeature(qmsrvFeatDome);
}

modCvdbrDome::~modCvdbrDome() { DeleteFeature(); }

void modCvdbrDome::BuildParams() {
  AddParam(kDbrDomeHeight, 543, moddbrKindLength, moddbrRuleDirect);
  modCvdbrFeature::BuildParams();
}

void modCvdbrDome::ReadValues() {
  // The base values are read before the reader is tested, so they are filled even when the reader
  // is not a dome's.
  modCvdbrFeature::ReadValues();
  if (modCvDome* r = ReaderAs<modCvDome>()) SetParam(kDbrDomeHeight, r->distance.value);
}

void modCvdbrDome::ApplyValues() {
  if (modCvDome* r = ReaderAs<modCvDome>()) ApplyParam(kDbrDomeHeight, r->distance);
}

// ---- Rib --------------------------------------------------------------------------------------
// The reader's side flags: "first side" is its second-side flag (side code 1), "second side"
// its both-sides flag (side code 2).

modCvdbrRib::modCvdbrRib(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatRib);
}

modCvdbrRib::~modCvdbrRib() { DeleteFeature(); }

void modCvdbrRib::BuildParams() {
  AddParam(kDbrRibSide, 776, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapRibSide));
  AddParam(kDbrRibThickness, 544, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrRibDraft, 545, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrRibDraftAngle, 546, moddbrKindAngle, moddbrRuleWhenBothOn, kDbrRibDraft);
  AddParam(kDbrRibDraftOutward, 775, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrRibDraft);
  // Unlisted: the flag serves the second option below, which is tied to it.
  AddParam(kDbrRibHasSecondOption, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrRibSecondOption, 770, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrRibHasSecondOption,
           &GetEnumTextMap(qmdbrMapRibSecondOption));
  modCvdbrFeature::BuildParams();
}

void modCvdbrRib::ReadValues() {
  modCvdbrFeature::ReadValues();
  modCvRib* r = ReaderAs<modCvRib>();
  if (!r) return;
  // The reader's names don't tell the contents: value2 is the thickness, value1 the draft angle,
  // flag1 the draft switch and flag2 its outward side. ApplyValues uses the same pairs, so change
  // both together.
  SetParam(kDbrRibThickness, r->value2.value);
  SetParam(kDbrRibDraft, static_cast<unsigned char>(r->flag1.value ? 1 : 0));
  SetParam(kDbrRibDraftAngle, r->value1.value);
  SetParam(kDbrRibSide, int(r->side.value));
  SetParam(kDbrRibDraftOutward, static_cast<unsigned char>(r->flag2.value ? 1 : 0));
  // Only a choice1 of 1 turns the flag on; the code in choice2 is stored either way.
  SetParam(kDbrRibHasSecondOption, static_cast<unsigned char>(r->choice1.value == 1 ? 1 : 0));
  SetParam(kDbrRibSecondOption, int(r->choice2.value));
}

void modCvdbrRib::ApplyValues() {
  modCvRib* r = ReaderAs<modCvRib>();
  if (!r) return;
  ApplyParam(kDbrRibThickness, r->value2);
  ApplyParam(kDbrRibDraft, r->flag1);
  ApplyParam(kDbrRibDraftAngle, r->value1);
  // One row becomes two flags that are never both on: 1 sets flag5, 2 sets flag4, 0 clears both. A
  // missing row or value counts as 0. Both are assigned every time, so an earlier side cannot
  // survive.
  int side = 0;
  if (const moddbrParam* p = FindParam(kDbrRibSide))
    if (const int* v = p->ValueAs<int>()) side = *v;
  r->flag5 = modParam<bool>(side == 1, kDbrStateActive);
  r->flag4 = modParam<bool>(side != 0 && side != 1, kDbrStateActive);
  ApplyParam(kDbrRibDraftOutward, r->flag2);
  ApplyParam(kDbrRibSecondOption, r->choice2);
}

// ---- Draft ----------------------------------------------------------------------------------

modCvdbrDraft::modCvdbrDraft(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatDraft);
}

modCvdbrDraft::~modCvdbrDraft() { DeleteFeature(); }

void modCvdbrDraft::BuildParams() {
  // Unlisted: PaintCustomParam reads it to judge the target, and ApplyValues does not write it
  // back.
  AddParam(kDbrDraftType, 0, moddbrKindInt32, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrDraftAngle, 547, moddbrKindAngle, moddbrRuleDirect);
  AddParam(kDbrDraftOption, 752, moddbrKindEnum16, moddbrRuleCustom, -1, &GetEnumTextMap(qmdbrMapDraftOption));
  modCvdbrFeature::BuildParams();
}

void modCvdbrDraft::ReadValues() {
  modCvdbrFeature::ReadValues();
  modCvDraft* r = ReaderAs<modCvDraft>();
  if (!r) return;
  SetParam(kDbrDraftType, r->draftType.value);
  SetParam(kDbrDraftAngle, r->angle.value);
  SetParam(kDbrDraftOption, r->propagation.value);
}

void modCvdbrDraft::ApplyValues() {
  modCvDraft* r = ReaderAs<modCvDraft>();
  if (!r) return;
  ApplyParam(kDbrDraftAngle, r->angle);
  ApplyParam(kDbrDraftOption, r->propagation);
}

bool modCvdbrDraft::InitCustomParamState(moddbrParam* param) {
  // The option is the one row added here under moddbrRuleCustom, so it gets its starting state
  // here.
  if (param && param->id == kDbrDraftOption) param->state = kDbrStateActive;
  return true;
}

// False means a missing source or target; a skipped parameter still returns true. Option 3 onto a
// target of type 1 is not copied and the target keeps its own, while option 1 is copied there.
bool modCvdbrDraft::PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  if (!source || !newTarget) return false;
  if (!currentParam || currentParam->id != kDbrDraftOption) return true;
  moddbrParam* from = source->FindParam(kDbrDraftOption);
  if (!from) {
    currentParam->state = kDbrStateExcluded;
    newTarget->ExcludeParam(kDbrDraftOption);
    return true;
  }
  // A source row without a value counts as 0, passes the type test and still goes to AssignFrom.
  const short* code = from->ValueAs<short>();
  const short option = code ? *code : 0;
  const moddbrParam* type = newTarget->FindParam(kDbrDraftType);
  const int* targetType = type ? type->ValueAs<int>() : nullptr;
  // Propagation to all, inner or outer faces only makes a neutral-plane draft.
  if (targetType && *targetType != 0 && option > 1) return true;
  if (moddbrParam* to = newTarget->FindParam(kDbrDraftOption)) to->AssignFrom(*from);
  return true;
}

// ---- No parameters --------------------------------------------------------------------------

modCvdbrNoParam::modCvdbrNoParam(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  // No row or value method is overridden, so the rows are those of modCvdbrFeature.
  MakeFeature(qmsrvFeatUnsupported);
}

modCvdbrNoParam::~modCvdbrNoParam() { DeleteFeature(); }
