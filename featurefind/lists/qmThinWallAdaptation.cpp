/*
 * Decides which wall values and operators a replace writes into one feature, and translates
 * between dialog entries and wall parameters. qmAdaptThinWall hands both walls to Adapted, which
 * picks a case from the thickness, type and side operators and the feature's own type, and then
 * overwrites the replace wall with the result. The user's request is gone from that wall
 * afterwards, so each feature needs its own copy of it. qmThinWallValues sets only type and side;
 * the thickness operator that Adapted tests first has to come from the caller.
 */
#include "featurefind/lists/qmThinWallAdaptation.h"

#include <cmath>

#include "featuremodel/modCvSweep.h"

namespace thin_wall {

constexpr int kWrite = modParamOpEqual;
constexpr int kKeep = modParamOpExcluded;

// Each value is followed by its operator. The cases below fill this by position, so the order of
// the members matters.
struct Wall {
  short type;
  int typeOp;
  double first;
  int firstOp;
  double second;
  int secondOp;
  bool reversed;
  int reversedOp;
};

// Every value written.
Wall Written(short type, double first, double second, bool reversed) {
  return {type, kWrite, first, kWrite, second, kWrite, reversed, kWrite};
}

// `total` shared between the feature's two walls in their proportion; false when their sum
// cannot be divided by.
bool Share(double total, const modThinWall& f, double& first, double& second) {
  // A total of 6 over walls of 1 and 2 gives 2 and 4. On false the outputs are left untouched, and
  // the callers fall back to keeping the feature's walls.
  const double sum = f.first.value + f.second.value;
  if (!std::isfinite(sum) || sum == 0.0) return false;
  first = total * f.first.value / sum;
  second = total * f.second.value / sum;
  return true;
}

// The feature's total thickness, written when it is the sum of two walls and kept otherwise.
Wall WithFeatureTotal(short type, const modThinWall& f, bool reversed) {
  Wall w = Written(type, f.Total(), 0.0, reversed);
  // Only type 3 has two walls to add up. For the others the value stays in place but is marked as
  // kept, while the second thickness is still written as 0.
  if (f.type.value != 3) w.firstOp = kKeep;
  return w;
}

// The replace wall's first value is read as the new total; its second value is never read.
Wall Adapted(const modThinWall& r, const modThinWall& f) {
  const bool thicknessSet = r.first.op != kKeep;
  const bool typeKept = r.type.op == kKeep;
  const bool sideSet = r.reversed.op != kKeep;
  const double t = r.first.value;
  const short type = r.type.value;
  const short own = f.type.value;
  const double f1 = f.first.value, f2 = f.second.value;
  const bool fr = f.reversed.value;
  if (thicknessSet) {
    if (typeKept) {
      Wall w{own, kKeep, t, kWrite, 0.0, kWrite, fr, kKeep};
      if (own == 3 && !Share(t, f, w.first, w.second)) w = {own, kKeep, f1, kKeep, f2, kKeep, fr, kKeep};
      return w;
    }
    if (type == 0) {
      if (sideSet) return Written(0, t, 0.0, r.reversed.value);
      // A feature already of type 0 keeps its side when none was chosen; one coming from another
      // type gets the side written as false.
      if (own == 0) return {0, kWrite, t, kWrite, 0.0, kWrite, fr, kKeep};
      return Written(0, t, 0.0, false);
    }
    if (type == 2) return Written(2, t, 0.0, false);
    if (type == 3) {
      if (own != 3) return Written(3, t / 2, t / 2, false);
      Wall w = Written(3, 0.0, 0.0, false);
      // Only the two thicknesses fall back to the feature's own; type and side are still written.
      if (!Share(t, f, w.first, w.second)) w.first = f1, w.second = f2, w.firstOp = w.secondOp = kKeep;
      return w;
    }
    return Written(0, 0.0, 0.0, false);
  }
  if (typeKept) return {own, kKeep, f1, kKeep, f2, kKeep, fr, kKeep};
  if (type == 0) {
    if (sideSet) return WithFeatureTotal(0, f, r.reversed.value);
    if (own == 0) return {0, kWrite, f1, kKeep, 0.0, kWrite, fr, kKeep};
    // Walls of 1 and 2 become a first thickness of 3 and a second of 0.
    if (own == 3) return Written(0, f1 + f2, 0.0, false);
    return {0, kWrite, f1, kKeep, 0.0, kWrite, false, kWrite};
  }
  if (type == 3) {
    if (own == 3) return {3, kWrite, f1, kKeep, f2, kKeep, false, kWrite};
    // With no new thickness the feature's first one is split: 4 becomes 2 and 2.
    return Written(3, f1 / 2, f1 / 2, false);
  }
  if (type == 2) return WithFeatureTotal(2, f, false);
  return Written(0, 0.0, 0.0, false);
}

}  // namespace thin_wall

void qmAdaptThinWall(modThinWall& replace, const modThinWall& feature) {
  const thin_wall::Wall w = thin_wall::Adapted(replace, feature);
  replace.type = modParam<short>(w.type, w.typeOp);
  replace.first = modParam<double>(w.first, w.firstOp);
  replace.second = modParam<double>(w.second, w.secondOp);
  replace.reversed = modParam<bool>(w.reversed, w.reversedOp);
}

namespace thin_wall {

// A type entry's wall type: 0 for entry 1 and any entry outside 1 to 3.
short TypeOfEntry(int typeIndex) { return short(typeIndex == 2 || typeIndex == 3 ? typeIndex : 0); }

bool SideChosen(int typeIndex, int sideIndex) { return typeIndex == 1 && (sideIndex == 1 || sideIndex == 2); }

}  // namespace thin_wall

void qmThinWallCriteria(modThinWall& wall, int typeIndex, int sideIndex) {
  wall.type = modParam<short>(thin_wall::TypeOfEntry(typeIndex), typeIndex == 0 ? modParamOpNone : thin_wall::kWrite);
  wall.reversed = thin_wall::SideChosen(typeIndex, sideIndex) ? modParam<bool>(sideIndex == 2, modParamOpEqual)
                                                               : modParam<bool>(false, modParamOpNone);
}

void qmThinWallEntries(const modThinWall& wall, bool thin, int& typeIndex, int& sideIndex) {
  // Set before any return, so a solid feature or another type leaves both entries at 0.
  typeIndex = sideIndex = 0;
  if (!thin) return;
  const short type = wall.type.value;
  if (type == 0) {
    typeIndex = 1;
    sideIndex = wall.reversed.value ? 2 : 1;
  } else if (type == 2 || type == 3) {
    typeIndex = type;
  }
}

void qmThinWallValues(modThinWall& wall, int typeIndex, int sideIndex) {
  // Entry 0 must carry the keep operator here, not the empty one of the criteria, because Adapted
  // recognises an unchanged type or side by it.
  wall.type = modParam<short>(thin_wall::TypeOfEntry(typeIndex), typeIndex == 0 ? thin_wall::kKeep : thin_wall::kWrite);
  wall.reversed = thin_wall::SideChosen(typeIndex, sideIndex) ? modParam<bool>(sideIndex == 2, thin_wall::kWrite)
                                                               : modParam<bool>(false, thin_wall::kKeep);
}
