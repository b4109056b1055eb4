// Miter flanges on a plate, bent from the virtual sharp or tangent to the bend, and the flat
// pattern of a plate with miter flanges: every flange unrolled into the plate's plane by its
// bend's developed length, the mitred ends following the neutral fibre.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace flatbranchestest {

constexpr double kT = 0.002, kR = 0.003, kK = 0.4, kFlat = 0.01;
constexpr double kBig = kR + kT;
const SketchData kPlate = Rectangle(0, 0, 0.1, 0.06);
const double kPlateVolume = 0.1 * 0.06 * kT;
const std::uint64_t kTop = FeatureFaceTag(3, platform::kTagEndCap);

RebuildStep Sheet(long allowanceType = 2, double value = kK) {
  return Step(1, "SheetMetal", {{"Thickness", kT}, {"BendRadius", kR}, {"BendAllowanceType", double(allowanceType)}, {"KFactor", kK},
                                 {"BendAllowance", value}, {"BendDeduction", value}});
}
RebuildStep Plate() { return Step(3, "SMBaseFlange", {{"Thickness", kT}, {"BendRadius", kR}}, {&kPlate}); }
EntityReference Side(long k) { return EdgeRef(kTop, FeatureFaceTag(3, platform::kTagSegment + std::uint32_t(k))); }

// A profile in the plane x = 0 (sketch x along y from y = 0.06, sketch y along z) rising from
// the plate's top face at `angle` off the outward normal of the side y = 0.06.
SketchData Profile(double angle) {
  SketchData s;
  s.placement = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0.06, 0, 1};
  AddLine(s, 1, 0, kT, kFlat * std::cos(angle), kT + kFlat * std::sin(angle));
  return s;
}

void ExpectValid(IBody2* body) {
  long valid = 0;
  body->Check(&valid);
  EXPECT_EQ(valid, 1);
}

// Along the plate's far side (y = 0.06): the plate cut back by the set-back of the position,
// the flange's bend ring and flat along the whole 100 mm.
TEST(PartRebuildFlatBranches, MiterFlangesBendFromTheVirtualSharpOrTangentToTheBend) {
  struct Case {
    const char* name;
    long position;
    double angle, back;
  };
  const Case cases[] = {
      {"virtual sharp, square", 4, kPi / 2, kBig},
      {"virtual sharp, 120 degrees", 4, 2 * kPi / 3, kBig * std::tan(kPi / 3)},
      {"virtual sharp, 60 degrees", 4, kPi / 3, kBig * std::tan(kPi / 6)},
      {"tangent to the bend, 120 degrees", 5, 2 * kPi / 3, kBig},
      {"bend outside, 120 degrees", 3, 2 * kPi / 3, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SketchData profile = Profile(c.angle);
    RebuildOutcome out = Rebuild({Sheet(), Plate(), Step(4, "SMMiteredFlange", {{"Position", double(c.position)}}, {&profile}, {Side(3)})});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0}));
    const double section = c.angle / 2 * (kBig * kBig - kR * kR) + kT * kFlat;
    EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume - c.back * 0.1 * kT + section * 0.1, 1e-12);
    ExpectValid(out.body.Get());
    // The bend's outer face: the farthest it reaches out of the moved side is its radius where
    // it has turned a right angle (less when it turns less).
    double box[6] = {};
    out.body->IGetBodyBox(box);
    const double reach = c.angle >= kPi / 2 ? kBig : kBig * std::sin(c.angle) + kFlat * std::cos(c.angle);
    EXPECT_NEAR(box[4], 0.06 - c.back + reach, 1e-9);
  }
  // Tangent to a bend short of a right angle cannot be: the plate stays as it was.
  const SketchData shallow = Profile(kPi / 3);
  RebuildOutcome refused = Rebuild({Sheet(), Plate(), Step(4, "SMMiteredFlange", {{"Position", 5}}, {&shallow}, {Side(3)})});
  ASSERT_TRUE(refused.body);
  EXPECT_EQ(refused.errors.back(), platform::kRebuildFailed);
  EXPECT_NEAR(Measured(refused.body.Get()).volume, kPlateVolume, 1e-15);
}

// The flat pattern of the plate with square miter flanges all round: the plate (cut back by the
// position's set-back) with a strip beyond each side as wide as the bend's developed length and
// the flat; each strip runs on past its corners as far as its flange lay out of the side there
// (the bend's neutral fibre: rho sin(s / rho) across the bend, rho over the flat), less the
// half gap's share.
TEST(PartRebuildFlatBranches, AFlatPatternUnrollsEveryMiterFlangeIntoThePlate) {
  const SketchData profile = Profile(kPi / 2);
  const double gap = 0.001, share = gap / std::sqrt(2.0);
  struct Case {
    const char* name;
    long position, allowanceType;
    double value, back;
  };
  const Case cases[] = {
      {"bend outside, K-factor", 3, 2, kK, 0.0},
      {"material inside, K-factor", 1, 2, kK, kBig},
      {"virtual sharp, bend allowance", 4, 3, 0.008, kBig},
      {"material outside, bend deduction", 2, 4, 0.003, kR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RebuildStep miter =
        Step(4, "SMMiteredFlange", {{"Position", double(c.position)}, {"GapDistance", gap}}, {&profile}, {Side(1), Side(2), Side(3), Side(4)});
    const double developed = platform::DevelopedBendLength(kPi / 2, kR, kT, c.allowanceType, c.value);
    ASSERT_GT(developed, 0);
    const double rho = developed / (kPi / 2), out = developed + kFlat;
    const double w = 0.1 - 2 * c.back, h = 0.06 - 2 * c.back;
    // Per mitred end: the neutral fibre's reach past the corner over the bend and the flat, less
    // the gap's share all the way out.
    const double pastCorner = rho * rho + rho * kFlat - share * out;
    const double flatVolume = kT * (w * h + 2 * (w + h) * out + 8 * pastCorner);
    RebuildOutcome flat = Rebuild({Sheet(c.allowanceType, c.value), Plate(), miter, Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(flat.body);
    EXPECT_EQ(flat.errors, (std::vector<long>{0, 0, 0, 0}));
    // The mitred ends are chords of the fibre's sine across the bend: good to a few parts in 10^6.
    EXPECT_NEAR(Measured(flat.body.Get()).volume, flatVolume, 5e-6 * flatVolume);
    ExpectValid(flat.body.Get());
    // One plate as thick as the sheet, as long and wide as the plate plus twice each flange's
    // flat length.
    double box[6] = {};
    flat.body->IGetBodyBox(box);
    EXPECT_NEAR(box[0], c.back - out, 1e-9);
    EXPECT_NEAR(box[3], 0.1 - c.back + out, 1e-9);
    EXPECT_NEAR(box[1], c.back - out, 1e-9);
    EXPECT_NEAR(box[4], 0.06 - c.back + out, 1e-9);
    EXPECT_NEAR(box[2], 0.0, 1e-9);
    EXPECT_NEAR(box[5], kT, 1e-9);
  }
}

// Free ends (offsets) unroll square; bends the flat pattern keeps folded stay as made, and with
// every bend folded the flat pattern is the part as bent.
TEST(PartRebuildFlatBranches, FreeEndsUnrollSquareAndFoldedBendsStayBent) {
  const SketchData profile = Profile(kPi / 2);
  const double developed = kPi / 2 * (kR + kK * kT), out = developed + kFlat, rho = kR + kK * kT;
  // Two edges (y = 0 and x = 0.1) meeting at one corner (a 1 mm gap), their free ends trimmed 10
  // and 5 mm.
  const double share = 0.001 / std::sqrt(2.0);
  const RebuildStep miter = Step(4, "SMMiteredFlange", {{"Position", 3}, {"StartOffset", 0.01}, {"EndOffset", 0.005}, {"GapDistance", 0.001}},
                                 {&profile}, {Side(1), Side(2)});
  RebuildOutcome bent = Rebuild({Sheet(), Plate(), miter});
  ASSERT_TRUE(bent.body);
  const double bentVolume = Measured(bent.body.Get()).volume;
  RebuildOutcome flat = Rebuild({Sheet(), Plate(), miter, Step(5, "FlatPattern", {{"Flattened", 1}})});
  ASSERT_TRUE(flat.body);
  EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
  const double strips = (0.09 + 0.055) * out + 2 * (rho * rho + rho * kFlat - share * out);
  EXPECT_NEAR(Measured(flat.body.Get()).volume, kT * (0.1 * 0.06 + strips), 5e-6 * kPlateVolume);
  ExpectValid(flat.body.Get());
  double box[6] = {};
  flat.body->IGetBodyBox(box);
  EXPECT_NEAR(box[1], -out, 1e-9);
  EXPECT_NEAR(box[3], 0.1 + out, 1e-9);
  // The trimmed free ends: the strip along y = 0 starts 10 mm in, the one along x = 0.1 stops
  // 5 mm short of y = 0.06.
  EXPECT_NEAR(box[4], 0.06, 1e-9);

  // Both bends (places 0 and 1) folded: the part as bent; one folded: that flange as made.
  RebuildStep folded = Step(5, "FlatPattern", {{"Flattened", 1}});
  folded.texts.emplace_back("FoldedBends", "0 1");
  RebuildOutcome all = Rebuild({Sheet(), Plate(), miter, folded});
  ASSERT_TRUE(all.body);
  EXPECT_EQ(all.errors.back(), platform::kRebuildOk);
  EXPECT_NEAR(Measured(all.body.Get()).volume, bentVolume, 1e-12);
  ExpectValid(all.body.Get());
}

// Along the far side, material inside, both ends trimmed by offsets: the plate is cut back only
// along the flange, with a relief beside each trimmed end (the feature's own or the sheet-metal
// feature's automatic one), which the flat pattern keeps.
TEST(PartRebuildFlatBranches, TrimmedMiterFlangesCutTheirReliefs) {
  const SketchData profile = Profile(kPi / 2);
  const double span = 0.1 - 0.01 - 0.005, section = kPi / 4 * (kBig * kBig - kR * kR) + kT * kFlat;
  const double out = kPi / 2 * (kR + kK * kT) + kFlat;
  auto rectangle = [](double w, double d) { return w * (kBig + d); };
  auto obround = [](double w, double d) { return w * (kBig + d - w / 2) + kPi * w * w / 8; };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> relief, sheet;
    double area;  // of each relief, across the plate
  };
  const Case cases[] = {
      {"tear", {{"UseCustomRelief", 1}, {"ReliefType", 2}}, {}, 0.0},
      {"rectangular, as wide and deep as given", {{"UseCustomRelief", 1}, {"ReliefType", 1}, {"UseReliefRatio", 0}, {"ReliefWidth", 0.002}, {"ReliefDepth", 0.001}},
       {}, rectangle(0.002, 0.001)},
      {"obround by the ratio", {{"UseCustomRelief", 1}, {"ReliefType", 3}, {"UseReliefRatio", 1}, {"ReliefRatio", 1.0}}, {}, obround(kT, kT)},
      {"the sheet's rectangular relief", {}, {{"AutoRelief", 1}, {"ReliefType", 1}, {"ReliefRatio", 0.5}}, rectangle(kT / 2, kT / 2)},
      {"the sheet's relief off", {}, {{"AutoRelief", 0}, {"ReliefType", 1}}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, double>> n = {{"Position", 1}, {"StartOffset", 0.01}, {"EndOffset", 0.005}};
    n.insert(n.end(), c.relief.begin(), c.relief.end());
    RebuildStep sheet = Sheet();
    sheet.numbers.insert(sheet.numbers.end(), c.sheet.begin(), c.sheet.end());
    const RebuildStep miter = Step(4, "SMMiteredFlange", n, {&profile}, {Side(3)});
    RebuildOutcome out0 = Rebuild({sheet, Plate(), miter});
    ASSERT_TRUE(out0.body);
    EXPECT_EQ(out0.errors, (std::vector<long>{0, 0, 0}));
    const double plate = kPlateVolume - kT * (kBig * span + 2 * c.area);
    EXPECT_NEAR(Measured(out0.body.Get()).volume, plate + section * span, 1e-12);
    ExpectValid(out0.body.Get());
    RebuildOutcome flat = Rebuild({sheet, Plate(), miter, Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(flat.body);
    EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
    EXPECT_NEAR(Measured(flat.body.Get()).volume, plate + kT * span * out, 1e-12);
    ExpectValid(flat.body.Get());
  }
  // A relief of no width is refused, the plate as it was.
  const RebuildStep narrow = Step(4, "SMMiteredFlange",
                                  {{"Position", 1}, {"StartOffset", 0.01}, {"UseCustomRelief", 1}, {"ReliefType", 1}, {"UseReliefRatio", 0}},
                                  {&profile}, {Side(3)});
  RebuildOutcome refused = Rebuild({Sheet(), Plate(), narrow});
  ASSERT_TRUE(refused.body);
  EXPECT_EQ(refused.errors.back(), platform::kRebuildFailed);
  EXPECT_NEAR(Measured(refused.body.Get()).volume, kPlateVolume, 1e-15);
}

// A plate alone flattens to itself.
TEST(PartRebuildFlatBranches, APlateFlattensToItself) {
  RebuildOutcome plate = Rebuild({Sheet(), Plate(), Step(5, "FlatPattern", {{"Flattened", 1}})});
  ASSERT_TRUE(plate.body);
  EXPECT_EQ(plate.errors.back(), platform::kRebuildOk);
  EXPECT_NEAR(Measured(plate.body.Get()).volume, kPlateVolume, 1e-15);
}

}  // namespace flatbranchestest
}  // namespace halvory::test
