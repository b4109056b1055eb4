/*
 * Pins down the point and vector arithmetic and, above all, where the comparisons cut: strict or
 * inclusive, at which tolerance, and what a vector too short to have a direction gives. Many tests
 * run a table of cases placed just inside, on and just outside a limit. The linear tolerance, 1e-4
 * by default, is global state, so the two tests that try to change it run in the MilStateTest
 * fixture.
 */
#include "MIL/mil_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "MIL/tests/MilTestState.h"

namespace {

using halvory::test::MilStateTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PointCase {
    const char* name;
    mil_position a;
    mil_position b;
    bool same;
};

TEST(MilVector, SamePointIsStrictPerComponent)
{
    // The test is per component, not by distance: 0.99e-4 in all three components is a distance of
    // about 1.71e-4, yet the points count as the same. At exactly 1e-4 they no longer do.
    const PointCase cases[] = {
        {"identical", {5, -5, 5}, {5, -5, 5}, true},
        {"x exactly at the tolerance", {0, 0, 0}, {1e-4, 0, 0}, false},
        {"y exactly at the tolerance below", {0, 0, 0}, {0, -1e-4, 0}, false},
        {"every component just inside", {0, 0, 0}, {0.99e-4, 0.99e-4, -0.99e-4}, true},
        {"z just outside", {0, 0, 0}, {0, 0, 1.01e-4}, false},
        {"NaN never equals", {kNaN, 0, 0}, {kNaN, 0, 0}, false},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(same_point(c.a, c.b), c.same);
        EXPECT_EQ(c.a == c.b, c.same);
        EXPECT_EQ(c.a != c.b, !c.same);
        const mil_vector va(c.a.x, c.a.y, c.a.z), vb(c.b.x, c.b.y, c.b.z);
        EXPECT_EQ(va == vb, c.same);
    }
}

TEST(MilVector, NormaliseZeroesOnlyBelowTheZeroTolerance)
{
    // The limit of 1e-9 belongs to the normalised side: a length of 1e-9 becomes a unit vector,
    // while 0.99e-9 gives the zero vector instead of a quotient by a tiny length.
    struct Case {
        mil_vector in;
        mil_vector out;
    } const cases[] = {
        {{1e-10, 0, 0}, {0, 0, 0}},
        {{0.99e-9, 0, 0}, {0, 0, 0}},
        {{1e-9, 0, 0}, {1, 0, 0}},  // exactly at the tolerance: normalised
        {{2e-9, 0, 0}, {1, 0, 0}},
        {{3, 0, -4}, {0.6, 0, -0.8}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const mil_unit_vector u = normalise(c.in);
        EXPECT_DOUBLE_EQ(u.x, c.out.x);
        EXPECT_DOUBLE_EQ(u.y, c.out.y);
        EXPECT_DOUBLE_EQ(u.z, c.out.z);
        const mil_unit_vector fromComponents(c.in.x, c.in.y, c.in.z);
        EXPECT_EQ(fromComponents.x, u.x);
    }
}

TEST(MilVector, UnitVectorKeepsItsKindOnlyUnderNegation)
{
    const mil_unit_vector u(0, 3, 4);
    // Negation keeps length 1. A sum of two unit vectors may have a length from 0 to 2, and a
    // multiple is scaled, so both fall back to mil_vector; with no implicit conversion back,
    // callers have to normalise explicitly.
    static_assert(std::is_same_v<decltype(-u), mil_unit_vector>);
    static_assert(std::is_same_v<decltype(u + u), mil_vector>);
    static_assert(std::is_same_v<decltype(u * 2.0), mil_vector>);
    static_assert(!std::is_convertible_v<mil_vector, mil_unit_vector>);
    const mil_unit_vector n = -u;
    EXPECT_EQ(n.y, -0.6);
    EXPECT_EQ(n.z, -0.8);
    EXPECT_EQ(mil_x_axis.x, 1.0);
    EXPECT_EQ(mil_null_unit_vector.x + mil_null_unit_vector.y + mil_null_unit_vector.z, 0.0);
}

TEST(MilVector, DirectionOrZeroCutsAtTheLinearToleranceInclusive)
{
    // This limit is larger than that of normalise, and inclusive: a length of exactly 1e-4 gives
    // the null vector here, where normalise would give a unit vector.
    EXPECT_TRUE(direction_or_zero({1e-4, 0, 0}) == mil_null_vector);
    EXPECT_TRUE(direction_or_zero({0, -1e-4, 0}) == mil_null_vector);
    const mil_vector d = direction_or_zero({0, 1.01e-4, 0});
    EXPECT_DOUBLE_EQ(d.y, 1.0);
    const mil_vector e = direction_or_zero({0, 6, 8});
    EXPECT_DOUBLE_EQ(e.y, 0.6);
    EXPECT_DOUBLE_EQ(e.z, 0.8);
}

TEST(MilVector, ArithmeticOfPointsAndVectors)
{
    const mil_position p(1, 2, 3), q(4, 6, 3);
    const mil_vector d = q - p;
    EXPECT_EQ(d.x, 3.0);
    EXPECT_EQ(d.y, 4.0);
    EXPECT_EQ(distance(p, q), 5.0);
    const mil_position m = interpolate(0.25, p, q);
    EXPECT_EQ(m.x, 1.75);
    EXPECT_EQ(m.y, 3.0);
    mil_position r = p;
    r += d;
    EXPECT_TRUE(same_point(r, q));
    r -= d;
    EXPECT_TRUE(same_point(r, p));
    const mil_vector c = cross(mil_x_axis, mil_y_axis);
    EXPECT_EQ(c.z, 1.0);
    EXPECT_EQ(dot_clamped(mil_vector(2, 0, 0), mil_x_axis), 1.0);
    EXPECT_EQ(dot_clamped(mil_vector(-2, 0, 0), mil_x_axis), -1.0);
    // x runs 1, 2, 0.5, 1.5, 1. These steps are exact in binary, so the results can be compared
    // without a tolerance.
    mil_vector v(1, 2, 3);
    v *= 2;
    v /= 4;
    v += mil_vector(1, 1, 1);
    v -= mil_vector(0.5, 0, 0);
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, 2.0);
    EXPECT_EQ(v.z, 2.5);
}

TEST(MilVector, WithinDistanceIsStrictOnTheSquaredDistance)
{
    // The squares decide: (2, 2, 1) has 4 + 4 + 1 = 9, which is not below 3 * 3, while (2, 2, 0)
    // has 8 and is within.
    struct Case {
        mil_position q;
        double d;
        bool within;
    } const cases[] = {
        {{3, 0, 0}, 3, false},      // exactly d apart
        {{2.999, 0, 0}, 3, true},
        {{2, 2, 1}, 3, false},      // distance 3 along a diagonal
        {{2, 2, 0}, 3, true},
        {{3.5, 0, 0}, 3, false},    // one component beyond d
        {{0, 0, 0}, 0, false},      // nothing lies strictly within 0
    };
    const mil_position p(0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(within_distance(p, c.q, c.d), c.within) << c.q.x << " " << c.q.y << " " << c.d;
        EXPECT_EQ(near_point(c.q, p, c.d), c.within);
    }
}

TEST(MilVector, ParallelClassifiesDirection)
{
    // The expected values read the tolerance as a limit on the sine of the angle, with the sign
    // telling the same way from the opposite one: sin(0.349) is about 0.34, within 0.5, and gives
    // 1. A vector without a direction must give 0, although its tiny cross product would pass as
    // parallel.
    struct Case {
        const char* name;
        mil_vector a;
        mil_vector b;
        double tol;  // 0: default
        int expected;
    } const cases[] = {
        {"itself", {1, 2, 3}, {1, 2, 3}, 0, 1},
        {"scaled", {1, 2, 3}, {10, 20, 30}, 0, 1},
        {"negation", {1, 2, 3}, {-1, -2, -3}, 0, -1},
        {"zero vector", {1, 2, 3}, {0, 0, 0}, 0, 0},
        {"too short to have a direction", {1, 0, 0}, {1e-10, 0, 0}, 0, 0},
        {"cross just inside", {1, 0, 0}, {1, 0.99e-4, 0}, 0, 1},
        {"cross just outside", {1, 0, 0}, {1, 1.01e-4, 0}, 0, 0},
        {"opposite, cross just inside", {1, 0, 0}, {-1, 0.99e-4, 0}, 0, -1},
        {"wide tolerance, same way", {1, 0, 0}, {1, 5e-4, 0}, 1e-3, 1},
        {"wide tolerance, opposite", {1, 0, 0}, {-1, 5e-4, 0}, 1e-3, -1},
        // 20 degrees apart, pointing the same way: parallel within 0.5, and not opposite.
        {"very wide tolerance, same way", {1, 0, 0}, {std::cos(0.349), std::sin(0.349), 0}, 0.5, 1},
        {"perpendicular", {1, 0, 0}, {0, 1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tolerance of 0 in the table selects the two-argument call and so tests the default
        // limit.
        if (c.tol == 0)
            EXPECT_EQ(parallel(c.a, c.b), c.expected);
        else
            EXPECT_EQ(parallel(c.a, c.b, c.tol), c.expected);
    }
}

TEST(MilVector, PerpendicularComparesTheCosineStrictly)
{
    // The tolerance limits |cos|. A zero vector has a dot product of 0 and would look
    // perpendicular, so vectors without a direction have to be refused; (0, 0.99e-4, 0) falls
    // under that too, although it is at right angles to x.
    struct Case {
        mil_vector a;
        mil_vector b;
        double tol;
        bool expected;
    } const cases[] = {
        {{1, 0, 0}, {0, 1e-5, 1}, 1e-4, true},
        {{1, 0, 0}, {1e-3, 1, 0}, 1e-4, false},
        {{1, 0, 0}, {-0.99e-4, 1, 0}, 1e-4, true},   // |cos| just inside
        {{1, 0, 0}, {-1.01e-4, 1, 0}, 1e-4, false},  // just outside
        {{1, 0, 0}, {0, 0, 0}, 1e-4, false},
        {{0, 0.99e-4, 0}, {1, 0, 0}, 1e-4, false},   // a zero vector under the tolerance
        {{1, 0, 0}, {std::cos(1.0), std::sin(1.0), 0}, 0.55, true},   // cos 1 = 0.5403
        {{1, 0, 0}, {std::cos(1.0), std::sin(1.0), 0}, 0.54, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(perpendicular(c.a, c.b, c.tol), c.expected) << c.b.x << " " << c.tol;
    EXPECT_TRUE(perpendicular({1, 0, 0}, {0, 1e-5, 1}));
}

TEST(MilVector, AngleBetween)
{
    // -7 is no possible result, so it shows whether a call wrote to the output; a refused call
    // must leave the variable alone.
    double angle = -7;
    ASSERT_TRUE(angle_between({1, 0, 0}, {-1, 0, 0}, angle));
    EXPECT_DOUBLE_EQ(angle, std::atan2(0.0, -1.0));
    ASSERT_TRUE(angle_between({2, 0, 0}, {0, 0, 3}, angle));
    EXPECT_DOUBLE_EQ(angle, std::atan2(1.0, 0.0));
    ASSERT_TRUE(angle_between({1, 0, 0}, {1, 1e-12, 0}, angle));
    EXPECT_EQ(angle, 0.0);  // below the zero tolerance: exactly 0

    angle = -7;
    EXPECT_FALSE(angle_between({1, 0, 0}, {0, 0, 0}, angle));
    EXPECT_EQ(angle, -7);
    // Not a zero vector component by component, but too short to have a direction: no angle
    // rather than a made-up 0.
    EXPECT_FALSE(angle_between({1e-4, 0, 0}, {0, 1, 0}, angle));
    EXPECT_EQ(angle, -7);
}

TEST(MilVector, ProjectionsAndIncidence)
{
    mil_vector dir(0, 0, 5);
    // The line runs through (1, 1, 1) along z, so the foot takes x and y from the line and z from
    // the point. The direction is a variable because the call writes to it.
    const mil_position foot = project_to_line({3, 4, 7}, {1, 1, 1}, dir);
    EXPECT_TRUE(same_point(foot, {1, 1, 7}));
    EXPECT_EQ(dir.z, 1.0);  // the direction comes back normalised

    // Neither the length nor the sign of the normal matters: (0, 0, -10) describes the plane z = 2
    // just as (0, 0, 1) would.
    const mil_position onPlane = project_to_plane({3, 4, 7}, {0, 0, 2}, {0, 0, -10});
    EXPECT_TRUE(same_point(onPlane, {3, 4, 2}));
    // No normal: the point stays where it is.
    EXPECT_TRUE(same_point(project_to_plane({3, 4, 7}, {0, 0, 2}, {0, 0, 0}), {3, 4, 7}));

    struct Case {
        mil_position point;
        bool onLine;
        bool onPlane;
    } const cases[] = {
        {{5, 0, 0}, true, true},
        {{5, 0.99e-4, 0}, true, true},
        {{5, 1.01e-4, 0}, false, true},
        {{5, 0, 1.01e-4}, false, false},
    };
    for (const Case& c : cases) {
        // Mind the order of arguments: this call takes the direction before the base point, while
        // project_to_line and the plane functions take the base point first. An offset in y leaves
        // the line but stays within the plane z = 0.
        EXPECT_EQ(point_on_line(c.point, {2, 0, 0}, {0, 0, 0}), c.onLine) << c.point.y << " " << c.point.z;
        EXPECT_EQ(point_on_plane(c.point, {0, 0, 0}, {0, 0, 3}), c.onPlane) << c.point.y << " " << c.point.z;
    }
    EXPECT_FALSE(point_on_line({5, 0, 0}, {0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(point_on_plane({5, 0, 0}, {0, 0, 0}, {0, 0, 0}));

    EXPECT_TRUE(point_near_line({5, 0.4, 0}, {1, 0, 0}, {0, 0, 0}, 0.5));
    EXPECT_FALSE(point_near_line({5, 0.5, 0}, {1, 0, 0}, {0, 0, 0}, 0.5));  // strict
    EXPECT_FALSE(point_near_line({5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.5));
}

TEST_F(MilStateTest, ScaledLinearToleranceWidensEquality)
{
    // 5e-4 lies between the default limit of 1e-4 and the widened one of 10 * 1e-4 = 1e-3, so the
    // answer flips with the scale and back with the reset.
    const mil_position a(0, 0, 0), b(5e-4, 0, 0);
    EXPECT_FALSE(same_point(a, b));
    ASSERT_TRUE(MILSetLinearToleranceScale(10));
    EXPECT_DOUBLE_EQ(mil_linear_tolerance, 1e-3);
    EXPECT_TRUE(same_point(a, b));
    MILResetLinearTolerance();
    EXPECT_FALSE(same_point(a, b));
}

TEST_F(MilStateTest, UnusableToleranceScalesAreRefused)
{
    // With a tolerance of 0, below 0 or NaN a strict comparison would fail even for identical
    // points, and with infinity any two finite points would match. After a refusal the old value
    // has to stand.
    const double refused[] = {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()};
    for (double s : refused) {
        EXPECT_FALSE(MILSetLinearToleranceScale(s)) << s;
        EXPECT_EQ(mil_linear_tolerance, 1e-4);
        EXPECT_TRUE(same_point({1, 2, 3}, {1, 2, 3}));
    }
}

}  // namespace
