/*
 * Moves the angles, wall thickness and merge flag of revolved bosses and cuts between the reader
 * and the painted parameters. The constructor first works out the kind from the host definition,
 * and that kind decides whether a thickness exists. A thin wall on both sides is shown as one
 * total, which is split again in the target's own proportion when applied.
 */
#include "paint/wrappers/modCvdbrRevolve.h"

#include "featuremodel/modCvRevolve.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"

namespace dbr_revolve {

constexpr int kDirectionTwo = 2;
constexpr int kThinBothSides = 3;

bool IsThinKind(int kind) { return kind == qmsrvFeatCutRevolveThin || kind == qmsrvFeatBossRevolveThin; }

const QMFpArray<long>& TypeIds() {
  static const QMFpArray<long> ids = DbrIdList({kDbrRevolveAngle, kDbrRevolveTwoDirections, kDbrRevolveAngle2,
                                                kDbrRevolveThickness, kDbrRevolveKind, kDbrRevolveMerge});
  return ids;
}

// The kind the revolve definition gives: its boss and thin answers.
int KindOf(IFeature* feature) {
  // These defaults stand when the feature has no revolve definition, giving a plain boss.
  bool boss = true;
  bool thin = false;
  if (IRevolveFeatureData2* revolve = DbrDefinitionAs<IRevolveFeatureData2>(feature)) {
    VARIANT_BOOL flag = VARIANT_TRUE;
    revolve->IsBoss(&flag);
    boss = flag != 0;
    flag = VARIANT_FALSE;
    revolve->IsThin(&flag);
    thin = flag != 0;
    // Gives back the definition's reference once both answers have been copied out.
    revolve->Release();
  }
  if (boss) return thin ? qmsrvFeatBossRevolveThin : qmsrvFeatBossRevolve;
  return thin ? qmsrvFeatCutRevolveThin : qmsrvFeatCutRevolve;
}

// The option flag is the merge flag of a boss above the freeze bar.
bool HasMerge(const modCvRevolve* r) { return r && r->boss.value && !r->featureFlag.value; }

}  // namespace dbr_revolve

// Splits a total in the ratio of the two old walls: walls 2 and 3 with a total of 10 become 4 and
// 6. With no old thickness there is no ratio, so the first wall takes it all and the division by
// zero is avoided.
void DbrShareWall(double first, double second, double total, double* newFirst, double* newSecond) {
  const double sum = first + second;
  if (sum == 0.0) {
    *newFirst = total;
    *newSecond = 0.0;
    return;
  }
  *newFirst = first / sum * total;
  *newSecond = second / sum * total;
}

void DbrApplyWallTotal(const moddbrParam* total, bool bothSides, modParam<double> walls[2]) {
  const double* t = total ? total->ValueAs<double>() : nullptr;
  double first = 0.0;
  double second = 0.0;
  // For a one-sided wall the second share counts as 0, so the first wall receives the whole total
  // and the second is set to 0, whatever it held.
  DbrShareWall(walls[0].value, bothSides ? walls[1].value : 0.0, t ? *t : 0.0, &first, &second);
  walls[0] = modParam<double>(first, kDbrStateActive);
  walls[1] = modParam<double>(second, kDbrStateActive);
}

modCvdbrRevolve::modCvdbrRevolve(IFeature* hostFeature, IModelDoc2* document)
    : modCvdbrKindFeature(hostFeature, document) {
  MakeFeature(dbr_revolve::KindOf(hostFeature));
}

modCvdbrRevolve::~modCvdbrRevolve() { DeleteFeature(); }

void modCvdbrRevolve::BuildParams() {
  const modCvRevolve* r = ReaderAs<modCvRevolve>();
  AddParam(kDbrRevolveKind, 0, moddbrKindTypeCode, moddbrRuleTypeRule)->listed = 0;
  AddParam(kDbrRevolveAngle, 554, moddbrKindAngle, moddbrRuleDirect);
  AddParam(kDbrRevolveTwoDirections, 0, moddbrKindFlag, moddbrRuleDirect)->listed = 0;
  AddParam(kDbrRevolveAngle2, 555, moddbrKindAngle, moddbrRuleWhenBothOn, kDbrRevolveTwoDirections);
  // ReadValues and ApplyValues repeat this test and the merge test below; the conditions must
  // change together.
  if (dbr_revolve::IsThinKind(GetKindCode())) AddParam(kDbrRevolveThickness, 556, moddbrKindLength, moddbrRuleDirect);
  if (dbr_revolve::HasMerge(r)) AddParam(kDbrRevolveMerge, 706, moddbrKindFlag, moddbrRuleDirect);
  modCvdbrFeature::BuildParams();
}

void modCvdbrRevolve::ReadValues() {
  modCvdbrFeature::ReadValues();
  const modCvRevolve* r = ReaderAs<modCvRevolve>();
  if (!r) return;
  SetParam(kDbrRevolveKind, GetKindCode());
  SetParam(kDbrRevolveAngle, r->angle[0].value);
  SetParam(kDbrRevolveAngle2, r->angle[1].value);
  SetParam(kDbrRevolveTwoDirections,
           static_cast<unsigned char>(r->revolveType.value == dbr_revolve::kDirectionTwo ? 1 : 0));
  if (dbr_revolve::IsThinKind(GetKindCode())) {
    double wall = r->wallThickness[0].value;
    // Walls of 2 and 3 on both sides read as 5. On other thin types the second wall is ignored.
    if (r->thinType.value == dbr_revolve::kThinBothSides) wall += r->wallThickness[1].value;
    SetParam(kDbrRevolveThickness, wall);
  }
  if (dbr_revolve::HasMerge(r)) SetParam(kDbrRevolveMerge, static_cast<unsigned char>(r->merge.value ? 1 : 0));
}

void modCvdbrRevolve::ApplyValues() {
  modCvRevolve* r = ReaderAs<modCvRevolve>();
  if (!r) return;
  // The two-directions flag is not applied, so the revolve type stays the target's.
  ApplyParam(kDbrRevolveAngle, r->angle[0]);
  ApplyParam(kDbrRevolveAngle2, r->angle[1]);
  if (dbr_revolve::IsThinKind(GetKindCode()))
    DbrApplyWallTotal(FindParam(kDbrRevolveThickness), r->thinType.value == dbr_revolve::kThinBothSides,
                      r->wallThickness);
  if (dbr_revolve::HasMerge(r)) ApplyParam(kDbrRevolveMerge, r->merge);
}

QMFpArray<long> modCvdbrRevolve::TypeIds() const { return dbr_revolve::TypeIds(); }
