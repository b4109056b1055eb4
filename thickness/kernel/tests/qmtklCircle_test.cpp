// Circles in a section's plane against planar edges: where a line crosses, and whether an
// edge stays out of the circle's inside.
#include "thickness/kernel/qmtklCircle.h"
#include "thickness/kernel/qmtklEdge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace circle_test {

namespace {

qmtklEdge Edge(double x1, double y1, double x2, double y2)
{
    return qmtklEdge(qmtklVector(x1, y1, 0), qmtklVector(x2, y2, 0), 0);
}

TEST(qmtklCircle, LineCrossings)
{
    qmtklVector centre(0, 0, 0);
    const qmtklCircle circle(&centre, 2.0);
    qmtklVector p1(9, 9, 9), p2(9, 9, 9);
    // A secant: the crossings either side of the foot (0, 1), along (b, -a).
    ASSERT_EQ(circle.Intersections(Edge(-5, 1, 5, 1), p1, p2), 2);
    EXPECT_NEAR(p1.x, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(p1.y, 1.0, 1e-12);
    EXPECT_NEAR(p2.x, -std::sqrt(3.0), 1e-12);
    // A vertical line (b = 0) runs along (0, 1).
    ASSERT_EQ(circle.Intersections(Edge(1, -5, 1, 5), p1, p2), 2);
    EXPECT_NEAR(p1.x, 1.0, 1e-12);
    EXPECT_NEAR(p1.y, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(p2.y, -std::sqrt(3.0), 1e-12);
    // Tangent within 1e-5: one point, the foot.
    ASSERT_EQ(circle.Intersections(Edge(-5, 2.000005, 5, 2.000005), p1, p2), 1);
    EXPECT_NEAR(p1.x, 0.0, 1e-12);
    EXPECT_NEAR(p1.y, 2.000005, 1e-12);
    EXPECT_EQ(p1.z, 0.0);
    EXPECT_EQ(circle.Intersections(Edge(-5, 3, 5, 3), p1, p2), 0);
    // Moving the centre moves the answers: the circle points at it.
    centre = qmtklVector(0, 10, 0);
    EXPECT_EQ(circle.Intersections(Edge(-5, 1, 5, 1), p1, p2), 0);
}

TEST(qmtklCircle, EdgeStaysOutside)
{
    qmtklVector centre(0, 0, 0);
    const qmtklCircle circle(&centre, 2.0);
    struct Case {
        double x1, y1, x2, y2;
        bool inside, outside;
        const char* what;
    } cases[] = {
        {-5, 2, 5, 2, false, true, "tangent line"},
        {-1, 0, 1, 0.5, true, false, "both ends inside"},
        {3, 3, 5, 3, false, true, "far away"},
        {-5, 0, 5, 0, false, false, "straight through"},
        {2, 0, 5, 0, false, true, "single crossing at its end, other end outside"},
        {2, 0, 1, 0, false, false, "single crossing at its end, other end inside"},
        {5, 0, 2, 0, false, true, "the same, reversed"},
        {0, 0, 5, 0, false, false, "single crossing in its middle"},
        {1.5, 3, 1.5, -3, false, false, "secant through the side"},
        {3, -1, 3, 1, false, true, "line misses, beside it"},
    };
    for (const Case& c : cases) {
        const qmtklEdge edge = Edge(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(circle.EdgeInside(edge), c.inside) << c.what;
        EXPECT_EQ(circle.EdgeStaysOutside(edge), c.outside) << c.what;
    }
}

} // namespace

} // namespace circle_test
