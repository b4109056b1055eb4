/*
 * Carries the values of base, edge and miter flanges between their readers and parameter rows.
 * Hidden flag rows, worked out in ReadValues, state which dimensions have meaning, and other rows
 * are tied to them by rule. Where a plain flag is not enough, base and edge flanges decide row by
 * row in PaintCustomParam, reading end types that earlier steps may already have changed, so row
 * order matters. Edge and miter flanges share the relief helpers and the bend allowance functions
 * through tables of ids. ApplyValues finally writes the rows into the reader.
 */
#include "paint/wrappers/modCvdbrFlanges.h"

#include "featuremodel/modCvBaseFlange.h"
#include "featuremodel/modCvEdgeFlange.h"
#include "featuremodel/modCvMiterFlange.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrSettings.h"
#include "paint/wrappers/modCvdbrBends.h"

namespace dbr_flanges {

// Id of the string that GetTypeText loads.
constexpr int kBaseFlangeTypeText = 851;
// Offsets up to this count as none.
constexpr double kNoOffset = 1e-9;

// Filled by position: each switch id stands just before the id of the value it governs. Two
// swapped entries would still compile and would tie a value to the wrong flag.
const DbrAllowanceIds kEdgeAllowance = {kDbrEdgeFlangeAllowanceType, kDbrEdgeFlangeIsTable,     kDbrEdgeFlangeTable,
                                        kDbrEdgeFlangeIsKFactor,     kDbrEdgeFlangeKFactor,     kDbrEdgeFlangeIsAllowance,
                                        kDbrEdgeFlangeAllowance,     kDbrEdgeFlangeIsDeduction, kDbrEdgeFlangeDeduction};
const DbrAllowanceIds kMiterAllowance = {kDbrMiterFlangeAllowanceType, kDbrMiterFlangeIsTable,     kDbrMiterFlangeTable,
                                         kDbrMiterFlangeIsKFactor,     kDbrMiterFlangeKFactor,     kDbrMiterFlangeIsAllowance,
                                         kDbrMiterFlangeAllowance,     kDbrMiterFlangeIsDeduction, kDbrMiterFlangeDeduction};

// The end types that run a depth of their own: blind and mid plane (1, 5) under one row, an offset
// from a surface (4) under another.
bool BlindOrMidPlane(long type) { return type == 1 || type == 5; }
// An edge flange's offset types that run a distance: blind and offset from a surface.
bool OffsetTakesDistance(long type) { return type == 1 || type == 4; }

// The new target's row of the source row's id takes the source's value and then its state;
// nothing when either is missing or the source has no value.
void Copy(const moddbrParam* from, moddbrParam* to) {
  if (from && to) to->AssignFrom(*from);
}

// Accepts null, so callers can pass the result of FindParam unchecked.
void SetListed(moddbrParam* p, bool listed) {
  if (p) p->listed = DbrByte(listed);
}

// The ids an edge or a miter flange gives its relief group, in list order.
struct ReliefIds {
  // One table per flange type lets the helpers below serve both. The order of the fields is the
  // order of the initializers, so a new field goes into both tables at the same place.
  int own, type, notTear, byRatio, ratio, bySize, size1, size2;
};
const ReliefIds kEdgeRelief = {kDbrEdgeFlangeOwnRelief,     kDbrEdgeFlangeReliefType,   kDbrEdgeFlangeReliefNotTear,
                               kDbrEdgeFlangeReliefByRatio, kDbrEdgeFlangeReliefRatio,  kDbrEdgeFlangeReliefBySize,
                               kDbrEdgeFlangeReliefSize1,   kDbrEdgeFlangeReliefSize2};
const ReliefIds kMiterRelief = {kDbrMiterFlangeOwnRelief,     kDbrMiterFlangeReliefType,  kDbrMiterFlangeReliefNotTear,
                                kDbrMiterFlangeReliefByRatio, kDbrMiterFlangeReliefRatio, kDbrMiterFlangeReliefBySize,
                                kDbrMiterFlangeReliefSize1,   kDbrMiterFlangeReliefSize2};

// The group appended to `w`: the own-relief flag by `ownRule` on `ownRelated`, the type under
// it, the ratio under its flag for a relief that is not a tear, the sizes for one not by ratio.
void AddReliefRows(moddbrFeature* w, const ReliefIds& ids, int ownRule, int ownRelated) {
  // The caller picks the rule of the own-relief flag because it differs: an edge flange has it
  // directly, a miter flange only under its offset flag.
  w->AddParam(ids.own, 886, moddbrKindFlag, ownRule, ownRelated);
  w->AddParam(ids.type, 887, moddbrKindEnum32, moddbrRuleWhenBothOn, ids.own, &GetEnumTextMap(qmdbrMapReliefType));
  w->AddParam(ids.notTear, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  w->AddParam(ids.byRatio, 880, moddbrKindFlag, moddbrRuleWhenBothOn, ids.notTear);
  w->AddParam(ids.ratio, 881, moddbrKindDouble, moddbrRuleWhenBothOn, ids.byRatio);
  // Ratio and sizes exclude each other. The sizes need a flag of their own because no single
  // reader field says "not a tear and not by ratio"; ReadRelief works it out.
  w->AddParam(ids.bySize, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  w->AddParam(ids.size1, 882, moddbrKindLength, moddbrRuleWhenBothOn, ids.bySize);
  w->AddParam(ids.size2, 883, moddbrKindLength, moddbrRuleWhenBothOn, ids.bySize);
}

// The reader's relief into the rows; the hidden flags set only where the group `applies`.
template <class Reader>
void ReadRelief(moddbrFeature* w, const ReliefIds& ids, const Reader& r, bool applies) {
  // SetValue is handed an address, so callers first convert each value to the type its row holds.
  // A row that was not built is skipped.
  auto set = [w](int id, const auto& v) {
    if (moddbrParam* p = w->FindParam(id)) p->SetValue(&v);
  };
  // Kind 2 is the tear. With the relief on, kind 1 and no ratio, notTear and bySize are both 1 and
  // the sizes count; with the ratio flag set, bySize drops to 0. Kind 2, or a group that does not
  // apply, makes both 0.
  const bool notTear = applies && r.groupFlag.value && r.groupKind.value != 2;
  set(ids.own, DbrByte(r.groupFlag.value));
  set(ids.type, int(r.groupKind.value));
  set(ids.byRatio, DbrByte(r.ratioFlag.value));
  set(ids.ratio, r.ratio.value);
  set(ids.notTear, DbrByte(notTear));
  set(ids.bySize, DbrByte(notTear && !r.ratioFlag.value));
  set(ids.size1, r.groupLength1.value);
  set(ids.size2, r.groupLength2.value);
}

// The rows into the reader's relief (a row without a value writes the field's zero).
template <class Reader>
void ApplyRelief(const moddbrFeature* w, const ReliefIds& ids, Reader& r) {
  // The notTear and bySize rows have no line here: they are derived from the fields written below
  // and are worked out again at the next read.
  DbrApplyParam(w->FindParam(ids.own), r.groupFlag, true);
  DbrApplyParam(w->FindParam(ids.type), r.groupKind, true);
  DbrApplyParam(w->FindParam(ids.byRatio), r.ratioFlag, true);
  DbrApplyParam(w->FindParam(ids.ratio), r.ratio, true);
  DbrApplyParam(w->FindParam(ids.size1), r.groupLength1, true);
  DbrApplyParam(w->FindParam(ids.size2), r.groupLength2, true);
}

}  // namespace dbr_flanges

// ---- Base flanges -------------------------------------------------------------------------------

modCvdbrBaseFlange::modCvdbrBaseFlange(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrKindFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatBaseFlange);
}

modCvdbrBaseFlange::~modCvdbrBaseFlange() { DeleteFeature(); }

void modCvdbrBaseFlange::BuildParams() {
  // The reader may be null; then only the reversed, thickness and profile rows are built, as for a
  // profile count of 0.
  const modCvBaseFlange* r = ReaderAs<modCvBaseFlange>();
  const moddbrTextMap* onOff = &GetEnumTextMap(qmdbrMapOnOff);
  const moddbrTextMap* endTypes = &GetEnumTextMap(qmdbrMapFlangeEndType);
  AddParam(kDbrBaseFlangeReversed, 853, moddbrKindEnum8, moddbrRuleDirect, -1, onOff);
  AddParam(kDbrBaseFlangeThickness, 854, moddbrKindLength, moddbrRuleDirect);
  // Unlisted: the row holds the profile count, which KindsAgree compares to decide whether the
  // rows named in TypeIds may pass.
  AddParam(kDbrBaseFlangeProfile, 0, moddbrKindTypeCode, moddbrRuleTypeRule)->listed = 0;
  if (r && r->profileCount1.value > 0) {
    // The end types are read now just to set which rows are listed at the start; PaintCustomParam
    // changes the listing of some of them later.
    const long e1 = r->GetFirstEndTypeParam().value;
    const long e2 = r->GetSecondEndTypeParam().value;
    AddParam(kDbrBaseFlangeRadius, 855, moddbrKindLength, moddbrRuleDirect);
    AddParam(kDbrBaseFlangeEndType, 856, moddbrKindEnum32, moddbrRuleCustom, -1, endTypes);
    // End type 5, mid plane, runs to both sides, so the flip and the second direction are not
    // listed for it.
    AddParam(kDbrBaseFlangeFlipped, 857, moddbrKindEnum8, moddbrRuleCustom, -1, onOff)->listed = DbrByte(e1 != 5);
    // The depth has two rows over one reader length: this one for types 1 and 5, the next for type
    // 4. At most one is listed.
    AddParam(kDbrBaseFlangeDepth, 858, moddbrKindLength, moddbrRuleCustom)->listed = DbrByte(dbr_flanges::BlindOrMidPlane(e1));
    AddParam(kDbrBaseFlangeOffsetDepth, 859, moddbrKindLength, moddbrRuleCustom)->listed = DbrByte(e1 == 4);
    AddParam(kDbrBaseFlangeOffsetReversed, 860, moddbrKindFlag, moddbrRuleCustom)->listed = DbrByte(e1 == 4);
    // The three hidden flags from here on narrow step by step: a second direction exists, it has a
    // depth, and its end is an offset from a surface.
    AddParam(kDbrBaseFlangeHasSecond, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
    AddParam(kDbrBaseFlangeDirections, 117, moddbrKindLong, moddbrRuleWhenBothOn, kDbrBaseFlangeHasSecond)->listed =
        DbrByte(e1 != 5);
    AddParam(kDbrBaseFlangeEndType2, 319, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrBaseFlangeHasSecond, endTypes)
        ->listed = DbrByte(e1 != 5);
    AddParam(kDbrBaseFlangeHasDepth2, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
    AddParam(kDbrBaseFlangeDepth2, 320, moddbrKindLength, moddbrRuleWhenBothOn, kDbrBaseFlangeHasDepth2);
    AddParam(kDbrBaseFlangeHasOffsetReversed2, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
    AddParam(kDbrBaseFlangeOffsetReversed2, 322, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrBaseFlangeHasOffsetReversed2)
        ->listed = DbrByte(e2 == 4);
  }
  modCvdbrFeature::BuildParams();
}

void modCvdbrBaseFlange::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvBaseFlange* r = ReaderAs<modCvBaseFlange>();
  if (!r) return;
  SetParam(kDbrBaseFlangeReversed, DbrByte(r->baseFlag.value));
  SetParam(kDbrBaseFlangeThickness, r->length2.value);
  SetParam(kDbrBaseFlangeProfile, int(r->profileCount1.value));
  const long e1 = r->GetFirstEndTypeParam().value;
  const long e2 = r->GetSecondEndTypeParam().value;
  if (r->profileCount1.value > 0) {
    SetParam(kDbrBaseFlangeRadius, r->length1.value);
    SetParam(kDbrBaseFlangeEndType, int(e1));
    SetParam(kDbrBaseFlangeFlipped, DbrByte(r->direction1Flag.value));
    // One length fills both depth rows; which of them counts follows from the end type.
    SetParam(kDbrBaseFlangeDepth, r->extentLength1.value);
    SetParam(kDbrBaseFlangeOffsetDepth, r->extentLength1.value);
    SetParam(kDbrBaseFlangeOffsetReversed, DbrByte(r->kind4Flag1.value));
  }
  // A mid plane flange never counts as having a second direction, whatever its stored count. For
  // example e1 = 1, a count of 2 and e2 = 4 turn on all three flags, while e2 = 1 leaves the
  // offset one off.
  const bool second = e1 != 5 && r->directionCount.value == 2;
  SetParam(kDbrBaseFlangeHasSecond, DbrByte(second));
  SetParam(kDbrBaseFlangeHasDepth2, DbrByte(second && (e2 == 1 || e2 == 4)));
  SetParam(kDbrBaseFlangeHasOffsetReversed2, DbrByte(second && e2 == 4));
  SetParam(kDbrBaseFlangeDirections, int(r->directionCount.value));
  SetParam(kDbrBaseFlangeEndType2, int(e2));
  SetParam(kDbrBaseFlangeDepth2, r->extentLength2.value);
  SetParam(kDbrBaseFlangeOffsetReversed2, DbrByte(r->kind4Flag2.value));
}

void modCvdbrBaseFlange::ApplyValues() {
  modCvBaseFlange* r = ReaderAs<modCvBaseFlange>();
  if (!r) return;
  ApplyParamOrZero(kDbrBaseFlangeReversed, r->baseFlag);
  ApplyParamOrZero(kDbrBaseFlangeThickness, r->length2);
  // The same test as in BuildParams, so these fields are written only for flanges that have the
  // rows.
  if (r->profileCount1.value > 0) {
    ApplyParamOrZero(kDbrBaseFlangeRadius, r->length1);
    // Has to come before the end type is read again below, since that type picks the depth row.
    ApplyParamOrZero(kDbrBaseFlangeEndType, r->extentKind1);
    ApplyParamOrZero(kDbrBaseFlangeFlipped, r->direction1Flag);
  }
  // The depth goes under the row of the end type just written.
  const long e = r->GetFirstEndTypeParam().value;
  // Both branches write extentLength1, so just one may run. For an end type other than 1, 4 and 5
  // the length stays as it is.
  if (dbr_flanges::BlindOrMidPlane(e)) {
    ApplyParamOrZero(kDbrBaseFlangeDepth, r->extentLength1);
  } else if (e == 4) {
    ApplyParamOrZero(kDbrBaseFlangeOffsetDepth, r->extentLength1);
    ApplyParamOrZero(kDbrBaseFlangeOffsetReversed, r->kind4Flag1);
  }
  // Mid plane has no second direction, so its fields keep what they hold.
  if (e == 5) return;
  ApplyParamOrZero(kDbrBaseFlangeDirections, r->directionCount);
  ApplyParamOrZero(kDbrBaseFlangeEndType2, r->extentKind2);
  ApplyParamOrZero(kDbrBaseFlangeDepth2, r->extentLength2);
  ApplyParamOrZero(kDbrBaseFlangeOffsetReversed2, r->kind4Flag2);
}

// Decides the five rows that BuildParams gives moddbrRuleCustom; other ids fall through and return
// true. Source type 1 onto target type 4 copies the end type, so the target reads 1 afterwards,
// the depth is copied and listed, and the offset rows are unlisted. Source type 4 onto target type
// 1 keeps the target's end type, copies the flip and leaves the depth and offset rows unlisted.
bool modCvdbrBaseFlange::PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  using namespace dbr_flanges;
  if (!source || !newTarget) return false;
  if (!currentParam) return true;
  const int id = currentParam->id;
  const moddbrParam* from = source->FindParam(id);
  moddbrParam* to = newTarget->FindParam(id);
  const moddbrParam* sourceEnd = source->FindParam(kDbrBaseFlangeEndType);
  const moddbrParam* targetEnd = newTarget->FindParam(kDbrBaseFlangeEndType);
  // The end types as they stand (a copied type already the new target's); -1 without a value.
  const int s = DbrIntValue(sourceEnd, -1);
  const int t = DbrIntValue(targetEnd, -1);
  // Takes the row out of this wrapper and of the new target together, so that the two stay alike.
  auto excludeBoth = [&] {
    ExcludeParam(id);
    newTarget->ExcludeParam(id);
  };
  switch (id) {
    // Only blind and mid plane travel. The target keeps its own end type when the source has
    // another one.
    case kDbrBaseFlangeEndType:
      if (!from)
        excludeBoth();
      else if (BlindOrMidPlane(s))
        Copy(from, to);
      break;
    // Refused in one case: a mid plane source against a target that is not mid plane, where the
    // source's flip has no meaning.
    case kDbrBaseFlangeFlipped:
      if (!from || !sourceEnd || !targetEnd) {
        excludeBoth();
      } else if (s == t || s != 5) {
        Copy(from, to);
        SetListed(to, true);
      }
      break;
    // Unlisted first in both wrappers and listed again only when the value is really copied, so a
    // depth that does not fit the end type does not stay in the list.
    case kDbrBaseFlangeDepth:
      SetListed(currentParam, false);
      SetListed(to, false);
      if (!from || !sourceEnd) {
        excludeBoth();
      } else if (BlindOrMidPlane(s)) {
        Copy(from, to);
        SetListed(currentParam, true);
        SetListed(to, true);
      }
      break;
    // Both sides must already end at type 4, because the end type row does not copy a 4; the
    // offset alone would have no surface to start from.
    case kDbrBaseFlangeOffsetDepth:
    case kDbrBaseFlangeOffsetReversed:
      SetListed(currentParam, false);
      SetListed(to, false);
      if (!from || !sourceEnd || !targetEnd) {
        excludeBoth();
      } else if (s == t && s == 4) {
        Copy(from, to);
        SetListed(currentParam, true);
        SetListed(to, true);
      }
      break;
    default:
      break;
  }
  return true;
}

// These cases match the rows built with moddbrRuleCustom. A new custom row needs a case here and
// one in PaintCustomParam.
bool modCvdbrBaseFlange::InitCustomParamState(moddbrParam* param) {
  if (!param) return true;
  switch (param->id) {
    case kDbrBaseFlangeEndType:
    case kDbrBaseFlangeFlipped:
    case kDbrBaseFlangeDepth:
    case kDbrBaseFlangeOffsetDepth:
    case kDbrBaseFlangeOffsetReversed:
      param->state = kDbrStateActive;
      break;
    default:
      break;
  }
  return true;
}

// The rows held back as a group when KindsAgree says no. Reversed and thickness are left out, so
// they do not depend on the profile.
QMFpArray<long> modCvdbrBaseFlange::TypeIds() const {
  return DbrIdList({kDbrBaseFlangeProfile, kDbrBaseFlangeRadius, kDbrBaseFlangeEndType, kDbrBaseFlangeFlipped,
                    kDbrBaseFlangeDepth, kDbrBaseFlangeOffsetDepth, kDbrBaseFlangeOffsetReversed});
}

// Equal counts are not enough, they must also be other than 0: 2 and 2 agree, 1 and 2 do not, and
// neither do 0 and 0. A missing source row never agrees.
bool modCvdbrBaseFlange::KindsAgree(const moddbrParam* from, const moddbrParam* current) const {
  const int s = DbrIntValue(from, 0);
  return from && s != 0 && s == DbrIntValue(current, 0);
}

// The argument is ignored: base flanges have one type text.
CString modCvdbrBaseFlange::GetTypeText(int) { return LoadToolString(dbr_flanges::kBaseFlangeTypeText); }

// ---- Edge flanges -------------------------------------------------------------------------------

modCvdbrEdgeFlange::modCvdbrEdgeFlange(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatEdgeFlange);
}

modCvdbrEdgeFlange::~modCvdbrEdgeFlange() { DeleteFeature(); }

void modCvdbrEdgeFlange::BuildParams() {
  using namespace dbr_flanges;
  const modCvEdgeFlange* r = ReaderAs<modCvEdgeFlange>();
  // Without a reader these fall back to 0 and false: the offset switch is then listed, and its
  // type, distance and side are not.
  const long position = r ? r->kind1.value : 0;
  const bool offset = r && r->secondExtentSwitch.value;
  // The offset flag is tested first and is false for a null reader, which keeps the dereference
  // behind it from running.
  const bool distance = offset && OffsetTakesDistance(r->secondExtentKind.value);
  const moddbrTextMap* onOff = &GetEnumTextMap(qmdbrMapOnOff);
  const moddbrTextMap* endTypes = &GetEnumTextMap(qmdbrMapFlangeEndType);
  AddParam(kDbrEdgeFlangeDefaultRadius, 830, moddbrKindFlag, moddbrRuleDirect);
  // The opposite of the usual tie: a radius counts where the default radius is switched off.
  AddParam(kDbrEdgeFlangeRadius, 831, moddbrKindDouble, moddbrRuleWhenBothOff, kDbrEdgeFlangeDefaultRadius);
  AddParam(kDbrEdgeFlangeAngle, 829, moddbrKindAngle, moddbrRuleDirect);
  AddParam(kDbrEdgeFlangeLengthType, 869, moddbrKindEnum32, moddbrRuleCustom, -1, endTypes);
  // Unlisted: the length, its side and its measure all hang on it, as they have meaning only for a
  // blind length.
  AddParam(kDbrEdgeFlangeBlind, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrEdgeFlangeLength, 870, moddbrKindLength, moddbrRuleWhenBothOn, kDbrEdgeFlangeBlind);
  AddParam(kDbrEdgeFlangeLengthSide, 871, moddbrKindEnum8, moddbrRuleWhenBothOn, kDbrEdgeFlangeBlind, onOff);
  AddParam(kDbrEdgeFlangeLengthMeasure, 872, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrEdgeFlangeBlind,
           &GetEnumTextMap(qmdbrMapEdgeFlangeLengthMeasure));
  AddParam(kDbrEdgeFlangePosition, 873, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapFlangePosition));
  AddParam(kDbrEdgeFlangeFlipped, 874, moddbrKindFlag, moddbrRuleDirect);
  // Position 5 hides the offset switch; the row still exists and is still filled.
  AddParam(kDbrEdgeFlangeOffset, 875, moddbrKindFlag, moddbrRuleDirect)->listed = DbrByte(position != 5);
  // Must come before the distance and the side, whose decision in PaintCustomParam reads the type
  // already painted onto the new target.
  AddParam(kDbrEdgeFlangeOffsetType, 876, moddbrKindEnum32, moddbrRuleCustom, -1, endTypes)->listed = DbrByte(offset);
  AddParam(kDbrEdgeFlangeOffsetDistance, 877, moddbrKindLength, moddbrRuleCustom)->listed = DbrByte(distance);
  AddParam(kDbrEdgeFlangeOffsetSide, 879, moddbrKindEnum8, moddbrRuleCustom, -1, onOff)->listed = DbrByte(distance);
  AddReliefRows(this, kEdgeRelief, moddbrRuleDirect, -1);
  // The counterpart of the notTear flag: it governs the option that only a tear relief has. With
  // the relief off, both flags are 0.
  AddParam(kDbrEdgeFlangeReliefTear, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrEdgeFlangeReliefOption, 884, moddbrKindEnum32, moddbrRuleWhenBothOn, kDbrEdgeFlangeReliefTear,
           &GetEnumTextMap(qmdbrMapEdgeFlangeRelief));
  AddParam(kDbrEdgeFlangeCustomAllowance, 885, moddbrKindFlag, moddbrRuleDirect);
  // The reader's own bend allowance is passed along, or null without a reader.
  DbrAddAllowanceRows(this, kEdgeAllowance, moddbrRuleWhenBothOn, kDbrEdgeFlangeCustomAllowance,
                      r ? r->bendAllowance.value : nullptr);
  modCvdbrFeature::BuildParams();
}

void modCvdbrEdgeFlange::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvEdgeFlange* r = ReaderAs<modCvEdgeFlange>();
  if (!r) return;
  SetParam(kDbrEdgeFlangeDefaultRadius, DbrByte(r->flag1.value));
  SetParam(kDbrEdgeFlangeRadius, r->length1.value);
  SetParam(kDbrEdgeFlangeAngle, r->angle.value);
  SetParam(kDbrEdgeFlangeLengthType, int(r->firstExtentKind.value));
  // Derived from the type just stored: 1 is blind, and other codes leave the length rows without
  // effect.
  SetParam(kDbrEdgeFlangeBlind, DbrByte(r->firstExtentKind.value == 1));
  SetParam(kDbrEdgeFlangeLength, r->firstExtentLength.value);
  SetParam(kDbrEdgeFlangeLengthSide, DbrByte(r->firstExtentFlag.value));
  SetParam(kDbrEdgeFlangeLengthMeasure, int(r->firstExtentOption.value));
  SetParam(kDbrEdgeFlangePosition, int(r->kind1.value));
  SetParam(kDbrEdgeFlangeFlipped, DbrByte(r->flag2.value));
  SetParam(kDbrEdgeFlangeOffset, DbrByte(r->secondExtentSwitch.value));
  SetParam(kDbrEdgeFlangeOffsetType, int(r->secondExtentKind.value));
  SetParam(kDbrEdgeFlangeOffsetDistance, r->secondExtentLength.value);
  SetParam(kDbrEdgeFlangeOffsetSide, DbrByte(r->secondExtentFlag.value));
  // An edge flange's relief needs no offset, so the group applies without a condition.
  dbr_flanges::ReadRelief(this, dbr_flanges::kEdgeRelief, *r, true);
  SetParam(kDbrEdgeFlangeReliefTear, DbrByte(r->groupFlag.value && r->groupKind.value == 2));
  SetParam(kDbrEdgeFlangeReliefOption, int(r->groupOption.value));
  SetParam(kDbrEdgeFlangeCustomAllowance, DbrByte(r->ownAllowance.value));
  // Gets the own-allowance switch as well as the allowance, since the values hang on the custom
  // allowance row.
  DbrReadAllowance(this, dbr_flanges::kEdgeAllowance, r->bendAllowance.value, r->ownAllowance.value);
}

void modCvdbrEdgeFlange::ApplyValues() {
  modCvEdgeFlange* r = ReaderAs<modCvEdgeFlange>();
  if (!r) return;
  ApplyParamOrZero(kDbrEdgeFlangeDefaultRadius, r->flag1);
  ApplyParamOrZero(kDbrEdgeFlangeRadius, r->length1);
  ApplyParamOrZero(kDbrEdgeFlangeAngle, r->angle);
  // The length type is written, but not the hidden blind flag, which follows from it.
  ApplyParamOrZero(kDbrEdgeFlangeLengthType, r->firstExtentKind);
  ApplyParamOrZero(kDbrEdgeFlangeLength, r->firstExtentLength);
  ApplyParamOrZero(kDbrEdgeFlangeLengthSide, r->firstExtentFlag);
  ApplyParamOrZero(kDbrEdgeFlangeLengthMeasure, r->firstExtentOption);
  ApplyParamOrZero(kDbrEdgeFlangePosition, r->kind1);
  ApplyParamOrZero(kDbrEdgeFlangeFlipped, r->flag2);
  ApplyParamOrZero(kDbrEdgeFlangeOffset, r->secondExtentSwitch);
  ApplyParamOrZero(kDbrEdgeFlangeOffsetType, r->secondExtentKind);
  ApplyParamOrZero(kDbrEdgeFlangeOffsetDistance, r->secondExtentLength);
  ApplyParamOrZero(kDbrEdgeFlangeOffsetSide, r->secondExtentFlag);
  // Writes the relief fields shared with miter flanges; the tear option after it exists on edge
  // flanges alone.
  dbr_flanges::ApplyRelief(this, dbr_flanges::kEdgeRelief, *r);
  ApplyParamOrZero(kDbrEdgeFlangeReliefOption, r->groupOption);
  ApplyParamOrZero(kDbrEdgeFlangeCustomAllowance, r->ownAllowance);
  DbrApplyAllowance(this, dbr_flanges::kEdgeAllowance, r->bendAllowance.value);
}

// Decides the length type and the three offset rows; the other ids return true untouched. Take a
// source with offset type 1 and a target with type 4, both offsets on: the type is copied first,
// so the side then sees 1 on both sides and follows.
bool modCvdbrEdgeFlange::PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  using namespace dbr_flanges;
  if (!source || !newTarget) return false;
  if (!currentParam) return true;
  const int id = currentParam->id;
  if (id != kDbrEdgeFlangeLengthType && id != kDbrEdgeFlangeOffsetType && id != kDbrEdgeFlangeOffsetDistance &&
      id != kDbrEdgeFlangeOffsetSide)
    return true;
  const moddbrParam* from = source->FindParam(id);
  moddbrParam* to = newTarget->FindParam(id);
  // A row the source lacks is excluded on both sides, not left with the target's old value.
  if (!from) {
    ExcludeParam(id);
    newTarget->ExcludeParam(id);
    return true;
  }
  // The offsets as they stand: the new target's flag painted by the Direct pass, its type by
  // this one before the distance and the side.
  const int sourceOffset = DbrIntValue(source->FindParam(kDbrEdgeFlangeOffset), 0);
  const int targetOffset = DbrIntValue(newTarget->FindParam(kDbrEdgeFlangeOffset), 0);
  const int sourceType = DbrIntValue(source->FindParam(kDbrEdgeFlangeOffsetType), -1);
  const int targetType = DbrIntValue(newTarget->FindParam(kDbrEdgeFlangeOffsetType), -1);
  bool copy = false;
  switch (id) {
    // Only a blind length type travels; with another type in the source the target keeps its own.
    case kDbrEdgeFlangeLengthType:
      if (DbrIntValue(from, -1) == 1) Copy(from, to);
      return true;
    // Blind can replace the target's type, but an offset from a surface is accepted only where the
    // target already ends that way, since the surface itself is not among the rows.
    case kDbrEdgeFlangeOffsetType:
      copy = sourceOffset == 1 &&
             (sourceType == 1 || (sourceType == 4 && targetOffset == 1 && targetType == 4));
      break;
    default: {
      // A side from one offset type would be misread under another, so both offsets must be on and
      // their types equal.
      const bool agree = sourceOffset == 1 && targetOffset == 1 && sourceType == targetType;
      copy = agree && (id == kDbrEdgeFlangeOffsetDistance ? sourceType == 4 : OffsetTakesDistance(sourceType));
      break;
    }
  }
  if (copy) {
    Copy(from, to);
    // The row may have been built unlisted for the target's old offset, so a copied value has to
    // be listed explicitly.
    SetListed(to, true);
  }
  return true;
}

// Covers the four ids that PaintCustomParam decides; keep the two lists the same.
bool modCvdbrEdgeFlange::InitCustomParamState(moddbrParam* param) {
  if (!param) return true;
  switch (param->id) {
    case kDbrEdgeFlangeLengthType:
    case kDbrEdgeFlangeOffsetType:
    case kDbrEdgeFlangeOffsetDistance:
    case kDbrEdgeFlangeOffsetSide:
      param->state = kDbrStateActive;
      break;
    default:
      break;
  }
  return true;
}

// ---- Miter flanges ------------------------------------------------------------------------------

modCvdbrMiterFlange::modCvdbrMiterFlange(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrFeature(hostFeature, document) {
  MakeFeature(qmsrvFeatMiterFlange);
}

modCvdbrMiterFlange::~modCvdbrMiterFlange() { DeleteFeature(); }

void modCvdbrMiterFlange::BuildParams() {
  const modCvMiterFlange* r = ReaderAs<modCvMiterFlange>();
  AddParam(kDbrMiterFlangeDefaultRadius, 830, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrMiterFlangeRadius, 831, moddbrKindLength, moddbrRuleWhenBothOff, kDbrMiterFlangeDefaultRadius);
  AddParam(kDbrMiterFlangePosition, 873, moddbrKindEnum32, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapFlangePosition));
  AddParam(kDbrMiterFlangeFlipped, 874, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrMiterFlangeGap, 896, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrMiterFlangeStartOffset, 113, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrMiterFlangeEndOffset, 115, moddbrKindLength, moddbrRuleDirect);
  AddParam(kDbrMiterFlangeCustomAllowance, 885, moddbrKindFlag, moddbrRuleDirect);
  DbrAddAllowanceRows(this, dbr_flanges::kMiterAllowance, moddbrRuleWhenBothOn, kDbrMiterFlangeCustomAllowance,
                      r ? r->bendAllowance.value : nullptr);
  // Unlisted and derived from the start and end offsets; the relief group below hangs on it.
  AddParam(kDbrMiterFlangeOffset, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  dbr_flanges::AddReliefRows(this, dbr_flanges::kMiterRelief, moddbrRuleWhenBothOn, kDbrMiterFlangeOffset);
  modCvdbrFeature::BuildParams();
}

void modCvdbrMiterFlange::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvMiterFlange* r = ReaderAs<modCvMiterFlange>();
  if (!r) return;
  SetParam(kDbrMiterFlangeDefaultRadius, DbrByte(r->flag1.value));
  SetParam(kDbrMiterFlangeRadius, r->length1.value);
  SetParam(kDbrMiterFlangePosition, int(r->kind1.value));
  SetParam(kDbrMiterFlangeFlipped, DbrByte(r->flag2.value));
  SetParam(kDbrMiterFlangeGap, r->length2.value);
  SetParam(kDbrMiterFlangeStartOffset, r->length3.value);
  SetParam(kDbrMiterFlangeEndOffset, r->length4.value);
  // One offset above the limit is enough: start 0 and end 0.002 count as offset, while two zeros,
  // or rounding remains below 1e-9, do not.
  const bool offset = r->length3.value > dbr_flanges::kNoOffset || r->length4.value > dbr_flanges::kNoOffset;
  SetParam(kDbrMiterFlangeOffset, DbrByte(offset));
  // Without an offset the relief values are still read, but the hidden notTear and bySize flags
  // stay 0, so the ratio and sizes do not count.
  dbr_flanges::ReadRelief(this, dbr_flanges::kMiterRelief, *r, offset);
  SetParam(kDbrMiterFlangeCustomAllowance, DbrByte(r->ownAllowance.value));
  DbrReadAllowance(this, dbr_flanges::kMiterAllowance, r->bendAllowance.value, r->ownAllowance.value);
}

void modCvdbrMiterFlange::ApplyValues() {
  modCvMiterFlange* r = ReaderAs<modCvMiterFlange>();
  if (!r) return;
  ApplyParamOrZero(kDbrMiterFlangeDefaultRadius, r->flag1);
  ApplyParamOrZero(kDbrMiterFlangeRadius, r->length1);
  ApplyParamOrZero(kDbrMiterFlangePosition, r->kind1);
  ApplyParamOrZero(kDbrMiterFlangeFlipped, r->flag2);
  ApplyParamOrZero(kDbrMiterFlangeGap, r->length2);
  // The two offsets are written but the derived offset flag is not; the next read works it out
  // from them.
  ApplyParamOrZero(kDbrMiterFlangeStartOffset, r->length3);
  ApplyParamOrZero(kDbrMiterFlangeEndOffset, r->length4);
  dbr_flanges::ApplyRelief(this, dbr_flanges::kMiterRelief, *r);
  ApplyParamOrZero(kDbrMiterFlangeCustomAllowance, r->ownAllowance);
  DbrApplyAllowance(this, dbr_flanges::kMiterAllowance, r->bendAllowance.value);
}

// The rows added here directly and through AddReliefRows name no moddbrRuleCustom, so there is
// nothing to decide and the null checks of the other flanges are not needed.
bool modCvdbrMiterFlange::PaintCustomParam(moddbrParam*, moddbrFeature*, moddbrFeature*) { return true; }

// For the same reason no row needs a starting state from here.
bool modCvdbrMiterFlange::InitCustomParamState(moddbrParam*) { return true; }
