#include <gtest/gtest.h>

#include <string>

#include "MIL/MILError.h"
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

    EXPECT_EQ(BdfGetVersion(nullptr, 1).code, 201);
    EXPECT_EQ(std::string(BodyDiffCodeEntry(201).name), "BDF_ERROR_general_error");
    EXPECT_EQ(std::string(BodyDiffCodeEntry(200).text), "BDF_ERROR_exception");
    EXPECT_EQ(std::string(BodyDiffCodeEntry(100).name), "NUM_BOX_CLASHING_FACE_PAIRS");
    EXPECT_EQ(std::string(BodyDiffCodeEntry(112).name), "BOX_CLASHING_STAGE3_OVER");

    BodyDiffSetProgressCallback(Record);
    BodyDiffReportProgress(BDIFF_NUM_BOX_CLASHING_STAGE1_CALLBACKS, 3);
    EXPECT_EQ(g_code, 104);
    BodyDiffSetProgressCallback(nullptr);
}

}  // namespace
