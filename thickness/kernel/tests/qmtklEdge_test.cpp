// Planar edges: the line through two points, intersections, feet, segment tests and the
// bisectors the inscribed-circle search relies on.
#include "thickness/kernel/qmtklEdge.h"
#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklRectangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace edge_test {

namespace {

struct LineCase {
    double x1, y1, x2, y2;
    double a, b, c;
};

TEST(qmtklEdge, LineThroughTwoPoints)
{
    const LineCase cases[] = {
        {0, 0, 0, 5, 1, 0, 0},   // vertical: x = 0
        {2, 3, 7, 3, 0, 1, -3},  // horizontal: y = 3
        {1, 1, 3, 5, 4, -2, -2}, // general: 4x - 2y - 2 = 0
        {4, -1, 4, 9, 1, 0, -4}, // vertical off the origin
    };
    for (const LineCase& c : cases) {
        const qmtklEdge edge(qmtklVector(c.x1, c.y1, 0), qmtklVector(c.x2, c.y2, 0), 7);
        EXPECT_EQ(edge.A(), c.a);
        EXPECT_EQ(edge.B(), c.b);
        EXPECT_EQ(edge.C(), c.c);
        EXPECT_EQ(edge.GetId(), 7);
        // Both points satisfy the line.
        EXPECT_NEAR(c.a * c.x1 + c.b * c.y1 + c.c, 0, 1e-12);
        EXPECT_NEAR(c.a * c.x2 + c.b * c.y2 + c.c, 0, 1e-12);
        // The six-coordinate form gives the same line in the plane z = 0, none off it.
        const qmtklEdge flat(c.x1, c.y1, 0, c.x2, c.y2, 0, 1);
        EXPECT_EQ(flat.A(), c.a);
        EXPECT_EQ(flat.C(), c.c);
        const qmtklEdge lifted(c.x1, c.y1, 2, c.x2, c.y2, 0, 1);
        EXPECT_EQ(lifted.A(), 0.0);
        EXPECT_EQ(lifted.B(), 0.0);
        EXPECT_EQ(lifted.C(), 0.0);
        EXPECT_EQ(lifted.GetStart().z, 2.0); // z is carried along
    }
    const qmtklEdge reset;
    EXPECT_EQ(reset.GetValue(), -1.0);
    EXPECT_EQ(reset.GetId(), -1);
    EXPECT_EQ(reset.GetStart().x, 0.0);
}

TEST(qmtklEdge, IntersectFootAndPerpendicular)
{
    const qmtklEdge x1(1, 0, -1, 0), y2(0, 1, -2, 0);
    double x = 0, y = 0;
    ASSERT_EQ(qmtklEdge::Intersect(x1, y2, x, y), 1);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
    // Two general lines: y = x and y = -x + 4 cross at (2, 2).
    const qmtklEdge diag(qmtklVector(0, 0, 0), qmtklVector(1, 1, 0), 0);
    const qmtklEdge anti(qmtklVector(0, 4, 0), qmtklVector(4, 0, 0), 0);
    qmtklVector p(9, 9, 5);
    ASSERT_EQ(qmtklEdge::Intersect(diag, anti, p), 1);
    EXPECT_DOUBLE_EQ(p.x, 2);
    EXPECT_DOUBLE_EQ(p.y, 2);
    EXPECT_EQ(p.z, 5.0); // the vector form leaves z
    // Parallel lines: 0, and the vector form zeroes x and y.
    const qmtklEdge y5(0, 1, -5, 0);
    EXPECT_EQ(qmtklEdge::Intersect(y2, y5, x, y), 0);
    EXPECT_EQ(qmtklEdge::Intersect(y2, y5, p), 0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);

    // Foot of (3, 0) on y = x is (1.5, 1.5); the perpendicular through (3, 0) meets it there.
    qmtklVector foot;
    diag.Foot(qmtklVector(3, 0, 0), foot);
    EXPECT_NEAR(foot.x, 1.5, 1e-12);
    EXPECT_NEAR(foot.y, 1.5, 1e-12);
    EXPECT_EQ(foot.z, 0.0);
    qmtklEdge perp;
    diag.Perpendicular(perp, qmtklVector(3, 0, 0));
    ASSERT_EQ(qmtklEdge::Intersect(diag, perp, p), 1);
    EXPECT_NEAR(p.x, 1.5, 1e-12);
    EXPECT_NEAR(p.y, 1.5, 1e-12);
    EXPECT_NEAR(diag.DistanceToLine(qmtklVector(3, 0, 0)), 1.5 * std::sqrt(2.0), 1e-12);
}

TEST(qmtklEdge, OnLineAndOnSegment)
{
    const qmtklEdge edge(qmtklVector(0, 0, 0), qmtklVector(4, 0, 0), 0);
    struct Case {
        double x, y;
        int onLine, onSegment;
    } cases[] = {
        {2, 0, 1, 1},          // midpoint
        {4.001, 0, 1, 0},      // 1e-3 beyond the end
        {0, 0, 1, 1},          // an end
        {2, 5e-8, 1, 1},       // within the single-precision 1e-7 of the line
        {2, 2e-7, 0, 1},       // off the line, still within 1e-5 of the length
        {2, 0.01, 0, 0},       // clearly off
        {-3, 0, 1, 0},         // on the line before the start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edge.IsOnLine(qmtklVector(c.x, c.y, 0)), c.onLine) << c.x << "," << c.y;
        EXPECT_EQ(edge.IsOnSegment(qmtklVector(c.x, c.y, 0)), c.onSegment) << c.x << "," << c.y;
    }
}

TEST(qmtklEdge, BisectorsOfCrossingAndParallelLines)
{
    // y = 0 and x = 2 cross at (2, 0): the bisectors are the diagonals through it, both
    // starting there, each at equal distance from the two lines.
    const qmtklEdge floor(qmtklVector(0, 0, 0), qmtklVector(5, 0, 0), 0);
    const qmtklEdge wall(qmtklVector(2, -1, 0), qmtklVector(2, 3, 0), 0);
    qmtklEdge b1, b2;
    ASSERT_EQ(floor.Bisectors(wall, b1, b2), 2);
    for (const qmtklEdge* b : {&b1, &b2}) {
        EXPECT_EQ(b->GetStart().x, 2.0);
        EXPECT_EQ(b->GetStart().y, 0.0);
        // A second point on the bisector: x = 3 and y from the line.
        ASSERT_NE(b->B(), 0.0);
        const double y = -(b->A() * 3 + b->C()) / b->B();
        EXPECT_NEAR(std::fabs(y), 1.0, 1e-12); // as far from y = 0 as from x = 2
    }
    EXPECT_NEAR(b1.A() * b2.A() + b1.B() * b2.B(), 0.0, 1e-12); // at right angles

    // y = 0 and y = 2 are parallel: one line, y = 1, starting at the midpoint of the other's
    // start and its foot.
    const qmtklEdge top(qmtklVector(3, 2, 0), qmtklVector(8, 2, 0), 0);
    qmtklEdge mid, untouched(1, 2, 3, 9);
    ASSERT_EQ(floor.Bisectors(top, mid, untouched), 1);
    EXPECT_EQ(mid.A(), 0.0);
    EXPECT_EQ(mid.B(), 1.0);
    EXPECT_DOUBLE_EQ(mid.C(), -1.0);
    EXPECT_EQ(mid.GetStart().x, 3.0);
    EXPECT_EQ(mid.GetStart().y, 1.0);
    EXPECT_EQ(untouched.GetId(), 9);
    EXPECT_EQ(untouched.A(), 1.0);
}

TEST(qmtklEdge, ValuesDirectionsAndRectangle)
{
    qmtklEdge edge(qmtklVector(4, 1, 0), qmtklVector(0, 3, 0), 2);
    edge.SetValue(-2.0);
    EXPECT_EQ(edge.GetValue(), -1.0); // nothing found reads as not measured
    EXPECT_EQ(edge.GetValueUnscaled(), -1.0);
    edge.SetValue(8.0);
    EXPECT_EQ(edge.GetValue(), 8.0);
    qmtklSetScaleFactor(10.0);
    EXPECT_DOUBLE_EQ(edge.GetValueUnscaled(), 0.8);
    // Not measured stays -1 in the caller's units, whatever the scale.
    edge.SetValue(-1.0);
    EXPECT_EQ(edge.GetValueUnscaled(), -1.0);
    qmtklSetScaleFactor(1.0);

    const qmtklPoint m = edge.GetMidpoint();
    EXPECT_EQ(m.x, 2.0);
    EXPECT_EQ(m.y, 2.0);
    const qmtklVector d = edge.GetDirection();
    EXPECT_NEAR(d.Length(), 1.0, 1e-15);
    // The in-plane normal about +z is the direction turned clockwise: to the right.
    const double up[3] = {0, 0, 2};
    const qmtklVector right = edge.InPlaneNormal(up);
    EXPECT_NEAR(right.x, d.y, 1e-15);
    EXPECT_NEAR(right.y, -d.x, 1e-15);
    const qmtklRectangle r = edge.GetRectangle();
    EXPECT_EQ(r.XMin(), 0.0);
    EXPECT_EQ(r.YMin(), 1.0);
    EXPECT_EQ(r.XMax(), 4.0);
    EXPECT_EQ(r.YMax(), 3.0);
}

} // namespace

} // namespace edge_test
