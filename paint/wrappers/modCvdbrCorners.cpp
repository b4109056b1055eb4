/*
 * Exchanges the settings of closed corners and break corners between a feature's record and its
 * parameter rows. Both wrappers reduce the corner type to one hidden flag when values are read,
 * and that flag gates the size rows that depend on the type. Applying writes the type and the
 * sizes but not the flag, which is worked out again on the next read. Without a reader the rows
 * are still built, while applying does nothing.
 */
#include "paint/wrappers/modCvdbrCorners.h"

#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modCvFold.h"
#include "paint/control/qmdbrSettings.h"

namespace dbr_corners {

// The two constants share the value 1 but are compared with different types, one of closed corners
// and one of break corners, so they are not interchangeable.
constexpr long kButt = 1;
constexpr long kChamfer = 1;

}  // namespace dbr_corners

// ---- Closed corners -----------------------------------------------------------------------------

modCvdbrClosedCorner::modCvdbrClosedCorner(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatClosedCorner);
}

modCvdbrClosedCorner::~modCvdbrClosedCorner() { DeleteFeature(); }

void modCvdbrClosedCorner::BuildParams() {
  AddParam(kDbrClosedCornerType, 823, moddbrKindEnum32, moddbrRuleDirect, -1,
           &GetEnumTextMap(qmdbrMapClosedCornerType));
  AddParam(kDbrClosedCornerGap, 118, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrClosedCornerOverlaps, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrClosedCornerRatio, 119, moddbrKindDouble, moddbrRuleWhenBothOn, kDbrClosedCornerOverlaps);
  AddParam(kDbrClosedCornerOpenBend, 120, moddbrKindFlag, moddbrRuleDirect);
  modCvdbrFeature::BuildParams();
}

void modCvdbrClosedCorner::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvClosedCorner* r = ReaderAs<modCvClosedCorner>();
  if (!r) return;
  SetParam(kDbrClosedCornerType, int(r->cornerType.value));
  // Any type but 1 sets the flag: type 1 gives 0, type 2 gives 1. The ratio is loaded for a butt
  // corner too, and only this flag holds it back.
  SetParam(kDbrClosedCornerOverlaps, DbrByte(r->cornerType.value != dbr_corners::kButt));
  SetParam(kDbrClosedCornerGap, r->gap.value);
  SetParam(kDbrClosedCornerRatio, r->overlapRatio.value);
  SetParam(kDbrClosedCornerOpenBend, DbrByte(r->openBendRegion.value));
}

void modCvdbrClosedCorner::ApplyValues() {
  modCvClosedCorner* r = ReaderAs<modCvClosedCorner>();
  if (!r) return;
  ApplyParamOrZero(kDbrClosedCornerType, r->cornerType);
  ApplyParamOrZero(kDbrClosedCornerGap, r->gap);
  ApplyParamOrZero(kDbrClosedCornerRatio, r->overlapRatio);
  ApplyParamOrZero(kDbrClosedCornerOpenBend, r->openBendRegion);
}

// ---- Break corners ------------------------------------------------------------------------------

modCvdbrBreakCorner::modCvdbrBreakCorner(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatBreakCorner);
}

modCvdbrBreakCorner::~modCvdbrBreakCorner() { DeleteFeature(); }

void modCvdbrBreakCorner::BuildParams() {
  AddParam(kDbrBreakCornerType, 798, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapBreakCornerType));
  AddParam(kDbrBreakCornerIsChamfer, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrBreakCornerChamfer, 799, moddbrKindLength, moddbrRuleWhenBothOn, kDbrBreakCornerIsChamfer);
  // Chamfer and round share one flag under opposite rules. Two chamfers exchange the first length
  // and two corners without a chamfer the second; with flags 1 and 0 neither rule is met.
  AddParam(kDbrBreakCornerRound, 800, moddbrKindLength, moddbrRuleWhenBothOff, kDbrBreakCornerIsChamfer);
  modCvdbrFeature::BuildParams();
}

void modCvdbrBreakCorner::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvBreakCorner* r = ReaderAs<modCvBreakCorner>();
  if (!r) return;
  SetParam(kDbrBreakCornerType, int(r->cornerOption.value));
  SetParam(kDbrBreakCornerIsChamfer, DbrByte(r->GetTypeParam().value == dbr_corners::kChamfer));
  SetParam(kDbrBreakCornerChamfer, r->optionValue1.value);
  SetParam(kDbrBreakCornerRound, r->optionValue2.value);
}

void modCvdbrBreakCorner::ApplyValues() {
  modCvBreakCorner* r = ReaderAs<modCvBreakCorner>();
  if (!r) return;
  // The type is not tested here, so both lengths are applied, each to its own field.
  ApplyParamOrZero(kDbrBreakCornerType, r->cornerOption);
  ApplyParamOrZero(kDbrBreakCornerChamfer, r->optionValue1);
  ApplyParamOrZero(kDbrBreakCornerRound, r->optionValue2);
}
