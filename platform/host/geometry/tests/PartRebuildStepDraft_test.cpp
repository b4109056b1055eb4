// Step drafts along parting lines that rise against the direction of pull: the face turns about
// the plane square to the pull through the line's highest point, and a ledge runs along the line.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/host/IFace2.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace step_draft_test {

// A block 40 mm along x and 20 mm along y whose top falls from 12 mm at x = 0 to 6 mm at x = 40:
// its front face (y = 0) meets the sloping top along a parting line that falls along x.
constexpr double kLength = 0.04, kWidth = 0.02, kHigh = 0.012, kLow = 0.006;

SketchData Section() {
  SketchData s;
  s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};  // x, z; normal -y
  AddLine(s, 1, 0, 0, kLength, 0);
  AddLine(s, 2, kLength, 0, kLength, kLow);
  AddLine(s, 3, kLength, kLow, 0, kHigh);
  AddLine(s, 4, 0, kHigh, 0, 0);
  return s;
}

const std::uint64_t kFrontFace = FeatureFaceTag(1, platform::kTagStartCap);
const std::uint64_t kSlope = FeatureFaceTag(1, platform::kTagSegment + 3);
const std::uint64_t kFloor = FeatureFaceTag(1, platform::kTagSegment + 1);

RebuildStep Wedge(const SketchData* s) { return Step(1, "Boss", {{"Depth", kWidth}, {"ReverseDirection", 1}}, {s}); }

RebuildStep StepDraft(double angle, std::vector<EntityReference> lines, std::vector<std::pair<std::string, double>> more = {}) {
  std::vector<EntityReference> refs = {FaceRef(kFloor)};  // pull: up, against the floor's normal
  refs.insert(refs.end(), lines.begin(), lines.end());
  more.insert(more.end(), {{"Angle", angle}, {"DraftType", 3}, {"ReverseDirection", 1}});
  return Step(2, "Draft", std::move(more), {}, std::move(refs));
}

// The face above the block's sloping top: 20 mm high everywhere, so that the two front faces
// meet along the sloping line in one plane.
SketchData Above() {
  SketchData s = Section();
  s.segments.clear();
  AddLine(s, 1, 0, kHigh, kLength, kLow);
  AddLine(s, 2, kLength, kLow, kLength, 0.02);
  AddLine(s, 3, kLength, 0.02, 0, 0.02);
  AddLine(s, 4, 0, 0.02, 0, kHigh);
  return s;
}

double AreaOfTag(IBody2* body, std::uint64_t tag, int* count = nullptr) {
  double total = 0;
  for (const auto& face : Faces(body)) {
    if (platform::GetFaceTag(face.Get()) != tag) continue;
    double area = 0;
    face->GetArea(&area);
    total += area;
    if (count) ++*count;
  }
  return total;
}

TEST(PartRebuildStepDraft, AFaceBelowARisingPartingLineTurnsAboutItsHighestPointWithALedge) {
  const SketchData section = Section(), above = Above();
  const double whole = kWidth * kLength * (kHigh + kLow) / 2, line = std::hypot(kLength, kHigh - kLow);
  for (double angle : {0.05, 0.1}) {
    SCOPED_TRACE(angle);
    const double t = std::tan(angle);
    // Each point of the front face at height z under the line moves in by (12 mm - z) tan(angle).
    const double removed = t * (kHigh * kLength * (kHigh + kLow) / 2 - kLength * (kHigh * kHigh + kHigh * kLow + kLow * kLow) / 6);
    // The ledge: a right triangle along the line, 6 mm tan(angle) deep at its low end.
    const double ledge = 0.5 * line * (kHigh - kLow) * t;
    // On the sloping block the ledge lies in the slope, which loses that triangle.
    RebuildOutcome out = Rebuild({Wedge(&section), StepDraft(angle, {EdgeRef(kSlope, kFrontFace)})});
    ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
    EXPECT_NEAR(Measured(out.body.Get()).volume, whole - removed, 1e-9 * whole);
    EXPECT_NEAR(AreaOfTag(out.body.Get(), kSlope), line * kWidth - ledge, 1e-9 * line * kWidth);
    // The turned face keeps its tag and the draft lists it as its own.
    EXPECT_EQ(out.faceTags[1], (std::vector<std::uint64_t>{kFrontFace}));
    // Under a block standing on the slope, the two front faces meet in one plane; the lower one
    // turns and the ledge is a face of the draft's own.
    RebuildStep top = Step(3, "Boss", {{"Depth", kWidth}, {"ReverseDirection", 1}}, {&above});
    RebuildStep draft = StepDraft(angle, {EdgeRef(FeatureFaceTag(3, platform::kTagStartCap), kFrontFace)});
    draft.id = 4;
    RebuildOutcome split = Rebuild({Wedge(&section), top, draft});
    ASSERT_EQ(split.errors, (std::vector<long>{0, 0, 0}));
    EXPECT_NEAR(Measured(split.body.Get()).volume, kWidth * kLength * 0.02 - removed, 1e-9 * whole);
    int ledges = 0;
    EXPECT_NEAR(AreaOfTag(split.body.Get(), FeatureFaceTag(4, platform::kTagOther), &ledges), ledge, 1e-9 * ledge);
    EXPECT_EQ(ledges, 1);
  }
}

TEST(PartRebuildStepDraft, StepDraftsTheModellerCannotMakeAreReportedAndChangeNothing) {
  const SketchData section = Section();
  const double whole = kWidth * kLength * (kHigh + kLow) / 2;
  const std::uint64_t kEnd = FeatureFaceTag(1, platform::kTagSegment + 2), kBack = FeatureFaceTag(1, platform::kTagEndCap);
  struct Case {
    const char* name;
    RebuildStep draft;
    long error;
  } cases[] = {
      {"both faces of the line", StepDraft(0.05, {EdgeRef(kSlope, kFrontFace)}, {{"OtherFaces", 1}}), platform::kRebuildUnsupported},
      {"a face that is not along the pull", StepDraft(0.05, {EdgeRef(kFrontFace, kSlope)}), platform::kRebuildUnsupported},
      {"a rising and a level line together", StepDraft(0.05, {EdgeRef(kSlope, kFrontFace), EdgeRef(kFloor, kEnd)}),
       platform::kRebuildUnsupported},
      {"square steps turning both faces", StepDraft(0.05, {EdgeRef(kSlope, kFrontFace)}, {{"StepKind", 6}, {"OtherFaces", 1}}),
       platform::kRebuildUnsupported},
      {"square steps on a line along the pull", StepDraft(0.05, {EdgeRef(kBack, kEnd)}, {{"StepKind", 6}}), platform::kRebuildFailed},
      {"material added at the ledge", StepDraft(-0.05, {EdgeRef(kSlope, kFrontFace)}), platform::kRebuildUnsupported},
      {"a line along the pull", StepDraft(0.05, {EdgeRef(kBack, kEnd)}), platform::kRebuildFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildOutcome out = Rebuild({Wedge(&section), c.draft});
    EXPECT_EQ(out.errors, (std::vector<long>{0, c.error}));
    EXPECT_NEAR(Measured(out.body.Get()).volume, whole, 1e-12);
  }
}

TEST(PartRebuildStepDraft, SquareStepsTurnTheFaceUpToALedgeSquareToThePullAtTheLinesNearEnd) {
  // The front face under the falling line turns about the plane through its highest point (12
  // mm) up to the plane through its lowest (6 mm); there a level ledge (6 mm x tan(angle) deep
  // all along) meets the triangle of the face that stands between 6 mm and the line. What goes
  // is a prism along x: at height z < 6 mm the face moves in by (12 mm - z) tan(angle).
  const SketchData section = Section();
  const double whole = kWidth * kLength * (kHigh + kLow) / 2;
  for (double angle : {0.05, 0.1}) {
    SCOPED_TRACE(angle);
    const double t = std::tan(angle);
    RebuildOutcome out = Rebuild({Wedge(&section), StepDraft(angle, {EdgeRef(kSlope, kFrontFace)}, {{"StepKind", 6}})});
    ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
    const double removed = kLength * t * (kHigh * kLow - kLow * kLow / 2);
    EXPECT_NEAR(Measured(out.body.Get()).volume, whole - removed, 1e-9 * whole);
    // The ledge: a level strip along the whole face; the slope is untouched.
    int ledges = 0;
    EXPECT_NEAR(AreaOfTag(out.body.Get(), FeatureFaceTag(2, platform::kTagOther), &ledges), kLength * (kHigh - kLow) * t, 1e-9 * kLength * kLow);
    EXPECT_EQ(ledges, 1);
    EXPECT_NEAR(AreaOfTag(out.body.Get(), kSlope), std::hypot(kLength, kHigh - kLow) * kWidth, 1e-12);
    // The turned stretch and the triangle left standing keep the front face's tag: the turned
    // part is 6 mm / cos(angle) high, the triangle half of 40 x 6 mm.
    int fronts = 0;
    EXPECT_NEAR(AreaOfTag(out.body.Get(), kFrontFace, &fronts), kLength * kLow / std::cos(angle) + kLength * (kHigh - kLow) / 2, 1e-9 * kLength * kHigh);
    EXPECT_EQ(fronts, 2);
    // The draft's own faces: the front face it turned and the ledge it made.
    EXPECT_EQ(out.faceTags[1], (std::vector<std::uint64_t>{kFrontFace, FeatureFaceTag(2, platform::kTagOther)}));
  }
}

TEST(PartRebuildStepDraft, SquareStepsAlongLinesOneAfterAnotherMakeAStair) {
  // A block whose top falls from 14 to 10 mm over its first 20 mm and from 10 to 8 mm over the
  // next 20: the front face has two parting lines, each a prism of its own under it.
  const double x1 = 0.02, z0 = 0.014, z1 = 0.01, z2 = 0.008;
  SketchData s;
  s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  AddLine(s, 1, 0, 0, kLength, 0);
  AddLine(s, 2, kLength, 0, kLength, z2);
  AddLine(s, 3, kLength, z2, x1, z1);
  AddLine(s, 4, x1, z1, 0, z0);
  AddLine(s, 5, 0, z0, 0, 0);
  const std::uint64_t near = FeatureFaceTag(1, platform::kTagSegment + 4), far = FeatureFaceTag(1, platform::kTagSegment + 3);
  const double whole = kWidth * (x1 * (z0 + z1) / 2 + (kLength - x1) * (z1 + z2) / 2);
  const double angle = 0.08, t = std::tan(angle);
  auto prism = [&](double length, double high, double low) { return length * t * (high * low - low * low / 2); };
  RebuildOutcome out = Rebuild({Wedge(&s), StepDraft(angle, {EdgeRef(near, kFrontFace), EdgeRef(far, kFrontFace)}, {{"StepKind", 6}})});
  ASSERT_EQ(out.errors, (std::vector<long>{0, 0}));
  const double removed = prism(x1, z0, z1) + prism(kLength - x1, z1, z2);
  EXPECT_NEAR(Measured(out.body.Get()).volume, whole - removed, 1e-9 * whole);
  // The draft's faces: two ledges, each as long as its line's stretch and as deep as its line
  // falls x tan(angle), and the riser at x1 where the first stretch, turned further in, ends.
  int made = 0;
  const double ledges = x1 * (z0 - z1) * t + (kLength - x1) * (z1 - z2) * t;
  const double riser = z2 * (z0 - z1) * t + t * ((z0 * z1 - z1 * z1 / 2) - (z0 * z2 - z2 * z2 / 2));
  EXPECT_NEAR(AreaOfTag(out.body.Get(), FeatureFaceTag(2, platform::kTagOther), &made), ledges + riser, 1e-9 * (ledges + riser));
  EXPECT_EQ(made, 3);
}

}  // namespace step_draft_test
}  // namespace halvory::test
