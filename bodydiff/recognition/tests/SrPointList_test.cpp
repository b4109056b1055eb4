// The point and value lists of the grid analysis and their fits: the defining points, margins
// and tolerances of each fit, and a full list refusing a point.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/mil_tolerance.h"
#include "bodydiff/recognition/SrPointList.h"

namespace sr_point_list_tests {

constexpr double kTwoPi = 6.283185307179586;

// A negative capacity sizes the list to exactly its points, so the list comes back full and a
// further Append is refused.
SrPointList ListOf(const std::vector<mil_position>& points, int capacity = -1)
{
    SrPointList list(capacity < 0 ? static_cast<int>(points.size()) : capacity);
    for (const mil_position& p : points)
        list.Append(p);
    return list;
}

SrValueList ValuesOf(const std::vector<double>& values)
{
    SrValueList list(static_cast<int>(values.size()));
    for (double x : values)
        list.Append(x);
    return list;
}

// Ten samples of a circle of radius r about c in the plane spanned by e1, e2; sample `odd` at
// radius oddRadius.
std::vector<mil_position> CirclePoints(const mil_position& c, const mil_vector& e1, const mil_vector& e2, double r,
                                       int odd = -1, double oddRadius = 0.0)
{
    std::vector<mil_position> points;
    for (int k = 0; k < 10; ++k) {
        // Sample k stands at 36 degrees times k, so samples 0 and 5 are opposite ends of a
        // diameter.
        const double a = kTwoPi * k / 10;
        const double rk = k == odd ? oddRadius : r;
        points.push_back(c + rk * std::cos(a) * e1 + rk * std::sin(a) * e2);
    }
    return points;
}

TEST(SrPointList, FitLineTakesTheFarthestPointAndTheFineSine)
{
    // Two coincident points give no direction, just as a single point gives none.
    EXPECT_FALSE(ListOf({{1, 2, 3}, {1, 2, 3}}).FitLine());
    EXPECT_FALSE(ListOf({{1, 2, 3}}).FitLine());
    // Ten points of a segment; the sixth leaves it, seen from the first, by the given sine.
    struct Case {
        double sine;
        bool fits;
    } cases[] = {{0.0002, false}, {0.00005, true}, {0.0, true}};
    for (const Case& c : cases) {
        std::vector<mil_position> points;
        for (int i = 0; i < 10; ++i)
            points.push_back({1.0 + i, 2.0, -1.0});
        // Point 5 is 5 away from the first along x, so an offset of 5 tan(asin(s)) makes its sine
        // from the first exactly s. For s = 0.0002 that is 0.001. The tenth point stays the
        // farthest, which keeps the fitted direction on the x axis.
        const double t = std::tan(std::asin(c.sine));
        points[5] = {1.0 + 5.0, 2.0 + 5.0 * t, -1.0};
        SrLine line;
        // A root no sample has, so a write by a failing fit would show.
        line.root = {9, 9, 9};
        EXPECT_EQ(ListOf(points).FitLine(&line), c.fits) << c.sine;
        if (c.fits) {
            EXPECT_DOUBLE_EQ(line.root.x, 1.0);
            EXPECT_NEAR(line.direction.x, 1.0, 1e-15);
        } else {
            EXPECT_EQ(line.root.x, 9.0) << "a failed fit leaves its output";
        }
    }
}

TEST(SrPointList, FarthestPointsKeepTheEarlierOfNearlyEqualDistances)
{
    // Point 3 wins clearly at 3.1. In the shorter list below, point 2 is farther than point 1 by
    // just 5e-7, which is too little to replace the earlier one.
    const SrPointList list = ListOf({{0, 0, 0}, {3, 0, 0}, {0, 3 + 5e-7, 0}, {0, 0, 3.1}, {2.9, 0, 0}});
    EXPECT_EQ(list.FarthestFrom({0, 0, 0}), 3);
    EXPECT_EQ(ListOf({{0, 0, 0}, {3, 0, 0}, {0, 3 + 5e-7, 0}}).FarthestFrom({0, 0, 0}), 1);
    // The lone candidate is 5e-7 from the origin, which counts as coincident, so there is no
    // farthest point and the index is -1.
    EXPECT_EQ(ListOf({{0, 0, 0}, {5e-7, 0, 0}}).FarthestFrom({0, 0, 0}), -1);
    const SrLine xAxis{{0, 0, 0}, {1, 0, 0}};
    // Distances are now taken from the x axis: 0, 0, 3.0000005, 3.1 and 0. Points that all lie on
    // the line give -1.
    EXPECT_EQ(list.FarthestFromLine(xAxis), 3);
    EXPECT_EQ(ListOf({{1, 0, 0}, {7, 0, 0}}).FarthestFromLine(xAxis), -1);
}

TEST(SrPointList, FitPlaneNeedsThreeSpanningPointsWithinTheFineTolerance)
{
    EXPECT_FALSE(ListOf({{0, 0, 0}, {1, 0, 0}}).FitPlane());
    EXPECT_FALSE(ListOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}).FitPlane()) << "collinear";
    const mil_unit_vector n(1, 2, 2);
    const mil_vector e1 = normalise(cross(n, mil_vector(0, 0, 1)));
    const mil_vector e2 = cross(n, e1);
    const mil_position o(1, -1, 4);
    std::vector<mil_position> points;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            points.push_back(o + (i * 0.7) * e1 + (j * 1.3 - 1) * e2);
    SrPlane plane;
    ASSERT_TRUE(ListOf(points).FitPlane(&plane));
    EXPECT_NEAR(std::fabs(dot(plane.normal, n)), 1.0, 1e-14);
    EXPECT_NEAR(len(plane.normal), 1.0, 1e-14);
    // One point lifted out of the plane by twice the fine tolerance (as a sine from the first).
    const double lift = 2.0 * mil_fine_tolerance * distance(points[7], points[0]);
    // Point 7 is i = 2, j = 1. It is neither the farthest from point 0 (that is point 11) nor the
    // farthest from the line through those two, so lifting it leaves those extreme points in place
    // and tests its own distance from their plane.
    points[7] = points[7] + lift * n;
    EXPECT_FALSE(ListOf(points).FitPlane());
}

TEST(SrPointList, FitCircleOnTheCoarseRadiusAndTheFinePlane)
{
    const mil_position c(2, 1, -3);
    const mil_vector e1 = normalise(mil_vector(1, 1, 0));
    const mil_vector e2 = normalise(mil_vector(-1, 1, 1));
    const mil_vector n = normalise(cross(e1, e2));
    SrCircle circle;
    ASSERT_TRUE(ListOf(CirclePoints(c, e1, e2, 2.0)).FitCircle(&circle));
    EXPECT_NEAR(distance(circle.centre, c), 0.0, 1e-13);
    EXPECT_NEAR(circle.radius, 2.0, 1e-13);
    EXPECT_NEAR(std::fabs(dot(circle.normal, n)), 1.0, 1e-14);
    // Sample 1 is neither the first, nor the farthest from it, nor the farthest from their line:
    // 0.003 off the radius exceeds 0.001 x 2, 0.0019 does not.
    EXPECT_FALSE(ListOf(CirclePoints(c, e1, e2, 2.0, 1, 2.003)).FitCircle());
    EXPECT_TRUE(ListOf(CirclePoints(c, e1, e2, 2.0, 1, 2.0019)).FitCircle());
    std::vector<mil_position> line;
    for (int i = 0; i < 6; ++i)
        line.push_back({1.0 * i, 2.0 * i, 0});
    EXPECT_FALSE(ListOf(line).FitCircle()) << "collinear";
    EXPECT_FALSE(ListOf({{0, 0, 0}, {1, 0, 0}}).FitCircle());
    // Three points on a circle of radius beyond 1e6.
    const double big = 2e6;
    // Neighbouring points are about 200 apart and the middle one is about 0.01 off the chord, so
    // the points are distinct though nearly straight.
    EXPECT_FALSE(ListOf({{big, 0, 0}, {big * std::cos(1e-4), big * std::sin(1e-4), 0},
                         {big * std::cos(2e-4), big * std::sin(2e-4), 0}})
                     .FitCircle());
}

TEST(SrPointList, AFullListRefusesThePointAndItsFitsFail)
{
    const std::vector<mil_position> points = CirclePoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0);
    SrPointList list = ListOf({points.begin(), points.begin() + 3}, 3);
    ASSERT_TRUE(list.FitCircle());
    // The refused point is not stored, so the count stays at 3, but the list remembers the loss.
    // The fits then fail although the same three points passed just before: a fit over part of the
    // samples would vouch for a point it never saw.
    EXPECT_FALSE(list.Append(points[3]));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.IsShort());
    EXPECT_FALSE(list.FitCircle());
    EXPECT_FALSE(list.FitPlane());
    EXPECT_FALSE(list.AllNear(10.0));
    // Clear also forgets the loss, so the list can be filled and fitted again.
    list.Clear();
    EXPECT_FALSE(list.IsShort());
    for (int i = 0; i < 3; ++i)
        list.Append(points[static_cast<size_t>(i)]);
    EXPECT_TRUE(list.FitCircle());

    // The lost value equals the stored one, so the failures below come from the loss and not from
    // the numbers.
    SrValueList values(1);
    EXPECT_TRUE(values.Append(1.0));
    EXPECT_FALSE(values.Append(1.0));
    EXPECT_FALSE(values.AllNearMean(0.1)) << "a value was lost";
    EXPECT_FALSE(values.AllAtLeast(0.0));
}

TEST(SrPointList, LinesIntersectProjectAndNear)
{
    const SrLine a{{0, 0, 0}, {1, 0, 0}};
    const SrLine b{{2, 5, 0}, {0, -1, 0}};
    const mil_position x = IntersectLines(a, b);
    EXPECT_NEAR(x.x, 2.0, 1e-15);
    EXPECT_NEAR(x.y, 0.0, 1e-15);
    // Parallel lines have no single meeting point, and the result is then the origin. The second
    // direction has length 2 and the opposite sense, so the check for parallel lines cannot rely
    // on equal vectors.
    const mil_position o = IntersectLines(a, SrLine{{3, 4, 5}, {-2, 0, 0}});
    EXPECT_EQ(o.x, 0.0);
    EXPECT_EQ(o.y, 0.0);
    EXPECT_EQ(o.z, 0.0);
    // The offset from the root is (3, 4, 6). Its part along z is 6, which puts the foot at z = 1 +
    // 6 = 7 with x and y those of the root.
    const mil_position p = ProjectToLine(SrLine{{1, 1, 1}, {0, 0, 1}}, {4, 5, 7});
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.z, 7.0);
    EXPECT_TRUE(NearLine(a, {3, 5e-7, 0}, 1e-6));
    EXPECT_FALSE(NearLine(a, {3, 2e-6, 0}, 1e-6));
}

TEST(SrPointList, AllNearAndCopyComponent)
{
    SrPointList list = ListOf({{1, 2, 3}, {1, 2, 3.00005}, {1.00005, 2, 3}});
    mil_position mean;
    ASSERT_TRUE(list.AllNear(1e-4, &mean));
    EXPECT_NEAR(mean.x, 1.0 + 0.00005 / 3, 1e-15);
    // The second and third points are 5e-5 from the first but about 3.7e-5 from the mean. A
    // tolerance of 4e-5 refuses them, so nearness is not measured from the returned mean.
    EXPECT_FALSE(list.AllNear(4e-5));
    EXPECT_FALSE(SrPointList(4).AllNear(1.0));
    SrValueList ys(3);
    list.CopyComponent(ys, 1);
    ASSERT_EQ(ys.Count(), 3);
    EXPECT_EQ(ys.At(2), 2.0);
    // The target already holds three values and has room for three, so the copy has to replace the
    // old contents instead of appending to them.
    list.CopyComponent(ys, 2);
    EXPECT_EQ(ys.At(1), 3.00005);
}

TEST(SrValueList, MeansAndSigns)
{
    double mean = 7.0;
    EXPECT_TRUE(ValuesOf({0, 0, 0}).AllNearMean(0.0001, &mean));
    EXPECT_EQ(mean, 0.0);
    EXPECT_TRUE(ValuesOf({1.0, 1.00005}).AllNearMean(0.0001, &mean));
    EXPECT_DOUBLE_EQ(mean, 1.000025);
    // The mean is 1.00015 and both values are 0.00015 from it, beyond 0.0001. In the pair before,
    // the deviation is 0.000025.
    EXPECT_FALSE(ValuesOf({1.0, 1.0003}).AllNearMean(0.0001));
    // The mean is 1e-6, and a tolerance taken purely as a share of it would be 1e-10. The floor
    // admits the deviation of 1e-6.
    EXPECT_TRUE(ValuesOf({0.0, 2e-6}).AllNearMean(0.0001)) << "the floor of 1e-6";
    // An empty list passes no test, even though its mean reads as 0; a caller must not take that 0
    // for a measured value.
    EXPECT_FALSE(ValuesOf({}).AllNearMean(1.0));
    EXPECT_EQ(ValuesOf({}).Mean(), 0.0);
    EXPECT_FALSE(ValuesOf({}).AllAtLeast(0.0001));
    EXPECT_FALSE(ValuesOf({}).AllAtMost(0.0001));
    // The argument is a slack around zero and not a bound to reach: AllAtLeast(0.0001) accepts
    // values down to -0.0001, and AllAtMost(0.0001) accepts values up to 0.0001.
    EXPECT_TRUE(ValuesOf({-0.00005, 3, 4}).AllAtLeast(0.0001));
    EXPECT_FALSE(ValuesOf({-0.0002, 3, 4}).AllAtLeast(0.0001));
    EXPECT_TRUE(ValuesOf({0.00005, -3}).AllAtMost(0.0001));
    EXPECT_FALSE(ValuesOf({0.0002, -3}).AllAtMost(0.0001));
}

}  // namespace sr_point_list_tests
