// Holes of the parametric modeller: every hole-wizard type makes a real hole, measured against
// the volume its dimensions give (drill points, counterbores, countersinks, counterdrills,
// head clearances, countersinks at the far side); drafted simple holes; holes that run to a
// face, to the next face or through the body.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace {

using Numbers = std::vector<std::pair<std::string, double>>;

// A 40 x 20 x 10 mm block; holes go in at one point of its top.
constexpr double kA = 0.04, kB = 0.02, kH = 0.01;
const SketchData kHoleBlock = Rectangle(0, 0, kA, kB);
const SketchData kHolePoint = Points({{0.02, 0.01}}, kH);
RebuildStep HoleBlock() { return Step(1, "Boss", {{"Depth", kH}}, {&kHoleBlock}); }

// Volumes of the solids a hole's section turns into.
double Cylinder(double r, double height) { return kPi * r * r * height; }
double Frustum(double r1, double r2, double height) { return kPi * height / 3 * (r1 * r1 + r1 * r2 + r2 * r2); }

double HoleVolume(const std::vector<RebuildStep>& steps, long* error = nullptr) {
  RebuildOutcome out = Rebuild(steps);
  if (error) *error = out.errors.back();
  EXPECT_TRUE(out.body);
  if (!out.body) return 0;
  long valid = 0;
  out.body->Check(&valid);
  EXPECT_EQ(valid, 1);
  return kA * kB * kH - Measured(out.body.Get()).volume;
}

TEST(PartRebuildHoles, WizardTypesCutTheVolumeOfTheirDimensions) {
  const double r = 0.002, depth = 0.006, point = 118 * kPi / 180, right = kPi / 2;
  const double tip = r / std::tan(point / 2);
  struct Case {
    const char* name;
    Numbers numbers;
    double volume;
  };
  const std::vector<Case> cases = {
      {"plain (0)", {{"HoleType", 0}, {"Diameter", 2 * r}, {"Depth", depth}}, Cylinder(r, depth)},
      {"drill point (5)", {{"HoleType", 5}, {"Diameter", 2 * r}, {"Depth", depth}, {"DrillAngle", point}},
       Cylinder(r, depth) + Cylinder(r, tip) / 3},
      // A tapped hole is drilled at its minor or tap-drill diameter, not at its thread's.
      {"tapped (1)", {{"HoleType", 1}, {"MinorDiameter", 2 * r}, {"MajorDiameter", 0.005}, {"Depth", depth}}, Cylinder(r, depth)},
      {"counterdrill (4)",
       {{"HoleType", 4}, {"Diameter", 2 * r}, {"Depth", depth}, {"CounterdrillDiameter", 0.006}, {"CounterdrillDepth", 0.001}, {"CounterdrillAngle", right}},
       Cylinder(0.003, 0.001) + Frustum(0.003, r, 0.001) + Cylinder(r, depth - 0.002)},
      // Counterbored (10): the bore's own diameter and depth, a drill point.
      {"counterbored (10)",
       {{"HoleType", 10}, {"HoleDiameter", 2 * r}, {"HoleDepth", depth}, {"CounterboreDiameter", 0.007}, {"CounterboreDepth", 0.002}, {"DrillAngle", point}},
       Cylinder(0.0035, 0.002) + Cylinder(r, depth - 0.002) + Cylinder(r, tip) / 3},
      // A near countersink at the counterbore's mouth and a mid one at its floor (13).
      {"counterbore with near and mid countersinks (13)",
       {{"HoleType", 13}, {"HoleDiameter", 2 * r}, {"HoleDepth", depth}, {"CounterboreDiameter", 0.007}, {"CounterboreDepth", 0.002},
        {"NearCountersinkDiameter", 0.008}, {"NearCountersinkAngle", right}, {"MidCountersinkDiameter", 0.005}, {"MidCountersinkAngle", right}},
       Frustum(0.004, 0.0035, 0.0005) + Cylinder(0.0035, 0.0015) + Frustum(0.0025, r, 0.0005) + Cylinder(r, depth - 0.0025)},
      // A countersink below a head clearance of 0.5 mm (24).
      {"countersunk with head clearance (24)",
       {{"HoleType", 24}, {"HoleDiameter", 2 * r}, {"HoleDepth", depth}, {"CountersinkDiameter", 0.006}, {"CountersinkAngle", right},
        {"HeadClearance", 0.0005}},
       Cylinder(0.003, 0.0005) + Frustum(0.003, r, 0.001) + Cylinder(r, depth - 0.0015)},
      // Through the block: countersunk (29), tapped (33 and 48), a countersink on the far side (26).
      {"countersunk through (29)",
       {{"HoleType", 29}, {"ThruHoleDiameter", 2 * r}, {"EndCondition", 1}, {"CountersinkDiameter", 0.006}, {"CountersinkAngle", right}},
       Frustum(0.003, r, 0.001) + Cylinder(r, kH - 0.001)},
      {"tapped through (33)", {{"HoleType", 33}, {"ThruTapDrillDiameter", 2 * r}, {"ThreadDiameter", 0.005}, {"EndCondition", 1}}, Cylinder(r, kH)},
      {"tapped through (48)", {{"HoleType", 48}, {"ThruTapDrillDiameter", 2 * r}, {"ThreadDiameter", 0.005}, {"EndCondition", 1}}, Cylinder(r, kH)},
      {"far countersink (26)",
       {{"HoleType", 26}, {"ThruHoleDiameter", 2 * r}, {"EndCondition", 1}, {"FarCountersinkDiameter", 0.006}, {"FarCountersinkAngle", right}},
       Cylinder(r, kH - 0.001) + Frustum(0.003, r, 0.001)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long error = -1;
    EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "HoleWzd", c.numbers, {&kHolePoint})}, &error), c.volume, 1e-6 * c.volume);
    EXPECT_EQ(error, 0);
  }
}

TEST(PartRebuildHoles, EveryWizardTypeMakesAHoleAndOthersAreRefused) {
  // One set of dimensions that suits every type: each type cuts a hole of at least its bore.
  Numbers all = {{"Diameter", 0.004}, {"Depth", 0.006}, {"DrillAngle", 118 * kPi / 180}, {"CounterboreDiameter", 0.007},
                 {"CounterboreDepth", 0.002}, {"CountersinkDiameter", 0.007}, {"CountersinkAngle", kPi / 2},
                 {"NearCountersinkDiameter", 0.008}, {"NearCountersinkAngle", kPi / 2}, {"MidCountersinkDiameter", 0.006},
                 {"MidCountersinkAngle", kPi / 2}, {"FarCountersinkDiameter", 0.006}, {"FarCountersinkAngle", kPi / 2},
                 {"CounterdrillDiameter", 0.006}, {"CounterdrillDepth", 0.001}, {"CounterdrillAngle", kPi / 2},
                 {"HeadClearance", 0.0005}, {"ThreadDiameter", 0.005}, {"ThreadDepth", 0.004}};
  const std::set<long> through = {14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27, 28, 29, 30, 33, 34, 35, 36,
                                  39, 40, 41, 42, 44, 45, 48, 49, 50, 51, 52, 53, 54, 55};
  for (long type = 0; type <= 55; ++type) {
    SCOPED_TRACE(type);
    Numbers numbers = all;
    numbers.emplace_back("HoleType", type);
    numbers.emplace_back("EndCondition", through.count(type) ? 1 : 0);
    long error = -1;
    const double cut = HoleVolume({HoleBlock(), Step(2, "HoleWzd", numbers, {&kHolePoint})}, &error);
    EXPECT_EQ(error, 0);
    EXPECT_GE(cut, Cylinder(0.002, through.count(type) ? kH : 0.006) * (1 - 1e-9));
    EXPECT_LT(cut, Cylinder(0.004, kH));
  }
  // Types outside 0 to 55 are not made; a counterbore narrower than its bore fails.
  for (auto [type, error] : {std::pair{56L, platform::kRebuildUnsupported}, std::pair{-1L, platform::kRebuildUnsupported}}) {
    RebuildOutcome out = Rebuild({HoleBlock(), Step(2, "HoleWzd", {{"HoleType", double(type)}, {"Diameter", 0.004}}, {&kHolePoint})});
    EXPECT_EQ(out.errors.back(), error) << type;
  }
  RebuildOutcome narrow = Rebuild({HoleBlock(), Step(2, "HoleWzd", {{"HoleType", 2}, {"Diameter", 0.004}, {"Depth", 0.006},
                                                                     {"CounterboreDiameter", 0.003}, {"CounterboreDepth", 0.002}}, {&kHolePoint})});
  EXPECT_EQ(narrow.errors.back(), platform::kRebuildFailed);
  EXPECT_NEAR(Measured(narrow.body.Get()).volume, kA * kB * kH, 1e-12);
}

TEST(PartRebuildHoles, SimpleHolesDraftAndRunToTheirEnds) {
  const double r = 0.002, depth = 0.006, angle = 0.05;
  const double narrowed = r - depth * std::tan(angle), widened = r + depth * std::tan(angle);
  // Drafted inward the hole narrows towards its floor; outward it widens.
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"Depth", depth}, {"Draft", 1}, {"DraftAngle", angle}}, {&kHolePoint})}),
              Frustum(r, narrowed, depth), 1e-12);
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"Depth", depth}, {"Draft", 1}, {"DraftAngle", angle}, {"DraftOutward", 1}}, {&kHolePoint})}),
              Frustum(r, widened, depth), 1e-12);
  // A draft the flag leaves off changes nothing.
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"Depth", depth}, {"DraftAngle", angle}}, {&kHolePoint})}),
              Cylinder(r, depth), 1e-12);
  // Up to the block's bottom face (4), 3 mm short of it and 0 mm past it (5); through next.
  const EntityReference bottom = FaceRef(FeatureFaceTag(1, platform::kTagStartCap));
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"EndCondition", 4}}, {&kHolePoint}, {bottom})}), Cylinder(r, kH), 1e-12);
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"EndCondition", 5}, {"Depth", 0.003}}, {&kHolePoint}, {bottom})}),
              Cylinder(r, kH - 0.003), 1e-12);
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"EndCondition", 2}}, {&kHolePoint})}), Cylinder(r, kH), 1e-12);
  // Without its face the hole is a broken reference and the block stays whole.
  long error = 0;
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"EndCondition", 4}}, {&kHolePoint})}, &error), 0, 1e-12);
  EXPECT_EQ(error, platform::kRebuildReferenceMissing);
  // A draft that closes the hole before its floor fails.
  EXPECT_NEAR(HoleVolume({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"Depth", depth}, {"Draft", 1}, {"DraftAngle", 0.5}}, {&kHolePoint})}, &error), 0, 1e-12);
  EXPECT_EQ(error, platform::kRebuildFailed);
}

// The depth is measured from the sketch plane: a hole placed on a plane inside the block cuts
// exactly its depth below the plane and leaves the material above it (a cavity), for every
// kind of mouth. A through hole repeated where the body grew after it runs through there too.
TEST(PartRebuildHoles, DepthsRunFromTheSketchPlaneAndThroughAllStaysThroughAll) {
  const double r = 0.002, depth = 0.003;
  const SketchData inside = Points({{0.02, 0.01}}, 0.006);
  struct Case {
    const char* name;
    RebuildStep hole;
    double removed;
  } const cases[] = {
      {"on the top face", Step(2, "SketchHole", {{"Diameter", 2 * r}, {"Depth", depth}}, {&kHolePoint}), Cylinder(r, depth)},
      {"inside the block", Step(2, "SketchHole", {{"Diameter", 2 * r}, {"Depth", depth}}, {&inside}), Cylinder(r, depth)},
      {"wizard inside", Step(2, "HoleWzd", {{"HoleType", 0}, {"Diameter", 2 * r}, {"Depth", depth}}, {&inside}), Cylinder(r, depth)},
      {"countersunk inside",
       Step(2, "HoleWzd", {{"HoleType", 3}, {"Diameter", 2 * r}, {"Depth", depth}, {"CountersinkDiameter", 0.006}, {"CountersinkAngle", kPi / 2}},
            {&inside}),
       Frustum(0.003, r, 0.001) + Cylinder(r, depth - 0.001)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long error = -1;
    EXPECT_NEAR(HoleVolume({HoleBlock(), c.hole}, &error), c.removed, 1e-13);
    EXPECT_EQ(error, 0);
  }
  // A through hole at (0.01, 0.01), a block grown under the plate at x 25..35 mm after it, and
  // the hole repeated 20 mm along x: the copy runs through plate and block.
  const SketchData corner = Points({{0.01, 0.01}}, kH);
  const SketchData under = Rectangle(0.025, 0, 0.035, 0.02);
  RebuildStep pattern = Step(4, "LPattern", {{"Count", 2}, {"Spacing", 0.02}});
  pattern.seeds = {2};
  pattern.geometry = {{"Direction", {0, 0, 0, 1, 0, 0}}};
  RebuildOutcome out = Rebuild({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"EndCondition", 1}}, {&corner}),
                                Step(3, "Boss", {{"Depth", kH}, {"ReverseDirection", 1}}, {&under}), pattern});
  ASSERT_TRUE(out.body);
  EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0, 0}));
  EXPECT_NEAR(Measured(out.body.Get()).volume, kA * kB * kH + 0.01 * 0.02 * kH - Cylinder(r, kH) - Cylinder(r, 2 * kH), 1e-13);
}

TEST(PartRebuildHoles, HoleFacesAreTaggedByTheirPart) {
  RebuildOutcome out = Rebuild({HoleBlock(), Step(2, "HoleWzd", {{"HoleType", 10}, {"HoleDiameter", 0.004}, {"HoleDepth", 0.006},
                                                                 {"CounterboreDiameter", 0.007}, {"CounterboreDepth", 0.002},
                                                                 {"DrillAngle", 2.0}}, {&kHolePoint})});
  ASSERT_EQ(out.errors.back(), 0);
  std::multiset<std::uint64_t> tags;
  for (auto t : platform::GetFaceTags(out.body.Get())) tags.insert(t);
  // Wall, counterbore wall and floor, drill point; no flat floor.
  for (std::uint32_t part : {0u, 2u, 3u, 5u}) EXPECT_EQ(tags.count(FeatureFaceTag(2, platform::kTagHole + part)), 1u) << part;
  EXPECT_EQ(tags.count(FeatureFaceTag(2, platform::kTagHole + 1)), 0u);
  EXPECT_EQ(tags.count(FeatureFaceTag(2, platform::kTagOther)), 0u);
  // A flat-floored blind hole names its floor.
  RebuildOutcome flat = Rebuild({HoleBlock(), Step(2, "SketchHole", {{"Diameter", 0.004}, {"Depth", 0.006}}, {&kHolePoint})});
  tags.clear();
  for (auto t : platform::GetFaceTags(flat.body.Get())) tags.insert(t);
  EXPECT_EQ(tags.count(FeatureFaceTag(2, platform::kTagHole + 1)), 1u);
}

}  // namespace
}  // namespace halvory::test
