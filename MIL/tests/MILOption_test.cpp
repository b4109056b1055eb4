#include "MIL/MILOption.h"

#include <gtest/gtest.h>

#include "MIL/mil_tolerance.h"
#include "MIL/tests/MilTestState.h"

namespace {

// What the recognition's mode setter saw, when this stand-in is the one linked in: the value,
// and whether the layer's own sampling mode had already been switched at that moment.
int g_recognitionCalls = 0;
bool g_recognitionValue = true;
bool g_samplingModeAtCall = true;

}  // namespace

// Weak, so the real recognition wins where it is linked into this executable.
__attribute__((weak)) void SetRecognitionToleranceMode(bool relative)
{
    ++g_recognitionCalls;
    g_recognitionValue = relative;
    g_samplingModeAtCall = mil_sampling_relative;
}

namespace {

using halvory::test::MilStateTest;

void ExpectSwitches(bool s0, bool s1, bool s2, bool s3)
{
    const bool want[4] = {s0, s1, s2, s3};
    for (int i = 0; i < 4; ++i) {
        bool v = !want[i];
        ASSERT_TRUE(MILGetOption(i, v));
        EXPECT_EQ(v, want[i]) << "switch " << i;
    }
}

TEST_F(MilStateTest, SwitchesAtLoad)
{
    ExpectSwitches(true, false, true, true);
}

TEST_F(MilStateTest, SetOptionRefusesBadIndexOrValue)
{
    EXPECT_FALSE(MILSetOption(3, 2));
    EXPECT_FALSE(MILSetOption(3, -1));
    EXPECT_FALSE(MILSetOption(4, 1));
    EXPECT_FALSE(MILSetOption(-1, 0));
    ExpectSwitches(true, false, true, true);
    EXPECT_TRUE(MILSetOption(3, 0));
    EXPECT_TRUE(MILSetOption(1, true));
    ExpectSwitches(true, true, true, false);
}

TEST_F(MilStateTest, GetOptionLeavesValueForUnknownIndex)
{
    bool v = false;
    EXPECT_FALSE(MILGetOption(5, v));
    EXPECT_FALSE(v);
    v = true;
    EXPECT_FALSE(MILGetOption(-1, v));
    EXPECT_TRUE(v);
}

TEST_F(MilStateTest, SetOptionTwoSwitchesBothToleranceModes)
{
    g_recognitionCalls = 0;
    ASSERT_TRUE(MILSetOption(2, false));
    ExpectSwitches(true, false, false, true);
    EXPECT_FALSE(mil_sampling_relative);
    EXPECT_EQ(mil_coarse_tolerance, 1e-8);
    if (g_recognitionCalls > 0) {
        EXPECT_EQ(g_recognitionCalls, 1);
        EXPECT_FALSE(g_recognitionValue);
        EXPECT_TRUE(g_samplingModeAtCall);  // recognition first, then the layer
    }
    ASSERT_TRUE(MILSetOption(2, true));
    EXPECT_TRUE(mil_sampling_relative);
    EXPECT_EQ(mil_coarse_tolerance, 0.001);
}

TEST_F(MilStateTest, UpdateOptionSetsWithoutTouchingToleranceModes)
{
    g_recognitionCalls = 0;
    bool v = true;
    ASSERT_TRUE(MILUpdateOption(2, v, true, false));
    EXPECT_FALSE(v);
    EXPECT_TRUE(mil_sampling_relative);
    EXPECT_EQ(g_recognitionCalls, 0);
    ASSERT_TRUE(MILUpdateOption(1, v, false, true));  // read only
    EXPECT_FALSE(v);
    ExpectSwitches(true, false, false, true);
    v = true;
    EXPECT_FALSE(MILUpdateOption(4, v, true, false));
    EXPECT_TRUE(v);
}

}  // namespace
