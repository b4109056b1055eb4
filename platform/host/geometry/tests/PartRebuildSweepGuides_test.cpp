// Sweeps twisted along their path, held at a constant normal or sized by a guide curve, and thin
// lofts: volumes against their closed forms, the twist and the guide seen at the far end.
#include <algorithm>
#include <cmath>
#include <set>

#include <gp_Vec.hxx>
#include <gtest/gtest.h>

#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace sweep_guides_test {

constexpr double kSide = 0.01, kRun = 0.06;

// A square of side `side` centred on the origin in the plane z = 0.
SketchData Square(double side, double z = 0) {
  const double h = side / 2;
  return Rectangle(-h, -h, h, h, z);
}

// A line up the z axis from the origin, `run` long.
SketchData Up(double run) {
  SketchData s;
  s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  AddLine(s, 1, 0, 0, 0, run);
  return s;
}

// The body's vertices at height z, as angles about the z axis and distances from it.
std::vector<std::pair<double, double>> CornersAt(IBody2* body, double z) {
  std::vector<std::pair<double, double>> out;
  for (auto& v : Vertices(body)) {
    double p[3] = {};
    v->IGetPoint(p);
    if (std::abs(p[2] - z) < 1e-7) out.emplace_back(std::atan2(p[1], p[0]), std::hypot(p[0], p[1]));
  }
  return out;
}

// Whether a corner sits at this angle (modulo a quarter turn: the square's symmetry).
bool HasCornerAt(const std::vector<std::pair<double, double>>& corners, double angle) {
  for (auto [a, r] : corners) {
    double d = std::fmod(a - angle, kPi / 2);
    if (d < 0) d += kPi / 2;
    if (std::min(d, kPi / 2 - d) < 1e-5) return true;
  }
  return false;
}

RebuildOutcome Checked(const std::vector<RebuildStep>& steps) {
  RebuildOutcome out = Rebuild(steps);
  for (long e : out.errors) EXPECT_EQ(e, platform::kRebuildOk);
  if (out.body) {
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
  }
  return out;
}

// A square twisted along a straight path keeps every section square and of the same area: the
// volume is the area times the path's length, and the far end's corners are turned by the angle
// (type 8: radians, type 9: turns).
TEST(PartRebuildSweepGuides, TwistedSweepsKeepTheirVolumeAndTurnTheFarEnd) {
  const SketchData square = Square(kSide), path = Up(kRun);
  struct Case {
    const char* name;
    RebuildStep step;
    double area, turn;
  };
  const std::vector<Case> cases = {
      {"one radian", Step(1, "Sweep", {{"TwistType", 8}, {"TwistAngle", 1.0}}, {&square, &path}), kSide * kSide, 1.0},
      {"a fifth of a turn", Step(1, "Sweep", {{"TwistType", 9}, {"TwistAngle", 0.2}}, {&square, &path}), kSide * kSide, 0.4 * kPi},
      {"an eighth turn back", Step(1, "Sweep", {{"TwistType", 9}, {"TwistAngle", -0.125}}, {&square, &path}), kSide * kSide, -kPi / 4},
      // The wall inside the square, 1 mm: 10^2 - 8^2 mm^2.
      {"thin, half a radian",
       Step(1, "Sweep", {{"TwistType", 8}, {"TwistAngle", 0.5}, {"Thin", 1}, {"ThinType", 1}, {"Thickness", 0.001}}, {&square, &path}),
       kSide * kSide - 0.008 * 0.008, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Checked({c.step});
    ASSERT_TRUE(out.body);
    // The twisted sides are approximated to 1e-8 m.
    EXPECT_NEAR(Volume(out.body.Get()), c.area * kRun, 1e-6 * c.area * kRun);
    // The start keeps the sketch's corners (at 45 degrees), the end has them turned.
    EXPECT_TRUE(HasCornerAt(CornersAt(out.body.Get(), 0), kPi / 4));
    auto end = CornersAt(out.body.Get(), kRun);
    EXPECT_TRUE(HasCornerAt(end, kPi / 4 + c.turn));
    EXPECT_FALSE(HasCornerAt(end, kPi / 4));
    // Sides keep their segments' tags, the caps theirs.
    std::set<std::uint64_t> tags;
    for (auto& f : Faces(out.body.Get())) tags.insert(platform::GetFaceTag(f.Get()));
    EXPECT_TRUE(tags.count(FeatureFaceTag(1, platform::kTagStartCap)));
    EXPECT_TRUE(tags.count(FeatureFaceTag(1, platform::kTagEndCap)));
    if (c.step.type == "Sweep") {
      for (std::uint32_t seg = 1; seg <= 4; ++seg) EXPECT_TRUE(tags.count(FeatureFaceTag(1, platform::kTagSegment + seg)));
    }
  }
}

// A circle swept up a quarter arc: following the path it is a quarter torus (area x arc length);
// kept at a constant normal (twist type 1) it only slides, and the volume is the area times the
// rise along its normal (the arc's radius).
TEST(PartRebuildSweepGuides, ArcSweepsSlideAtAConstantNormalOrFollowADirection) {
  const double r = 0.005, bend = 0.05;
  const SketchData circle = Circle(0, 0, r);
  SketchData arc;  // in the x-z plane: from the origin up z, turning towards -x
  arc.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  arc.segments.push_back({1, platform::kSegmentArc, {-bend, 0, 0, 0, -bend, bend}, false, ""});
  const double area = kPi * r * r;
  RebuildOutcome follow = Checked({Step(1, "Sweep", {}, {&circle, &arc})});
  ASSERT_TRUE(follow.body);
  EXPECT_NEAR(Volume(follow.body.Get()), area * kPi * bend / 2, 1e-6 * area * bend);
  RebuildOutcome constant = Checked({Step(1, "Sweep", {{"TwistType", 1}}, {&circle, &arc})});
  ASSERT_TRUE(constant.body);
  EXPECT_NEAR(Volume(constant.body.Get()), area * bend, 1e-6 * area * bend);
  // Aligned to a direction square to the arc's plane (path alignment 2): a 4 mm square stays
  // square to the arc, area x arc length; without the direction the sweep names nothing to follow.
  const SketchData square = Square(0.004);
  RebuildStep aligned = Step(1, "Sweep", {{"PathAlignment", 2}}, {&square, &arc});
  aligned.geometry = {{"AlignmentDirection", {0, 0, 0, 0, 1, 0}}};
  RebuildOutcome along = Checked({aligned});
  ASSERT_TRUE(along.body);
  EXPECT_NEAR(Volume(along.body.Get()), 16e-6 * kPi * bend / 2, 1e-6 * 16e-6 * bend);
  aligned.geometry.clear();
  EXPECT_EQ(Rebuild({aligned}).errors[0], platform::kRebuildReferenceMissing);
}

// A circle of 10 mm radius up a 60 mm line with a guide from its edge out to 20 mm: the sections
// grow to stay on the guide, a frustum of a cone; turned towards the guide (twist type 2) the same.
// The guide must start on the profile; a sweep that should follow a guide it lacks fails.
TEST(PartRebuildSweepGuides, AGuideSizesTheProfileToReachIt) {
  const double r0 = 0.01, r1 = 0.02;
  const SketchData circle = Circle(0, 0, r0), path = Up(kRun);
  SketchData guide;  // x-z plane, from (r0, 0) to (r1, run)
  guide.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  AddLine(guide, 1, r0, 0, r1, kRun);
  SketchData astray = guide;
  astray.segments[0].points = {r0 + 0.002, 0, r1, kRun};
  const double frustum = kPi * kRun * (r0 * r0 + r0 * r1 + r1 * r1) / 3;
  for (double twist : {0.0, 2.0}) {
    SCOPED_TRACE(twist);
    RebuildStep s = Step(1, "Sweep", {{"TwistType", twist}}, {&circle, &path});
    s.guides = {&guide};
    RebuildOutcome out = Checked({s});
    ASSERT_TRUE(out.body);
    EXPECT_NEAR(Volume(out.body.Get()), frustum, 1e-7 * frustum);
    // The far end's circle reaches the guide's end.
    double box[6] = {};
    out.body->IGetBodyBox(box);
    EXPECT_NEAR(box[3], r1, 1e-6);
    EXPECT_NEAR(box[0], -r1, 1e-6);
  }
  RebuildStep off = Step(1, "Sweep", {}, {&circle, &path});
  off.guides = {&astray};
  EXPECT_EQ(Rebuild({off}).errors[0], platform::kRebuildFailed);
  EXPECT_EQ(Rebuild({Step(1, "Sweep", {{"TwistType", 3}}, {&circle, &path})}).errors[0], platform::kRebuildProfile);
  // A thin profile has two loops: one guide cannot size both.
  RebuildStep thin = Step(1, "Sweep", {{"Thin", 1}, {"ThinType", 1}, {"Thickness", 0.001}}, {&circle, &path});
  thin.guides = {&guide};
  EXPECT_EQ(Rebuild({thin}).errors[0], platform::kRebuildUnsupported);
}

// Thin lofts: the loft of the walls' outer loops less that of their inner ones. A 20 mm square
// at z = 0 to a 10 mm one at 30 mm, the wall inside each: a frustum of the squares less the
// frustum of the squares 2t smaller. A thin cut loft removes the same tube from a block.
TEST(PartRebuildSweepGuides, ThinLoftsAreTheOuterLoftLessTheInner) {
  const double h = 0.03;
  const SketchData big = Square(0.02, 0), small = Square(0.01, h);
  auto frustum = [&](double a, double b) { return h / 3 * (a * a + b * b + a * b); };
  struct Case {
    const char* name;
    double thin1, thin2;
    long type;
    double volume;
  };
  const std::vector<Case> cases = {
      {"inside 1 mm", 0.001, 0, 1, frustum(0.02, 0.01) - frustum(0.018, 0.008)},
      {"inside 2 mm", 0.002, 0, 1, frustum(0.02, 0.01) - frustum(0.016, 0.006)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Checked({Step(1, "Blend", {{"Thin", 1}, {"ThinType", double(c.type)}, {"Thickness", c.thin1}, {"Thickness2", c.thin2}},
                                       {&big, &small})});
    ASSERT_TRUE(out.body);
    EXPECT_NEAR(Volume(out.body.Get()), c.volume, 1e-6 * c.volume);
  }
  // The tube's wall taken out of a block 40 x 40 x 40 mm around it.
  const SketchData base = Rectangle(-0.02, -0.02, 0.02, 0.02, -0.005);
  RebuildOutcome cut = Checked({Step(1, "Boss", {{"Depth", 0.04}}, {&base}),
                                Step(2, "BlendCut", {{"Thin", 1}, {"ThinType", 1}, {"Thickness", 0.001}}, {&big, &small})});
  ASSERT_TRUE(cut.body);
  EXPECT_NEAR(Volume(cut.body.Get()), 0.04 * 0.04 * 0.04 - cases[0].volume, 1e-6 * cases[0].volume);
}

// Lofts along a spine. Two 4 mm circles, the first at the origin facing up, the last 50 mm up and
// 50 mm along x facing along x: constrained normal to both profiles, the loft runs along the
// cubic leaving and reaching each circle square to it, its tangents the tangent length times the
// chord; the section stays a 4 mm circle, so the volume is its area times the cubic's length.
// Square sections one above the other keep the frustum; a centre line (a quarter arc) carries the
// circle round it.
TEST(PartRebuildSweepGuides, LoftsRunSquareToConstrainedEndsAndAlongTheirCentreLine) {
  const double r = 0.004, d = 0.05, area = kPi * r * r;
  const SketchData first = Circle(0, 0, r);
  SketchData last;  // x axis -z, y axis y, normal x
  last.placement = {0, 0, -1, 0, 1, 0, 1, 0, 0, d, 0, d, 1};
  last.segments = {{1, platform::kSegmentArc, {0, 0, r, 0, r, 0}, false, ""}};
  auto cubicLength = [&](double w) {
    const double c = d * std::sqrt(2.0);
    const gp_Vec p0(0, 0, 0), p1(d, 0, d), m0 = gp_Vec(0, 0, 1) * (w * c), m1 = gp_Vec(1, 0, 0) * (w * c);
    auto speed = [&](double t) {
      return (p0 * (6 * t * t - 6 * t) + m0 * (3 * t * t - 4 * t + 1) + p1 * (-6 * t * t + 6 * t) + m1 * (3 * t * t - 2 * t)).Magnitude();
    };
    const int n = 20000;
    double sum = speed(0) + speed(1);
    for (int i = 1; i < n; ++i) sum += speed(double(i) / n) * (i % 2 ? 4 : 2);
    return sum / (3.0 * n);
  };
  for (double w : {1.0, 1.5}) {
    SCOPED_TRACE(w);
    RebuildOutcome out = Checked({Step(1, "Blend",
                                       {{"StartConstraint", 2}, {"EndConstraint", 2}, {"StartTangentLength", w}, {"EndTangentLength", w}},
                                       {&first, &last})});
    ASSERT_TRUE(out.body);
    EXPECT_NEAR(Volume(out.body.Get()), area * cubicLength(w), 1e-6 * area * d);
  }
  // Without the constraints the sections are joined straight: a different body.
  RebuildOutcome plain = Checked({Step(1, "Blend", {}, {&first, &last})});
  ASSERT_TRUE(plain.body);
  EXPECT_GT(std::abs(Volume(plain.body.Get()) - area * cubicLength(1.0)), 1e-3 * area * d);

  const double h = 0.03;
  const SketchData big = Square(0.02, 0), small = Square(0.01, h);
  RebuildOutcome straight = Checked({Step(1, "Blend", {{"StartConstraint", 2}, {"EndConstraint", 2}}, {&big, &small})});
  ASSERT_TRUE(straight.body);
  EXPECT_NEAR(Volume(straight.body.Get()), h / 3 * (4e-4 + 1e-4 + 2e-4), 1e-7 * h * 4e-4);

  // The centre line: a quarter arc of 50 mm from the origin up, turning towards -x.
  SketchData arc;
  arc.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  arc.segments.push_back({1, platform::kSegmentArc, {-d, 0, 0, 0, -d, d}, false, ""});
  SketchData end;  // x axis z, y axis y, normal -x
  end.placement = {0, 0, 1, 0, 1, 0, -1, 0, 0, -d, 0, d, 1};
  end.segments = last.segments;
  RebuildStep centred = Step(1, "Blend", {}, {&first, &end});
  centred.centreLine = &arc;
  RebuildOutcome round = Checked({centred});
  ASSERT_TRUE(round.body);
  EXPECT_NEAR(Volume(round.body.Get()), area * kPi * d / 2, 1e-6 * area * d);
}

// A loft from a 10 mm circle to a 15 mm one 40 mm above, with a guide arc bulging 5 mm out
// between them: each section reaches the guide, so the volume is the integral of pi r(z)^2 over
// the arc's r(z). Sections of different shapes keep the guide without following it; a guide that
// misses the last section fails the loft.
TEST(PartRebuildSweepGuides, LoftsOfOneShapeSwellToTheirGuide) {
  const double r0 = 0.01, r1 = 0.015, h = 0.04, bulge = 0.005;
  const SketchData foot = Circle(0, 0, r0), head = Circle(0, 0, r1, h);
  // The arc through (r0, 0), (mid + bulge, h / 2), (r1, h) in the x-z plane.
  const double ax = r0, az = 0, bx = (r0 + r1) / 2 + bulge, bz = h / 2, cx = r1, cz = h;
  const double d = 2 * (ax * (bz - cz) + bx * (cz - az) + cx * (az - bz));
  const double ux = ((ax * ax + az * az) * (bz - cz) + (bx * bx + bz * bz) * (cz - az) + (cx * cx + cz * cz) * (az - bz)) / d;
  const double uz = ((ax * ax + az * az) * (cx - bx) + (bx * bx + bz * bz) * (ax - cx) + (cx * cx + cz * cz) * (bx - ax)) / d;
  const double radius = std::hypot(ax - ux, az - uz);
  SketchData guide;
  guide.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  guide.segments.push_back({1, platform::kSegmentArc, {ux, uz, ax, az, cx, cz}, false, ""});
  auto reach = [&](double z) { return ux + std::sqrt(radius * radius - (z - uz) * (z - uz)); };
  const int n = 20000;
  double swell = 0;
  for (int i = 0; i <= n; ++i) {
    const double z = h * i / n, w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    swell += w * kPi * reach(z) * reach(z);
  }
  swell *= h / (3.0 * n);
  RebuildStep loft = Step(1, "Blend", {}, {&foot, &head});
  loft.guides = {&guide};
  RebuildOutcome out = Checked({loft});
  ASSERT_TRUE(out.body);
  EXPECT_NEAR(Volume(out.body.Get()), swell, 1e-6 * swell);
  // Well beyond the straight frustum.
  EXPECT_GT(swell, 1.1 * kPi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3);

  const SketchData square = Rectangle(-r0, -r0, r0, r0, h);
  RebuildStep other = Step(1, "Blend", {}, {&foot, &square});
  other.guides = {&guide};
  RebuildOutcome kept = Rebuild({other});
  EXPECT_EQ(kept.errors[0], platform::kRebuildOk);
  ASSERT_TRUE(kept.body);
  const SketchData wide = Circle(0, 0, 0.02, h);
  RebuildStep missing = Step(1, "Blend", {}, {&foot, &wide});
  missing.guides = {&guide};
  EXPECT_EQ(Rebuild({missing}).errors[0], platform::kRebuildFailed);
}

}  // namespace sweep_guides_test
}  // namespace halvory::test
