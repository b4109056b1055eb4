// Point-set fits, line constructions, filters, determinants and solvers on constructed data
// with known answers, and the degenerate inputs each must refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/tests/RecognitionState.h"

namespace {

// Checks the fitting and solving functions on data built from a known line, plane, circle or set
// of roots, so that each answer can be compared with what produced the data. ExpectNear does the
// comparing for vectors and positions, CirclePoints makes the circle samples, and the skew
// directions kE1 and kE2 keep the data off the coordinate axes. Refusals are tested by filling the
// outputs with marker values first and then, with a tolerance of 0, requiring them unchanged. The
// duplicate filters hand back arrays that the tests must delete.
class FittingNumericsTest : public RecognitionStateTest {};

// Compares component by component, so tol bounds each coordinate and not the distance. A tolerance
// of 0 demands equal values, which is how the tests show that an output was left alone.
void ExpectNear(const mil_vector& a, const mil_vector& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectNear(const mil_position& a, const mil_position& b, double tol = 1e-9)
{
    // Subtracting the default position, the origin, turns both positions into vectors for the
    // overload above.
    ExpectNear(a - mil_position(), b - mil_position(), tol);
}

// n points of the circle of radius r about centre in the plane spanned by e1, e2.
std::vector<mil_position> CirclePoints(const mil_position& centre, double r, const mil_vector& e1,
                                       const mil_vector& e2, int n, double sweep = 2.0)
{
    std::vector<mil_position> out;
    for (int i = 0; i < n; ++i) {
        // The sweep is given in multiples of pi, so the default of 2 covers the whole circle. As i
        // / n stays below 1, the end of the sweep is not sampled and a full circle does not repeat
        // its first point. The offset of 0.3 keeps the first sample off e1. For the points to have
        // distance r from the centre, e1 and e2 must be perpendicular unit vectors.
        const double t = sweep * 3.14159265358979 * i / n + 0.3;
        out.push_back(centre + r * std::cos(t) * e1 + r * std::sin(t) * e2);
    }
    return out;
}

const mil_vector kE1 = normalise(mil_vector(1, 1, 0));
// Perpendicular to kE1, since -1 + 1 + 0 = 0, so the pair can span the test planes and circles.
const mil_vector kE2 = normalise(mil_vector(-1, 1, 1));

TEST_F(FittingNumericsTest, PointLineDistance)
{
    // The distance to the z axis is the hypotenuse of 3 and 4; the heights 7 and -2 must not
    // matter.
    EXPECT_DOUBLE_EQ(PointLineDistance({3, 4, 7}, {0, 0, -2}, {0, 0, 1}), 5.0);
    EXPECT_NEAR(PointLineDistance({1, 1, 1}, {0, 0, 0}, normalise(mil_vector(1, 1, 1))), 0.0, 1e-15);
    // The line leaves the origin at 45 degrees to the x axis, so the distance is 2 * sin 45
    // degrees, the square root of 2.
    EXPECT_NEAR(PointLineDistance({2, 0, 0}, {0, 0, 0}, normalise(mil_vector(1, 1, 0))), std::sqrt(2.0), 1e-15);
}

TEST_F(FittingNumericsTest, PlaneFitFindsTheTiltedPlaneAndRefusesOffPlanePoints)
{
    std::vector<mil_position> pts;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) pts.push_back(mil_position(1, 2, 3) + i * kE1 + (0.5 * j) * kE2);
    mil_position root;
    mil_vector normal;
    ASSERT_TRUE(FitPlaneToPoints(pts.data(), static_cast<int>(pts.size()), root, normal));
    // The returned root is the first input point, not the centre of the points.
    ExpectNear(root, pts[0]);
    // The plane has no preferred side, so the normal may point either way and only the size of the
    // dot product is checked.
    EXPECT_NEAR(std::fabs(dot(normal, normalise(cross(kE1, kE2)))), 1.0, 1e-12);
    EXPECT_NEAR(len(normal), 1.0, 1e-12);

    // Point 17 is the one with i = 3 and j = 2, inside the grid. A single point 0.01 off the plane
    // must make the whole fit fail instead of being averaged in.
    pts[17] = pts[17] + 0.01 * normalise(cross(kE1, kE2));
    EXPECT_FALSE(FitPlaneToPoints(pts.data(), static_cast<int>(pts.size()), root, normal));
}

TEST_F(FittingNumericsTest, PlaneFitRefusesPointsThatSpanNoPlane)
{
    // Too few, all coincident (the zero normal would pass every test), all on one line.
    const std::vector<mil_position> two = {{0, 0, 0}, {1, 0, 0}};
    const std::vector<mil_position> same(3, mil_position(2, 2, 2));
    const std::vector<mil_position> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}};
    for (const auto* pts : {&two, &same, &line}) {
        // Markers that no fit of these points would give: a refusal must leave both outputs as the
        // caller had them.
        mil_position root(9, 9, 9);
        mil_vector normal(9, 9, 9);
        EXPECT_FALSE(FitPlaneToPoints(pts->data(), static_cast<int>(pts->size()), root, normal));
        ExpectNear(root, {9, 9, 9}, 0);
        ExpectNear(normal, {9, 9, 9}, 0);
    }
    mil_position root;
    mil_vector normal;
    EXPECT_FALSE(FitPlaneToPoints(nullptr, 5, root, normal));
}

TEST_F(FittingNumericsTest, LineFit)
{
    std::vector<mil_position> pts;
    for (int i = 0; i < 7; ++i) pts.push_back(mil_position(1, 0, 2) + (0.7 * i) * kE2);
    mil_position root;
    mil_vector dir;
    ASSERT_TRUE(FitLineToPoints(pts.data(), 7, root, dir));
    ExpectNear(root, pts[7 / 3]);  // redefined by the points at n/3 and 2n/3
    // The direction keeps its sign here: it runs from the point at n/3 to the one at 2n/3, so from
    // pts[2] to pts[4], along kE2.
    ExpectNear(dir, kE2, 1e-12);
    // Two points: the last defines the line.
    ASSERT_TRUE(FitLineToPoints(pts.data(), 2, root, dir));
    // The same rule holds for two points: 2/3 gives index 0 and 4/3 gives index 1, so the root is
    // the first point.
    ExpectNear(root, pts[0]);

    pts[5] = pts[5] + 0.01 * kE1;
    EXPECT_FALSE(FitLineToPoints(pts.data(), 7, root, dir));

    // Three points within 0.0001 of each other, and not on one line, are too close together to fix
    // a direction.
    const std::vector<mil_position> clustered = {{0, 0, 0}, {0.00005, 0, 0}, {0, 0.00005, 0}};
    EXPECT_FALSE(FitLineToPoints(clustered.data(), 3, root, dir));
    EXPECT_FALSE(FitLineToPoints(clustered.data(), 1, root, dir));
    // The redefining points n/3 and 2n/3 coincide: no direction, no line.
    const std::vector<mil_position> folded = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    // With n = 4 the indices are 1 and 2, and both points are (1, 0, 0). All four points do lie on
    // one line, so the refusal comes from the choice of points, and the root keeps its marker.
    mil_position r0(7, 7, 7);
    EXPECT_FALSE(FitLineToPoints(folded.data(), 4, r0, dir));
    ExpectNear(r0, {7, 7, 7}, 0);
}

TEST_F(FittingNumericsTest, CircleFit)
{
    const mil_position c(3, -1, 2);
    // The circle lies in the plane of kE1 and the cross product, so its normal is kE2 up to sign.
    // A sweep of 1 samples only about half of the circle, so the centre cannot be had by averaging
    // the points.
    const std::vector<mil_position> pts = CirclePoints(c, 2.5, kE1, normalise(cross(kE1, kE2)), 8, 1.0);
    mil_position centre;
    mil_vector radial, normal;
    ASSERT_TRUE(FitCircleToPoints(pts.data(), 8, centre, radial, normal));
    ExpectNear(centre, c, 1e-9);
    // The radial output is the vector from the centre to the first point, with the radius 2.5 as
    // its length, not a unit vector.
    ExpectNear(radial, pts[0] - c, 1e-9);
    EXPECT_NEAR(std::fabs(dot(normal, kE2)), 1.0, 1e-12);

    const std::vector<mil_position> line = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    EXPECT_FALSE(FitCircleToPoints(line.data(), 4, centre, radial, normal));
    // The samples span about 5200 and bow roughly 1.7 away from their chord, so they do not pass
    // for a line; a circle of radius two million is refused all the same.
    const std::vector<mil_position> huge = CirclePoints({0, 0, 0}, 2e6, {1, 0, 0}, {0, 1, 0}, 6, 0.001);
    EXPECT_FALSE(FitCircleToPoints(huge.data(), 6, centre, radial, normal));
    std::vector<mil_position> lifted = pts;
    // Point 4 is raised 0.01 out of the circle's plane, which must spoil the fit just as an
    // outlier does for planes and lines.
    lifted[4] = lifted[4] + 0.01 * kE2;
    EXPECT_FALSE(FitCircleToPoints(lifted.data(), 8, centre, radial, normal));
    EXPECT_FALSE(FitCircleToPoints(pts.data(), 2, centre, radial, normal));
}

TEST_F(FittingNumericsTest, NearestPointOnSecondLine)
{
    mil_position x;
    // The arguments are the two root points, then the two directions. The answer is the point of
    // the second line, here (0, 0, 1), and not its counterpart at the origin or the midpoint
    // between them.
    ASSERT_TRUE(NearestPointOnSecondLine({0, 0, 0}, {0, -5, 1}, {1, 0, 0}, {0, 1, 0}, x));
    ExpectNear(x, {0, 0, 1});
    ASSERT_TRUE(NearestPointOnSecondLine({1, 2, 3}, {4, 0, 0}, {0, 0, 1}, normalise(mil_vector(-1, 1, 0)), x));
    // Points of the second line at height 0 are (4 - s, s). The squared distance to (1, 2), which
    // is (3 - s)^2 + (s - 2)^2, is least at s = 2.5, giving (1.5, 2.5, 0).
    ExpectNear(x, {1.5, 2.5, 0});
    mil_position kept(4, 4, 4);
    // Parallel lines have no single nearest point. The second direction is reversed and not of
    // unit length, and must still be recognised as parallel.
    EXPECT_FALSE(NearestPointOnSecondLine({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-2, 0, 0}, kept));
    ExpectNear(kept, {4, 4, 4}, 0);
}

TEST_F(FittingNumericsTest, RefineCircleFromTriples)
{
    const mil_position c(-2, 1, 4);
    const mil_vector axis = normalise(cross(kE1, kE2));
    const std::vector<mil_position> pts = CirclePoints(c, 1.5, kE1, kE2, 9);
    mil_position centre;
    mil_vector radial, normal;
    // Nothing is returned to tell success from failure. When no triple gives a circle the outputs
    // keep their old values, so a caller needs a usable circle in them beforehand.
    RefineCircleFromTriples(pts.data(), 9, centre, radial, normal);
    ExpectNear(centre, c, 1e-9);
    EXPECT_NEAR(std::fabs(dot(normal, axis)), 1.0, 1e-12);
    ExpectNear(radial, pts[0] - c, 1e-9);

    // No triple, or a triple on one line: the outputs stay.
    const mil_position oldCentre(1, 2, 3);
    const mil_vector oldRadial(4, 5, 6), oldNormal(0, 0, 1);
    const std::vector<mil_position> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    for (int n : {0, 2}) {
        centre = oldCentre;
        radial = oldRadial;
        normal = oldNormal;
        RefineCircleFromTriples(pts.data(), n, centre, radial, normal);
        ExpectNear(centre, oldCentre, 0);
        ExpectNear(radial, oldRadial, 0);
        ExpectNear(normal, oldNormal, 0);
    }
    centre = oldCentre;
    RefineCircleFromTriples(line.data(), 6, centre, radial, normal);
    ExpectNear(centre, oldCentre, 0);
}

TEST_F(FittingNumericsTest, DuplicateFilters)
{
    const std::vector<mil_position> pts = {{0, 0, 0}, {0.05, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {0, 0.02, 0}, {0, 0, 0}};
    mil_position* out = nullptr;
    int count = -1;
    // Each point is compared with all those kept so far. (0.05, 0, 0), (0, 0.02, 0) and the final
    // (0, 0, 0) fall to the first point, leaving only that one and (1, 0, 0).
    ASSERT_TRUE(RemoveDuplicatePoints(pts.data(), 6, 0.5, out, count));
    ASSERT_EQ(count, 2);  // (1, 0.5) lies exactly at the tolerance of (1, 0): a duplicate
    ExpectNear(out[1], {1, 0, 0}, 0);
    // The filter allocates the result and the caller owns it. It must be released before out is
    // reused for the next call, or the array leaks.
    delete[] out;

    // Here a point is compared only with the last one copied, so (0, 0.02, 0) survives at first,
    // since (1, 0, 0) stands between it and the origin.
    ASSERT_TRUE(RemoveConsecutiveDuplicates(pts.data(), 6, 0.5, out, count));
    // Copied: (0, 0, 0), (1, 0, 0), (0, 0.02, 0); the last input point lies on the first, so
    // the last copy is dropped.
    ASSERT_EQ(count, 2);
    ExpectNear(out[1], {1, 0, 0}, 0);
    delete[] out;

    const std::vector<mil_position> open = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // The last point is far from the first, so the list is not closed and its final point must
    // stay.
    ASSERT_TRUE(RemoveConsecutiveDuplicates(open.data(), 3, 0.1, out, count));
    EXPECT_EQ(count, 3);
    delete[] out;

    // Fewer than two points are refused, and the count is set to 0 so that the 3 from the call
    // before does not survive. Only the count is looked at, as out still holds the deleted array's
    // address unless the call changes it.
    for (int n : {0, 1}) {
        EXPECT_FALSE(RemoveDuplicatePoints(pts.data(), n, 0.1, out, count));
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(RemoveConsecutiveDuplicates(pts.data(), n, 0.1, out, count));
        EXPECT_EQ(count, 0);
    }
    EXPECT_FALSE(RemoveDuplicatePoints(nullptr, 4, 0.1, out, count));
}

TEST_F(FittingNumericsTest, Determinants)
{
    // The entries go row by row: 3 * 6 - 8 * 4 = -14.
    EXPECT_DOUBLE_EQ(Det2(3, 8, 4, 6), -14.0);
    const double m[9] = {6, 1, 1, 4, -2, 5, 2, 8, 7};
    EXPECT_DOUBLE_EQ(Det3(m), -306.0);

    const double r0[] = {6, 1, 1}, r1[] = {4, -2, 5}, r2[] = {2, 8, 7};
    // DeterminantN takes an array of row pointers, while Det3 takes nine values in a row. Both get
    // the same matrix and must agree on -306.
    const double* rows[] = {r0, r1, r2};
    EXPECT_NEAR(DeterminantN(rows, 3), -306.0, 1e-9);
    // A zero pivot is swapped with a later row: the sign flips once.
    const double z0[] = {0, 2, 1}, z1[] = {3, 1, 0}, z2[] = {1, 0, 4};
    const double* zeroPivot[] = {z0, z1, z2};
    const double zm[9] = {0, 2, 1, 3, 1, 0, 1, 0, 4};
    // The value is -25. Swapping the first two rows gives pivots 3, 2 and 25/6, whose product is
    // 25, and the one swap turns the sign. A missed flip would show as +25.
    EXPECT_NEAR(DeterminantN(zeroPivot, 3), Det3(zm), 1e-12);
    // A column of zeros: singular.
    const double s0[] = {0, 2}, s1[] = {0, 5};
    const double* singular[] = {s0, s1};
    EXPECT_DOUBLE_EQ(DeterminantN(singular, 2), 0.0);
    // A matrix with no rows has the empty product 1 as its determinant, while a null matrix gives
    // 0.
    EXPECT_DOUBLE_EQ(DeterminantN(rows, 0), 1.0);
    EXPECT_DOUBLE_EQ(DeterminantN(nullptr, 3), 0.0);
}

// Takes the count by value, so the solver that fills the array has finished before any element is
// read, even when both are arguments of one call.
std::vector<double> Roots(int count, const double* roots) { return std::vector<double>(roots, roots + count); }

TEST_F(FittingNumericsTest, QuadraticSolvers)
{
    double r[5];
    // Coefficients run from the constant term upwards: 3, -4, 1 is x^2 - 4x + 3. The comparison is
    // exact and includes the order, with 3 before 1.
    EXPECT_EQ(Roots(SolveQuadratic(3, -4, 1, r), r), (std::vector<double>{3, 1}));
    // A discriminant of exactly zero is the double root, like the slightly negative ones.
    EXPECT_EQ(Roots(SolveQuadratic(4, -4, 1, r), r), (std::vector<double>{2}));
    // The discriminant is -4 * 0.0005 = -0.002, which still counts as zero and gives the double
    // root 0. With 0.0011 it is -0.0044, and there is no root.
    EXPECT_EQ(Roots(SolveQuadratic(0.0005, 0, 1, r), r), (std::vector<double>{0}));
    EXPECT_EQ(SolveQuadratic(0.0011, 0, 1, r), 0);
    EXPECT_EQ(SolveQuadratic(1, 2, 0, r), 0);  // no quadratic term: nothing, not infinities

    EXPECT_EQ(Roots(SolveQuadraticStrict(4, -4, 1, r), r), (std::vector<double>{2}));
    // The strict solver turns down the same -0.002 and accepts only a much smaller shortfall, such
    // as the -0.000002 of the next check.
    EXPECT_EQ(SolveQuadraticStrict(0.0005, 0, 1, r), 0);
    EXPECT_EQ(Roots(SolveQuadraticStrict(0.0000005, 0, 1, r), r), (std::vector<double>{0}));
    EXPECT_EQ(Roots(SolveQuadraticStrict(-2, 1, 1, r), r), (std::vector<double>{1, -2}));
    EXPECT_EQ(SolveQuadraticStrict(1, 2, 0, r), 0);
}

TEST_F(FittingNumericsTest, CubicSolvers)
{
    // Five places are needed, not three: the near-zero branch writes a pair and the trigonometric
    // branch can add three more.
    double r[5];
    // (x - 1)^2 (x + 2): the pair from the near-zero discriminant, then the Cardano root.
    ASSERT_EQ(SolveCubic(2, -3, 0, 1, r), 3);
    // The root -2 is reported twice, so the return value counts values written, not distinct
    // roots. Callers that need distinct roots must remove repeats.
    EXPECT_NEAR(r[0], -2, 1e-12);
    EXPECT_NEAR(r[1], 1, 1e-12);
    EXPECT_NEAR(r[2], -2, 1e-12);
    // Three distinct roots (x - 1)(x - 2)(x - 3).
    ASSERT_EQ(SolveCubic(-6, 11, -6, 1, r), 3);
    std::vector<double> sorted = Roots(3, r);
    // The order of the three roots is not part of what is tested, so they are sorted before the
    // comparison.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sorted[i], i + 1, 1e-9);
    // One real root (x - 1)(x^2 + 1), scaled.
    ASSERT_EQ(SolveCubic(-2, 2, -2, 2, r), 1);
    EXPECT_NEAR(r[0], 1, 1e-12);
    // A slightly negative discriminant near zero: the pair and the three trigonometric roots.
    ASSERT_EQ(SolveCubic(1.999, -3, 0, 1, r), 5);
    for (double x : r) {
        EXPECT_TRUE(std::isfinite(x));
        // The pair comes from treating the discriminant as zero, so it is only approximate: at x =
        // 1 the polynomial gives 1 - 3 + 1.999 = -0.001. Hence the wide tolerance of 0.05.
        EXPECT_NEAR(x * x * x - 3 * x + 1.999, 0.0, 0.05);
    }
    EXPECT_EQ(SolveCubic(1, 1, 1, 0, r), 0);  // no cubic term: nothing, not infinities

    // The same polynomial that gave three values above gives two here, each root once. The triple
    // root below likewise comes back as a single value.
    ASSERT_EQ(SolveCubicStrict(2, -3, 0, 1, r), 2);
    EXPECT_NEAR(r[0], -2, 1e-12);
    EXPECT_NEAR(r[1], 1, 1e-12);
    ASSERT_EQ(SolveCubicStrict(-1, 3, -3, 1, r), 1);  // (x - 1)^3
    EXPECT_NEAR(r[0], 1, 1e-12);
    ASSERT_EQ(SolveCubicStrict(-6, 11, -6, 1, r), 3);
    ASSERT_EQ(SolveCubicStrict(-2, 2, -2, 2, r), 1);
    EXPECT_NEAR(r[0], 1, 1e-12);
}

TEST_F(FittingNumericsTest, CubeRoot)
{
    EXPECT_NEAR(CubeRoot(27), 3, 1e-14);
    // A negative argument must give the real root. Raising -8 to the power 1/3 with std::pow would
    // give NaN, so the sign needs its own handling.
    EXPECT_NEAR(CubeRoot(-8), -2, 1e-14);
    EXPECT_EQ(CubeRoot(0), 0.0);
    // Negative and positive zero compare equal, so either sign of the result passes.
    EXPECT_EQ(CubeRoot(-0.0), 0.0);
}

}  // namespace
