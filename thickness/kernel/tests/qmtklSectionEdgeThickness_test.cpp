// Edge thickness of section faces, end to end: OCCT solids tessellated and cut by the kernel's
// plane section, every loop edge measured by ray and by circles, each value checked against
// the exact section of the solid (BRepAlgoAPI_Section) within the chord deflection.
#include "thickness/kernel/qmtkl2DGrid.h"
#include "thickness/kernel/qmtklCircle.h"
#include "thickness/kernel/qmtklConcavePointOrEdge.h"
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLoop.h"
#include "thickness/kernel/qmtklRectangle.h"
#include "thickness/kernel/qmtklSectionFace.h"
#include "thickness/kernel/tests/OcctMeshes.h"
#include "thickness/kernel/tests/OcctSectionCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace section_edge_thickness_test {

namespace {

using namespace halvory::test;

// One measured loop edge: its midpoint, the unit direction into the material and its value.
struct Measured {
    double mid[3];
    double into[3];
    double along[3];
    double value;
    double length;
};

std::vector<Measured> EdgesOf(const qmtklSectionFace& face)
{
    double n[3];
    face.GetPlaneNormal(n);
    std::vector<const qmtklLoop*> loops{face.GetOuterLoop()};
    for (int i = 0; i < face.GetInnerLoopCount(); ++i)
        loops.push_back(face.GetInnerLoop(i));
    std::vector<Measured> out;
    for (const qmtklLoop* loop : loops)
        for (int i = 0; i < loop->GetEdgeCount(); ++i) {
            const qmtklEdge* e = loop->GetEdge(i);
            Measured m{};
            e->GetMidpoint(m.mid);
            e->InPlaneNormal(n, m.into);
            e->GetDirection().CopyTo(m.along);
            m.value = e->GetValue();
            m.length = e->GetStart().Distance(e->GetEnd());
            out.push_back(m);
        }
    return out;
}

// A body built as the tool builds it, cut by the kernel's plane section.
struct Cut {
    Cut(const Mesh& m, const double p[3], const double n[3]) : mesh(m), body(0, nullptr)
    {
        std::copy(p, p + 3, point);
        std::copy(n, n + 3, normal);
        BuildFaceByFace(body, mesh, true);
        body.BuildRayGrid();
        double cut[3] = {n[0], n[1], n[2]};
        EXPECT_EQ(body.Section(point, cut), 0);
    }
    qmtklSectionFace* Face(int i = 0) { return body.GetSectionFaceCount() > i ? body.GetSectionFace(i) : nullptr; }
    Mesh mesh;
    qmtklLibBody body;
    double point[3];
    double normal[3];
};

// Every ray value against the exact section: the distance from the edge's midpoint along its
// inward normal to the exact boundary, beyond minimum (to step off a boundary the midpoint
// lies on or next to).
void ExpectRaysMatchTheExactSection(const Cut& cut, const std::vector<Measured>& edges, double minimum,
                                    double tolerance)
{
    const SectionCurves exact = ExactSectionCurves(cut.mesh, cut.point, cut.normal, 1e-5);
    ASSERT_FALSE(exact.segments.empty());
    for (const Measured& m : edges) {
        const double want = RayToSection(exact, m.mid, m.into, cut.normal, minimum);
        ASSERT_GT(want, 0) << "no exact hit from " << m.mid[0] << "," << m.mid[1] << "," << m.mid[2];
        EXPECT_NEAR(m.value, want, tolerance) << "edge at " << m.mid[0] << "," << m.mid[1] << "," << m.mid[2];
    }
}

TEST(qmtklSectionEdgeThickness, PlateSection)
{
    // A 10 x 2 plate section: the long sides are 2 apart; a short side sees the other short
    // side 10 away by ray, but its smallest touching circle (radius 1, tangent to both long
    // sides) gives 2.
    const double p[3] = {0, 0, 2.5}, n[3] = {0, 0, 1};
    Cut cut(MeshBox(10, 2, 5, 0.1), p, n);
    qmtklSectionFace* face = cut.Face();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->ComputeEdgeThickness(nullptr, 0, 0.5), 0);
    EXPECT_EQ(face->GetSpacing(), 0.5);
    std::vector<Measured> edges = EdgesOf(*face);
    // Resampled at 5: each long side in two pieces, the short sides whole.
    ASSERT_EQ(edges.size(), 6u);
    int shortSides = 0;
    for (const Measured& m : edges) {
        const bool isShort = std::fabs(m.along[0]) < 1e-9;
        shortSides += isShort;
        EXPECT_NEAR(m.value, isShort ? 10.0 : 2.0, 1e-9);
    }
    EXPECT_EQ(shortSides, 2);
    ExpectRaysMatchTheExactSection(cut, edges, 1e-6, 1e-6);

    // With circles every edge gets 2; the loops are prepared once.
    const int points = face->GetOuterLoopPointCount();
    EXPECT_EQ(face->ComputeEdgeThickness(nullptr, 1, 0.5), 0);
    EXPECT_EQ(face->GetOuterLoopPointCount(), points);
    for (const Measured& m : EdgesOf(*face))
        EXPECT_NEAR(m.value, 2.0, 1e-9);
}

TEST(qmtklSectionEdgeThickness, TubeSection)
{
    // Across a tube: an outer and an inner circle; every edge of both sees R - r.
    const double R = 20, r = 17.5, deflection = 0.005;
    const double p[3] = {0, 0, 4.3}, n[3] = {0, 0, 1};
    Cut cut(MeshTube(R, r, 10, deflection), p, n);
    qmtklSectionFace* face = cut.Face();
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->GetInnerLoopCount(), 1);
    face->ComputeEdgeThickness(nullptr, 0, 0.5);
    const std::vector<Measured> rays = EdgesOf(*face);
    ASSERT_GT(rays.size(), 100u);
    for (const Measured& m : rays)
        EXPECT_NEAR(m.value, R - r, 2 * deflection);
    // The inner loop's midpoints lie in the hole, within the deflection of the exact circle.
    ExpectRaysMatchTheExactSection(cut, rays, 10 * deflection, 2 * deflection);

    face->ComputeEdgeThickness(nullptr, 1, 0.5);
    for (const Measured& m : EdgesOf(*face))
        EXPECT_NEAR(m.value, R - r, 4 * deflection);
}

TEST(qmtklSectionEdgeThickness, LBracketConcaveCorner)
{
    // Two 6 mm plates at a right angle, cut across: an L whose inner corner (6, 6) is concave.
    const double p[3] = {0, 20, 0}, n[3] = {0, 1, 0};
    Cut cut(MeshCorner(0.1), p, n);
    qmtklSectionFace* face = cut.Face();
    ASSERT_NE(face, nullptr);
    face->ComputeEdgeThickness(nullptr, 0, 0.2);
    const std::vector<Measured> rays = EdgesOf(*face);
    ASSERT_GT(rays.size(), 100u);
    ExpectRaysMatchTheExactSection(cut, rays, 1e-6, 1e-6);

    face->ComputeEdgeThickness(nullptr, 1, 0.2);
    const std::vector<Measured> circles = EdgesOf(*face);
    ASSERT_EQ(circles.size(), rays.size());
    const double corner[3] = {6, 20, 6};
    int bound = 0;
    for (size_t k = 0; k < circles.size(); ++k) {
        const Measured& m = circles[k];
        ASSERT_GT(m.value, 0);
        // The circle tangent to the edge at its midpoint through the corner, when the corner
        // lies on the material side and under the square the ray distance bounds.
        double c[3];
        qmtklSub(corner, m.mid, c);
        const double t = qmtklDot3(c, m.into), s = qmtklDot3(c, m.along);
        const double half = rays[k].value / 2;
        if (!(t > 1e-6) || t > 2 * half || std::fabs(s) > half)
            continue;
        const double through = (s * s + t * t) / t; // its diameter
        EXPECT_LE(m.value, through + 1e-6);
        if (std::fabs(m.value - through) < 1e-6 && m.value < rays[k].value - 1) {
            ++bound;
            // The edges the corner bounds face it: under the upright plate on the floor's
            // underside, or beside the floor on the upright's outside.
            EXPECT_TRUE(std::fabs(m.mid[2]) < 1e-9 || std::fabs(m.mid[0]) < 1e-9) << m.mid[0] << "," << m.mid[2];
        }
    }
    EXPECT_GE(bound, 2);
}

long g_calls = 0;
long g_total = 0;

long StopAtThird(int stage, int total)
{
    EXPECT_EQ(stage, 2);
    g_total = total;
    return ++g_calls < 3;
}

TEST(qmtklSectionEdgeThickness, ProgressStopLeavesTheRestUnmeasured)
{
    const double p[3] = {0, 0, 2.5}, n[3] = {0, 0, 1};
    Cut cut(MeshBox(10, 2, 5, 0.1), p, n);
    qmtklSectionFace* face = cut.Face();
    ASSERT_NE(face, nullptr);
    face->ComputeEdgeThickness(nullptr, 0, 0.5); // every edge measured first
    g_calls = 0;
    EXPECT_EQ(face->ComputeEdgeThickness(StopAtThird, 1, 0.5), 0);
    EXPECT_EQ(g_calls, 3);
    EXPECT_EQ(g_total, 6);
    const std::vector<Measured> edges = EdgesOf(*face);
    ASSERT_EQ(edges.size(), 6u);
    for (size_t k = 0; k < edges.size(); ++k)
        EXPECT_EQ(edges[k].value > 0, k < 2) << k;
    for (size_t k = 2; k < edges.size(); ++k)
        EXPECT_EQ(edges[k].value, -1.0);
}

TEST(qmtklSectionEdgeThickness, DegenerateFaces)
{
    qmtklLibBody body(0, nullptr);
    // No loops: nothing to do.
    qmtklSectionFace* empty = body.AddSectionFace();
    EXPECT_EQ(empty->ComputeEdgeThickness(nullptr, 1, 0.5), 0);

    // A sliver of two points: both edges lie on one line, no ray from either meets anything.
    const double up[3] = {0, 0, 1};
    auto sliver = [&body, &up](double x, double y) {
        auto* face = new qmtklSectionFace(9, &body, up, nullptr);
        auto* loop = new qmtklLoop;
        loop->AddPoint(0, 0, 0);
        loop->AddPoint(x, y, 0);
        loop->closed = 1;
        face->SetOuterLoop(loop);
        return std::unique_ptr<qmtklSectionFace>(face);
    };
    auto tilted = sliver(3, 4);
    EXPECT_EQ(tilted->ComputeEdgeThickness(nullptr, 0, 0.5), 0);
    ASSERT_EQ(tilted->GetOuterLoop()->GetEdgeCount(), 2);
    for (const Measured& m : EdgesOf(*tilted))
        EXPECT_EQ(m.value, -1.0);
    // Flat along x: its rectangle has no height, nothing is measured and nothing breaks.
    auto flat = sliver(5, 0);
    EXPECT_EQ(flat->ComputeEdgeThickness(nullptr, 1, 0.5), 0);
    for (const Measured& m : EdgesOf(*flat))
        EXPECT_EQ(m.value, -1.0);

    // A size of 0 resamples nothing (the sides stay whole) and still measures.
    const double p[3] = {0, 0, 2.5};
    Cut cut(MeshBox(10, 2, 5, 0.1), p, up);
    ASSERT_NE(cut.Face(), nullptr);
    cut.Face()->ComputeEdgeThickness(nullptr, 0, 0.0);
    const std::vector<Measured> edges = EdgesOf(*cut.Face());
    ASSERT_GE(edges.size(), 4u);
    double longest = 0;
    for (const Measured& m : edges) {
        EXPECT_NEAR(m.value, std::fabs(m.along[0]) > 0.5 ? 2.0 : 10.0, 1e-9);
        longest = std::max(longest, m.length);
    }
    EXPECT_GT(longest, 5.0); // nothing was cut into steps of 0
}

TEST(qmtklSectionEdgeThickness, CirclesAgainstEdgesAndCorners)
{
    // E along y = 0 from (0, 0) to (4, 0), material above (to the right of E running in -x).
    const qmtklEdge e(qmtklVector(4, 0, 0), qmtklVector(0, 0, 0), 0);
    // Opposite parallel side y = 3 spanning the midpoint: one circle of radius 1.5.
    qmtklVector centres[2];
    double radii[2];
    ASSERT_EQ(qmtklSectionFace::CirclesTangentToLine(e, qmtklEdge(qmtklVector(0, 3, 0), qmtklVector(4, 3, 0), 1),
                                                     centres, radii),
              1);
    EXPECT_NEAR(radii[0], 1.5, 1e-12);
    EXPECT_NEAR(centres[0].y, 1.5, 1e-12);
    EXPECT_TRUE(qmtklSectionFace::CentreOnMaterialSide(centres[0], e));
    // A side that does not reach across: its tangent point is off the segment.
    EXPECT_EQ(qmtklSectionFace::CirclesTangentToLine(e, qmtklEdge(qmtklVector(5, 3, 0), qmtklVector(9, 3, 0), 1),
                                                     centres, radii),
              0);
    // A wall x = 5: the bisectors of y = 0 and x = 5 cross the perpendicular through (2, 0)
    // at (2, 3) and (2, -3); only the first is on the material side.
    const qmtklEdge wall(qmtklVector(5, -10, 0), qmtklVector(5, 10, 0), 2);
    ASSERT_EQ(qmtklSectionFace::CirclesTangentToLine(e, wall, centres, radii), 2);
    qmtklConcavePointOrEdge wallEntry(const_cast<qmtklEdge*>(&wall));
    qmtklVector c;
    double r = 0;
    ASSERT_EQ(qmtklSectionFace::TouchCircle(e, wallEntry, c, r), 1);
    EXPECT_NEAR(r, 3.0, 1e-12);
    EXPECT_NEAR(c.y, 3.0, 1e-12);
    // A corner at (3, 1): the circle through it tangent at (2, 0) has radius 1.
    ASSERT_EQ(qmtklSectionFace::CircleThroughPoint(e, qmtklVector(3, 1, 0), c, r), 1);
    EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_NEAR(c.x, 2.0, 1e-12);
    EXPECT_NEAR(c.y, 1.0, 1e-12);
    // On E's line: no circle; below E: a circle, but on the wrong side.
    EXPECT_EQ(qmtklSectionFace::CircleThroughPoint(e, qmtklVector(7, 0, 0), c, r), 0);
    qmtklConcavePointOrEdge below(new qmtklVector(3, -1, 0));
    EXPECT_EQ(qmtklSectionFace::TouchCircle(e, below, c, r), 0);
    // E's own entry gives nothing.
    qmtklConcavePointOrEdge self(const_cast<qmtklEdge*>(&e));
    EXPECT_EQ(qmtklSectionFace::TouchCircle(e, self, c, r), 0);

    // The ray's rectangle test uses the whole line.
    const qmtklRectangle cell(qmtklPoint(1, 5, 0), qmtklPoint(2, 6, 0));
    EXPECT_TRUE(qmtklSectionFace::RayHitsRectangle(qmtklVector(1.5, 0, 0), qmtklVector(0, 1, 0), cell));
    EXPECT_TRUE(qmtklSectionFace::RayHitsRectangle(qmtklVector(1.5, 9, 0), qmtklVector(0, 1, 0), cell));
    EXPECT_FALSE(qmtklSectionFace::RayHitsRectangle(qmtklVector(3, 0, 0), qmtklVector(0, 1, 0), cell));
}

} // namespace

} // namespace section_edge_thickness_test
