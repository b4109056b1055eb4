// Full-round and variable fillets of the parametric modeller, measured against bodies OCCT makes
// directly and against the areas of their sections.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace fillet_kinds {

using platform::kRebuildFailed;
using platform::kRebuildReferenceMissing;
using platform::kRebuildUnsupported;

// A rib: length L along x, width W along y, height H.
constexpr double L = 0.04, W = 0.02, H = 0.03;
const std::uint64_t kRibTop = FeatureFaceTag(1, platform::kTagEndCap);
const std::uint64_t kRibFront = FeatureFaceTag(1, platform::kTagSegment + 1);  // y = 0
const std::uint64_t kRibRight = FeatureFaceTag(1, platform::kTagSegment + 2);  // x = L
const std::uint64_t kRibBack = FeatureFaceTag(1, platform::kTagSegment + 3);   // y = W

RebuildStep FullRound(long id, std::vector<EntityReference> faces, double first = 1, double centre = 1) {
  return Step(id, "Fillet", {{"Radius", 0.001}, {"FilletType", 3}, {"FirstFaceSetCount", first}, {"CentreFaceSetCount", centre}}, {},
              std::move(faces));
}

GProp_GProps VolumeOf(const TopoDS_Shape& s) {
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g;
}

double AreaOf(const TopoDS_Shape& s) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(s, g);
  return g.Mass();
}

TEST(PartRebuildFillets, AFullRoundBetweenParallelSidesIsTheHalfCylinderOcctMakes) {
  // The oracle: a box up to the round's axis with a cylinder of half the width along it.
  for (double width : {W, 0.016}) {
    SCOPED_TRACE(width);
    const SketchData rib = Rectangle(0, 0, L, width);
    const double r = width / 2;
    RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", H}}, {&rib}), FullRound(2, {FaceRef(kRibFront), FaceRef(kRibTop), FaceRef(kRibBack)})});
    ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
    const TopoDS_Shape oracle =
        BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(L, width, H - r).Shape(),
                         BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, r, H - r), gp::DX()), r, L).Shape())
            .Shape();
    const Measure m = Measured(out.body.Get());
    EXPECT_NEAR(m.volume, VolumeOf(oracle).Mass(), 1e-9 * m.volume);
    EXPECT_NEAR(m.volume, L * width * H - L * r * r * (2 - kPi / 2), 1e-9 * m.volume);
    EXPECT_NEAR(m.area, AreaOf(oracle), 1e-7 * m.area);
    // The round replaced the top and carries the fillet's tag of its centre reference (the
    // second); the sides keep theirs.
    const auto tags = platform::GetFaceTags(out.body.Get());
    auto has = [&](std::uint64_t t) { return std::count(tags.begin(), tags.end(), t) > 0; };
    EXPECT_FALSE(has(kRibTop));
    EXPECT_TRUE(has(FeatureFaceTag(2, platform::kTagReference + 1)));
    EXPECT_TRUE(has(kRibFront) && has(kRibBack));
    EXPECT_EQ(out.faceTags[1], (std::vector<std::uint64_t>{FeatureFaceTag(2, platform::kTagReference + 1)}));
  }
}

TEST(PartRebuildFillets, AFullRoundBetweenSlopingSidesTouchesAllThree) {
  // A tapered rib in the x-z plane run along -y: 2 Wb wide at the foot, 2 Wt at the top.
  const double Wb = 0.012, Wt = 0.006, Hh = 0.02, Len = 0.03;
  SketchData section;
  section.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  AddLine(section, 1, -Wb, 0, Wb, 0);
  AddLine(section, 2, Wb, 0, Wt, Hh);
  AddLine(section, 3, Wt, Hh, -Wt, Hh);
  AddLine(section, 4, -Wt, Hh, -Wb, 0);
  const std::uint64_t right = FeatureFaceTag(1, platform::kTagSegment + 2), top = FeatureFaceTag(1, platform::kTagSegment + 3),
                      left = FeatureFaceTag(1, platform::kTagSegment + 4);
  RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", Len}}, {&section}), FullRound(2, {FaceRef(right), FaceRef(top), FaceRef(left)})});
  ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
  // The circle on the axis at height zc, r below the top and r from the right side.
  const double side = std::hypot(Wb - Wt, Hh);
  const double zc = Hh * (side - Wb) / (side - (Wb - Wt)), r = Hh - zc;
  const double nx = Hh / side, nz = (Wb - Wt) / side;  // the right side's outward normal
  const double tx = r * nx, tz = zc + r * nz;          // where the circle touches it
  // Cut off: the quadrilateral between the touching points and the top corners, less the
  // circle's segment above the chord between the touching points.
  const double quad = 0.5 * (2 * tx + 2 * Wt) * (Hh - tz);
  const double angle = kPi - 2 * std::atan2(tz - zc, tx);  // the arc over the top
  const double segment = 0.5 * r * r * (angle - std::sin(angle));
  const double trapezoid = (Wb + Wt) * Hh;
  const double expected = Len * (trapezoid - (quad - segment));
  EXPECT_NEAR(Measured(out.body.Get()).volume, expected, 1e-9 * expected);
}

TEST(PartRebuildFillets, FullRoundsTheModellerCannotMakeAreReportedAndChangeNothing) {
  const SketchData rib = Rectangle(0, 0, L, W), low = Rectangle(0, 0, L, 0.08);
  struct Case {
    const char* name;
    const SketchData* sketch;
    RebuildStep round;
    long error;
  } cases[] = {
      {"empty side set", &rib, FullRound(2, {FaceRef(kRibTop), FaceRef(kRibBack)}, 0), kRebuildReferenceMissing},
      {"empty centre set", &rib, FullRound(2, {FaceRef(kRibFront), FaceRef(kRibTop), FaceRef(kRibBack)}, 1, 0), kRebuildReferenceMissing},
      {"a face not in the body", &rib, FullRound(2, {FaceRef(kRibFront), FaceRef(FeatureFaceTag(9, 2)), FaceRef(kRibBack)}), kRebuildReferenceMissing},
      {"sides that share no direction with the centre", &rib, FullRound(2, {FaceRef(kRibFront), FaceRef(kRibTop), FaceRef(kRibRight)}),
       kRebuildUnsupported},
      {"two faces in a set", &rib, FullRound(2, {FaceRef(kRibFront), FaceRef(kRibRight), FaceRef(kRibTop), FaceRef(kRibBack)}, 2),
       kRebuildUnsupported},
      // 0.08 wide and 0.03 high: the round would touch the sides below the foot.
      {"sides too low for the round", &low, FullRound(2, {FaceRef(kRibFront), FaceRef(kRibTop), FaceRef(kRibBack)}), kRebuildFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", H}}, {c.sketch}), c.round});
    EXPECT_EQ(out.errors, (std::vector<long>{0, c.error}));
    const double width = c.sketch == &rib ? W : 0.08;
    EXPECT_NEAR(Measured(out.body.Get()).volume, L * width * H, 1e-12);
  }
  // A cylinder's wall between its two caps: the round about the axis tangent to both caps
  // (half the height) would reach across the axis, and none fits.
  const SketchData disc = Circle(0, 0, 0.01);
  RebuildOutcome curved = Rebuild({Step(1, "Boss", {{"Depth", H}}, {&disc}),
                                   FullRound(2, {FaceRef(FeatureFaceTag(1, platform::kTagSegment + 1)), FaceRef(kRibTop),
                                                 FaceRef(FeatureFaceTag(1, platform::kTagStartCap))})});
  EXPECT_EQ(curved.errors[1], kRebuildFailed);
  EXPECT_NEAR(Measured(curved.body.Get()).volume, kPi * 1e-4 * H, 1e-12);
}

// Whether OCCT finds the body's shape valid.
bool Valid(IBody2* body) {
  std::string text;
  if (platform::BodyToBrepText(body, &text) != S_OK) return false;
  std::istringstream in(text);
  TopoDS_Shape shape;
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  return !shape.IsNull() && BRepCheck_Analyzer(shape).IsValid();
}

// The faces of a body carrying a tag.
int Count(IBody2* body, std::uint64_t tag) {
  const auto tags = platform::GetFaceTags(body);
  return int(std::count(tags.begin(), tags.end(), tag));
}

// The area of the faces of a body carrying a tag.
double TaggedArea(IBody2* body, std::uint64_t tag) {
  double total = 0;
  for (const auto& face : Faces(body))
    if (platform::GetFaceTag(face.Get()) == tag) {
      double a = 0;
      face->GetArea(&a);
      total += a;
    }
  return total;
}

TEST(PartRebuildFillets, AFullRoundOverACurvedTopIsTheHalfCylinderBetweenTheWalls) {
  // A rib 2w wide whose top is an arc of radius R through the tops of its walls (h high),
  // extruded Len along -y. The round of radius w touches the arc at its crown: what stays is
  // the section up to the round's axis at zc with a half disc on it.
  const double w = 0.006, h = 0.02, R = 0.01, Len = 0.03;
  const double zR = h - std::sqrt(R * R - w * w), zc = zR + R - w;
  SketchData section;
  section.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  AddLine(section, 1, -w, 0, w, 0);
  AddLine(section, 2, w, 0, w, h);
  section.segments.push_back({3, platform::kSegmentArc, {0, zR, w, h, -w, h}, false, ""});
  AddLine(section, 4, -w, h, -w, 0);
  const std::uint64_t right = FeatureFaceTag(1, platform::kTagSegment + 2), top = FeatureFaceTag(1, platform::kTagSegment + 3),
                      left = FeatureFaceTag(1, platform::kTagSegment + 4);
  RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", Len}}, {&section}), FullRound(2, {FaceRef(right), FaceRef(top), FaceRef(left)})});
  ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
  const double expected = Len * (2 * w * zc + kPi * w * w / 2);
  EXPECT_NEAR(Measured(out.body.Get()).volume, expected, 1e-9 * expected);
  EXPECT_TRUE(Valid(out.body.Get()));
  EXPECT_EQ(Count(out.body.Get(), top), 0);
  // The round: half a cylinder of radius w.
  EXPECT_NEAR(TaggedArea(out.body.Get(), FeatureFaceTag(2, platform::kTagReference + 1)), Len * kPi * w, 1e-7 * Len * w);
}

TEST(PartRebuildFillets, AFullRoundOnARibBetweenCylinderWallsIsATorusAboutTheirAxis) {
  // A ring rib between radii Ri and Ro, Hr high: a quarter and a whole turn of the section x in
  // [Ri, Ro], y in [0, Hr] about the y axis, and a whole ring extruded from two circles. What stays of
  // the section is the rectangle up to the round's centre with a half disc on it; both are
  // symmetric about the mid radius Rm, so the volume is angle x Rm x section and the round's
  // area angle x Rm x pi r (Pappus).
  const double Ri = 0.01, Ro = 0.02, Hr = 0.03, r = (Ro - Ri) / 2, Rm = (Ri + Ro) / 2;
  SketchData quarter = Plane();
  AddLine(quarter, 1, Ri, 0, Ro, 0);
  AddLine(quarter, 2, Ro, 0, Ro, Hr);
  AddLine(quarter, 3, Ro, Hr, Ri, Hr);
  AddLine(quarter, 4, Ri, Hr, Ri, 0);
  AddLine(quarter, 9, 0, 0, 0, 1, true);
  SketchData ring = Circle(0, 0, Ro);
  ring.segments.push_back({2, platform::kSegmentArc, {0, 0, Ri, 0, Ri, 0}, false, ""});
  auto seg = [](long k) { return FeatureFaceTag(1, platform::kTagSegment + std::uint32_t(k)); };
  struct Case {
    const char* name;
    RebuildStep body;
    std::vector<EntityReference> faces;
    double angle;
  } cases[] = {
      {"a quarter turn", Step(1, "Revolution", {{"Angle", kPi / 2}}, {&quarter}), {FaceRef(seg(2)), FaceRef(seg(3)), FaceRef(seg(4))}, kPi / 2},
      // The top of a whole turn keeps its segment's tag, so the round finds it.
      {"a whole turn", Step(1, "Revolution", {{"Angle", 2 * kPi}}, {&quarter}), {FaceRef(seg(2)), FaceRef(seg(3)), FaceRef(seg(4))}, 2 * kPi},
      {"a whole ring", Step(1, "Boss", {{"Depth", Hr}}, {&ring}), {FaceRef(seg(1)), FaceRef(kRibTop), FaceRef(seg(2))}, 2 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({c.body, FullRound(2, c.faces)});
    ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
    const double expected = c.angle * Rm * (2 * r * (Hr - r) + kPi * r * r / 2);
    EXPECT_NEAR(Measured(out.body.Get()).volume, expected, 1e-9 * expected);
    EXPECT_TRUE(Valid(out.body.Get()));
    EXPECT_EQ(Count(out.body.Get(), c.faces[1].faces[0]), 0);
    const double round = TaggedArea(out.body.Get(), FeatureFaceTag(2, platform::kTagReference + 1));
    EXPECT_NEAR(round, c.angle * kPi * r * Rm, 1e-7 * round);
  }
}

TEST(PartRebuildFillets, AFullRoundBetweenACylinderAndAConeAboutOneAxisFollowsTheSlopingWall) {
  // A quarter turn about the y axis of a section with an upright inner wall at x = Ri, a top at
  // y = Ht and an outer wall sloping in from x = Ro at the foot by dx at the top (a cone). In
  // the section the round touches the three lines; the volume is the quarter turn times the
  // first moment about the axis of what stays: the section less the polygon between the
  // touching points and the top corners, plus the circle's segment beyond the chord between the
  // touching points on the walls.
  const double Ri = 0.01, Ro = 0.022, dx = 0.004, Ht = 0.02, Lw = std::hypot(dx, Ht);
  SketchData section = Plane();
  AddLine(section, 1, Ri, 0, Ro, 0);
  AddLine(section, 2, Ro, 0, Ro - dx, Ht);
  AddLine(section, 3, Ro - dx, Ht, Ri, Ht);
  AddLine(section, 4, Ri, Ht, Ri, 0);
  AddLine(section, 9, 0, 0, 0, 1, true);
  auto seg = [](long k) { return FeatureFaceTag(1, platform::kTagSegment + std::uint32_t(k)); };
  RebuildOutcome out = Rebuild({Step(1, "Revolution", {{"Angle", kPi / 2}}, {&section}), FullRound(2, {FaceRef(seg(2)), FaceRef(seg(3)), FaceRef(seg(4))})});
  ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
  const double r = Ht * (Ro - Ri - dx) / (Lw + Ht - dx), xc = Ri + r, yc = Ht - r;
  const double nx = Ht / Lw, ny = dx / Lw;  // the sloping wall's outward normal
  // Area and first moment about the axis (the integral of x) of a polygon.
  auto moment = [](std::vector<std::pair<double, double>> p) {
    double a = 0, m = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto [x0, y0] = p[i];
      const auto [x1, y1] = p[(i + 1) % p.size()];
      const double cross = x0 * y1 - x1 * y0;
      a += cross / 2;
      m += (x0 + x1) * cross / 6;
    }
    return a < 0 ? -m : m;
  };
  const double whole = moment({{Ri, 0}, {Ro, 0}, {Ro - dx, Ht}, {Ri, Ht}});
  const double corners = moment({{xc + r * nx, yc + r * ny}, {Ro - dx, Ht}, {Ri, Ht}, {Ri, yc}});
  // The segment: the arc from the outer touching point over the top to the inner one.
  const double from = std::atan2(ny, nx), phi = kPi - from, mid = (kPi + from) / 2;
  const double segmentArea = r * r / 2 * (phi - std::sin(phi));
  const double segmentX = xc + std::cos(mid) * 4 * r * std::pow(std::sin(phi / 2), 3) / (3 * (phi - std::sin(phi)));
  const double expected = kPi / 2 * (whole - corners + segmentArea * segmentX);
  EXPECT_NEAR(Measured(out.body.Get()).volume, expected, 1e-9 * expected);
  EXPECT_TRUE(Valid(out.body.Get()));
  EXPECT_EQ(Count(out.body.Get(), seg(3)), 0);
}

TEST(PartRebuildFillets, AFullRoundRunsAlongARibThatRunsStraightAndThenBends) {
  // A rib Hc high between y = Ri and y = Ro for x in [-Ls, 0], then bent a quarter turn about the
  // z axis down to the x axis: each wall is a plane and a cylinder, the top one face. The round
  // runs over both stretches: the section (up to the round's centre with a half disc on it)
  // along Ls straight and a quarter turn at the mid radius.
  const double Ri = 0.01, Ro = 0.02, Ls = 0.03, Hc = 0.03, r = (Ro - Ri) / 2, Rm = (Ri + Ro) / 2;
  SketchData bent = Plane();
  AddLine(bent, 1, -Ls, Ri, 0, Ri);
  bent.segments.push_back({2, platform::kSegmentArc, {0, 0, Ri, 0, 0, Ri}, false, ""});
  AddLine(bent, 3, Ri, 0, Ro, 0);
  bent.segments.push_back({4, platform::kSegmentArc, {0, 0, Ro, 0, 0, Ro}, false, ""});
  AddLine(bent, 5, 0, Ro, -Ls, Ro);
  AddLine(bent, 6, -Ls, Ro, -Ls, Ri);
  auto seg = [](long k) { return FeatureFaceTag(1, platform::kTagSegment + std::uint32_t(k)); };
  const std::uint64_t top = FeatureFaceTag(1, platform::kTagEndCap);
  RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", Hc}}, {&bent}),
                                FullRound(2, {FaceRef(seg(1)), FaceRef(seg(2)), FaceRef(top), FaceRef(seg(5)), FaceRef(seg(4))}, 2, 1)});
  ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
  const double section = 2 * r * (Hc - r) + kPi * r * r / 2;
  const double expected = section * (Ls + kPi / 2 * Rm);
  EXPECT_NEAR(Measured(out.body.Get()).volume, expected, 1e-9 * expected);
  EXPECT_TRUE(Valid(out.body.Get()));
  EXPECT_EQ(Count(out.body.Get(), top), 0);
  // The round: half a cylinder along the straight stretch, a quarter of a half torus round the bend.
  EXPECT_NEAR(TaggedArea(out.body.Get(), FeatureFaceTag(2, platform::kTagReference + 2)), kPi * r * (Ls + kPi / 2 * Rm), 1e-7 * r * Ls);
  // A wall face left out of its set: the piece it would make has no partner, and nothing changes.
  RebuildOutcome partial = Rebuild({Step(1, "Boss", {{"Depth", Hc}}, {&bent}),
                                    FullRound(2, {FaceRef(seg(1)), FaceRef(seg(2)), FaceRef(top), FaceRef(seg(5))}, 2, 1)});
  EXPECT_EQ(partial.errors, (std::vector<long>{0, kRebuildUnsupported}));
  EXPECT_NEAR(Measured(partial.body.Get()).volume, Hc * (2 * r * Ls + kPi / 4 * (Ro * Ro - Ri * Ri)), 1e-12);
}

TEST(PartRebuildFillets, VariableFilletsRunFromTheRadiusAtAnEdgesStartToTheOneAtItsEnd) {
  const SketchData rib = Rectangle(0, 0, L, W);
  const double box = L * W * H, k = 1 - kPi / 4;
  const std::uint64_t leftEnd = FeatureFaceTag(1, platform::kTagSegment + 4);  // x = 0
  // Sections square to the edge of (1 - pi/4) r(x)^2, r linear along it: the envelope of the
  // rolling ball lies within a few tenths of a percent of that.
  auto sections = [&](double r0, double r1) { return k * L * (r0 * r0 + r0 * r1 + r1 * r1) / 3; };
  auto made = [&](const std::string& radii) {
    return Rebuild({Step(1, "Boss", {{"Depth", H}}, {&rib}),
                    ItemRadii(Step(2, "Fillet", {{"Radius", 0.003}, {"FilletType", 1}}, {}, {EdgeRef(kRibTop, kRibFront)}), radii)});
  };
  // What the fillet took from each end face of the rib.
  auto endLosses = [&](IBody2* body) {
    std::vector<double> losses;
    for (const auto& face : Faces(body)) {
      const std::uint64_t tag = platform::GetFaceTag(face.Get());
      double area = 0;
      face->GetArea(&area);
      if (tag == leftEnd || tag == kRibRight) losses.push_back(W * H - area);
    }
    return losses;
  };
  struct Case {
    const char* radii;
    double r0, r1;  // the radii at the edge's two ends
  } cases[] = {{"0.002 0.004", 0.002, 0.004}, {"0.004 0.002", 0.004, 0.002}, {"0.002", 0.002, 0.003}, {"", 0.003, 0.003}};
  double previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radii);
    RebuildOutcome out = made(c.radii);
    ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
    const double removed = box - Measured(out.body.Get()).volume;
    EXPECT_NEAR(removed, sections(c.r0, c.r1), 0.01 * removed);
    EXPECT_GT(removed, k * L * std::min(c.r0, c.r1) * std::min(c.r0, c.r1) * (c.r0 == c.r1 ? 0.999 : 1.0));
    EXPECT_LT(removed, k * L * std::max(c.r0, c.r1) * std::max(c.r0, c.r1) * (c.r0 == c.r1 ? 1.001 : 1.0));
    // The end faces lose the square section of the radius at their end, one r0 and one r1.
    std::vector<double> losses = endLosses(out.body.Get());
    ASSERT_EQ(losses.size(), 2u);
    std::sort(losses.begin(), losses.end());
    EXPECT_NEAR(losses[0], k * std::min(c.r0, c.r1) * std::min(c.r0, c.r1), 1e-3 * losses[0]);
    EXPECT_NEAR(losses[1], k * std::max(c.r0, c.r1) * std::max(c.r0, c.r1), 1e-3 * losses[1]);
    EXPECT_EQ(out.faceTags[1], (std::vector<std::uint64_t>{FeatureFaceTag(2, platform::kTagReference)}));
    // Swapped ends take as much.
    if (std::string(c.radii) == "0.004 0.002") {
      EXPECT_NEAR(removed, previous, 1e-6 * removed);
    }
    previous = removed;
  }
  // Equal ends are the constant fillet of that radius; a radius that is not positive fails.
  RebuildOutcome constant = Rebuild({Step(1, "Boss", {{"Depth", H}}, {&rib}), Step(2, "Fillet", {{"Radius", 0.003}}, {}, {EdgeRef(kRibTop, kRibFront)})});
  EXPECT_NEAR(Measured(made("0.003 0.003").body.Get()).volume, Measured(constant.body.Get()).volume, 1e-6 * sections(0.003, 0.003));
  RebuildOutcome refused = made("0.002 -0.001");
  EXPECT_EQ(refused.errors, (std::vector<long>{0, kRebuildFailed}));
  EXPECT_NEAR(Measured(refused.body.Get()).volume, box, 1e-12);
}

}  // namespace fillet_kinds
}  // namespace halvory::test
