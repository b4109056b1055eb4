// The fillet and scale lists' tests: the generated samples of fillets and of scales open and
// current with the main window, and what Open CASCADE gives the sample's posts for given radii
// and the sample's block for given scales.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "featurefind/lists/tests/ListFixture.h"
#include "samples/FindReplaceFillets.h"

namespace halvory::test {

namespace frf = samples::findreplace::fillets;
namespace frsc = samples::findreplace::scales;

// The part document's slots of the fillet and scale lists.
inline constexpr int kSimFilletSlot = 2, kVarFilletSlot = 3, kScaleSlot = 17;

namespace occt_fillets {
// What rounding the edge between the top and the front of post k takes off it: the post (10 mm
// cube) less the post BRepFilletAPI_MakeFillet rounds with the radius, or running from r1 at the
// edge's one end to r2 at its other; the shape must pass BRepCheck_Analyzer.
double RoundedOff(int k, double r1, double r2);
inline double RoundedOff(int k, double r) { return RoundedOff(k, r, r); }
// What the full round takes off post k (6 mm deep): the post less the post cut down by its
// half depth fused with the half cylinder over it.
double FullRoundOff(int k);
}  // namespace occt_fillets

// The sample block scaled by the given scales in turn (BRepBuilderAPI_GTransform, about the
// block's centroid, the origin or the frame as each says): its volume and its box.
struct ScaledBlock {
  double volume;
  double low[3], high[3];
};
ScaledBlock OcctScaledBlock(const std::vector<frsc::ScaleSample>& scales);

class FilletListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-fillets.crvprt"; }
  // The volume the part has with the sample's fillets as they are (the unsuppressed ones) but
  // for the given changes of what each takes off: (name, new volume taken off).
  double SampleVolume(const std::vector<std::pair<std::string, double>>& changed = {});
};

class ScaleListTest : public ListTest {
 protected:
  const char* SampleFile() const override { return "findreplace-scales.crvprt"; }
};

}  // namespace halvory::test
