// Double hems and edge flanges moved off their edge, on the L of a bent sheet: volumes from the
// flats and bend rings, where the layers and the flange lie, and the flat pattern's length.
#include <algorithm>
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
namespace hemsoffsetstest {

constexpr double kT = 0.002, kR = 0.003, kK = 0.4, kDepth = 0.04;
// An L: 50 mm along x, then 30 mm up y, the material to the left of the lines.
SketchData LProfile() {
  SketchData s = Plane();
  AddLine(s, 1, 0, 0, 0.05, 0);
  AddLine(s, 2, 0.05, 0, 0.05, 0.03);
  return s;
}
const SketchData kL = LProfile();
const double kSection = kT * ((0.05 - (kR + kT)) + (0.03 - (kR + kT))) + kPi / 4 * ((kR + kT) * (kR + kT) - kR * kR);
const double kFlats = 0.08 - 2 * (kR + kT), kBaseBend = kPi / 2 * (kR + kK * kT);
double Ring(double angle, double r) { return angle / 2 * ((r + kT) * (r + kT) - r * r); }

RebuildStep Sheet() { return Step(2, "SheetMetal", {{"Thickness", kT}, {"BendRadius", kR}, {"BendAllowanceType", 2}, {"KFactor", kK}}); }
RebuildStep Base() { return Step(3, "SMBaseFlange", {{"Thickness", kT}, {"BendRadius", kR}, {"Depth", kDepth}}, {&kL}); }
// The upright's end face (y = 0.03) and its long edge on the sketch face (x = 0.05).
const std::uint64_t kUprightEnd = FeatureFaceTag(3, 5);
const EntityReference kUprightEdge = EdgeRef(kUprightEnd, FeatureFaceTag(3, platform::kTagSegment + 2), 0);

void ExpectValid(IBody2* body) {
  long valid = 0;
  body->Check(&valid);
  EXPECT_EQ(valid, 1);
}

// A double hem: folded back over the sketch face with the gap, then forward over its return:
// three layers the gap apart, two half-turn bends of radius gap / 2.
TEST(PartRebuildHemsOffsets, ADoubleHemFoldsTwiceIntoThreeLayers) {
  const double gap = 0.001, length = 0.01, r = gap / 2;
  struct Case {
    const char* name;
    long position;
    double shortened;  // how much of the upright the hem takes
  };
  const Case cases[] = {{"outside", 1, 0.0}, {"material inside", 0, r + kT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RebuildStep hem =
        Step(4, "Hem", {{"HemType", 4}, {"Gap", gap}, {"Length", length}, {"Position", double(c.position)}}, {}, {kUprightEdge});
    RebuildOutcome out = Rebuild({Sheet(), Base(), hem});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0}));
    EXPECT_NEAR(Measured(out.body.Get()).volume, kDepth * (kSection - kT * c.shortened + 2 * Ring(kPi, r) + 2 * kT * length), 1e-12);
    ExpectValid(out.body.Get());
    // The hem's faces, from the upright's far face over three layers and two gaps; the first
    // fold on top.
    std::array<double, 6> hemBox{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (auto& f : Faces(out.body.Get())) {
      if ((platform::GetFaceTag(f.Get()) >> 32) != 4) continue;
      double b[6] = {};
      f->IGetBox(b);
      for (size_t i = 0; i < 3; ++i) {
        hemBox[i] = std::min(hemBox[i], b[i]);
        hemBox[i + 3] = std::max(hemBox[i + 3], b[i + 3]);
      }
    }
    EXPECT_NEAR(hemBox[3] - hemBox[0], 3 * kT + 2 * gap, 1e-9);
    EXPECT_NEAR(hemBox[4], 0.03 - c.shortened + r + kT, 1e-9);
    // The second fold turns the length below the end.
    EXPECT_NEAR(hemBox[1], 0.03 - c.shortened - length - r - kT, 1e-9);
    RebuildOutcome flat = Rebuild({Sheet(), Base(), hem, Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(flat.body);
    EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
    const double developed = kPi * (r + kK * kT);
    EXPECT_NEAR(Measured(flat.body.Get()).volume, kDepth * kT * (kFlats - c.shortened + kBaseBend + 2 * developed + 2 * length), 1e-12);
    ExpectValid(flat.body.Get());
  }
}

// An edge flange off the upright's end, the sheet first run on (or cut back) by the offset: blind,
// up to a face of a block beside the sheet, or short of that face.
TEST(PartRebuildHemsOffsets, EdgeFlangesBendOffTheirOffsetEnd) {
  // A block 20 x 15 x 10 mm whose side y = 0.035 faces the sheet, well apart from it.
  const SketchData blockBase = Rectangle(0.1, 0.035, 0.12, 0.05);
  const RebuildStep block = Step(1, "Boss", {{"Depth", 0.01}}, {&blockBase});
  const double blockVolume = 0.02 * 0.015 * 0.01;
  const EntityReference blockSide = FaceRef(FeatureFaceTag(1, platform::kTagSegment + 1));
  const double length = 0.01;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> offset;
    bool toBlock;
    double d;
  };
  const Case cases[] = {
      {"run on 5 mm", {{"OffsetDistance", 0.005}}, false, 0.005},
      {"cut back 5 mm", {{"OffsetDistance", 0.005}, {"OffsetReversed", 1}}, false, -0.005},
      {"up to the block", {{"OffsetEndCondition", 3}}, true, 0.005},
      {"2 mm short of the block", {{"OffsetEndCondition", 4}, {"OffsetDistance", 0.002}}, true, 0.003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, double>> n = {{"Angle", kPi / 2}, {"Length", length}, {"UseOffset", 1}};
    n.insert(n.end(), c.offset.begin(), c.offset.end());
    std::vector<EntityReference> refs = {FaceRef(kUprightEnd)};
    if (c.toBlock) refs.push_back(blockSide);
    const RebuildStep flange = Step(4, "EdgeFlange", n, {}, refs);
    std::vector<RebuildStep> steps = {Sheet(), Base(), flange};
    if (c.toBlock) steps.insert(steps.begin(), block);
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    EXPECT_EQ(out.errors[out.errors.size() - 2], platform::kRebuildOk);
    const double extra = c.toBlock ? blockVolume : 0.0;
    EXPECT_NEAR(Measured(out.body.Get()).volume, kDepth * (kSection + kT * c.d + Ring(kPi / 2, kR) + kT * length) + extra, 1e-12);
    ExpectValid(out.body.Get());
    // The bend's outer face tops the moved end by its outer radius.
    std::array<double, 6> top{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (auto& f : Faces(out.body.Get())) {
      if (platform::GetFaceTag(f.Get()) != FeatureFaceTag(4, platform::kTagBend + 1)) continue;
      double b[6] = {};
      f->IGetBox(b);
      top[4] = std::max(top[4], b[4]);
    }
    EXPECT_NEAR(top[4], 0.03 + c.d + kR + kT, 1e-9);
    steps.push_back(Step(5, "FlatPattern", {{"Flattened", 1}}));
    RebuildOutcome flat = Rebuild(steps);
    ASSERT_TRUE(flat.body);
    EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
    const double developed = kPi / 2 * (kR + kK * kT);
    EXPECT_NEAR(Measured(flat.body.Get()).volume, kDepth * kT * (kFlats + c.d + kBaseBend + developed + length) + extra, 1e-12);
  }
  // Off the first end (x = 0), run on 5 mm: the flat pattern keeps the first flat in place, so
  // the unrolled flange reaches the offset, the developed bend and the flat beyond x = 0.
  {
    const RebuildStep first = Step(4, "EdgeFlange", {{"Angle", kPi / 2}, {"Length", length}, {"UseOffset", 1}, {"OffsetDistance", 0.005}}, {},
                                   {FaceRef(FeatureFaceTag(3, 4))});
    RebuildOutcome flat = Rebuild({Sheet(), Base(), first, Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(flat.body);
    EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
    double box[6] = {};
    flat.body->IGetBodyBox(box);
    EXPECT_NEAR(box[0], -(0.005 + kPi / 2 * (kR + kK * kT) + length), 1e-9);
    EXPECT_NEAR(box[3], 0.05 - (kR + kT) + kBaseBend + 0.03 - (kR + kT), 1e-9);
  }
  // Refused, the sheet as it was: a cut back past the upright's flat, an offset of no kind the
  // flange knows, a face to run to missing.
  struct Refused {
    const char* name;
    std::vector<std::pair<std::string, double>> offset;
    long error;
  };
  const Refused refused[] = {
      {"cut back past the flat", {{"OffsetDistance", 0.03}, {"OffsetReversed", 1}}, platform::kRebuildFailed},
      {"mid plane", {{"OffsetEndCondition", 5}}, platform::kRebuildUnsupported},
      {"no face", {{"OffsetEndCondition", 3}}, platform::kRebuildReferenceMissing},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, double>> n = {{"Angle", kPi / 2}, {"Length", length}, {"UseOffset", 1}};
    n.insert(n.end(), c.offset.begin(), c.offset.end());
    RebuildOutcome out = Rebuild({Sheet(), Base(), Step(4, "EdgeFlange", n, {}, {FaceRef(kUprightEnd)})});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), c.error);
    EXPECT_NEAR(Measured(out.body.Get()).volume, kDepth * kSection, 1e-12);
  }
}

}  // namespace hemsoffsetstest
}  // namespace halvory::test
