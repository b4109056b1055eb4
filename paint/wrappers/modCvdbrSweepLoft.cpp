/*
 * Presents sweeps and lofts, solid and thin, as paint parameters. One base class for sweeps and
 * one for lofts hold the logic, and a table of ids passed to the constructor tells the solid and
 * thin variants apart; the thin ones add wall rows. Values go from the reader into the parameters
 * in ReadValues, are filtered during painting by the custom rules for orientation, tangency and
 * end constraints, and return to the reader in ApplyValues. A row that is built conditionally,
 * such as merge, must be read and applied under the same condition.
 */
#include "paint/wrappers/modCvdbrSweepLoft.h"

#include "featuremodel/modCvLoft.h"
#include "featuremodel/modCvSweep.h"
#include "paint/control/qmdbrCvApp.h"
#include "paint/control/qmdbrSettings.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISweepLoftDefinitions.h"

namespace dbr_sweep_loft {

// These two wall types are the ones that open an extra row: 0 allows the reversal, 3 allows the
// second thickness. Other types leave both rows gated off.
constexpr int kWallOneSide = 0;
constexpr int kWallBothSides = 3;

// The tables are filled by position, so their order must follow the fields of DbrSweepIds. The
// solid and thin tables must also keep the same order as each other, because the shared base code
// reads either one through m_ids.
const DbrSweepIds kSweepIds = {kDbrSweepKind,        kDbrSweepMaintainTangency, kDbrSweepFrozen,
                               kDbrSweepNoGuide,     kDbrSweepSmoothing,        kDbrSweepOrientation,
                               kDbrSweepMerge,       kDbrSweepPropagates,       kDbrSweepPropagation,
                               kDbrSweepStartTangency, kDbrSweepEndTangency,    kDbrSweepGuideCount};
const DbrSweepIds kThinSweepIds = {kDbrThinSweepKind,        kDbrThinSweepMaintainTangency, kDbrThinSweepFrozen,
                                   kDbrThinSweepNoGuide,     kDbrThinSweepSmoothing,        kDbrThinSweepOrientation,
                                   kDbrThinSweepMerge,       kDbrThinSweepPropagates,       kDbrThinSweepPropagation,
                                   kDbrThinSweepStartTangency, kDbrThinSweepEndTangency,    kDbrThinSweepGuideCount};
// As with the sweep tables, the position decides which field an id lands in; here the start group
// of four comes before the end group.
const DbrLoftIds kLoftIds = {kDbrLoftKind,        kDbrLoftMaintainTangency, kDbrLoftMerge,      kDbrLoftClose,
                             kDbrLoftStartType,   kDbrLoftStartValued,      kDbrLoftStartLength, kDbrLoftStartAll,
                             kDbrLoftEndType,     kDbrLoftEndValued,        kDbrLoftEndLength,   kDbrLoftEndAll};
const DbrLoftIds kThinLoftIds = {kDbrThinLoftKind,      kDbrThinLoftMaintainTangency, kDbrThinLoftMerge,
                                 kDbrThinLoftClose,     kDbrThinLoftStartType,        kDbrThinLoftStartValued,
                                 kDbrThinLoftStartLength, kDbrThinLoftStartAll,       kDbrThinLoftEndType,
                                 kDbrThinLoftEndValued, kDbrThinLoftEndLength,        kDbrThinLoftEndAll};

// The ids of the thin wall's values: type, thickness, one side, reversal, both sides, second.
struct WallIds {
  int type, thickness, oneSide, reverse, bothSides, thickness2;
};
const WallIds kThinSweepWall = {kDbrThinSweepWallType, kDbrThinSweepThickness, kDbrThinSweepOneSide,
                                kDbrThinSweepReverse,  kDbrThinSweepBothSides, kDbrThinSweepThickness2};
const WallIds kThinLoftWall = {kDbrThinLoftWallType, kDbrThinLoftThickness, kDbrThinLoftOneSide,
                               kDbrThinLoftReverse,  kDbrThinLoftBothSides, kDbrThinLoftThickness2};

// Flags are stored as one byte holding exactly 0 or 1, whatever the width of the source field.
unsigned char Byte(bool on) { return on ? 1 : 0; }

// The boss answer of the definition asked for T; true without it.
template <class T>
bool DefinitionIsBoss(IFeature* feature) {
  // The answer starts as true, so a call that writes nothing leaves the feature a boss. The
  // definition obtained here is released before returning; a new early exit after this point would
  // have to release it as well.
  T* d = DbrDefinitionAs<T>(feature);
  if (!d) return true;
  VARIANT_BOOL boss = VARIANT_TRUE;
  d->IsBoss(&boss);
  d->Release();
  return boss != 0;
}

// Keeps the caller's order and does not remove duplicates.
QMFpArray<long> Ids(std::initializer_list<int> ids) {
  QMFpArray<long> out;
  for (int id : ids) out.Add(id);
  return out;
}

// The wall's values after the wrapper's own; the reversal and the second thickness go only
// between walls of the type they belong to.
void AppendWall(modCvdbrFeature* w, const WallIds& ids) {
  w->AddParam(ids.type, 720, moddbrKindEnum16, moddbrRuleDirect, -1, &GetEnumTextMap(qmdbrMapThinType));
  w->AddParam(ids.thickness, 721, moddbrKindLength, moddbrRuleDirect);
  // The two unlisted flags restate the wall type as yes or no, because the both-on rule needs a
  // flag to test. They must be added under the same ids that the reversal and second thickness
  // name as their gates.
  w->AddParam(ids.oneSide, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  w->AddParam(ids.reverse, 726, moddbrKindEnum8, moddbrRuleWhenBothOn, ids.oneSide, &GetEnumTextMap(qmdbrMapOnOff));
  w->AddParam(ids.bothSides, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  w->AddParam(ids.thickness2, 722, moddbrKindLength, moddbrRuleWhenBothOn, ids.bothSides);
}

void ReadWall(moddbrFeature* w, const WallIds& ids, const modThinWall& wall) {
  // The generic lambda passes the address of a value in the type it came in, so the argument must
  // already have the width the row expects; that is why flags go through Byte. An id that was not
  // built is skipped.
  auto set = [w](int id, const auto& v) {
    if (moddbrParam* p = w->FindParam(id)) p->SetValue(&v);
  };
  set(ids.type, wall.type.value);
  set(ids.thickness, wall.first.value);
  // The type is taken back from its parameter, which must therefore be set first. Type 0 gives
  // one-side 1 and both-sides 0, type 3 gives 0 and 1, and type 1 gives 0 and 0.
  const int type = DbrIntValue(w->FindParam(ids.type), 0);
  set(ids.oneSide, Byte(type == kWallOneSide));
  set(ids.reverse, Byte(wall.reversed.value));
  set(ids.bothSides, Byte(type == kWallBothSides));
  set(ids.thickness2, wall.second.value);
}

// Painted when the source's orientation suits the new target's guides.
bool OrientationFits(int orientation, int guides) {
  // Codes 0, 1, 8 and 9 do not depend on guides, 2 needs at least one and 3 at least two. So code
  // 3 is refused for a target with one guide and accepted with two. An unknown code is refused,
  // which leaves the target's orientation as it was.
  switch (orientation) {
    case 0:
    case 1:
    case 8:
    case 9:
      return true;
    case 2:
      return guides > 0;
    case 3:
      return guides > 1;
    default:
      return false;
  }
}

// A source's parameter of the id onto the new target (value and state); without one at the
// source, excluded in both targets.
const moddbrParam* SourceOrExclude(moddbrFeature* current, moddbrFeature* source, moddbrFeature* newTarget, int id) {
  // The null return is the signal to stop: callers must test it before using the value, and the
  // exclusion has been done by then.
  const moddbrParam* from = source->FindParam(id);
  if (!from) {
    current->ExcludeParam(id);
    newTarget->ExcludeParam(id);
  }
  return from;
}

void Take(moddbrFeature* newTarget, const moddbrParam& from) {
  // The target's row is looked up by the source row's own id, so this works just between rows that
  // share an id. A target without the row is left alone.
  if (moddbrParam* to = newTarget->FindParam(from.id)) to->AssignFrom(from);
}

// End tangencies and loft constraints: types 0 and 1 only.
void PaintLowType(moddbrFeature* current, moddbrFeature* source, moddbrFeature* newTarget, int id) {
  const moddbrParam* from = SourceOrExclude(current, source, newTarget, id);
  // Compared as unsigned, so 2 and above and negative codes are all refused. A refused code is not
  // an exclusion: the row stays and the target keeps its own value.
  if (from && unsigned(DbrIntValue(from, 0)) <= 1u) Take(newTarget, *from);
}

// An end's tangent length or flag: between ends of one constraint that is not 0 (the type
// painted already in this pass); a target end of constraint 0 has none to show.
void PaintTangentValue(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget, int typeId,
                       int valuedId, moddbrFeature* current) {
  const moddbrParam* from = SourceOrExclude(current, source, newTarget, currentParam->id);
  if (!from) return;
  // The target's type is read after its own painting. With source 1 and target 3, the type has
  // become 1, both sides agree and the length is taken. With source 2 and target 1, the type was
  // refused, the two differ and the target keeps its length.
  const int t = DbrIntValue(newTarget->FindParam(typeId), 0);
  const int s = DbrIntValue(source->FindParam(typeId), 0);
  // This has to come before the equality test, since two ends that are both 0 would otherwise
  // count as a match and copy a length that has no use.
  if (t == 0) {
    newTarget->ExcludeParam(currentParam->id);
    currentParam->listed = 0;
    return;
  }
  if (t != s) return;
  Take(newTarget, *from);
  // Matching types outside 1 to 4 still copy the value, but their valued flag is 0, so the row is
  // taken off the list. Two ends of constraint 5 are such a case.
  if (!DbrFlagValue(newTarget->FindParam(valuedId))) currentParam->listed = 0;
}

}  // namespace dbr_sweep_loft

// ---- Sweeps -------------------------------------------------------------------------------------

modCvdbrSweepBase::modCvdbrSweepBase(IFeature* hostFeature, IModelDoc2* document, const DbrSweepIds& ids)
    : modCvdbrKindFeature(hostFeature, document), m_ids(ids) {
  // The feature type is picked from the host definition, and a feature without that definition
  // becomes a boss sweep. Later questions go through Boss(), which asks the reader and answers no
  // when there is none, so the two can differ.
  MakeFeature(dbr_sweep_loft::DefinitionIsBoss<ISweepFeatureData>(hostFeature) ? qmsrvFeatSweep : qmsrvFeatCutSweep);
}

modCvdbrSweepBase::~modCvdbrSweepBase() { DeleteFeature(); }

bool modCvdbrSweepBase::Boss() const {
  const modCvSweep* r = ReaderAs<modCvSweep>();
  return r && r->GetBossFlagParam().value;
}

// Kept apart from BuildParams so that the thin sweep can put its wall rows between these and the
// base's rows.
void modCvdbrSweepBase::AppendSweepParams() {
  AddParam(m_ids.kind, 0, moddbrKindTypeCode, moddbrRuleTypeRule)->listed = 0;
  AddParam(m_ids.maintainTangency, 703, moddbrKindFlag, moddbrRuleDirect);
  AddParam(m_ids.frozen, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(m_ids.noGuide, 0, moddbrKindFlag, moddbrRuleDirect);
  // Smoothing goes across when neither feature is driven by something that clears the no-guide
  // flag, that is, when the flag is on in both.
  AddParam(m_ids.smoothing, 704, moddbrKindFlag, moddbrRuleWhenBothOn, m_ids.noGuide);
  AddParam(m_ids.orientation, 705, moddbrKindEnum16, moddbrRuleCustom, -1, &GetEnumTextMap(qmdbrMapSweepOrientation));
  // Cuts get no merge row. ReadValues and ApplyValues repeat this test, and the three must stay in
  // step.
  if (Boss()) AddParam(m_ids.merge, 706, moddbrKindFlag, moddbrRuleDirect);
  AddParam(m_ids.propagates, 0, moddbrKindFlag, moddbrRuleDirect);
  AddParam(m_ids.propagation, 707, moddbrKindFlag, moddbrRuleWhenBothOn, m_ids.propagates);
  const moddbrTextMap* tangency = &GetEnumTextMap(qmdbrMapSweepTangency);
  AddParam(m_ids.startTangency, 708, moddbrKindEnum16, moddbrRuleCustom, -1, tangency);
  AddParam(m_ids.endTangency, 709, moddbrKindEnum16, moddbrRuleCustom, -1, tangency);
  // The target's count is what the orientation check in PaintCustomParam reads, so this row is
  // needed even though it has no label of its own.
  AddParam(m_ids.guideCount, 0, moddbrKindShort, moddbrRuleDirect);
}

void modCvdbrSweepBase::BuildParams() {
  AppendSweepParams();
  modCvdbrFeature::BuildParams();
}

void modCvdbrSweepBase::ReadValues() {
  using dbr_sweep_loft::Byte;
  // The base reads its rows first, whether or not a sweep reader is found below.
  modCvdbrFeature::ReadValues();
  const modCvSweep* r = ReaderAs<modCvSweep>();
  if (!r) return;
  SetParam(m_ids.kind, GetKindCode());
  SetParam(m_ids.maintainTangency, Byte(r->valueA.value));
  SetParam(m_ids.frozen, Byte(r->GetHostFlagParam().value));
  SetParam(m_ids.noGuide, Byte(r->derivedB.value));
  SetParam(m_ids.smoothing, Byte(r->valueB.value));
  SetParam(m_ids.orientation, r->typeA.value);
  if (Boss()) SetParam(m_ids.merge, Byte(r->valueC.value));
  SetParam(m_ids.propagates, Byte(r->derivedE.value));
  SetParam(m_ids.propagation, Byte(r->valueE.value));
  SetParam(m_ids.startTangency, r->endType1.value);
  SetParam(m_ids.endTangency, r->endType2.value);
  SetParam(m_ids.guideCount, r->entityCount.value);
}

void modCvdbrSweepBase::ApplyValues() {
  modCvSweep* r = ReaderAs<modCvSweep>();
  if (!r) return;
  // The kind is read but not written back. The no-guide and propagates gates are written together
  // with the values they control.
  ApplyParamOrZero(m_ids.maintainTangency, r->valueA);
  ApplyParamOrZero(m_ids.frozen, r->featureFlag);
  ApplyParamOrZero(m_ids.noGuide, r->derivedB);
  ApplyParamOrZero(m_ids.smoothing, r->valueB);
  ApplyParamOrZero(m_ids.orientation, r->typeA);
  if (Boss()) ApplyParamOrZero(m_ids.merge, r->valueC);
  ApplyParamOrZero(m_ids.propagates, r->derivedE);
  ApplyParamOrZero(m_ids.propagation, r->valueE);
  ApplyParamOrZero(m_ids.startTangency, r->endType1);
  ApplyParamOrZero(m_ids.endTangency, r->endType2);
  ApplyParamOrZero(m_ids.guideCount, r->entityCount);
}

bool modCvdbrSweepBase::PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  using namespace dbr_sweep_loft;
  // False is kept for a missing source or target. A value that is merely refused still returns
  // true.
  if (!source || !newTarget) return false;
  if (!currentParam) return true;
  const int id = currentParam->id;
  if (id == m_ids.orientation) {
    const moddbrParam* from = SourceOrExclude(this, source, newTarget, id);
    // The guides counted are those of the new target, since the orientation has to work there.
    // Without a count row the number is 0, which rules out codes 2 and 3.
    const int guides = DbrIntValue(newTarget->FindParam(m_ids.guideCount), 0);
    if (from && OrientationFits(int(static_cast<unsigned short>(DbrIntValue(from, 0))), guides)) Take(newTarget, *from);
  } else if (id == m_ids.startTangency || id == m_ids.endTangency) {
    PaintLowType(this, source, newTarget, id);
  }
  return true;
}

bool modCvdbrSweepBase::InitCustomParamState(moddbrParam* param) {
  // These are the three sweep rows built with the custom rule; a new custom row would have to be
  // added here as well as in PaintCustomParam.
  if (param && (param->id == m_ids.orientation || param->id == m_ids.startTangency || param->id == m_ids.endTangency))
    param->state = kDbrStateActive;
  return true;
}

QMFpArray<long> modCvdbrSweepBase::TypeIds() const {
  // Merge is named for cuts too, although they have no such row. The frozen, no-guide and
  // propagates flags are not part of this list.
  return dbr_sweep_loft::Ids({m_ids.kind, m_ids.maintainTangency, m_ids.smoothing, m_ids.orientation, m_ids.merge,
                              m_ids.propagation, m_ids.startTangency, m_ids.endTangency, m_ids.guideCount});
}

modCvdbrSweep::modCvdbrSweep(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrSweepBase(hostFeature, document, dbr_sweep_loft::kSweepIds) {}

// The kind code is ignored, because the class alone settles the text.
CString modCvdbrSweep::GetTypeText(int) { return LoadToolString(710); }

modCvdbrThinSweep::modCvdbrThinSweep(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrSweepBase(hostFeature, document, dbr_sweep_loft::kThinSweepIds) {}

void modCvdbrThinSweep::BuildParams() {
  // The sweep base's BuildParams is not called here, since it would add the general rows before
  // the wall.
  AppendSweepParams();
  // The row was added by the call above, so the lookup finds it; the two lines cannot be swapped.
  // The thin sweep still uses the count but keeps it off the list.
  FindParam(m_ids.guideCount)->listed = 0;
  dbr_sweep_loft::AppendWall(this, dbr_sweep_loft::kThinSweepWall);
  modCvdbrFeature::BuildParams();
}

void modCvdbrThinSweep::ReadValues() {
  modCvdbrSweepBase::ReadValues();
  if (const modCvSweep* r = ReaderAs<modCvSweep>()) dbr_sweep_loft::ReadWall(this, dbr_sweep_loft::kThinSweepWall, r->wall);
}

void modCvdbrThinSweep::ApplyValues() {
  modCvdbrSweepBase::ApplyValues();
  modCvSweep* r = ReaderAs<modCvSweep>();
  if (!r) return;
  // The one-side and both-sides flags are not written, as ReadWall derives them again from the
  // type. Both thicknesses are applied whatever the wall type is.
  ApplyParamOrZero(kDbrThinSweepWallType, r->wall.type);
  ApplyParamOrZero(kDbrThinSweepReverse, r->wall.reversed);
  ApplyParamOrZero(kDbrThinSweepThickness2, r->wall.second);
  ApplyParamOrZero(kDbrThinSweepThickness, r->wall.first);
}

QMFpArray<long> modCvdbrThinSweep::TypeIds() const {
  // Extends the base list, so an id added for all sweeps reaches the thin ones without a change
  // here. Unlike the base's gates, the wall's two hidden flags are included.
  QMFpArray<long> ids = modCvdbrSweepBase::TypeIds();
  for (int id : {kDbrThinSweepWallType, kDbrThinSweepThickness, kDbrThinSweepOneSide, kDbrThinSweepReverse,
                 kDbrThinSweepBothSides, kDbrThinSweepThickness2})
    ids.Add(id);
  return ids;
}

CString modCvdbrThinSweep::GetTypeText(int) { return LoadToolString(727); }

// ---- Lofts --------------------------------------------------------------------------------------

modCvdbrLoftBase::modCvdbrLoftBase(IFeature* hostFeature, IModelDoc2* document, const DbrLoftIds& ids)
    : modCvdbrKindFeature(hostFeature, document), m_ids(ids) {
  // Works as for sweeps: without a loft definition the feature is made a boss loft.
  MakeFeature(dbr_sweep_loft::DefinitionIsBoss<ILoftFeatureData>(hostFeature) ? qmsrvFeatLoft : qmsrvFeatCutLoft);
}

modCvdbrLoftBase::~modCvdbrLoftBase() { DeleteFeature(); }

bool modCvdbrLoftBase::Boss() const {
  const modCvLoft* r = ReaderAs<modCvLoft>();
  // A missing reader counts as no boss, so the merge row is not built.
  return r && r->boss.value;
}

void modCvdbrLoftBase::AppendLoftParams() {
  const moddbrTextMap* type = &GetEnumTextMap(qmdbrMapLoftTangency);
  const moddbrTextMap* all = &GetEnumTextMap(qmdbrMapLoftTangent);
  AddParam(m_ids.kind, 0, moddbrKindTypeCode, moddbrRuleTypeRule)->listed = 0;
  AddParam(m_ids.maintainTangency, 731, moddbrKindFlag, moddbrRuleDirect);
  if (Boss()) AddParam(m_ids.merge, 732, moddbrKindFlag, moddbrRuleDirect);
  AddParam(m_ids.close, 741, moddbrKindFlag, moddbrRuleDirect);
  // At each end the type row precedes the length and the all flag. Their painting compares against
  // the type already in the new target, so moving the type below them would make that comparison
  // use the old one.
  AddParam(m_ids.startType, 733, moddbrKindEnum16, moddbrRuleCustom, -1, type);
  AddParam(m_ids.startValued, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(m_ids.startLength, 737, moddbrKindDouble, moddbrRuleCustom);
  AddParam(m_ids.startAll, 738, moddbrKindEnum8, moddbrRuleCustom, -1, all);
  AddParam(m_ids.endType, 734, moddbrKindEnum16, moddbrRuleCustom, -1, type);
  AddParam(m_ids.endValued, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(m_ids.endLength, 739, moddbrKindDouble, moddbrRuleCustom);
  AddParam(m_ids.endAll, 740, moddbrKindEnum8, moddbrRuleCustom, -1, all);
}

void modCvdbrLoftBase::BuildParams() {
  AppendLoftParams();
  modCvdbrFeature::BuildParams();
}

void modCvdbrLoftBase::ReadValues() {
  using dbr_sweep_loft::Byte;
  modCvdbrFeature::ReadValues();
  const modCvLoft* r = ReaderAs<modCvLoft>();
  if (!r) return;
  SetParam(m_ids.kind, GetKindCode());
  SetParam(m_ids.maintainTangency, Byte(r->valueA.value));
  if (Boss()) SetParam(m_ids.merge, Byte(r->valueC.value));
  SetParam(m_ids.close, Byte(r->closing.value));
  SetParam(m_ids.startType, r->endType1.value);
  SetParam(m_ids.endType, r->endType2.value);
  // Constraints 1 to 4 carry a tangent length and flag.
  SetParam(m_ids.startValued, Byte(unsigned(r->endType1.value - 1) <= 3u));
  // Subtracting 1 and comparing as unsigned tests both bounds at once: 1 becomes 0 and 4 becomes
  // 3, which pass; 5 becomes 4 and fails; 0 becomes -1, a very large unsigned number, and fails
  // too.
  SetParam(m_ids.endValued, Byte(unsigned(r->endType2.value - 1) <= 3u));
  SetParam(m_ids.startLength, r->endValue1.value);
  SetParam(m_ids.startAll, Byte(r->endFlag1.value));
  SetParam(m_ids.endLength, r->endValue2.value);
  SetParam(m_ids.endAll, Byte(r->endFlag2.value));
}

void modCvdbrLoftBase::ApplyValues() {
  modCvLoft* r = ReaderAs<modCvLoft>();
  if (!r) return;
  // The two valued flags have no line here because they follow from the end types at the next
  // read.
  ApplyParamOrZero(m_ids.maintainTangency, r->valueA);
  if (Boss()) ApplyParamOrZero(m_ids.merge, r->valueC);
  ApplyParamOrZero(m_ids.close, r->closing);
  ApplyParamOrZero(m_ids.startType, r->endType1);
  ApplyParamOrZero(m_ids.endType, r->endType2);
  ApplyParamOrZero(m_ids.startLength, r->endValue1);
  ApplyParamOrZero(m_ids.startAll, r->endFlag1);
  ApplyParamOrZero(m_ids.endLength, r->endValue2);
  ApplyParamOrZero(m_ids.endAll, r->endFlag2);
}

bool modCvdbrLoftBase::PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) {
  using namespace dbr_sweep_loft;
  if (!source || !newTarget) return false;
  if (!currentParam) return true;
  const int id = currentParam->id;
  // Each end is judged by its own type, so the start can take the source's length while the end
  // keeps its own.
  if (id == m_ids.startType || id == m_ids.endType)
    PaintLowType(this, source, newTarget, id);
  else if (id == m_ids.startLength || id == m_ids.startAll)
    PaintTangentValue(currentParam, source, newTarget, m_ids.startType, m_ids.startValued, this);
  else if (id == m_ids.endLength || id == m_ids.endAll)
    PaintTangentValue(currentParam, source, newTarget, m_ids.endType, m_ids.endValued, this);
  return true;
}

bool modCvdbrLoftBase::InitCustomParamState(moddbrParam* param) {
  // Testing the rule covers the six custom rows, three for each end, without naming their ids.
  if (param && param->rule == moddbrRuleCustom) param->state = kDbrStateActive;
  return true;
}

QMFpArray<long> modCvdbrLoftBase::TypeIds() const {
  // The valued flags are left out of the list, and merge is in it even for a cut loft.
  return dbr_sweep_loft::Ids({m_ids.kind, m_ids.maintainTangency, m_ids.merge, m_ids.close, m_ids.startType,
                              m_ids.endType, m_ids.startLength, m_ids.startAll, m_ids.endLength, m_ids.endAll});
}

modCvdbrLoft::modCvdbrLoft(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrLoftBase(hostFeature, document, dbr_sweep_loft::kLoftIds) {}

CString modCvdbrLoft::GetTypeText(int) { return LoadToolString(735); }

modCvdbrThinLoft::modCvdbrThinLoft(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrLoftBase(hostFeature, document, dbr_sweep_loft::kThinLoftIds) {}

void modCvdbrThinLoft::BuildParams() {
  // The same order as in the thin sweep: the loft's own rows, then the wall, then the base's.
  AppendLoftParams();
  dbr_sweep_loft::AppendWall(this, dbr_sweep_loft::kThinLoftWall);
  modCvdbrFeature::BuildParams();
}

void modCvdbrThinLoft::ReadValues() {
  // The loft values come first, then the wall under the thin loft's ids; without a reader neither
  // is read.
  modCvdbrLoftBase::ReadValues();
  if (const modCvLoft* r = ReaderAs<modCvLoft>()) dbr_sweep_loft::ReadWall(this, dbr_sweep_loft::kThinLoftWall, r->wall);
}

void modCvdbrThinLoft::ApplyValues() {
  modCvdbrLoftBase::ApplyValues();
  modCvLoft* r = ReaderAs<modCvLoft>();
  if (!r) return;
  // Runs after the loft's own values and stops without a reader, as the base call does. The
  // derived side flags stay behind, as for the thin sweep.
  ApplyParamOrZero(kDbrThinLoftWallType, r->wall.type);
  ApplyParamOrZero(kDbrThinLoftReverse, r->wall.reversed);
  ApplyParamOrZero(kDbrThinLoftThickness2, r->wall.second);
  ApplyParamOrZero(kDbrThinLoftThickness, r->wall.first);
}

QMFpArray<long> modCvdbrThinLoft::TypeIds() const {
  // Starts from a copy of the loft list, then adds the six wall ids, including the two hidden side
  // flags.
  QMFpArray<long> ids = modCvdbrLoftBase::TypeIds();
  for (int id : {kDbrThinLoftWallType, kDbrThinLoftThickness, kDbrThinLoftOneSide, kDbrThinLoftReverse,
                 kDbrThinLoftBothSides, kDbrThinLoftThickness2})
    ids.Add(id);
  return ids;
}

CString modCvdbrThinLoft::GetTypeText(int) { return LoadToolString(742); }
