/*
 * Checks vectors, positions and boxes in the two-dimensional parameter plane (u, v), and a
 * point-in-polygon test on the same kind of coordinates. A box is a pair of intervals, so sorting,
 * slack, emptiness and open ends follow the interval rules on u and v separately. Null box
 * pointers act as limitless boxes. The polygon tests pass coordinates in two parallel arrays, with
 * the vertex count given by pointer.
 */
#include "MIL/mil_par_box.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

void ExpectPar(const mil_par_pos& p, double u, double v)
{
    EXPECT_DOUBLE_EQ(p.u, u);
    EXPECT_DOUBLE_EQ(p.v, v);
}

TEST(MilParVector, Arithmetic)
{
    const mil_par_unit_vector n = normalise(mil_par_vector(3, 4));
    EXPECT_DOUBLE_EQ(n.u, 0.6);
    EXPECT_DOUBLE_EQ(n.v, 0.8);
    // A vector shorter than 1e-9 has no usable direction and becomes zero instead of being scaled
    // up. A length of 1e-9 itself is still normalised, so a unit vector can be zero but not tiny.
    const mil_par_unit_vector z(1e-10, 0);
    EXPECT_EQ(z.u, 0.0);
    const mil_par_unit_vector atTolerance(1e-9, 0);
    EXPECT_EQ(atTolerance.u, 1.0);

    EXPECT_EQ(cross(mil_par_vector(1, 0), mil_par_vector(0, 1)), 1.0);
    EXPECT_EQ(cross(mil_par_vector(0, 1), mil_par_vector(1, 0)), -1.0);
    EXPECT_EQ(dot(mil_par_vector(2, 3), mil_par_vector(4, -1)), 5.0);
    EXPECT_EQ(len(mil_par_vector(-3, 4)), 5.0);

    // Only x and y of the space vector are used, as u and v; z is dropped.
    ExpectPar(mil_par_pos(0, 0) + mil_vector(1, 2, 3), 1, 2);
    const mil_par_vector d = mil_par_pos(5, 1) - mil_par_pos(1, 3);
    EXPECT_EQ(d.u, 4.0);
    EXPECT_EQ(d.v, -2.0);
    // With d = (4, -2), half of it leads from (1, 3) to (3, 2), and subtracting twice d leads to
    // (-7, 7).
    ExpectPar(mil_par_pos(1, 3) + d / 2.0, 3, 2);
    ExpectPar(mil_par_pos(1, 3) - 2.0 * d, -7, 7);
    const mil_par_vector neg = -d;
    EXPECT_EQ(neg.u, -4.0);
    mil_par_vector a(1, 1);
    // The steps run from (1, 1) to (5, -1), (4, -1), (8, -2) and at last (2, -0.5).
    a += d;
    a -= mil_par_vector(1, 0);
    a *= 2;
    a /= 4;
    EXPECT_EQ(a.u, 2.0);
    EXPECT_EQ(a.v, -0.5);
    // Turning a plain vector into a unit vector changes its length, so it must be asked for
    // explicitly.
    static_assert(!std::is_convertible_v<mil_par_vector, mil_par_unit_vector>);
}

TEST(MilParBox, ConstructionAndCorners)
{
    const mil_par_box empty;
    // Both intervals are empty, stored as 1 and 0, so low lies above high. The midpoint is then a
    // mere number, and callers must test for emptiness first.
    ExpectPar(empty.low(), 1, 1);
    ExpectPar(empty.high(), 0, 0);
    ExpectPar(empty.mid(), 0.5, 0.5);
    EXPECT_TRUE(empty.u.is_empty());

    const mil_par_box corners(mil_par_pos(1, 5), mil_par_pos(0, 2));
    ExpectPar(corners.low(), 0, 2);
    ExpectPar(corners.high(), 1, 5);
    EXPECT_EQ(corners.u.kind, 1);
    const mil_par_box point(mil_par_pos(2, 3));
    ExpectPar(point.low(), 2, 3);
    ExpectPar(point.high(), 2, 3);

    mil_par_box b = corners;
    // Replaces v and leaves u at 0 to 1. The moves that follow take the box to u 1 to 2 and v 6 to
    // 8, then to u -1 to 0.
    b.set_v(mil_interval(7, 9));
    ExpectPar(b.high(), 1, 9);
    b += mil_par_vector(1, -1);
    ExpectPar(b.low(), 1, 6);
    b -= mil_par_vector(2, 0);
    ExpectPar(b.low(), -1, 6);
    ExpectPar((corners + mil_par_vector(1, 1)).low(), 1, 3);
    ExpectPar((mil_par_vector(1, 1) + corners).high(), 2, 6);
    ExpectPar((corners - mil_par_vector(1, 1)).high(), 0, 4);
}

TEST(MilParBox, UnionIntersectionOverlapContainment)
{
    const mil_par_box a(mil_par_pos(0, 0), mil_par_pos(1, 1));
    const mil_par_box b(mil_par_pos(0.5, 2), mil_par_pos(3, 4));
    const mil_par_box h = hull(a, b);
    ExpectPar(h.low(), 0, 0);
    ExpectPar(h.high(), 3, 4);

    const mil_par_box i = intersection(&a, &b);
    // Packs the two ends of u into one position to reuse the helper; it is not a corner of the
    // box.
    ExpectPar(mil_par_pos(i.u.low, i.u.high), 0.5, 1);
    EXPECT_TRUE(i.v.is_empty());
    const mil_par_box ib = intersection(nullptr, &b);
    ExpectPar(ib.low(), 0.5, 2);
    ExpectPar(ib.high(), 3, 4);
    ExpectPar(intersection(&a, nullptr).high(), 1, 1);
    // With no box on either side nothing limits the result, so it is unbounded rather than empty.
    EXPECT_EQ(intersection(nullptr, nullptr).u.kind, 4);
    mil_par_box c = a;
    c &= static_cast<const mil_par_box*>(nullptr);
    ExpectPar(c.high(), 1, 1);
    c |= b;
    ExpectPar(c.high(), 3, 4);

    EXPECT_TRUE(overlap(nullptr, &b));
    EXPECT_TRUE(overlap(&a, nullptr));
    // The boxes share u from 0.5 to 1, but v is 0 to 1 against 2 to 4, and one separated axis is
    // enough.
    EXPECT_FALSE(overlap(&a, &b));
    const mil_par_box touching(mil_par_pos(1 + 5e-7, 1), mil_par_pos(2, 2));
    EXPECT_TRUE(overlap(&a, &touching));

    EXPECT_TRUE(contains(&a, mil_par_pos(1 + 1e-6, 0)));
    EXPECT_FALSE(contains(&a, mil_par_pos(1 + 1e-5, 0)));
    EXPECT_TRUE(contains(static_cast<const mil_par_box*>(nullptr), mil_par_pos(9, 9)));
    const mil_par_box inner(mil_par_pos(0.2, 0.2), mil_par_pos(0.4, 1));
    EXPECT_TRUE(contains(&a, &inner));
    EXPECT_FALSE(contains(&inner, &a));
    EXPECT_TRUE(contains(nullptr, &a));
    EXPECT_FALSE(contains(&a, static_cast<const mil_par_box*>(nullptr)));
}

TEST(MilParBox, DotRangeFollowsIntervalScaling)
{
    const mil_par_box a(mil_par_pos(0, 1), mil_par_pos(2, 3));
    // u contributes 0 to 2. v from 1 to 3 times -2 contributes -6 to -2, and the sum is -6 to 0.
    const mil_interval r = dot(a, mil_par_vector(1, -2));
    EXPECT_DOUBLE_EQ(r.low, -6);
    EXPECT_DOUBLE_EQ(r.high, 0);
    const mil_interval s = dot(mil_par_vector(1, -2), a);
    EXPECT_DOUBLE_EQ(s.low, -6);

    // An interval bounded below only turns into one bounded above only under a negative factor.
    const double one = 1;
    const mil_par_box open(mil_interval(2, &one, nullptr), mil_interval(0, 0));
    EXPECT_EQ(dot(open, mil_par_vector(-1, 0)).kind, 3);
    // The v interval is just 0, so its factor 5 adds nothing and the kind comes from u alone.
    EXPECT_EQ(dot(open, mil_par_vector(1, 5)).kind, 2);
}

TEST(PointInPolygon2D, UnitSquare)
{
    // The first vertex is repeated at the end to close the outline, so a square takes five
    // entries.
    const double xs[] = {0, 1, 1, 0, 0};
    const double ys[] = {0, 0, 1, 1, 0};
    const int five = 5, one = 1, zero = 0;
    struct Case {
        double u, v;
        bool inside;
    } const cases[] = {
        {0.5, 0.5, true},
        {1.5, 0.5, false},
        {-0.5, 0.5, false},
        {0.5, 1.5, false},
        {0.99, 0.01, true},
        // On the level of the bottom vertices lifted by the tolerance exactly: neither side
        // segment counts (strict comparisons), so the point is outside.
        {0.5, 0 + 1e-4, false},
        {0.5, 0.5e-4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon2D(c.u, c.v, xs, ys, &five), c.inside) << c.u << " " << c.v;
    // Without a usable outline, such as one vertex or a null argument, each point counts as
    // inside. A result of true therefore does not prove that a polygon was given.
    EXPECT_TRUE(PointInPolygon2D(7, 7, xs, ys, &one));
    EXPECT_TRUE(PointInPolygon2D(7, 7, xs, ys, &zero));
    EXPECT_TRUE(PointInPolygon2D(7, 7, nullptr, ys, &five));
    EXPECT_TRUE(PointInPolygon2D(7, 7, xs, nullptr, &five));
    EXPECT_TRUE(PointInPolygon2D(7, 7, xs, ys, nullptr));
}

TEST(PointInPolygon2D, ConcavePolygon)
{
    // A U shape open at the top between u = 1 and u = 2.
    const double xs[] = {0, 3, 3, 2, 2, 1, 1, 0, 0};
    const double ys[] = {0, 0, 3, 3, 1, 1, 3, 3, 0};
    const int n = 9;
    // At v = 2 the upright edges lie at u = 0, 1, 2 and 3. The point at 1.5 has two on each side,
    // an even number, and is outside; the point at 0.5 has one and three.
    EXPECT_TRUE(PointInPolygon2D(0.5, 2, xs, ys, &n));
    EXPECT_TRUE(PointInPolygon2D(2.5, 2, xs, ys, &n));
    EXPECT_FALSE(PointInPolygon2D(1.5, 2, xs, ys, &n));
    EXPECT_TRUE(PointInPolygon2D(1.5, 0.5, xs, ys, &n));
    EXPECT_FALSE(PointInPolygon2D(3.5, 0.5, xs, ys, &n));
    // A slanted edge: the triangle (0,0) (4,0) (0,4).
    const double tx[] = {0, 4, 0, 0};
    const double ty[] = {0, 0, 4, 0};
    const int four = 4;
    // The slanted edge is u + v = 4, so at v = 2 it passes through u = 2, between the two points.
    EXPECT_TRUE(PointInPolygon2D(1.9, 2, tx, ty, &four));
    EXPECT_FALSE(PointInPolygon2D(2.1, 2, tx, ty, &four));
}

}  // namespace
