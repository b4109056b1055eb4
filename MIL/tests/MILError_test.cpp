/*
 * Checks how failures are reported through an installed callback and how error codes map to named
 * table entries. The callback tests install Capture, which records into the Captured object of the
 * running fixture through a global pointer, and the fixture takes both away again. The registry
 * tests build modules over null-terminated tables and follow how codes, base and positions change
 * as modules come and go. The registry is shared by the whole process, so these tests first
 * require an empty one, and the tables have to outlive the modules that point into them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/MILError.h"

namespace {

struct Captured {
    std::vector<int> levels;
    std::vector<std::string> messages;
    int answer = 1;
};

// The callback receives no user pointer among its arguments, so it finds the current test's record
// here.
Captured* g_captured = nullptr;

int Capture(int level, const void* data)
{
    g_captured->levels.push_back(level);
    // Only level 0 carries text. Other levels may point to something else, such as the int
    // reported at level 2 below, so an empty string is stored to keep both vectors the same
    // length.
    g_captured->messages.push_back(level == 0 ? static_cast<const char*>(data) : std::string());
    return g_captured->answer;
}

// Installs the capturing callback for one test and removes it afterwards.
class ErrorCallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record is set before the callback is installed and cleared after it is removed, so
        // the callback never meets a null pointer.
        g_captured = &captured;
        MILSetErrorCallback(Capture, &captured);
    }
    void TearDown() override
    {
        MILSetErrorCallback(nullptr, nullptr);
        g_captured = nullptr;
    }
    Captured captured;
};

// Description, file and line go into a fixed frame with two blanks before the word Line. Empty
// strings and a negative line number are printed as they are.
TEST_F(ErrorCallbackTest, FailureMessagesAreFormattedByteExact)
{
    struct Case {
        const char* description;
        const char* file;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"Accessing Null Entity", "MIL\\CV\\MDL\\MDLBody", 57,
         "MIL : Accessing Null Entity\n\t[ File <MIL\\CV\\MDL\\MDLBody>  Line <57> ]\n"},
        {"CV API Failure: [ IBody::IGetBodyBox in MDLBody::GetBox() ]", "MIL\\CV\\MDL\\MDLBody", 120,
         "MIL : CV API Failure: [ IBody::IGetBodyBox in MDLBody::GetBox() ]\n\t[ File <MIL\\CV\\MDL\\MDLBody>  Line <120> ]\n"},
        {"CV API Failure: [ IBody::ISetXformin MDLBody::Trandform() ]", "MIL\\Common\\KMIL\\MILLoop", 0,
         "MIL : CV API Failure: [ IBody::ISetXformin MDLBody::Trandform() ]\n\t[ File <MIL\\Common\\KMIL\\MILLoop>  Line <0> ]\n"},
        {"", "", -3, "MIL : \n\t[ File <>  Line <-3> ]\n"},
    };
    for (const Case& c : cases) MILReportFailure(c.description, c.file, c.line);
    // Exactly one message for each report is required before the loop indexes into the messages.
    ASSERT_EQ(captured.messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(captured.levels[i], 0);
        EXPECT_EQ(captured.messages[i], cases[i].expected);
    }
}

TEST_F(ErrorCallbackTest, NullHandleReportsOnceWithThisSourceAndStatusTwo)
{
    // The body wraps no host object, so the call must answer the null status and the value 0, and
    // report once.
    MDLBody body;
    MILResult<int> n = body.GetNumFaces();
    EXPECT_EQ(n.status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(n.value, 0);
    ASSERT_EQ(captured.messages.size(), 1u);
    const std::string& m = captured.messages[0];
    // The path and line number depend on the build, so only the start of the message, the source
    // name with its extension and the final newline are compared.
    EXPECT_EQ(m.rfind("MIL : Accessing Null Entity\n\t[ File <", 0), 0u) << m;
    EXPECT_NE(m.find("MDLBody.cpp>  Line <"), std::string::npos) << m;
    EXPECT_EQ(m.back(), '\n');
}

TEST_F(ErrorCallbackTest, LongMessagesAreCutToTheBuffer)
{
    // The description alone is longer than the buffer, so the closing part with file and line is
    // lost. One byte of the buffer goes to the terminating zero, hence the size minus one.
    const std::string description(5000, 'x');
    MILReportFailure(description.c_str(), "file", 1);
    ASSERT_EQ(captured.messages.size(), 1u);
    EXPECT_EQ(captured.messages[0].size(), static_cast<size_t>(MIL_ERROR_BUFFER_SIZE - 1));
    EXPECT_EQ(captured.messages[0].rfind("MIL : xxx", 0), 0u);
}

TEST_F(ErrorCallbackTest, AnswerAndUserPointerComeFromTheInstalledCallback)
{
    EXPECT_EQ(MILGetErrorCallbackData(), &captured);
    // The low byte of 0x100 is 0 while the whole value is 256, so an answer narrowed to a byte on
    // the way back would show up as 0.
    captured.answer = 0x100;  // only the low byte counts; the whole answer is passed on
    int face = 0;
    EXPECT_EQ(MILReportError(2, &face), 0x100);
    EXPECT_EQ(captured.levels.back(), 2);
}

TEST(MILErrorTest, WithoutCallbacksReportsAnswerOne)
{
    MILSetErrorCallback(nullptr, nullptr);
    MILSetProgressCallback(nullptr);
    EXPECT_EQ(MILReportError(0, "text"), 1);
    EXPECT_EQ(MILGetErrorCallbackData(), nullptr);
    EXPECT_EQ(MILReportProgress(100, 3), 1);
    MILReportFailure("dropped", "file", 1);  // built and dropped
}

int g_progressCalls = 0;
int StopAtFirst(int, int)
{
    ++g_progressCalls;
    return 0;
}

// An installed callback decides the answer, here 0 in the low byte. After it is removed the answer
// is 1 again and the call counter stands still.
TEST(MILErrorTest, ProgressCallbackAnswersAndCanBeReplaced)
{
    g_progressCalls = 0;
    MILSetProgressCallback(StopAtFirst);
    EXPECT_EQ(MILReportProgress(100, 0) & 0xff, 0);
    EXPECT_EQ(g_progressCalls, 1);
    MILSetProgressCallback(nullptr);
    EXPECT_EQ(MILReportProgress(100, 0), 1);
    EXPECT_EQ(g_progressCalls, 1);
}

// Tables of n entries with names "<prefix><i>".
struct Table {
    Table(const char* prefix, int n)
    {
        // All names are stored before any address is taken. A growing vector moves its strings,
        // and short ones keep their characters inside the object, so addresses taken earlier would
        // dangle.
        for (int i = 0; i < n; ++i) names.push_back(std::string(prefix) + std::to_string(i));
        for (const auto& name : names) entries.push_back({name.c_str(), name.c_str()});
        // The pair of nulls ends the table; a module gets no length and has to find its count from
        // it.
        entries.push_back({nullptr, nullptr});
    }
    std::vector<std::string> names;
    std::vector<MILErrorEntry> entries;
};

// With no module registered, every code tried except 0 has neither name nor module. Code 0 is the
// fixed entry SUCCESS, which has no text and belongs to no module.
TEST(MILErrorRegistryTest, EmptyRegistryNumbersNothing)
{
    ASSERT_EQ(MILErrorBase(), 0);
    EXPECT_EQ(MILRegisterErrorModule(nullptr), -1);
    EXPECT_EQ(MILErrorBase(), 0);
    for (int code : {1, 5, 99, 100, -1}) {
        MILErrorEntry e = MILErrorText(code);
        EXPECT_EQ(e.name, nullptr) << code;
        EXPECT_EQ(e.text, nullptr) << code;
        EXPECT_EQ(MILErrorModuleOf(code), nullptr) << code;
    }
    EXPECT_STREQ(MILErrorText(0).name, "SUCCESS");
    EXPECT_EQ(MILErrorText(0).text, nullptr);
    EXPECT_EQ(MILErrorModuleOf(0), nullptr);
}

TEST(MILErrorRegistryTest, BaseGrowsWithTheTablesAndCodesFollowIt)
{
    ASSERT_EQ(MILErrorBase(), 0);
    Table five("A", 5), twelve("B", 12);
    {
        MILErrorModule a("A", five.entries.data());
        EXPECT_EQ(a.Index(), 0);
        EXPECT_EQ(a.Count(), 5);
        // The base is a power of ten with room for the longest table, and a code is base * (index
        // + 1) + entry. Five entries give base 10 and code 13 for entry 3; once the table of
        // twelve arrives the base is 100 and the same entry has code 103.
        EXPECT_EQ(MILErrorBase(), 10);
        EXPECT_EQ(a.Code(3), 13);
        MILErrorModule b("B", twelve.entries.data());
        EXPECT_EQ(b.Index(), 1);
        EXPECT_EQ(MILErrorBase(), 100);
        EXPECT_EQ(a.Code(3), 103);
        EXPECT_EQ(b.Code(0), 200);

        struct Case {
            int code;
            const char* name;
            const MILErrorModule* module;
        };
        // A block belongs to its module beyond the end of the table: 105 to 199 lead to the first
        // module but name nothing. 99 lies below the first block and 300 belongs to a third
        // position that is not taken.
        const Case cases[] = {
            {103, "A3", &a}, {100, "A0", &a}, {104, "A4", &a}, {105, nullptr, &a}, {199, nullptr, &a},
            {200, "B0", &b}, {211, "B11", &b}, {212, nullptr, &b}, {99, nullptr, nullptr}, {300, nullptr, nullptr},
        };
        for (const Case& c : cases) {
            MILErrorEntry e = MILErrorText(c.code);
            if (c.name) {
                EXPECT_STREQ(e.name, c.name) << c.code;
            } else {
                EXPECT_EQ(e.name, nullptr) << c.code;
            }
            EXPECT_EQ(MILErrorModuleOf(c.code), c.module) << c.code;
        }
        EXPECT_EQ(a.Entry(-1).name, nullptr);
        EXPECT_EQ(a.Entry(5).name, nullptr);
        EXPECT_STREQ(a.Entry(4).text, "A4");
    }
    // With its modules gone the registry names nothing and starts over.
    EXPECT_EQ(MILErrorBase(), 0);
    EXPECT_EQ(MILErrorModuleOf(103), nullptr);
}

TEST(MILErrorRegistryTest, ComparisonTablesGetTheirCodes)
{
    ASSERT_EQ(MILErrorBase(), 0);
    Table events("E", 13);
    const MILErrorEntry errors[] = {{"BDF_ERROR_exception", "BDF_ERROR_exception"},
                                    {"BDF_ERROR_general_error", "BDF_ERROR_general_error"},
                                    {nullptr, nullptr}};
    // Thirteen entries push the base to 100, so the first module covers 100 to 112 and the second
    // starts at 200.
    MILErrorModule bdiff("BDiff", events.entries.data());
    MILErrorModule bdf("BDF", errors);
    EXPECT_EQ(bdiff.Code(0), 100);
    EXPECT_EQ(bdiff.Code(12), 112);
    EXPECT_EQ(bdf.Code(0), 200);
    EXPECT_EQ(bdf.Code(1), 201);
    EXPECT_STREQ(MILErrorText(201).text, "BDF_ERROR_general_error");
    EXPECT_STREQ(MILErrorModuleOf(201)->Name(), "BDF");
    EXPECT_EQ(MILErrorText(113).name, nullptr);
}

// A module given its first code keeps its codes after another module took the first place;
// lookups of its codes find it, and its position names nothing of its own.
TEST(MILErrorRegistryTest, ModuleWithItsFirstCodeKeepsItWhateverCameBefore)
{
    ASSERT_EQ(MILErrorBase(), 0);
    Table five("A", 5), thirteen("E", 13);
    const MILErrorEntry errors[] = {{"F0", "f0"}, {"F1", "f1"}, {nullptr, nullptr}};
    {
        MILErrorModule a("A", five.entries.data());
        MILErrorModule events("E", thirteen.entries.data(), 300);
        MILErrorModule fixed("F", errors, 400);
        EXPECT_EQ(a.Index(), 0);
        EXPECT_EQ(events.Index(), 1);
        EXPECT_EQ(events.FirstCode(), 300);
        EXPECT_EQ(a.FirstCode(), -1);
        // The table of thirteen counts towards the base even though its module brings its own
        // first code; the other two tables alone would need only 10.
        EXPECT_EQ(MILErrorBase(), 100);
        EXPECT_EQ(events.Code(0), 300);
        EXPECT_EQ(events.Code(12), 312);
        EXPECT_EQ(fixed.Code(1), 401);
        EXPECT_EQ(a.Code(4), 104);
        struct Case {
            int code;
            const char* name;
            const MILErrorModule* module;
        };
        // A module with its own first code owns just the codes of its table, so 313 leads to no
        // module, unlike 105 in the test of numbered blocks above.
        const Case cases[] = {
            {104, "A4", &a},          {300, "E0", &events},     {312, "E12", &events},
            {313, nullptr, nullptr},  {401, "F1", &fixed},      {402, nullptr, nullptr},
            {200, nullptr, nullptr},  // the second position belongs to a module numbering itself
        };
        for (const Case& c : cases) {
            const MILErrorEntry e = MILErrorText(c.code);
            if (c.name) {
                EXPECT_STREQ(e.name, c.name) << c.code;
            } else {
                EXPECT_EQ(e.name, nullptr) << c.code;
            }
            EXPECT_EQ(MILErrorModuleOf(c.code), c.module) << c.code;
        }
    }
    EXPECT_EQ(MILErrorBase(), 0);
    EXPECT_EQ(MILErrorModuleOf(300), nullptr);
}

TEST(MILErrorRegistryTest, ManyModulesKeepTheirPositionsAndDestroyedOnesLeaveEmptySlots)
{
    ASSERT_EQ(MILErrorBase(), 0);
    Table one("M", 1);
    std::vector<std::unique_ptr<MILErrorModule>> modules;
    for (int i = 0; i < 25; ++i) modules.push_back(std::make_unique<MILErrorModule>("M", one.entries.data()));
    EXPECT_EQ(MILErrorBase(), 10);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(modules[i]->Index(), i);
        EXPECT_EQ(MILErrorModuleOf(modules[i]->Code(0)), modules[i].get());
    }
    // The code is taken while the module still exists: 10 * (7 + 1) = 80. Later modules must keep
    // their positions when this slot falls empty, so the next one still answers to 90.
    const int code = modules[7]->Code(0);
    modules[7].reset();
    EXPECT_EQ(MILErrorText(code).name, nullptr);
    EXPECT_EQ(MILErrorModuleOf(code), nullptr);
    EXPECT_STREQ(MILErrorText(modules[8]->Code(0)).name, "M0");
    modules.clear();
    EXPECT_EQ(MILErrorBase(), 0);
}

}  // namespace
