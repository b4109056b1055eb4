// Parameter comparison: counters, records and their texts, with and without a difference list.
#include <functional>

#include "featuremodel/CompareParam.h"
#include "featuremodel/tests/FeatureModelFixture.h"
#include "platform/host/IFeature.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
namespace compareparam_test {

using com::ComPtr;

// Runs one comparison with a list and without one: the counters must move alike, and without
// a list no text may be looked up.
template <class Call>
void WithAndWithoutList(Call call, double expectTotal, double expectEqual, RecordList& records)
{
    // The map installed here counts lookups. It starts fresh for each comparison and is put back
    // when the helper returns, so texts needed afterwards call for another scope.
    MessageMapScope messages;
    double total = 0, equal = 0;
    call(records.Get(), &total, &equal);
    EXPECT_EQ(total, expectTotal);
    EXPECT_EQ(equal, expectEqual);
    // The count is taken after the call with a list, which may look up texts for its record; only
    // the call with a null list must leave it where it stands.
    const long lookups = messages.Map().GetLookupCount();
    double total2 = 0, equal2 = 0;
    call(nullptr, &total2, &equal2);
    EXPECT_EQ(total2, total);
    EXPECT_EQ(equal2, equal);
    EXPECT_EQ(messages.Map().GetLookupCount(), lookups) << "a text was looked up without a list";
}

TEST(CompareParam, TypedFormsCountRecordAndNameTheirRecords)
{
    // The result of call is ignored in this test; a case is judged by how far the two counters
    // move and by its record in Describe's form: name, qualifier, kind, first value, second value.
    struct Case {
        const char* what;
        std::function<int(qmCompareInfoList*, double*, double*)> call;
        double total, equal;
        const char* record;  // "" for none
    };
    // The kind is passed by address and turns up as the third field of a record; a null pointer or
    // leaving the argument out gives 0.
    int lengthKind = 1;
    // Qualifier 0 leaves its field empty. Doubles 2e-9 apart count as different although both
    // print as 10.000000, while 0.5e-9 apart counts as equal. A value of 5e-10 shows as a dash.
    // Under an operator the type does not compare, neither counter moves, whereas a difference
    // raises the total alone.
    const Case cases[] = {
        {"double off by 2e-9, kind 1",
         [&](auto l, auto t, auto e) { return CompareParam(10, modParam<double>(10.0), modParam<double>(10.0 + 2e-9), l, t, e, 11, &lengthKind); },
         1, 0, "m10|m11|1|10.000000|10.000000"},
        {"double within tolerance",
         [&](auto l, auto t, auto e) { return CompareParam(10, modParam<double>(10.0), modParam<double>(10.0 + 0.5e-9), l, t, e, 11, &lengthKind); },
         1, 1, ""},
        {"double with operator 0",
         [&](auto l, auto t, auto e) { return CompareParam(10, modParam<double>(10.0, modParamOpNone), modParam<double>(3.0), l, t, e, 11, &lengthKind); },
         0, 0, ""},
        {"double with operator 7",
         [&](auto l, auto t, auto e) { return CompareParam(10, modParam<double>(10.0, modParamOpExcluded), modParam<double>(3.0), l, t, e); },
         0, 0, ""},
        {"double with a negative operator",
         [&](auto l, auto t, auto e) { return CompareParam(10, modParam<double>(10.0, -3), modParam<double>(3.0), l, t, e); },
         0, 0, ""},
        {"double zero against a small value",
         [&](auto l, auto t, auto e) { return CompareParam(10, modParam<double>(5e-10), modParam<double>(-2.5), l, t, e, 0, nullptr); },
         1, 0, "m10||0|-|-2.500000"},
        {"long without a qualifier",
         [&](auto l, auto t, auto e) { return CompareParam(12, modParam<long>(4), modParam<long>(5), l, t, e, 0, &lengthKind); },
         1, 0, "m12||1|4|5"},
        {"long greater holds",
         [&](auto l, auto t, auto e) { return CompareParam(12, modParam<long>(6, modParamOpGreater), modParam<long>(5), l, t, e); },
         1, 1, ""},
        {"int always kind 0",
         [&](auto l, auto t, auto e) { return CompareParam(13, modParam<int>(1), modParam<int>(2), l, t, e); },
         1, 0, "m13||0|1|2"},
        {"short with qualifier, kind 0",
         [&](auto l, auto t, auto e) { return CompareParam(14, modParam<short>(1), modParam<short>(-2), l, t, e, 15); },
         1, 0, "m14|m15|0|1|-2"},
        {"bool texts are messages 1 and 2",
         [&](auto l, auto t, auto e) { return CompareParam(16, modParam<bool>(true), modParam<bool>(false), l, t, e, 17); },
         1, 0, "m16|m17|0|m1|m2"},
        {"bool with operator 1 is not compared",
         [&](auto l, auto t, auto e) { return CompareParam(16, modParam<bool>(true, modParamOpLess), modParam<bool>(false), l, t, e); },
         0, 0, ""},
        {"text is case-sensitive",
         [&](auto l, auto t, auto e) { return CompareParam(18, modParam<CString>("Hole"), modParam<CString>("hole"), l, t, e, 19); },
         1, 0, "m18|m19|0|Hole|hole"},
        {"position ignores the qualifier",
         [&](auto l, auto t, auto e) {
             // The local kind is gone once the lambda returns, so the 9 described later must have
             // been copied into the record. Operator 0 on the first position does not stop the
             // comparison, as it does for a double, and qualifier 21 leaves no text.
             int kind = 9;
             return CompareParam(20, modParam<qmposition>(qmposition{0, 0, 0}, modParamOpNone),
                                 modParam<qmposition>(qmposition{0, 0, 1}), l, t, e, 21, &kind);
         },
         1, 0, "m20||9|-|-"},
        {"values by name as texts",
         [&](auto l, auto t, auto e) { return CompareParamValues("Depth", modParam<double>(1.0), modParam<double>(2.0), l, t, e, "Dir 1"); },
         1, 0, "Depth|Dir 1|0|1.000000|2.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case deletes its records at the end of the round and lets the size
        // check see this case alone.
        RecordList records;
        WithAndWithoutList(c.call, c.total, c.equal, records);
        if (*c.record) {
            ASSERT_EQ(records.Size(), 1);
            // The helper's map is uninstalled by now, so a new one is put in place before Describe
            // asks the record for its value texts, such as m1 and m2 for true and false.
            MessageMapScope messages;
            EXPECT_EQ(Describe(records.At(0)), c.record);
        } else {
            EXPECT_EQ(records.Size(), 0);
        }
    }
}

TEST(CompareParam, MappedValuesShowTheirNamesFromTheValueTable)
{
    ValueTables tables;
    MessageMapScope messages;
    struct Case {
        const char* what;
        std::function<int(qmCompareInfoList*, double*, double*)> call;
        int result;
        double total, equal;
        const char* record;
    };
    // The result is 1 for equal, 0 for different and -1 for not compared. A value goes through the
    // table to a message id and then to its text: fillet type 1 gives id 419 and shows as m419.
    // Values 40 and -3 have no entry, so both texts are empty, yet the pair still counts as a
    // difference; a null table does the same.
    const Case cases[] = {
        {"fillet types differ",
         [&](auto l, auto t, auto e) { return CompareMappedParam(30, modParam<long>(1), modParam<long>(3), l, t, e, &tables.filletType, 31); },
         0, 1, 0, "m30|m31|0|m419|m1108"},
        {"qualifier -1 gives none",
         [&](auto l, auto t, auto e) { return CompareMappedParam(30, modParam<long>(0), modParam<long>(2), l, t, e, &tables.filletType, -1); },
         0, 1, 0, "m30||0|m418|m420"},
        {"values missing from the table",
         [&](auto l, auto t, auto e) { return CompareMappedParam(30, modParam<long>(40), modParam<long>(-3), l, t, e, &tables.filletType); },
         0, 1, 0, "m30||0||"},
        {"no table",
         [&](auto l, auto t, auto e) { return CompareMappedParam(30, modParam<int>(0), modParam<int>(1), l, t, e, nullptr); },
         0, 1, 0, "m30||0||"},
        {"operator 4 is not compared",
         [&](auto l, auto t, auto e) { return CompareMappedParam(30, modParam<long>(0, modParamOpNotEqual), modParam<long>(1), l, t, e, &tables.filletType); },
         -1, 0, 0, ""},
        {"on/off flags",
         [&](auto l, auto t, auto e) { return CompareMappedParam(32, modParam<bool>(true), modParam<bool>(false), l, t, e, &tables.onOff, 33); },
         0, 1, 0, "m32|m33|0|m740|m741"},
        {"short equal",
         [&](auto l, auto t, auto e) { return CompareMappedParam(34, modParam<short>(10), modParam<short>(10), l, t, e, &tables.holeType); },
         1, 1, 1, ""},
        {"by text",
         [&](auto l, auto t, auto e) { return CompareMappedParamByText("Type", modParam<int>(10), modParam<int>(9), l, t, e, &tables.holeType); },
         0, 1, 0, "Type||0|m411|m378"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordList records;
        double total = 0, equal = 0;
        EXPECT_EQ(c.call(records.Get(), &total, &equal), c.result);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(equal, c.equal);
        double total2 = 0, equal2 = 0;
        // One map serves all cases, so what matters is that the count stays put across the
        // null-list call, not how high it is.
        const long lookups = messages.Map().GetLookupCount();
        EXPECT_EQ(c.call(nullptr, &total2, &equal2), c.result);
        EXPECT_EQ(total2, total);
        EXPECT_EQ(equal2, equal);
        EXPECT_EQ(messages.Map().GetLookupCount(), lookups);
        if (*c.record) {
            ASSERT_EQ(records.Size(), 1);
            EXPECT_EQ(Describe(records.At(0)), c.record);
        } else {
            EXPECT_EQ(records.Size(), 0);
        }
    }
}

// A name list of system strings the test frees.
struct Names {
    explicit Names(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            list.Add(SysAllocStringFrom(n));
    }
    // Frees whatever the list holds at the end, so the comparison must neither free nor remove the
    // names it was given.
    ~Names()
    {
        for (BSTR b : list)
            SysFreeString(b);
    }
    qmNameList list;
};

TEST(CompareParam, NameListsLeaveTheNamesOneSideHasMore)
{
    MessageMapScope messages;
    struct Case {
        std::initializer_list<const char*> first, second;
        double equal;
        const char* values;  // "" when equal
    };
    // Names pair one to one, ignoring case, and a name takes the first free partner in list order,
    // not the exact spelling: x pairs with X and leaves x and Y. Leftovers are sorted without
    // regard to case, as Alpha, beta, Zeta shows, and a side with none shows a dash.
    const Case cases[] = {
        {{"Cut-Extrude1", "Fillet2"}, {"fillet2", "Boss1"}, 0, "Cut-Extrude1|Boss1"},
        {{"A", "a"}, {"A"}, 0, "a|-"},
        {{"a", "A"}, {"A"}, 0, "A|-"},
        {{}, {}, 1, ""},
        {{"B", "a", "C"}, {"c", "A", "b"}, 1, ""},
        {{"Zeta", "beta", "Alpha"}, {}, 0, "Alpha, beta, Zeta|-"},
        {{"x"}, {"X", "x", "Y"}, 0, "-|x, Y"},
    };
    for (const Case& c : cases) {
        Names a(c.first), b(c.second);
        RecordList records;
        double total = 0, equal = 0;
        EXPECT_EQ(CompareParam(50, modParam<qmNameList>(a.list), modParam<qmNameList>(b.list), records.Get(), &total, &equal),
                  int(c.equal));
        // A pair of lists counts once whatever its length, two empty lists included.
        EXPECT_EQ(total, 1);
        EXPECT_EQ(equal, c.equal);
        // The caller's lists are untouched.
        EXPECT_EQ(a.list.GetSize(), int(c.first.size()));
        if (c.equal == 1) {
            EXPECT_EQ(records.Size(), 0);
            continue;
        }
        ASSERT_EQ(records.Size(), 1);
        EXPECT_EQ(Describe(records.At(0)), std::string("m50||0|") + c.values);
        // The record does not carry name lists: its values are the joined leftovers as two
        // strings, each under the equal operator.
        auto* typed = dynamic_cast<qmTplCompareInfo<CString>*>(records.At(0));
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->value1.op, modParamOpEqual);
        EXPECT_EQ(typed->value2.op, modParamOpEqual);
    }
    // Operator other than 3: not compared.
    Names a({"A"}), b({"B"});
    double total = 0, equal = 0;
    EXPECT_EQ(CompareParam(50, modParam<qmNameList>(a.list, modParamOpNone), modParam<qmNameList>(b.list), nullptr, &total, &equal), -1);
    EXPECT_EQ(total, 0);
}

}  // namespace compareparam_test
}  // namespace halvory::test
