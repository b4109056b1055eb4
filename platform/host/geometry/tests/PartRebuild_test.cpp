// The parametric modeller: bodies regenerated from sketches and definitions, measured against
// the volumes and areas the parameters give; references that find their edges and faces again
// after a rebuild; failed and suppressed features.
#include <array>
#include <cmath>
#include <functional>
#include <set>

#include <tuple>

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>

#include "platform/host/IVertex.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/PartRebuildSteps.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace {

using platform::EntityReference;
using platform::FeatureFaceTag;
using platform::RebuildOutcome;
using platform::RebuildStep;
using platform::SketchData;
using platform::SketchSegmentData;
using test::Plane;  // beside the surface helper of the same name in this unity batch

constexpr double a = 0.04, b = 0.02, h = 0.01;  // the block every case starts from
const SketchData kBlock = Rectangle(0, 0, a, b);
RebuildStep Block(double depth = h) { return Step(1, "Boss", {{"Depth", depth}}, {&kBlock}); }
// The block's top face and its side along y = 0 (segment 1): their edge runs along x.
const std::uint64_t kTop = FeatureFaceTag(1, platform::kTagEndCap);
const std::uint64_t kFront = FeatureFaceTag(1, platform::kTagSegment + 1);
const std::uint64_t kRight = FeatureFaceTag(1, platform::kTagSegment + 2);

TEST(PartRebuild, EachKindGivesTheVolumeAndAreaOfItsParameters) {
  const double r = 0.003, pi = kPi;
  const SketchData circle = Circle(0, 0, 0.005);
  SketchData annulus = Plane();  // section x in [0.01, 0.02], y in [0, 0.03], about the y axis
  AddLine(annulus, 1, 0.01, 0, 0.02, 0);
  AddLine(annulus, 2, 0.02, 0, 0.02, 0.03);
  AddLine(annulus, 3, 0.02, 0.03, 0.01, 0.03);
  AddLine(annulus, 4, 0.01, 0.03, 0.01, 0);
  AddLine(annulus, 9, 0, 0, 0, 1, true);
  const SketchData slot = Rectangle(0.01, -0.01, 0.02, 0.03, h);
  const SketchData holes = Points({{0.01, 0.01}, {0.03, 0.01}}, h);
  const SketchData square1 = Rectangle(0, 0, 0.02, 0.02, 0), square2 = Rectangle(0.005, 0.005, 0.015, 0.015, 0.03);
  SketchData path;  // a line up the z axis in the x-z plane
  path.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  AddLine(path, 1, 0, 0, 0, 0.05);
  const double box = a * b * h;
  const SketchData pocket = Rectangle(0.015, 0.005, 0.025, 0.015, h);
  const double csR = 0.005, csAngle = pi / 2, csDepth = csR - r;  // 90 degrees: depth = R - r
  struct Case {
    const char* name;
    std::vector<RebuildStep> steps;
    double volume;
    double area;  // < 0: not checked
  };
  const std::vector<Case> cases = {
      {"block", {Block()}, box, 2 * (a * b + a * h + b * h)},
      {"mid plane", {Step(1, "Boss", {{"Depth", h}, {"EndCondition", 6}}, {&kBlock})}, box, 2 * (a * b + a * h + b * h)},
      {"two directions", {Step(1, "Boss", {{"Depth", h}, {"BothDirections", 1}, {"Depth2", h / 2}}, {&kBlock})}, 1.5 * box, -1},
      {"cylinder", {Step(1, "Extrusion", {{"Depth", h}}, {&circle})}, pi * 25e-6 * h, 2 * pi * 25e-6 + 2 * pi * 0.005 * h},
      // Drafted 5 degrees: each side moves in by z tan(5 deg) at height z (outward: out).
      {"drafted boss", {Step(1, "Boss", {{"Depth", h}, {"Draft", 1}, {"DraftAngle", 5 * pi / 180}}, {&kBlock})},
       h * a * b - (a + b) * std::tan(5 * pi / 180) * h * h + 4.0 / 3 * std::pow(std::tan(5 * pi / 180), 2) * h * h * h, -1},
      {"drafted outward", {Step(1, "Boss", {{"Depth", h}, {"Draft", 1}, {"DraftAngle", 5 * pi / 180}, {"DraftOutward", 1}}, {&kBlock})},
       h * a * b + (a + b) * std::tan(5 * pi / 180) * h * h + 4.0 / 3 * std::pow(std::tan(5 * pi / 180), 2) * h * h * h, -1},
      // Domes of 2 mm on the cylinder's top (r = 5 mm): a spherical cap, half an ellipsoid, a
      // dent.
      {"dome", {Step(1, "Extrusion", {{"Depth", h}}, {&circle}), Step(2, "Dome", {{"Height", 0.002}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagEndCap))})},
       pi * 25e-6 * h + pi * 0.002 * (3 * 25e-6 + 4e-6) / 6, -1},
      {"elliptical dome", {Step(1, "Extrusion", {{"Depth", h}}, {&circle}), Step(2, "Dome", {{"Height", 0.002}, {"Elliptical", 1}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagEndCap))})},
       pi * 25e-6 * h + 2.0 / 3 * pi * 25e-6 * 0.002, -1},
      {"dent", {Step(1, "Extrusion", {{"Depth", h}}, {&circle}), Step(2, "Dome", {{"Height", 0.002}, {"ReverseDirection", 1}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagEndCap))})},
       pi * 25e-6 * h - pi * 0.002 * (3 * 25e-6 + 4e-6) / 6, -1},
      // Thin walls of 1 mm about the block's outline: outside it, inside it, centred, 1 mm out
      // and 2 mm in.
      {"thin outside", {Step(1, "BossThin", {{"Depth", h}, {"Thickness", 0.001}}, {&kBlock})}, ((a + 0.002) * (b + 0.002) - a * b) * h, -1},
      {"thin inside", {Step(1, "BossThin", {{"Depth", h}, {"Thickness", 0.001}, {"ThinType", 1}}, {&kBlock})}, (a * b - (a - 0.002) * (b - 0.002)) * h, -1},
      {"thin centred", {Step(1, "BossThin", {{"Depth", h}, {"Thickness", 0.001}, {"ThinType", 2}}, {&kBlock})}, ((a + 0.001) * (b + 0.001) - (a - 0.001) * (b - 0.001)) * h, -1},
      {"thin both", {Step(1, "BossThin", {{"Depth", h}, {"Thickness", 0.001}, {"Thickness2", 0.002}, {"ThinType", 3}}, {&kBlock})},
       ((a + 0.002) * (b + 0.002) - (a - 0.004) * (b - 0.004)) * h, -1},
      // A tube: the wall centred on a circle of 5 mm.
      {"thin circle", {Step(1, "BossThin", {{"Depth", h}, {"Thickness", 0.001}, {"ThinType", 2}}, {&circle})}, pi * (0.0055 * 0.0055 - 0.0045 * 0.0045) * h, -1},
      // A cylinder drafted 5 degrees inward: a cone frustum from r = 5 mm.
      {"drafted cylinder", {Step(1, "Boss", {{"Depth", h}, {"Draft", 1}, {"DraftAngle", 5 * pi / 180}}, {&circle})},
       pi * h / 3 * (25e-6 + 0.005 * (0.005 - h * std::tan(5 * pi / 180)) + std::pow(0.005 - h * std::tan(5 * pi / 180), 2)), -1},
      // A groove 1 mm wide, 2 mm deep inside the pocket's outline.
      {"thin cut", {Block(), Step(2, "CutThin", {{"Depth", 0.002}, {"ReverseDirection", 1}, {"Thickness", 0.001}, {"ThinType", 1}}, {&pocket})},
       box - (1e-4 - 0.008 * 0.008) * 0.002, -1},
      // A drafted pocket 4 mm deep in the block's top, 10 x 10 mm at the top.
      {"drafted cut", {Block(), Step(2, "Cut", {{"Depth", 0.004}, {"ReverseDirection", 1}, {"Draft", 1}, {"DraftAngle", 0.1}}, {&pocket})},
       box - (0.004 * 1e-4 - 0.02 * std::tan(0.1) * 16e-6 + 4.0 / 3 * std::pow(std::tan(0.1), 2) * 64e-9), -1},
      {"revolve", {Step(1, "Revolution", {{"Angle", 2 * pi}}, {&annulus})}, pi * (4e-4 - 1e-4) * 0.03, -1},
      {"half revolve", {Step(1, "Revolution", {{"Angle", pi}, {"RevolveType", 1}}, {&annulus})}, pi * (4e-4 - 1e-4) * 0.03 / 2, -1},
      {"cut through", {Block(), Step(2, "Cut", {{"EndCondition", 1}, {"ReverseDirection", 1}}, {&slot})}, box - 0.01 * b * h, -1},
      {"blind holes", {Block(), Step(2, "SketchHole", {{"Diameter", 2 * r}, {"Depth", 0.004}}, {&holes})}, box - 2 * pi * r * r * 0.004, -1},
      {"through holes", {Block(), Step(2, "HoleWzd", {{"Diameter", 2 * r}, {"EndCondition", 1}}, {&holes})}, box - 2 * pi * r * r * h, -1},
      {"counterbore",
       {Block(), Step(2, "HoleWzd", {{"HoleType", 2}, {"Diameter", 2 * r}, {"Depth", 0.008}, {"CounterboreDiameter", 0.008}, {"CounterboreDepth", 0.002}}, {&holes})},
       box - 2 * pi * (r * r * 0.006 + 16e-6 * 0.002), -1},
      {"countersink",
       {Block(), Step(2, "HoleWzd", {{"HoleType", 3}, {"Diameter", 2 * r}, {"Depth", 0.008}, {"CountersinkDiameter", 2 * csR}, {"CountersinkAngle", csAngle}}, {&holes})},
       box - 2 * (pi * r * r * (0.008 - csDepth) + pi * csDepth / 3 * (csR * csR + csR * r + r * r)), -1},
      {"fillet", {Block(), Step(2, "Fillet", {{"Radius", r}}, {}, {EdgeRef(kTop, kFront)})}, box - (1 - pi / 4) * r * r * a, -1},
      {"chamfer", {Block(), Step(2, "Chamfer", {{"ChamferType", 2}, {"Distance", r}, {"Distance2", r}}, {}, {EdgeRef(kTop, kFront)})}, box - r * r / 2 * a, -1},
      {"angle chamfer", {Block(), Step(2, "Chamfer", {{"ChamferType", 1}, {"Distance", r}, {"Angle", pi / 4}}, {}, {EdgeRef(kTop, kFront)})}, box - r * r / 2 * a, -1},
      // Two distances: 3 mm on the top, 1 mm down the front; one distance (type 18) is both.
      {"unequal chamfer", {Block(), Step(2, "Chamfer", {{"ChamferType", 2}, {"Distance", r}, {"Distance2", 0.001}}, {}, {EdgeRef(kTop, kFront)})}, box - r * 0.001 / 2 * a, -1},
      {"equal-distance chamfer", {Block(), Step(2, "Chamfer", {{"ChamferType", 2}, {"Distance", r}, {"Distance2", 0.001}, {"EqualDistance", 1}}, {}, {EdgeRef(kTop, kFront)})}, box - r * r / 2 * a, -1},
      {"one-distance chamfer", {Block(), Step(2, "Chamfer", {{"ChamferType", 18}, {"Distance", r}}, {}, {EdgeRef(kTop, kFront)})}, box - r * r / 2 * a, -1},
      // Each edge its own radius: 3 mm on the top's front edge, 1 mm on its back edge.
      {"fillet of two radii",
       {Block(), ItemRadii(Step(2, "Fillet", {{"Radius", 0.002}, {"MultipleRadius", 1}}, {},
                               {EdgeRef(kTop, kFront), EdgeRef(kTop, FeatureFaceTag(1, platform::kTagSegment + 3))}), "0.003 0.001")},
       box - (1 - pi / 4) * (r * r + 1e-6) * a, -1},
      // A tapped hole is drilled at its minor diameter.
      {"tapped holes", {Block(), Step(2, "HoleWzd", {{"HoleType", 1}, {"Diameter", 0.008}, {"MinorDiameter", 2 * r}, {"EndCondition", 1}}, {&holes})}, box - 2 * pi * r * r * h, -1},
      {"shell", {Block(), Step(2, "Shell", {{"Thickness", 0.001}}, {}, {FaceRef(kTop)})}, box - (a - 0.002) * (b - 0.002) * (h - 0.001), -1},
      {"sweep", {Step(1, "Sweep", {}, {&circle, &path})}, pi * 25e-6 * 0.05, -1},
      // Thin sweeps carry the wall about the circle: centred, then 1 mm outside and 2 mm inside.
      {"thin sweep", {Step(1, "Sweep", {{"Thin", 1}, {"ThinType", 2}, {"Thickness", 0.001}}, {&circle, &path})},
       pi * (0.0055 * 0.0055 - 0.0045 * 0.0045) * 0.05, -1},
      {"two-sided thin sweep", {Step(1, "Sweep", {{"Thin", 1}, {"ThinType", 3}, {"Thickness", 0.001}, {"Thickness2", 0.002}}, {&circle, &path})},
       pi * (0.006 * 0.006 - 0.003 * 0.003) * 0.05, -1},
      {"loft", {Step(1, "Blend", {}, {&square1, &square2})}, 0.03 / 3 * (4e-4 + 1e-4 + 2e-4), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild(c.steps);
    for (long e : out.errors) EXPECT_EQ(e, 0);
    ASSERT_TRUE(out.body);
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
    Measure m = Measured(out.body.Get());
    EXPECT_NEAR(m.volume, c.volume, 1e-6 * c.volume + 1e-12);
    if (c.area > 0) {
      EXPECT_NEAR(m.area, c.area, 1e-6 * c.area);
    }
  }
}

// Shells whose walls differ: the top removed, the front wall (y = 0) 3 mm and the right one
// (x = a) 2 mm against the 1 mm of the others.
TEST(PartRebuild, ShellFacesWithAThicknessOfTheirOwn) {
  const double box = a * b * h;
  auto shell = [](std::vector<platform::EntityReference> refs, const std::string& own) {
    RebuildStep s = Step(2, "Shell", {{"Thickness", 0.001}}, {}, std::move(refs));
    s.texts.emplace_back("FaceThicknesses", own);
    return s;
  };
  struct Case {
    const char* name;
    RebuildStep step;
    double volume;
  };
  const std::vector<Case> cases = {
      {"front 3 mm", shell({FaceRef(kTop), FaceRef(kFront)}, "0.003"), box - (a - 0.002) * (b - 0.004) * (h - 0.001)},
      {"front 3 mm, right 2 mm", shell({FaceRef(kTop), FaceRef(kFront), FaceRef(kRight)}, "0.003 0.002"),
       box - (a - 0.003) * (b - 0.004) * (h - 0.001)},
      {"none of its own", shell({FaceRef(kTop)}, ""), box - (a - 0.002) * (b - 0.002) * (h - 0.001)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Block(), c.step});
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    ASSERT_TRUE(out.body);
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
    EXPECT_NEAR(Measured(out.body.Get()).volume, c.volume, 1e-9 * box);
  }
  // More thicknesses than faces, or a thickness of 0: refused, the block stays.
  for (const auto& [refs, own, error] : std::vector<std::tuple<std::vector<platform::EntityReference>, std::string, long>>{
           {{FaceRef(kTop)}, "0.003 0.002", platform::kRebuildReferenceMissing},
           {{FaceRef(kTop), FaceRef(kFront)}, "0", platform::kRebuildFailed}}) {
    RebuildOutcome out = Rebuild({Block(), shell(refs, own)});
    EXPECT_EQ(out.errors.back(), error) << own;
    ASSERT_TRUE(out.body);
    EXPECT_NEAR(Measured(out.body.Get()).volume, box, 1e-12);
  }
}

TEST(PartRebuild, ParameterChangesMoveTheVolumeByTheirAmount) {
  // A deeper block adds its section times the extra depth; a larger fillet removes the larger
  // corner; both on the same referenced edge.
  auto volume = [](double depth, double radius) {
    return Measured(Rebuild({Block(depth), Step(2, "Fillet", {{"Radius", radius}}, {}, {EdgeRef(kTop, kFront)})}).body.Get()).volume;
  };
  const double pi = kPi;
  EXPECT_NEAR(volume(0.015, 0.002) - volume(0.01, 0.002), a * b * 0.005, 1e-12);
  EXPECT_NEAR(volume(0.01, 0.002) - volume(0.01, 0.004), (1 - pi / 4) * (16e-6 - 4e-6) * a, 1e-12);
}

TEST(PartRebuild, FaceTagsNameWhatMadeTheFacesAndSurviveRebuilds) {
  std::vector<RebuildStep> steps = {Block(), Step(2, "Fillet", {{"Radius", 0.002}}, {}, {EdgeRef(kTop, kRight)})};
  RebuildOutcome one = Rebuild(steps);
  steps[0].numbers = {{"Depth", 0.02}};
  steps[1].numbers = {{"Radius", 0.005}};
  RebuildOutcome two = Rebuild(steps);
  for (RebuildOutcome* out : {&one, &two}) {
    std::vector<std::uint64_t> tags = platform::GetFaceTags(out->body.Get());
    std::multiset<std::uint64_t> set(tags.begin(), tags.end());
    // Six block faces and the fillet's, each once.
    EXPECT_EQ(set.size(), 7u);
    for (std::uint32_t local : {platform::kTagStartCap, platform::kTagEndCap, platform::kTagSegment + 1,
                                platform::kTagSegment + 2, platform::kTagSegment + 3, platform::kTagSegment + 4})
      EXPECT_EQ(set.count(FeatureFaceTag(1, local)), 1u) << local;
    EXPECT_EQ(set.count(FeatureFaceTag(2, platform::kTagReference)), 1u);
    EXPECT_EQ(out->faceTags[1], std::vector<std::uint64_t>{FeatureFaceTag(2, platform::kTagReference)});
  }
  // The fillet is on the edge along y at x = a, z = top in both: its face lies there.
  for (auto [out, top, radius] : {std::tuple{&one, 0.01, 0.002}, std::tuple{&two, 0.02, 0.005}}) {
    std::vector<ComPtr<IFace2>> faces;
    platform::FindFacesByTag(out->body.Get(), FeatureFaceTag(2, platform::kTagReference), &faces);
    ASSERT_EQ(faces.size(), 1u);
    double box[6] = {};
    faces[0]->IGetBox(box);
    EXPECT_NEAR(box[3], a, 1e-9);
    EXPECT_NEAR(box[0], a - radius, 1e-6);
    EXPECT_NEAR(box[5], top, 1e-9);
  }
}

TEST(PartRebuild, ReferencesOfABodysEdgesAndFacesFindThemAgain) {
  RebuildOutcome out = Rebuild({Block()});
  std::vector<ComPtr<IEdge>> edges = Edges(out.body.Get());
  ASSERT_EQ(edges.size(), 12u);
  for (auto& e : edges) {
    EntityReference ref;
    ASSERT_EQ(platform::ReferenceOfEdge(out.body.Get(), e.Get(), &ref), S_OK);
    EXPECT_EQ(ref.faces.size(), 2u);
    // A fillet on the edge so named removes the corner of that edge's length.
    double start[12] = {};
    e->IGetCurveParams(start);
    double len = std::hypot(start[3] - start[0], start[4] - start[1], start[5] - start[2]);
    RebuildOutcome f = Rebuild({Block(), Step(2, "Fillet", {{"Radius", 0.001}}, {}, {ref})});
    ASSERT_EQ(f.errors[1], 0);
    EXPECT_NEAR(a * b * h - Measured(f.body.Get()).volume, (1 - kPi / 4) * 1e-6 * len, 1e-13);
  }
  for (auto& face : Faces(out.body.Get())) {
    EntityReference ref;
    ASSERT_EQ(platform::ReferenceOfFace(out.body.Get(), face.Get(), &ref), S_OK);
    EXPECT_EQ(ref.kind, 2);
  }
  ComPtr<IBody2> other = Rebuild({Block()}).body;
  EntityReference ref;
  EXPECT_EQ(platform::ReferenceOfEdge(other.Get(), edges[0].Get(), &ref), E_INVALIDARG);
}

TEST(PartRebuild, SuppressedAndFailedFeaturesAreLeftOutAndTheRestRebuilds) {
  const SketchData slot = Rectangle(0.01, -0.01, 0.02, 0.03, h);
  std::vector<RebuildStep> steps = {
      Block(),
      Step(2, "Cut", {{"Depth", 0.004}, {"ReverseDirection", 1}}, {&slot}),
      Step(3, "Fillet", {{"Radius", 0.002}}, {}, {EdgeRef(kTop, kRight)}),
  };
  const double fillet = (1 - kPi / 4) * 4e-6 * b;
  RebuildOutcome all = Rebuild(steps);
  EXPECT_NEAR(Measured(all.body.Get()).volume, a * b * h - 0.01 * b * 0.004 - fillet, 1e-12);
  steps[1].suppressed = true;
  RebuildOutcome without = Rebuild(steps);
  EXPECT_EQ(without.errors, (std::vector<long>{0, 0, 0}));
  EXPECT_NEAR(Measured(without.body.Get()).volume, a * b * h - fillet, 1e-12);
  EXPECT_TRUE(without.faceTags[1].empty());

  // A reference to an edge that is not there: error 3, the body as before it, the next feature
  // built on that.
  steps[1].suppressed = false;
  steps.insert(steps.begin() + 2, Step(4, "Fillet", {{"Radius", 0.001}}, {}, {EdgeRef(kTop, FeatureFaceTag(9, 2))}));
  RebuildOutcome broken = Rebuild(steps);
  EXPECT_EQ(broken.errors, (std::vector<long>{0, 0, platform::kRebuildReferenceMissing, 0}));
  EXPECT_NEAR(Measured(broken.body.Get()).volume, a * b * h - 0.01 * b * 0.004 - fillet, 1e-12);
  // A radius the modeller cannot make, an open profile, a cut without a body.
  SketchData open = Plane();
  AddLine(open, 1, 0, 0, 0.01, 0);
  AddLine(open, 2, 0.01, 0, 0.01, 0.01);
  RebuildOutcome bad = Rebuild({Step(7, "Cut", {{"Depth", 0.01}}, {&kBlock}), Step(5, "Boss", {{"Depth", 0.01}}, {&open}),
                                Block(), Step(6, "Fillet", {{"Radius", 0.05}}, {}, {EdgeRef(kTop, kFront)})});
  EXPECT_EQ(bad.errors, (std::vector<long>{platform::kRebuildNoBody, platform::kRebuildProfile, 0, platform::kRebuildFailed}));
  EXPECT_NEAR(Measured(bad.body.Get()).volume, a * b * h, 1e-12);
}

TEST(PartRebuild, SketchSegmentsOfEveryKindMakeProfilesWithHoles) {
  // A rectangle with a round hole and an elliptical hole; an arc-ended slot; a spline loop.
  SketchData s = Rectangle(0, 0, 0.1, 0.05);
  s.segments.push_back({5, platform::kSegmentArc, {0.02, 0.025, 0.03, 0.025, 0.03, 0.025}, false, ""});
  s.segments.push_back({6, platform::kSegmentEllipse, {0.06, 0.025, 0.08, 0.025, 0.06, 0.035}, false, ""});
  s.segments.push_back({7, platform::kSegmentText, {0.0, 0.0}, false, "A"});
  RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", 0.01}}, {&s})});
  ASSERT_EQ(out.errors[0], 0);
  EXPECT_NEAR(Measured(out.body.Get()).volume, (0.005 - kPi * 1e-4 - kPi * 0.02 * 0.01) * 0.01, 1e-12);
  // Each segment made its own side face.
  std::set<std::uint64_t> tags;
  for (auto t : platform::GetFaceTags(out.body.Get())) tags.insert(t);
  for (long seg : {1, 2, 3, 4, 5, 6}) EXPECT_TRUE(tags.count(FeatureFaceTag(1, platform::kTagSegment + std::uint32_t(seg)))) << seg;

  SketchData slotSketch = Plane();
  AddLine(slotSketch, 1, 0, 0, 0.02, 0);
  slotSketch.segments.push_back({2, platform::kSegmentArc, {0.02, 0.005, 0.02, 0, 0.02, 0.01}, false, ""});
  AddLine(slotSketch, 3, 0.02, 0.01, 0, 0.01);
  slotSketch.segments.push_back({4, platform::kSegmentArc, {0, 0.005, 0, 0.01, 0, 0}, false, ""});
  RebuildOutcome slot = Rebuild({Step(1, "Boss", {{"Depth", 0.01}}, {&slotSketch})});
  ASSERT_EQ(slot.errors[0], 0);
  EXPECT_NEAR(Measured(slot.body.Get()).volume, (0.02 * 0.01 + kPi * 25e-6) * 0.01, 1e-12);

  SketchData spline = Plane();
  spline.segments.push_back({1, platform::kSegmentSpline, {0, 0, 0.02, -0.005, 0.03, 0.01, 0.01, 0.02, 0, 0}, false, ""});
  RebuildOutcome blob = Rebuild({Step(1, "Boss", {{"Depth", 0.01}}, {&spline})});
  ASSERT_EQ(blob.errors[0], 0);
  EXPECT_GT(Measured(blob.body.Get()).volume, 0);
}

TEST(PartRebuild, DraftTurnsAFaceAboutTheNeutralPlane) {
  const double angle = 0.05;
  RebuildOutcome out = Rebuild({Block(), Step(2, "Draft", {{"Angle", angle}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagStartCap)), FaceRef(kRight)})});
  ASSERT_EQ(out.errors[1], 0);
  EXPECT_NEAR(std::abs(Measured(out.body.Get()).volume - a * b * h), 0.5 * h * h * std::tan(angle) * b, 1e-10);
  // Every face keeps its tag through the draft: a fillet on the drafted face's edges finds them.
  std::multiset<std::uint64_t> tags;
  for (auto t : platform::GetFaceTags(out.body.Get())) tags.insert(t);
  for (std::uint32_t s = 1; s <= 4; ++s) EXPECT_EQ(tags.count(FeatureFaceTag(1, platform::kTagSegment + s)), 1u) << s;
  RebuildOutcome filleted = Rebuild({Block(), Step(2, "Draft", {{"Angle", angle}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagStartCap)), FaceRef(kRight)}),
                                     Step(3, "Fillet", {{"Radius", 0.002}}, {}, {EdgeRef(kRight, kFront), EdgeRef(kRight, kTop)})});
  EXPECT_EQ(filleted.errors, (std::vector<long>{0, 0, 0}));
  // Reversed, the face turns the other way about the same line: the volume changes by the same
  // amount with the other sign.
  auto change = [&](double reversed) {
    RebuildOutcome o = Rebuild({Block(), Step(2, "Draft", {{"Angle", angle}, {"ReverseDirection", reversed}}, {},
                                              {FaceRef(FeatureFaceTag(1, platform::kTagStartCap)), FaceRef(kRight)})});
    EXPECT_EQ(o.errors[1], 0);
    return Measured(o.body.Get()).volume - a * b * h;
  };
  EXPECT_NEAR(change(0), -change(1), 1e-12);
  EXPECT_GT(std::abs(change(0)), 1e-8);
}

TEST(PartRebuild, DraftedExtrusionsNameTheirSidesByTheirSegments) {
  // Each side of a drafted block carries its segment's tag, so a fillet on its top edge finds it.
  RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", h}, {"Draft", 1}, {"DraftAngle", 0.05}}, {&kBlock}),
                                Step(2, "Fillet", {{"Radius", 0.001}}, {}, {EdgeRef(kTop, kFront)})});
  EXPECT_EQ(out.errors, (std::vector<long>{0, 0}));
  std::multiset<std::uint64_t> tags;
  for (auto t : platform::GetFaceTags(out.body.Get())) tags.insert(t);
  for (std::uint32_t local : {platform::kTagStartCap, platform::kTagEndCap, platform::kTagSegment + 1, platform::kTagSegment + 2,
                              platform::kTagSegment + 3, platform::kTagSegment + 4})
    EXPECT_EQ(tags.count(FeatureFaceTag(1, local)), 1u) << local;
  // A draft on a through-all or two-way extrusion is not made.
  for (auto numbers : {std::vector<std::pair<std::string, double>>{{"Depth", h}, {"Draft", 1}, {"DraftAngle", 0.05}, {"EndCondition", 1}},
                       std::vector<std::pair<std::string, double>>{{"Depth", h}, {"Draft", 1}, {"DraftAngle", 0.05}, {"BothDirections", 1}, {"Depth2", h}}})
    EXPECT_EQ(Rebuild({Step(1, "Boss", numbers, {&kBlock})}).errors[0], platform::kRebuildUnsupported);
}

TEST(PartRebuild, ThroughNextRunsToTheNextFaceOfTheBody) {
  const SketchData below = Rectangle(0.01, 0.005, 0.02, 0.015, -0.02), above = Rectangle(0, 0, a, b, 0.02),
                   top = Rectangle(0.01, 0.005, 0.02, 0.015, 0.03), clear = Rectangle(0.01, 0.005, 0.02, 0.015, h + 0.01);
  // A pillar from 20 mm below the block up to its bottom face.
  RebuildOutcome pillar = Rebuild({Block(), Step(2, "Boss", {{"EndCondition", 2}}, {&below})});
  EXPECT_EQ(pillar.errors, (std::vector<long>{0, 0}));
  EXPECT_NEAR(Measured(pillar.body.Get()).volume, a * b * h + 1e-4 * 0.02, 1e-12);
  // A second block 10 mm above the first; a pocket cut down from its top goes through it only.
  RebuildOutcome pocket = Rebuild({Block(), Step(2, "Boss", {{"Depth", h}}, {&above}),
                                   Step(3, "Cut", {{"EndCondition", 2}, {"ReverseDirection", 1}}, {&top})});
  EXPECT_EQ(pocket.errors, (std::vector<long>{0, 0, 0}));
  EXPECT_NEAR(Measured(pocket.body.Get()).volume, 2 * a * b * h - 1e-4 * h, 1e-12);
  // The pocket's sides keep their segments' tags.
  std::multiset<std::uint64_t> tags;
  for (auto t : platform::GetFaceTags(pocket.body.Get())) tags.insert(t);
  EXPECT_EQ(tags.count(FeatureFaceTag(3, platform::kTagSegment + 1)), 1u);
  // Up to the block's bottom face, and 5 mm short of it (or 5 mm past it into the block).
  const EntityReference bottom = FaceRef(FeatureFaceTag(1, platform::kTagStartCap));
  for (auto [condition, offset, reversed, length] : {std::tuple{4, 0.0, 0, 0.02}, std::tuple{5, 0.005, 0, 0.015}, std::tuple{5, 0.005, 1, 0.02}}) {
    RebuildOutcome up = Rebuild({Block(), Step(2, "Boss", {{"EndCondition", condition}, {"Depth", offset}, {"OffsetFlagA", reversed}}, {&below}, {bottom})});
    EXPECT_EQ(up.errors, (std::vector<long>{0, 0})) << condition;
    EXPECT_NEAR(Measured(up.body.Get()).volume, a * b * h + 1e-4 * length, 1e-12) << condition << " " << reversed;
  }
  EXPECT_EQ(Rebuild({Block(), Step(2, "Boss", {{"EndCondition", 4}}, {&below})}).errors[1], platform::kRebuildReferenceMissing);
  // A boss with nothing ahead has no next face.
  RebuildOutcome none = Rebuild({Block(), Step(2, "Boss", {{"EndCondition", 2}}, {&clear})});
  EXPECT_EQ(none.errors, (std::vector<long>{0, platform::kRebuildFailed}));
}

TEST(PartRebuild, ScalesGrowTheBodyAboutTheirCentreAlongTheirAxes) {
  auto boxOf = [](const RebuildOutcome& out) {
    std::array<double, 6> box{};
    out.body->IGetBodyBox(box.data());
    return box;
  };
  auto scaled = [](std::vector<std::pair<std::string, double>> numbers, std::vector<std::pair<std::string, std::string>> texts = {}) {
    RebuildStep s = Step(2, "Scale", std::move(numbers));
    s.texts = std::move(texts);
    RebuildOutcome out = Rebuild({Block(), s});
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0}));
    return out;
  };
  // Twice about the origin: the block [0,a]x[0,b]x[0,h] becomes [0,2a]x[0,2b]x[0,2h].
  RebuildOutcome twice = scaled({{"ScaleType", 1}, {"Factor", 2}});
  EXPECT_NEAR(Measured(twice.body.Get()).volume, 8 * a * b * h, 1e-12);
  EXPECT_NEAR(boxOf(twice)[3], 2 * a, 1e-9);
  // About the centroid: the centre stays.
  RebuildOutcome centred = scaled({{"ScaleType", 0}, {"Factor", 2}});
  EXPECT_NEAR(boxOf(centred)[0], -a / 2, 1e-9);
  EXPECT_NEAR(boxOf(centred)[5], h * 1.5, 1e-9);
  // Not uniform: 2 along x, 1 along y, 3 along z.
  RebuildOutcome stretched = scaled({{"ScaleType", 1}, {"Uniform", 0}, {"Factor", 2}, {"FactorY", 1}, {"FactorZ", 3}});
  EXPECT_NEAR(Measured(stretched.body.Get()).volume, 6 * a * b * h, 1e-10);
  EXPECT_NEAR(boxOf(stretched)[5], 3 * h, 1e-6);
  // About a coordinate system at (0, 0.01, 0) whose x axis is the model's y: factor 2 along it.
  RebuildOutcome system = scaled({{"ScaleType", 2}, {"Uniform", 0}, {"Factor", 2}, {"FactorY", 1}, {"FactorZ", 1}},
                                 {{"CoordinateSystemOrigin", "0 0.01 0"}, {"CoordinateSystemXAxis", "0 1 0"}, {"CoordinateSystemYAxis", "-1 0 0"}});
  // (The box of a reshaped body carries its faces' tolerance.)
  EXPECT_NEAR(boxOf(system)[1], -0.01, 1e-6);
  EXPECT_NEAR(boxOf(system)[4], 2 * b - 0.01, 1e-6);
  EXPECT_NEAR(boxOf(system)[3], a, 1e-6);
  // Every face keeps its tag.
  std::multiset<std::uint64_t> tags;
  for (auto t : platform::GetFaceTags(stretched.body.Get())) tags.insert(t);
  EXPECT_EQ(tags.count(kTop), 1u);
  EXPECT_EQ(tags.count(kFront), 1u);
  // Without its coordinate system, type 2 is a broken reference.
  EXPECT_EQ(Rebuild({Block(), Step(2, "Scale", {{"ScaleType", 2}, {"Factor", 2}})}).errors[1], platform::kRebuildReferenceMissing);
}

TEST(PartRebuild, OptionsTheModellerDoesNotMakeAreReportedAndLeftOut) {
  const SketchData holes = [] {
    SketchData s = Plane(h);
    s.points = {{1, 0.01, 0.01}};
    return s;
  }();
  const RebuildStep cases[] = {
      Step(2, "Chamfer", {{"ChamferType", 7}, {"Distance", 0.001}}, {}, {EdgeRef(kTop, kFront)}),
      Step(2, "Fillet", {{"Radius", 0.001}, {"FilletType", 5}}, {}, {EdgeRef(kTop, kFront)}),
      Step(2, "Draft", {{"Angle", 0.05}, {"DraftType", 2}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagStartCap)), FaceRef(kRight)}),
      Step(2, "Draft", {{"Angle", 0.05}, {"Propagation", 5}}, {}, {FaceRef(FeatureFaceTag(1, platform::kTagStartCap)), FaceRef(kRight)}),
      Step(2, "HoleWzd", {{"HoleType", 60}, {"Diameter", 0.004}, {"EndCondition", 1}}, {&holes}),
      Step(2, "SketchHole", {{"Diameter", 0.004}, {"Depth", 0.004}, {"EndCondition", 7}}, {&holes}),
      Step(2, "Dome", {{"Height", 0.002}}, {}, {FaceRef(kTop)}),  // a rectangular face
  };
  for (const RebuildStep& step : cases) {
    SCOPED_TRACE(step.type);
    RebuildOutcome out = Rebuild({Block(), step});
    EXPECT_EQ(out.errors, (std::vector<long>{0, platform::kRebuildUnsupported}));
    EXPECT_NEAR(Measured(out.body.Get()).volume, a * b * h, 1e-12);
  }
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

std::array<double, 4> CentroidAndVolume(const RebuildOutcome& out) {
  double v[12] = {};
  EXPECT_EQ(out.body->IGetMassProperties(1.0, v), S_OK);
  return {v[0], v[1], v[2], v[3]};
}

TEST(PartRebuild, VertexChamfersCutTheCornerAndFlippedEdgesSwapTheirFaces) {
  // The block's corner at (a, b, h): its edges along x, y and z take the three distances.
  const EntityReference corner{3, {kTop, kRight, FeatureFaceTag(1, platform::kTagSegment + 3)}, 0};
  struct Case {
    std::vector<std::pair<std::string, double>> numbers;
    double cut;
  };
  const std::vector<Case> cases = {
      {{{"ChamferType", 3}, {"VertexDistance", 0.002}, {"VertexDistance2", 0.004}, {"VertexDistance3", 0.006}}, 0.002 * 0.004 * 0.006 / 6},
      {{{"ChamferType", 3}, {"VertexDistance", 0.002}, {"VertexDistance2", 0.004}, {"VertexDistance3", 0.006}, {"EqualDistance", 1}}, 8e-9 / 6},
      {{{"ChamferType", 19}, {"VertexDistance", 0.003}, {"VertexDistance2", 0.005}}, 27e-9 / 6},
  };
  for (const Case& c : cases) {
    RebuildOutcome out = Rebuild({Block(), Step(2, "Chamfer", c.numbers, {}, {corner})});
    ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
    // (The volume of the rest carries the measure's error on the whole block.)
    EXPECT_NEAR(a * b * h - Measured(out.body.Get()).volume, c.cut, 4e-6 * a * b * h);
    // The new face is the chamfer's.
    std::multiset<std::uint64_t> tags;
    for (auto t : platform::GetFaceTags(out.body.Get())) tags.insert(t);
    EXPECT_EQ(tags.count(FeatureFaceTag(2, platform::kTagReference)), 1u);
  }
  // The vertex of the chamfer is handed out again from its reference; a corner that is not
  // there is a broken reference and the block stays.
  RebuildOutcome block = Rebuild({Block()});
  com::ComPtr<IUnknown> vertex;
  EXPECT_EQ(platform::EntityOfReference(block.body.Get(), corner, vertex.Put()), S_OK);
  com::ComPtr<IVertex> asVertex;
  ASSERT_TRUE(vertex);
  EXPECT_EQ(vertex->QueryInterface(IID_OF(IVertex), reinterpret_cast<void**>(asVertex.Put())), S_OK);
  double at[3] = {};
  asVertex->IGetPoint(at);
  EXPECT_NEAR(at[0], a, 1e-12);
  EXPECT_NEAR(at[1], b, 1e-12);
  EXPECT_NEAR(at[2], h, 1e-12);
  const EntityReference nowhere{3, {kTop, kRight, kFront, FeatureFaceTag(1, platform::kTagSegment + 3)}, 0};
  RebuildOutcome broken = Rebuild({Block(), Step(2, "Chamfer", {{"ChamferType", 19}, {"VertexDistance", 0.002}}, {}, {nowhere})});
  EXPECT_EQ(broken.errors[1], platform::kRebuildReferenceMissing);
  EXPECT_NEAR(Measured(broken.body.Get()).volume, a * b * h, 1e-12);

  // A flipped edge measures its first distance on its other face: 3 mm down the front and 1 mm
  // on the top is the unflipped chamfer of 1 mm and 3 mm.
  auto chamfer = [](double d1, double d2, const std::string& flips) {
    RebuildStep s = Step(2, "Chamfer", {{"ChamferType", 2}, {"Distance", d1}, {"Distance2", d2}}, {}, {EdgeRef(kTop, kFront)});
    s.texts.emplace_back("FlippedEdges", flips);
    RebuildOutcome out = Rebuild({Block(), s});
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0}));
    return CentroidAndVolume(out);
  };
  const auto flipped = chamfer(0.003, 0.001, "1"), swapped = chamfer(0.001, 0.003, "0"), plain = chamfer(0.003, 0.001, "");
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(flipped[size_t(i)], swapped[size_t(i)], 1e-12) << i;
  EXPECT_GT(std::abs(flipped[1] - plain[1]) + std::abs(flipped[2] - plain[2]), 1e-7);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

// Two blocks of one outline stacked: their sides meet along a real edge at z = h, the parting
// line; the upper block's top gives the direction of pull.
const SketchData kUpper = Rectangle(0, 0, a, b, h);
RebuildStep Upper(double depth = h) { return Step(2, "Boss", {{"Depth", depth}}, {&kUpper}); }
const std::uint64_t kUpperTop = FeatureFaceTag(2, platform::kTagEndCap);
const std::uint64_t kUpperRight = FeatureFaceTag(2, platform::kTagSegment + 2);
const std::uint64_t kUpperFront = FeatureFaceTag(2, platform::kTagSegment + 1);

TEST(PartRebuild, PartingLineDraftsTurnTheFacesAtTheirEdges) {
  const double angle = 0.05, t = std::tan(angle);
  auto draft = [](std::vector<std::pair<std::string, double>> numbers, std::vector<EntityReference> edges, const std::string& flips = "") {
    std::vector<EntityReference> refs = {FaceRef(kUpperTop)};
    refs.insert(refs.end(), edges.begin(), edges.end());
    numbers.emplace_back("DraftType", 1);
    RebuildStep s = Step(3, "Draft", std::move(numbers), {}, std::move(refs));
    s.texts.emplace_back("EdgeFlips", flips);
    return s;
  };
  const double stack = 2 * a * b * h;
  // The parting line between the lower and the upper right side: the upper face (named second)
  // turns about it, away from the pull: a wedge of h^2 tan / 2 over the width b.
  RebuildOutcome upper = Rebuild({Block(), Upper(), draft({{"Angle", angle}}, {EdgeRef(kRight, kUpperRight)})});
  ASSERT_EQ(upper.errors, (std::vector<long>{0, 0, 0}));
  const double wedge = 0.5 * h * h * t * b;
  EXPECT_NEAR(std::abs(Measured(upper.body.Get()).volume - stack), wedge, 1e-3 * wedge);
  // Flipped, the lower face turns instead: the same wedge; both sides: two wedges, each away
  // from the parting line the same way, so the changes add up.
  RebuildOutcome lower = Rebuild({Block(), Upper(), draft({{"Angle", angle}}, {EdgeRef(kRight, kUpperRight)}, "1")});
  ASSERT_EQ(lower.errors, (std::vector<long>{0, 0, 0}));
  EXPECT_NEAR(std::abs(Measured(lower.body.Get()).volume - stack), wedge, 1e-3 * wedge);
  RebuildOutcome both = Rebuild({Block(), Upper(), draft({{"Angle", angle}, {"OtherFaces", 1}}, {EdgeRef(kRight, kUpperRight)})});
  ASSERT_EQ(both.errors, (std::vector<long>{0, 0, 0}));
  EXPECT_NEAR(std::abs(Measured(both.body.Get()).volume - stack), 2 * wedge, 2e-3 * wedge);
  // The draft lists the faces it turned as its own; they keep their tags.
  EXPECT_EQ(both.faceTags[2], (std::vector<std::uint64_t>{std::min(kRight, kUpperRight), std::max(kRight, kUpperRight)}));
  // Two parting lines at once; a parting line not square to the pull fails.
  RebuildOutcome two = Rebuild({Block(), Upper(), draft({{"Angle", angle}}, {EdgeRef(kRight, kUpperRight), EdgeRef(kFront, kUpperFront)})});
  ASSERT_EQ(two.errors, (std::vector<long>{0, 0, 0}));
  // (The two turned faces meet at a corner of h^3 tan^2 / 3.)
  EXPECT_NEAR(std::abs(Measured(two.body.Get()).volume - stack), 0.5 * h * h * t * (a + b) + h * h * h * t * t / 3, 1e-3 * wedge);
  RebuildOutcome slanted = Rebuild({Block(), Upper(), draft({{"Angle", angle}}, {EdgeRef(kUpperRight, kUpperFront)})});
  EXPECT_EQ(slanted.errors[2], platform::kRebuildFailed);
  // A step draft: parting lines at two heights on a smaller block on top (the lower block's
  // right side turned about its top edge, the small block's about its own top edge).
  const SketchData inset = Rectangle(0.01, 0.005, 0.03, 0.015, h);
  const std::uint64_t insetTop = FeatureFaceTag(4, platform::kTagEndCap), insetRight = FeatureFaceTag(4, platform::kTagSegment + 2);
  RebuildStep step = Step(3, "Draft", {{"Angle", angle}, {"DraftType", 3}}, {},
                          {FaceRef(insetTop), EdgeRef(kTop, kRight), EdgeRef(insetTop, insetRight)});
  RebuildOutcome stepped = Rebuild({Block(), Step(4, "Boss", {{"Depth", h}}, {&inset}), step});
  ASSERT_EQ(stepped.errors, (std::vector<long>{0, 0, 0}));
  const double steps = 0.5 * h * h * t * (b + 0.01);
  EXPECT_NEAR(std::abs(Measured(stepped.body.Get()).volume - a * b * h - 2e-4 * h), steps, 1e-3 * steps);
}

TEST(PartRebuild, NeutralPlaneDraftsPropagateToFaces) {
  const double angle = 0.05, t = std::tan(angle);
  const EntityReference bottom = FaceRef(FeatureFaceTag(1, platform::kTagStartCap));
  auto change = [&](long propagation, std::vector<EntityReference> refs) {
    refs.insert(refs.begin(), bottom);
    RebuildOutcome out = Rebuild({Block(), Step(2, "Draft", {{"Angle", angle}, {"Propagation", double(propagation)}}, {}, refs)});
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0})) << propagation;
    return out.body ? std::abs(Measured(out.body.Get()).volume - a * b * h) : 0.0;
  };
  // All faces along the neutral plane (2) and those along its outer loop (4): the four sides,
  // each turned about its bottom edge; the block has no inner loop (3: the named face only).
  const double one = 0.5 * h * h * t * b;
  // (Four turned sides meet at four corners of h^3 tan^2 / 3 each.)
  const double all = h * h * t * (a + b) + 4.0 / 3 * h * h * h * t * t;
  EXPECT_NEAR(change(0, {FaceRef(kRight)}), one, 1e-3 * one);
  EXPECT_NEAR(change(2, {FaceRef(kRight)}), all, 1e-3 * all);
  EXPECT_NEAR(change(4, {FaceRef(kRight)}), all, 1e-3 * all);
  EXPECT_NEAR(change(3, {FaceRef(kRight)}), one, 1e-3 * one);
  // Along tangent faces: a rounded vertical edge carries the draft on to the next side.
  RebuildOutcome rounded = Rebuild({Block(), Step(2, "Fillet", {{"Radius", 0.003}}, {}, {EdgeRef(kRight, kFront)}),
                                    Step(3, "Draft", {{"Angle", angle}, {"Propagation", 1}}, {}, {bottom, FaceRef(kRight)})});
  ASSERT_EQ(rounded.errors, (std::vector<long>{0, 0, 0}));
  EXPECT_EQ(rounded.faceTags[2].size(), 3u);  // the right side, the fillet and the front
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

TEST(PartRebuild, ThinRevolvesAndOpenThinProfilesMakeTheirWalls) {
  const double pi = kPi, r = 0.01, height = 0.03;
  // A line 10 mm from the y axis, revolved about it: a tube whose wall lies about the line.
  SketchData line = Plane();
  AddLine(line, 1, r, 0, r, height);
  AddLine(line, 9, 0, 0, 0, 1, true);
  auto volume = [&](std::vector<std::pair<std::string, double>> numbers, const SketchData& sketch) {
    RebuildOutcome out = Rebuild({Step(1, "RevolutionThin", std::move(numbers), {&sketch})});
    EXPECT_EQ(out.errors, (std::vector<long>{0}));
    if (!out.body) return 0.0;
    long valid = 0;
    out.body->Check(&valid);
    EXPECT_EQ(valid, 1);
    return Measured(out.body.Get()).volume;
  };
  auto tube = [&](double inner, double outer) { return pi * (outer * outer - inner * inner) * height; };
  EXPECT_NEAR(volume({{"Angle", 2 * pi}, {"Thickness", 0.002}, {"ThinType", 2}}, line), tube(r - 0.001, r + 0.001), 1e-6 * tube(r - 0.001, r + 0.001));
  // One side and the other: together the centred wall of twice the thickness.
  const double one = volume({{"Angle", 2 * pi}, {"Thickness", 0.001}, {"ThinType", 0}}, line);
  const double other = volume({{"Angle", 2 * pi}, {"Thickness", 0.001}, {"ThinType", 1}}, line);
  EXPECT_NEAR(one + other, tube(r - 0.001, r + 0.001), 1e-6 * tube(r - 0.001, r + 0.001));
  EXPECT_GT(std::abs(one - other), 1e-9);
  // Two sides of 1 and 2 mm against 1.5 and 1.5 mm: the same wall, placed differently.
  const double split = volume({{"Angle", 2 * pi}, {"Thickness", 0.001}, {"Thickness2", 0.002}, {"ThinType", 3}}, line);
  const bool outward = one > other;  // type 0 lies outside the line
  EXPECT_NEAR(split, outward ? tube(r - 0.002, r + 0.001) : tube(r - 0.001, r + 0.002), 1e-6 * split);
  // Half a turn of a closed loop: the wall about the loop, turned through pi.
  SketchData square = Rectangle(0.01, 0, 0.02, 0.01);
  AddLine(square, 9, 0, 0, 0, 1, true);
  EXPECT_NEAR(volume({{"Angle", pi}, {"Thickness", 0.001}, {"ThinType", 1}}, square),
              pi / 2 * ((4e-4 - 1e-4) * 0.01 - (0.019 * 0.019 - 0.011 * 0.011) * 0.008), 1e-9);
  // About a reference axis (the y axis as point and direction) instead of a sketch line.
  SketchData bare = Rectangle(0.01, 0, 0.02, 0.03);
  RebuildStep about = Step(1, "Revolution", {{"Angle", 2 * pi}}, {&bare});
  about.geometry.push_back({"Axis", {0, 0, 0, 0, 1, 0}});
  RebuildOutcome referenced = Rebuild({about});
  ASSERT_EQ(referenced.errors, (std::vector<long>{0}));
  EXPECT_NEAR(Measured(referenced.body.Get()).volume, pi * (4e-4 - 1e-4) * 0.03, 1e-9 * pi);
  about.geometry = {{"Axis", {}}};  // the axis named is not there
  EXPECT_EQ(Rebuild({about}).errors[0], platform::kRebuildReferenceMissing);
  // An open L of 20 + 10 mm extruded 10 mm as a centred wall of 1 mm.
  SketchData ell = Plane();
  AddLine(ell, 1, 0, 0, 0.02, 0);
  AddLine(ell, 2, 0.02, 0, 0.02, 0.01);
  RebuildOutcome wall = Rebuild({Step(1, "BossThin", {{"Depth", 0.01}, {"Thickness", 0.001}, {"ThinType", 2}}, {&ell})});
  ASSERT_EQ(wall.errors, (std::vector<long>{0}));
  EXPECT_NEAR(Measured(wall.body.Get()).volume, 0.03 * 0.001 * 0.01, 1e-12);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

TEST(PartRebuild, ExtrusionsEndAtAVertexOrTheBodyCutOutsidesCapThinWallsAndStayApart) {
  const double box = a * b * h;
  struct Case {
    const char* name;
    std::vector<RebuildStep> steps;
    double volume;
  };
  static const SketchData beside = Rectangle(a + 0.01, 0, a + 0.02, b), below = Rectangle(0.01, 0.005, 0.02, 0.015, -0.02),
                          slot = Rectangle(0.01, -0.01, 0.02, 0.03, h), pocket = Rectangle(0.015, 0.005, 0.025, 0.015, h),
                          overlap = Rectangle(0.03, 0, 0.05, b);
  const EntityReference corner{3, {kTop, kRight, FeatureFaceTag(1, platform::kTagSegment + 3)}, 0};
  const std::vector<Case> cases = {
      // Up to the plane through the block's top corner: as high as the block.
      {"up to vertex", {Block(), Step(2, "Boss", {{"EndCondition", 3}}, {&beside}, {corner})}, box + 0.01 * b * h},
      // Up to the body: a boss fills the space up to it, a cut goes through it.
      {"boss up to body", {Block(), Step(2, "Boss", {{"EndCondition", 7}}, {&below})}, box + 1e-4 * 0.02},
      {"cut up to body", {Block(), Step(2, "Cut", {{"EndCondition", 7}, {"ReverseDirection", 1}}, {&slot})}, box - 0.01 * b * h},
      // The outside of a 10 x 10 mm profile cut 4 mm deep: the pocket's column stays.
      {"cut outside", {Block(), Step(2, "Cut", {{"Depth", 0.004}, {"ReverseDirection", 1}, {"SideFlag", 1}}, {&pocket})}, box - (a * b - 1e-4) * 0.004},
      // A capped thin wall 1 mm inside the block's outline, caps 1 mm: a closed box.
      {"capped thin", {Step(1, "BossThin", {{"Depth", h}, {"Thickness", 0.001}, {"ThinType", 1}, {"CapEnds", 1}, {"CapThickness", 0.001}}, {&kBlock})},
       box - (a - 0.002) * (b - 0.002) * (h - 0.002)},
      // Not merged: the second block stays a solid of its own (their overlap counts twice).
      {"merge off", {Block(), Step(2, "Boss", {{"Depth", h}, {"MergeResult", 0}}, {&overlap})}, box + 0.02 * b * h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild(c.steps);
    for (long e : out.errors) EXPECT_EQ(e, 0);
    ASSERT_TRUE(out.body);
    EXPECT_NEAR(Measured(out.body.Get()).volume, c.volume, 1e-9 * box);
  }
  // A vertex reference that names nothing; an outside boss; a capped open chain.
  SketchData ell = Plane();
  AddLine(ell, 1, 0, 0, 0.02, 0);
  AddLine(ell, 2, 0.02, 0, 0.02, 0.01);
  const std::vector<std::pair<RebuildStep, long>> refused = {
      {Step(2, "Boss", {{"EndCondition", 3}}, {&beside}), platform::kRebuildReferenceMissing},
      {Step(2, "Boss", {{"Depth", h}, {"SideFlag", 1}}, {&beside}), platform::kRebuildUnsupported},
      {Step(2, "BossThin", {{"Depth", h}, {"Thickness", 0.001}, {"CapEnds", 1}, {"CapThickness", 0.001}}, {&ell}), platform::kRebuildProfile},
  };
  for (const auto& [step, error] : refused) {
    RebuildOutcome out = Rebuild({Block(), step});
    EXPECT_EQ(out.errors, (std::vector<long>{0, error}));
    EXPECT_NEAR(Measured(out.body.Get()).volume, box, 1e-12);
  }
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

TEST(PartRebuild, ExtrusionsRunUpToACurvedFace) {
  // A cylinder of 10 mm about the x axis; a 10 x 4 mm bar from 30 mm below up to its side.
  SketchData end;
  end.placement = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1};
  end.segments.push_back({1, platform::kSegmentArc, {0, 0, 0.01, 0, 0.01, 0}, false, ""});
  const SketchData bar = Rectangle(0.01, -0.002, 0.02, 0.002, -0.03);
  const EntityReference side = FaceRef(FeatureFaceTag(1, platform::kTagSegment + 1));
  const RebuildStep cylinder = Step(1, "Boss", {{"Depth", 0.04}}, {&end});
  const double pi = kPi, c = 0.002;
  // The bar's top follows z = -sqrt(R^2 - y^2) (R grown by the offset for 5).
  auto bar_volume = [&](double radius) {
    const double under = c * std::sqrt(radius * radius - c * c) + radius * radius * std::asin(c / radius);
    return 0.01 * (0.03 * 2 * c - under);
  };
  const double base = pi * 1e-4 * 0.04;
  RebuildOutcome up = Rebuild({cylinder, Step(2, "Boss", {{"EndCondition", 4}}, {&bar}, {side})});
  ASSERT_EQ(up.errors, (std::vector<long>{0, 0}));
  EXPECT_NEAR(Measured(up.body.Get()).volume - base, bar_volume(0.01), 1e-6 * bar_volume(0.01));
  RebuildOutcome offset = Rebuild({cylinder, Step(2, "Boss", {{"EndCondition", 5}, {"Depth", 0.002}}, {&bar}, {side})});
  ASSERT_EQ(offset.errors, (std::vector<long>{0, 0}));
  EXPECT_NEAR(Measured(offset.body.Get()).volume - base, bar_volume(0.012), 1e-6 * bar_volume(0.012));
  // The bar's end on the surface is its end cap.
  std::multiset<std::uint64_t> tags;
  for (auto t : platform::GetFaceTags(up.body.Get())) tags.insert(t);
  EXPECT_EQ(tags.count(FeatureFaceTag(2, platform::kTagEndCap)), 0u);  // fused into the cylinder's side
  // A bar beside the cylinder never meets it.
  const SketchData away = Rectangle(0.01, 0.05, 0.02, 0.054, -0.03);
  EXPECT_EQ(Rebuild({cylinder, Step(2, "Boss", {{"EndCondition", 4}}, {&away}, {side})}).errors[1], platform::kRebuildFailed);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

TEST(PartRebuild, ExtrusionsStartAtAFaceOrAVertexAndRunAlongTheirDirectionReferences) {
  // A 10 x 10 mm square on the block's floor plane, 5 mm deep.
  const SketchData square = Rectangle(0.01, 0.005, 0.02, 0.015, 0);
  const double area = 1e-4, depth = 0.005, box = a * b * h;
  const std::uint64_t bottom = FeatureFaceTag(1, platform::kTagStartCap), left = FeatureFaceTag(1, platform::kTagSegment + 4);
  const EntityReference topCorner{3, {kTop, kFront, kRight}, 0};     // (a, 0, h)
  const EntityReference bottomCorner{3, {bottom, kFront, left}, 0};  // (0, 0, 0)
  double centre[3] = {};
  auto body = [&](RebuildStep step, double& volume, double box6[6]) {
    RebuildOutcome out = Rebuild({Block(), std::move(step)});
    EXPECT_EQ(out.errors, (std::vector<long>{0, 0}));
    if (out.errors != std::vector<long>{0, 0}) return;
    double v[12] = {};
    EXPECT_EQ(out.body->IGetMassProperties(1.0, v), S_OK);
    volume = v[3];
    std::copy(v, v + 3, centre);
    EXPECT_EQ(out.body->IGetBodyBox(box6), S_OK);
  };
  // Started at the top face, or at a vertex of it: the square stands on the block.
  for (const EntityReference& start : {FaceRef(kTop), topCorner}) {
    SCOPED_TRACE(start.kind);
    double volume = 0, bounds[6] = {};
    body(Step(2, "Boss", {{"Depth", depth}, {"StartCondition", start.kind == 2 ? 1 : 2}}, {&square}, {start}), volume, bounds);
    EXPECT_NEAR(volume, box + area * depth, 1e-12);
    EXPECT_NEAR(bounds[5], h + depth, 1e-9);
  }
  // Along the diagonal from the bottom corner to the top one: an oblique prism of the same
  // base, as high as the direction climbs over 5 mm, leaning towards +x.
  {
    const double len = std::hypot(a, h);
    double volume = 0, bounds[6] = {};
    body(Step(2, "Boss", {{"Depth", depth}, {"StartCondition", 1}, {"DirectionReferences", 2}}, {&square},
              {bottomCorner, topCorner, FaceRef(kTop)}),
         volume, bounds);
    EXPECT_NEAR(volume, box + area * depth * h / len, 1e-12);
    EXPECT_NEAR(bounds[5], h + depth * h / len, 1e-9);
    // The square moved up onto the top face, then swept: its centroid leans by half the run.
    const double prism = area * depth * h / len, lean = 0.015 + depth / 2 * a / len;
    EXPECT_NEAR(centre[0], (box * a / 2 + prism * lean) / (box + prism), 1e-9);
  }
  // A vertical edge of the block is the sketch's own normal.
  {
    double volume = 0, bounds[6] = {};
    body(Step(2, "Boss", {{"Depth", depth}, {"StartCondition", 1}, {"DirectionReferences", 1}}, {&square},
              {EdgeRef(kFront, kRight), FaceRef(kTop)}),
         volume, bounds);
    EXPECT_NEAR(volume, box + area * depth, 1e-12);
  }
  struct Refused {
    const char* what;
    RebuildStep step;
    long error;
  } refused[] = {
      {"a start face square to the sketch plane",
       Step(2, "Boss", {{"Depth", depth}, {"StartCondition", 1}}, {&square}, {FaceRef(kFront)}), platform::kRebuildUnsupported},
      {"a start vertex given as a face", Step(2, "Boss", {{"Depth", depth}, {"StartCondition", 2}}, {&square}, {FaceRef(kTop)}),
       platform::kRebuildReferenceMissing},
      {"no start reference", Step(2, "Boss", {{"Depth", depth}, {"StartCondition", 1}}, {&square}), platform::kRebuildReferenceMissing},
      {"two direction vertices, one given",
       Step(2, "Boss", {{"Depth", depth}, {"DirectionReferences", 2}}, {&square}, {topCorner}), platform::kRebuildReferenceMissing},
      {"a direction in the sketch plane",
       Step(2, "Boss", {{"Depth", depth}, {"DirectionReferences", 1}}, {&square}, {EdgeRef(kTop, kFront)}), platform::kRebuildFailed},
      {"a drafted extrusion along a reference",
       Step(2, "Boss", {{"Depth", depth}, {"Draft", 1}, {"DraftAngle", 0.1}, {"DirectionReferences", 1}}, {&square},
            {EdgeRef(kFront, kRight)}),
       platform::kRebuildUnsupported},
      {"an unknown start condition", Step(2, "Boss", {{"Depth", depth}, {"StartCondition", 4}}, {&square}), platform::kRebuildUnsupported},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    RebuildOutcome out = Rebuild({Block(), r.step});
    EXPECT_EQ(out.errors, (std::vector<long>{0, r.error}));
  }
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

TEST(PartRebuild, AClosedLoftRunsFromItsLastSectionBackToItsFirst) {
  // Four 10 x 10 mm squares standing round the z axis, 20 to 30 mm out, a quarter turn apart.
  std::vector<SketchData> sections;
  for (int i = 0; i < 4; ++i) {
    const double t = kPi / 2 * i, c = std::cos(t), s = std::sin(t);
    SketchData square = Rectangle(0.02, 0, 0.03, 0.01);
    square.placement = {c, s, 0, 0, 0, 1, s, -c, 0, 0, 0, 0, 1};
    sections.push_back(square);
  }
  std::vector<const SketchData*> all, two = {&sections[0], &sections[1]};
  for (const SketchData& s : sections) all.push_back(&s);

  RebuildOutcome ring = Rebuild({Step(1, "Blend", {{"Closed", 1}}, all)});
  ASSERT_EQ(ring.errors, (std::vector<long>{0}));
  double v[12] = {};
  ASSERT_EQ(ring.body->IGetMassProperties(1.0, v), S_OK);
  // Round the axis: centred on it at mid height; more than the straight ring through the same
  // squares (1e-5 m^3) and less than the ring swept round a full circle of them.
  EXPECT_NEAR(v[0], 0.0, 1e-9);
  EXPECT_NEAR(v[1], 0.0, 1e-9);
  EXPECT_NEAR(v[2], 0.005, 1e-9);
  EXPECT_GT(v[3], 1e-5);
  EXPECT_LT(v[3], kPi * (0.03 * 0.03 - 0.02 * 0.02) * 0.01 * 1.1);
  // A ring has no caps.
  for (std::uint64_t tag : platform::GetFaceTags(ring.body.Get())) {
    EXPECT_NE(tag, FeatureFaceTag(1, platform::kTagStartCap));
    EXPECT_NE(tag, FeatureFaceTag(1, platform::kTagEndCap));
  }
  // Open, the same sections leave a gap between the last and the first: caps at both ends.
  RebuildOutcome open = Rebuild({Step(1, "Blend", {}, all)});
  ASSERT_EQ(open.errors, (std::vector<long>{0}));
  std::multiset<std::uint64_t> caps;
  for (std::uint64_t tag : platform::GetFaceTags(open.body.Get())) caps.insert(tag);
  EXPECT_EQ(caps.count(FeatureFaceTag(1, platform::kTagStartCap)), 1u);
  EXPECT_EQ(caps.count(FeatureFaceTag(1, platform::kTagEndCap)), 1u);
  EXPECT_LT(Measured(open.body.Get()).volume, v[3]);
  // Round sections close through OCCT's loft: a ring all the same, without caps.
  std::vector<SketchData> rounds;
  for (int i = 0; i < 4; ++i) {
    const double t = kPi / 2 * i, c = std::cos(t), s = std::sin(t);
    SketchData circle = Circle(0.025, 0.005, 0.004);
    circle.placement = {c, s, 0, 0, 0, 1, s, -c, 0, 0, 0, 0, 1};
    rounds.push_back(circle);
  }
  std::vector<const SketchData*> allRounds;
  for (const SketchData& s : rounds) allRounds.push_back(&s);
  RebuildOutcome tube = Rebuild({Step(1, "Blend", {{"Closed", 1}}, allRounds)});
  ASSERT_EQ(tube.errors, (std::vector<long>{0}));
  EXPECT_GT(Measured(tube.body.Get()).volume, 0.5 * 2 * kPi * 0.025 * kPi * 0.004 * 0.004);
  for (std::uint64_t tag : platform::GetFaceTags(tube.body.Get())) EXPECT_NE(tag, FeatureFaceTag(1, platform::kTagStartCap));
  // Two sections cannot close: the option stays and the loft is made open.
  RebuildOutcome pair = Rebuild({Step(1, "Blend", {{"Closed", 1}}, two)});
  ASSERT_EQ(pair.errors, (std::vector<long>{0}));
  EXPECT_NEAR(Measured(pair.body.Get()).volume, Measured(Rebuild({Step(1, "Blend", {}, two)}).body.Get()).volume, 1e-15);
}

// A Boolean of the body with a tool leaves Open CASCADE's look for inverted solids out only when
// neither holds one: the body a Boolean of such solids left, or one looked at; a tool looked at.
// With an inverted solid on either side the result is Open CASCADE's Boolean with its look, and
// without one it is the same Boolean bit for bit.
TEST(PartRebuild, ABooleanSkipsTheLookForInvertedSolidsOnlyWhereThereIsNone) {
  namespace pr = platform::partrebuild;
  const auto body = [] { return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(0.04, 0.02, 0.01)).Shape(); };
  const auto tool = [] { return BRepPrimAPI_MakeBox(gp_Pnt(0.01, 0.005, 0.005), gp_Pnt(0.03, 0.015, 0.02)).Shape(); };
  const auto faces = [](const TopoDS_Shape& s) {
    int n = 0;
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) ++n;
    return n;
  };
  EXPECT_FALSE(pr::SolidsInverted(body()));
  EXPECT_TRUE(pr::SolidsInverted(body().Reversed()));
  enum Known { kNotKnown, kKnown, kStale };  // what the state knows of its body
  struct Case {
    const char* name;
    bool bodyInverted, toolInverted, cut;
    Known known;
    bool noneInverted;
  } cases[] = {
      {"fuse, body looked at", false, false, false, kNotKnown, true},
      {"cut, body a Boolean left", false, false, true, kKnown, true},
      {"fuse, inverted tool", false, true, false, kKnown, false},
      {"cut, inverted tool", false, true, true, kNotKnown, false},
      {"cut, inverted body", true, false, true, kNotKnown, false},
      {"fuse, inverted body known as the body before it", true, false, false, kStale, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape b = c.bodyInverted ? body().Reversed() : body();
    const TopoDS_Shape t = c.toolInverted ? tool().Reversed() : tool();
    pr::State st;
    st.shape = b;
    pr::AddTags(st.tags, b, 1);
    if (c.known == kKnown) st.outward = b;
    if (c.known == kStale) st.outward = b.Reversed();
    EXPECT_EQ(pr::NoneInverted(st, {&t}), c.noneInverted);
    bool failed = false;
    try {
      pr::Combine(st, t, pr::TagMap(), c.cut, 2);
    } catch (const pr::StepFailure&) {
      failed = true;
    }
    // Open CASCADE's own Boolean, with its look, of fresh copies (a Boolean may widen the
    // tolerances of its arguments).
    const TopoDS_Shape b2 = c.bodyInverted ? body().Reversed() : body();
    const TopoDS_Shape t2 = c.toolInverted ? tool().Reversed() : tool();
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (c.cut) op = std::make_unique<BRepAlgoAPI_Cut>(b2, t2);
    else op = std::make_unique<BRepAlgoAPI_Fuse>(b2, t2);
    const bool refFailed = !op->IsDone() || op->HasErrors() || (c.cut && !pr::HasSolid(op->Shape()));
    ASSERT_EQ(failed, refFailed);
    if (failed) continue;
    EXPECT_EQ(pr::Volume(st.shape), pr::Volume(op->Shape()));
    EXPECT_EQ(faces(st.shape), faces(op->Shape()));
    EXPECT_EQ(!st.outward.IsNull() && st.outward.IsEqual(st.shape), c.noneInverted);
  }
}

}  // namespace
}  // namespace halvory::test
