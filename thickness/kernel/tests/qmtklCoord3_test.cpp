/*
 * Compares the results of qmtklCoord3, qmtklBox3 and the free functions on points with values
 * worked out by hand. Positions are compared by ExpectNear with a tolerance per axis, or by Equals
 * where doubles hold the values exactly. Each test builds its own points, but inside a test some
 * objects are changed step by step, so an expected value can depend on the calls above it.
 * Degenerate input, such as coincident ends or a zero divisor, has to give a finite, defined
 * result.
 */
#include "thickness/kernel/qmtklCoord3.h"
#include "thickness/kernel/qmtklConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace coord3_test {

namespace {

using qmtklConstants::kPi;

// Each axis is checked on its own with a non-fatal check, so one failure still reports the other
// two; the points may be up to sqrt(3) * tol apart and pass.
void ExpectNear(const qmtklCoord3& a, const qmtklCoord3& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(qmtklCoord3, ArithmeticAndGuards)
{
    qmtklCoord3 p(1, 2, 3);
    // The two forms guard differently: Divided by 0 returns the zero point, while the in-place
    // Divide with a divisor as small as 1e-21 leaves the point as it was.
    EXPECT_TRUE(p.Divided(0).Equals(qmtklCoord3()));
    qmtklCoord3 q = p;
    q.Divide(1e-21);
    EXPECT_TRUE(q.Equals(p));
    q.Divide(2);
    EXPECT_TRUE(q.Equals(qmtklCoord3(0.5, 1, 1.5)));
    EXPECT_EQ(p.Get(2), 3.0);
    EXPECT_EQ(p.Get(3), 0.0);
    EXPECT_EQ(p.Get(-1), 0.0);
    EXPECT_TRUE(p.Negated().Plus(p).Equals(qmtklCoord3()));
    EXPECT_DOUBLE_EQ(qmtklCoord3(0, 3, 4).Distance(qmtklCoord3()), 5.0);
    // From here q no longer depends on p: 2 * 3 - 1 = 5 on every axis.
    q.SetAll(2);
    q.Scale(3);
    q.Subtract(qmtklCoord3(1, 1, 1));
    EXPECT_TRUE(q.Equals(qmtklCoord3(5, 5, 5)));
    EXPECT_EQ(qmtklCoord3::Max(2, 3), 3.0);
    EXPECT_EQ(qmtklCoord3::Min(2, 3), 2.0);
}

TEST(qmtklCoord3, ClosestAndOnSegment)
{
    const qmtklCoord3 a(0, 0, 0), b(2, 0, 0);
    struct Case {
        qmtklCoord3 p, closest;
        bool on;
    };
    // The projection is clamped to the segment: (3, 1, 0) falls at parameter 1.5 and comes back as
    // b. The fourth row is 1e-7 off, which is 1e-14 when squared.
    const Case cases[] = {
        {{3, 1, 0}, {2, 0, 0}, false},   // beyond b
        {{-1, 1, 0}, {0, 0, 0}, false},  // before a
        {{1, 1, 0}, {1, 0, 0}, false},
        {{1, 1e-7, 0}, {1, 0, 0}, true}, // within 1e-12 squared
        {{2, 0, 0}, {2, 0, 0}, true},
    };
    for (const Case& c : cases) {
        ExpectNear(c.p.ClosestOnSegment(a, b), c.closest);
        EXPECT_EQ(c.p.OnSegment(a, b), c.on);
    }
    // A degenerate segment gives its start.
    EXPECT_TRUE(qmtklCoord3(5, 5, 5).ClosestOnSegment(a, a).Equals(a));
    // A projection that divided by the zero squared length would give not-a-number here and the
    // point would not be found on its own segment.
    EXPECT_TRUE(a.OnSegment(a, a));
}

TEST(qmtklBox3, BuildGrowScaleAndPrint)
{
    const qmtklCoord3 pts[] = {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}};
    qmtklBox3 box(pts, 3);
    ExpectNear(box.minimum, {-1, -2, 0});
    ExpectNear(box.maximum, {4, 5, 3});
    qmtklBox3 three(pts[0], pts[1], pts[2]);
    EXPECT_TRUE(three.minimum.Equals(box.minimum));
    // With a count of 0 the points are not used and the box sits at the origin.
    qmtklBox3 none(pts, 0);
    EXPECT_TRUE(none.minimum.Equals(qmtklCoord3()));
    qmtklBox3 unit(qmtklCoord3(0, 0, 0), qmtklCoord3(2, 2, 2));
    // The centre is (1, 1, 1) and the half extent grows from 1 to 2, giving -1 .. 3.
    unit.ScaleAboutCentre(2);
    ExpectNear(unit.minimum, {-1, -1, -1});
    ExpectNear(unit.maximum, {3, 3, 3});
    // A factor of 0 collapses y onto the centre, 1. Inflate then takes the minimum to (-2, 0, -2),
    // and the shift by 1 in x gives the (-1, 0, -2) checked below.
    unit.ScaleAboutCentre(1, 0, 1);
    ExpectNear(unit.minimum, {-1, 1, -1});
    unit.Inflate(1);
    unit.Translate(1, 0, 0);
    ExpectNear(unit.minimum, {-1, 0, -2});
    qmtklBox3 point(qmtklCoord3(1, 1, 1));
    point.AddBox(qmtklBox3(qmtklCoord3(3, 0, 1), qmtklCoord3(3, 0, 1)));
    ExpectNear(point.maximum, {3, 1, 1});
    std::ostringstream out;
    qmtklBox3(qmtklCoord3(0, 0, 0), qmtklCoord3(1, 2.5, 3)).Print(out);
    EXPECT_EQ(out.str(), "Minimum: 0 0 0\nMaximum: 1 2.5 3\n");
    std::ostringstream pt;
    qmtklCoord3(1, -2, 0.5).Print(pt);
    EXPECT_EQ(pt.str(), "1 -2 0.5");
}

TEST(qmtklCoord3, AngleFunctions)
{
    const qmtklCoord3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Case {
        qmtklCoord3 a, o, b;
        double angle;
    };
    const Case cases[] = {
        {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, kPi}, // collinear, o in the middle
        {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0.0},  // collinear, o at an end
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, kPi / 2},
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, kPi / 2}, // a zero direction stays zero: dot 0
        {{1e6, 1e-9, 0}, {0, 0, 0}, {1e6, 0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        const double angle = AngleAt(c.a, c.o, c.b);
        // Rounding can push the cosine of nearly collinear directions just past 1 or -1, where
        // acos gives not-a-number.
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }
    EXPECT_NEAR(SignedAngleAt(x, o, y, z), kPi / 2, 1e-12);
    // Signed angles run over a full turn about the normal, so going from y back to x is 3 pi / 2
    // and not -pi / 2.
    EXPECT_NEAR(SignedAngleAt(y, o, x, z), kPi / 2 * 3, 1e-12);
    // The true angle is 1e-9 short of pi, more than the tolerance allows. The test expects pi
    // because the cosine differs from -1 by only about 5e-19, which a double can't show; a more
    // exact arctangent method would fail here.
    EXPECT_NEAR(SignedAngleAt(x, o, qmtklCoord3(-1, 1e-9, 0), z), kPi, 1e-12);
    EXPECT_NEAR(SignedAngle(x, y, z), kPi / 2, 1e-12);
    EXPECT_NEAR(SignedAngle(y, x, z), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(SignedAngle(x, qmtklCoord3(1 + 1e-15, 0, 0), z), 0.0, 1e-12); // dot above 1
}

TEST(qmtklCoord3, MeshConstructions)
{
    const qmtklCoord3 a(0, 0, 0), b(2, 0, 0), n(0, 0, 1);
    // With sides of 2 and a half base of 1 the height is sqrt(4 - 1), here on the side of n x (b -
    // a), which is +y.
    ExpectNear(EquilateralApex(a, b, n, 2), {1, std::sqrt(3.0), 0}, 1e-9);
    // Coincident ends: the apex is the midpoint (no direction to build on).
    ExpectNear(EquilateralApex(a, a, n, 2), {0, 0, 0});
    ExpectNear(BisectorPoint(qmtklCoord3(1, 0, 0), a, qmtklCoord3(0, 1, 0), 0), {0.5, 0.5, 0});

    qmtklCoord3 p1, p2;
    StripPoints(a, b, n, 2 * 2, p1, p2); // s = 2d: e = 1.4 d
    EXPECT_NEAR(p1.Distance(p2), 1.4 * 2, 1e-12);
    StripPoints(a, b, n, 0.1, p1, p2); // e = 0.7 d
    EXPECT_NEAR(p1.Distance(p2), 0.7 * 2, 1e-12);
    StripPoints(a, a, n, 1, p1, p2);
    EXPECT_FALSE(std::isnan(p1.x + p2.x));

    EXPECT_TRUE(SegmentsCross(qmtklCoord3(0, -1, 0), qmtklCoord3(0, 1, 0), qmtklCoord3(-1, 0, 0), qmtklCoord3(1, 0, 0)));
    // The first segment starts at y = 1, so only its extension reaches the other one at the
    // origin.
    EXPECT_FALSE(SegmentsCross(qmtklCoord3(0, 1, 0), qmtklCoord3(0, 2, 0), qmtklCoord3(-1, 0, 0), qmtklCoord3(1, 0, 0)));
}

TEST(qmtklCoord3, PointInPolygonHalfOpenEdges)
{
    const qmtklCoord3 square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_TRUE(PointInPolygon(qmtklCoord3(0.5, 0.5, 0), square, 4));
    EXPECT_TRUE(PointInPolygon(qmtklCoord3(0.5, 0, 0), square, 4));  // lower edge: inside
    EXPECT_FALSE(PointInPolygon(qmtklCoord3(0.5, 1, 0), square, 4)); // upper edge: outside
    EXPECT_FALSE(PointInPolygon(qmtklCoord3(2, 0.5, 0), square, 4));
    EXPECT_FALSE(PointInPolygon(qmtklCoord3(0.5, 0.5, 0), square, 0));
}

TEST(qmtklCoord3, LineAndSegmentIntersections)
{
    qmtklCoord3 out;
    double t = 0, s = 0;
    const double p[2] = {1, 1};
    LineIntersection2D(qmtklCoord3(0, 0, 0), qmtklCoord3(2, 0, 0), qmtklCoord3(1, -1, 0), p, out, t, s);
    // The second line runs through (1, -1) and p = (1, 1), so it meets the first at (1, 0), half
    // way to (2, 0).
    EXPECT_NEAR(t, 0.5, 1e-12);
    ExpectNear(out, {1, 0, 0});
    EXPECT_NEAR(s, 1.0, 1e-12); // out.x / q.x
    LineIntersection2D(qmtklCoord3(0, 0, 0), qmtklCoord3(2, 0, 0), qmtklCoord3(0, 1, 0), p, out, t, s); // parallel
    // Parallel lines are reported by -1 in both parameters, and out is reset from the earlier (1,
    // 0, 0).
    EXPECT_EQ(t, -1.0);
    EXPECT_EQ(s, -1.0);
    EXPECT_TRUE(out.Equals(qmtklCoord3()));

    EXPECT_TRUE(SegmentIntersection2D(qmtklCoord3(0, 0, 0), qmtklCoord3(2, 2, 0), qmtklCoord3(0, 2, 0),
                                      qmtklCoord3(2, 0, 0), out));
    ExpectNear(out, {1, 1, 0});
    // The lines meet at (1.5, 1.5), past the first segment's end at (1, 1).
    EXPECT_FALSE(SegmentIntersection2D(qmtklCoord3(0, 0, 0), qmtklCoord3(1, 1, 0), qmtklCoord3(0, 3, 0),
                                       qmtklCoord3(3, 0, 0), out));
    EXPECT_FALSE(SegmentIntersection2D(qmtklCoord3(0, 0, 0), qmtklCoord3(1, 0, 0), qmtklCoord3(0, 1, 0),
                                       qmtklCoord3(1, 1, 0), out)); // parallel
}

TEST(qmtklCoord3, CurvedCentroidOfFlatAndCurvedTriangles)
{
    qmtklCoord3 c, n;
    // Flat: every corner normal square to the chords: no corner counts, plain mean.
    const qmtklCoord3 P[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    const qmtklCoord3 flat[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    EXPECT_EQ(CurvedCentroid(P, flat, c, n), 0.0);
    ExpectNear(c, {1, 1, 0});
    ExpectNear(n, {0, 0, 1});
    // Corners of a sphere of radius 10 about the origin with outward normals: the centroid
    // moves outwards, and the result is finite.
    const double r = 10;
    qmtklCoord3 S[3] = {{r, 0, 0}, {0, r, 0}, {0, 0, r}};
    qmtklCoord3 N[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double mean = CurvedCentroid(S, N, c, n);
    EXPECT_TRUE(std::isfinite(mean));
    // The flat centroid is 10 / sqrt(3), about 5.77, from the origin; the curved one may not be
    // nearer.
    EXPECT_GT(c.Length(), qmtklCoord3(r / 3, r / 3, r / 3).Length() - 1e-9);
    // Normals of the wrong length never give not-a-number.
    qmtklCoord3 big[3] = {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}};
    EXPECT_TRUE(std::isfinite(CurvedCentroid(S, big, c, n)));
    EXPECT_TRUE(std::isfinite(c.x));
}

} // namespace

} // namespace coord3_test
