// A rebuild with a memory of the last one: it makes only the steps from the first that changed,
// and what it makes equals a rebuild of every step (volumes, areas, face tags and errors on the
// real bodies); it ends early below a roll-back bar and goes on from there; a refused change is
// taken back.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/GeometryFixtures.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace memory_test {

using platform::RebuildMemory;

// A 40 x 20 x 10 mm block (1), a pocket 2 mm deep (2), a fillet on the pocket's upright edge
// (3), a hole of 4 mm beside it (4) and a chamfer on the block's top front edge (5).
const SketchData kBlock = Rectangle(0, 0, 0.04, 0.02);
const SketchData kPocket = Rectangle(0.005, 0.005, 0.015, 0.015, 0.01);
const SketchData kHolePoint = Points({{0.03, 0.01}}, 0.01);

std::vector<RebuildStep> Part() {
  return {Step(1, "Boss", {{"Depth", 0.01}}, {&kBlock}),
          Step(2, "Cut", {{"Depth", 0.002}, {"ReverseDirection", 1}}, {&kPocket}),
          Step(3, "Fillet", {{"Radius", 0.001}}, {},
               {EdgeRef(FeatureFaceTag(2, platform::kTagSegment + 1), FeatureFaceTag(2, platform::kTagSegment + 2))}),
          Step(4, "SketchHole", {{"Diameter", 0.004}, {"Depth", 0.005}}, {&kHolePoint}),
          Step(5, "Chamfer", {{"Distance", 0.001}}, {},
               {EdgeRef(FeatureFaceTag(1, platform::kTagEndCap), FeatureFaceTag(1, platform::kTagSegment + 1))})};
}

// What a rebuild made, as measured on its body.
struct Made {
  std::vector<long> errors;
  std::vector<std::vector<std::uint64_t>> faceTags;
  double volume = 0, area = 0;
};

Made MadeBy(const RebuildOutcome& out) {
  Made m{out.errors, out.faceTags};
  if (out.body) {
    Measure v = Measured(out.body.Get());
    m.volume = v.volume;
    m.area = v.area;
  }
  return m;
}

void ExpectSame(const Made& a, const Made& b) {
  EXPECT_EQ(a.errors, b.errors);
  EXPECT_EQ(a.faceTags, b.faceTags);
  EXPECT_NEAR(a.volume, b.volume, 1e-12 * b.volume);
  EXPECT_NEAR(a.area, b.area, 1e-12 * b.area);
}

Made Fresh(const std::vector<RebuildStep>& steps, size_t end = SIZE_MAX) {
  RebuildOutcome out;
  EXPECT_EQ(platform::RebuildPart(steps, &out, nullptr, end), S_OK);
  return MadeBy(out);
}

Made WithMemory(const std::vector<RebuildStep>& steps, RebuildMemory& memory, size_t end = SIZE_MAX) {
  RebuildOutcome out;
  EXPECT_EQ(platform::RebuildPart(steps, &out, &memory, end), S_OK);
  return MadeBy(out);
}

TEST(RebuildMemory, AChangeRebuildsFromItsStepOnAndMakesWhatAFullRebuildMakes) {
  std::vector<RebuildStep> steps = Part();
  RebuildMemory memory;
  ExpectSame(WithMemory(steps, memory), Fresh(steps));
  EXPECT_EQ(memory.FirstMade(), 0u);
  // Nothing changed: nothing is made.
  ExpectSame(WithMemory(steps, memory), Fresh(steps));
  EXPECT_EQ(memory.FirstMade(), steps.size());

  struct Edit {
    const char* what;
    size_t step;
    std::function<void(RebuildStep&)> change;
  };
  const Edit edits[] = {
      {"the hole wider", 3, [](RebuildStep& s) { s.numbers[0].second = 0.005; }},
      {"the fillet's radius", 2, [](RebuildStep& s) { s.numbers[0].second = 0.0015; }},
      {"the pocket deeper: the fillet and the hole after it follow", 1, [](RebuildStep& s) { s.numbers[0].second = 0.004; }},
      {"the chamfer suppressed", 4, [](RebuildStep& s) { s.suppressed = true; }},
      {"the block taller", 0, [](RebuildStep& s) { s.numbers[0].second = 0.012; }},
      {"a fillet too big to make", 2, [](RebuildStep& s) { s.numbers[0].second = 0.05; }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    e.change(steps[e.step]);
    const Made made = WithMemory(steps, memory);
    EXPECT_EQ(memory.FirstMade(), e.step);
    ExpectSame(made, Fresh(steps));
  }
  EXPECT_EQ(memory.Fingerprint(), platform::RebuildFingerprint(steps));
}

TEST(RebuildMemory, ARefusedChangeIsTakenBackAndTheStepsAfterItAreNotMadeAgain) {
  std::vector<RebuildStep> steps = Part();
  RebuildMemory memory;
  const Made before = WithMemory(steps, memory);
  const std::string fingerprint = memory.Fingerprint();
  // The fillet grows past what the pocket can take: the caller refuses it and takes it back.
  steps[2].numbers[0].second = 0.05;
  EXPECT_EQ(WithMemory(steps, memory).errors[2], platform::kRebuildFailed);
  EXPECT_NE(memory.Fingerprint(), fingerprint);
  memory.TakeBack();
  steps[2].numbers[0].second = 0.001;
  ExpectSame(WithMemory(steps, memory), before);
  EXPECT_EQ(memory.FirstMade(), steps.size());
  EXPECT_EQ(memory.Fingerprint(), fingerprint);
  // Once only: a second take-back changes nothing.
  memory.TakeBack();
  ExpectSame(WithMemory(steps, memory), before);
  EXPECT_EQ(memory.FirstMade(), steps.size());
}

TEST(RebuildMemory, ARebuildEndingEarlyKeepsTheStepsAfterItsEnd) {
  std::vector<RebuildStep> steps = Part();
  RebuildMemory memory;
  WithMemory(steps, memory);
  // Ended above the hole (a roll-back bar): the body of the first three steps, nothing made.
  for (size_t end : {size_t(3), size_t(1), size_t(4)}) {
    SCOPED_TRACE(end);
    const Made made = WithMemory(steps, memory, end);
    EXPECT_EQ(memory.FirstMade(), end);
    ExpectSame(made, Fresh(steps, end));
    for (size_t i = end; i < steps.size(); ++i) EXPECT_TRUE(made.faceTags[i].empty()) << i;
    EXPECT_EQ(memory.Fingerprint(), platform::RebuildFingerprint(steps, end));
  }
  // A change above the end makes the steps up to it; going on to the end makes the rest.
  steps[1].numbers[0].second = 0.003;
  ExpectSame(WithMemory(steps, memory, 2), Fresh(steps, 2));
  EXPECT_EQ(memory.FirstMade(), 1u);
  ExpectSame(WithMemory(steps, memory), Fresh(steps));
  EXPECT_EQ(memory.FirstMade(), 2u);
}

TEST(RebuildMemory, AChangeUndoneTakesBackTheGenerationBeforeItWithoutMakingIt) {
  struct Undo {
    const char* what;
    size_t step;
    std::function<void(RebuildStep&)> change;
  };
  const Undo undos[] = {
      {"the chamfer suppressed, then unsuppressed", 4, [](RebuildStep& s) { s.suppressed = true; }},
      {"the fillet suppressed, then unsuppressed", 2, [](RebuildStep& s) { s.suppressed = true; }},
      {"the pocket deeper, then its depth written back", 1, [](RebuildStep& s) { s.numbers[0].second = 0.004; }},
      {"the block taller, then its height written back", 0, [](RebuildStep& s) { s.numbers[0].second = 0.012; }},
  };
  const std::vector<RebuildStep> original = Part();
  const Made originalMade = Fresh(original);
  for (const Undo& u : undos) {
    SCOPED_TRACE(u.what);
    std::vector<RebuildStep> changed = original;
    u.change(changed[u.step]);
    const Made changedMade = Fresh(changed);
    RebuildMemory memory;
    WithMemory(original, memory);
    ExpectSame(WithMemory(changed, memory), changedMade);
    EXPECT_EQ(memory.FirstMade(), u.step);
    // Back and forth: each generation is the memory's other one and nothing is made.
    for (bool back : {true, false, true}) {
      const std::vector<RebuildStep>& steps = back ? original : changed;
      ExpectSame(WithMemory(steps, memory), back ? originalMade : changedMade);
      EXPECT_EQ(memory.FirstMade(), steps.size());
      EXPECT_EQ(memory.Fingerprint(), platform::RebuildFingerprint(steps));
    }
    // Taking back the last rebuild returns to the changed part.
    memory.TakeBack();
    EXPECT_EQ(memory.Fingerprint(), platform::RebuildFingerprint(changed));
    ExpectSame(WithMemory(changed, memory), changedMade);
    EXPECT_EQ(memory.FirstMade(), changed.size());
  }
  // Two generations only: after a second change the first is made again, not taken for it.
  std::vector<RebuildStep> steps = Part();
  RebuildMemory memory;
  WithMemory(steps, memory);
  steps[3].numbers[0].second = 0.005;
  WithMemory(steps, memory);
  steps[3].numbers[0].second = 0.006;
  WithMemory(steps, memory);
  steps[3].numbers[0].second = 0.004;
  ExpectSame(WithMemory(steps, memory), Fresh(steps));
  EXPECT_EQ(memory.FirstMade(), 3u);
  // A suppression taken back while the bar stands higher: the steps up to the bar come back.
  steps[1].suppressed = true;
  ExpectSame(WithMemory(steps, memory, 3), Fresh(steps, 3));
  steps[1].suppressed = false;
  ExpectSame(WithMemory(steps, memory, 3), Fresh(steps, 3));
  EXPECT_EQ(memory.FirstMade(), 3u);
  ExpectSame(WithMemory(steps, memory), Fresh(steps));
  EXPECT_EQ(memory.FirstMade(), steps.size());
}

TEST(RebuildMemory, StepsKnownUnderTheirStampAreNotComparedAgainWhenTheEndMoves) {
  std::vector<RebuildStep> steps = Part();
  std::vector<std::string> keys = platform::RebuildStepKeys(steps);
  ASSERT_EQ(keys.size(), steps.size());
  platform::KnownSteps known{7, &keys};
  RebuildMemory memory;
  auto rebuild = [&](size_t end) {
    RebuildOutcome out;
    EXPECT_EQ(platform::RebuildPart(steps, &out, &memory, end, &known), S_OK);
    return MadeBy(out);
  };
  ExpectSame(rebuild(SIZE_MAX), Fresh(steps));
  for (size_t end : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(0), size_t(4)}) {
    SCOPED_TRACE(end);
    ExpectSame(rebuild(end), Fresh(steps, end));
    EXPECT_EQ(memory.FirstMade(), end);
    EXPECT_EQ(memory.Fingerprint(), platform::RebuildFingerprint(steps, end));
  }
  // The stamp is the caller's word: a step changed under the same stamp is not looked at ...
  steps[3].numbers[0].second = 0.005;
  const Made unchanged = Fresh(Part());
  keys[3] = platform::RebuildStepKeys(steps)[3];
  ExpectSame(rebuild(SIZE_MAX), unchanged);
  EXPECT_EQ(memory.FirstMade(), steps.size());
  // ... and under a new one it is made, from its step on.
  known.stamp = 8;
  ExpectSame(rebuild(SIZE_MAX), Fresh(steps));
  EXPECT_EQ(memory.FirstMade(), 3u);
  // Keys that are not one per step are not taken: every step is compared.
  std::vector<std::string> fewer(keys.begin(), keys.begin() + 2);
  known = {8, &fewer};
  steps[4].suppressed = true;
  ExpectSame(rebuild(SIZE_MAX), Fresh(steps));
  EXPECT_EQ(memory.FirstMade(), 4u);
}

TEST(RebuildMemory, FaceListsCarriedFromTheEndBeforeAreThoseOfAFreshRebuild) {
  // Under a store, the features' face lists and the body's face count are carried from the end
  // handed out before, and under the same stamp only the lists that changed are handed out: a
  // caller that keeps the others holds those of a fresh rebuild at every end, also where a later
  // cut takes away every face an earlier feature made (the hole, under a cut deeper than it).
  std::vector<RebuildStep> steps = Part();
  const SketchData overHole = Rectangle(0.025, 0.005, 0.035, 0.015, 0.01);
  steps.push_back(Step(6, "Cut", {{"Depth", 0.006}, {"ReverseDirection", 1}}, {&overHole}));
  const std::vector<std::string> keys = platform::RebuildStepKeys(steps);
  const platform::KnownSteps known{7, &keys};
  platform::MassShares shares;
  RebuildMemory memory;
  memory.MeasureIn(&shares);
  std::vector<std::vector<std::uint64_t>> kept(steps.size());
  std::map<size_t, Made> fresh;
  for (size_t end : {size_t(0), size_t(2), size_t(4), size_t(5), size_t(6)}) fresh[end] = Fresh(steps, end);
  bool anyPartial = false;
  for (size_t end : {size_t(6), size_t(5), size_t(6), size_t(2), size_t(0), size_t(6), size_t(4), size_t(5)}) {
    SCOPED_TRACE(end);
    RebuildOutcome out;
    ASSERT_EQ(platform::RebuildPart(steps, &out, &memory, end, &known), S_OK);
    anyPartial = anyPartial || out.onlyChangedLists;
    if (!out.onlyChangedLists) kept = out.faceTags;
    for (size_t i : out.changedLists) kept[i] = out.faceTags[i];
    EXPECT_EQ(kept, fresh[end].faceTags);
    EXPECT_EQ(out.errors, fresh[end].errors);
    if (end == 0) continue;
    ASSERT_TRUE(out.body);
    long count = 0;
    ASSERT_EQ(out.body->GetFaceCount(&count), S_OK);
    EXPECT_EQ(size_t(count), platform::GetFaceTags(out.body.Get()).size());
  }
  EXPECT_TRUE(anyPartial);
  EXPECT_TRUE(fresh[6].faceTags[3].empty());
  EXPECT_FALSE(fresh[5].faceTags[3].empty());
}

TEST(RebuildMemory, ABodyAnswersItsFaceTagsAndMassAlikeBeforeAndAfterItsFacesAreMade) {
  // The bodies a rebuild hands out make their topology objects when first asked for: the face
  // count, tags (in face order) and mass they answer before that are those they answer after.
  const std::vector<RebuildStep> steps = Part();
  for (size_t end : {size_t(1), size_t(3), size_t(5)}) {
    SCOPED_TRACE(end);
    RebuildOutcome asked, made;
    ASSERT_EQ(platform::RebuildPart(steps, &asked, nullptr, end), S_OK);
    ASSERT_EQ(platform::RebuildPart(steps, &made, nullptr, end), S_OK);
    ASSERT_TRUE(asked.body && made.body);
    com::ComPtr<IFace2> first;
    ASSERT_EQ(made.body->IGetFirstFace(first.Put()), S_OK);
    ASSERT_TRUE(first);
    const std::vector<std::uint64_t> tags = platform::GetFaceTags(asked.body.Get());
    long count = 0, madeCount = 0;
    EXPECT_EQ(asked.body->GetFaceCount(&count), S_OK);
    EXPECT_EQ(made.body->GetFaceCount(&madeCount), S_OK);
    EXPECT_EQ(count, madeCount);
    EXPECT_EQ(tags.size(), size_t(count));
    EXPECT_EQ(tags, platform::GetFaceTags(made.body.Get()));
    for (std::uint64_t tag : tags) EXPECT_NE(tag, 0u);
    EXPECT_NEAR(Measured(asked.body.Get()).volume, Measured(made.body.Get()).volume, 1e-12 * Measured(made.body.Get()).volume);
    // Asked for its faces now, the first body's tags are still those.
    com::ComPtr<IFace2> again;
    ASSERT_EQ(asked.body->IGetFirstFace(again.Put()), S_OK);
    EXPECT_EQ(platform::GetFaceTags(asked.body.Get()), tags);
  }
}

}  // namespace memory_test
}  // namespace halvory::test
