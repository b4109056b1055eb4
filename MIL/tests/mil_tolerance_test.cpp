/*
 * Checks the coarse and fine closeness tests in both sampling modes. The mode is global state that
 * sets two tolerances at once: 0.001 and 1e-4 when relative, 1e-8 and 1e-11 when absolute. In
 * relative mode the bound for two values scales with the second one, while the single-value checks
 * compare directly with the tolerance. Bounds are inclusive throughout.
 */
#include "MIL/mil_tolerance.h"

#include <gtest/gtest.h>

#include "MIL/tests/MilTestState.h"

namespace {

using halvory::test::MilStateTest;

struct CloseCase {
    const char* name;
    double a;
    double b;
    bool relative;  // expected in relative mode
    bool absolute;  // expected in absolute mode
};

TEST_F(MilStateTest, CloseCoarseIncludesItsBound)
{
    const CloseCase cases[] = {
        {"0.05 % apart", 1.0005, 1.0, true, false},
        {"exactly 0.1 % of b", 1001.0, 1000.0, true, false},
        {"just over 0.1 % of b", 1001.0001, 1000.0, false, false},
        {"b = 0 and a = 0", 0.0, 0.0, true, true},
        {"b = 0 and a tiny", 1e-12, 0.0, false, true},
        {"exactly the absolute bound", 1e-8, 0.0, false, true},
        {"just over the absolute bound", 1.01e-8, 0.0, false, false},
        // Equal values are always close, whatever the sign of the reference.
        {"negative reference, equal", -1000.0, -1000.0, true, true},
        {"negative reference, 0.1 % apart", -1001.0, -1000.0, true, false},
        {"negative reference, 0.2 % apart", -1002.0, -1000.0, false, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode must be set again in each pass, because the previous one ended in absolute
        // mode.
        MILSetSamplingToleranceMode(true);
        EXPECT_EQ(close_coarse(c.a, c.b), c.relative);
        EXPECT_EQ(WithinCoarse(c.a, c.b), c.relative);
        MILSetSamplingToleranceMode(false);
        EXPECT_EQ(close_coarse(c.a, c.b), c.absolute);
    }
}

TEST_F(MilStateTest, CloseFineIncludesItsBound)
{
    const CloseCase cases[] = {
        {"exactly 0.01 % of b", 10001.0, 10000.0, true, false},
        {"just over 0.01 % of b", 10001.001, 10000.0, false, false},
        {"0.05 % apart", 1.0005, 1.0, false, false},
        {"exactly the absolute bound", 1e-11, 0.0, false, true},
        {"just over the absolute bound", 1.01e-11, 0.0, false, false},
        {"negative reference, equal", -3.0, -3.0, true, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        MILSetSamplingToleranceMode(true);
        EXPECT_EQ(close_fine(c.a, c.b), c.relative);
        MILSetSamplingToleranceMode(false);
        EXPECT_EQ(close_fine(c.a, c.b), c.absolute);
    }
}

TEST_F(MilStateTest, SmallChecksIncludeTheirBound)
{
    struct Case {
        double x;
        bool coarseRel, fineRel, coarseAbs, fineAbs;
    } const cases[] = {
        {0.001, true, false, false, false},
        {-0.001, true, false, false, false},
        {0.0011, false, false, false, false},
        {1e-4, true, true, false, false},
        {-1.1e-4, true, false, false, false},
        {1e-8, true, true, true, false},
        {1.1e-8, true, true, false, false},
        {1e-11, true, true, true, true},
        {-1.1e-11, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        MILSetSamplingToleranceMode(true);
        EXPECT_EQ(small_coarse(c.x), c.coarseRel);
        EXPECT_EQ(small_fine(c.x), c.fineRel);
        EXPECT_EQ(IsZeroFine(c.x), c.fineRel);
        MILSetSamplingToleranceMode(false);
        EXPECT_EQ(small_coarse(c.x), c.coarseAbs);
        EXPECT_EQ(small_fine(c.x), c.fineAbs);
    }
}

TEST_F(MilStateTest, SamplingModeSetsBothTolerances)
{
    // Read before any mode is set here, so these lines pin the starting state: relative, with its
    // two tolerances.
    EXPECT_TRUE(mil_sampling_relative);
    EXPECT_EQ(mil_coarse_tolerance, 0.001);
    EXPECT_EQ(mil_fine_tolerance, 1e-4);
    MILSetSamplingToleranceMode(false);
    EXPECT_FALSE(mil_sampling_relative);
    EXPECT_EQ(mil_coarse_tolerance, 1e-8);
    EXPECT_EQ(mil_fine_tolerance, 1e-11);
    // Switching back must restore both tolerances, not just the flag.
    MILSetSamplingToleranceMode(true);
    EXPECT_EQ(mil_coarse_tolerance, 0.001);
    EXPECT_EQ(mil_fine_tolerance, 1e-4);
}

}  // namespace
