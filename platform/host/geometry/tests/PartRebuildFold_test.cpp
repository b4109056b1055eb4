// Unfolds and folds of a bent sheet, the whole-part flatten and process bends, and lofted
// bends, on real bodies: volumes and lengths against their closed forms, the fixed face kept
// in place, refused definitions.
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
namespace foldtests {

constexpr double kT = 0.002, kR = 0.003, kW = 0.04, kK = 0.4;
// A base flange bent up and along again (corners of 90 degrees, the first towards the
// material), and a flange of 20 mm turned up off its last end.
SketchData Profile() {
  SketchData s = Plane();
  AddLine(s, 1, 0, 0, 0.05, 0);
  AddLine(s, 2, 0.05, 0, 0.05, 0.03);
  AddLine(s, 3, 0.05, 0.03, 0.09, 0.03);
  return s;
}
const SketchData kProfile = Profile();
const double kFlats = (0.05 - (kR + kT)) + (0.03 - (kR + kT) - kR) + (0.04 - kR) + 0.02;
const double kDeveloped = kPi / 2 * (kR + kK * kT);
double Ring(double a) { return a / 2 * ((kR + kT) * (kR + kT) - kR * kR); }

std::vector<RebuildStep> Bent() {
  return {Step(1, "SheetMetal", {{"Thickness", kT}, {"BendRadius", kR}, {"BendAllowanceType", 2}, {"KFactor", kK}}),
          Step(2, "SMBaseFlange", {{"Thickness", kT}, {"BendRadius", kR}, {"Depth", kW}}, {&kProfile}),
          Step(3, "EdgeFlange", {{"Length", 0.02}, {"Angle", kPi / 2}, {"BendRadius", kR}}, {}, {FaceRef(FeatureFaceTag(2, 5))})};
}
RebuildStep Folding(long id, const char* type, std::vector<long> features, std::vector<EntityReference> fixed = {}) {
  RebuildStep s = Step(id, type, {}, {}, std::move(fixed));
  s.seeds = std::move(features);
  return s;
}
std::vector<RebuildStep> With(std::vector<RebuildStep> more) {
  std::vector<RebuildStep> steps = Bent();
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

std::array<double, 6> Box(IBody2* body) {
  std::array<double, 6> b{};
  EXPECT_EQ(body->IGetBodyBox(b.data()), S_OK);
  return b;
}
void ExpectValid(IBody2* body) {
  long valid = 0;
  EXPECT_EQ(body->Check(&valid), S_OK);
  EXPECT_EQ(valid, 1);
}
size_t BendFaces(IBody2* body) {
  size_t n = 0;
  for (auto& f : Faces(body)) {
    const std::uint32_t local = std::uint32_t(platform::GetFaceTag(f.Get()));
    n += local >= platform::kTagBend && local < platform::kTagBend + 0x1000;
  }
  return n;
}
void ExpectBoxNear(const std::array<double, 6>& a, const std::array<double, 6>& b) {
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

TEST(PartRebuildFold, AnUnfoldLaysTheNamedBendsFlatAndAFoldBendsThemBack) {
  RebuildOutcome bent = Rebuild(Bent());
  ASSERT_TRUE(bent.body);
  const double bentVolume = kW * (kT * kFlats + 3 * Ring(kPi / 2));
  ASSERT_NEAR(Measured(bent.body.Get()).volume, bentVolume, 1e-12);
  const auto bentBox = Box(bent.body.Get());
  const std::uint64_t firstFlat = FeatureFaceTag(2, platform::kTagSegment + 1);
  const std::uint64_t flangeFlat = FeatureFaceTag(3, 6);

  // The flange's bend laid flat: the flange runs on along the base's last flat, by the bend's
  // developed length; the base flange's first flat stays.
  RebuildOutcome unfolded = Rebuild(With({Folding(4, "UnFold", {3})}));
  ASSERT_TRUE(unfolded.body);
  EXPECT_EQ(unfolded.errors.back(), platform::kRebuildOk);
  ExpectValid(unfolded.body.Get());
  EXPECT_NEAR(Measured(unfolded.body.Get()).volume, kW * (kT * (kFlats + kDeveloped) + 2 * Ring(kPi / 2)), 1e-12);
  EXPECT_EQ(BendFaces(unfolded.body.Get()), 4u);
  const auto box = Box(unfolded.body.Get());
  EXPECT_NEAR(box[3], 0.09 + kDeveloped + 0.02, 1e-9);
  EXPECT_NEAR(box[4], 0.03 + kT, 1e-9);
  ExpectBoxNear(TagBox(unfolded.body.Get(), firstFlat), TagBox(bent.body.Get(), firstFlat));

  // Folded back: the body of before, its bend faces back under their flange's tags.
  RebuildOutcome folded = Rebuild(With({Folding(4, "UnFold", {3}), Folding(5, "Fold", {3})}));
  ASSERT_TRUE(folded.body);
  EXPECT_EQ(folded.errors.back(), platform::kRebuildOk);
  ExpectValid(folded.body.Get());
  EXPECT_NEAR(Measured(folded.body.Get()).volume, bentVolume, 1e-12);
  EXPECT_EQ(BendFaces(folded.body.Get()), 6u);
  ExpectBoxNear(Box(folded.body.Get()), bentBox);
  ExpectBoxNear(TagBox(folded.body.Get(), flangeFlat), TagBox(bent.body.Get(), flangeFlat));

  // Fixed on the flange's flat, the flange stays and the base flange turns down instead: its
  // first flat ends up upright.
  RebuildOutcome fixedFlange = Rebuild(With({Folding(4, "UnFold", {2, 3}, {FaceRef(flangeFlat)})}));
  ASSERT_TRUE(fixedFlange.body);
  EXPECT_EQ(fixedFlange.errors.back(), platform::kRebuildOk);
  ExpectValid(fixedFlange.body.Get());
  EXPECT_NEAR(Measured(fixedFlange.body.Get()).volume, kW * kT * (kFlats + 3 * kDeveloped), 1e-12);
  EXPECT_EQ(BendFaces(fixedFlange.body.Get()), 0u);
  ExpectBoxNear(TagBox(fixedFlange.body.Get(), flangeFlat), TagBox(bent.body.Get(), flangeFlat));
  const auto flat = Box(fixedFlange.body.Get());
  EXPECT_NEAR(flat[3] - flat[0], kT, 1e-9);  // one plate in the flange's plane
  EXPECT_NEAR(flat[4] - flat[1], kFlats + 3 * kDeveloped, 1e-9);
}

TEST(PartRebuildFold, FlattenBendsLaysEveryBendFlatAndProcessBendsBendsThemBack) {
  RebuildOutcome bent = Rebuild(Bent());
  ASSERT_TRUE(bent.body);
  const std::uint64_t firstFlat = FeatureFaceTag(2, platform::kTagSegment + 1);
  RebuildOutcome flat = Rebuild(With({Step(4, "FlattenBends", {})}));
  ASSERT_TRUE(flat.body);
  EXPECT_EQ(flat.errors.back(), platform::kRebuildOk);
  ExpectValid(flat.body.Get());
  const double length = kFlats + 3 * kDeveloped;
  EXPECT_NEAR(Measured(flat.body.Get()).volume, kW * kT * length, 1e-12);
  const auto box = Box(flat.body.Get());
  EXPECT_NEAR(box[3] - box[0], length, 1e-9);
  EXPECT_NEAR(box[4] - box[1], kT, 1e-9);
  ExpectBoxNear(TagBox(flat.body.Get(), firstFlat), TagBox(bent.body.Get(), firstFlat));

  // Processed, every bend is bent again; with nothing flat, processing changes nothing.
  for (auto steps : {With({Step(4, "FlattenBends", {}), Step(5, "ProcessBends", {})}), With({Step(5, "ProcessBends", {})})}) {
    RebuildOutcome back = Rebuild(steps);
    ASSERT_TRUE(back.body);
    EXPECT_EQ(back.errors.back(), platform::kRebuildOk);
    ExpectValid(back.body.Get());
    EXPECT_NEAR(Measured(back.body.Get()).volume, Measured(bent.body.Get()).volume, 1e-12);
    EXPECT_EQ(BendFaces(back.body.Get()), 6u);
    ExpectBoxNear(Box(back.body.Get()), Box(bent.body.Get()));
  }
}

TEST(PartRebuildFold, FoldsAndUnfoldsThatCannotBeMadeAreRefused) {
  const std::uint64_t bendFace = FeatureFaceTag(3, platform::kTagBend);
  struct Case {
    const char* name;
    std::vector<RebuildStep> more;
    long error;
  };
  const std::vector<Case> cases = {
      {"no features", {Folding(4, "UnFold", {})}, platform::kRebuildReferenceMissing},
      {"a feature without bends", {Folding(4, "UnFold", {1})}, platform::kRebuildReferenceMissing},
      {"a fold of a bend that is bent", {Folding(4, "Fold", {3})}, platform::kRebuildFailed},
      {"an unfold of a bend already flat", {Folding(4, "UnFold", {3}), Folding(5, "UnFold", {3})}, platform::kRebuildFailed},
      {"fixed on a bend it unfolds", {Folding(4, "UnFold", {3}, {FaceRef(bendFace)})}, platform::kRebuildFailed},
      {"fixed on a face of no piece", {Folding(4, "UnFold", {3}, {FaceRef(FeatureFaceTag(9, 1))})}, platform::kRebuildReferenceMissing},
  };
  RebuildOutcome bent = Rebuild(Bent());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild(With(c.more));
    EXPECT_EQ(out.errors.back(), c.error);
    ASSERT_TRUE(out.body);
    // A refused step leaves the body as the steps before made it.
    const double before = c.more.size() > 1 ? kW * (kT * (kFlats + kDeveloped) + 2 * Ring(kPi / 2)) : Measured(bent.body.Get()).volume;
    EXPECT_NEAR(Measured(out.body.Get()).volume, before, 1e-12);
  }
  // A sheet without a body to work on.
  RebuildOutcome none = Rebuild({Folding(1, "UnFold", {3})});
  EXPECT_EQ(none.errors.back(), platform::kRebuildNoBody);
}

// An arc of the sketch from (r, 0) counter-clockwise to (-r, 0): half a circle about the origin.
SketchData HalfCircle(double r, double z) {
  SketchData s = Plane(z);
  s.segments.push_back({1, platform::kSegmentArc, {0, 0, r, 0, -r, 0}, false, ""});
  return s;
}
SketchData Segment(double x0, double y0, double x1, double y1, double z) {
  SketchData s = Plane(z);
  AddLine(s, 1, x0, y0, x1, y1);
  return s;
}

TEST(PartRebuildLoftedBend, LoftedBendsHaveTheVolumeOfTheirSheet) {
  const double r = 0.02, h = 0.03, t = 0.002, L = 0.05, d = 0.01;
  const SketchData low = HalfCircle(r, 0), high = HalfCircle(r, h);
  const SketchData lowLine = Segment(0, 0, L, 0, 0), highLine = Segment(0, d, L, d, h);
  // A half circle faceted into n equal chords, the material inside: each facet a trapezoid
  // between the apothems a and a - t, and the ends square to their facets.
  auto faceted = [&](long n) {
    const double phi = kPi / 2 / double(n), a = r * std::cos(phi);
    return h * (double(n) * std::tan(phi) * (2 * a * t - t * t) + t * t * std::tan(phi));
  };
  // Chord tolerance: three facets of 60 degrees stay within 2.7 mm of the arc, two would not.
  const double tolerance = 0.0027;
  ASSERT_LT(r * (1 - std::cos(kPi / 6)), tolerance);
  ASSERT_GT(r * (1 - std::cos(kPi / 4)), tolerance);
  struct Case {
    const char* name;
    std::vector<const SketchData*> sketches;
    std::vector<std::pair<std::string, double>> numbers;
    double volume;
  };
  const std::vector<Case> cases = {
      {"formed, inside", {&low, &high}, {{"Thickness", t}}, h * kPi / 2 * (2 * r * t - t * t)},
      {"formed, outside", {&low, &high}, {{"Thickness", t}, {"ReverseThickness", 1}}, h * kPi / 2 * (2 * r * t + t * t)},
      {"three bends", {&low, &high}, {{"Thickness", t}, {"Faceted", 1}, {"FacetType", 0}, {"BendCount", 3}}, faceted(4)},
      {"chord tolerance", {&low, &high}, {{"Thickness", t}, {"Faceted", 1}, {"FacetType", 1}, {"ChordTolerance", tolerance}}, faceted(3)},
      {"a sloping strip", {&lowLine, &highLine}, {{"Thickness", t}}, L * std::hypot(h, d) * t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Step(1, "LoftedBend", c.numbers, c.sketches)});
    EXPECT_EQ(out.errors.back(), platform::kRebuildOk);
    ASSERT_TRUE(out.body);
    ExpectValid(out.body.Get());
    EXPECT_NEAR(Measured(out.body.Get()).volume, c.volume, c.volume * 1e-7);
  }
  // The formed sheet's ends lie in the two sketch planes.
  RebuildOutcome formed = Rebuild({Step(1, "LoftedBend", {{"Thickness", t}}, {&low, &high})});
  ASSERT_TRUE(formed.body);
  EXPECT_NEAR(TagBox(formed.body.Get(), FeatureFaceTag(1, platform::kTagStartCap))[5], 0, 1e-9);
  EXPECT_NEAR(TagBox(formed.body.Get(), FeatureFaceTag(1, platform::kTagEndCap))[2], h, 1e-9);
}

TEST(PartRebuildLoftedBend, ProfilesThatMakeNoSheetAreRefused) {
  const SketchData low = HalfCircle(0.02, 0), same = HalfCircle(0.01, 0), high = HalfCircle(0.02, 0.03);
  SketchData closed = Rectangle(0, 0, 0.01, 0.01, 0.03);
  SketchData tilted = HalfCircle(0.02, 0.03);
  tilted.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0.03, 1};
  struct Case {
    const char* name;
    std::vector<const SketchData*> sketches;
    std::vector<std::pair<std::string, double>> numbers;
    long error;
  };
  const std::vector<Case> cases = {
      {"one profile", {&low}, {{"Thickness", 0.002}}, platform::kRebuildProfile},
      {"both on one plane", {&low, &same}, {{"Thickness", 0.002}}, platform::kRebuildProfile},
      {"planes not parallel", {&low, &tilted}, {{"Thickness", 0.002}}, platform::kRebuildProfile},
      {"a closed profile", {&low, &closed}, {{"Thickness", 0.002}}, platform::kRebuildProfile},
      {"no thickness", {&low, &high}, {{"Thickness", 0}}, platform::kRebuildFailed},
      {"no bends", {&low, &high}, {{"Thickness", 0.002}, {"Faceted", 1}, {"BendCount", 0}}, platform::kRebuildFailed},
      {"no tolerance", {&low, &high}, {{"Thickness", 0.002}, {"Faceted", 1}, {"FacetType", 1}}, platform::kRebuildFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Step(1, "LoftedBend", c.numbers, c.sketches)});
    EXPECT_EQ(out.errors.back(), c.error);
    EXPECT_FALSE(out.body);
  }
}

}  // namespace foldtests
}  // namespace halvory::test
