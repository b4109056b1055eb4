#pragma once

// Base of the check tests: every test starts with no body named, no progress registration, no
// error callback and no host injections, and leaves them so.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/MILError.h"
#include "platform/win/RequestLog.h"
#include "tools/geometrycheck/checks/DrtNaming.h"
#include "tools/geometrycheck/checks/DrtProgress.h"

namespace halvory::test {

class CheckTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        DrtUnnameBody(MILBody());
        Reset();
    }
    static void Reset()
    {
        DrtSetProgressCallback(nullptr, nullptr);
        DrtSetProgressObject(nullptr);
        DrtEnableProgressCallback();
        MILSetErrorCallback(nullptr, nullptr);
        platform::requestlog::ClearInjections();
    }
};

}  // namespace halvory::test
