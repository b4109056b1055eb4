/*
 * Checks line, plane and circle constructions against results worked out by hand. Each case calls
 * one function directly and tests its return value together with its output arguments. Outputs are
 * often seeded with a marker such as (9, 9, 9) or 7 and 8, so that a refused case can also show
 * whether the function wrote to them. Cases just inside and just outside a tolerance, mostly 1e-4,
 * pin where the answer changes.
 */
#include "MIL/MILConstructions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares each component on its own with an absolute tolerance, so eps is not a bound on the
// distance between the points.
void ExpectPoint(const mil_position& p, double x, double y, double z, double eps = 1e-12)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

TEST(IntersectLinePlane, Cases)
{
    mil_position out(9, 9, 9);
    // Along the normal: the foot on the plane.
    ASSERT_EQ(IntersectLinePlane({1, 2, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, out), 1);
    ExpectPoint(out, 1, 2, 0);
    // Slanted line through (0, 0, 4) along (1, 0, -1) meets z = 1 at (3, 0, 1).
    ASSERT_EQ(IntersectLinePlane({0, 0, 4}, normalise(mil_vector(1, 0, -1)), {5, 5, 1}, {0, 0, 1}, out), 1);
    ExpectPoint(out, 3, 0, 1);
    // Parallel, and parallel within the tolerance of the cosine.
    out = {9, 9, 9};
    EXPECT_EQ(IntersectLinePlane({0, 0, 4}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, out), 0);
    EXPECT_EQ(IntersectLinePlane({0, 0, 4}, normalise(mil_vector(1, 0, 0.99e-4)), {0, 0, 0}, {0, 0, 1}, out), 0);
    ExpectPoint(out, 9, 9, 9);
    // The cosine with the normal is now about 2e-4, above the limit that refused 0.99e-4. The line
    // climbs 2e-4 per unit of x, so it meets z = 0 near x = -20000, which is why z gets the looser
    // 1e-9.
    ASSERT_EQ(IntersectLinePlane({0, 0, 4}, normalise(mil_vector(1, 0, 2e-4)), {0, 0, 0}, {0, 0, 1}, out), 1);
    EXPECT_NEAR(out.z, 0, 1e-9);
    // A missing direction or normal gives no intersection rather than the line's own point.
    out = {9, 9, 9};
    EXPECT_EQ(IntersectLinePlane({1, 2, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, out), 0);
    EXPECT_EQ(IntersectLinePlane({1, 2, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, out), 0);
    ExpectPoint(out, 9, 9, 9);
}

TEST(IntersectPlanes, Cases)
{
    mil_position p;
    mil_unit_vector d;
    // The planes are x = 0 and y = 0, and x cross y gives the direction +z. Only p.x and p.y are
    // checked, because any z is a valid point of the common line.
    ASSERT_EQ(IntersectPlanes({0, 5, 7}, {3, 0, -2}, {1, 0, 0}, {0, 1, 0}, p, d), 1);
    ExpectPoint({d.x, d.y, d.z}, 0, 0, 1);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    // The point lies on both planes for slanted planes too.
    ASSERT_EQ(IntersectPlanes({1, 0, 0}, {0, 0, 2}, {1, 1, 0}, {0, 1, 1}, p, d), 1);
    EXPECT_NEAR(dot(p - mil_position(1, 0, 0), mil_vector(1, 1, 0)), 0, 1e-12);
    EXPECT_NEAR(dot(p - mil_position(0, 0, 2), mil_vector(0, 1, 1)), 0, 1e-12);
    EXPECT_NEAR(len(d), 1, 1e-12);
    EXPECT_NEAR(dot(d, mil_vector(1, 1, 0)), 0, 1e-12);

    EXPECT_EQ(IntersectPlanes({0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 2}, p, d), 0);
    // The normals are almost opposite, and the sine of their angle is 0.99e-4, so this counts as
    // parallel just like equal normals.
    EXPECT_EQ(IntersectPlanes({0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0.99e-4, -1}, p, d), 0);
    EXPECT_EQ(IntersectPlanes({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, p, d), 0);
}

TEST(IntersectCirclePlane, Cases)
{
    const double r = 1;
    mil_position a, b;
    ASSERT_EQ(IntersectCirclePlane({0, 0, 0}, &r, {0, 0, 1}, {0.5, 0, 0}, {1, 0, 0}, a, b), 2);
    // Common line direction is nc x n = z x x = +y: the point along it comes first.
    ExpectPoint(a, 0.5, std::sqrt(0.75), 0);
    ExpectPoint(b, 0.5, -std::sqrt(0.75), 0);

    // A touching plane returns 1 but still fills both outputs, with the same point.
    ASSERT_EQ(IntersectCirclePlane({0, 0, 0}, &r, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, a, b), 1);
    ExpectPoint(a, 1, 0, 0);
    ExpectPoint(b, 1, 0, 0);
    // Within the tolerance of the radius still touches.
    ASSERT_EQ(IntersectCirclePlane({0, 0, 0}, &r, {0, 0, 1}, {1 + 0.99e-4, 0, 0}, {1, 0, 0}, a, b), 1);
    EXPECT_EQ(IntersectCirclePlane({0, 0, 0}, &r, {0, 0, 1}, {1 + 1.01e-4, 0, 0}, {1, 0, 0}, a, b), 0);

    // Unlike the line functions, a miss overwrites the outputs: the fives must become zeros.
    a = b = {5, 5, 5};
    EXPECT_EQ(IntersectCirclePlane({0, 0, 0}, &r, {0, 0, 1}, {2, 0, 0}, {1, 0, 0}, a, b), 0);
    ExpectPoint(a, 0, 0, 0);
    ExpectPoint(b, 0, 0, 0);
    EXPECT_EQ(IntersectCirclePlane({0, 0, 0}, &r, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, a, b), 0);  // parallel
    EXPECT_EQ(IntersectCirclePlane({0, 0, 0}, nullptr, {0, 0, 1}, {0.5, 0, 0}, {1, 0, 0}, a, b), 0);
    EXPECT_EQ(IntersectCirclePlane({0, 0, 0}, &r, {0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, a, b), 0);
}

TEST(LinesCoincide, Cases)
{
    // The reference is the x axis. Shifting p2 by 3 along it must not matter; only the sideways
    // 5e-5 is held against tol.
    struct Case {
        const char* name;
        mil_position p2;
        mil_vector d2;
        double tol;
        bool coincide;
    } const cases[] = {
        {"5e-5 apart, tol 1e-4", {3, 5e-5, 0}, {1, 0, 0}, 1e-4, true},
        {"5e-5 apart, tol 1e-5", {3, 5e-5, 0}, {1, 0, 0}, 1e-5, false},
        {"opposite directions", {3, 5e-5, 0}, {-1, 0, 0}, 1e-4, true},
        {"right angle", {0, 0, 0}, {0, 1, 0}, 1e-4, false},
        {"same line", {-7, 0, 0}, {1, 0, 0}, 1e-9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesCoincide({0, 0, 0}, {1, 0, 0}, c.p2, c.d2, c.tol), c.coincide);
    }
}

TEST(IntersectLines, Cases)
{
    mil_position out(9, 9, 9);
    // The arguments are both points, then both directions. From (0, 1, 0) one step along (1, -1,
    // 0) reaches (1, 0, 0), on the x axis.
    ASSERT_TRUE(IntersectLines({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, -1, 0}, out));
    ExpectPoint(out, 1, 0, 0);
    ASSERT_TRUE(IntersectLines({0, 0, 5}, {2, 3, 5}, {0, 1, 0}, {1, 0, 0}, out));
    ExpectPoint(out, 0, 3, 5);
    out = {9, 9, 9};
    EXPECT_FALSE(IntersectLines({0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {1, -1, 0}, out));  // skew
    EXPECT_FALSE(IntersectLines({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, out));   // parallel
    ExpectPoint(out, 9, 9, 9);
}

TEST(LineIntersectionParams, Cases)
{
    const mil_vector x(1, 0, 0), y(0, 1, 0);
    double s = 7, t = 8;
    // The offset splits as (2, 3, 0) = 2x + 3y, hence s = 2 and t = 3.
    ASSERT_TRUE(LineIntersectionParams({2, 3, 0}, x, y, s, t));
    EXPECT_DOUBLE_EQ(s, 2);
    EXPECT_DOUBLE_EQ(t, 3);
    const mil_unit_vector diag(1, 1, 0);
    ASSERT_TRUE(LineIntersectionParams({2, 0, 0}, x, diag, s, t));
    EXPECT_NEAR(s, 2, 1e-12);
    EXPECT_NEAR(t, 0, 1e-12);

    s = 7;
    t = 8;
    // True therefore does not imply that s and t were set.
    EXPECT_TRUE(LineIntersectionParams({2, 3, 0}, x, x, s, t));   // same way: nothing written
    EXPECT_EQ(s, 7);
    EXPECT_EQ(t, 8);
    EXPECT_FALSE(LineIntersectionParams({2, 3, 0}, x, -x, s, t)); // opposite
    EXPECT_FALSE(LineIntersectionParams({0, 0, 1}, x, y, s, t));  // skew
    EXPECT_EQ(s, 7);
}

}  // namespace
