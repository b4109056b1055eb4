/*
 * Checks the point and vector types of the kernel by small cases worked out by hand. The tests are
 * independent of one another and share no state; each builds its own values and compares results
 * mostly through IsEqual, so the tolerance pinned down in the first test also sets how closely the
 * later ones look.
 */
#include "thickness/kernel/qmtklPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace point_test {

namespace {

TEST(qmtklPoint, EqualityWithinTolerance)
{
    struct Case {
        double x2;
        int equal;
    };
    // The limit lies at 1e-5 on a coordinate: a difference of 9e-6 still counts as equal, 1e-5 no
    // longer does.
    const Case cases[] = {{1.0, 1}, {1.000009, 1}, {1.00001, 0}, {0.99998, 0}, {1.0 + 1e-6, 1}};
    const qmtklPoint a(1, 2, 3);
    for (const Case& c : cases)
        EXPECT_EQ(a.IsEqual(qmtklPoint(c.x2, 2, 3)), c.equal) << c.x2;
    EXPECT_EQ(a.IsEqual(qmtklPoint(NAN, 2, 3)), 0);
}

TEST(qmtklPoint, ArithmeticBetweenPointsAndVectors)
{
    // The difference is (3, 4, 0), so the distance is the 5 of a 3-4-5 triangle.
    const qmtklPoint a(1, 2, 3), b(4, 6, 3);
    const qmtklVector d = b - a;
    EXPECT_EQ(d.IsEqual(qmtklVector(3, 4, 0)), 1);
    EXPECT_DOUBLE_EQ(a.Distance(b), 5.0);
    const qmtklPoint moved = a + d;
    EXPECT_EQ(moved.IsEqual(b), 1);
    const qmtklVector sum = a + b;
    EXPECT_EQ(sum.IsEqual(qmtklVector(5, 8, 6)), 1);
    EXPECT_EQ((a * 2).IsEqual(qmtklPoint(2, 4, 6)), 1);
    EXPECT_EQ((b / 2).IsEqual(qmtklPoint(2, 3, 1.5)), 1);
    double out[3];
    a.CopyTo(out);
    EXPECT_EQ(out[2], 3.0);
    const double raw[3] = {7, 8, 9};
    EXPECT_EQ(qmtklPoint(raw).IsEqual(qmtklPoint(qmtklVector(raw))), 1);
}

TEST(qmtklVector, CrossDotLengthAndNormalise)
{
    const qmtklVector x(1, 0, 0), y(0, 1, 0);
    EXPECT_EQ(x.Cross(y).IsEqual(qmtklVector(0, 0, 1)), 1);
    EXPECT_EQ(y.Cross(x).IsEqual(qmtklVector(0, 0, -1)), 1);
    EXPECT_DOUBLE_EQ(qmtklVector(1, 2, 3).Dot(qmtklVector(4, -5, 6)), 12.0);
    qmtklVector v(3, 0, 4);
    // Normalise both changes v in place and returns the result: (3, 0, 4) has length 5 and becomes
    // (0.6, 0, 0.8).
    const qmtklVector copy = v.Normalise();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    EXPECT_EQ(copy.IsEqual(v), 1);
    EXPECT_DOUBLE_EQ(v.Length(), 1.0);
}

TEST(qmtklVector, NormalisingAZeroVectorLeavesItZero)
{
    // Dividing by the zero length would give NaN, so the returned copy is tested for it as well.
    qmtklVector zero;
    const qmtklVector copy = zero.Normalise();
    EXPECT_EQ(zero.IsEqual(qmtklVector()), 1);
    EXPECT_FALSE(std::isnan(copy.x));
}

TEST(qmtklVector, ZeroParallelAndExactEquality)
{
    struct Case {
        qmtklVector a, b;
        int parallel;
    };
    const Case cases[] = {
        {{1, 0, 0}, {-2, 0, 0}, 1},
        {{1, 0, 0}, {0, 1, 0}, 0},
        {{1, 1, 0}, {2, 2, 0}, 1},
        {{0, 0, 0}, {3, 4, 5}, 1}, // a zero vector is parallel to everything
        {{1, 0, 0}, {1, 1e-3, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsParallel(c.b), c.parallel) << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
    EXPECT_EQ(qmtklVector(1e-3, 0, 0).IsZero(), 0);
    EXPECT_EQ(qmtklVector(9e-6, -9e-6, 0).IsZero(), 1);
    // The limit itself is excluded: 9e-6 is zero, 1e-5 is not.
    EXPECT_EQ(qmtklVector(1e-5, 0, 0).IsZero(), 0);
    EXPECT_EQ(qmtklVector(NAN, 0, 0).IsEqual(qmtklVector(NAN, 0, 0)), 0);
    qmtklVector target(9, 9, 9);
    qmtklVector(1, 2, 3).CopyTo(target);
    EXPECT_EQ(target.IsEqual(qmtklVector(1, 2, 3)), 1);
}

} // namespace

} // namespace point_test
