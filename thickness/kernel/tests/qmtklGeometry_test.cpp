/*
 * Checks geometry functions that work on plain arrays of three doubles (two for the planar ones):
 * angles, projections, triangles, boxes, rays, spheres, polygons and plane frames. Many tests walk
 * a table that pairs inputs with a hand-computed answer, and some outputs are pre-filled with a
 * marker such as 7 to show that a refused call writes nothing. The point-triangle distance and the
 * point-in-triangle test are also compared with slower, independent calculations on random points.
 * Their generators have fixed seeds, so a failure can be repeated. Degenerate input is expected to
 * give a defined answer instead of not-a-number.
 */
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace geometry_test {

namespace {

using qmtklConstants::kPi;

// An aggregate, so table rows can be written as nested braces, with a conversion that lets it be
// passed wherever a const double* is taken. The pointer refers to the object's own array; a
// temporary V3 in a call therefore lasts just until the full expression ends, and its pointer must
// not be kept.
struct V3 {
    double v[3];
    operator const double*() const { return v; }
};

TEST(qmtklGeometry, AngleBetweenTable)
{
    struct Case {
        V3 a, b;
        double degrees;
    };
    // Directions close to parallel or opposite snap to exactly 0 or 180: (1, 0.00005, 0) is really
    // about 0.0029 degrees off the x axis, far more than the 1e-9 allowed below. "No angle" is -1
    // radian turned into degrees, about -57.3, which can't be confused with a real result in 0 ..
    // 180.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0.00005, 0}, 0.0},
        {{1, 0, 0}, {0, 1, 0}, 90.0},
        {{1, 0, 0}, {-1, 0, 0}, 180.0},
        {{1, 0, 0}, {-1, 0.00005, 0}, 180.0},
        {{0, 0, 0}, {0, 0, 0}, -180.0 / kPi},
        {{0, 0, 0}, {1, 1, 0}, -180.0 / kPi}, // one zero vector: no angle, never not-a-number
        {{1e-9, 0, 0}, {0, 1e-9, 0}, -180.0 / kPi}, // both shorter than 1e-5: no angle
        {{1, 1, 0}, {1, 0, 0}, 45.0},
        {{1, 1e-9, 0}, {1 + 1e-15, 1e-9, 0}, 0.0},
    };
    for (const Case& c : cases) {
        const double angle = qmtklAngleBetween(c.a, c.b);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.degrees, 1e-9) << c.a.v[0] << "," << c.a.v[1] << " / " << c.b.v[0] << "," << c.b.v[1];
    }
    // Nearly parallel but outside the margins: acos must not see a cosine above 1.
    const V3 a{{1, 2e-4, 0}}, b{{1, 2e-4 + 1e-12, 0}};
    EXPECT_FALSE(std::isnan(qmtklAngleBetween(a, b)));
}

TEST(qmtklGeometry, NormaliseAndUnitCross)
{
    double zero[3] = {0, 0, 0};
    // A zero vector is refused with 0 and left as it was, so no division by its length takes
    // place.
    EXPECT_EQ(qmtklNormalise(zero), 0);
    EXPECT_EQ(zero[0], 0.0);
    double v[3] = {0, 3, 4};
    EXPECT_EQ(qmtklNormalise(v), 1);
    EXPECT_DOUBLE_EQ(v[1], 0.6);

    struct Case {
        V3 a, b;
        int ok;
        V3 out;
    };
    // The result is normalised and follows the right-hand rule: (2, 0, 0) x (0, 0, 3) is (0, -6,
    // 0), so (0, -1, 0) is expected. In the first row the cross product is only 1e-6 long, and the
    // vectors count as parallel. Refused rows must leave the 7s in out.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0.000001, 0}, 0, {}},
        {{1, 0, 0}, {0, 1, 0}, 1, {0, 0, 1}},
        {{2, 0, 0}, {0, 0, 3}, 1, {0, -1, 0}},
        {{0, 0, 0}, {0, 1, 0}, 0, {}},
        {{1, 2, 3}, {2, 4, 6}, 0, {}},
    };
    for (const Case& c : cases) {
        double out[3] = {7, 7, 7};
        EXPECT_EQ(qmtklUnitCross(c.a, c.b, out), c.ok);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.ok ? c.out.v[i] : 7.0);
    }
}

TEST(qmtklGeometry, SmallVectorHelpers)
{
    const V3 a{{1, 2, 3}}, b{{4, 6, 3}};
    // A null pointer in place of a vector gives 0 instead of being read.
    EXPECT_EQ(qmtklDot(a, nullptr), 0.0);
    EXPECT_EQ(qmtklDistance(nullptr, b), 0.0);
    EXPECT_DOUBLE_EQ(qmtklDistance(a, b), 5.0);
    // The limit is a squared distance and is inclusive: the points differ by (3, 4, 0), so 9 + 16
    // = 25 still passes and 24.99 does not. Passing a plain distance of 5 would be refused.
    EXPECT_EQ(qmtklWithinDistance(a, b, 25.0), 1);
    EXPECT_EQ(qmtklWithinDistance(a, b, 24.99), 0);

    double out[3];
    const V3 d{{0, 0, 1}};
    // The return value is signed along d: 0 - 5 gives -5, while the foot itself lies at z = 5.
    EXPECT_DOUBLE_EQ(qmtklLineFoot(V3{{0, 0, 0}}, V3{{0, 0, 5}}, d, out), -5.0);
    EXPECT_DOUBLE_EQ(out[2], 5.0);
    // A zero direction: the foot is the point itself, the distance undivided.
    EXPECT_DOUBLE_EQ(qmtklLineFoot(a, b, V3{{0, 0, 0}}, out), 0.0);
    EXPECT_DOUBLE_EQ(out[0], 1.0);

    qmtklProjectOnLine(V3{{3, 4, 5}}, V3{{0, 0, 0}}, V3{{1, 0, 0}}, out);
    EXPECT_DOUBLE_EQ(out[0], 3.0);
    EXPECT_DOUBLE_EQ(out[1], 0.0);

    double axis[3] = {0, 0, 2};
    // A quarter turn about +z takes x to y. The axis argument is written to, so a caller that
    // needs its original length has to keep a copy.
    qmtklRotateAboutAxis(out, V3{{1, 0, 0}}, kPi / 2, axis);
    EXPECT_NEAR(out[0], 0.0, 1e-12);
    EXPECT_NEAR(out[1], 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(axis[2], 1.0); // normalised in place
    double noAxis[3] = {0, 0, 0};
    // An axis of zero length defines no rotation, so the vector passes through unchanged even
    // though the angle is 1.
    qmtklRotateAboutAxis(out, V3{{1, 2, 3}}, 1.0, noAxis);
    EXPECT_DOUBLE_EQ(out[1], 2.0);

    double w[3] = {1, 2, 3};
    // Each new component is the dot product of one row with the old vector, giving (2, 3, 1).
    // Since w is both input and output, the products must be taken before anything is stored;
    // otherwise the last component would read the new w[0] and come out as 2.
    qmtklTransformRows(w, V3{{0, 1, 0}}, V3{{0, 0, 1}}, V3{{1, 0, 0}});
    EXPECT_EQ(w[0], 2.0);
    EXPECT_EQ(w[2], 1.0);

    // Facing needs each normal to point towards the other point: +z at height 0 and -z at height 2
    // do, and the same points with both normals turned round do not.
    EXPECT_EQ(qmtklFacingPoints(V3{{0, 0, 0}}, V3{{0, 0, 1}}, V3{{0, 0, 2}}, V3{{0, 0, -1}}), 1);
    EXPECT_EQ(qmtklFacingPoints(V3{{0, 0, 0}}, V3{{0, 0, -1}}, V3{{0, 0, 2}}, V3{{0, 0, 1}}), 0);
    EXPECT_EQ(qmtklFacingPoints(a, d, a, d), 0); // coincident points never approach

    EXPECT_EQ(qmtklAreCollinear(V3{{0, 0, 0}}, V3{{1, 1, 1}}, V3{{3, 3, 3}}), 1);
    EXPECT_EQ(qmtklAreCollinear(V3{{0, 0, 0}}, V3{{0, 0, 0}}, V3{{0, 0, 0}}), 1);
    EXPECT_EQ(qmtklAreCollinear(V3{{0, 0, 0}}, V3{{1, 0, 0}}, V3{{0, 1, 0}}), 0);

    // The side is taken with a small band around the plane: a height of 1e-9 counts as on it and
    // 2e-8 as above, with the sign following the normal.
    EXPECT_EQ(qmtklSideOfPlane(V3{{0, 0, 0}}, d, V3{{5, 5, 1e-9}}), 0);
    EXPECT_EQ(qmtklSideOfPlane(V3{{0, 0, 0}}, d, V3{{5, 5, 2e-8}}), 1);
    EXPECT_EQ(qmtklSideOfPlane(V3{{0, 0, 0}}, d, V3{{5, 5, -1}}), -1);

    const double values[] = {3, -1, 7, 2};
    double hi, lo;
    EXPECT_EQ(qmtklMinMax(4, values, &hi, &lo), 3.0);
    EXPECT_EQ(hi, 7.0);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(qmtklMinMax(1, values, &hi, &lo), 3.0);
    EXPECT_EQ(hi, 3.0);
    // An empty list sets all the results to 0; lo still held 3 from the call before, so this shows
    // that it is overwritten.
    EXPECT_EQ(qmtklMinMax(0, values, &hi, &lo), 0.0);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(qmtklMaxOf(4, values), 7.0);
    EXPECT_EQ(qmtklMinOf(4, values), -1.0);
    EXPECT_EQ(qmtklMaxOf(0, values), 0.0);
    // The count is tested before the array is read, so a null array is accepted when the count is
    // negative.
    EXPECT_EQ(qmtklMinOf(-3, nullptr), 0.0);
}

TEST(qmtklGeometry, TriangleCentres)
{
    double out[3];
    const V3 a{{0, 0, 0}}, b{{4, 0, 0}}, c{{0, 3, 0}};
    qmtklTriangleCentroid(a, b, c, out);
    EXPECT_NEAR(out[0], 4.0 / 3, 1e-12);
    EXPECT_EQ(qmtklCircumcentre(a, b, c, out), 1);
    EXPECT_NEAR(out[0], 2.0, 1e-12); // the hypotenuse's midpoint for a right triangle
    EXPECT_NEAR(out[1], 1.5, 1e-12);
    qmtklIncentre(a, b, c, out);
    // For the 3-4-5 triangle the inradius is (3 + 4 - 5) / 2 = 1, and with the right angle at the
    // origin the centre is (1, 1).
    EXPECT_NEAR(out[0], 1.0, 1e-12); // inradius 1
    EXPECT_NEAR(out[1], 1.0, 1e-12);

    // Degenerate triangles still give finite points.
    const V3 p{{1, 1, 1}};
    // All side lengths are 0 here, so weights divided by the perimeter would be 0 / 0; the shared
    // point is expected instead.
    qmtklIncentre(p, p, p, out);
    EXPECT_EQ(out[0], 1.0);
    // The three points lie on the x axis, so no circle passes through them. The return value says
    // so, and out must still hold finite numbers.
    EXPECT_EQ(qmtklCircumcentre(a, b, V3{{8, 0, 0}}, out), 0);
    for (double x : out)
        EXPECT_FALSE(std::isnan(x));

    double box[6];
    qmtklTriangleBox(a, b, V3{{0, 3, -2}}, box);
    // A box is stored as the three minimums followed by the three maximums, so index 2 is the
    // lowest z and index 3 the highest x.
    EXPECT_EQ(box[2], -2.0);
    EXPECT_EQ(box[3], 4.0);

    const double square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    EXPECT_EQ(qmtklPolygonNormal(square, 4, out), 1);
    // Only the axis of the normal is checked, not which way it points.
    EXPECT_NEAR(std::fabs(out[2]), 1.0, 1e-12);
    const double line[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    EXPECT_EQ(qmtklPolygonNormal(line, 4, out), 0);
    EXPECT_EQ(qmtklPolygonNormal(square, 2, out), 0);
}

// Brute force over a fine grid of barycentric points: an upper bound for the true distance.
double SampledDistanceSquared(const double p[3], const double a[3], const double b[3], const double c[3])
{
    double best = 1e300;
    const int n = 200;
    // Keeping i + j <= n keeps s + t <= 1, so the 20301 samples stay on the triangle, with its
    // edges and corners included. A sample can miss the nearest point but can't be nearer than it,
    // apart from rounding.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
            const double s = double(i) / n, t = double(j) / n;
            double q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = a[k] + s * (b[k] - a[k]) + t * (c[k] - a[k]);
            best = std::min(best, qmtklDistanceSquared(p, q));
        }
    return best;
}

TEST(qmtklGeometry, PointTriangleDistanceCoversEveryRegion)
{
    const V3 a{{0, 0, 0}}, b{{2, 0, 0}}, c{{0, 2, 0}};
    struct Case {
        V3 p;
        double d2;
        V3 closest;
    };
    // The three edge lines split the triangle's plane into seven parts, and a point's nearest
    // feature can be the face, an edge or a corner. For instance (0.5, -1, 2) drops onto edge ab
    // at (0.5, 0, 0), giving 1 + 4 = 5. Both the squared distance and the point are compared,
    // since a wrong choice of feature can show in either.
    const Case cases[] = {
        {{0.5, 0.5, 1}, 1.0, {0.5, 0.5, 0}},    // region 0
        {{2, 2, 0}, 2.0, {1, 1, 0}},            // region 1
        {{-1, 3, 0}, 2.0, {0, 2, 0}},           // region 2
        {{-1, 1, 0}, 1.0, {0, 1, 0}},           // region 3
        {{-1, -1, 0}, 2.0, {0, 0, 0}},          // region 4 at the corner
        {{0.5, -1, 2}, 5.0, {0.5, 0, 0}},       // region 4 but nearest to edge ab
        {{-3, 1.5, 0}, 9.0, {0, 1.5, 0}},       // region 4 but nearest to edge ac
        {{1, -1, 0}, 1.0, {1, 0, 0}},           // region 5
        {{3, -1, 0}, 2.0, {2, 0, 0}},           // region 6
        {{0, 0, 0}, 0.0, {0, 0, 0}},            // a corner
    };
    for (const Case& c0 : cases) {
        double closest[3];
        const double d2 = qmtklPointTriangleDistance(c0.p, a, b, c, closest);
        EXPECT_NEAR(d2, c0.d2, 1e-12) << c0.p.v[0] << "," << c0.p.v[1];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(closest[i], c0.closest.v[i], 1e-12);
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int k = 0; k < 200; ++k) {
        const V3 p{{u(rng), u(rng), u(rng)}}, ta{{u(rng), u(rng), u(rng)}}, tb{{u(rng), u(rng), u(rng)}},
            tc{{u(rng), u(rng), u(rng)}};
        // The closest point is optional: null is passed when only the squared distance is wanted.
        const double exact = qmtklPointTriangleDistance(p, ta, tb, tc, nullptr);
        const double sampled = SampledDistanceSquared(p, ta, tb, tc);
        // The two checks close in from both sides. The exact value may not exceed the sampled
        // minimum, and it may not lie far below it either: corners come from a cube of side 6, so
        // an edge is at most about 10.4 long and a grid step about 0.052. Distances are compared
        // in the second check, not their squares, so the tolerance means the same at any range.
        ASSERT_LE(exact, sampled + 1e-9);
        ASSERT_NEAR(std::sqrt(exact), std::sqrt(sampled), 0.05);
    }
}

TEST(qmtklGeometry, PointTriangleDistanceOfDegenerateTriangles)
{
    double closest[3];
    // Collinear corners: the distance to the segment they span.
    EXPECT_NEAR(qmtklPointTriangleDistance(V3{{1, 1, 0}}, V3{{0, 0, 0}}, V3{{1, 0, 0}}, V3{{2, 0, 0}}, closest), 1.0,
                1e-12);
    EXPECT_NEAR(closest[0], 1.0, 1e-12);
    // All three corners at one point.
    EXPECT_NEAR(qmtklPointTriangleDistance(V3{{0, 0, 3}}, V3{{0, 0, 0}}, V3{{0, 0, 0}}, V3{{0, 0, 0}}, closest), 9.0,
                1e-12);
    // A sphere that just touches the triangle counts as meeting it: radius and distance are both
    // 3.
    EXPECT_EQ(qmtklSphereMeetsTriangle(V3{{0, 0, 3}}, 3.0, V3{{0, 0, 0}}, V3{{0, 0, 0}}, V3{{0, 0, 0}}), 1);
    double best = 10;
    // The triangle has to beat the best distance by the margin of 0.1. A distance of 3 against 10
    // does and becomes the new best; 2.95 against 3 gains only 0.05 and is turned down. Here best
    // is a plain distance, not a square.
    EXPECT_EQ(qmtklCloserToTriangle(V3{{0, 0, 3}}, V3{{0, 0, 0}}, V3{{1, 0, 0}}, V3{{0, 1, 0}}, best, 0.1), 1);
    EXPECT_DOUBLE_EQ(best, 3.0);
    EXPECT_EQ(qmtklCloserToTriangle(V3{{0, 0, 2.95}}, V3{{0, 0, 0}}, V3{{1, 0, 0}}, V3{{0, 1, 0}}, best, 0.1), 0);
}

TEST(qmtklGeometry, PointInTriangleTable)
{
    const V3 a{{0, 0, 0}}, b{{1, 0, 0}}, c{{0, 1, 0}};
    const V3 n{{0, 0, 1}};
    struct Case {
        V3 p;
        int in, inByNormal;
    };
    // Both variants must give the same answers. The point (0.6, 0.6, 0) lies inside the triangle's
    // box, so the box can't reject it and the finer test has to.
    const Case cases[] = {
        {{0, 0, 0}, 1, 1},         // a corner
        {{0.5, 0, 0}, 1, 1},       // on an edge
        {{0.25, 0.25, 0}, 1, 1},   // inside
        {{0.6, 0.6, 0}, 0, 0},     // just outside the hypotenuse
        {{-0.001, 0.5, 0}, 0, 0},  // outside the box
        {{0.2, 0.2, 0.5}, 0, 0},   // off the plane, outside the box
    };
    for (const Case& k : cases) {
        EXPECT_EQ(qmtklPointInTriangle(k.p, a, b, c), k.in) << k.p.v[0] << "," << k.p.v[1];
        EXPECT_EQ(qmtklPointInTriangleByNormal(k.p, a, b, c, n), k.inByNormal) << k.p.v[0] << "," << k.p.v[1];
    }
    // The tolerant form has no corner test; a corner must still count as inside.
    EXPECT_EQ(qmtklPointInTriangleTol(a, a, b, c, 1e-3), 1);
    EXPECT_EQ(qmtklPointInTriangleTol(V3{{0.3, 0.3, 0}}, a, b, c, 1e-3), 1);
    EXPECT_EQ(qmtklPointInTriangleTol(V3{{0.9, 0.9, 0}}, a, b, c, 1e-3), 0);
    // A degenerate triangle: defined answers.
    EXPECT_EQ(qmtklPointInTriangle(V3{{0.5, 0, 0}}, a, b, V3{{2, 0, 0}}), 1);
    // All the corners are at the origin, so the triangle's box is a single point and (0.5, 0.5, 0)
    // is well outside it.
    EXPECT_EQ(qmtklPointInTriangle(V3{{0.5, 0.5, 0}}, a, a, a), 0);
}

// The point-in-triangle test rejects points well outside before it sums the angles; its answer
// must stay that of the box and the angle sum for points at every distance outside an edge, in the plane and
// a little off it, on triangles of every shape.
TEST(qmtklGeometry, PointInTriangleKeepsTheAngleSumAnswerOutside)
{
    // From a point inside, the three corners are seen under angles that add up to a full turn;
    // from outside, or off the plane, the sum is smaller. This is a reference written out
    // separately from the function under test.
    auto angleSumInside = [](const double p[3], const double* t[3]) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            double u[3], w[3];
            for (int i = 0; i < 3; ++i) {
                u[i] = t[k][i] - p[i];
                w[i] = t[(k + 1) % 3][i] - p[i];
            }
            const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            // On a corner one of the directions has no length and its angle is undefined, so the
            // point is taken as inside before the division.
            if (lu == 0 || lw == 0)
                return 1;
            sum += std::acos(std::clamp((u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / (lu * lw), -1.0, 1.0));
        }
        // The 0.01 radian of slack also accepts points very slightly outside or off the plane,
        // which is why the samples below crowd around the edges.
        return int(std::fabs(sum - 2 * kPi) < 0.01);
    };
    struct Shape {
        V3 a, b, c;
    };
    const Shape shapes[] = {
        {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}},               // right angle
        {{{0, 0, 0}}, {{1, 0, 0}}, {{0.5, 0.002, 0}}},         // sliver
        {{{0, 0, 0}}, {{1, 0, 0}}, {{3.0, 0.05, 0}}},          // long obtuse
        {{{2, 1, 5}}, {{2.3, 1.4, 4.6}}, {{1.7, 1.2, 5.3}}},   // tilted, away from the origin
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int outside = 0, checked = 0;
    for (const Shape& s : shapes) {
        const double* t[3] = {s.a, s.b, s.c};
        double n[3], e1[3], e2[3];
        for (int i = 0; i < 3; ++i) {
            e1[i] = t[1][i] - t[0][i];
            e2[i] = t[2][i] - t[0][i];
        }
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        // None of the shapes has zero area, so the normal can be divided by its length.
        const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i)
            n[i] /= nl;
        for (int k = 0; k < 3; ++k) {
            const double* p0 = t[k];
            const double* p1 = t[(k + 1) % 3];
            const double* opposite = t[(k + 2) % 3];
            // The in-plane direction away from the triangle across this edge.
            double edge[3], out[3];
            for (int i = 0; i < 3; ++i)
                edge[i] = p1[i] - p0[i];
            // The cross product of the edge with the unit normal is square to the edge, lies in
            // the plane and has the edge's length. That makes ol the edge length, which scales the
            // offsets below to the size of the triangle.
            out[0] = edge[1] * n[2] - edge[2] * n[1];
            out[1] = edge[2] * n[0] - edge[0] * n[2];
            out[2] = edge[0] * n[1] - edge[1] * n[0];
            const double ol = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
            double side = 0;
            for (int i = 0; i < 3; ++i)
                side += out[i] * (opposite[i] - p0[i]);
            // If the third corner is on the side that out points to, out is turned round, so it
            // leads away from the triangle for either corner order; the division by ol makes it a
            // unit vector.
            for (int i = 0; i < 3; ++i)
                out[i] *= (side > 0 ? -1.0 : 1.0) / ol;
            for (int j = 0; j < 400; ++j) {
                // The position runs from -0.1 to 1.1 of the edge, so points beyond both corners
                // are tried too.
                const double along = -0.1 + 1.2 * unit(random);
                const double away = ol * std::pow(10.0, -7.0 + 6.5 * unit(random)); // 1e-7 to 0.3 of |edge|
                // Every third sample stays in the plane. The others are lifted by 1e-9 to 1e-2 of
                // the edge length, above the plane for odd j and below it for even j. The random
                // exponents spread the samples evenly over the powers of ten, so tiny offsets are
                // as common as large ones.
                const double lift = (j % 3 == 0 ? 0.0 : ol * std::pow(10.0, -9.0 + 7.0 * unit(random))) *
                                    (j % 2 ? 1.0 : -1.0);
                V3 p;
                for (int i = 0; i < 3; ++i)
                    p.v[i] = p0[i] + along * edge[i] + away * out[i] + lift * n[i];
                double box[6];
                qmtklTriangleBox(s.a, s.b, s.c, box);
                // The expected answer needs both parts: the angle sum alone could accept a point
                // that the box with its tolerance has already excluded.
                const int expected = qmtklPointInBoxTol(p, box, qmtklTolerance) && angleSumInside(p, t);
                ASSERT_EQ(qmtklPointInTriangle(p, s.a, s.b, s.c), expected)
                    << "edge " << k << " along " << along << " away " << away << " lift " << lift;
                outside += expected == 0;
                ++checked;
            }
        }
    }
    // Both answers occur: the sample reaches from within the tolerance to far outside.
    EXPECT_GT(outside, checked / 4);
    // With 4 shapes, 3 edges and 400 samples there are 4800 points: more than 1200 must be outside
    // and at least one must count as inside, or the comparison would have exercised one answer
    // only.
    EXPECT_LT(outside, checked);
}

TEST(qmtklGeometry, BoxTests)
{
    const double box[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(qmtklPointInBox(V3{{1 + 1e-5, 0.5, 0.5}}, box), 0); // strict at exactly 1e-5 outside
    EXPECT_EQ(qmtklPointInBox(V3{{1 + 9e-6, 0.5, 0.5}}, box), 1);
    // The margin is passed in here, so 1.05 is accepted with 0.1 although it is far beyond the
    // built-in 1e-5.
    EXPECT_EQ(qmtklPointInBoxTol(V3{{1.05, 0.5, 0.5}}, box, 0.1), 1);
    const double touching[6] = {1, 0, 0, 2, 1, 1};
    const double apart[6] = {1.001, 0, 0, 2, 1, 1};
    const double empty[6] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    // Boxes that share just a face overlap, a gap of 0.001 separates them, and a box shrunk to a
    // point still counts when it lies within the other.
    EXPECT_EQ(qmtklBoxesOverlap(box, touching), 1);
    EXPECT_EQ(qmtklBoxesOverlap(box, apart), 0);
    EXPECT_EQ(qmtklBoxesOverlap(box, empty), 1);
    double u[6];
    qmtklBoxUnion(box, apart, u);
    EXPECT_EQ(u[3], 2.0);
    EXPECT_EQ(u[0], 0.0);
    EXPECT_DOUBLE_EQ(qmtklBoxSurfaceArea(box), 6.0);
    EXPECT_DOUBLE_EQ(qmtklBoxSurfaceArea(empty), 0.0);
    double none[6] = {9, 9, 9, 9, 9, 9};
    // With no bodies the box is set to zeros, not left with the 9s it came with.
    qmtklBoxOfBodies(nullptr, 0, none);
    EXPECT_EQ(none[5], 0.0);
}

TEST(qmtklGeometry, RayPlaneAndRayTriangle)
{
    const V3 origin{{0, 0, 0}}, up{{0, 0, 1}};
    double t = -7;
    // The plane is given as n . x + d = 0, so +z with -2 is the plane z = 2, and t = 2 along the
    // unit direction. A positive constant puts the plane behind the origin, which is a miss for a
    // ray.
    EXPECT_EQ(qmtklRayPlane(origin, up, up, -2.0, t), 1);
    EXPECT_DOUBLE_EQ(t, 2.0);
    EXPECT_EQ(qmtklRayPlane(origin, up, up, 2.0, t), 0);   // behind the origin
    EXPECT_EQ(qmtklRayPlane(origin, up, up, -1e-6, t), 0); // 1e-6 ahead: too close
    // The marker is set again because the earlier calls may have changed t; a parallel ray must
    // leave it alone.
    t = -7;
    EXPECT_EQ(qmtklRayPlane(origin, V3{{1, 0, 0}}, up, -2.0, t), 0); // parallel
    EXPECT_EQ(t, -7.0);

    double d2 = 0;
    const V3 a{{-1, -1, 3}}, b{{2, -1, 3}}, c{{-1, 2, 3}};
    // The direction has length 2, so the ray reaches z = 3 at parameter 1.5. The result is still 3
    // * 3 = 9, measured in space and not in steps of the direction.
    EXPECT_EQ(qmtklRayTriangle(origin, V3{{0, 0, 2}}, a, b, c, up, d2), 1);
    EXPECT_DOUBLE_EQ(d2, 9.0); // squared length, also for a direction that is not of unit length
    EXPECT_EQ(qmtklRayTriangle(V3{{5, 5, 0}}, up, a, b, c, up, d2), 0);
}

TEST(qmtklGeometry, RaySphere)
{
    double out[3] = {7, 7, 7};
    const V3 centre{{0, 0, 5}};
    EXPECT_EQ(qmtklRaySphere(centre, 1.0, V3{{0, 0, 0}}, V3{{0, 0, 1}}, out), 1);
    // The ray crosses the sphere at z = 4 and z = 6, and the farther crossing is the one returned.
    EXPECT_NEAR(out[2], 6.0, 1e-12);
    out[2] = 7;
    EXPECT_EQ(qmtklRaySphere(centre, 1.0, V3{{3, 0, 0}}, V3{{0, 0, 1}}, out), 0); // passes by
    EXPECT_EQ(out[2], 7.0);
}

TEST(qmtklGeometry, RayMeetsBoxAndPlaneMeetsBox)
{
    const double box[6] = {0, 0, 0, 1, 1, 1};
    struct Case {
        V3 p, d;
        int meets;
    };
    // The box is tested at twice its size about its centre, so y covers -0.5 .. 1.5: 1.4 is
    // accepted, though it is outside the real box, and 5 is not. A hit therefore means the ray may
    // meet the box, and a caller needs a finer test to be sure.
    const Case cases[] = {
        {{-5, 0.5, 0.5}, {1, 0, 0}, 1},
        {{5, 0.5, 0.5}, {1, 0, 0}, 0},   // pointing away
        {{-5, 5, 0.5}, {1, 0, 0}, 0},    // parallel outside the slab
        {{-5, 1.4, 0.5}, {1, 0, 0}, 1},  // within the doubled slab
        {{0.5, 0.5, 0.5}, {0, 0, 0}, 1}, // no direction: inside the slabs
    };
    for (const Case& k : cases)
        EXPECT_EQ(qmtklRayMeetsBox(k.p, k.d, box), k.meets) << k.p.v[0] << "," << k.p.v[1];
    EXPECT_EQ(qmtklPlaneMeetsBox(V3{{0, 0, 0.5}}, V3{{0, 0, 1}}, box), 1);
    // A plane that only touches the top face at z = 1 still counts.
    EXPECT_EQ(qmtklPlaneMeetsBox(V3{{0, 0, 1}}, V3{{0, 0, 1}}, box), 1);
    EXPECT_EQ(qmtklPlaneMeetsBox(V3{{0, 0, 1.1}}, V3{{0, 0, 1}}, box), 0);
    EXPECT_EQ(qmtklPlaneMeetsBox(V3{{0, 0, 1.1}}, V3{{0, 0, 0}}, box), 1); // no normal: every plane
}

TEST(qmtklGeometry, SegmentPlaneTable)
{
    const V3 p{{0, 0, 0}}, n{{0, 0, 1}};
    struct Case {
        V3 s0, s1;
        int result;
        double z;
    };
    // The codes tell where the segment meets the plane: 1 between its ends, 2 at the start, 3 at
    // the end, 4 when it lies in the plane, and 0 when it doesn't meet it. The segment from z = 1
    // to z = 2 gives 0 because only its extension reaches the plane.
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, 1}, 1, 0.0},
        {{0, 0, 0}, {0, 0, 1}, 2, 0.0},
        {{0, 0, -1}, {0, 0, 0}, 3, 0.0},
        {{0, 0, 0}, {1, 0, 0}, 4, 0.0},
        {{0, 0, 1}, {1, 0, 1}, 0, 0.0},
        {{0, 0, 1}, {0, 0, 2}, 0, 0.0},
        {{0, 0, 0}, {0, 0, 0}, 4, 0.0}, // a point segment on the plane
    };
    for (const Case& k : cases) {
        double out[3] = {9, 9, 9};
        EXPECT_EQ(qmtklSegmentPlane(k.s0, k.s1, p, n, out, 1e-5), k.result);
        // Code 4 has no single crossing point and code 0 has none, so out is compared for 1 to 3
        // only.
        if (k.result >= 1 && k.result <= 3) {
            EXPECT_NEAR(out[2], k.z, 1e-12);
        }
    }
}

TEST(qmtklGeometry, BoxSphereModes)
{
    const double box[6] = {0, 0, 0, 2, 2, 2};
    struct Case {
        V3 c;
        double r;
        int mode, result;
    };
    // The mode says which bodies are solid: 3 both, 2 the box, 1 the sphere, 0 neither. A hollow
    // sphere meets the box only if its surface does: the farthest corner is sqrt(3), about 1.73,
    // from the centre, so radius 5 encloses everything and gives 0, while 1.2 passes the walls at
    // distance 1 but not the corners and gives 1.
    const Case cases[] = {
        {{1, 1, 1}, 0.5, 3, 1},  // solid in solid
        {{1, 1, 1}, 0.5, 2, 1},  // a hollow sphere inside a solid box meets it
        {{1, 1, 1}, 5.0, 2, 0},  // a hollow sphere around the whole box does not
        {{4, 1, 1}, 1.0, 3, 0},
        {{3, 1, 1}, 1.0, 3, 1},  // touching the face
        {{1, 1, 1}, 0.5, 1, 0},  // hollow box: a small sphere in the middle misses the walls
        {{1, 1, 1}, 1.0, 1, 1},  // reaches the walls
        {{1, 1, 1}, 0.5, 0, 0},
        {{1, 1, 1}, 1.2, 0, 1},
        {{1, 1, 1}, 5.0, 0, 0},  // the whole box inside the hollow sphere
        {{1, 1, 1}, 1.0, 7, 0},  // unknown mode
    };
    for (const Case& k : cases) {
        // The box goes in as two pointers, so box + 3 is where the maximums start; the leading 3
        // is the number of dimensions.
        EXPECT_EQ(qmtklBoxSphereTest(3, box, box + 3, k.c, k.r, k.mode), k.result) << k.mode << " r " << k.r;
    }
    EXPECT_EQ(qmtklSolidBoxSolidSphere(3, 1, 1, 1, box), 1);
    EXPECT_EQ(qmtklSolidBoxHollowSphere(1, 1, 1, 5, box), 0);
}

TEST(qmtklGeometry, TriangleBoxOverlapAgreesWithSampling)
{
    const double box[6] = {0, 0, 0, 1, 1, 1};
    struct Case {
        V3 a, b, c;
        int overlap;
    };
    // The slanted triangles lie in planes x + y + z = k, and the unit box covers sums from 0 to 3.
    // So 1.5 and 2.5 cut it and 3.5 misses, even though that triangle's own bounding box overlaps
    // the unit box: comparing boxes is not enough.
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, {0.6, 0.5, 0.5}, {0.5, 0.6, 0.5}, 1}, // inside
        {{-1, -1, 0.5}, {3, -1, 0.5}, {-1, 3, 0.5}, 1},         // large, cutting through
        {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, 0},                   // far away
        {{1.5, 0, 0}, {0, 1.5, 0}, {0, 0, 1.5}, 1},             // cuts a corner
        {{3.5, 0, 0}, {0, 3.5, 0}, {0, 0, 3.5}, 0},             // plane misses the box, boxes overlap
        {{2.5, 0, 0}, {0, 2.5, 0}, {0, 0, 2.5}, 1},             // plane cuts the far corner
        {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, 1},                   // lies in a face
        {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, 1}, // a point triangle inside
        {{2, 0.5, 0.5}, {3, 0.5, 0.5}, {4, 0.5, 0.5}, 0},       // collinear, outside
    };
    for (const Case& k : cases)
        EXPECT_EQ(qmtklTriangleBoxOverlap(box, k.a, k.b, k.c), k.overlap) << k.a.v[0] << "," << k.b.v[0];
}

TEST(qmtklGeometry, SegmentIntersect2DTable)
{
    struct Case {
        double p[2], q[2], r[2], s[2];
        int result;
        double o1[2], o2[2];
    };
    // The result is the number of points returned. For an overlap they are the two ends of the
    // shared stretch: 0 .. 2 and 1 .. 3 along x share 1 .. 2. A vertical segment has no extent in
    // x, so its positions along the line have to be measured in y.
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 2, {1, 0}, {2, 0}},   // overlapping collinear
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}, {}},       // crossing
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, {}, {}},           // parallel apart
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, {}, {}},           // collinear apart
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, 1, {1, 0}, {}},       // collinear touching at a point
        {{0.5, 0}, {0.5, 0}, {0, 0}, {1, 0}, 1, {0.5, 0}, {}}, // degenerate first on the second
        {{0, 0}, {1, 0}, {2, 0}, {2, 0}, 0, {}, {}},           // degenerate second off the first
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}, 1, {1, 1}, {}},       // both degenerate, same point
        {{0, 0}, {0, 2}, {0, 1}, {0, 3}, 2, {0, 1}, {0, 2}},   // vertical overlap (y parameters)
    };
    for (const Case& k : cases) {
        double o1[2] = {9, 9}, o2[2] = {9, 9};
        // A wrong count stops the test here, so the points below are never compared for a result
        // that doesn't match its row.
        ASSERT_EQ(qmtklSegmentIntersect2D(k.p, k.q, k.r, k.s, o1, o2), k.result) << k.p[0] << "," << k.q[0];
        if (k.result >= 1) {
            EXPECT_NEAR(o1[0], k.o1[0], 1e-12);
            EXPECT_NEAR(o1[1], k.o1[1], 1e-12);
        }
        if (k.result == 2) {
            EXPECT_NEAR(o2[0], k.o2[0], 1e-12);
            EXPECT_NEAR(o2[1], k.o2[1], 1e-12);
        }
    }
}

TEST(qmtklGeometry, PointInPolygon2DTable)
{
    const double square[] = {0, 0, 2, 0, 2, 2, 0, 2};
    // The notch of the L is where x and y are both above 1, so (2, 2) is outside although it lies
    // within the bounding box.
    const double lShape[] = {0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3};
    struct Case {
        const double* poly;
        int count;
        double p[2];
        int inside;
    };
    // Points on the boundary count as inside. The rows at x = -1 share their height with vertices,
    // where a method that counts ray crossings could count a vertex twice or not at all.
    const Case cases[] = {
        {square, 4, {1, 1}, 1},     {square, 4, {3, 1}, 0},   {square, 4, {0, 0}, 1}, // vertex
        {square, 4, {1, 0}, 1},     {square, 4, {2, 1}, 1},   {square, 4, {1, 2}, 1}, // edges
        {square, 4, {-1, 0}, 0},    {square, 4, {-1, 2}, 0},                         // on a vertex's line
        {lShape, 6, {2, 2}, 0},     {lShape, 6, {0.5, 2}, 1}, {lShape, 6, {2, 0.5}, 1},
        {lShape, 6, {-1, 1}, 0},    {lShape, 6, {2, 1}, 1},                          // along an edge
    };
    for (const Case& k : cases)
        EXPECT_EQ(qmtklPointInPolygon2D(k.poly, k.count, k.p), k.inside) << k.p[0] << "," << k.p[1];
    // A polygon without area still has a boundary, so a point on it is inside and one beyond its
    // end is not.
    const double flat[] = {0, 0, 2, 0, 4, 0};
    const double on[2] = {1, 0}, off[2] = {5, 0};
    EXPECT_EQ(qmtklPointInPolygon2D(flat, 3, on), 1);
    EXPECT_EQ(qmtklPointInPolygon2D(flat, 3, off), 0);
    EXPECT_EQ(qmtklPointInPolygon2D(flat, 0, on), 0);
}

TEST(qmtklGeometry, PointInPolygon3DDropsTheDominantAxis)
{
    // A square in the x = 5 plane.
    const double square[] = {5, 0, 0, 5, 2, 0, 5, 2, 2, 5, 0, 2};
    // The plane is square to x, so dropping x keeps the full shape in y and z; dropping another
    // axis would flatten the square to a line.
    EXPECT_EQ(qmtklPointInPolygon(square, 4, V3{{5, 1, 1}}), 1);
    EXPECT_EQ(qmtklPointInPolygon(square, 4, V3{{5, 3, 1}}), 0);
    // A tilted square.
    const double tilted[] = {0, 0, 0, 2, 0, 1, 2, 2, 1, 0, 2, 0};
    // This plane has z = x / 2 and a normal along (-1, 0, 2), so z is the largest part and is the
    // axis to drop.
    EXPECT_EQ(qmtklPointInPolygon(tilted, 4, V3{{1, 1, 0.5}}), 1);
    EXPECT_EQ(qmtklPointInPolygon(tilted, 4, V3{{3, 1, 0.5}}), 0);
    // A circle of 100 points in the y = 2 plane.
    std::vector<double> circle;
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * kPi * i / 100;
        circle.insert(circle.end(), {10 * std::cos(a), 2, 10 * std::sin(a)});
    }
    EXPECT_EQ(qmtklPointInPolygon(circle.data(), 100, V3{{9.5, 2, 0.5}}), 1);
    // The point is about 10.18 from the centre, beyond the radius of 10 but still inside the
    // square around the circle, so a box test alone would accept it.
    EXPECT_EQ(qmtklPointInPolygon(circle.data(), 100, V3{{7.2, 2, 7.2}}), 0);
}

TEST(qmtklGeometry, PlaneAxesFrames)
{
    qmtklPlaneAxes axes;
    const double o[3] = {1, 2, 3};
    const double nz[3] = {0, 0, 1};
    axes.Set(nz, o);
    EXPECT_EQ(axes.v[1], 1.0);
    EXPECT_EQ(axes.u[0], 1.0);
    double w[3];
    // The world point is o + 2 u + 3 v. With u along x and v along y, (1, 2, 3) becomes (3, 5, 3).
    axes.ToWorld(2, 3, w);
    EXPECT_EQ(w[0], 3.0);
    EXPECT_EQ(w[1], 5.0);

    const double nx[3] = {1, 0, 0};
    axes.Set(nx, 0, 0, 0);
    // With the normal along x, the v axis turns to world z, so v can't be assumed to be y for
    // every plane.
    EXPECT_NEAR(axes.v[2], 1.0, 1e-12); // world z, square to the normal
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(qmtklDot3(axes.u, axes.v) + qmtklDot3(axes.u, axes.n), 0.0, 1e-12);
    EXPECT_NEAR(qmtklLength(axes.u), 1.0, 1e-12);

    const double none[3] = {0, 0, 0};
    axes.Set(none, o); // no normal: a defined (default) frame
    for (double x : axes.u)
        EXPECT_FALSE(std::isnan(x));
    // Init returns the frame to a +z normal and an origin at zero, whatever was set before.
    axes.Init();
    EXPECT_EQ(axes.n[2], 1.0);
    EXPECT_EQ(axes.o[0], 0.0);
}

} // namespace

} // namespace geometry_test
