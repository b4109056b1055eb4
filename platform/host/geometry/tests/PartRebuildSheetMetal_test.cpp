// Sheet metal of the parametric modeller on real bodies: a bent sheet's volume against its
// flats and bend rings, four bends in two directions, the flat pattern's length by each
// allowance type, a changed bend angle carrying the later flange along, refused definitions.
#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace sheettests {

// Thickness, inner bend radius, width (the base flange's depth), K-factor.
constexpr double kT = 0.002, kR = 0.003, kW = 0.04, kK = 0.4;
// The base flange's profile: along x, up y, along x again (a left and a right turn).
SketchData Profile() {
  SketchData s = Plane();
  AddLine(s, 1, 0, 0, 0.05, 0);
  AddLine(s, 2, 0.05, 0, 0.05, 0.03);
  AddLine(s, 3, 0.05, 0.03, 0.09, 0.03);
  return s;
}
const SketchData kProfile = Profile();
// Material to the left of the lines: the first corner turns towards it (its sketch face is the
// outer face, radius r + t), the second away (radius r).
const double kFlats = (0.05 - (kR + kT)) + (0.03 - (kR + kT) - kR) + (0.04 - kR);
// The volume of a bend ring of angle a per unit width.
double Ring(double a) { return a / 2 * ((kR + kT) * (kR + kT) - kR * kR); }

RebuildStep Defaults(long type = 2, double value = kK) {
  std::vector<std::pair<std::string, double>> n = {{"Thickness", kT}, {"BendRadius", kR}, {"BendAllowanceType", double(type)}};
  n.emplace_back(type == 2 ? "KFactor" : type == 3 ? "BendAllowance" : "BendDeduction", value);
  return Step(1, "SheetMetal", n);
}
RebuildStep Base() { return Step(2, "SMBaseFlange", {{"Thickness", kT}, {"BendRadius", kR}, {"Depth", kW}}, {&kProfile}); }
// End faces of a feature's sheet (feature-local tags 4 first end, 5 last end).
std::uint64_t FirstEnd(long feature) { return FeatureFaceTag(feature, 4); }
std::uint64_t LastEnd(long feature) { return FeatureFaceTag(feature, 5); }
RebuildStep Flange(long id, std::uint64_t endFace, double length, double angle, bool flip = false) {
  return Step(id, "EdgeFlange", {{"Length", length}, {"Angle", angle}, {"BendRadius", kR}, {"FlipDirection", flip ? 1.0 : 0.0}},
              {}, {FaceRef(endFace)});
}

// The outward normal of the face with this tag.
std::array<double, 3> NormalOf(IBody2* body, std::uint64_t tag) {
  for (auto& f : Faces(body))
    if (platform::GetFaceTag(f.Get()) == tag) {
      double p[6] = {};
      EXPECT_EQ(SurfaceOf(f.Get())->get_IPlaneParams(p), S_OK);
      VARIANT_BOOL opposite = 0;
      f->FaceInSurfaceSense(&opposite);
      double s = opposite ? -1 : 1;
      return {s * p[0], s * p[1], s * p[2]};
    }
  ADD_FAILURE() << "no face of tag " << std::hex << tag;
  return {0, 0, 0};
}

TEST(PartRebuildSheetMetal, BentSheetsHaveTheVolumeOfTheirFlatsAndBends) {
  struct Case {
    const char* name;
    std::vector<RebuildStep> steps;
    double volume;
    size_t bendFaces;  // inner and outer faces of every bend
  };
  const double pi = kPi;
  const std::vector<Case> cases = {
      {"base flange, two bends", {Defaults(), Base()}, kW * (kT * kFlats + 2 * Ring(pi / 2)), 4},
      {"and a flange at its last end", {Defaults(), Base(), Flange(3, LastEnd(2), 0.02, pi / 2)},
       kW * (kT * (kFlats + 0.02) + 3 * Ring(pi / 2)), 6},
      {"four bends in two directions", {Defaults(), Base(), Flange(3, LastEnd(2), 0.02, pi / 2), Flange(4, FirstEnd(2), 0.015, pi / 3)},
       kW * (kT * (kFlats + 0.035) + 3 * Ring(pi / 2) + Ring(pi / 3)), 8},
      {"flipped flange", {Defaults(), Base(), Flange(3, FirstEnd(2), 0.015, pi / 3, true)},
       kW * (kT * (kFlats + 0.015) + 2 * Ring(pi / 2) + Ring(pi / 3)), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild(c.steps);
    ASSERT_TRUE(out.body);
    for (size_t i = 0; i < out.errors.size(); ++i) EXPECT_EQ(out.errors[i], platform::kRebuildOk) << i;
    EXPECT_NEAR(Measured(out.body.Get()).volume, c.volume, 1e-12);
    long valid = 0;
    EXPECT_EQ(out.body->Check(&valid), S_OK);
    EXPECT_EQ(valid, 1);
    size_t bends = 0;
    for (auto& f : Faces(out.body.Get())) {
      std::uint32_t local = std::uint32_t(platform::GetFaceTag(f.Get()));
      bends += local >= platform::kTagBend && local < platform::kTagBend + 0x1000;
    }
    EXPECT_EQ(bends, c.bendFaces);
  }
}

TEST(PartRebuildSheetMetal, TheFlatPatternUnrollsEachBendByItsAllowance) {
  const double pi = kPi;
  // Four bends: 90, 90 (base flange), 90 and 60 degrees (flanges).
  const double angles[] = {pi / 2, pi / 2, pi / 2, pi / 3};
  struct Case {
    const char* name;
    long type;
    double value;
    std::function<double(double)> developed;  // per bend angle
  };
  const std::vector<Case> cases = {
      {"K-factor", 2, kK, [](double a) { return a * (kR + kK * kT); }},
      {"bend allowance", 3, 0.0061, [](double) { return 0.0061; }},
      {"bend deduction", 4, 0.0035, [](double a) { return 2 * (kR + kT) * std::tan(a / 2) - 0.0035; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double length = kFlats + 0.02 + 0.015;
    for (double a : angles) {
      EXPECT_NEAR(platform::DevelopedBendLength(a, kR, kT, c.type, c.value), c.developed(a), 1e-15);
      length += c.developed(a);
    }
    RebuildOutcome out = Rebuild({Defaults(c.type, c.value), Base(), Flange(3, LastEnd(2), 0.02, pi / 2),
                                  Flange(4, FirstEnd(2), 0.015, pi / 3), Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    EXPECT_NEAR(Measured(out.body.Get()).volume, length * kW * kT, 1e-12);
    double box[6] = {};
    ASSERT_EQ(out.body->IGetBodyBox(box), S_OK);
    // Along the first flat (x), across the width (z), the thickness towards the material (y).
    EXPECT_NEAR(box[3] - box[0], length, 1e-9);
    EXPECT_NEAR(box[4] - box[1], kT, 1e-9);
    EXPECT_NEAR(box[5] - box[2], kW, 1e-9);
  }
  // A bend table is not made; a flat pattern left folded changes nothing.
  EXPECT_LT(platform::DevelopedBendLength(pi / 2, kR, kT, 1, 0), 0);
  RebuildOutcome folded = Rebuild({Defaults(), Base(), Step(5, "FlatPattern", {{"Flattened", 0}})});
  ASSERT_TRUE(folded.body);
  EXPECT_NEAR(Measured(folded.body.Get()).volume, kW * (kT * kFlats + 2 * Ring(pi / 2)), 1e-12);
}

// The box of the faces with a tag (low x, y, z, high x, y, z).

TEST(PartRebuildSheetMetal, TheFlatPatternKeepsTheFoldedBendsBentAndTheFirstFlatInPlace) {
  const double pi = kPi;
  // Places among the part's bends: 0 and 1 the base flange's corners, 2 the flange on its last
  // end, 3 the flange on its first end.
  const double angles[] = {pi / 2, pi / 2, pi / 2, pi / 3};
  auto steps = [&](const char* folded) {
    RebuildStep flat = Step(5, "FlatPattern", {{"Flattened", 1}});
    flat.texts.emplace_back("FoldedBends", folded);
    return std::vector<RebuildStep>{Defaults(), Base(), Flange(3, LastEnd(2), 0.02, pi / 2), Flange(4, FirstEnd(2), 0.015, pi / 3), flat};
  };
  RebuildOutcome bent = Rebuild({Defaults(), Base(), Flange(3, LastEnd(2), 0.02, pi / 2), Flange(4, FirstEnd(2), 0.015, pi / 3)});
  ASSERT_TRUE(bent.body);
  const std::uint64_t firstFlat = FeatureFaceTag(2, platform::kTagSegment + 1);
  const auto fixedBox = TagBox(bent.body.Get(), firstFlat);
  struct Case {
    const char* folded;
    std::vector<int> kept;
  };
  const Case cases[] = {{"", {}}, {"1", {1}}, {"0 3", {0, 3}}, {"2", {2}}, {"0 1 2 3", {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folded);
    RebuildOutcome out = Rebuild(steps(c.folded));
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    double volume = kT * (kFlats + 0.035);
    size_t bendFaces = 0;
    for (int b = 0; b < 4; ++b) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), b) != c.kept.end();
      volume += kept ? Ring(angles[b]) : kT * angles[b] * (kR + kK * kT);
      bendFaces += kept ? 2 : 0;
    }
    EXPECT_NEAR(Measured(out.body.Get()).volume, kW * volume, 1e-12);
    long valid = 0;
    EXPECT_EQ(out.body->Check(&valid), S_OK);
    EXPECT_EQ(valid, 1);
    // Kept bends keep their flanges' bend faces; an unrolled bend zone is the flat pattern's
    // (feature 5) bend of its place, inner and outer side.
    size_t bends = 0;
    std::vector<std::uint32_t> zones;
    for (auto& f : Faces(out.body.Get())) {
      const std::uint64_t tag = platform::GetFaceTag(f.Get());
      std::uint32_t local = std::uint32_t(tag);
      if (local < platform::kTagBend || local >= platform::kTagBend + 0x1000) continue;
      if ((tag >> 32) == 5) zones.push_back(local);
      else ++bends;
    }
    EXPECT_EQ(bends, bendFaces);
    std::vector<std::uint32_t> unrolled;
    for (int b = 0; b < 4; ++b)
      if (std::find(c.kept.begin(), c.kept.end(), b) == c.kept.end())
        for (std::uint32_t side : {0u, 1u}) unrolled.push_back(platform::kTagBend + 16 * std::uint32_t(b) + side);
    std::sort(zones.begin(), zones.end());
    EXPECT_EQ(zones, unrolled);
    // The base flange's first flat does not move.
    const auto box = TagBox(out.body.Get(), firstFlat);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[size_t(i)], fixedBox[size_t(i)], 1e-9) << i;
  }
  // Every bend kept: the part as it was bent.
  RebuildOutcome all = Rebuild(steps("0 1 2 3"));
  double a[6] = {}, b[6] = {};
  all.body->IGetBodyBox(a);
  bent.body->IGetBodyBox(b);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

// A sketch on a plane through `origin` with the given axes (the normal is x cross y) holding one
// line across the sheet's width.
SketchData LineSketch(std::array<double, 3> x, std::array<double, 3> y, std::array<double, 3> origin, double u0,
                      double v0, double u1, double v1) {
  SketchData s;
  const std::array<double, 3> n = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
  s.placement = {x[0], x[1], x[2], y[0], y[1], y[2], n[0], n[1], n[2], origin[0], origin[1], origin[2], 1};
  AddLine(s, 1, u0, v0, u1, v1);
  return s;
}

TEST(PartRebuildSheetMetal, SketchedBendsAndJogsBendAFlatAndKeepTheFlatLength) {
  const double pi = kPi;
  const double developed = pi / 2 * (kR + kK * kT);
  // On the first flat's sketch face (y = 0, normal -y): a line 20 mm along it.
  const SketchData onFirst = LineSketch({1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 0.02, 0, 0.02, 0.04);
  // On the last flat's far face (y = 0.03 + t, normal +y): a line 20 mm along it.
  const SketchData onLast = LineSketch({1, 0, 0}, {0, 0, -1}, {0, 0.03 + kT, 0}, 0.07, 0, 0.07, -0.04);
  // Beside the sheet: no flat there.
  const SketchData off = LineSketch({1, 0, 0}, {0, 0, 1}, {0, -0.01, 0}, 0.02, 0, 0.02, 0.04);
  RebuildStep bend = Step(3, "SM3dBend", {{"Angle", pi / 2}}, {&onFirst});
  RebuildStep jog = Step(3, "Jog", {{"Angle", pi / 2}, {"Offset", 0.01}}, {&onLast});
  RebuildStep missed = Step(3, "SM3dBend", {{"Angle", pi / 2}}, {&off});
  const double base = kW * (kT * kFlats + 2 * Ring(pi / 2));
  struct Case {
    const char* name;
    RebuildStep step;
    long error;
    double volume;
  };
  const Case cases[] = {
      {"sketched bend", bend, platform::kRebuildOk, kW * (kT * (kFlats - developed) + 3 * Ring(pi / 2))},
      {"jog", jog, platform::kRebuildOk, kW * (kT * (kFlats - 2 * developed) + 4 * Ring(pi / 2))},
      {"line off the sheet", missed, platform::kRebuildFailed, base},
  };
  RebuildOutcome plain = Rebuild({Defaults(), Base()});
  const auto firstFlat = TagBox(plain.body.Get(), FeatureFaceTag(2, platform::kTagSegment + 1));
  const auto lastEnd = TagBox(plain.body.Get(), LastEnd(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Defaults(), Base(), c.step});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors[2], c.error);
    EXPECT_NEAR(Measured(out.body.Get()).volume, c.volume, 1e-12);
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
    if (c.error != platform::kRebuildOk) continue;
    // The bends' faces are the feature's; the flat pattern is as long as before.
    size_t bendFaces = 0;
    for (auto& f : Faces(out.body.Get())) bendFaces += platform::GetFaceTag(f.Get()) >> 32 == 3 && (platform::GetFaceTag(f.Get()) & 0xFFFF0000u) == platform::kTagBend;
    EXPECT_EQ(bendFaces, std::string(c.name) == "jog" ? 4u : 2u);
    RebuildOutcome flat = Rebuild({Defaults(), Base(), c.step, Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(flat.body);
    EXPECT_NEAR(Measured(flat.body.Get()).volume, kW * kT * (kFlats + 2 * developed), 1e-12);
    const auto end = TagBox(out.body.Get(), LastEnd(2));
    if (std::string(c.name) == "jog") {
      // The last end lies 10 mm further up, the first flat where it was.
      EXPECT_NEAR(end[1], lastEnd[1] + 0.01, 1e-9);
      EXPECT_NEAR(end[4], lastEnd[4] + 0.01, 1e-9);
      const auto flatBox = TagBox(out.body.Get(), FeatureFaceTag(2, platform::kTagSegment + 1));
      EXPECT_NEAR(flatBox[0], firstFlat[0], 1e-9);
    } else {
      // Bent away from the material (towards -y) 20 mm along the first flat: the rest of the
      // sheet now runs down, the last end lies below the first flat.
      EXPECT_LT(end[4], -0.01);
    }
  }
}

TEST(PartRebuildSheetMetal, AChangedBendAngleCarriesTheLaterFlangesAlong) {
  const double pi = kPi;
  // Flange 3 on the base's last end, flange 4 on flange 3's end, both bending the same way:
  // the last end face turns by both angles.
  for (double first : {pi / 2, pi / 3}) {
    SCOPED_TRACE(first);
    RebuildOutcome out = Rebuild({Defaults(), Base(), Flange(3, LastEnd(2), 0.02, first), Flange(4, LastEnd(3), 0.01, pi / 2)});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors[3], platform::kRebuildOk);
    auto n = NormalOf(out.body.Get(), LastEnd(4));
    EXPECT_NEAR(n[0], std::cos(-first - pi / 2), 1e-9);
    EXPECT_NEAR(n[1], std::sin(-first - pi / 2), 1e-9);
    EXPECT_NEAR(Measured(out.body.Get()).volume, kW * (kT * (kFlats + 0.03) + 2 * Ring(pi / 2) + Ring(first) + Ring(pi / 2)), 1e-12);
  }
}

TEST(PartRebuildSheetMetal, RefusedDefinitionsLeaveTheSheetAsItWas) {
  const double pi = kPi;
  struct Case {
    const char* name;
    RebuildStep step;
    long error;
  };
  SketchData tight = Plane();  // the two bends would overlap on a 4 mm leg
  AddLine(tight, 1, 0, 0, 0.05, 0);
  AddLine(tight, 2, 0.05, 0, 0.05, 0.004);
  AddLine(tight, 3, 0.05, 0.004, 0.09, 0.004);
  RebuildStep overlapping = Base();
  overlapping.sketches = {&tight};
  const std::vector<Case> cases = {
      {"flange on a side face", Step(3, "EdgeFlange", {{"Length", 0.02}, {"Angle", pi / 2}, {"BendRadius", kR}}, {},
                                     {FaceRef(FeatureFaceTag(2, platform::kTagSegment + 1))}), platform::kRebuildFailed},
      {"flange on a missing face", Flange(3, LastEnd(9), 0.02, pi / 2), platform::kRebuildReferenceMissing},
      {"flange folded flat back", Flange(3, LastEnd(2), 0.02, pi), platform::kRebuildFailed},
      {"a second base flange over the first", Base(), platform::kRebuildUnsupported},
  };
  const double volume = kW * (kT * kFlats + 2 * Ring(pi / 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Defaults(), Base(), c.step});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), c.error);
    EXPECT_NEAR(Measured(out.body.Get()).volume, volume, 1e-12);
  }
  // A bend table as the part's allowance is refused; the base flange is made of its own values.
  RebuildOutcome table = Rebuild({Defaults(1, 0), Base()});
  ASSERT_TRUE(table.body);
  EXPECT_EQ(table.errors[0], platform::kRebuildUnsupported);
  EXPECT_EQ(table.errors[1], platform::kRebuildOk);
  // Overlapping bends: nothing is made.
  RebuildOutcome tooTight = Rebuild({Defaults(), overlapping});
  EXPECT_EQ(tooTight.errors.back(), platform::kRebuildFailed);
  EXPECT_FALSE(tooTight.body);
}

// A hem along the edge `index` between the base flange's last end face and its last flat's
// faces (the flat's two faces share one tag, so the index picks the side).
RebuildStep HemStep(long type, double length, double gap, long position, long index, long hemType = -1) {
  return Step(3, "Hem", {{"HemType", double(hemType < 0 ? type : hemType)}, {"Length", length}, {"Gap", gap}, {"Position", double(position)}},
              {}, {EdgeRef(LastEnd(2), FeatureFaceTag(2, platform::kTagSegment + 3), index)});
}

// The base flange's last flat lies at y 0.03 to 0.032 and ends at x 0.09: a hem folds the end
// back over the flat's upper or lower face, by half a turn about an axis at the inner radius.
TEST(PartRebuildSheetMetal, HemsFoldTheEndBackOverTheSheet) {
  const double pi = kPi, base = kW * (kT * kFlats + 2 * Ring(pi / 2));
  struct Case {
    const char* name;
    long type, position;
    double gap;
  };
  const std::vector<Case> cases = {
      {"closed, outside", 1, 1, 0.0},
      {"closed, inside", 1, 0, 0.0},
      {"open, outside", 0, 1, 0.002},
      {"open, inside", 0, 0, 0.002},
  };
  const double length = 0.012;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double r = c.type == 0 ? c.gap / 2 : 0.0;
    const double back = c.position == 0 ? r + kT : 0.0;
    const double half = pi / 2 * ((r + kT) * (r + kT) - r * r);
    const double volume = base - back * kT * kW + kW * (half + length * kT);
    bool above = false, below = false;
    for (long index : {0L, 1L}) {
      RebuildOutcome out = Rebuild({Defaults(), Base(), HemStep(c.type, length, c.gap, c.position, index)});
      ASSERT_TRUE(out.body);
      EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
      EXPECT_NEAR(Measured(out.body.Get()).volume, volume, 1e-12);
      long valid = 0;
      EXPECT_EQ(out.body->Check(&valid), S_OK);
      EXPECT_EQ(valid, 1);
      double box[6] = {};
      ASSERT_EQ(out.body->IGetBodyBox(box), S_OK);
      // The bend's outer face reaches the outer radius beyond the (moved) end.
      EXPECT_NEAR(box[3], 0.09 - back + r + kT, 1e-9);
      // Folded over the upper face the return lies the gap above it; over the lower face it
      // lies below, and the flat's upper face stays the top of the part.
      if (std::abs(box[4] - (0.032 + 2 * r + kT)) < 1e-9) above = true;
      if (std::abs(box[4] - 0.032) < 1e-9) below = true;
      // The return's far end faces back along the sheet.
      auto n = NormalOf(out.body.Get(), LastEnd(3));
      EXPECT_NEAR(n[0], -1, 1e-9);
      size_t bendFaces = 0;
      for (auto& f : Faces(out.body.Get())) {
        std::uint64_t tag = platform::GetFaceTag(f.Get());
        bendFaces += long(tag >> 32) == 3 && std::uint32_t(tag) >= platform::kTagBend && std::uint32_t(tag) < platform::kTagBend + 16;
      }
      EXPECT_EQ(bendFaces, r > 0 ? 2u : 1u);  // a closed hem's inner radius is 0: no inner face
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
  }
}

TEST(PartRebuildSheetMetal, TheFlatPatternUnrollsAHemByItsHalfTurn) {
  const double pi = kPi, length = 0.012, gap = 0.002, r = gap / 2;
  for (long position : {1L, 0L}) {
    SCOPED_TRACE(position);
    RebuildOutcome out = Rebuild({Defaults(), Base(), HemStep(0, length, gap, position, 0), Step(5, "FlatPattern", {{"Flattened", 1}})});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    // Two 90-degree bends of the base, the hem's half turn at radius r, its return.
    const double flat = kFlats - (position == 0 ? r + kT : 0.0) + 2 * (pi / 2) * (kR + kK * kT) + pi * (r + kK * kT) + length;
    double box[6] = {};
    ASSERT_EQ(out.body->IGetBodyBox(box), S_OK);
    EXPECT_NEAR(box[3] - box[0], flat, 1e-9);
    EXPECT_NEAR(Measured(out.body.Get()).volume, flat * kW * kT, 1e-12);
  }
}

TEST(PartRebuildSheetMetal, RefusedHemsLeaveTheSheetAsItWas) {
  const double pi = kPi, volume = kW * (kT * kFlats + 2 * Ring(pi / 2));
  struct Case {
    const char* name;
    RebuildStep step;
    long error;
  };
  const std::vector<Case> cases = {
      {"a double hem without a gap", HemStep(4, 0.01, 0.0, 1, 0), platform::kRebuildFailed},
      {"a hem of no type", HemStep(5, 0.01, 0.001, 1, 0), platform::kRebuildUnsupported},
      {"a tear-drop hem without a radius", HemStep(2, 0.01, 0.0, 1, 0), platform::kRebuildFailed},
      {"an edge along the sheet, no end face",
       Step(3, "Hem", {{"HemType", 1}, {"Length", 0.01}}, {},
            {EdgeRef(FeatureFaceTag(2, platform::kTagSegment + 3), FeatureFaceTag(2, platform::kTagStartCap))}),
       platform::kRebuildFailed},
      {"a short edge of the end face, across the thickness",
       Step(3, "Hem", {{"HemType", 1}, {"Length", 0.01}}, {}, {EdgeRef(LastEnd(2), FeatureFaceTag(2, platform::kTagStartCap))}),
       platform::kRebuildFailed},
      {"an edge that is not there", HemStep(1, 0.01, 0.0, 1, 5), platform::kRebuildReferenceMissing},
      {"no length", HemStep(1, 0.0, 0.0, 1, 0), platform::kRebuildFailed},
      // Inside, the flat is cut back by the hem's outer radius: more than the flat holds.
      {"inside, wider than the flat", HemStep(0, 0.01, 0.08, 0, 0), platform::kRebuildFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Defaults(), Base(), c.step});
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), c.error);
    EXPECT_NEAR(Measured(out.body.Get()).volume, volume, 1e-12);
  }
}

}  // namespace sheettests
}  // namespace halvory::test
