// The paint wrapper of revolutions: boss and cut, solid and thin. The kind comes from the
// revolve definition's boss and thin answers, not from the host type name, and the revolve's
// own values go only onto a revolution of the same kind.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrapper's own parameters.
enum modCvdbrRevolveId_e {
  kDbrRevolveAngle = 91,
  kDbrRevolveTwoDirections = 93,  // hidden: the direction type is 2
  kDbrRevolveAngle2 = 95,
  kDbrRevolveThickness = 97,
  kDbrRevolveKind = 99,  // hidden: the kind code
  kDbrRevolveMerge = 101,
};

class modCvdbrRevolve : public modCvdbrKindFeature {
 public:
  // Boss and thin from the definition: cut 14, thin cut 15, boss 16 (also without a definition
  // or its revolve interface), thin boss 17.
  modCvdbrRevolve(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrRevolve() override;
  void BuildParams() override;
  void ReadValues() override;
  // A thin revolution's total wall is shared out in the target's own ratio of its two walls.
  void ApplyValues() override;

 protected:
  // The kind row: a source of another kind (or no revolution) gives this target none of the
  // revolve's values.
  int KindId() const override { return kDbrRevolveKind; }
  QMFpArray<long> TypeIds() const override;
};

// A total wall shared out in the ratio of two walls (`second` 0 for a wall on one side): the
// two new thicknesses. Without a ratio (both walls 0) the first takes the total.
void DbrShareWall(double first, double second, double total, double* newFirst, double* newSecond);
// The painted total wall (the parameter's value, 0 without one) shared out over a reader's two
// walls in their own ratio (the second counts only for a wall on both sides); both written
// active.
void DbrApplyWallTotal(const moddbrParam* total, bool bothSides, modParam<double> walls[2]);
