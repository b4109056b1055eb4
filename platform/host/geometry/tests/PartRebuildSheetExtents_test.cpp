// Sheet-metal extents on real bodies: a base flange's depth in both directions, at mid plane
// and up to a vertex or a face of another body; an edge flange and a jog ending at a face;
// sketched bends placed by the outer or inner face of the part they bend.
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
namespace sheetextents {

constexpr double kT = 0.002, kR = 0.003, kK = 0.4;
// An L: 50 mm along x, then 30 mm up y; the material to the left of the lines (one bend
// towards it: inner radius r at the sketch's far side).
SketchData LProfile() {
  SketchData s = Plane();
  AddLine(s, 1, 0, 0, 0.05, 0);
  AddLine(s, 2, 0.05, 0, 0.05, 0.03);
  return s;
}
const SketchData kL = LProfile();
// The section's area: two flats and a quarter ring (the corner turns towards the material, so
// its sketch face is the outer face, radius r + t).
const double kSection = kT * ((0.05 - (kR + kT)) + (0.03 - (kR + kT))) + kPi / 4 * ((kR + kT) * (kR + kT) - kR * kR);
// A block beside the sheet, 20 x 20 mm, from z = -0.02 to 0.03.
const SketchData kBlockBase = Rectangle(0.1, 0.1, 0.12, 0.12, -0.02);
RebuildStep Block() { return Step(1, "Boss", {{"Depth", 0.05}}, {&kBlockBase}); }
const double kBlock = 0.02 * 0.02 * 0.05;
const std::uint64_t kBlockTop = FeatureFaceTag(1, platform::kTagEndCap), kBlockBottom = FeatureFaceTag(1, platform::kTagStartCap);
const std::uint64_t kBlockSide = FeatureFaceTag(1, platform::kTagSegment + 1);
// The block's top corner at x = 0.12, y = 0.1.
const EntityReference kTopCorner{3, {kBlockTop, kBlockSide, FeatureFaceTag(1, platform::kTagSegment + 2)}, 0};

RebuildStep Sheet() { return Step(2, "SheetMetal", {{"Thickness", kT}, {"BendRadius", kR}, {"BendAllowanceType", 2}, {"KFactor", kK}}); }
RebuildStep Base(std::vector<std::pair<std::string, double>> extent, std::vector<EntityReference> refs = {}) {
  std::vector<std::pair<std::string, double>> n = {{"Thickness", kT}, {"BendRadius", kR}};
  n.insert(n.end(), extent.begin(), extent.end());
  return Step(3, "SMBaseFlange", n, {&kL}, refs);
}


TEST(PartRebuildSheetExtents, BaseFlangesRunToTheirDepthsVerticesAndFaces) {
  struct Case {
    const char* name;
    RebuildStep base;
    double low, high;  // the sheet's extent along z
  };
  const Case cases[] = {
      {"blind", Base({{"Depth", 0.04}}), 0, 0.04},
      {"reversed", Base({{"Depth", 0.04}, {"ReverseDirection", 1}}), -0.04, 0},
      {"mid plane", Base({{"Depth", 0.04}, {"EndCondition", 5}}), -0.02, 0.02},
      {"two directions", Base({{"Depth", 0.04}, {"DirectionCount", 2}, {"EndCondition2", 1}, {"Depth2", 0.01}}), -0.01, 0.04},
      {"up to a face", Base({{"EndCondition", 3}}, {FaceRef(kBlockTop)}), 0, 0.03},
      {"offset from a face", Base({{"EndCondition", 4}, {"Depth", 0.005}}, {FaceRef(kBlockTop)}), 0, 0.025},
      {"offset beyond a face", Base({{"EndCondition", 4}, {"Depth", 0.005}, {"OffsetReversed", 1}}, {FaceRef(kBlockTop)}), 0, 0.035},
      {"up to a vertex", Base({{"EndCondition", 2}}, {kTopCorner}), 0, 0.03},
      {"to faces both ways", Base({{"EndCondition", 3}, {"DirectionCount", 2}, {"EndCondition2", 3}}, {FaceRef(kBlockTop), FaceRef(kBlockBottom)}),
       -0.02, 0.03},
      {"blind, then back to a face", Base({{"Depth", 0.01}, {"DirectionCount", 2}, {"EndCondition2", 4}, {"Depth2", 0.004}}, {FaceRef(kBlockBottom)}),
       -0.016, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Block(), Sheet(), c.base});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0}));
    EXPECT_NEAR(Measured(out.body.Get()).volume, kBlock + kSection * (c.high - c.low), 1e-12);
    // The sheet's first end face spans its width.
    const auto end = TagBox(out.body.Get(), FeatureFaceTag(3, 4));
    EXPECT_NEAR(end[2], c.low, 1e-9);
    EXPECT_NEAR(end[5], c.high, 1e-9);
    // The flat pattern is as wide.
    RebuildOutcome flat = Rebuild({Block(), Sheet(), c.base, Step(4, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(flat.body);
    EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
    const double developed = kPi / 2 * (kR + kK * kT);
    EXPECT_NEAR(Measured(flat.body.Get()).volume - kBlock, kT * (c.high - c.low) * (0.08 - 2 * (kR + kT) + developed), 1e-12);
  }
}

TEST(PartRebuildSheetExtents, BaseFlangeExtentsThatCannotBeMadeAreRefused) {
  const EntityReference side = FaceRef(kBlockSide);
  struct Case {
    const char* name;
    RebuildStep base;
    long error;
  };
  const Case cases[] = {
      {"a face along the extent", Base({{"EndCondition", 3}}, {side}), platform::kRebuildUnsupported},
      {"no face named", Base({{"EndCondition", 3}}), platform::kRebuildReferenceMissing},
      {"a vertex named as a face", Base({{"EndCondition", 3}}, {kTopCorner}), platform::kRebuildReferenceMissing},
      {"a vertex behind the sketch", Base({{"EndCondition", 2}, {"ReverseDirection", 1}}, {kTopCorner}), platform::kRebuildFailed},
      {"an offset past the sketch", Base({{"EndCondition", 4}, {"Depth", 0.04}}, {FaceRef(kBlockTop)}), platform::kRebuildFailed},
      {"mid plane as the second direction", Base({{"Depth", 0.01}, {"DirectionCount", 2}, {"EndCondition2", 5}, {"Depth2", 0.01}}),
       platform::kRebuildFailed},
      {"no depth", Base({{"EndCondition", 5}}), platform::kRebuildFailed},
      {"an unknown condition", Base({{"EndCondition", 9}, {"Depth", 0.01}}), platform::kRebuildUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Block(), Sheet(), c.base});
    ASSERT_EQ(out.errors.size(), 3u);
    EXPECT_EQ(out.errors[2], c.error);
    ASSERT_TRUE(out.body);
    EXPECT_NEAR(Measured(out.body.Get()).volume, kBlock, 1e-12);
  }
  // Up to a face with nothing made before: there is no body to name it on.
  EXPECT_EQ(Rebuild({Sheet(), Base({{"EndCondition", 3}}, {FaceRef(kBlockTop)})}).errors[1], platform::kRebuildNoBody);
}

// The plane of a planar face: its unit normal and a point on it.
struct PlaneOf {
  std::array<double, 3> n, p;
};
std::vector<PlaneOf> PlanesOfTag(IBody2* body, std::uint64_t tag) {
  std::vector<PlaneOf> out;
  for (auto& f : Faces(body)) {
    if (platform::GetFaceTag(f.Get()) != tag) continue;
    double q[6] = {};
    if (SurfaceOf(f.Get())->get_IPlaneParams(q) != S_OK) continue;
    out.push_back({{q[0], q[1], q[2]}, {q[3], q[4], q[5]}});
  }
  return out;
}

TEST(PartRebuildSheetExtents, EdgeFlangesAndJogsEndAtTheFaceTheyName) {
  const RebuildStep base = Base({{"Depth", 0.04}});
  // A flange 20 mm long off the sheet's last end (y = 0.03, facing +y), bent by 90 degrees.
  auto flange = [](std::vector<std::pair<std::string, double>> n, std::vector<EntityReference> refs) {
    n.insert(n.end(), {{"Angle", kPi / 2}, {"BendRadius", kR}});
    refs.insert(refs.begin(), FaceRef(FeatureFaceTag(3, 5)));
    return Step(4, "EdgeFlange", n, {}, refs);
  };
  RebuildOutcome blind = Rebuild({Block(), Sheet(), base, flange({{"Length", 0.02}}, {})});
  ASSERT_TRUE(blind.body);
  ASSERT_EQ(blind.errors.back(), platform::kRebuildOk);
  // The flange's far end faces along x: where it lies decides which block face it runs to.
  const auto farEnd = TagBox(blind.body.Get(), FeatureFaceTag(4, 5));
  ASSERT_NEAR(farEnd[0], farEnd[3], 1e-9);
  const bool towardsPlusX = farEnd[0] > 0.05;
  // A block whose face (square to x) lies 5 mm beyond the blind flange's end.
  const double at = farEnd[0] + (towardsPlusX ? 0.005 : -0.005);
  const SketchData wall = towardsPlusX ? Rectangle(at, 0.1, at + 0.01, 0.12, -0.02) : Rectangle(at - 0.01, 0.1, at, 0.12, -0.02);
  const std::uint64_t wallFace = FeatureFaceTag(1, platform::kTagSegment + (towardsPlusX ? 4 : 2));
  const RebuildStep wallBlock = Step(1, "Boss", {{"Depth", 0.05}}, {&wall});
  const double wallVolume = 0.01 * 0.02 * 0.05;
  const double sheet = Measured(blind.body.Get()).volume - kBlock;
  struct Case {
    const char* name;
    RebuildStep step;
    double longer;  // than the blind flange
  };
  const Case cases[] = {
      {"up to the face", flange({{"EndCondition", 3}}, {FaceRef(wallFace)}), 0.005},
      {"2 mm short of it", flange({{"EndCondition", 4}, {"Length", 0.002}}, {FaceRef(wallFace)}), 0.003},
      {"2 mm beyond it", flange({{"EndCondition", 4}, {"Length", 0.002}, {"EndReversed", 1}}, {FaceRef(wallFace)}), 0.007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({wallBlock, Sheet(), base, c.step});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    EXPECT_NEAR(Measured(out.body.Get()).volume, wallVolume + sheet + c.longer * kT * 0.04, 1e-12);
    const auto end = TagBox(out.body.Get(), FeatureFaceTag(4, 5));
    EXPECT_NEAR(end[0], farEnd[0] + (towardsPlusX ? c.longer : -c.longer), 1e-9);
  }
  // A face along the flange cannot end it.
  EXPECT_EQ(Rebuild({wallBlock, Sheet(), base, flange({{"EndCondition", 3}}, {FaceRef(FeatureFaceTag(1, platform::kTagEndCap))})}).errors.back(),
            platform::kRebuildUnsupported);
  EXPECT_EQ(Rebuild({wallBlock, Sheet(), base, flange({{"EndCondition", 3}}, {})}).errors.back(), platform::kRebuildReferenceMissing);

  // A jog on the first flat's far face (y = t, normal +y) moving the rest of the sheet up: blind
  // by 10 mm against up to a face 10 mm above that face.
  SketchData line;
  line.placement = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, kT, 0, 1};  // x: +z, y: +x, normal +y
  AddLine(line, 1, 0, 0.02, 0.04, 0.02);
  const SketchData shelf = Rectangle(0.2, 0.01 + kT, 0.22, 0.03, -0.02);  // its face 1 at y = 0.01 + t, facing -y
  const RebuildStep shelfBlock = Step(1, "Boss", {{"Depth", 0.05}}, {&shelf});
  const EntityReference onFlat = FaceRef(FeatureFaceTag(3, platform::kTagSegment + 1));
  RebuildOutcome jogBlind = Rebuild({shelfBlock, Sheet(), base, Step(4, "Jog", {{"Angle", kPi / 2}, {"Offset", 0.01}}, {&line}, {onFlat})});
  RebuildOutcome jogUpTo = Rebuild({shelfBlock, Sheet(), base,
                                    Step(4, "Jog", {{"Angle", kPi / 2}, {"EndCondition", 3}}, {&line}, {onFlat, FaceRef(shelf.segments.empty() ? 0 : FeatureFaceTag(1, platform::kTagSegment + 1))})});
  ASSERT_TRUE(jogBlind.body && jogUpTo.body);
  EXPECT_EQ(jogBlind.errors.back(), platform::kRebuildOk);
  EXPECT_EQ(jogUpTo.errors.back(), platform::kRebuildOk);
  EXPECT_NEAR(Measured(jogUpTo.body.Get()).volume, Measured(jogBlind.body.Get()).volume, 1e-12);
  const auto a = TagBox(jogBlind.body.Get(), FeatureFaceTag(3, 5)), b = TagBox(jogUpTo.body.Get(), FeatureFaceTag(3, 5));
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
  // The last end moved up by the offset.
  RebuildOutcome plain = Rebuild({shelfBlock, Sheet(), base});
  const auto plainEnd = TagBox(plain.body.Get(), FeatureFaceTag(3, 5));
  EXPECT_NEAR(a[4], plainEnd[4] + 0.01, 1e-9);
  // With its projected length fixed the part beyond keeps its place along the flat: the
  // upright stays at x = 50 mm. Its two quarter bends span 2r + t along the flat, its middle
  // flat is the offset less that; the rest of the flat is kept.
  RebuildOutcome fixed = Rebuild({Sheet(), base, Step(4, "Jog", {{"Angle", kPi / 2}, {"Offset", 0.01}, {"FixedProjectedLength", 1}}, {&line}, {onFlat})});
  ASSERT_TRUE(fixed.body);
  EXPECT_EQ(fixed.errors.back(), platform::kRebuildOk);
  const auto fixedEnd = TagBox(fixed.body.Get(), FeatureFaceTag(3, 5));
  EXPECT_NEAR(fixedEnd[0], plainEnd[0], 1e-9);
  EXPECT_NEAR(fixedEnd[3], plainEnd[3], 1e-9);
  EXPECT_NEAR(fixedEnd[4], plainEnd[4] + 0.01, 1e-9);
  const double span = 2 * kR + kT, ring = kPi / 4 * ((kR + kT) * (kR + kT) - kR * kR);
  EXPECT_NEAR(Measured(fixed.body.Get()).volume, 0.04 * (kSection + kT * ((0.01 - span) - span) + 2 * ring), 1e-12);
  // Without, the bends take their developed length from the flat and the upright moves back.
  EXPECT_LT(a[3], plainEnd[3] - 1e-4);
}

TEST(PartRebuildSheetExtents, SketchedBendsPutTheOuterOrInnerFaceThroughTheLine) {
  // A line 20 mm along the first flat on its sketch face (y = 0, normal -y): the bend turns away
  // from the material, so the sketch face is the inner face of the bend.
  SketchData line;
  line.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};  // x: +x, y: +z, normal -y
  AddLine(line, 1, 0.02, 0, 0.02, 0.04);
  const RebuildStep base = Base({{"Depth", 0.04}});
  for (double angle : {kPi / 2, kPi / 3}) {
    for (long position : {2L, 3L}) {
      SCOPED_TRACE(std::to_string(angle) + " position " + std::to_string(position));
      RebuildOutcome out = Rebuild({Sheet(), base, Step(4, "SM3dBend", {{"Angle", angle}, {"BendPosition", double(position)}}, {&line})});
      ASSERT_TRUE(out.body);
      ASSERT_EQ(out.errors.back(), platform::kRebuildOk);
      long valid = 0;
      out.body->Check(&valid);
      EXPECT_EQ(valid, 1);
      // The first flat's faces beyond the bend are turned: of those, the inner face (the
      // sketch face, nearer the bend's centre) passes through the line for position 3, the
      // outer one for position 2.
      // Each turned face as (offset along its normal, distance of the line to it), the normal
      // taken towards +x: the bend's centre lies on the side of the smaller offset.
      std::vector<std::pair<double, double>> turned;
      for (const PlaneOf& p : PlanesOfTag(out.body.Get(), FeatureFaceTag(3, platform::kTagSegment + 1))) {
        if (std::abs(std::abs(p.n[1]) - 1) < 1e-9) continue;  // the flat before the bend
        const double s = p.n[0] < 0 ? -1 : 1;
        const double offset = s * (p.n[0] * p.p[0] + p.n[1] * p.p[1] + p.n[2] * p.p[2]);
        turned.push_back({offset, std::abs(offset - s * p.n[0] * 0.02)});
      }
      ASSERT_EQ(turned.size(), 2u);
      std::sort(turned.begin(), turned.end());
      const double nearest[2] = {turned[0].second, turned[1].second};  // inner face, outer face
      EXPECT_NEAR(nearest[position == 3 ? 0 : 1], 0.0, 1e-9);
      EXPECT_NEAR(nearest[position == 3 ? 1 : 0], kT, 1e-9);
      // The flat pattern keeps the sheet's length.
      RebuildOutcome flat = Rebuild({Sheet(), base, Step(4, "SM3dBend", {{"Angle", angle}, {"BendPosition", double(position)}}, {&line}),
                                     Step(5, "FlatPattern", {{"Flattened", 1}})});
      ASSERT_TRUE(flat.body);
      const double developed = kPi / 2 * (kR + kK * kT);
      EXPECT_NEAR(Measured(flat.body.Get()).volume, kT * 0.04 * (0.08 - 2 * (kR + kT) + developed), 1e-12);
    }
  }
}

}  // namespace sheetextents
}  // namespace halvory::test

namespace halvory::test {
namespace sheetextents {

// A plate 100 x 60 mm of the sheet's thickness with miter flanges along the edges of its top
// face: each a quarter bend off the side face and a flat of the profile line's length, mitred
// where two meet.
TEST(PartRebuildSheetExtents, MiterFlangesRunAlongTheEdgesAndMeetMitred) {
  const SketchData plateProfile = Rectangle(0, 0, 0.1, 0.06);
  const RebuildStep plate = Step(3, "SMBaseFlange", {{"Thickness", kT}, {"BendRadius", kR}}, {&plateProfile});
  const double flat = 0.01;
  // In the plane x = 0, square to the first edge (y = 0 on the top face): up from the edge.
  SketchData profile;
  profile.placement = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1};
  AddLine(profile, 1, 0, kT, 0, kT + flat);
  const std::uint64_t top = FeatureFaceTag(3, platform::kTagEndCap);
  auto side = [&](long k) { return EdgeRef(top, FeatureFaceTag(3, platform::kTagSegment + std::uint32_t(k))); };
  auto miter = [&](std::vector<EntityReference> refs, std::vector<std::pair<std::string, double>> n) {
    n.insert(n.end(), {{"Position", 3}, {"BendRadius", kR}});
    return Step(4, "SMMiteredFlange", n, {&profile}, refs);
  };
  const double big = kR + kT;
  // A flange's section: the quarter ring and the flat; and per mitred end the part that runs
  // on past the corner, as far as it lies out from the side face.
  const double section = kPi / 4 * (big * big - kR * kR) + kT * flat;
  const double pastCorner = (big * big * big - kR * kR * kR) / 3 + kT * flat * (kR + kT / 2);
  const double plateVolume = 0.1 * 0.06 * kT;
  struct Case {
    const char* name;
    RebuildStep step;
    double volume;
  };
  const double gap = 0.001;
  const Case cases[] = {
      {"all round, no gap", miter({side(1), side(2), side(3), side(4)}, {{"GapDistance", 0}}),
       plateVolume + section * 0.32 + 8 * pastCorner},
      // Each of the eight mitred ends the half gap short of its corner's plane, at 45 degrees.
      {"all round, a gap", miter({side(1), side(2), side(3), side(4)}, {{"GapDistance", gap}}),
       plateVolume + section * 0.32 + 8 * pastCorner - 8 * section * gap / 2 * std::sqrt(2.0)},
      // Two edges (one named end first), their free ends trimmed by the offsets.
      {"two edges, offsets", miter({side(1), side(2)}, {{"GapDistance", 0}, {"StartOffset", 0.01}, {"EndOffset", 0.005}}),
       plateVolume + section * (0.09 + 0.055) + 2 * pastCorner},
      {"one edge", miter({side(3)}, {{"GapDistance", 0}}), plateVolume + section * 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Sheet(), plate, c.step});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0}));
    // The volume integrals over the bends' faces cut aslant at a corner are good to about one
    // part in 10^7.
    EXPECT_NEAR(Measured(out.body.Get()).volume, c.volume, 1e-11);
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
    // The flanges stand up from the plate: their far ends lie the bend radius and the flat
    // above its top face.
    const auto end = TagBox(out.body.Get(), FeatureFaceTag(4, 0x80));
    EXPECT_NEAR(end[5], kT + kR + flat, 1e-9);
  }
  // Within the edges: the plate cut back so that the flats' outer (material inside) or inner
  // (material outside) faces lie where its sides were; the flanges as long as the cut edges.
  for (long position : {1L, 2L}) {
    SCOPED_TRACE(position);
    const double back = position == 1 ? kR + kT : kR;
    const double w = 0.1 - 2 * back, h = 0.06 - 2 * back;
    RebuildStep step = miter({side(1), side(2), side(3), side(4)}, {{"GapDistance", 0}});
    for (auto& [name, value] : step.numbers)
      if (name == "Position") value = double(position);
    RebuildOutcome out = Rebuild({Sheet(), plate, step});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    EXPECT_NEAR(Measured(out.body.Get()).volume, w * h * kT + section * 2 * (w + h) + 8 * pastCorner, 1e-11);
    double box[6] = {};
    out.body->IGetBodyBox(box);
    const double outside = position == 1 ? 0.0 : kT;
    EXPECT_NEAR(box[0], -outside, 1e-9);
    EXPECT_NEAR(box[3], 0.1 + outside, 1e-9);
    EXPECT_NEAR(box[1], -outside, 1e-9);
    EXPECT_NEAR(box[4], 0.06 + outside, 1e-9);
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
  }
  // Refused: another position, edges that do not meet, an edge between two broad faces.
  const Case refused[] = {
      {"on the other side of the edges", Step(4, "SMMiteredFlange", {{"Position", 3}, {"ReverseDirection", 1}}, {&profile}, {side(1)}),
       platform::kRebuildUnsupported},
      {"edges apart", miter({side(1), side(3)}, {}), platform::kRebuildFailed},
      {"no side face", miter({EdgeRef(top, FeatureFaceTag(3, platform::kTagStartCap))}, {}), platform::kRebuildReferenceMissing},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Sheet(), plate, c.step});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), long(c.volume));
    EXPECT_NEAR(Measured(out.body.Get()).volume, plateVolume, 1e-12);
  }
}

}  // namespace sheetextents
}  // namespace halvory::test

namespace halvory::test {
namespace sheetextents {

// Tear-drop and rolled hems along the edge of the L's upright end: a bend of their angle about
// their radius, a tear drop then its flat; the flat pattern unrolls the bend by the K-factor.
TEST(PartRebuildSheetExtents, TearDropAndRolledHemsTurnByTheirAngle) {
  const RebuildStep base = Base({{"Depth", 0.04}});
  const EntityReference edge = EdgeRef(FeatureFaceTag(3, 5), FeatureFaceTag(3, platform::kTagSegment + 2), 0);
  struct Case {
    const char* name;
    long type;
    double angle, radius, length;
  };
  const Case cases[] = {
      {"tear drop", 2, 200 * kPi / 180, 0.004, 0.01},
      {"rolled", 3, 1.5 * kPi, 0.004, 0.0},
      {"rolled a little", 3, kPi / 3, 0.002, 0.0},
  };
  const double developedBase = kPi / 2 * (kR + kK * kT), flats = 0.08 - 2 * (kR + kT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RebuildStep hem = Step(4, "Hem", {{"HemType", double(c.type)}, {"Angle", c.angle}, {"Radius", c.radius}, {"Length", 0.01}}, {}, {edge});
    RebuildOutcome out = Rebuild({Sheet(), base, hem});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    const double ring = c.angle / 2 * ((c.radius + kT) * (c.radius + kT) - c.radius * c.radius);
    EXPECT_NEAR(Measured(out.body.Get()).volume, 0.04 * (kSection + ring + kT * c.length), 1e-12);
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
    RebuildOutcome flat = Rebuild({Sheet(), base, hem, Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(flat.body);
    EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
    const double developed = c.angle * (c.radius + kK * kT);
    EXPECT_NEAR(Measured(flat.body.Get()).volume, 0.04 * kT * (flats + developedBase + developed + c.length), 1e-12);
  }
  // A full turn or more cannot be rolled.
  EXPECT_EQ(Rebuild({Sheet(), base, Step(4, "Hem", {{"HemType", 3}, {"Angle", 2 * kPi}, {"Radius", 0.004}}, {}, {edge})}).errors.back(),
            platform::kRebuildFailed);
}

}  // namespace sheetextents
}  // namespace halvory::test

namespace halvory::test {
namespace sheetextents {

// A second base flange makes a second sheet beside the first: features work on the sheet their
// reference lies on, and the flat pattern unrolls both.
TEST(PartRebuildSheetExtents, ASecondBaseFlangeMakesASheetOfItsOwn) {
  // The same L 100 mm further up z.
  SketchData higher = LProfile();
  higher.placement[11] = 0.1;
  const RebuildStep first = Base({{"Depth", 0.04}});
  RebuildStep second = Step(5, "SMBaseFlange", {{"Thickness", kT}, {"BendRadius", kR}, {"Depth", 0.03}}, {&higher});
  // A flange 20 mm long off each sheet's last end, the first sheet's after the second sheet.
  auto flange = [](long id, long base, double length) {
    return Step(id, "EdgeFlange", {{"Angle", kPi / 2}, {"BendRadius", kR}, {"Length", length}}, {}, {FaceRef(FeatureFaceTag(base, 5))});
  };
  const double ring = kPi / 4 * ((kR + kT) * (kR + kT) - kR * kR), developed = kPi / 2 * (kR + kK * kT);
  const double flats = 0.08 - 2 * (kR + kT);
  RebuildOutcome out = Rebuild({Sheet(), first, second, flange(6, 3, 0.02), flange(7, 5, 0.01)});
  ASSERT_TRUE(out.body);
  EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0, 0, 0}));
  EXPECT_NEAR(Measured(out.body.Get()).volume, 0.04 * (kSection + ring + kT * 0.02) + 0.03 * (kSection + ring + kT * 0.01), 1e-12);
  // Each flange's far end lies off its own sheet.
  const auto end6 = TagBox(out.body.Get(), FeatureFaceTag(6, 5)), end7 = TagBox(out.body.Get(), FeatureFaceTag(7, 5));
  EXPECT_NEAR(end6[2], 0.0, 1e-9);
  EXPECT_NEAR(end6[5], 0.04, 1e-9);
  EXPECT_NEAR(end7[2], 0.1, 1e-9);
  EXPECT_NEAR(end7[5], 0.13, 1e-9);
  RebuildOutcome flat = Rebuild({Sheet(), first, second, flange(6, 3, 0.02), flange(7, 5, 0.01), Step(8, "FlatPattern", {{"Flattened", 1}})});
  ASSERT_TRUE(flat.body);
  EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
  EXPECT_NEAR(Measured(flat.body.Get()).volume,
              0.04 * kT * (flats + 2 * developed + 0.02) + 0.03 * kT * (flats + 2 * developed + 0.01), 1e-12);
  // A second base flange that fails leaves the first sheet to work on.
  RebuildStep broken = second;
  for (auto& [name, value] : broken.numbers)
    if (name == "Depth") value = 0;
  RebuildOutcome kept = Rebuild({Sheet(), first, broken, flange(6, 3, 0.02)});
  ASSERT_TRUE(kept.body);
  EXPECT_EQ(kept.errors, (std::vector<long>{0, 0, platform::kRebuildFailed, 0}));
  EXPECT_NEAR(Measured(kept.body.Get()).volume, 0.04 * (kSection + ring + kT * 0.02), 1e-12);
}

}  // namespace sheetextents
}  // namespace halvory::test
