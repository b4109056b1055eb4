/*
 * Checks planes given by a root point and a unit normal: whether two coincide, how far a point
 * lies from one, and where a line meets one. Coincidence needs close normals as well as a small
 * offset along the normal, and a global option can loosen the normal part. Most comparisons use
 * the plane z = 0 as reference.
 */
#include "MIL/Common/KMIL/mil_plane.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "MIL/MILOption.h"
#include "MIL/tests/MilTestState.h"

namespace {

using halvory::test::MilStateTest;

// Needed so that deleting a derived object through a mil_plane pointer is well defined.
static_assert(std::has_virtual_destructor_v<mil_plane>);

const mil_plane kXY({0, 0, 0}, mil_unit_vector(0, 0, 1));

TEST_F(MilStateTest, PlanesCoincide)
{
    struct Case {
        const char* name;
        mil_plane other;
        bool coincide;
    } const cases[] = {
        {"roots 5e-7 apart along the normal", mil_plane({0, 0, 5e-7}, mil_unit_vector(0, 0, 1)), true},
        {"roots 2e-6 apart along the normal", mil_plane({0, 0, 2e-6}, mil_unit_vector(0, 0, 1)), false},
        {"roots just inside 1e-6", mil_plane({0, 0, -0.99e-6}, mil_unit_vector(0, 0, 1)), true},
        {"roots far apart within the plane", mil_plane({1e6, -3e5, 0}, mil_unit_vector(0, 0, 1)), true},
        {"opposite normals", mil_plane({0, 0, 0}, mil_unit_vector(0, 0, -1)), false},
        {"normal off by 5e-9", mil_plane({0, 0, 0}, mil_unit_vector::already_unit(5e-9, 0, 1)), false},
        {"normal off by 0.9e-9", mil_plane({0, 0, 0}, mil_unit_vector::already_unit(0.9e-9, 0, 1)), true},
        {"no normal", mil_plane({0, 0, 0}, mil_unit_vector()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanesCoincide(kXY, c.other), c.coincide);
    }
    // Direction matters: the opposite normal fails in the table but matches once reversed.
    EXPECT_TRUE(PlanesCoincide(kXY, Reversed(mil_plane({0, 0, 0}, mil_unit_vector(0, 0, -1)))));
    // Two planes without normals are no planes, whatever their roots.
    EXPECT_FALSE(PlanesCoincide(mil_plane(), mil_plane()));
}

TEST_F(MilStateTest, CoarseNormalSwitchWidensTheNormalTest)
{
    const mil_plane tilted({0, 0, 0}, mil_unit_vector::already_unit(5e-9, 0, 1));
    EXPECT_FALSE(PlanesCoincide(kXY, tilted));
    ASSERT_TRUE(MILSetOption(1, 1));
    EXPECT_TRUE(PlanesCoincide(kXY, tilted));
    // The option widens the limit without removing it: a tilt of 5e-9 now passes, while 1.1e-8
    // still fails.
    const mil_plane more({0, 0, 0}, mil_unit_vector::already_unit(1.1e-8, 0, 1));
    EXPECT_FALSE(PlanesCoincide(kXY, more));
}

TEST(MilPlane, ReversedAndSignedDistance)
{
    // The normal is scaled to length 1, from (0, 3, 4) to (0, 0.6, 0.8).
    const mil_plane p({1, 2, 3}, mil_unit_vector(0, 3, 4));
    const mil_plane r = Reversed(p);
    EXPECT_EQ(r.root.x, 1);
    EXPECT_EQ(r.normal.y, -0.6);
    EXPECT_EQ(r.normal.z, -0.8);
    EXPECT_EQ(SignedDistance(p, p.root), 0.0);
    EXPECT_NEAR(SignedDistance(p, p.root + p.normal), 1.0, 1e-12);
    EXPECT_NEAR(SignedDistance(p, p.root - 2.5 * p.normal), -2.5, 1e-12);
    EXPECT_NEAR(SignedDistance(r, p.root + p.normal), -1.0, 1e-12);

    mil_plane copy;
    copy = p;
    EXPECT_EQ(copy.root.z, 3);
    EXPECT_EQ(copy.normal.z, 0.8);
}

TEST(MilPlane, IntersectLine)
{
    mil_position out(9, 9, 9);
    // The direction comes before the point. From (0, 0, 4) along (1, 0, -1), four steps reach (4,
    // 0, 0).
    ASSERT_TRUE(IntersectLine(kXY, {1, 0, -1}, {0, 0, 4}, out));
    EXPECT_NEAR(out.x, 4, 1e-12);
    EXPECT_NEAR(out.z, 0, 1e-12);
    ASSERT_TRUE(IntersectLine(kXY, {0, 0, 7}, {2, 3, -5}, out));
    EXPECT_NEAR(out.x, 2, 1e-12);
    EXPECT_NEAR(out.y, 3, 1e-12);
    EXPECT_NEAR(out.z, 0, 1e-12);

    // A line lying in the plane meets it at its own point.
    ASSERT_TRUE(IntersectLine(kXY, {1, 1, 0}, {5, 6, 0}, out));
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 6);
    // A parallel line off the plane never meets it.
    out = {9, 9, 9};
    EXPECT_FALSE(IntersectLine(kXY, {1, 1, 0}, {5, 6, 1}, out));
    // A direction that climbs by less than 1e-4 counts as parallel, as does one too short to give
    // a direction.
    EXPECT_FALSE(IntersectLine(kXY, {1, 0, 0.99e-4}, {0, 0, 1}, out));
    EXPECT_FALSE(IntersectLine(kXY, {0, 0, 0}, {0, 0, 1}, out));
    EXPECT_FALSE(IntersectLine(kXY, {0.99e-4, 0, 0}, {0, 0, 1}, out));
    // A failed call leaves the output untouched.
    EXPECT_EQ(out.x, 9);
}

}  // namespace
