/*
 * Turns the options of a flat pattern into parameter rows and back. BuildParams adds the rows and
 * names the flag that gates each dependent one, ReadValues fills them from the reader, and
 * ApplyValues writes them to the same reader fields. The row ids tie the three methods together,
 * so a new option needs an entry in each. Four unlisted flags are worked out in ReadValues to gate
 * the size and ratio rows, and they have no reader field to go back to.
 */
#include "paint/wrappers/modCvdbrFlatPattern.h"

#include "featuremodel/modCvSheetMetal.h"
#include "paint/control/qmdbrSettings.h"

// The reader names the part's corner options after the host's calls: its corner-treatment flag
// is the corner options flag, its treatment type, ratio flag, size and ratio the corner relief's
// kind, ratio flag, size and ratio, its corner-relief flag the corner treatment flag, and its
// relief type and two sizes the corner treatment's type and sizes.

modCvdbrFlatPattern::modCvdbrFlatPattern(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatFlatPattern);
}

modCvdbrFlatPattern::~modCvdbrFlatPattern() { DeleteFeature(); }

// The gates form a chain: the corner options gate the treatment flag, that flag gates the type and
// both type flags, and each type flag gates its own size.
void modCvdbrFlatPattern::BuildParams() {
  AddParam(kDbrFlatMergeFaces, 836, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrFlatFlattened, 837, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrFlatSimplifyBends, 838, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrFlatCornerOptions, 839, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrFlatCornerTreatment, 840, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrFlatCornerOptions);
  AddParam(kDbrFlatTreatmentType, 845, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrFlatCornerTreatment,
           &GetEnumTextMap(qmdbrMapBreakCornerType));
  AddParam(kDbrFlatIsTreatment0, 0, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrFlatCornerTreatment)->listed = 0;
  AddParam(kDbrFlatTreatmentSize0, 849, moddbrKindLength, moddbrRuleWhenBothOn, kDbrFlatIsTreatment0);
  AddParam(kDbrFlatIsTreatment1, 0, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrFlatCornerTreatment)->listed = 0;
  AddParam(kDbrFlatTreatmentSize1, 850, moddbrKindLength, moddbrRuleWhenBothOn, kDbrFlatIsTreatment1);
  AddParam(kDbrFlatReliefKind, 841, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrFlatCornerOptions,
           &GetEnumTextMap(qmdbrMapFlatCornerRelief));
  AddParam(kDbrFlatReliefByRatio, 842, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrFlatCornerOptions);
  // This gate and the ratio gate below hang on no other row, because ReadValues already folds the
  // corner options flag into both.
  AddParam(kDbrFlatReliefBySize, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrFlatReliefSize, 843, moddbrKindLength, moddbrRuleWhenBothOn, kDbrFlatReliefBySize);
  AddParam(kDbrFlatReliefRatioOn, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrFlatReliefRatio, 844, moddbrKindDouble, moddbrRuleWhenBothOn, kDbrFlatReliefRatioOn);
  modCvdbrFeature::BuildParams();
}

void modCvdbrFlatPattern::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvFlatPattern* r = ReaderAs<modCvFlatPattern>();
  if (!r) return;
  const bool options = r->cornerTreatment.value;
  const bool treatment = r->cornerRelief.value;
  const bool byRatio = r->treatmentByRatio.value;
  SetParam(kDbrFlatMergeFaces, DbrByte(r->mergeFaces.value));
  SetParam(kDbrFlatFlattened, DbrByte(r->flattened.value));
  SetParam(kDbrFlatSimplifyBends, DbrByte(r->simplifyBends.value));
  SetParam(kDbrFlatCornerOptions, DbrByte(options));
  SetParam(kDbrFlatCornerTreatment, DbrByte(treatment));
  SetParam(kDbrFlatReliefKind, int(r->treatmentType.value));
  SetParam(kDbrFlatReliefByRatio, DbrByte(byRatio));
  // With corner options on and byRatio false this gate is 1 and the ratio gate 0. With corner
  // options off both are 0, whatever byRatio holds.
  SetParam(kDbrFlatReliefBySize, DbrByte(options && !byRatio));
  SetParam(kDbrFlatReliefSize, r->treatmentSize.value);
  SetParam(kDbrFlatReliefRatioOn, DbrByte(options && byRatio));
  SetParam(kDbrFlatReliefRatio, r->treatmentRatio.value);
  const long type = r->reliefType.value;
  SetParam(kDbrFlatTreatmentType, int(type));
  // Type 1 with both flags on gives 0 here and 1 on the next row, so only the second size applies.
  // A type other than 0 or 1 leaves both at 0.
  SetParam(kDbrFlatIsTreatment0, DbrByte(options && treatment && type == 0));
  SetParam(kDbrFlatIsTreatment1, DbrByte(options && treatment && type == 1));
  SetParam(kDbrFlatTreatmentSize0, r->reliefSize.value);
  SetParam(kDbrFlatTreatmentSize1, r->reliefRatioSize.value);
}

// Keeps the same crossed pairing of rows and fields as ReadValues. A pairing changed in one must
// change in the other, or a value read from one field would be written to another.
void modCvdbrFlatPattern::ApplyValues() {
  modCvFlatPattern* r = ReaderAs<modCvFlatPattern>();
  if (!r) return;
  ApplyParamOrZero(kDbrFlatMergeFaces, r->mergeFaces);
  ApplyParamOrZero(kDbrFlatFlattened, r->flattened);
  ApplyParamOrZero(kDbrFlatSimplifyBends, r->simplifyBends);
  ApplyParamOrZero(kDbrFlatCornerOptions, r->cornerTreatment);
  ApplyParamOrZero(kDbrFlatCornerTreatment, r->cornerRelief);
  ApplyParamOrZero(kDbrFlatReliefKind, r->treatmentType);
  ApplyParamOrZero(kDbrFlatReliefSize, r->treatmentSize);
  ApplyParamOrZero(kDbrFlatTreatmentType, r->reliefType);
  ApplyParamOrZero(kDbrFlatTreatmentSize0, r->reliefSize);
  ApplyParamOrZero(kDbrFlatTreatmentSize1, r->reliefRatioSize);
  ApplyParamOrZero(kDbrFlatReliefByRatio, r->treatmentByRatio);
  ApplyParamOrZero(kDbrFlatReliefRatio, r->treatmentRatio);
}
