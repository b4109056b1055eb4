/*
 * Turns sheet-metal features and rips into lists of paint parameters and carries painted values
 * back. BuildParams adds the wrapper's own rows and then the base's; ReadValues fills them from
 * the feature's reader, and ApplyValues writes them into that same reader. The reader is fetched
 * anew in each method and may be absent, in which case nothing of the wrapper's own is read or
 * written.
 */
#include "paint/wrappers/modCvdbrSheetMetal.h"

#include "featuremodel/modCvRip.h"
#include "featuremodel/modCvSheetMetal.h"
#include "paint/control/qmdbrSettings.h"
#include "paint/wrappers/modCvdbrBends.h"

namespace dbr_sheet_metal {

// The ids are matched by position to the fields of DbrAllowanceIds, so the order here must follow
// that struct.
const DbrAllowanceIds kAllowance = {kDbrSheetMetalAllowanceType, kDbrSheetMetalIsTable,     kDbrSheetMetalTable,
                                    kDbrSheetMetalIsKFactor,     kDbrSheetMetalKFactor,     kDbrSheetMetalIsAllowance,
                                    kDbrSheetMetalAllowance,     kDbrSheetMetalIsDeduction, kDbrSheetMetalDeduction};

}  // namespace dbr_sheet_metal

// ---- The sheet-metal feature --------------------------------------------------------------------

modCvdbrSheetMetal::modCvdbrSheetMetal(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatSheetMetal);
}

modCvdbrSheetMetal::~modCvdbrSheetMetal() { DeleteFeature(); }

void modCvdbrSheetMetal::BuildParams() {
  AddParam(kDbrSheetMetalBendRadius, 791, moddbrKindLength, moddbrRuleDirect);
  const modCvSheetMetal* r = ReaderAs<modCvSheetMetal>();
  // Without a reader the helper gets null for the current allowance, but it is still called.
  DbrAddAllowanceRows(this, dbr_sheet_metal::kAllowance, moddbrRuleDirect, -1, r ? r->bendAllowance.value : nullptr);
  AddParam(kDbrSheetMetalAutoRelief, 792, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrSheetMetalReliefType, 793, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrSheetMetalAutoRelief,
           &GetEnumTextMap(qmdbrMapReliefType));
  // This flag is kept off the list: it exists to gate the ratio row below, which goes across when
  // both features have it on.
  AddParam(kDbrSheetMetalReliefByRatio, 0, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrSheetMetalAutoRelief)->listed = 0;
  AddParam(kDbrSheetMetalReliefRatio, 794, moddbrKindDouble, moddbrRuleWhenBothOn, kDbrSheetMetalReliefByRatio);
  modCvdbrFeature::BuildParams();
}

void modCvdbrSheetMetal::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvSheetMetal* r = ReaderAs<modCvSheetMetal>();
  if (!r) return;
  SetParam(kDbrSheetMetalBendRadius, r->bendRadius.value);
  SetParam(kDbrSheetMetalAutoRelief, DbrByte(r->autoRelief.value));
  SetParam(kDbrSheetMetalReliefType, int(r->reliefType.value));
  // The relief type is read back from the parameter set above, so this must come after it. Type 3
  // gives a flag of 1, type 2 gives 0.
  const int relief = DbrIntValue(FindParam(kDbrSheetMetalReliefType));
  SetParam(kDbrSheetMetalReliefByRatio, DbrByte(relief == 1 || relief == 3));
  SetParam(kDbrSheetMetalReliefRatio, r->reliefRatio.value);
  DbrReadAllowance(this, dbr_sheet_metal::kAllowance, r->bendAllowance.value, true);
}

void modCvdbrSheetMetal::ApplyValues() {
  modCvSheetMetal* r = ReaderAs<modCvSheetMetal>();
  if (!r) return;
  // The hidden by-ratio flag is not written back, since it is derived from the relief type at each
  // read.
  ApplyParamOrZero(kDbrSheetMetalBendRadius, r->bendRadius);
  ApplyParamOrZero(kDbrSheetMetalAutoRelief, r->autoRelief);
  ApplyParamOrZero(kDbrSheetMetalReliefType, r->reliefType);
  ApplyParamOrZero(kDbrSheetMetalReliefRatio, r->reliefRatio);
  DbrApplyAllowance(this, dbr_sheet_metal::kAllowance, r->bendAllowance.value);
}

// ---- Rips ---------------------------------------------------------------------------------------

modCvdbrRip::modCvdbrRip(IFeature* hostFeature, IModelDoc2* document) : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatRip);
}

modCvdbrRip::~modCvdbrRip() { DeleteFeature(); }

void modCvdbrRip::BuildParams() {
  AddParam(kDbrRipGap, 790, moddbrKindLength, moddbrRuleDirect);
  modCvdbrFeature::BuildParams();
}

void modCvdbrRip::ReadValues() {
  modCvdbrFeature::ReadValues();
  // The base has already read its part, so a rip without a reader just leaves its gap unset here.
  if (const modCvRip* r = ReaderAs<modCvRip>()) SetParam(kDbrRipGap, r->distance.value);
}

void modCvdbrRip::ApplyValues() {
  if (modCvRip* r = ReaderAs<modCvRip>()) ApplyParamOrZero(kDbrRipGap, r->distance);
}
