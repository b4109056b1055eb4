/*
 * Checks that the event and error codes keep their values when another module's table is
 * registered before them. It reads them from the tables, the registry, a real failure and a
 * progress call. BodyDiffOptions_test.cpp expects the same tables at places 0 and 1, so the two
 * files cannot both pass in one program.
 */
#include <gtest/gtest.h>

#include <string>

#include "MIL/MILError.h"
#include "MIL/Outcome.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/tests/OtherTableFirst.h"

namespace {

int g_code = 0;
int Record(int code, int)
{
    g_code = code;
    return 1;
}

TEST(BodyDiffCodeOrderTest, CodesKeepTheirValuesWhenAnotherTableCameFirst)
{
    // The situation under test: another module holds the registry's first place.
    ASSERT_EQ(OtherTable().Index(), 0);
    // One initialiser registers both tables, the events first, one after the other.
    EXPECT_EQ(BodyDiffEventModule().Index(), 1);
    EXPECT_EQ(BodyDiffErrorModule().Index(), 2);

    EXPECT_EQ(BodyDiffEventModule().Code(0), 100);
    EXPECT_EQ(BodyDiffEventModule().Code(12), 112);
    EXPECT_EQ(BodyDiffErrorModule().Code(0), 200);
    // A real failing call must give the same code as the error table, whose entry 1 is 201.
    const Outcome failed = BdfGetVersion(nullptr, 1);
    EXPECT_EQ(failed.code, 201);
    EXPECT_STREQ(failed.ErrorText(), "BDF_ERROR_general_error");
    EXPECT_STREQ(failed.ModuleName(), "BDF");
    EXPECT_EQ(std::string(MILErrorText(200).text), "BDF_ERROR_exception");
    EXPECT_EQ(std::string(MILErrorText(100).name), "NUM_BOX_CLASHING_FACE_PAIRS");
    EXPECT_EQ(std::string(MILErrorText(108).text), " ");
    EXPECT_EQ(std::string(MILErrorText(112).name), "BOX_CLASHING_STAGE3_OVER");
    EXPECT_EQ(MILErrorModuleOf(105), &BodyDiffEventModule());
    EXPECT_EQ(MILErrorText(113).name, nullptr);

    BodyDiffSetProgressCallback(Record);
    BodyDiffReportProgress(BDIFF_NUM_BOX_CLASHING_STAGE1_CALLBACKS, 3);
    EXPECT_EQ(g_code, 104);
    // No fixture cleans up here, so the test empties the slot itself.
    BodyDiffSetProgressCallback(nullptr);
}

}  // namespace
