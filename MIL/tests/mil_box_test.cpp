/*
 * Checks axis-aligned boxes made of three intervals, from construction through overlap,
 * containment and set operations to transforms and projection. Most expectations are read off the
 * low and high corners, which two small helpers build and compare. Tolerance and emptiness follow
 * the interval rules axis by axis. A null box pointer stands for a box without limits, so it
 * overlaps and contains whatever it is tested with.
 */
#include "MIL/mil_box.h"

#include <gtest/gtest.h>

#include "MIL/mil_transform.h"

namespace mil_box_test_file {
namespace {

mil_box Box(double x0, double x1, double y0, double y1, double z0, double z1)
{
    return mil_box(mil_interval(x0, x1), mil_interval(y0, y1), mil_interval(z0, z1));
}

// Allows a few units in the last place per coordinate, so expected values need not match bit for
// bit.
void ExpectPoint(const mil_position& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

TEST(MilBox, ConstructionAndCorners)
{
    EXPECT_TRUE(mil_box().is_empty());
    // The two corners may come in any mix, because each axis is sorted by itself: x from 3 and 1
    // becomes 1 to 3, and z from 5 and -5 becomes -5 to 5.
    const mil_box corners({3, 0, 5}, {1, 2, -5});
    ExpectPoint(corners.low_corner(), 1, 0, -5);
    ExpectPoint(corners.high_corner(), 3, 2, 5);
    ExpectPoint(corners.centre(), 2, 1, 0);
    const mil_box point(mil_position(1, 2, 3));
    EXPECT_FALSE(point.is_empty());
    ExpectPoint(point.low_corner(), 1, 2, 3);

    const mil_position pts[] = {{1, 5, -1}, {-2, 0, 4}, {0, 7, 0}};
    const mil_box bound(3, pts);
    ExpectPoint(bound.low_corner(), -2, 0, -1);
    ExpectPoint(bound.high_corner(), 1, 7, 4);
    // Bounding no points gives the single point at the origin, which is not empty, unlike a
    // default box. Callers must check the count themselves if that matters.
    const mil_box none(0, pts);
    ExpectPoint(none.low_corner(), 0, 0, 0);
    ExpectPoint(none.high_corner(), 0, 0, 0);
    EXPECT_FALSE(none.is_empty());

    EXPECT_FALSE(is_empty(nullptr));
    // One empty axis is enough to make the whole box empty.
    const mil_box emptyY(mil_interval(0, 1), mil_interval(), mil_interval(0, 1));
    EXPECT_TRUE(is_empty(&emptyY));
}

TEST(MilBox, OverlapUsesTheIntervalSlack)
{
    const mil_box a = Box(0, 1, 0, 1, 0, 1);
    struct Case {
        const char* name;
        mil_box b;
        bool overlap;
    } const cases[] = {
        {"touching at x = 1", Box(1, 2, 0, 1, 0, 1), true},
        {"gap below 1e-6", Box(1.0000005, 2, 0, 1, 0, 1), true},
        {"gap beyond 1e-6", Box(1.00001, 2, 0, 1, 0, 1), false},
        {"apart in z only", Box(0, 1, 0, 1, 3, 4), false},
        {"empty", mil_box(), false},
    };
    // Both argument orders are run, since overlap must be symmetric.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxes_overlap(&a, &c.b), c.overlap);
        EXPECT_EQ(boxes_overlap(&c.b, &a), c.overlap);
    }
    EXPECT_TRUE(boxes_overlap(nullptr, &a));
    EXPECT_TRUE(boxes_overlap(&a, nullptr));
}

TEST(MilBox, ContainmentAndEquality)
{
    const mil_box unit = Box(0, 1, 0, 1, 0, 1);
    // The top y end exceeds the unit box by just the slack of 1e-6 and still counts as inside. The
    // next box exceeds it by 1e-5 and does not.
    const mil_box inner = Box(0.1, 0.9, 0, 1 + 1e-6, 0.5, 0.5);
    const mil_box out = Box(0.1, 0.9, 0, 1 + 1e-5, 0.5, 0.5);
    EXPECT_TRUE(contains(&unit, &inner));
    EXPECT_TRUE(box_contains(&unit, &inner));
    EXPECT_FALSE(contains(&unit, &out));
    EXPECT_TRUE(contains(nullptr, &out));
    // The cast gives the null a type, so that the box overload is chosen. A limitless box does not
    // fit in a bounded one.
    EXPECT_FALSE(contains(&unit, static_cast<const mil_box*>(nullptr)));
    EXPECT_TRUE(contains(&unit, mil_position(1 + 1e-6, 0, 0)));
    EXPECT_FALSE(contains(&unit, mil_position(1 + 1e-5, 0, 0)));
    EXPECT_TRUE(contains(static_cast<const mil_box*>(nullptr), mil_position(9, 9, 9)));

    // Equality is looser than containment: ends may differ by less than 1e-4, and a difference of
    // 1e-4 itself already fails.
    EXPECT_TRUE(unit == Box(0.99e-4, 1 - 0.99e-4, 0, 1, 0, 1));
    EXPECT_FALSE(unit == Box(1e-4, 1, 0, 1, 0, 1));
    EXPECT_TRUE(boxes_equal(unit, Box(0, 1, 0, 1, 0, 1)));
    // Kinds are not compared: only the stored corners count.
    mil_box openZ = unit;
    openZ.z.kind = 2;
    EXPECT_TRUE(openZ == unit);
}

TEST(MilBox, HullIntersectAndInflate)
{
    const mil_box a = Box(0, 1, 0, 1, 0, 1), b = Box(2, 3, -1, 0.5, 0.5, 0.7);
    const mil_box h = hull(a, b);
    ExpectPoint(h.low_corner(), 0, -1, 0);
    ExpectPoint(h.high_corner(), 3, 1, 1);
    EXPECT_TRUE(hull(mil_box(), a) == a);

    // Each axis is intersected separately. x has 0 to 1 against 2 to 3 and becomes empty, while y
    // still gives 0 to 0.5 and z gives 0.5 to 0.7.
    const mil_box i = intersect(&a, &b);
    EXPECT_TRUE(i.x.is_empty());
    ExpectPoint(mil_position(i.y.low, i.z.low, 0), 0, 0.5, 0);
    EXPECT_TRUE(intersect(nullptr, &b) == b);
    EXPECT_TRUE(intersect(&a, nullptr) == a);
    mil_box c = a;
    c.intersect_with(nullptr);
    EXPECT_TRUE(c == a);

    // The steps add up on c: all axes become -0.5 to 1.5, then y becomes -1.5 to 2.5 and z -2.5 to
    // 3.5. The final -0.5 shrinks every axis, leaving the low corner at (0, -1, -2).
    c.inflate(0.5);
    ExpectPoint(c.low_corner(), -0.5, -0.5, -0.5);
    c.inflate_y(1);
    c.inflate_z(2);
    ExpectPoint(c.high_corner(), 1.5, 2.5, 3.5);
    inflate(nullptr, 1.0);  // nothing to inflate
    inflate(&c, -0.5);
    ExpectPoint(c.low_corner(), 0, -1, -2);
}

TEST(MilBox, MovingAndScaling)
{
    const mil_box a = Box(0, 1, 0, 2, 0, 3);
    ExpectPoint((a + mil_vector(1, 2, 3)).low_corner(), 1, 2, 3);
    ExpectPoint((mil_vector(1, 2, 3) + a).high_corner(), 2, 4, 6);
    ExpectPoint((a - mil_vector(1, 2, 3)).low_corner(), -1, -2, -3);
    // A negative factor swaps the ends of each axis, so z from 0 to 3 becomes -6 to 0 and the box
    // stays valid.
    const mil_box neg = a * -2.0;
    ExpectPoint(neg.low_corner(), -2, -4, -6);
    ExpectPoint(neg.high_corner(), 0, 0, 0);
    ExpectPoint((a / 2.0).high_corner(), 0.5, 1, 1.5);
}

TEST(MilBox, TransformByMatrix)
{
    const mil_box a = Box(0, 1, 0, 2, 0, 3);
    // A quarter turn about z takes x to y and y to -x.
    const mil_matrix quarter = mil_matrix::from_rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    // The point (x, y) goes to (-y, x), so y from 0 to 2 yields x from -2 to 0.
    const mil_box t = transform(a, &quarter);
    ExpectPoint(t.low_corner(), -2, 0, 0);
    ExpectPoint(t.high_corner(), 0, 1, 3);
    // A shear row mixes two axes: x' = x + y.
    const mil_matrix shear = mil_matrix::from_rows({1, 0, 0}, {1, 1, 0}, {0, 0, 1});
    const mil_box s = transform(a, &shear);
    EXPECT_DOUBLE_EQ(s.x.low, 0);
    EXPECT_DOUBLE_EQ(s.x.high, 3);
    EXPECT_TRUE(transform(a, nullptr) == a);

    // Sums the range of each axis times its component: 0 to 1, -2 to 0 and 0 to 6 give -2 to 7.
    const mil_interval r = dot_range({1, -1, 2}, a);
    EXPECT_DOUBLE_EQ(r.low, -2);
    EXPECT_DOUBLE_EQ(r.high, 7);
}

TEST(MilBox, ExtremeCornerPrefersTheEarlierCornerOnTies)
{
    const mil_box unit = Box(0, 1, 0, 1, 0, 1);
    struct Case {
        mil_vector d;
        mil_position corner;
    } const cases[] = {
        {{1, 1, 0}, {1, 1, 0}},     // ties with (1, 1, 1), which comes later
        {{1, 1, 1}, {1, 1, 1}},
        {{-1, -1, -1}, {0, 0, 0}},
        {{0, 0, 1}, {0, 1, 1}},     // first of the four top corners in order
        {{0, 0, 0}, {0, 0, 0}},
        {{1, -1, 1}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d.x << " " << c.d.y << " " << c.d.z);
        // A zero direction ties all eight corners and yields (0, 0, 0). Code that relies on a
        // particular corner depends on this fixed visiting order.
        const mil_position p = extreme_corner(unit, c.d);
        ExpectPoint(p, c.corner.x, c.corner.y, c.corner.z);
    }
}

TEST(MilBox, ProjectedBox)
{
    const mil_box a = Box(0, 1, 0, 2, 3, 5);
    // The arguments after the box are a point on the plane and its normal. The normal's length of
    // 7 has no effect: z collapses to 1.
    const mil_box flat = projected_box(a, {0, 0, 1}, {0, 0, 7});
    ExpectPoint(flat.low_corner(), 0, 0, 1);
    ExpectPoint(flat.high_corner(), 1, 2, 1);
    // Onto the plane x + y = 0 through the origin: the corners' x - y spread survives.
    const mil_box diag = projected_box(Box(0, 1, 0, 1, 0, 0), {0, 0, 0}, {1, 1, 0});
    EXPECT_NEAR(diag.x.low, -0.5, 1e-15);
    EXPECT_NEAR(diag.x.high, 0.5, 1e-15);
    EXPECT_NEAR(diag.y.low, -0.5, 1e-15);
}

}  // namespace
}  // namespace mil_box_test_file
