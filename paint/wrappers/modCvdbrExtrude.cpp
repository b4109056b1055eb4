/*
 * Maps an extrusion's reader to parameter rows and back, with the set of rows depending on the
 * kind of extrusion. The constructor asks the host definition for that kind once, and BuildParams,
 * ReadValues and ApplyValues then repeat the same kind tests, which must stay in step so that each
 * conditional row is built, filled and written together. Depth and offset are two rows over one
 * reader field per direction, told apart by hidden end condition flags. TypeIds names the rows
 * that depend on source and target being of one kind.
 */
#include "paint/wrappers/modCvdbrExtrude.h"

#include "featuremodel/modCvExtrude.h"
#include "paint/control/qmdbrSettings.h"
#include "paint/wrappers/modCvdbrRevolve.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"

namespace dbr_extrude {

// The first two are end condition codes; the third is compared with thinType, a separate field.
constexpr int kBlind = 0;
constexpr int kOffsetFromSurface = 5;
constexpr int kThinBothSides = 3;

bool IsCut(int kind) { return kind == qmsrvFeatCutExtrude || kind == qmsrvFeatCutThin; }
bool IsThin(int kind) {
  return kind == qmsrvFeatExtrudeThin || kind == qmsrvFeatBossThin || kind == qmsrvFeatCutThin;
}
// Of the three thin kinds only the thin base extrusion has cap rows; thin bosses and thin cuts
// have none.
bool HasCap(int kind) { return kind == qmsrvFeatExtrudeThin; }
// The merge flag belongs to bosses that are not the base extrusion.
bool HasMerge(const modCvExtrude* r) {
  // A null reader gives false. A reader with both the boss and the base flag set counts as a base
  // and gets no merge row.
  return r && r->flags[modCvExtrude::kBoss].value && !r->flags[modCvExtrude::kBase].value;
}

// Flag rows and the 8-bit enum row take one byte, so the reader's bools pass through here first.
unsigned char Byte(bool on) { return on ? 1 : 0; }

// Built on the first call and kept; the member TypeIds returns a copy. The list covers every id of
// the wrapper's enum, so a new row has to be added here too or it escapes the kind check.
const QMFpArray<long>& TypeIds() {
  static const QMFpArray<long> ids = DbrIdList(
      {kDbrExtrudeKind, kDbrExtrudeBlind1, kDbrExtrudeDepth1, kDbrExtrudeReverse, kDbrExtrudeDraft1,
       kDbrExtrudeDraftAngle1, kDbrExtrudeTwoDirections, kDbrExtrudeBlind2, kDbrExtrudeDepth2, kDbrExtrudeDraft2,
       kDbrExtrudeDraftAngle2, kDbrExtrudeThickness, kDbrExtrudeCapEnds, kDbrExtrudeCapThickness, kDbrExtrudeMerge,
       kDbrExtrudeOffsetEnd1, kDbrExtrudeOffsetReverse1, kDbrExtrudeOffsetEnd2, kDbrExtrudeOffsetReverse2,
       kDbrExtrudeOffsetTranslate1, kDbrExtrudeOffsetTranslate2, kDbrExtrudeOffset1, kDbrExtrudeOffset2,
       kDbrExtrudeDraftOutward1, kDbrExtrudeDraftOutward2, kDbrExtrudeCutSide});
  return ids;
}

// The kind the extrude definition gives: base first, then cut, then boss.
int KindOf(IFeature* feature) {
  // These defaults stand when the feature has no definition or no extrude interface: not base,
  // boss, not thin, which ends as qmsrvFeatBossExtrude.
  bool base = false;
  bool boss = true;
  bool thin = false;
  if (IExtrudeFeatureData2* extrude = DbrDefinitionAs<IExtrudeFeatureData2>(feature)) {
    // The flag is set to the default again before each question, so a call that fails without
    // writing it leaves that default in force. VARIANT_TRUE is -1, hence the tests against 0 and
    // not 1.
    VARIANT_BOOL flag = VARIANT_FALSE;
    extrude->IsBaseExtrusion(&flag);
    base = flag != 0;
    flag = VARIANT_TRUE;
    extrude->IsBoss(&flag);
    boss = flag != 0;
    flag = VARIANT_FALSE;
    extrude->IsThin(&flag);
    thin = flag != 0;
    // The interface pointer is owned here and has to be released once the answers are copied out.
    extrude->Release();
  }
  // Base is tested first, so it wins whatever the boss answer is. For example base false, boss
  // false and thin true give qmsrvFeatCutThin.
  if (base) return thin ? qmsrvFeatExtrudeThin : qmsrvFeatExtrude;
  if (!boss) return thin ? qmsrvFeatCutThin : qmsrvFeatCutExtrude;
  return thin ? qmsrvFeatBossThin : qmsrvFeatBossExtrude;
}

}  // namespace dbr_extrude

modCvdbrExtrude::modCvdbrExtrude(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrKindFeature(hostFeature, document) {
  MakeFeature(dbr_extrude::KindOf(hostFeature));
}

modCvdbrExtrude::~modCvdbrExtrude() { DeleteFeature(); }

void modCvdbrExtrude::BuildParams() {
  // The kind settles which optional rows exist: cuts get the cut side, thin kinds the thickness,
  // and the thin base extrusion the cap rows as well.
  const int kind = GetKindCode();
  AddParam(kDbrExtrudeKind, 0, moddbrKindTypeCode, moddbrRuleTypeRule)->listed = 0;
  AddParam(kDbrExtrudeBlind1, 0, moddbrKindFlag, moddbrRuleDirect);
  // Depth belongs to a blind end and Offset1 further down to an offset end; each is tied to its
  // own flag, so a blind depth is not taken for a surface offset.
  AddParam(kDbrExtrudeDepth1, 571, moddbrKindLength, moddbrRuleWhenBothOn, kDbrExtrudeBlind1);
  AddParam(kDbrExtrudeReverse, 748, moddbrKindEnum8, moddbrRuleWhenBothOn, kDbrExtrudeBlind1,
           &GetEnumTextMap(qmdbrMapOnOff));
  if (dbr_extrude::IsCut(kind)) AddParam(kDbrExtrudeCutSide, 815, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrExtrudeDraft1, 572, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrExtrudeDraftAngle1, 573, moddbrKindAngle, moddbrRuleWhenBothOn, kDbrExtrudeDraft1);
  AddParam(kDbrExtrudeDraftOutward1, 787, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrExtrudeDraft1);
  AddParam(kDbrExtrudeOffsetEnd1, 0, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrExtrudeOffset1, 785, moddbrKindLength, moddbrRuleWhenBothOn, kDbrExtrudeOffsetEnd1);
  AddParam(kDbrExtrudeOffsetReverse1, 759, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrExtrudeOffsetEnd1);
  AddParam(kDbrExtrudeOffsetTranslate1, 761, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrExtrudeOffsetEnd1);
  AddParam(kDbrExtrudeTwoDirections, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrExtrudeBlind2, 0, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrExtrudeDepth2, 574, moddbrKindLength, moddbrRuleWhenBothOn, kDbrExtrudeBlind2);
  AddParam(kDbrExtrudeDraft2, 575, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrExtrudeDraftAngle2, 576, moddbrKindAngle, moddbrRuleWhenBothOn, kDbrExtrudeDraft2);
  AddParam(kDbrExtrudeDraftOutward2, 788, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrExtrudeDraft2);
  AddParam(kDbrExtrudeOffsetEnd2, 0, moddbrKindFlag, moddbrRuleDirect);
  AddParam(kDbrExtrudeOffset2, 786, moddbrKindLength, moddbrRuleWhenBothOn, kDbrExtrudeOffsetEnd2);
  AddParam(kDbrExtrudeOffsetReverse2, 760, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrExtrudeOffsetEnd2);
  AddParam(kDbrExtrudeOffsetTranslate2, 762, moddbrKindFlag, moddbrRuleWhenBothOn, kDbrExtrudeOffsetEnd2);
  if (dbr_extrude::IsThin(kind)) AddParam(kDbrExtrudeThickness, 577, moddbrKindLength, moddbrRuleDirect);
  if (dbr_extrude::HasCap(kind)) {
    AddParam(kDbrExtrudeCapEnds, 578, moddbrKindFlag, moddbrRuleDirect);
    AddParam(kDbrExtrudeCapThickness, 579, moddbrKindLength, moddbrRuleWhenBothOn, kDbrExtrudeCapEnds);
  }
  // Merge depends on the reader's flags and not on the kind code, so the reader must exist before
  // the rows are built.
  if (dbr_extrude::HasMerge(ReaderAs<modCvExtrude>())) AddParam(kDbrExtrudeMerge, 706, moddbrKindFlag, moddbrRuleDirect);
  modCvdbrFeature::BuildParams();
}

void modCvdbrExtrude::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvExtrude* r = ReaderAs<modCvExtrude>();
  if (!r) return;
  using dbr_extrude::Byte;
  using E = modCvExtrude;
  const int kind = GetKindCode();
  const bool two = r->flags[E::kTwoDirections].value;
  SetParam(kDbrExtrudeKind, kind);
  SetParam(kDbrExtrudeBlind1, Byte(r->endCondition[0].value == dbr_extrude::kBlind));
  SetParam(kDbrExtrudeOffsetEnd1, Byte(r->endCondition[0].value == dbr_extrude::kOffsetFromSurface));
  if (dbr_extrude::IsCut(kind)) SetParam(kDbrExtrudeCutSide, Byte(r->flags[E::kSide].value));
  // Both rows get the same number; the two end flags set above tell which of them has meaning.
  // With end condition 5 and a depth of 0.01, both hold 0.01 but only the offset flag is on.
  SetParam(kDbrExtrudeDepth1, r->depth[0].value);
  SetParam(kDbrExtrudeOffset1, r->depth[0].value);
  SetParam(kDbrExtrudeOffsetReverse1, Byte(r->flags[E::kOffsetA1].value));
  SetParam(kDbrExtrudeOffsetTranslate1, Byte(r->flags[E::kOffsetB1].value));
  SetParam(kDbrExtrudeReverse, Byte(r->flags[E::kReversed].value));
  SetParam(kDbrExtrudeDraft1, Byte(r->flags[E::kDraft1].value));
  SetParam(kDbrExtrudeDraftAngle1, r->draftAngle[0].value);
  SetParam(kDbrExtrudeDraftOutward1, Byte(r->flags[E::kDraftOutward1].value));
  SetParam(kDbrExtrudeTwoDirections, Byte(two));
  // Blind is code 0, so the second end condition alone could make a one-direction extrusion look
  // blind; the two-directions flag has to be on too.
  SetParam(kDbrExtrudeBlind2, Byte(two && r->endCondition[1].value == dbr_extrude::kBlind));
  SetParam(kDbrExtrudeOffsetEnd2, Byte(r->endCondition[1].value == dbr_extrude::kOffsetFromSurface));
  SetParam(kDbrExtrudeDepth2, r->depth[1].value);
  SetParam(kDbrExtrudeOffset2, r->depth[1].value);
  SetParam(kDbrExtrudeOffsetReverse2, Byte(r->flags[E::kOffsetA2].value));
  SetParam(kDbrExtrudeOffsetTranslate2, Byte(r->flags[E::kOffsetB2].value));
  SetParam(kDbrExtrudeDraft2, Byte(r->flags[E::kDraft2].value));
  SetParam(kDbrExtrudeDraftAngle2, r->draftAngle[1].value);
  SetParam(kDbrExtrudeDraftOutward2, Byte(r->flags[E::kDraftOutward2].value));
  if (dbr_extrude::IsThin(kind)) {
    // The row holds the whole wall. Walls of 0.002 and 0.001 read as 0.003 when thinType is 3, and
    // as 0.002 for other thin types, where the second wall is left out.
    double wall = r->wallThickness[0].value;
    if (r->thinType.value == dbr_extrude::kThinBothSides) wall += r->wallThickness[1].value;
    SetParam(kDbrExtrudeThickness, wall);
  }
  if (dbr_extrude::HasCap(kind)) {
    SetParam(kDbrExtrudeCapEnds, Byte(r->flags[E::kCapEnds].value));
    SetParam(kDbrExtrudeCapThickness, r->capThickness.value);
  }
  if (dbr_extrude::HasMerge(r)) SetParam(kDbrExtrudeMerge, Byte(r->flags[E::kMerge].value));
}

void modCvdbrExtrude::ApplyValues() {
  modCvExtrude* r = ReaderAs<modCvExtrude>();
  if (!r) return;
  using E = modCvExtrude;
  const int kind = GetKindCode();
  // Depth and offset rows write the same field, so order counts: the offset row comes second and
  // has the last word when the end is an offset from a surface.
  ApplyParam(kDbrExtrudeDepth1, r->depth[0]);
  if (DbrFlagValue(FindParam(kDbrExtrudeOffsetEnd1))) ApplyParam(kDbrExtrudeOffset1, r->depth[0]);
  if (dbr_extrude::IsCut(kind)) ApplyParam(kDbrExtrudeCutSide, r->flags[E::kSide]);
  ApplyParam(kDbrExtrudeOffsetReverse1, r->flags[E::kOffsetA1]);
  ApplyParam(kDbrExtrudeOffsetTranslate1, r->flags[E::kOffsetB1]);
  ApplyParam(kDbrExtrudeReverse, r->flags[E::kReversed]);
  ApplyParam(kDbrExtrudeDraft1, r->flags[E::kDraft1]);
  ApplyParam(kDbrExtrudeDraftAngle1, r->draftAngle[0]);
  ApplyParam(kDbrExtrudeDraftOutward1, r->flags[E::kDraftOutward1]);
  ApplyParam(kDbrExtrudeDepth2, r->depth[1]);
  ApplyParam(kDbrExtrudeDraft2, r->flags[E::kDraft2]);
  ApplyParam(kDbrExtrudeDraftAngle2, r->draftAngle[1]);
  ApplyParam(kDbrExtrudeDraftOutward2, r->flags[E::kDraftOutward2]);
  if (DbrFlagValue(FindParam(kDbrExtrudeOffsetEnd2))) ApplyParam(kDbrExtrudeOffset2, r->depth[1]);
  ApplyParam(kDbrExtrudeOffsetReverse2, r->flags[E::kOffsetA2]);
  ApplyParam(kDbrExtrudeOffsetTranslate2, r->flags[E::kOffsetB2]);
  // The reverse of the sum in ReadValues: with walls of 0.002 and 0.001 in the target, a total of
  // 0.006 is shared out as 0.004 and 0.002.
  if (dbr_extrude::IsThin(kind))
    DbrApplyWallTotal(FindParam(kDbrExtrudeThickness), r->thinType.value == dbr_extrude::kThinBothSides,
                      r->wallThickness);
  if (dbr_extrude::HasCap(kind)) {
    ApplyParam(kDbrExtrudeCapEnds, r->flags[E::kCapEnds]);
    ApplyParam(kDbrExtrudeCapThickness, r->capThickness);
  }
  if (dbr_extrude::HasMerge(r)) ApplyParam(kDbrExtrudeMerge, r->flags[E::kMerge]);
}

QMFpArray<long> modCvdbrExtrude::TypeIds() const { return dbr_extrude::TypeIds(); }
