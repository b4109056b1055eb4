#pragma once

// Puts the recognition tolerance state and the layer's sampling mode back after each test.

#include <gtest/gtest.h>

#include "MIL/MILOption.h"
#include "bodydiff/recognition/RecognitionTolerance.h"

class RecognitionStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRecognitionTolerance(0.001);
        MILSetOption(2, 1);
    }
    void TearDown() override
    {
        SetRecognitionTolerance(0.001);
        MILSetOption(2, 1);
    }
};
