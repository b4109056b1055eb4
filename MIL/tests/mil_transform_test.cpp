/*
 * Checks the matrix and transform types by applying them to points and vectors whose images were
 * worked out by hand. The convention under test is the row vector on the left, so in a product or
 * in compose the left operand acts first. A transform carries a matrix, a scale, a translation and
 * three flags; the Expect helpers compare these piece by piece, and ExpectRoundTrip ties inverse
 * and compose together. The printing test writes to memory and compares the text with a golden
 * file in the source tree.
 */
#include "MIL/mil_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace mil_transform_test_file {
namespace {

// Absolute, not relative: the expected values are small, so this leaves room for rounding in sin
// and cos but not for a wrong sign or term.
constexpr double kEps = 1e-12;

void ExpectMatrix(const mil_matrix& got, const double (&want)[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got.m[r][c], want[r][c], kEps) << "entry " << r << "," << c;
}

void ExpectPoint(const mil_position& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, kEps);
    EXPECT_NEAR(p.y, y, kEps);
    EXPECT_NEAR(p.z, z, kEps);
}

// Equality of transforms ignores the flags, so they need a check of their own.
void ExpectFlags(const mil_transform& t, bool rotate, bool reflect, bool shear)
{
    EXPECT_EQ(t.get_rotate(), rotate);
    EXPECT_EQ(t.get_reflect(), reflect);
    EXPECT_EQ(t.get_shear(), shear);
}

// Whatever a transform does, composing it with its inverse must give back every point.
void ExpectRoundTrip(const mil_transform& t)
{
    // The points go through the pair twice, once step by step and once through the composed
    // transform: a failure in the second form alone points to compose, not to inverse. The origin
    // isolates the translation, because a matrix leaves it where it is.
    const mil_transform inv = t.inverse();
    const mil_transform both = compose(t, inv);
    const mil_position samples[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 7}};
    for (const mil_position& p : samples) {
        const mil_position q = apply_to_position(apply_to_position(p, &t), &inv);
        ExpectPoint(q, p.x, p.y, p.z);
        ExpectPoint(apply_to_position(p, &both), p.x, p.y, p.z);
    }
}

TEST(MilMatrix, RotationMatricesAgainstHandComputedEntries)
{
    const double c = std::cos(0.3), s = std::sin(0.3);
    // About z, row vectors: x turns towards y.
    ExpectMatrix(mil_matrix::rotation(0.3, {0, 0, 2}), {{c, s, 0}, {-s, c, 0}, {0, 0, 1}});
    // About x: y turns towards z.
    ExpectMatrix(mil_matrix::rotation(0.3, {5, 0, 0}), {{1, 0, 0}, {0, c, s}, {0, -s, c}});
    // About y: z turns towards x.
    ExpectMatrix(mil_matrix::rotation(0.3, {0, 1, 0}), {{c, 0, -s}, {0, 1, 0}, {s, 0, c}});
    // A third of a turn about (1, 1, 1) cycles the axes x -> y -> z -> x.
    ExpectMatrix(mil_matrix::rotation(2 * M_PI / 3, {1, 1, 1}), {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
    // No axis, no turn.
    ExpectMatrix(mil_matrix::rotation(0.3, {0, 0, 0}), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

TEST(MilMatrix, ReflectionProductAndTranspose)
{
    // A mirror is I - 2nn' with n normalised: (0, 3, 0) becomes (0, 1, 0) and flips y. For (1, 1,
    // 0) the first entry is 1 - 2 * 0.5 = 0 and its neighbour -2 * 0.5 = -1, so x and y swap with
    // a change of sign.
    ExpectMatrix(mil_matrix::reflection({0, 3, 0}), {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}});
    ExpectMatrix(mil_matrix::reflection({1, 1, 0}), {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}});

    // Neither factor is symmetric, so swapped operands or a transpose would show. First row of a *
    // b: 1 * (0, 1, 0) + 2 * (2, 0, 0) + 3 * (0, 0, 3) = (4, 1, 9).
    const mil_matrix a = mil_matrix::from_rows({1, 2, 3}, {4, 5, 6}, {7, 8, 10});
    const mil_matrix b = mil_matrix::from_rows({0, 1, 0}, {2, 0, 0}, {0, 0, 3});
    ExpectMatrix(a * b, {{4, 1, 9}, {10, 4, 18}, {16, 7, 30}});
    ExpectMatrix(a.transposed(), {{1, 4, 7}, {2, 5, 8}, {3, 6, 10}});
    mil_matrix c = a;
    c *= b;
    ExpectMatrix(c, {{4, 1, 9}, {10, 4, 18}, {16, 7, 30}});
    ExpectMatrix(mil_matrix::diagonal(1, 2, 3), {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
    ExpectMatrix(mil_matrix::scalar(4), {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}});

    // Row vector from the left, column vector from the right.
    const mil_vector row = mil_vector(1, 1, 1) * a;
    // Sums of small integers are exact in a double, so no tolerance is needed. From the left the
    // columns are summed, 1 + 4 + 7 = 12; from the right the rows, 1 + 2 + 3 = 6.
    EXPECT_EQ(row.x, 12);
    EXPECT_EQ(row.y, 15);
    EXPECT_EQ(row.z, 19);
    const mil_vector col = a * mil_vector(1, 1, 1);
    EXPECT_EQ(col.x, 6);
    EXPECT_EQ(col.y, 15);
    EXPECT_EQ(col.z, 25);
    mil_vector v(1, 0, 0);
    v *= a;
    EXPECT_EQ(v.z, 3);
}

TEST(MilTransform, Construction)
{
    const mil_transform id = mil_transform::identity();
    ExpectFlags(id, false, false, false);
    EXPECT_EQ(id.get_scale(), 1.0);
    EXPECT_TRUE(id == mil_transform());

    // The factors are split into a scale, their length sqrt(4 + 9 + 36) = 7, and a matrix of the
    // factors over 7. Unequal factors raise the shear flag.
    const mil_transform s3 = mil_transform::scaling(2, 3, 6);  // d = 7
    ExpectMatrix(s3.get_matrix(), {{2.0 / 7, 0, 0}, {0, 3.0 / 7, 0}, {0, 0, 6.0 / 7}});
    EXPECT_DOUBLE_EQ(s3.get_scale(), 7);
    ExpectFlags(s3, false, false, true);
    ExpectPoint(apply_to_position({1, 1, 1}, &s3), 2, 3, 6);
    // All three factors 0 collapse everything onto the origin instead of dividing by 0.
    const mil_transform s0 = mil_transform::scaling(0, 0, 0);
    ExpectPoint(apply_to_position({1, 2, 3}, &s0), 0, 0, 0);

    const mil_transform r = mil_transform::rotation(M_PI / 2, {0, 0, 1});
    ExpectFlags(r, true, false, false);
    ExpectPoint(apply_to_position({1, 0, 0}, &r), 0, 1, 0);
    ExpectFlags(mil_transform::rotation(0, {0, 0, 1}), false, false, false);

    const mil_transform m = mil_transform::reflection({1, 0, 0});
    ExpectPoint(apply_to_position({1, 0, 0}, &m), -1, 0, 0);
    ExpectFlags(m, false, true, false);
    ExpectFlags(mil_transform::reflection({1, 1, 0}), true, true, false);
    ExpectFlags(mil_transform::reflection({0, 0, 0}), false, false, false);

    const mil_transform mp = mil_transform::reflection_in_plane({1, 0, 0}, {1, 0, 0});
    ExpectPoint(apply_to_position({1, 5, 7}, &mp), 1, 5, 7);
    ExpectPoint(apply_to_position({0, 0, 0}, &mp), 2, 0, 0);
    ExpectFlags(mp, false, true, false);

    // The axis is vertical through (1, 1): the offset (1, 0) turns to (0, 1), which gives (1, 2),
    // and the height 5 is kept.
    const mil_transform rl = mil_transform::rotation_about_line(M_PI / 2, {1, 1, 0}, {0, 0, 1});
    ExpectPoint(apply_to_position({2, 1, 5}, &rl), 1, 2, 5);
    ExpectPoint(apply_to_position({1, 1, 0}, &rl), 1, 1, 0);

    const mil_transform t = mil_transform::translation({1, 2, 3});
    ExpectPoint(apply_to_position({1, 1, 1}, &t), 2, 3, 4);
    const mil_vector moved = apply_to_vector({1, 1, 1}, &t);
    EXPECT_EQ(moved.x, 1);  // vectors do not move

    // The rows are the images of the axes. The first is the first direction; the second is (1, 0,
    // 1) less its part along the first, which leaves (1, 0, 0); the third is their cross product,
    // (0, 1, 0).
    const mil_transform pl = mil_transform::placement({1, 2, 3}, mil_unit_vector(0, 0, 1), mil_unit_vector(1, 0, 1));
    ExpectMatrix(pl.get_matrix(), {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    ExpectPoint(apply_to_position({0, 0, 0}, &pl), 1, 2, 3);
    ExpectFlags(pl, true, false, false);
}

TEST(MilTransform, ToZAxisTakesTheLineOntoTheZAxis)
{
    // The list covers directions on the axis, opposite to it and a hair off it: the square of
    // 1e-20 vanishes beside 25. The turn keeps lengths, so (0, 0, -2) must land at z = +2.
    const mil_vector directions[] = {{1, 1, 1}, {0, 0, 1}, {0, 0, -2}, {1, 0, 0}, {0, -3, 4}, {1e-20, 0, 5}};
    const mil_position p(1, 2, 3);
    for (const mil_vector& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        const mil_transform t = mil_transform::to_z_axis(d, p);
        ExpectPoint(apply_to_position(p, &t), 0, 0, 0);
        ExpectPoint(apply_to_position(p + d, &t), 0, 0, len(d));
        const mil_vector onto = apply_to_vector(d, &t);
        EXPECT_NEAR(onto.z, len(d), kEps);
        // A pure turn: lengths survive.
        EXPECT_NEAR(len(apply_to_vector({3, -1, 2}, &t)), len(mil_vector(3, -1, 2)), kEps);
    }
}

TEST(MilTransform, ComposeAppliesTheLeftFirst)
{
    const mil_transform move = mil_transform::translation({1, 2, 3});
    const mil_transform turn = mil_transform::rotation(M_PI / 2, {0, 0, 1});
    const mil_transform moveThenTurn = compose(move, turn);
    // Moved to (2, 2, 3), then turned by x, y -> -y, x. In the other order (1, 0, 0) first turns
    // to (0, 1, 0) and then moves to (1, 3, 3).
    ExpectPoint(apply_to_position({1, 0, 0}, &moveThenTurn), -2, 2, 3);
    const mil_transform turnThenMove = compose(turn, move);
    ExpectPoint(apply_to_position({1, 0, 0}, &turnThenMove), 1, 3, 3);
    ExpectMatrix(moveThenTurn.get_matrix(), {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
    ExpectPoint(apply_to_position({0, 0, 0}, &moveThenTurn), -2, 1, 3);  // translation (1,2,3) turned
    ExpectFlags(moveThenTurn, true, false, false);

    const mil_transform grow = mil_transform::scaling(2);
    const mil_transform moveThenGrow = compose(move, grow);
    EXPECT_EQ(moveThenGrow.get_scale(), 2);
    ExpectPoint(apply_to_position({1, 1, 1}, &moveThenGrow), 4, 6, 8);

    // Two mirrors make a turn; shear is kept.
    const mil_transform mx = mil_transform::reflection({1, 0, 0});
    const mil_transform my = mil_transform::reflection({0, 1, 0});
    // Reflect toggles: two mirrors cancel and a third raises it again, while rotate is expected to
    // stay down, neither mirror carrying it.
    ExpectFlags(compose(mx, my), false, false, false);
    ExpectFlags(compose(compose(mx, my), mx), false, true, false);
    ExpectFlags(compose(mil_transform::scaling(1, 2, 3), turn), true, false, true);

    // Null stands for the identity.
    EXPECT_TRUE(compose(&turn, nullptr) == turn);
    EXPECT_TRUE(compose(nullptr, &move) == move);
    EXPECT_TRUE(compose(nullptr, nullptr) == mil_transform());
    mil_transform t = move;
    t.compose_with(nullptr);
    EXPECT_TRUE(t == move);
    // compose_with works in place with t acting first, and the result must match compose(move,
    // turn) exactly.
    t.compose_with(&turn);
    EXPECT_TRUE(t == moveThenTurn);
}

TEST(MilTransform, Inverse)
{
    const mil_transform r = mil_transform::rotation(0.3, {0, 0, 1});
    const mil_transform back = compose(r.inverse(), r);
    ExpectMatrix(back.get_matrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

    ExpectRoundTrip(r);
    ExpectRoundTrip(mil_transform::rotation_about_line(1.1, {3, -2, 5}, {1, 2, 2}));
    ExpectRoundTrip(mil_transform::reflection_in_plane({1, 1, 1}, {0, 1, 1}));
    ExpectRoundTrip(compose(compose(mil_transform::translation({4, 5, 6}), mil_transform::scaling(2.5)),
                            mil_transform::rotation(-0.7, {1, 0, 1})));
    const mil_transform withFlags = compose(mil_transform::reflection({0, 0, 1}), r);
    ExpectFlags(withFlags.inverse(), true, true, false);

    // No inverse here: identity.
    EXPECT_TRUE(mil_transform::scaling(1, 2, 3).inverse() == mil_transform());
    EXPECT_TRUE(mil_transform::scaling(0).inverse() == mil_transform());
    EXPECT_TRUE(inverse(nullptr) == mil_transform());
    const mil_transform scaled = compose(mil_transform::translation({1, 0, 0}), mil_transform::scaling(4));
    EXPECT_TRUE(inverse(&scaled) == scaled.inverse());
    EXPECT_DOUBLE_EQ(scaled.inverse().get_scale(), 0.25);
}

TEST(MilTransform, EqualityIsExactAndIgnoresFlags)
{
    const mil_transform a = mil_transform::translation({1, 2, 3});
    mil_transform b = a;
    b.set_rotate(true);
    b.set_reflect(true);
    EXPECT_TRUE(a == b);
    // Near 3 neighbouring doubles are about 4.4e-16 apart, so 3 + 1e-15 is a different number; a
    // comparison with a tolerance would call the two equal.
    b.set_translation({1, 2, 3 + 1e-15});
    EXPECT_FALSE(a == b);
    mil_transform n = a;
    n.set_scale(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(n == n);
    mil_transform m = a;
    m.set_matrix(nullptr);
    EXPECT_TRUE(m == a);
    EXPECT_TRUE(mil_transform::copy(nullptr) == mil_transform());
    EXPECT_TRUE(mil_transform::copy(&a) == a);
}

TEST(MilTransform, ApplyingANullTransformChangesNothing)
{
    const mil_position p(1, 2, 3);
    ExpectPoint(apply_to_position(p, nullptr), 1, 2, 3);
    EXPECT_EQ(apply_to_vector({1, 2, 3}, nullptr).z, 3);
    EXPECT_EQ(apply_affine({1, 2, 3}, nullptr).z, 3);

    // Turn, then double, then lift: (1, 2, 3) goes to (-2, 1, 3), (-4, 2, 6) and (-4, 2, 7). A
    // vector skips the translation, so (1, 0, 0) gives (0, 2, 0); the affine form skips the scale
    // as well and gives (0, 1, 0).
    const mil_transform t = compose(mil_transform::rotation(M_PI / 2, {0, 0, 1}),
                                    compose(mil_transform::scaling(2), mil_transform::translation({0, 0, 1})));
    mil_position q = p;
    transform_in_place(q, &t);
    ExpectPoint(q, -4, 2, 7);
    mil_vector v(1, 0, 0);
    transform_in_place(v, &t);
    ExpectPoint({v.x, v.y, v.z}, 0, 2, 0);
    mil_vector w(1, 0, 0);
    affine_in_place(w, &t);
    ExpectPoint({w.x, w.y, w.z}, 0, 1, 0);
}

// Printed into memory: the text is all that matters, no file needs to exist.
std::string Printed(const mil_transform& t, const char* title)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (!f)
        return "<no memory stream>";
    t.print(title, f);
    // Pointer and size are valid only after a flush or close, so the close must come before the
    // text is read. The buffer is malloc memory, freed once the string has its copy.
    std::fclose(f);
    std::string text(data, size);
    std::free(data);
    return text;
}

TEST(MilTransform, PrintedFormIsByteExact)
{
    // sin(M_PI) is about 1.2e-16 rather than 0, so the golden text also covers entries that are
    // almost zero. The translation comes last and is therefore not scaled.
    const mil_transform t = compose(mil_transform::rotation(M_PI, {0, 0, 1}),
                                    compose(mil_transform::scaling(2.5), mil_transform::translation({1, -20.25, 1234567.5})));
    std::ifstream golden(HALVORY_SOURCE_DIR "/MIL/tests/data/transform_print.txt", std::ios::binary);
    ASSERT_TRUE(golden) << "golden file missing";
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(Printed(t, "Placement of body 1"), want.str());

    // No title writes none; a title is text, never a format.
    const std::string untitled = Printed(mil_transform(), nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(untitled.rfind("\n Affine part : \n", 0), 0u);
    EXPECT_EQ(Printed(mil_transform(), "%s%n").rfind("%s%n\n Affine part", 0), 0u);
    t.print("nothing", nullptr);
}

}  // namespace
}  // namespace mil_transform_test_file
