/*
 * Checks the process-wide option record, the progress callback, the tables of event and error
 * codes, and the version string. Option tests share the record that GetBodyDiffOptions returns by
 * reference, so a fixture saves it before each test and writes it back afterwards. Progress goes
 * from BodyDiffReportProgress to the installed callback, whose answer decides whether work goes
 * on. The table test asks the registry for each code and compares name, text and owning module; it
 * needs these two tables to be the first registered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MIL/MILError.h"
#include "MIL/Outcome.h"
#include "bodydiff/BodyDiffOptions.h"

namespace {

// Every test leaves the process-wide record and the progress slot as it found them.
class BodyDiffOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = GetBodyDiffOptions(); }
    void TearDown() override
    {
        GetBodyDiffOptions() = m_saved;
        // The slot is emptied and not restored, so no later test calls a function set by this one.
        BodyDiffSetProgressCallback(nullptr);
    }

private:
    BodyDiffOptions m_saved;
};

void ExpectDefaults(const BodyDiffOptions& o)
{
    EXPECT_EQ(o.linearTolerance, 1e-4);
    EXPECT_EQ(o.angularTolerance, 1e-9);
    EXPECT_TRUE(o.checkOrientation);
    EXPECT_FALSE(o.compareEdges);
    EXPECT_FALSE(o.sameLoopsOnly);
    EXPECT_FALSE(o.toleranceFaceDiff);
    EXPECT_FALSE(o.mergeSplitFaces);
    EXPECT_FALSE(o.optimise);
    EXPECT_EQ(o.minCommonAreaRatio, -1.0);
}

TEST_F(BodyDiffOptionsTest, RecordStartsWithTheDefaults)
{
    // True after other tests of this fixture only because TearDown puts the record back.
    ExpectDefaults(GetBodyDiffOptions());
    ExpectDefaults(BodyDiffOptions());
    EXPECT_EQ(&GetBodyDiffOptions(), &GetBodyDiffOptions());
}

// Which field each boolean argument position reaches, for the constructor and for
// BodyDiffSetOptions: their orders differ in the second and third flag.
TEST_F(BodyDiffOptionsTest, EachFlagPositionSetsItsOwnField)
{
    using Field = bool BodyDiffOptions::*;
    // With only the flag at position 1 set, the constructor turns on compareEdges while
    // BodyDiffSetOptions turns on sameLoopsOnly. Positions 0, 3 and 4 reach the same field in
    // both.
    const Field constructorOrder[5] = {&BodyDiffOptions::checkOrientation, &BodyDiffOptions::compareEdges,
                                       &BodyDiffOptions::sameLoopsOnly, &BodyDiffOptions::optimise,
                                       &BodyDiffOptions::toleranceFaceDiff};
    const Field setOrder[5] = {&BodyDiffOptions::checkOrientation, &BodyDiffOptions::sameLoopsOnly,
                               &BodyDiffOptions::compareEdges, &BodyDiffOptions::optimise,
                               &BodyDiffOptions::toleranceFaceDiff};
    const Field all[6] = {&BodyDiffOptions::checkOrientation, &BodyDiffOptions::compareEdges,
                          &BodyDiffOptions::sameLoopsOnly,    &BodyDiffOptions::optimise,
                          &BodyDiffOptions::toleranceFaceDiff, &BodyDiffOptions::mergeSplitFaces};
    // One flag at a time, so two swapped arguments cannot hide each other.
    for (int position = 0; position < 5; ++position) {
        bool f[5] = {false, false, false, false, false};
        f[position] = true;
        const BodyDiffOptions made(2e-3, 3e-7, f[0], f[1], f[2], f[3], f[4], 0.25);
        // Set before the call, which has no argument for this field, so that a reset to false
        // would show.
        GetBodyDiffOptions().mergeSplitFaces = true;
        EXPECT_TRUE(BodyDiffSetOptions(2e-3, 3e-7, f[0], f[1], f[2], f[3], f[4], 0.25));
        const BodyDiffOptions& set = GetBodyDiffOptions();
        for (Field field : all) {
            EXPECT_EQ(made.*field, field == constructorOrder[position]) << "constructor, position " << position;
            if (field == &BodyDiffOptions::mergeSplitFaces) {
                EXPECT_FALSE(made.*field);
                EXPECT_TRUE(set.*field) << "mergeSplitFaces keeps its value";
            } else {
                EXPECT_EQ(set.*field, field == setOrder[position]) << "set, position " << position;
            }
        }
        EXPECT_EQ(made.linearTolerance, 2e-3);
        EXPECT_EQ(made.angularTolerance, 3e-7);
        EXPECT_EQ(made.minCommonAreaRatio, 0.25);
        EXPECT_EQ(set.linearTolerance, 2e-3);
        EXPECT_EQ(set.angularTolerance, 3e-7);
        EXPECT_EQ(set.minCommonAreaRatio, 0.25);
    }
}

TEST_F(BodyDiffOptionsTest, FeatureComparersCallKeepsMergeAndTakesValuesUnchecked)
{
    for (bool merge : {false, true}) {
        GetBodyDiffOptions().mergeSplitFaces = merge;
        // Set to the opposite of what the call passes, to show that the third flag overwrites it.
        GetBodyDiffOptions().compareEdges = true;
        BodyDiffSetOptions(1e-6, 1e-9, true, false, false, false, false, -1.0);
        const BodyDiffOptions& o = GetBodyDiffOptions();
        EXPECT_EQ(o.mergeSplitFaces, merge);
        EXPECT_EQ(o.linearTolerance, 1e-6);
        EXPECT_FALSE(o.compareEdges);
        EXPECT_TRUE(o.checkOrientation);
    }
    // Never validated: a negative or zero tolerance is kept as given.
    BodyDiffSetOptions(-1.0, 0.0, false, false, false, false, false, 7.0);
    EXPECT_EQ(GetBodyDiffOptions().linearTolerance, -1.0);
    EXPECT_EQ(GetBodyDiffOptions().angularTolerance, 0.0);
    EXPECT_FALSE(GetBodyDiffOptions().checkOrientation);
}

// Recording is installed as a plain function without state, so globals carry what it saw and what
// it is to answer.
int g_lastCode = 0;
int g_lastValue = 0;
int g_answer = 1;

int Recording(int code, int value)
{
    g_lastCode = code;
    g_lastValue = value;
    return g_answer;
}

TEST_F(BodyDiffOptionsTest, ProgressGoesOnWithoutCallbackAndReadsOnlyTheLowByte)
{
    // Relies on the event codes being consecutive, 100 to 112.
    for (int code = BDIFF_NUM_BOX_CLASHING_FACE_PAIRS; code <= BDIFF_BOX_CLASHING_STAGE3_OVER; ++code)
        EXPECT_TRUE(BodyDiffReportProgress(static_cast<BDiffEvent>(code), 5)) << code;

    EXPECT_TRUE(BodyDiffSetProgressCallback(Recording));
    struct Case {
        int answer;
        bool goOn;
    };
    // Only the low byte of the answer counts. 256 is 0x100, low byte 0, so work stops; 257 is
    // 0x101, low byte 1, so it goes on. -256 ends in 0x00 and stops, while -1 ends in 0xff and
    // goes on.
    const Case cases[] = {{1, true}, {0, false}, {256, false}, {257, true}, {512, false},
                          {-256, false}, {-1, true}, {0x7fffff00, false}, {255, true}};
    for (const Case& c : cases) {
        g_answer = c.answer;
        // Cleared so that a value left by the case before cannot pass for this call's.
        g_lastCode = g_lastValue = 0;
        EXPECT_EQ(BodyDiffReportProgress(BDIFF_BOX_CLASHING_STAGE2_CALLBACK, 41), c.goOn) << c.answer;
        EXPECT_EQ(g_lastCode, 108);
        EXPECT_EQ(g_lastValue, 41);
    }
    // A null callback empties the slot again.
    EXPECT_TRUE(BodyDiffSetProgressCallback(nullptr));
    // An answer of 0 would stop the work if Recording were still installed, and g_lastCode would
    // become 112.
    g_answer = 0;
    g_lastCode = 0;
    EXPECT_TRUE(BodyDiffReportProgress(BDIFF_BOX_CLASHING_STAGE3_OVER, 0));
    EXPECT_EQ(g_lastCode, 0);
    EXPECT_EQ(MILReportProgress(BDIFF_BOX_CLASHING_STAGE3_OVER, 0), 1);
}

struct Entry {
    int code;
    const char* name;
    const char* text;
};

// Event names leave out the BDIFF_ prefix of their enumerators, while error names keep BDF_ERROR_.
// The texts of 108 and 112 are one space, so they must not be trimmed.
const Entry kTables[] = {
    {100, "NUM_BOX_CLASHING_FACE_PAIRS", ""},
    {101, "NUM_FACE_PAIR_PROCESSED_FOR_GEOMETRY_COMPARISON", ""},
    {102, "NUM_GEOMETRY_MATCHING_FACE_PAIRS", ""},
    {103, "NUM_FACE_PAIR_PROCESSED_FOR_INTERACTION_TYPE", ""},
    {104, "NUM_BOX_CLASHING_STAGE1_CALLBACKS", ""},
    {105, "BOX_CLASHING_STAGE1_CALLBACK", ""},
    {106, "BOX_CLASHING_STAGE1_OVER", ""},
    {107, "NUM_BOX_CLASHING_STAGE2_CALLBACKS", ""},
    {108, "BOX_CLASHING_STAGE2_CALLBACK", " "},
    {109, "BOX_CLASHING_STAGE2_OVER", ""},
    {110, "NUM_BOX_CLASHING_STAGE3_CALLBACKS", ""},
    {111, "BOX_CLASHING_STAGE3_CALLBACK", ""},
    {112, "BOX_CLASHING_STAGE3_OVER", " "},
    {200, "BDF_ERROR_exception", "BDF_ERROR_exception"},
    {201, "BDF_ERROR_general_error", "BDF_ERROR_general_error"},
};

TEST(BodyDiffCodesTest, TablesAreExactAndTheRegistryAgrees)
{
    ASSERT_EQ(BodyDiffEventModule().Index(), 0);
    ASSERT_EQ(BodyDiffErrorModule().Index(), 1);
    EXPECT_STREQ(BodyDiffEventModule().Name(), "BDiff");
    EXPECT_STREQ(BodyDiffErrorModule().Name(), "BDF");
    EXPECT_EQ(BodyDiffEventModule().Count(), 13);
    EXPECT_EQ(BodyDiffErrorModule().Count(), 2);
    for (const Entry& e : kTables) {
        const MILErrorEntry registry = MILErrorText(e.code);
        // Checked first because building a std::string from a null pointer is undefined; an
        // unknown code gives a null name, as the codes further down show.
        ASSERT_NE(registry.name, nullptr) << e.code;
        EXPECT_EQ(std::string(registry.name), e.name);
        EXPECT_EQ(std::string(registry.text), e.text) << e.code;
        EXPECT_EQ(MILErrorModuleOf(e.code), e.code < 200 ? &BodyDiffEventModule() : &BodyDiffErrorModule());
    }
    EXPECT_EQ(BodyDiffEventModule().Code(0), BDIFF_NUM_BOX_CLASHING_FACE_PAIRS);
    EXPECT_EQ(BodyDiffEventModule().Code(12), BDIFF_BOX_CLASHING_STAGE3_OVER);
    EXPECT_EQ(BodyDiffErrorModule().Code(1), BDF_ERROR_general_error);
    for (int code : {99, 113, 199, 202, -100})
        EXPECT_EQ(MILErrorText(code).name, nullptr) << code;

    const Outcome general(BDF_ERROR_general_error);
    EXPECT_STREQ(general.ErrorText(), "BDF_ERROR_general_error");
    EXPECT_STREQ(general.ModuleName(), "BDF");
}

TEST(BodyDiffVersionTest, CopiesAsStrncpyAndNeverPastTheLength)
{
    struct Case {
        int length;
        const char* expected;  // the first 8 bytes of the buffer afterwards
        int outcome;
    };
    // The string has five characters. Length 5 copies them without a terminator, 6 adds it, and 8
    // fills the rest with zeros, so a caller needs at least 6 for a terminated string. Zero and
    // negative lengths fail and write nothing.
    const Case cases[] = {
        {1, "2#######", 0},
        {3, "2.0#####", 0},
        {5, "2.0.2###", 0},
        {6, "2.0.2\0##", 0},
        {8, "2.0.2\0\0\0", 0},
        {0, "########", BDF_ERROR_general_error},
        {-1, "########", BDF_ERROR_general_error},
        {-1000, "########", BDF_ERROR_general_error},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        const Outcome o = BdfGetVersion(buffer, c.length);
        EXPECT_EQ(o.code, c.outcome) << c.length;
        // The length is given explicitly because several expected values contain zero bytes, at
        // which a plain conversion would stop.
        EXPECT_EQ(std::string(buffer, 8), std::string(c.expected, 8)) << c.length;
        EXPECT_EQ(std::string(buffer + 8, 8), std::string(8, '#')) << c.length;
    }
    EXPECT_EQ(BdfGetVersion(nullptr, 6).code, BDF_ERROR_general_error);
}

}  // namespace
