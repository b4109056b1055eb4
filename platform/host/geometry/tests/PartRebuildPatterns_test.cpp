// Patterns and mirrors of the parametric modeller on real bodies: instance counts and volumes
// against the definition's arithmetic, where the instances went (centroids), mirror symmetry
// checked by reflecting and intersecting, instance identity as a pattern grows, and refused
// definitions that leave the body as it was.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/BrepText.h"
#include "platform/host/geometry/HostGeometry.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace patterntests {

// A plate [0, 0.1] x [0, 0.06] x [0, 0.01] (feature 1), a boss of radius 0.004 and height
// 0.005 standing on it at (0.01, 0.01) (feature 2) and a through hole of radius 0.003 at
// (0.05, 0.045) (feature 3).
constexpr double kR = 0.004, kH = 0.005, kHoleR = 0.003, kT = 0.01;
const SketchData kPlate = Rectangle(0, 0, 0.1, 0.06);
const SketchData kBossCircle = Circle(0.01, 0.01, kR, kT);
const SketchData kHoleCircle = Circle(0.05, 0.045, kHoleR, kT);
const double kPlateVolume = 0.1 * 0.06 * kT;
const double kBossVolume = kPi * kR * kR * kH;
const double kHoleVolume = kPi * kHoleR * kHoleR * kT;

std::vector<RebuildStep> Base() {
  return {Step(1, "Boss", {{"Depth", kT}}, {&kPlate}), Step(2, "Boss", {{"Depth", kH}}, {&kBossCircle}),
          Step(3, "Cut", {{"EndCondition", 1}, {"ReverseDirection", 1}}, {&kHoleCircle})};
}

RebuildStep PatternStep(long id, const std::string& type, std::vector<std::pair<std::string, double>> numbers,
                        std::vector<long> seeds) {
  RebuildStep s = Step(id, type, std::move(numbers));
  s.seeds = std::move(seeds);
  return s;
}

// The front edge of the plate's top (along x) and the plate's top face.
const EntityReference kAlongX = EdgeRef(FeatureFaceTag(1, platform::kTagEndCap), FeatureFaceTag(1, platform::kTagSegment + 1));

std::array<double, 3> Centroid(IBody2* body) {
  double v[12] = {};
  EXPECT_EQ(body->IGetMassProperties(1.0, v), S_OK);
  return {v[0], v[1], v[2]};
}

// Centres of the faces of each tag (box centres).
std::map<std::uint64_t, std::vector<std::array<double, 3>>> FaceCentresByTag(IBody2* body) {
  std::map<std::uint64_t, std::vector<std::array<double, 3>>> out;
  for (auto& f : Faces(body)) {
    double box[6] = {};
    EXPECT_EQ(f->IGetBox(box), S_OK);
    out[platform::GetFaceTag(f.Get())].push_back({(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2});
  }
  return out;
}

TEST(PartRebuildPatterns, LinearAndCircularPatternsAddTheirInstancesVolumes) {
  struct Case {
    const char* name;
    RebuildStep pattern;
    double volumeChange;  // against the base part
    size_t instanceTags;
  };
  RebuildStep twoWay = PatternStep(4, "LPattern", {{"Count", 4}, {"Spacing", 0.02}, {"TwoDirections", 1}, {"Count2", 2}, {"Spacing2", 0.03}}, {2});
  twoWay.references = {kAlongX};
  twoWay.geometry = {{"Direction2", {0, 0, 0, 0, 1, 0}}};
  RebuildStep skipped = twoWay;
  skipped.texts = {{"SkippedInstances", "1 5"}};  // (i, j) = (0, 1) and (2, 1)
  RebuildStep holes = PatternStep(4, "LPattern", {{"Count", 3}, {"Spacing", 0.015}, {"ReverseDirection", 1}}, {3});
  holes.geometry = {{"Direction", {0, 0, 0, 1, 0, 0}}};
  RebuildStep ring = PatternStep(4, "CirPattern", {{"Count", 6}, {"Angle", 2 * kPi}}, {2});
  ring.geometry = {{"Axis", {0.03, 0.03, 0, 0, 0, 1}}};
  RebuildStep arc = PatternStep(4, "CirPattern", {{"Count", 3}, {"Angle", kPi / 2}, {"EqualSpacing", 0}}, {2});
  arc.geometry = {{"Axis", {0.03, 0.03, 0, 0, 0, 1}}};
  RebuildStep aboutHole = PatternStep(4, "CirPattern", {{"Count", 2}, {"Angle", 0.2}, {"EqualSpacing", 0}, {"ReverseDirection", 1}}, {2});
  // The hole's top circle: between the plate's top and the hole's wall.
  aboutHole.references = {EdgeRef(FeatureFaceTag(1, platform::kTagEndCap), FeatureFaceTag(3, platform::kTagSegment + 1))};
  const std::vector<Case> cases = {
      {"two directions", twoWay, 7 * kBossVolume, 7},
      {"skipped instances", skipped, 5 * kBossVolume, 5},
      {"cut seed reversed", holes, -2 * kHoleVolume, 2},
      {"full turn", ring, 5 * kBossVolume, 5},
      {"quarter turns", arc, 2 * kBossVolume, 2},
      {"about a hole's edge", aboutHole, kBossVolume, 1},
  };
  const double base = kPlateVolume + kBossVolume - kHoleVolume;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto steps = Base();
    steps.push_back(c.pattern);
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    EXPECT_NEAR(Measured(out.body.Get()).volume, base + c.volumeChange, 1e-9);
    std::set<std::uint64_t> instances;
    for (auto t : out.faceTags.back()) instances.insert(t);
    EXPECT_EQ(instances.size(), c.instanceTags);
  }
}

TEST(PartRebuildPatterns, TheBodyAsSeedIsRepeatedWholeAndMayLieApart) {
  const double base = kPlateVolume + kBossVolume - kHoleVolume;
  struct Case {
    const char* type;
    std::vector<std::pair<std::string, double>> numbers;
    std::vector<double> geometry;
    double volume;
    size_t instanceTags;
  };
  const Case cases[] = {
      // Three plates 150 mm apart along x: bodies of their own.
      {"LPattern", {{"Count", 3}, {"Spacing", 0.15}, {"SeedBodies", 1}}, {0, 0, 0, 1, 0, 0}, 3 * base, 2},
      // Half a turn about an axis beyond the plate's back edge.
      {"CirPattern", {{"Count", 2}, {"Angle", kPi}, {"EqualSpacing", 0}, {"SeedBodies", 1}}, {0.05, 0.1, 0, 0, 0, 1}, 2 * base, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto steps = Base();
    RebuildStep pattern = PatternStep(4, c.type, c.numbers, {});
    pattern.geometry = {{c.type == std::string("LPattern") ? "Direction" : "Axis", c.geometry}};
    steps.push_back(pattern);
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    EXPECT_NEAR(Measured(out.body.Get()).volume, c.volume, 1e-9);
    std::set<std::uint64_t> instances(out.faceTags.back().begin(), out.faceTags.back().end());
    EXPECT_EQ(instances.size(), c.instanceTags);
  }
  // Without the body as seed an instance apart from the body is refused, as before.
  auto steps = Base();
  RebuildStep apart = PatternStep(4, "LPattern", {{"Count", 2}, {"Spacing", 0.15}}, {2});
  apart.geometry = {{"Direction", {0, 0, 0, 1, 0, 0}}};
  steps.push_back(apart);
  EXPECT_EQ(Rebuild(steps).errors.back(), platform::kRebuildFailed);
}

TEST(PartRebuildPatterns, InstancesSitWhereTheDefinitionPutsThem) {
  // Six bosses on a full turn about (0.03, 0.03): with the seed, the boss material is centred
  // on the axis.
  auto steps = Base();
  steps.pop_back();  // no hole
  RebuildStep ring = PatternStep(4, "CirPattern", {{"Count", 6}, {"Angle", 2 * kPi}}, {2});
  ring.geometry = {{"Axis", {0.03, 0.03, 0, 0, 0, 1}}};
  steps.push_back(ring);
  RebuildOutcome out = Rebuild(steps);
  ASSERT_TRUE(out.body);
  EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
  auto c = Centroid(out.body.Get());
  EXPECT_NEAR(c[0], (kPlateVolume * 0.05 + 6 * kBossVolume * 0.03) / (kPlateVolume + 6 * kBossVolume), 1e-9);
  EXPECT_NEAR(c[1], 0.03, 1e-9);

  // Linear instances: instance (i, j) of a boss has its top face at the seed's plus i and j
  // spacings.
  steps = Base();
  RebuildStep grid = PatternStep(4, "LPattern", {{"Count", 3}, {"Spacing", 0.02}, {"TwoDirections", 1}, {"Count2", 2}, {"Spacing2", 0.03}}, {2});
  grid.geometry = {{"Direction", {0, 0, 0, 1, 0, 0}}, {"Direction2", {0, 0, 0, 0, 1, 0}}};
  steps.push_back(grid);
  out = Rebuild(steps);
  ASSERT_TRUE(out.body);
  auto byTag = FaceCentresByTag(out.body.Get());
  for (std::uint32_t i = 0; i < 3; ++i)
    for (std::uint32_t j = 0; j < 2; ++j) {
      if (i == 0 && j == 0) continue;
      auto it = byTag.find(FeatureFaceTag(4, platform::kTagInstance + i * 4096 + j));
      ASSERT_NE(it, byTag.end()) << i << "," << j;
      bool top = false;
      for (auto& p : it->second)
        top = top || (std::abs(p[0] - (0.01 + 0.02 * i)) < 1e-9 && std::abs(p[1] - (0.01 + 0.03 * j)) < 1e-9 &&
                      std::abs(p[2] - (kT + kH)) < 1e-9);
      EXPECT_TRUE(top) << i << "," << j;
    }
}

// A skipped instance is left out where it would stand: instance i x Count2 + j of a linear
// pattern is the i-th place along direction 1 and the j-th along direction 2. Every boss top
// the body holds is found by its position (whatever its faces' tags), and the volume counts
// the bosses made.
TEST(PartRebuildPatterns, ASkippedLinearInstanceIsMissingAtItsPlace) {
  struct Case {
    const char* skipped;
    std::vector<std::pair<int, int>> missing;
  } const cases[] = {
      {"", {}},
      {"3", {{1, 1}}},
      {"1 4", {{0, 1}, {2, 0}}},
      {"5 2", {{1, 0}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skipped);
    auto steps = Base();
    steps.pop_back();  // no hole
    RebuildStep grid = PatternStep(4, "LPattern", {{"Count", 3}, {"Spacing", 0.02}, {"TwoDirections", 1}, {"Count2", 2}, {"Spacing2", 0.03}}, {2});
    grid.geometry = {{"Direction", {0, 0, 0, 1, 0, 0}}, {"Direction2", {0, 0, 0, 0, 1, 0}}};
    grid.texts = {{"SkippedInstances", c.skipped}};
    steps.push_back(grid);
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    std::set<std::pair<int, int>> tops;
    for (const auto& [tag, centres] : FaceCentresByTag(out.body.Get()))
      for (const auto& p : centres)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 2; ++j)
            if (std::abs(p[0] - (0.01 + 0.02 * i)) < 1e-9 && std::abs(p[1] - (0.01 + 0.03 * j)) < 1e-9 && std::abs(p[2] - (kT + kH)) < 1e-9)
              tops.insert({i, j});
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) {
        const bool skipped = std::find(c.missing.begin(), c.missing.end(), std::make_pair(i, j)) != c.missing.end();
        EXPECT_EQ(tops.count({i, j}), skipped ? 0u : 1u) << i << "," << j;
      }
    EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume + double(6 - c.missing.size()) * kBossVolume, 1e-12);
  }
}

TEST(PartRebuildPatterns, InstancesKeepTheirTagsWhenTheCountGrows) {
  auto grown = [](double count) {
    auto steps = Base();
    RebuildStep row = PatternStep(4, "LPattern", {{"Count", count}, {"Spacing", 0.02}}, {2});
    row.references = {kAlongX};
    steps.push_back(row);
    RebuildOutcome out = Rebuild(steps);
    EXPECT_TRUE(out.body);
    return out.body ? FaceCentresByTag(out.body.Get()) : std::map<std::uint64_t, std::vector<std::array<double, 3>>>{};
  };
  auto three = grown(3), five = grown(5);
  for (std::uint32_t i = 1; i < 3; ++i) {
    auto tag = FeatureFaceTag(4, platform::kTagInstance + i * 4096);
    ASSERT_TRUE(three.count(tag) && five.count(tag)) << i;
    EXPECT_EQ(three[tag], five[tag]) << i;
  }
  EXPECT_TRUE(five.count(FeatureFaceTag(4, platform::kTagInstance + 4 * 4096)));
}

TEST(PartRebuildPatterns, SketchTableAndCurvePatternsPlaceTheSeedAtTheirPoints) {
  struct Case {
    const char* name;
    RebuildStep pattern;
    size_t instances;
    double centroidX;  // of the whole part
  };
  SketchData points = Points({{0.01, 0.01}, {0.05, 0.01}, {0.09, 0.01}}, kT);
  RebuildStep atPoints = PatternStep(4, "SketchPattern", {{"UseCentroid", 0}}, {2});
  atPoints.sketches = {&points};
  RebuildStep atCentroid = atPoints;
  atCentroid.numbers = {{"UseCentroid", 1}};
  RebuildStep table = PatternStep(4, "TablePattern", {}, {2});
  table.texts = {{"ReferencePoint", "0.01 0.01 0"}, {"Points", "0.05 0.01 0 0.09 0.01 0"}};
  // The table in a coordinate system turned a half turn about z at (0.1, 0.02): its x runs
  // against the model's, so the points (0.05, -0.01) and (0.01, -0.01) land on x 0.05 and 0.09.
  RebuildStep turned = PatternStep(4, "TablePattern", {}, {2});
  turned.texts = {{"ReferencePoint", "0.09 0.01 0"}, {"Points", "0.05 0.01 0 0.01 0.01 0"}};
  turned.geometry = {{"CoordinateSystem", {0.1, 0.02, 0, -1, 0, 0, 0, -1, 0}}};
  SketchData line = Plane(kT);
  AddLine(line, 1, 0.01, 0.01, 0.09, 0.01);
  RebuildStep curve = PatternStep(4, "CurvePattern", {{"Count", 3}, {"EqualSpacing", 1}}, {2});
  curve.sketches = {&line};
  RebuildStep spaced = PatternStep(4, "CurvePattern", {{"Count", 3}, {"Spacing", 0.04}, {"Alignment", 1}}, {2});
  spaced.sketches = {&line};
  const std::vector<Case> cases = {
      {"sketch points", atPoints, 2, 0.0},  {"sketch points from the centroid", atCentroid, 2, 0.0},
      {"table", table, 2, 0.0},             {"table in a turned system", turned, 2, 0.0},
      {"curve, equal spacing", curve, 2, 0.0}, {"curve, spacing", spaced, 2, 0.0},
  };
  // Bosses at x 0.01, 0.05 and 0.09 on the plate (no hole): the part's centroid lies at x 0.05.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto steps = Base();
    steps.pop_back();
    steps.push_back(c.pattern);
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume + 3 * kBossVolume, 1e-9);
    EXPECT_NEAR(Centroid(out.body.Get())[0], 0.05, 1e-9);
    EXPECT_EQ(out.faceTags.back().size(), c.instances);
  }
}

TEST(PartRebuildPatterns, CurvePatternsTurnTheSeedWithTheTangent) {
  // A square boss on a circle about (0.05, 0.03): four instances a quarter turn apart, turned
  // with the tangent, make the same volume; their material is centred on the circle's centre.
  SketchData square = Rectangle(0.045, 0.005, 0.055, 0.015, kT);  // centred on (0.05, 0.01)
  SketchData circle = Circle(0.05, 0.03, 0.02, kT);
  circle.segments[0].points = {0.05, 0.03, 0.05, 0.01, 0.05, 0.01};  // starts at (0.05, 0.01)
  RebuildStep curve = PatternStep(3, "CurvePattern", {{"Count", 4}, {"EqualSpacing", 1}}, {2});
  curve.sketches = {&circle};
  RebuildOutcome out = Rebuild({Step(1, "Boss", {{"Depth", kT}}, {&kPlate}), Step(2, "Boss", {{"Depth", kH}}, {&square}), curve});
  ASSERT_TRUE(out.body);
  EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
  EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume + 4 * 0.01 * 0.01 * kH, 1e-9);
  auto c = Centroid(out.body.Get());
  EXPECT_NEAR(c[0], 0.05, 1e-9);
  EXPECT_NEAR(c[1], 0.03, 1e-9);
}

TEST(PartRebuildPatterns, CurvePatternsRunAlongASecondCurve) {
  // Three bosses along a line in x (40 mm apart), each repeated 20 mm along a line in y; the
  // instance at row 1, column 1 (index 1 * 2 + 1) is skipped: five bosses, the seed's among them.
  SketchData along = Plane(kT), across = Plane(kT);
  AddLine(along, 1, 0.01, 0.01, 0.09, 0.01);
  AddLine(across, 1, 0.01, 0.01, 0.01, 0.05);
  RebuildStep grid = PatternStep(4, "CurvePattern",
                                 {{"Count", 3}, {"EqualSpacing", 1}, {"Alignment", 1}, {"TwoDirections", 1}, {"Count2", 2}, {"Spacing2", 0.02}},
                                 {2});
  grid.sketches = {&along, &across};
  grid.texts = {{"SkippedInstances", "3"}};
  auto steps = Base();
  steps.pop_back();
  steps.push_back(grid);
  RebuildOutcome out = Rebuild(steps);
  ASSERT_TRUE(out.body);
  EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
  EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume + 5 * kBossVolume, 1e-9);
  // Instances (1, 0), (2, 0), (0, 1) and (2, 1) by their places.
  std::set<std::uint64_t> places;
  for (std::uint64_t tag : out.faceTags.back()) places.insert(tag & 0xffffffffull);
  EXPECT_EQ(places, (std::set<std::uint64_t>{platform::kTagInstance + 4096, platform::kTagInstance + 8192,
                                             platform::kTagInstance + 1, platform::kTagInstance + 8193}));
  // Without the second curve the second direction cannot be made.
  grid.sketches = {&along};
  steps.back() = grid;
  EXPECT_EQ(Rebuild(steps).errors.back(), platform::kRebuildProfile);
}

// True when the body equals its reflection in the plane x = x0: the reflection intersected
// with the body keeps the whole volume.
bool SymmetricAbout(IBody2* body, double x0) {
  ComPtr<IBody2> copy, mirror;
  if (FAILED(body->ICopy(copy.Put())) || FAILED(body->ICopy(mirror.Put()))) return false;
  const double reflect[16] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 2 * x0, 0, 0, 1, 0, 0, 0};
  VARIANT_BOOL done = 0;
  if (FAILED(mirror->ISetXform(reflect, &done)) || !done) return false;
  const double before = Volume(copy.Get());
  IBody2* results[4] = {};
  long count = 0, error = 0;
  if (FAILED(copy->IOperations(15901, mirror.Get(), 4, results, &count, &error)) || error != 0) return false;
  for (long i = 0; i < std::min(count, 4L); ++i) results[i]->Release();
  return std::abs(Volume(copy.Get()) - before) < 1e-9 * std::max(1.0, before * 1e6);
}

TEST(PartRebuildPatterns, MirrorsAreSymmetricAboutTheirPlane) {
  // Mirror pattern of the boss about the plane x = 0.05 (a named plane) and about the plate's
  // right side (a face reference, x = 0.1) after a mirror solid doubled the plate.
  auto steps = Base();
  steps.pop_back();
  RebuildStep mirror = PatternStep(4, "MirrorPattern", {}, {2});
  mirror.geometry = {{"MirrorPlane", {0.05, 0, 0, 1, 0, 0}}};
  steps.push_back(mirror);
  RebuildOutcome out = Rebuild(steps);
  ASSERT_TRUE(out.body);
  EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume + 2 * kBossVolume, 1e-9);
  EXPECT_TRUE(SymmetricAbout(out.body.Get(), 0.05));
  EXPECT_FALSE(SymmetricAbout(out.body.Get(), 0.04));

  steps = Base();
  RebuildStep solid = Step(4, "MirrorSolid", {});
  solid.references = {FaceRef(FeatureFaceTag(1, platform::kTagSegment + 2))};
  steps.push_back(solid);
  out = Rebuild(steps);
  ASSERT_TRUE(out.body);
  EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
  EXPECT_NEAR(Measured(out.body.Get()).volume, 2 * (kPlateVolume + kBossVolume - kHoleVolume), 1e-9);
  EXPECT_TRUE(SymmetricAbout(out.body.Get(), 0.1));
  // A mirror of a pattern mirrors the seed and every instance.
  steps = Base();
  RebuildStep row = PatternStep(4, "LPattern", {{"Count", 2}, {"Spacing", 0.02}}, {2});
  row.references = {kAlongX};
  RebuildStep both = PatternStep(5, "MirrorPattern", {}, {4});
  both.geometry = {{"MirrorPlane", {0, 0.03, 0, 0, 1, 0}}};
  steps.push_back(row);
  steps.push_back(both);
  out = Rebuild(steps);
  ASSERT_TRUE(out.body);
  EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume + 4 * kBossVolume - kHoleVolume, 1e-9);
}

// Instances packed 10 um apart: copies nearly on one another, whose body would fail the
// modeller's check. The change ends at once, refused with the body as it was, instead of
// joining copy after copy for minutes. Copies that overlap a few neighbours each are made.
TEST(PartRebuildPatterns, InstancesPackedTooCloseAreRefusedPromptly) {
  struct Case {
    const char* name;
    long seed;
    double count;
  };
  const Case cases[] = {
      {"5 bosses", 2, 5},
      {"200 bosses", 2, 200},
      {"2000 bosses", 2, 2000},
      {"2000 holes", 3, 2000},
  };
  const double base = kPlateVolume + kBossVolume - kHoleVolume;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildStep dense = PatternStep(4, "LPattern", {{"Count", c.count}, {"Spacing", 1e-5}}, {c.seed});
    dense.references = {kAlongX};
    auto steps = Base();
    steps.push_back(dense);
    const auto start = std::chrono::steady_clock::now();
    RebuildOutcome out = Rebuild(steps);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), platform::kRebuildFailed);
    EXPECT_NEAR(Measured(out.body.Get()).volume, base, 1e-12);
    EXPECT_TRUE(out.faceTags.back().empty());
  }
  // Made: checked against OCCT's union of the same cylinders.
  const struct {
    const char* name;
    long seed;
    int count;
    double spacing, x, y, r;
    bool hole;
  } made[] = {
      {"8 bosses 2 mm apart", 2, 8, 0.002, 0.01, 0.01, kR, false},
      {"8 holes 1 mm apart", 3, 8, 0.001, 0.05, 0.045, kHoleR, true},
  };
  for (const auto& c : made) {
    SCOPED_TRACE(c.name);
    RebuildStep row = PatternStep(4, "LPattern", {{"Count", double(c.count)}, {"Spacing", c.spacing}}, {c.seed});
    row.references = {kAlongX};
    auto steps = Base();
    steps.push_back(row);
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    ASSERT_EQ(out.errors.back(), platform::kRebuildOk);
    TopoDS_Shape slot;
    for (int k = 0; k < c.count; ++k) {
      TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(c.x + k * c.spacing, c.y, c.hole ? 0 : kT), gp_Dir(0, 0, 1)),
                                                       c.r, c.hole ? kT : kH)
                                  .Shape();
      slot = slot.IsNull() ? cylinder : BRepAlgoAPI_Fuse(slot, cylinder).Shape();
    }
    GProp_GProps g;
    BRepGProp::VolumeProperties(slot, g);
    const double seedVolume = c.hole ? -kHoleVolume : kBossVolume;
    EXPECT_NEAR(Measured(out.body.Get()).volume, base - seedVolume + (c.hole ? -g.Mass() : g.Mass()), 1e-12);
    EXPECT_EQ(platform::geometry::CheckBodyShape(platform::geometry::AsBody(out.body.Get())->shape(), true), "");
  }
}

TEST(PartRebuildPatterns, RefusedDefinitionsLeaveTheBodyAsItWas) {
  struct Case {
    const char* name;
    RebuildStep pattern;
    long error;
  };
  RebuildStep noSeed = PatternStep(4, "LPattern", {{"Count", 3}}, {});
  noSeed.references = {kAlongX};
  RebuildStep unknownSeed = PatternStep(4, "LPattern", {{"Count", 3}}, {42});
  unknownSeed.references = {kAlongX};
  RebuildStep noDirection = PatternStep(4, "LPattern", {{"Count", 3}}, {2});
  RebuildStep circularEdge = PatternStep(4, "LPattern", {{"Count", 3}}, {2});  // a circle gives no direction
  circularEdge.references = {EdgeRef(FeatureFaceTag(1, platform::kTagEndCap), FeatureFaceTag(3, platform::kTagSegment + 1))};
  RebuildStep badSkip = PatternStep(4, "CirPattern", {{"Count", 3}}, {2});
  badSkip.geometry = {{"Axis", {0.05, 0.03, 0, 0, 0, 1}}};
  badSkip.texts = {{"SkippedInstances", "1 two"}};
  RebuildStep huge = badSkip;
  huge.texts.clear();
  huge.numbers = {{"Count", 1e6}};
  RebuildStep pastTheEnd = PatternStep(4, "CurvePattern", {{"Count", 5}, {"Spacing", 0.03}}, {2});
  SketchData line = Plane(kT);
  AddLine(line, 1, 0.01, 0.01, 0.09, 0.01);
  pastTheEnd.sketches = {&line};
  RebuildStep unmerged = Step(4, "MirrorSolid", {{"MergeSolids", 0}});
  unmerged.geometry = {{"MirrorPlane", {0.1, 0, 0, 1, 0, 0}}};
  RebuildStep offThePlate = PatternStep(4, "LPattern", {{"Count", 2}, {"Spacing", 0.02}, {"ReverseDirection", 1}}, {2});
  offThePlate.references = {kAlongX};
  RebuildStep apart = Step(4, "MirrorSolid", {});
  apart.geometry = {{"MirrorPlane", {-0.01, 0, 0, 1, 0, 0}}};
  RebuildStep badTable = PatternStep(4, "TablePattern", {}, {2});
  badTable.texts = {{"Points", "0.05 0.01"}};
  const std::vector<Case> cases = {
      {"no seed", noSeed, platform::kRebuildReferenceMissing},
      {"unknown seed", unknownSeed, platform::kRebuildReferenceMissing},
      {"no direction", noDirection, platform::kRebuildReferenceMissing},
      {"circular edge as direction", circularEdge, platform::kRebuildFailed},
      {"skipped instance not a number", badSkip, platform::kRebuildFailed},
      {"too many instances", huge, platform::kRebuildFailed},
      {"past the curve's end", pastTheEnd, platform::kRebuildFailed},
      {"mirror solid kept apart", unmerged, platform::kRebuildUnsupported},
      {"table row of two values", badTable, platform::kRebuildFailed},
      {"an instance off the body", offThePlate, platform::kRebuildFailed},
      {"a mirror image apart from the body", apart, platform::kRebuildFailed},
  };
  const double base = kPlateVolume + kBossVolume - kHoleVolume;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto steps = Base();
    steps.push_back(c.pattern);
    RebuildOutcome out = Rebuild(steps);
    ASSERT_TRUE(out.body);
    EXPECT_EQ(out.errors.back(), c.error);
    EXPECT_NEAR(Measured(out.body.Get()).volume, base, 1e-12);
    EXPECT_TRUE(out.faceTags.back().empty());
  }
  // A suppressed seed leaves its pattern without a seed; the rest is made.
  auto steps = Base();
  steps[1].suppressed = true;
  RebuildStep row = PatternStep(4, "LPattern", {{"Count", 3}, {"Spacing", 0.02}}, {2});
  row.references = {kAlongX};
  steps.push_back(row);
  RebuildOutcome out = Rebuild(steps);
  ASSERT_TRUE(out.body);
  EXPECT_EQ(out.errors.back(), platform::kRebuildReferenceMissing);
  EXPECT_NEAR(Measured(out.body.Get()).volume, kPlateVolume - kHoleVolume, 1e-9);
}

}  // namespace patterntests
}  // namespace halvory::test
