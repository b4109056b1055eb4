// Typed values: the comparison of every type under every operator code, at and around the
// tolerance, and the texts values show in a difference record.
#include <cmath>

#include "featuremodel/modParam.h"
#include "featuremodel/tests/FeatureModelFixture.h"

namespace halvory::test {
namespace modparam_test {

// Expected results for the operator codes -1, 0, 1 ... 8 in that order.
struct OpRow {
    // Names the row in the failure message, together with the operator code, since the rows share
    // one EXPECT in a loop.
    const char* what;
    double x, y;
    // Indexed by operator code plus one, so entry 0 belongs to code -1 and entry 9 to code 8. In
    // the tables 1 means the comparison holds, 0 that it doesn't, -1 is the answer for code 0, and
    // -2 the answer for a code the type doesn't support.
    int expected[10];
};

TEST(modParam, DoublesCompareWithAnOpenToleranceUnderEveryOperator)
{
    // The rows sit half a tolerance inside or outside the limit. Doubles near 1.0 are about 2e-16
    // apart, so rounding can't move a row across it.
    const double t = 1e-9;
    //                                         op: -1  0  1  2  3  4  5  6  7  8
    const OpRow rows[] = {
        {"equal", 1.0, 1.0, {-2, -1, 0, 0, 1, 0, 1, 1, -2, -2}},
        {"just inside above", 1.0 + 0.5 * t, 1.0, {-2, -1, 0, 0, 1, 0, 1, 1, -2, -2}},
        {"just inside below", 1.0 - 0.5 * t, 1.0, {-2, -1, 0, 0, 1, 0, 1, 1, -2, -2}},
        {"just outside above", 1.0 + 1.5 * t, 1.0, {-2, -1, 0, 1, 0, 1, 0, 1, -2, -2}},
        {"just outside below", 1.0 - 1.5 * t, 1.0, {-2, -1, 1, 0, 0, 1, 1, 0, -2, -2}},
        {"far below", -2.0, 3.0, {-2, -1, 1, 0, 0, 1, 1, 0, -2, -2}},
    };
    // The code under test goes into the first operand only. For "just inside above" and code 2
    // (greater), expected[3] is 0: a difference of 0.5e-9 counts as equal, so greater fails
    // although x is the larger number.
    for (const OpRow& row : rows)
        for (int op = -1; op <= 8; ++op)
            EXPECT_EQ(modParam<double>::Compare(modParam<double>(row.x, op), modParam<double>(row.y)), row.expected[op + 1])
                << row.what << " op " << op;
    // The interval is open: a value exactly the tolerance away is not equal.
    EXPECT_EQ(modParam<double>::Compare(modParam<double>(t), modParam<double>(0.0)), 0);
    // Rounded to a double, 1.0 + 1e-9 lies about 1.00000008e-9 above 1.0, so this pair falls just
    // outside the limit. The exact boundary is tested by t against 0.0.
    EXPECT_EQ(modParam<double>::Compare(modParam<double>(1.0 + 1e-9), modParam<double>(1.0)), 0);
    EXPECT_EQ(modParam<double>::Compare(modParam<double>(1.0 + 0.5e-9), modParam<double>(1.0)), 1);
    EXPECT_EQ(modParam<double>::Compare(modParam<double>(1.0 - 0.5e-9, modParamOpLessEqual), modParam<double>(1.0)), 1);
}

TEST(modParam, IntegersBoolsAndTextsCompareUnderTheirOperators)
{
    //                                   op: -1  0  1  2  3  4  5  6  7  8
    const int intLess[10] = /* 2 vs 3 */ {-2, -1, 1, 0, 0, 1, 1, 0, -2, -2};
    const int intSame[10] = /* 3 vs 3 */ {-2, -1, 0, 0, 1, 0, 1, 1, -2, -2};
    // Bools and texts know only equal (3) and not equal (4); the ordering codes 1, 2, 5 and 6
    // answer -2 like an unknown code, not 0.
    const int boolDiff[10] = /* t vs f */ {-2, -1, -2, -2, 0, 1, -2, -2, -2, -2};
    const int textSame[10] = /* = */ {-2, -1, -2, -2, 1, 0, -2, -2, -2, -2};
    // Texts that differ only in case are different, so equal gives 0 and not equal gives 1.
    const int textCase[10] = /* Hole vs hole */ {-2, -1, -2, -2, 0, 1, -2, -2, -2, -2};
    for (int op = -1; op <= 8; ++op) {
        const int i = op + 1;
        EXPECT_EQ(modParam<int>::Compare(modParam<int>(2, op), modParam<int>(3)), intLess[i]) << op;
        EXPECT_EQ(modParam<long>::Compare(modParam<long>(2, op), modParam<long>(3)), intLess[i]) << op;
        EXPECT_EQ(modParam<short>::Compare(modParam<short>(2, op), modParam<short>(3)), intLess[i]) << op;
        EXPECT_EQ(modParam<long>::Compare(modParam<long>(3, op), modParam<long>(3)), intSame[i]) << op;
        EXPECT_EQ(modParam<bool>::Compare(modParam<bool>(true, op), modParam<bool>(false)), boolDiff[i]) << op;
        EXPECT_EQ(modParam<CString>::Compare(modParam<CString>("Hole", op), modParam<CString>("Hole")), textSame[i]) << op;
        EXPECT_EQ(modParam<CString>::Compare(modParam<CString>("Hole", op), modParam<CString>("hole")), textCase[i]) << op;
    }
    // Signed values: -1 is less than 1 (no unsigned wrap).
    EXPECT_EQ(modParam<long>::Compare(modParam<long>(-1, modParamOpLess), modParam<long>(1)), 1);
    // Only the first operand's operator decides.
    EXPECT_EQ(modParam<int>::Compare(modParam<int>(3), modParam<int>(3, modParamOpExcluded)), 1);
}

TEST(modParam, PositionsCompareEachCoordinateAndIgnoreTheOperator)
{
    const qmposition p{1, 2, 3};
    // Another type without an operator has no true or false answer; a position still compares and
    // gives 1. The 42 in the next check is no operator code at all and changes nothing either.
    EXPECT_EQ(modParam<qmposition>::Compare(modParam<qmposition>(p, modParamOpNone), modParam<qmposition>(p)), 1);
    EXPECT_EQ(modParam<qmposition>::Compare(modParam<qmposition>(p, 42), modParam<qmposition>(qmposition{1, 2, 3 + 0.5e-9})), 1);
    // One coordinate outside the tolerance is enough to make the positions differ, here y by 2e-9
    // and then x.
    EXPECT_EQ(modParam<qmposition>::Compare(modParam<qmposition>(p), modParam<qmposition>(qmposition{1, 2 + 2e-9, 3})), 0);
    EXPECT_EQ(modParam<qmposition>::Compare(modParam<qmposition>(p), modParam<qmposition>(qmposition{1 - 2e-9, 2, 3})), 0);
}

TEST(modParam, CopiesKeepTheOperatorAndOwnTheirArrayBuffer)
{
    QMFpArray<long> items;
    items.Add(7);
    items.Add(8);
    modParam<QMFpArray<long>> a(items, modParamOpExcluded);
    modParam<QMFpArray<long>> b(a);
    EXPECT_EQ(b.op, modParamOpExcluded);
    ASSERT_EQ(b.value.GetSize(), 2);
    // Different element addresses show that the copy has its own buffer, so changing or destroying
    // one array leaves the other intact.
    EXPECT_NE(b.value.ElementAt(0), a.value.ElementAt(0));
    EXPECT_EQ(b.value[1], 8);
    EXPECT_EQ(b.value.GetCapacity(), a.value.GetCapacity());
    // The operator defaults to equal, which the checks that construct a modParam from a value
    // alone depend on.
    EXPECT_EQ(modParam<CString>("x").op, modParamOpEqual);
    EXPECT_EQ(modParam<double>().op, modParamOpEqual);
    EXPECT_EQ(modParam<double>().value, 0.0);
}

TEST(modParam, ValueTextsAreByteExact)
{
    // Must stand before the bool checks: their texts come from the message map and are empty
    // without one.
    MessageMapScope messages;
    EXPECT_EQ(ParamValueText(0.0), "-");
    // Within the tolerance of zero a double shows as a dash, whatever its sign.
    EXPECT_EQ(ParamValueText(5e-10), "-");
    EXPECT_EQ(ParamValueText(-5e-10), "-");
    // Exactly the tolerance no longer counts as zero, so the number is printed, and six decimals
    // leave only zeros of it.
    EXPECT_EQ(ParamValueText(1e-9), "0.000000");
    EXPECT_EQ(ParamValueText(-2.5), "-2.500000");
    EXPECT_EQ(ParamValueText(0.0125), "0.012500");
    EXPECT_EQ(ParamValueText(true), "m1");
    EXPECT_EQ(ParamValueText(false), "m2");
    EXPECT_EQ(ParamValueText(-7), "-7");
    EXPECT_EQ(ParamValueText(2147483647L), "2147483647");
    EXPECT_EQ(ParamValueText(short(-32768)), "-32768");
    EXPECT_EQ(ParamValueText(CString("Cut-Extrude1")), "Cut-Extrude1");
    // The dash here comes from the type, not the value: none of the coordinates is zero.
    EXPECT_EQ(ParamValueText(qmposition{1, 2, 3}), "-");
    EXPECT_EQ(ParamValueText(static_cast<IEdge*>(nullptr)), "-");
    EXPECT_EQ(ParamValueText(static_cast<ISketch*>(nullptr)), "-");
}

TEST(modParam, WithoutAMessageMapFlagTextsAreEmpty)
{
    // The empty texts below need a missing map, so this stops the test at once if a map is still
    // installed from elsewhere.
    ASSERT_EQ(g_pSRVMsgMap, nullptr);
    EXPECT_EQ(ParamValueText(true), "");
    EXPECT_EQ(GetMessageText(199), "");
    MessageMapScope messages;
    EXPECT_EQ(GetMessageText(199), "m199");
    // The placeholder comes back unfilled; GetMessageText returns the raw format.
    EXPECT_EQ(GetMessageText(203), "m203 %d");
    // An id the map doesn't hold gives an empty text even while a map is installed.
    EXPECT_EQ(GetMessageText(5000), "");
}

}  // namespace modparam_test
}  // namespace halvory::test
