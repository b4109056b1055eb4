// The recognition tolerance state: the setter's clamp, the mode switch through the layer's
// option setter, and each comparison test at and around its bound in both modes.

#include <gtest/gtest.h>

#include "MIL/MILOption.h"
#include "bodydiff/recognition/RecognitionTolerance.h"
#include "bodydiff/recognition/tests/RecognitionState.h"

namespace {

// The base class starts each test at tolerance 0.001 in relative mode, so a test may change either
// without affecting the next.
class RecognitionToleranceTest : public RecognitionStateTest {};

// Values above 0.01 are cut to it, so 0.05 and 0.0100001 both give 0.01, while 1e-7 passes
// unchanged. The fine tolerance is a tenth of the stored value, not of the argument: 0.05 gives
// 0.001. The setter returns 1 whether or not it clamped.
TEST_F(RecognitionToleranceTest, SetterClampsAtOneHundredthAndKeepsTheFineTenth)
{
    EXPECT_DOUBLE_EQ(RecognitionTolerance(), 0.001);
    EXPECT_DOUBLE_EQ(RecognitionFineTolerance(), 0.0001);
    struct Case {
        double in, t, fine;
    };
    for (const Case& c : {Case{0.05, 0.01, 0.001}, Case{0.01, 0.01, 0.001}, Case{0.001, 0.001, 0.0001},
                          Case{1e-7, 1e-7, 1e-8}, Case{0.0100001, 0.01, 0.001}}) {
        EXPECT_EQ(SetRecognitionTolerance(c.in), 1);
        EXPECT_DOUBLE_EQ(RecognitionTolerance(), c.t) << c.in;
        EXPECT_DOUBLE_EQ(RecognitionFineTolerance(), c.fine) << c.in;
    }
}

// Against 10 the relative bound is 10 * 0.001 = 0.01 and the fine one 10 * 0.0001 = 0.001, tested
// just inside and just outside. The plain tolerance tests take the magnitude, and a value equal to
// the bound passes.
TEST_F(RecognitionToleranceTest, RelativeModeBoundsIncludeEquality)
{
    EXPECT_TRUE(WithinRelative(10.0, 10.0));
    EXPECT_TRUE(WithinRelative(10.0 + 0.00999, 10.0));
    EXPECT_FALSE(WithinRelative(10.0 + 0.01001, 10.0));
    EXPECT_TRUE(WithinRelative(10.0 - 0.00999, 10.0));
    EXPECT_FALSE(WithinRelative(10.0 - 0.01001, 10.0));
    EXPECT_TRUE(WithinRelativeFine(10.0 + 0.000999, 10.0));
    EXPECT_FALSE(WithinRelativeFine(10.0 + 0.001001, 10.0));
    EXPECT_TRUE(WithinTolerance(0.001));
    EXPECT_TRUE(WithinTolerance(-0.001));
    EXPECT_FALSE(WithinTolerance(0.0010001));
    EXPECT_TRUE(WithinFineTolerance(0.0001));
    EXPECT_FALSE(WithinFineTolerance(-0.00010001));
    SetRecognitionTolerance(0.05);
    EXPECT_TRUE(WithinTolerance(0.01));
    EXPECT_FALSE(WithinTolerance(0.0101));
    EXPECT_TRUE(WithinFineTolerance(0.001));
    EXPECT_FALSE(WithinFineTolerance(0.00101));
    // The relative factor of WithinRelative is a constant, not the tolerance.
    EXPECT_FALSE(WithinRelative(10.0 + 0.011, 10.0));
}

// In absolute mode the bounds are 1e-8 and, for the fine tests, 1e-11, whatever the size of the
// operands. The stored 0.001 plays no part until the option is set back: 1.1e-8 is refused here,
// and 0.0009 passes again at the end.
TEST_F(RecognitionToleranceTest, OptionTwoSwitchesToAbsoluteBounds)
{
    ASSERT_TRUE(MILSetOption(2, 0));
    EXPECT_FALSE(RecognitionToleranceRelative());
    EXPECT_TRUE(WithinRelative(1000.0 + 0.9e-8, 1000.0));
    EXPECT_FALSE(WithinRelative(1000.0 + 1e-6, 1000.0));
    EXPECT_TRUE(WithinRelativeFine(5.0 + 0.9e-11, 5.0));
    EXPECT_FALSE(WithinRelativeFine(5.0 + 1e-10, 5.0));
    EXPECT_TRUE(WithinTolerance(1e-8));
    EXPECT_FALSE(WithinTolerance(1.1e-8));
    EXPECT_TRUE(WithinFineTolerance(-1e-11));
    EXPECT_FALSE(WithinFineTolerance(1.1e-11));
    ASSERT_TRUE(MILSetOption(2, 1));
    EXPECT_TRUE(RecognitionToleranceRelative());
    EXPECT_TRUE(WithinTolerance(0.0009));
}

// The value is compared with the larger of the bound and 1e-8, and with its sign. So -3 passes
// against -5, although -3 is greater than -5, because it lies below the floor.
TEST_F(RecognitionToleranceTest, WithinMaxHasAFloorAndNoMode)
{
    for (bool relative : {true, false}) {
        SetRecognitionToleranceMode(relative);
        EXPECT_TRUE(WithinMax(1e-8, 0.0));
        EXPECT_FALSE(WithinMax(1.1e-8, 0.0));
        EXPECT_TRUE(WithinMax(0.5, 0.5));
        EXPECT_FALSE(WithinMax(0.5001, 0.5));
        EXPECT_TRUE(WithinMax(-3.0, -5.0));
    }
}

// The magnitude must be strictly below 1e-30, 0.001 and 1e-6 respectively. The bound itself is
// refused, unlike in the tolerance tests above, where equality passes.
TEST_F(RecognitionToleranceTest, OpenIntervalTests)
{
    struct Case {
        double x;
        bool tiny, small, nearZero;
    };
    for (const Case& c : {Case{0.0, true, true, true}, Case{1e-30, false, true, true}, Case{-0.9e-30, true, true, true},
                          Case{1e-6, false, true, false}, Case{-0.9e-6, false, true, true},
                          Case{0.001, false, false, false}, Case{-0.0009, false, true, false}}) {
        EXPECT_EQ(IsTiny(c.x), c.tiny) << c.x;
        EXPECT_EQ(IsSmall(c.x), c.small) << c.x;
        EXPECT_EQ(IsNearZero(c.x), c.nearZero) << c.x;
    }
}

}  // namespace
