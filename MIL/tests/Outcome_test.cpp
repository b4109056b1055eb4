/*
 * Checks how an Outcome pairs an integer code with an optional detail object that it owns, and how
 * the code turns into printed text and registry names. The ownership tests work through a detail
 * class that counts its live instances in one shared counter. They zero the counter, run in an
 * inner block, and read it again after the block, when the destructors have run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MIL/Outcome.h"

namespace {

int g_liveDetails = 0;

class CountedDetail : public OutcomeDetail {
public:
    explicit CountedDetail(int v) : value(v) { ++g_liveDetails; }
    // Clone goes through this constructor, so it must count as well. Otherwise each destroyed
    // clone would push the counter below zero.
    CountedDetail(const CountedDetail& o) : OutcomeDetail(o), value(o.value) { ++g_liveDetails; }
    ~CountedDetail() override { --g_liveDetails; }
    OutcomeDetail* Clone() const override { return new CountedDetail(*this); }
    int value;
};

// Gives -1 both for a missing detail and for one of another type, so the tests store positive
// values.
int ValueOf(const Outcome& o)
{
    auto* d = dynamic_cast<const CountedDetail*>(o.Detail());
    return d ? d->value : -1;
}

std::string Printed(const Outcome& o)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    o.Print(f);
    // The buffer and its size are valid only after a flush or close, so the stream is closed
    // before they are read. The buffer then belongs to the caller, who must free it.
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST(OutcomeTest, PrintForms)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "Outcome: ok\n"},
        {201, "Outcome: error number 201\n"},
        {100, "Outcome: error number 100\n"},
        {-7, "Outcome: error number -7\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Printed(Outcome(c.code)), c.text) << c.code;
}

TEST(OutcomeTest, CopiesOwnIndependentDetails)
{
    g_liveDetails = 0;
    {
        Outcome first(201, new CountedDetail(5));
        Outcome copy(first);
        EXPECT_EQ(copy.code, 201);
        EXPECT_NE(copy.Detail(), first.Detail());
        EXPECT_EQ(ValueOf(copy), 5);
        EXPECT_EQ(g_liveDetails, 2);
        // Dropping the detail keeps the code, and the original's own clone is unaffected.
        copy.reset();
        EXPECT_EQ(copy.code, 201);
        EXPECT_EQ(copy.Detail(), nullptr);
        EXPECT_EQ(ValueOf(first), 5);
        EXPECT_EQ(g_liveDetails, 1);
        Outcome plain(3);
        Outcome plainCopy(plain);
        EXPECT_EQ(plainCopy.Detail(), nullptr);
    }
    EXPECT_EQ(g_liveDetails, 0);
}

TEST(OutcomeTest, AssignmentMakesTheTargetEqualToTheSource)
{
    g_liveDetails = 0;
    {
        Outcome target(200, new CountedDetail(1));
        Outcome withDetail(201, new CountedDetail(2));
        // The target's old detail is destroyed and the source's is cloned, which leaves one for
        // each object, 2 in all.
        target = withDetail;
        EXPECT_EQ(target.code, 201);
        EXPECT_EQ(ValueOf(target), 2);
        EXPECT_NE(target.Detail(), withDetail.Detail());
        EXPECT_EQ(g_liveDetails, 2);

        // A detail left from the earlier outcome would describe a code the target no longer has.
        Outcome withoutDetail(0);
        target = withoutDetail;
        EXPECT_EQ(target.code, 0);
        EXPECT_EQ(target.Detail(), nullptr);
        EXPECT_EQ(g_liveDetails, 1);

        const OutcomeDetail* kept = withDetail.Detail();
        Outcome& self = withDetail;
        // Self-assignment must keep the very same detail object, not a fresh clone of it.
        withDetail = self;
        EXPECT_EQ(withDetail.Detail(), kept);
    }
    EXPECT_EQ(g_liveDetails, 0);
}

TEST(OutcomeTest, SetDetailTakesOwnershipAndIgnoresNull)
{
    g_liveDetails = 0;
    {
        Outcome o(201);
        o.SetDetail(nullptr);
        EXPECT_EQ(o.Detail(), nullptr);
        o.SetDetail(new CountedDetail(1));
        o.SetDetail(new CountedDetail(2));
        EXPECT_EQ(g_liveDetails, 1);
        EXPECT_EQ(ValueOf(o), 2);
        // Null leaves the present detail in place, so this call cannot be used to clear it.
        o.SetDetail(nullptr);
        EXPECT_EQ(ValueOf(o), 2);
    }
    EXPECT_EQ(g_liveDetails, 0);
}

TEST(OutcomeTest, NamesComeFromTheRegistry)
{
    // The null pair ends the table. Code(1) selects the second entry, while Code(5) lies past both
    // entries and has no text.
    const MILErrorEntry errors[] = {{"BDF_ERROR_exception", "BDF_ERROR_exception"},
                                    {"BDF_ERROR_general_error", "BDF_ERROR_general_error"},
                                    {nullptr, nullptr}};
    MILErrorModule bdf("BDF", errors);
    Outcome failure(bdf.Code(1));
    EXPECT_STREQ(failure.ErrorText(), "BDF_ERROR_general_error");
    EXPECT_STREQ(failure.ErrorEntry().name, "BDF_ERROR_general_error");
    EXPECT_STREQ(failure.ModuleName(), "BDF");
    Outcome ok;
    EXPECT_STREQ(ok.ErrorEntry().name, "SUCCESS");
    EXPECT_EQ(ok.ErrorText(), nullptr);
    EXPECT_EQ(ok.ModuleName(), nullptr);
    Outcome unknown(bdf.Code(5));
    EXPECT_EQ(unknown.ErrorText(), nullptr);
}

}  // namespace
