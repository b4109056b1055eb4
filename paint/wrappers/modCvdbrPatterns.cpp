/*
 * Moves the spacing, counts and skipped instances of three kinds of pattern between their readers
 * and the parameter lists used for painting. BuildParams sets up the parameters with their rules,
 * ReadValues fills them and ApplyValues returns them to the reader. For linear and curve-driven
 * patterns a two-directions flag governs the values of the second direction and selects one of two
 * parameter pairs for the skipped instances. That flag has to hold its value before a pair is
 * selected, which fixes the order of some steps below.
 */
#include "paint/wrappers/modCvdbrPatterns.h"

#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modCvLinearPattern.h"
#include "paint/control/qmdbrSettings.h"

namespace dbr_patterns {

// Gives SetParam an unsigned char of 0 or 1 for the flag and on/off parameters.
unsigned char Byte(bool on) { return on ? 1 : 0; }

}  // namespace dbr_patterns

// ---- Circular patterns --------------------------------------------------------------------------

modCvdbrCircularPattern::modCvdbrCircularPattern(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatCircularPattern);
}

modCvdbrCircularPattern::~modCvdbrCircularPattern() { DeleteFeature(); }

void modCvdbrCircularPattern::BuildParams() {
  AddParam(kDbrCircularAngle, 561, moddbrKindAngle, moddbrRuleDirect);
  AddParam(kDbrCircularInstances, 562, moddbrKindLong, moddbrRuleDirect);
  AddParam(kDbrCircularEqualSpacing, 563, moddbrKindFlag, moddbrRuleDirect);
  // The skipped instances are held twice under one text id: the number list, which is kept off the
  // list shown, and the text, which stands for it there. Both follow the direct rule, so they
  // travel together.
  AddParam(kDbrCircularSkipped, 564, moddbrKindLongArray, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrCircularSkippedText, 564, moddbrKindText, moddbrRuleDirect);
  modCvdbrFeature::BuildParams();
}

void modCvdbrCircularPattern::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvCircularPattern* r = ReaderAs<modCvCircularPattern>();
  if (!r) return;
  SetParam(kDbrCircularAngle, r->angle.value);
  // The cast hands SetParam an int whatever integer type the reader's field has; the other two
  // patterns treat their counts the same way.
  SetParam(kDbrCircularInstances, int(r->totalInstances.value));
  SetParam(kDbrCircularEqualSpacing, dbr_patterns::Byte(r->equalSpacing.value));
  SetParam(kDbrCircularSkipped, r->skipped.items.value);
  SetParam(kDbrCircularSkippedText, r->skipped.text.value);
}

void modCvdbrCircularPattern::ApplyValues() {
  modCvCircularPattern* r = ReaderAs<modCvCircularPattern>();
  if (!r) return;
  ApplyParamOrZero(kDbrCircularAngle, r->angle);
  ApplyParamOrZero(kDbrCircularInstances, r->totalInstances);
  ApplyParamOrZero(kDbrCircularEqualSpacing, r->equalSpacing);
  // List and text describe the same instances, so both are applied; updating one alone would leave
  // the reader with a text that does not match its numbers.
  ApplyParamOrZero(kDbrCircularSkipped, r->skipped.items);
  ApplyParamOrZero(kDbrCircularSkippedText, r->skipped.text);
}

// ---- Linear patterns ----------------------------------------------------------------------------

modCvdbrLinearPattern::modCvdbrLinearPattern(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatLinearPattern);
}

modCvdbrLinearPattern::~modCvdbrLinearPattern() { DeleteFeature(); }

void modCvdbrLinearPattern::BuildParams() {
  AddParam(kDbrLinearSpacing1, 565, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrLinearInstances1, 566, moddbrKindLong, moddbrRuleDirect);
  AddParam(kDbrLinearTwoDirections, 567, moddbrKindFlag, moddbrRuleDirect);
  // The spacing, count and seed-only values of direction 2 need the flag on in both patterns;
  // otherwise the target keeps its own.
  AddParam(kDbrLinearSpacing2, 568, moddbrKindLength, moddbrRuleWhenBothOn, kDbrLinearTwoDirections);
  AddParam(kDbrLinearInstances2, 569, moddbrKindLong, moddbrRuleWhenBothOn, kDbrLinearTwoDirections);
  AddParam(kDbrLinearSeedOnly, 749, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrLinearTwoDirections);
  // Two pairs with opposite rules cover the skipped instances. With the flag off in both patterns
  // the first pair goes, with it on in both the second does, and with it on in one and off in the
  // other neither rule is met.
  AddParam(kDbrLinearSkipped1, 570, moddbrKindLongArray, moddbrRuleWhenBothOff, kDbrLinearTwoDirections)->listed = 0;
  AddParam(kDbrLinearSkipped2, 570, moddbrKindLongArray, moddbrRuleWhenBothOn, kDbrLinearTwoDirections)->listed = 0;
  AddParam(kDbrLinearSkippedText1, 570, moddbrKindText, moddbrRuleWhenBothOff, kDbrLinearTwoDirections);
  AddParam(kDbrLinearSkippedText2, 570, moddbrKindText, moddbrRuleWhenBothOn, kDbrLinearTwoDirections);
  modCvdbrFeature::BuildParams();
}

void modCvdbrLinearPattern::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvLinearPattern* r = ReaderAs<modCvLinearPattern>();
  if (!r) return;
  SetParam(kDbrLinearSpacing1, r->spacing1.value);
  SetParam(kDbrLinearInstances1, int(r->count1.value));
  SetParam(kDbrLinearTwoDirections, dbr_patterns::Byte(r->twoDirections.value));
  SetParam(kDbrLinearSpacing2, r->spacing2.value);
  SetParam(kDbrLinearInstances2, int(r->count2.value));
  SetParam(kDbrLinearSeedOnly, dbr_patterns::Byte(r->seedOnly.value));
  // The reader has a single list and a single text, so both forms are filled alike and the rules
  // sort out which one applies. The curve-driven pattern instead fills the form its flag selects.
  for (int id : {kDbrLinearSkipped1, kDbrLinearSkipped2}) SetParam(id, r->skipped.items.value);
  for (int id : {kDbrLinearSkippedText1, kDbrLinearSkippedText2}) SetParam(id, r->skipped.text.value);
}

void modCvdbrLinearPattern::ApplyValues() {
  modCvLinearPattern* r = ReaderAs<modCvLinearPattern>();
  if (!r) return;
  ApplyParamOrZero(kDbrLinearSpacing1, r->spacing1);
  ApplyParamOrZero(kDbrLinearInstances1, r->count1);
  ApplyParamOrZero(kDbrLinearTwoDirections, r->twoDirections);
  ApplyParamOrZero(kDbrLinearSpacing2, r->spacing2);
  ApplyParamOrZero(kDbrLinearInstances2, r->count2);
  ApplyParamOrZero(kDbrLinearSeedOnly, r->seedOnly);
  // Both forms lead to the same reader fields, so one has to be chosen; applying both would let
  // the second overwrite the first. The flag is taken from the parameter list, not from the
  // reader.
  const bool two = DbrFlagValue(FindParam(kDbrLinearTwoDirections));
  ApplyParamOrZero(two ? kDbrLinearSkipped2 : kDbrLinearSkipped1, r->skipped.items);
  ApplyParamOrZero(two ? kDbrLinearSkippedText2 : kDbrLinearSkippedText1, r->skipped.text);
}

// ---- Curve-driven patterns ----------------------------------------------------------------------

modCvdbrCurveDrivenPattern::modCvdbrCurveDrivenPattern(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatCurveDrivenPattern);
}

modCvdbrCurveDrivenPattern::~modCvdbrCurveDrivenPattern() { DeleteFeature(); }

void modCvdbrCurveDrivenPattern::BuildParams() {
  const moddbrTextMap* onOff = &GetEnumTextMap(qmdbrMapOnOff);
  AddParam(kDbrCurveGeometry, 685, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrCurveReverse1, 686, moddbrKindEnum8, moddbrRuleDirect, -1, onOff);
  AddParam(kDbrCurveInstances1, 687, moddbrKindLong, moddbrRuleDirect);
  AddParam(kDbrCurveEqualSpacing1, 688, moddbrKindFlag, moddbrRuleDirect);
  // A spacing has meaning here when the instances are not spaced equally, hence the both-off rule
  // on the equal-spacing flag.
  AddParam(kDbrCurveSpacing1, 689, moddbrKindLength, moddbrRuleWhenBothOff, kDbrCurveEqualSpacing1);
  AddParam(kDbrCurveMethod, 690, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapCurveFirstMethod));
  AddParam(kDbrCurveAlignment, 691, moddbrKindEnum32, moddbrRuleDirect, -1,
           &GetEnumTextMap(qmdbrMapCurveSecondMethod));
  AddParam(kDbrCurveTwoDirections, 0, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrCurveReverse2, 692, moddbrKindEnum8, moddbrRuleWhenBothOn, kDbrCurveTwoDirections, onOff);
  AddParam(kDbrCurveInstances2, 693, moddbrKindLong, moddbrRuleWhenBothOn, kDbrCurveTwoDirections);
  AddParam(kDbrCurveEqualSpacing2, 694, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrCurveTwoDirections);
  // Spacing 2 depends on two conditions, a second direction and unequal spacing in it, while a
  // rule names a single flag. This extra parameter joins them into one and is kept off the list.
  AddParam(kDbrCurveSpaced2, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrCurveSpacing2, 695, moddbrKindLength, moddbrRuleWhenBothOn, kDbrCurveSpaced2);
  AddParam(kDbrCurveSeedOnly, 696, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrCurveTwoDirections);
  AddParam(kDbrCurveSkipped1, 684, moddbrKindLongArray, moddbrRuleWhenBothOff, kDbrCurveTwoDirections)->listed = 0;
  AddParam(kDbrCurveSkipped2, 684, moddbrKindLongArray, moddbrRuleWhenBothOn, kDbrCurveTwoDirections)->listed = 0;
  AddParam(kDbrCurveSkippedText1, 684, moddbrKindText, moddbrRuleWhenBothOff, kDbrCurveTwoDirections);
  AddParam(kDbrCurveSkippedText2, 684, moddbrKindText, moddbrRuleWhenBothOn, kDbrCurveTwoDirections);
  modCvdbrFeature::BuildParams();
}

void modCvdbrCurveDrivenPattern::ReadValues() {
  using dbr_patterns::Byte;
  modCvdbrFeature::ReadValues();
  const modCvCurveDrivenPattern* r = ReaderAs<modCvCurveDrivenPattern>();
  if (!r) return;
  SetParam(kDbrCurveGeometry, Byte(r->valueA.value));
  SetParam(kDbrCurveReverse1, Byte(r->reverse1.value));
  SetParam(kDbrCurveInstances1, int(r->count1.value));
  SetParam(kDbrCurveEqualSpacing1, Byte(r->equalSpacing1.value));
  SetParam(kDbrCurveSpacing1, r->spacing1.value);
  // The method and the alignment come from longA and longB; ApplyValues must keep the same pairing
  // or the two choices would be swapped.
  SetParam(kDbrCurveMethod, int(r->longA.value));
  SetParam(kDbrCurveAlignment, int(r->longB.value));
  SetParam(kDbrCurveTwoDirections, Byte(r->twoDirections.value));
  // With two directions and equal spacing off this is 1. With two directions and equal spacing on,
  // or with one direction, it is 0 and spacing 2 is not painted.
  SetParam(kDbrCurveSpaced2, Byte(r->twoDirections.value && !r->equalSpacing2.value));
  SetParam(kDbrCurveReverse2, Byte(r->reverse2.value));
  SetParam(kDbrCurveInstances2, int(r->count2.value));
  SetParam(kDbrCurveEqualSpacing2, Byte(r->equalSpacing2.value));
  SetParam(kDbrCurveSpacing2, r->spacing2.value);
  SetParam(kDbrCurveSeedOnly, Byte(r->seedOnly.value));
  // Reads back the parameter set above, so this must stay after the SetParam of the two-directions
  // flag. The form not selected is left without a value from the reader.
  const bool two = DbrFlagValue(FindParam(kDbrCurveTwoDirections));
  SetParam(two ? kDbrCurveSkipped2 : kDbrCurveSkipped1, r->skipped.items.value);
  SetParam(two ? kDbrCurveSkippedText2 : kDbrCurveSkippedText1, r->skipped.text.value);
}

void modCvdbrCurveDrivenPattern::ApplyValues() {
  modCvCurveDrivenPattern* r = ReaderAs<modCvCurveDrivenPattern>();
  if (!r) return;
  ApplyParamOrZero(kDbrCurveGeometry, r->valueA);
  ApplyParamOrZero(kDbrCurveReverse1, r->reverse1);
  ApplyParamOrZero(kDbrCurveInstances1, r->count1);
  ApplyParamOrZero(kDbrCurveEqualSpacing1, r->equalSpacing1);
  ApplyParamOrZero(kDbrCurveSpacing1, r->spacing1);
  ApplyParamOrZero(kDbrCurveMethod, r->longA);
  ApplyParamOrZero(kDbrCurveAlignment, r->longB);
  // The values of direction 2 are handed back without writing the two-directions flag or the
  // derived spacing flag, so a pattern does not gain or lose a direction here.
  ApplyParamOrZero(kDbrCurveReverse2, r->reverse2);
  ApplyParamOrZero(kDbrCurveInstances2, r->count2);
  ApplyParamOrZero(kDbrCurveEqualSpacing2, r->equalSpacing2);
  ApplyParamOrZero(kDbrCurveSpacing2, r->spacing2);
  ApplyParamOrZero(kDbrCurveSeedOnly, r->seedOnly);
  const bool two = DbrFlagValue(FindParam(kDbrCurveTwoDirections));
  // The numbers are collected in a local first, because this reader takes them through
  // SetSkippedInstances instead of a plain field assignment.
  modParam<QMFpArray<long>> items;
  ApplyParamOrZero(two ? kDbrCurveSkipped2 : kDbrCurveSkipped1, items);
  // Without this check a pattern whose list lacks the parameter would have its skipped instances
  // replaced by the empty local.
  if (FindParam(two ? kDbrCurveSkipped2 : kDbrCurveSkipped1)) r->SetSkippedInstances(items);
  // The text goes straight into its field, after the numbers have been set and from the same form.
  ApplyParamOrZero(two ? kDbrCurveSkippedText2 : kDbrCurveSkippedText1, r->skipped.text);
}
