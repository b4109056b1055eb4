#pragma once

#include <gtest/gtest.h>

#include "MIL/MILOption.h"
#include "MIL/mil_tolerance.h"

namespace halvory::test {

// Tests that change the layer's process-wide tolerances or switches put them back afterwards,
// so the order the tests run in never matters.
class MilStateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        MILResetLinearTolerance();
        MILSetSamplingToleranceMode(true);
        const bool defaults[4] = {true, false, true, true};
        for (int i = 0; i < 4; ++i) {
            bool v = false;
            MILUpdateOption(i, v, true, defaults[i]);
        }
    }
};

}  // namespace halvory::test
