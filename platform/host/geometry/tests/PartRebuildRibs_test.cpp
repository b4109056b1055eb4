// Face fillets, ribs and domes that rise along a direction edge in the parametric modeller,
// measured against the volumes their parameters give; the options it does not make.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/geometry/tests/RebuildFixtures.h"

namespace halvory::test {
namespace rib_rebuild_test {

// A 40 x 20 x 10 mm block.
constexpr double kA = 0.04, kB = 0.02, kH = 0.01;
const SketchData kRibBlock = Rectangle(0, 0, kA, kB);
RebuildStep RibBlock() { return Step(1, "Boss", {{"Depth", kH}}, {&kRibBlock}); }
const std::uint64_t kTop = FeatureFaceTag(1, platform::kTagEndCap);
const std::uint64_t kFront = FeatureFaceTag(1, platform::kTagSegment + 1);
const std::uint64_t kRight = FeatureFaceTag(1, platform::kTagSegment + 2);
const std::uint64_t kBack = FeatureFaceTag(1, platform::kTagSegment + 3);
constexpr double kQuarter = 1 - M_PI / 4;

RebuildStep FaceFillet(std::vector<EntityReference> faces, long first, std::vector<std::pair<std::string, double>> more = {})
{
    more.insert(more.begin(), {{"Radius", 0.002}, {"FilletType", 2}, {"FirstFaceSetCount", double(first)}});
    return Step(2, "Fillet", std::move(more), {}, std::move(faces));
}

TEST(FaceFillets, RoundTheEdgesWhereTheirSetsMeet)
{
    // The top against the front: the edge between them, as an edge fillet makes it.
    RebuildOutcome face = Rebuild({RibBlock(), FaceFillet({FaceRef(kTop), FaceRef(kFront)}, 1)});
    RebuildOutcome edge = Rebuild({RibBlock(), Step(2, "Fillet", {{"Radius", 0.002}}, {}, {EdgeRef(kTop, kFront)})});
    EXPECT_EQ(face.errors, (std::vector<long>{0, 0}));
    EXPECT_NEAR(Measured(face.body.Get()).volume, kA * kB * kH - 0.002 * 0.002 * kQuarter * kA, 1e-12);
    EXPECT_NEAR(Measured(face.body.Get()).volume, Measured(edge.body.Get()).volume, 1e-15);
    // The top against the front and the back: two edges; constant width between planes.
    RebuildOutcome two = Rebuild({RibBlock(), FaceFillet({FaceRef(kTop), FaceRef(kFront), FaceRef(kBack)}, 1, {{"ConstantWidth", 1}})});
    EXPECT_EQ(two.errors, (std::vector<long>{0, 0}));
    EXPECT_NEAR(Measured(two.body.Get()).volume, kA * kB * kH - 2 * 0.002 * 0.002 * kQuarter * kA, 1e-12);
    // The round's faces are tagged as the fillet's on its edges.
    EXPECT_EQ(face.faceTags[1], std::vector<std::uint64_t>{FeatureFaceTag(2, platform::kTagReference)});

    struct Refused {
        RebuildStep step;
        long error;
    };
    const Refused cases[] = {
        // Sets that do not meet would need a bridging round.
        {FaceFillet({FaceRef(kFront), FaceRef(kBack)}, 1), platform::kRebuildUnsupported},
        {FaceFillet({FaceRef(kTop), FaceRef(kFront)}, 1, {{"CurvatureContinuous", 1}}), platform::kRebuildUnsupported},
        // No second set.
        {FaceFillet({FaceRef(kTop), FaceRef(kFront)}, 2), platform::kRebuildReferenceMissing},
        {FaceFillet({FaceRef(kTop), FaceRef(kFront)}, 0), platform::kRebuildReferenceMissing},
    };
    for (const Refused& c : cases) {
        RebuildOutcome out = Rebuild({RibBlock(), c.step});
        EXPECT_EQ(out.errors, (std::vector<long>{0, c.error}));
        EXPECT_NEAR(Measured(out.body.Get()).volume, kA * kB * kH, 1e-12);
    }
}

// An L bracket: a floor 60 x 40 x 5 mm and a wall 5 mm thick up to 45 mm; the rib's line runs
// in the plane y = 20 mm from the wall (x 5, z 35 mm) to the floor (x 35, z 5 mm).
const SketchData kFloor = Rectangle(0, 0, 0.06, 0.04);
const SketchData kWall = Rectangle(0, 0, 0.005, 0.04, 0.005);
SketchData RibLine(double x0, double z0, double x1, double z1)
{
    SketchData s;
    s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0.02, 0, 1};
    AddLine(s, 1, x0, z0, x1, z1);
    return s;
}
const SketchData kGusset = RibLine(0.005, 0.035, 0.035, 0.005);
const SketchData kBackwards = RibLine(0.035, 0.005, 0.005, 0.035);
double Bracket() { return 0.06 * 0.04 * 0.005 + 0.005 * 0.04 * 0.04; }

RebuildOutcome WithRib(const SketchData& line, std::vector<std::pair<std::string, double>> numbers)
{
    return Rebuild({Step(1, "Boss", {{"Depth", 0.005}}, {&kFloor}), Step(2, "Boss", {{"Depth", 0.04}}, {&kWall}),
                    Step(3, "Rib", std::move(numbers), {&line})});
}

TEST(Ribs, FillTheCornerBetweenTheirLineAndTheBody)
{
    const double triangle = 0.03 * 0.03 / 2;
    const double h = 0.03 / std::sqrt(2.0);
    const double tan3 = std::tan(3 * M_PI / 180);
    struct Case {
        const char* name;
        const SketchData* line;
        std::vector<std::pair<std::string, double>> numbers;
        double rib;
    };
    const Case cases[] = {
        {"both sides", &kGusset, {{"Thickness", 0.003}}, triangle * 0.003},
        {"first side", &kGusset, {{"Thickness", 0.002}, {"BothSides", 0}}, triangle * 0.002},
        {"second side", &kGusset, {{"Thickness", 0.002}, {"BothSides", 0}, {"SecondSide", 1}}, triangle * 0.002},
        // Drawn the other way, the material lies on the line's other side.
        {"flipped", &kBackwards, {{"Thickness", 0.003}, {"FlipMaterial", 1}}, triangle * 0.003},
        // Drafted: the thickness t + 2 s tan(a) (outward) or t - 2 s tan(a) at the distance s
        // from the line, over the triangle.
        {"outward draft", &kGusset, {{"Thickness", 0.003}, {"Draft", 1}, {"DraftAngle", 3 * M_PI / 180}, {"DraftOutward", 1}},
         2 * triangle * (0.0015 + tan3 * h / 3)},
        {"inward draft", &kGusset, {{"Thickness", 0.003}, {"Draft", 1}, {"DraftAngle", 3 * M_PI / 180}},
         2 * triangle * (0.0015 - tan3 * h / 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildOutcome out = WithRib(*c.line, c.numbers);
        EXPECT_EQ(out.errors, (std::vector<long>{0, 0, 0}));
        EXPECT_NEAR(Measured(out.body.Get()).volume, Bracket() + c.rib, 1e-12);
    }
    // Material on the open side meets no body; a rib normal to its sketch is not made.
    struct Refused {
        const SketchData* line;
        std::vector<std::pair<std::string, double>> numbers;
        long error;
    };
    const Refused refused[] = {
        {&kGusset, {{"Thickness", 0.003}, {"FlipMaterial", 1}}, platform::kRebuildFailed},
        {&kGusset, {{"Thickness", 0.003}, {"ExtrusionDirection", 1}}, platform::kRebuildUnsupported},
    };
    for (const Refused& c : refused) {
        RebuildOutcome out = WithRib(*c.line, c.numbers);
        EXPECT_EQ(out.errors, (std::vector<long>{0, 0, c.error}));
        EXPECT_NEAR(Measured(out.body.Get()).volume, Bracket(), 1e-12);
    }
}

TEST(Domes, RiseAlongTheirDirectionEdge)
{
    // A post r 5 mm on the block; the block's upright edge at x = 40, y = 0 gives the direction.
    const SketchData post = Circle(0.02, 0.01, 0.005, kH);
    const std::uint64_t postTop = FeatureFaceTag(2, platform::kTagEndCap);
    auto dome = [&](std::vector<EntityReference> refs) {
        return Rebuild({RibBlock(), Step(2, "Boss", {{"Depth", 0.005}}, {&post}), Step(3, "Dome", {{"Height", 0.002}}, {}, std::move(refs))});
    };
    RebuildOutcome plain = dome({FaceRef(postTop)});
    RebuildOutcome along = dome({FaceRef(postTop), EdgeRef(kFront, kRight)});
    EXPECT_EQ(along.errors, (std::vector<long>{0, 0, 0}));
    const double cap = M_PI * 0.002 * (3 * 0.005 * 0.005 + 0.002 * 0.002) / 6;
    EXPECT_NEAR(Measured(along.body.Get()).volume, kA * kB * kH + M_PI * 0.005 * 0.005 * 0.005 + cap, 1e-12);
    EXPECT_NEAR(Measured(along.body.Get()).volume, Measured(plain.body.Get()).volume, 1e-15);
    // A direction across the face's normal, or two of them, is not made.
    EXPECT_EQ(dome({FaceRef(postTop), EdgeRef(kTop, kFront)}).errors, (std::vector<long>{0, 0, platform::kRebuildUnsupported}));
    EXPECT_EQ(dome({FaceRef(postTop), EdgeRef(kFront, kRight), EdgeRef(kFront, kRight)}).errors,
              (std::vector<long>{0, 0, platform::kRebuildReferenceMissing}));
}

}  // namespace rib_rebuild_test
}  // namespace halvory::test
