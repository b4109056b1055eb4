// Rips, break corners and closed corners of the parametric modeller on real bodies: a shelled
// box ripped at its corners (each option, the default gap), a plate's corners chamfered and
// rounded, a ripped corner closed again; volumes against their closed forms, validity checked.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace ripcornertests {

// An open box: 60 x 40 x 30 mm, shelled 2 mm with its top removed.
constexpr double kA = 0.06, kB = 0.04, kH = 0.03, kT = 0.002;
const SketchData kFootprint = Rectangle(0, 0, kA, kB);
const double kShelled = kA * kB * kH - (kA - 2 * kT) * (kB - 2 * kT) * (kH - kT);
// Its outer walls: the sides of the footprint's segments 1 (y = 0) to 4 (x = 0).
std::uint64_t Wall(long segment) { return FeatureFaceTag(1, platform::kTagSegment + std::uint32_t(segment)); }

std::vector<RebuildStep> OpenBox() {
  return {Step(1, "Boss", {{"Depth", kH}}, {&kFootprint}),
          Step(2, "Shell", {{"Thickness", kT}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagEndCap))})};
}

RebuildStep RipStep(long id, std::vector<EntityReference> edges, double gap, const std::string& options) {
  RebuildStep s = Step(id, "Rip", {{"Gap", gap}}, {}, std::move(edges));
  s.texts.emplace_back("EdgeOptions", options);
  return s;
}

struct Made {
  std::vector<long> errors;
  double volume = -1;
  bool valid = false;
};

Made Make(const std::vector<RebuildStep>& steps) {
  Made m;
  RebuildOutcome out = Rebuild(steps);
  m.errors = out.errors;
  if (!out.body) return m;
  long valid = 0;
  out.body->Check(&valid);
  m.valid = valid == 1;
  m.volume = Measured(out.body.Get()).volume;
  return m;
}

// Each option takes its gap out of the corner: out of one wall (gap x thickness x height) or
// along the diagonal (the strip is the thickness x sqrt 2 across); the default gap is 0.1 mm.
TEST(PartRebuildRip, EachOptionCutsItsGapThroughTheCorner) {
  const double g = 0.001;
  struct Case {
    const char* name;
    std::vector<EntityReference> edges;
    double gap;
    std::string options;
    double removed;
  };
  const EntityReference frontRight = EdgeRef(Wall(1), Wall(2)), rightBack = EdgeRef(Wall(2), Wall(3));
  const std::vector<Case> cases = {
      {"first side", {frontRight}, g, "0", g * kT * kH},
      {"second side", {frontRight}, g, "1", g * kT * kH},
      {"both sides", {frontRight}, g, "2", std::sqrt(2.0) * g * kT * kH},
      {"no option: both", {frontRight}, g, "", std::sqrt(2.0) * g * kT * kH},
      {"default gap", {frontRight}, -1, "0", 1e-4 * kT * kH},
      // The same corner's inner edge (the sixth edge between two faces the shell made, by x,
      // then y, then z): the gap runs from the bottom's inside up.
      {"inner edge", {EdgeRef(FeatureFaceTag(2, platform::kTagOther), FeatureFaceTag(2, platform::kTagOther), 5)}, g, "0",
       g * kT * (kH - kT)},
      {"inner edge, both sides", {EdgeRef(FeatureFaceTag(2, platform::kTagOther), FeatureFaceTag(2, platform::kTagOther), 5)}, g, "2",
       std::sqrt(2.0) * g * kT * (kH - kT)},
      {"two corners", {frontRight, rightBack}, g, "0 2", (1 + std::sqrt(2.0)) * g * kT * kH},
      {"four corners",
       {frontRight, rightBack, EdgeRef(Wall(3), Wall(4)), EdgeRef(Wall(4), Wall(1))},
       g, "0 1 0 1", 4 * g * kT * kH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RebuildStep> steps = OpenBox();
    steps.push_back(RipStep(3, c.edges, c.gap, c.options));
    const Made m = Make(steps);
    EXPECT_EQ(m.errors, (std::vector<long>{0, 0, 0}));
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.volume, kShelled - c.removed, 1e-9 * kShelled);
  }
}

// The side the gap is cut from: option 0 keeps the corner on the second wall, so the first
// wall's end lies the gap and a thickness from the second wall's outside.
TEST(PartRebuildRip, TheOptionChoosesTheWallThatKeepsTheCorner) {
  for (long option : {0L, 1L}) {
    SCOPED_TRACE(option);
    std::vector<RebuildStep> steps = OpenBox();
    steps.push_back(RipStep(3, {EdgeRef(Wall(1), Wall(2))}, 0.001, std::to_string(option)));
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    // The two faces of the gap square to x (cut out of the front wall) or to y (the right
    // wall); a third, the bottom's rim under the gap, faces the gap from inside.
    std::vector<double> at;
    for (auto& f : Faces(out.body.Get())) {
      if (platform::GetFaceTag(f.Get()) != FeatureFaceTag(3, platform::kTagReference)) continue;
      double p[6] = {};
      ASSERT_EQ(SurfaceOf(f.Get())->get_IPlaneParams(p), S_OK);
      const bool squareToX = std::abs(std::abs(p[0]) - 1) < 1e-12, squareToY = std::abs(std::abs(p[1]) - 1) < 1e-12;
      if (option == 0 ? squareToX : squareToY) at.push_back(option == 0 ? p[3] : p[4]);
      else EXPECT_NEAR(option == 0 ? p[4] : p[3], option == 0 ? kT : kA - kT, 1e-12);
    }
    std::sort(at.begin(), at.end());
    const std::vector<double> expected =
        option == 0 ? std::vector<double>{kA - kT - 0.001, kA - kT} : std::vector<double>{kT, kT + 0.001};
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], expected[0], 1e-12);
    EXPECT_NEAR(at[1], expected[1], 1e-12);
  }
}

// A shelled body takes later cuts exactly: a slot 10 mm wide through the front wall and the
// bottom's rim behind it.
TEST(PartRebuildRip, ShelledWallsTakeLaterCutsExactly) {
  const SketchData slot = Rectangle(0.02, -0.005, 0.03, 0.005, kH);
  std::vector<RebuildStep> steps = OpenBox();
  steps.push_back(Step(3, "Cut", {{"EndCondition", 1}, {"ReverseDirection", 1}}, {&slot}));
  const Made m = Make(steps);
  EXPECT_EQ(m.errors, (std::vector<long>{0, 0, 0}));
  EXPECT_TRUE(m.valid);
  EXPECT_NEAR(m.volume, kShelled - 0.01 * kT * kH - 0.01 * (0.005 - kT) * kT, 1e-9 * kShelled);
}

// The open box ripped at its four corners (the side walls keep the corners), then flattened
// about its bottom: each wall turned down about its inner corner line and moved out by a
// square bend of radius 0 (K 0.4: a quarter turn x 0.4 x thickness), the bend zones filled.
TEST(PartRebuildRip, ARippedBoxUnfoldsAboutItsBottom) {
  const double g = 0.001, k = 0.4, bend = std::acos(-1.0) / 2 * k * kT;
  auto flat = [&](std::vector<std::pair<std::string, double>> numbers, std::vector<EntityReference> fixed, const std::string& options) {
    std::vector<RebuildStep> steps = OpenBox();
    steps.push_back(RipStep(3, {EdgeRef(Wall(1), Wall(2)), EdgeRef(Wall(2), Wall(3)), EdgeRef(Wall(3), Wall(4)), EdgeRef(Wall(4), Wall(1))}, g, options));
    steps.push_back(Step(4, "SheetMetal", {{"Thickness", kT}, {"BendRadius", 0.001}, {"KFactor", k}}));
    steps.push_back(Step(5, "FlatPattern", std::move(numbers), {}, std::move(fixed)));
    return steps;
  };
  const EntityReference bottom = FaceRef(FeatureFaceTag(1, platform::kTagStartCap));
  RebuildOutcome out = Rebuild(flat({{"Flattened", 1}}, {bottom}, "0 1 0 1"));
  EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0, 0, 0}));
  ASSERT_TRUE(out.body);
  long valid = 0;
  out.body->Check(&valid);
  EXPECT_EQ(valid, 1);
  double box[6] = {};
  ASSERT_EQ(out.body->IGetBodyBox(box), S_OK);
  // As thick as the sheet; across, the inside plus two bends and two walls' inner heights.
  EXPECT_NEAR(box[5] - box[2], kT, 1e-9);
  EXPECT_NEAR(box[3] - box[0], kA - 2 * kT + 2 * bend + 2 * (kH - kT), 1e-9);
  EXPECT_NEAR(box[4] - box[1], kB - 2 * kT + 2 * bend + 2 * (kH - kT), 1e-9);
  EXPECT_NEAR(box[2], 0.0, 1e-9);
  // The bottom's inside, the bend zones along each wall, the walls as they were: the front and
  // back walls short of both corners by the thickness and the gap, the side walls whole.
  const double front = kA - 2 * kT - 2 * g, side = kB;
  const double expected = (kA - 2 * kT) * (kB - 2 * kT) * kT + 2 * bend * kT * (front + side) + 2 * (front + side) * kT * (kH - kT);
  EXPECT_NEAR(Measured(out.body.Get()).volume, expected, 1e-9 * expected);
  // Folded (not flattened) it stays the ripped box; without a fixed face, or with walls still
  // joined at a corner, it is not flattened.
  const Made folded = Make(flat({{"Flattened", 0}}, {bottom}, "0 1 0 1"));
  EXPECT_EQ(folded.errors.back(), 0);
  EXPECT_NEAR(folded.volume, kShelled - 4 * g * kT * kH, 1e-9 * kShelled);
  EXPECT_EQ(Make(flat({{"Flattened", 1}}, {}, "0 1 0 1")).errors.back(), 7);
  std::vector<RebuildStep> joined = flat({{"Flattened", 1}}, {bottom}, "");
  joined[2].references.pop_back();
  EXPECT_EQ(Make(joined).errors.back(), 7);
}

// What a rip does not make fails and leaves the body as it was before it.
TEST(PartRebuildRip, EdgesThatAreNoCornerOfTwoWallsAreRefused) {
  const SketchData plate = Rectangle(0, 0, kA, kB);
  struct Case {
    const char* name;
    std::vector<RebuildStep> steps;
    long error;
  };
  std::vector<RebuildStep> solid = {Step(1, "Boss", {{"Depth", kH}}, {&kFootprint})};
  auto with = [](std::vector<RebuildStep> steps, RebuildStep rip) {
    steps.push_back(std::move(rip));
    return steps;
  };
  const std::vector<Case> cases = {
      // A solid block's corner: the gap would run through more than a wall.
      {"solid corner", with(solid, RipStep(2, {EdgeRef(Wall(1), Wall(2))}, 0.001, "0")), 7},
      {"no gap", with(OpenBox(), RipStep(3, {EdgeRef(Wall(1), Wall(2))}, 0.0, "0")), 4},
      {"unknown option", with(OpenBox(), RipStep(3, {EdgeRef(Wall(1), Wall(2))}, 0.001, "3")), 7},
      {"a face", with(OpenBox(), RipStep(3, {FaceRef(Wall(1))}, 0.001, "0")), 3},
      {"no edge", with(OpenBox(), RipStep(3, {}, 0.001, "0")), 3},
      {"no body", {RipStep(1, {EdgeRef(Wall(1), Wall(2))}, 0.001, "0")}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Made m = Make(c.steps);
    ASSERT_FALSE(m.errors.empty());
    EXPECT_EQ(m.errors.back(), c.error);
    if (c.steps.size() > 1) {
      const double before = c.steps.size() == 2 ? kA * kB * kH : kShelled;
      EXPECT_NEAR(m.volume, before, 1e-9 * before);
    }
  }
}

// A plate 60 x 40 mm of the sheet's thickness: its four corner edges broken by naming the top
// face, two of them by naming the edges.
constexpr double kPlateT = 0.002;
const SketchData kPlate = Rectangle(0, 0, kA, kB);
std::vector<RebuildStep> Plate() {
  return {Step(1, "SheetMetal", {{"Thickness", kPlateT}, {"BendRadius", 0.001}, {"KFactor", 0.5}}),
          Step(2, "SMBaseFlange", {{"Thickness", kPlateT}, {"BendRadius", 0.001}}, {&kPlate})};
}
std::uint64_t Side(long segment) { return FeatureFaceTag(2, platform::kTagSegment + std::uint32_t(segment)); }

TEST(PartRebuildBreakCorner, ChamfersAndRoundsTheCornerEdgesAcrossTheThickness) {
  const double d = 0.005, pi = std::acos(-1.0), plate = kA * kB * kPlateT;
  const EntityReference top = FaceRef(FeatureFaceTag(2, platform::kTagEndCap));
  const EntityReference edges[2] = {EdgeRef(Side(1), Side(2)), EdgeRef(Side(3), Side(4))};
  struct Case {
    const char* name;
    long type;
    std::vector<EntityReference> refs;
    double removed;
  };
  const std::vector<Case> cases = {
      {"chamfer by the face", 1, {top}, 4 * d * d / 2 * kPlateT},
      {"round by the face", 2, {top}, 4 * (1 - pi / 4) * d * d * kPlateT},
      {"chamfer two edges", 1, {edges[0], edges[1]}, 2 * d * d / 2 * kPlateT},
      {"round two edges", 2, {edges[0], edges[1]}, 2 * (1 - pi / 4) * d * d * kPlateT},
      // An edge named and the face that has it: each corner is broken once.
      {"edge and face", 1, {edges[0], top}, 4 * d * d / 2 * kPlateT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RebuildStep> steps = Plate();
    steps.push_back(Step(3, "BreakCornerFeat", {{"BreakType", double(c.type)}, {"Size", d}}, {}, c.refs));
    const Made m = Make(steps);
    EXPECT_EQ(m.errors, (std::vector<long>{0, 0, 0}));
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.volume, plate - c.removed, 1e-9 * plate);
  }
  // Refused: an edge along the plate (no corner), another type, no size, no sheet.
  const std::vector<std::pair<RebuildStep, long>> refused = {
      {Step(3, "BreakCornerFeat", {{"BreakType", 1}, {"Size", d}}, {}, {EdgeRef(Side(1), FeatureFaceTag(2, platform::kTagEndCap))}), 7},
      {Step(3, "BreakCornerFeat", {{"BreakType", 3}, {"Size", d}}, {}, {top}), 7},
      {Step(3, "BreakCornerFeat", {{"BreakType", 1}, {"Size", 0}}, {}, {top}), 4},
      // Larger than the plate's shorter side: the corners cannot be made.
      {Step(3, "BreakCornerFeat", {{"BreakType", 2}, {"Size", 0.03}}, {}, {top}), 4},
  };
  for (const auto& [step, error] : refused) {
    std::vector<RebuildStep> steps = Plate();
    steps.push_back(step);
    const Made m = Make(steps);
    EXPECT_EQ(m.errors.back(), error);
    EXPECT_NEAR(m.volume, plate, 1e-9 * plate);
  }
  const Made bare = Make({Step(1, "Boss", {{"Depth", kH}}, {&kFootprint}),
                          Step(2, "BreakCornerFeat", {{"BreakType", 1}, {"Size", d}}, {}, {EdgeRef(Wall(1), Wall(2))})});
  EXPECT_EQ(bare.errors.back(), 6);
}

// A corner ripped 2 mm out of the front wall closed again: the wall's end carried on to the
// right wall's inside, the closed corner's gap short of it.
TEST(PartRebuildClosedCorner, TheWallsEndIsCarriedOnToTheGap) {
  const double rip = 0.002;
  const double ripped = kShelled - rip * kT * kH;
  // The two faces of the rip's gap, in the order of x: the front wall's end comes first.
  const EntityReference end = FaceRef(FeatureFaceTag(3, platform::kTagReference), 0);
  auto closed = [&](std::vector<std::pair<std::string, double>> numbers, EntityReference face) {
    std::vector<RebuildStep> steps = OpenBox();
    steps.push_back(RipStep(3, {EdgeRef(Wall(1), Wall(2))}, rip, "0"));
    steps.push_back(Step(4, "CornerFeat", std::move(numbers), {}, {face}));
    return Make(steps);
  };
  for (double gap : {0.0005, 0.0}) {
    SCOPED_TRACE(gap);
    const Made m = closed({{"CornerType", 1}, {"Gap", gap}}, end);
    EXPECT_EQ(m.errors, (std::vector<long>{0, 0, 0, 0}));
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.volume, ripped + (rip - gap) * kT * kH, 1e-9 * kShelled);
  }
  // Refused: overlap and underlap (kept, not made), a gap as wide as the opening, a face with
  // nothing across it (the box's outside).
  const std::vector<std::pair<Made, long>> refused = {
      {closed({{"CornerType", 2}, {"Gap", 0.0005}}, end), 7},
      {closed({{"CornerType", 3}, {"Gap", 0.0005}}, end), 7},
      {closed({{"CornerType", 1}, {"Gap", rip}}, end), 4},
      {closed({{"CornerType", 1}, {"Gap", 0.0005}}, FaceRef(Wall(1))), 4},
  };
  for (const auto& [m, error] : refused) {
    EXPECT_EQ(m.errors.back(), error);
    EXPECT_NEAR(m.volume, ripped, 1e-9 * kShelled);
  }
}

}  // namespace ripcornertests
}  // namespace halvory::test
