/*
 * Checks intervals whose kind tells which ends count: 1 has both bounds, 2 only a lower one, 3
 * only an upper one and 4 none. An empty interval is of kind 1 with its low end above its high
 * end. The tests follow the kind through construction, arithmetic, hull and intersection, and then
 * through the containment and overlap queries, which allow a slack of 1e-6. An end that the kind
 * leaves open still holds a stored number, which must not be taken for a bound.
 */
#include "MIL/mil_interval.h"

#include <gtest/gtest.h>

namespace {

// Compares the stored numbers of open ends too, so the fillers 1 for low and 0 for high are pinned
// as well.
void ExpectInterval(const mil_interval& i, double low, double high, int kind)
{
    EXPECT_EQ(i.kind, kind);
    EXPECT_DOUBLE_EQ(i.low, low);
    EXPECT_DOUBLE_EQ(i.high, high);
}

// Bounded below and open above, that is, all values from low upwards.
mil_interval Below(double low) { return mil_interval(2, &low, nullptr); }
// Bounded above and open below, the mirror image of the helper before it.
mil_interval Above(double high) { return mil_interval(3, nullptr, &high); }
mil_interval Unbounded() { return mil_interval(4, nullptr, nullptr); }

TEST(MilInterval, Construction)
{
    const double a = 5, b = 2;
    struct Case {
        const char* name;
        mil_interval got;
        double low, high;
        int kind;
    } const cases[] = {
        {"default is empty", mil_interval(), 1, 0, 1},
        {"two values sorted", mil_interval(5.0, 2.0), 2, 5, 1},
        {"kind 0, both bounds", mil_interval(0, &a, &b), 2, 5, 1},
        {"kind 0, low only", mil_interval(0, &a, nullptr), 5, 0, 2},
        {"kind 0, high only", mil_interval(0, nullptr, &b), 1, 2, 3},
        {"kind 0, no bound", mil_interval(0, nullptr, nullptr), 1, 0, 4},
        {"kind 1, bounds sorted", mil_interval(1, &a, &b), 2, 5, 1},
        {"kind 1, one bound for both", mil_interval(1, nullptr, &b), 2, 2, 1},
        {"kind 2, one bound for both", mil_interval(2, &a, nullptr), 5, 5, 2},
        {"kind 3, two bounds kept", mil_interval(3, &a, &b), 5, 2, 3},
        {"kind 4, no bound", mil_interval(4, nullptr, nullptr), 1, 0, 4},
        {"unknown kind follows the bounds", mil_interval(9, &a, nullptr), 5, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectInterval(c.got, c.low, c.high, c.kind);
    }
}

TEST(MilInterval, LengthMidAndAt)
{
    EXPECT_EQ(mil_interval(0, 3).length(), 3.0);
    // Negative lengths are markers, -1 for empty and -2 for an open end, so a caller must check
    // the sign before using a length.
    EXPECT_EQ(mil_interval().length(), -1.0);
    EXPECT_EQ(Below(1).length(), -2.0);
    EXPECT_EQ(Above(1).length(), -2.0);
    EXPECT_EQ(Unbounded().length(), -2.0);
    EXPECT_EQ(mil_interval(2, 6).mid(), 4.0);
    // The parameter runs from 0 at the low end to 1 at the high end: 2 + 0.25 * 4 = 3.
    EXPECT_EQ(mil_interval(2, 6).at(0.25), 3.0);
    EXPECT_TRUE(mil_interval().is_empty());
    EXPECT_FALSE(mil_interval(1, 1).is_empty());
}

TEST(MilInterval, Arithmetic)
{
    const double one = 1, two = 2;
    const mil_interval kind2(2, &one, &two);  // bounded below by 1; 2 carried along
    // A negative factor swaps the two stored ends and turns kind 2 into kind 3. The real bound 1
    // thus becomes the upper bound -1, and the unused 2 moves to the low end.
    ExpectInterval(kind2 * -1.0, -2, -1, 3);
    ExpectInterval(Above(4) / -2.0, -2, -2, 2);
    ExpectInterval(mil_interval(1, 3) * 2.0, 2, 6, 1);
    ExpectInterval(mil_interval(1, 3) / -2.0, -1.5, -0.5, 1);
    // Division by zero gives the unbounded interval, with its fillers 1 and 0, unless the interval
    // is empty.
    ExpectInterval(mil_interval(1, 3) / 0.0, 1, 0, 4);
    ExpectInterval(Below(1) / 0.0, 1, 0, 4);
    // 0 times any set of numbers is {0}, open ends included.
    ExpectInterval(Below(1) * 0.0, 0, 0, 1);
    ExpectInterval(Unbounded() * 0.0, 0, 0, 1);
    EXPECT_TRUE((mil_interval() * 3.0).is_empty());
    EXPECT_TRUE((mil_interval() / 0.0).is_empty());

    ExpectInterval(mil_interval(1, 2) + mil_interval(10, 20), 11, 22, 1);
    // Subtraction pairs opposite ends: 1 - 20 = -19 and 2 - 10 = -8.
    ExpectInterval(mil_interval(1, 2) - mil_interval(10, 20), -19, -8, 1);
    EXPECT_TRUE((mil_interval(1, 2) + mil_interval()).is_empty());
    EXPECT_TRUE((mil_interval() - mil_interval(1, 2)).is_empty());
    // Kinds of sums: a bound survives only where both operands have it.
    EXPECT_EQ((Below(1) + mil_interval(0, 1)).kind, 2);
    EXPECT_DOUBLE_EQ((Below(1) + mil_interval(0, 1)).low, 1);
    EXPECT_EQ((Below(1) + Above(1)).kind, 4);
    EXPECT_EQ((Above(1) + Above(2)).kind, 3);
    EXPECT_DOUBLE_EQ((Above(1) + Above(2)).high, 3);
    // Differences: below needs a below and b above; above needs a above and b below.
    EXPECT_EQ((Below(1) - Above(5)).kind, 2);
    EXPECT_DOUBLE_EQ((Below(1) - Above(5)).low, -4);
    EXPECT_EQ((Above(1) - Below(5)).kind, 3);
    EXPECT_DOUBLE_EQ((Above(1) - Below(5)).high, -4);
    EXPECT_EQ((Below(1) - Below(5)).kind, 4);

    mil_interval i(0, 1);
    i.inflate(0.5);
    ExpectInterval(i, -0.5, 1.5, 1);
}

TEST(MilInterval, Hull)
{
    // An empty operand adds nothing to the hull; its stored 1 and 0 are not bounds.
    ExpectInterval(hull(mil_interval(), mil_interval(1, 2)), 1, 2, 1);
    ExpectInterval(hull(mil_interval(1, 2), mil_interval()), 1, 2, 1);
    ExpectInterval(hull(mil_interval(1, 2), mil_interval(5, 7)), 1, 7, 1);
    // The lower bound drops from 3 to 1 and the open upper end stays open.
    const mil_interval h = hull(Below(3), mil_interval(1, 2));
    EXPECT_EQ(h.kind, 2);
    EXPECT_DOUBLE_EQ(h.low, 1);
    // The hull also covers the gap between 0 and 3, so nothing bounded remains.
    EXPECT_EQ(hull(Below(3), Above(0)).kind, 4);
}

TEST(MilInterval, IntersectMeetsWithinTheIntervalTolerance)
{
    // The gap of 5e-7 lies within the tolerance, so the result is a single point halfway between
    // the facing ends, (1 + 1.0000005) / 2. Wider gaps give the default empty interval.
    ExpectInterval(intersect(mil_interval(0, 1), mil_interval(1 + 5e-7, 2)), 1.00000025, 1.00000025, 1);
    EXPECT_TRUE(intersect(mil_interval(0, 1), mil_interval(1.1, 2)).is_empty());
    ExpectInterval(intersect(mil_interval(0, 1), mil_interval(1.1, 2)), 1, 0, 1);
    ExpectInterval(intersect(mil_interval(0, 5), mil_interval(2, 9)), 2, 5, 1);
    // Each operand supplies the bound the other lacks, so the result is closed at both ends.
    ExpectInterval(intersect(Below(2), Above(4)), 2, 4, 1);
    ExpectInterval(intersect(Unbounded(), mil_interval(3, 4)), 3, 4, 1);
    // Of two lower bounds the larger one holds.
    const mil_interval below = intersect(Below(2), Below(3));
    EXPECT_EQ(below.kind, 2);
    EXPECT_DOUBLE_EQ(below.low, 3);
    EXPECT_TRUE(intersect(mil_interval(), mil_interval(0, 1)).is_empty());
    EXPECT_TRUE(intersect(mil_interval(0, 1), mil_interval()).is_empty());
    mil_interval i(0, 5);
    i &= mil_interval(1, 2);
    ExpectInterval(i, 1, 2, 1);
}

TEST(MilInterval, ContainsValueWithTolerance)
{
    const mil_interval unit(0, 1);
    struct Case {
        const mil_interval* interval;
        double x;
        bool in;
    } const cases[] = {
        {&unit, 0.5, true},
        {&unit, 1.0 + 1e-6, true},      // at the slack
        {&unit, 1.0 + 1.1e-6, false},
        {&unit, -1e-6, true},
        {&unit, -1.1e-6, false},
        {nullptr, 1e300, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contains(c.interval, c.x), c.in) << c.x;
    const mil_interval empty;
    EXPECT_FALSE(contains(&empty, 0.5));
    const mil_interval below = Below(3);
    // The stored high end is 3 as well, so this passes only if the test goes by the kind.
    EXPECT_TRUE(contains(&below, 1e300));
    EXPECT_FALSE(contains(&below, 2.9));
    const mil_interval above = Above(3);
    EXPECT_TRUE(contains(&above, -1e300));
}

TEST(MilInterval, ContainsInterval)
{
    // The third interval passes both ends of the unit interval by exactly the slack, the fourth
    // passes the low end by ten times as much.
    const mil_interval unit(0, 1), inner(0.2, 0.8), sticking(-1e-6, 1 + 1e-6), out(-1e-5, 0.5);
    const mil_interval empty, below = Below(0), above = Above(1), all = Unbounded();
    struct Case {
        const char* name;
        const mil_interval* container;
        const mil_interval* other;
        bool in;
    } const cases[] = {
        {"inner", &unit, &inner, true},
        {"sticking out by the slack", &unit, &sticking, true},
        {"sticking out beyond the slack", &unit, &out, false},
        {"null container", nullptr, &out, true},
        {"null other", &unit, nullptr, false},
        {"empty other", &unit, &empty, true},
        {"empty container", &empty, &inner, false},
        {"open other in a closed container", &unit, &below, false},
        {"closed in half-open", &below, &unit, true},
        {"above in unbounded", &all, &above, true},
        {"unbounded in above", &above, &all, false},
    };
    // A container must be open wherever the other interval is open, so unbounded does not fit in a
    // half-open one. An empty interval fits in the unit interval, but an empty container does not
    // hold a non-empty one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contains(c.container, c.other), c.in);
    }
}

TEST(MilInterval, Overlaps)
{
    struct Case {
        const char* name;
        mil_interval a, b;
        bool overlap;
    } const cases[] = {
        {"touching", mil_interval(0, 1), mil_interval(1, 2), true},
        {"gap below the slack", mil_interval(0, 1), mil_interval(1.0000005, 2), true},
        {"gap beyond the slack", mil_interval(0, 1), mil_interval(1.00001, 2), false},
        {"gap beyond the slack, swapped", mil_interval(1.00001, 2), mil_interval(0, 1), false},
        {"nested", mil_interval(0, 10), mil_interval(2, 3), true},
        {"empty", mil_interval(), mil_interval(0, 1), false},
        {"both open below", Above(0), Above(-5), true},
        {"open below reaching in", Above(0.5), mil_interval(0, 1), true},
        {"open below ending short", Above(-1), mil_interval(0, 1), false},
        {"open above starting inside", mil_interval(0, 1), Below(0.5), true},
        {"open above starting beyond", mil_interval(0, 1), Below(1.1), false},
        {"earlier open above", Below(-3), mil_interval(0, 1), true},
        {"unbounded", Unbounded(), mil_interval(7, 8), true},
    };
    // Only the listed order is run, which is why the table has a swapped row for the gap and puts
    // open intervals on either side.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overlaps(c.a, c.b), c.overlap);
    }
}

}  // namespace
