// The linear pattern reader on two revisions of a plate: what it reads per direction, the
// skipped instances by row and column, the scores and records of its parameter and direction
// comparisons, and values written back that the host rebuilds.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvLinearPattern.h"
#include "featuremodel/tests/PatternReaderFixture.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace linear_pattern_test {

class LinearPatternReader : public PatternReaderTest {
protected:
    std::unique_ptr<modFeature> Pattern(host::HostDocument* doc, const char* name = "Studs")
    {
        return Make<modLinearPattern, modCvLinearPattern>(doc, name);
    }
    static modCvLinearPattern* R(const std::unique_ptr<modFeature>& f)
    {
        return static_cast<modCvLinearPattern*>(f->reader);
    }
    static std::vector<long> Skipped(const modCvLinearPattern* r)
    {
        std::vector<long> out;
        for (long n : r->skipped.items.value)
            out.push_back(n);
        return out;
    }
    static std::string Text(const modParam<CString>& p) { return p.value.GetString(); }
};

TEST_F(LinearPatternReader, ReadsBothDirections)
{
    auto f1 = Pattern(m_rev1);
    auto f2 = Pattern(m_rev2);
    modCvLinearPattern* a = R(f1);
    modCvLinearPattern* b = R(f2);
    ASSERT_NE(a->definition, nullptr);
    EXPECT_EQ(a->seeds.kind.value, 0);
    EXPECT_EQ(a->seeds.count.value, 1);
    EXPECT_EQ(a->seeds.features.value.GetSize(), 1);
    EXPECT_EQ(a->count1.value, 3);
    EXPECT_DOUBLE_EQ(a->spacing1.value, 0.01);
    EXPECT_EQ(Text(a->reference1), "m199");
    EXPECT_TRUE(a->twoDirections.value);
    EXPECT_EQ(a->count2.value, 2);
    EXPECT_DOUBLE_EQ(a->spacing2.value, 0.02);
    EXPECT_EQ(Text(a->reference2), "m200");
    EXPECT_TRUE(Skipped(a).empty());
    EXPECT_EQ(Text(a->skipped.text), "");
    // Along a sketch's line, 4 x 2 at 12 mm, instance 4 (0-based) skipped: row 3, column 1.
    EXPECT_EQ(b->count1.value, 4);
    EXPECT_DOUBLE_EQ(b->spacing1.value, 0.012);
    EXPECT_EQ(Text(b->reference1), "m867");
    EXPECT_EQ(Skipped(b), std::vector<long>{5});
    EXPECT_EQ(Text(b->skipped.text), "(3, 1)");
    // A second read gives the same lists and text.
    ASSERT_TRUE(b->ReadDefinition());
    EXPECT_EQ(b->seeds.features.value.GetSize(), 1);
    EXPECT_EQ(Skipped(b), std::vector<long>{5});
    EXPECT_EQ(Text(b->skipped.text), "(3, 1)");
    // Without a definition both instance counts stay 1.
    modLinearPattern none(nullptr, nullptr);
    none.reader = new modCvLinearPattern(&none);
    auto* n = static_cast<modCvLinearPattern*>(none.reader);
    EXPECT_FALSE(n->ReadDefinition());
    EXPECT_FALSE(n->WriteDefinition());
    EXPECT_EQ(n->count1.value, 1);
    EXPECT_EQ(n->count2.value, 1);
}

TEST_F(LinearPatternReader, SkippedInstancesByRowAndColumn)
{
    struct Case {
        long number, columns;
        const char* text;
    };
    // A count below 1 along direction 2 has no rows: the item is empty, nothing is divided.
    const Case cases[] = {{5, 3, "(2, 2)"}, {5, 2, "(3, 1)"}, {5, 1, "(5, 1)"}, {1, 4, "(1, 1)"},
                          {5, 0, ""},      {5, -1, ""},     {0, 2, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(modSkippedInstances::GridItem(c.number, c.columns).GetString()), c.text)
            << c.number << " / " << c.columns;
    // The host's direction-2 count of 0 or -1: empty items in the text, no text to compare.
    for (long count2 : {0L, -1L}) {
        SCOPED_TRACE(count2);
        Parameter(m_rev2, "Studs", "Count2")->number = double(count2);
        Parameter(m_rev2, "Studs", "SkippedInstances")->text = "4 6";
        auto f2 = Pattern(m_rev2);
        EXPECT_EQ(R(f2)->count2.value, count2);
        EXPECT_EQ(Text(R(f2)->skipped.text), ",");
        auto f1 = Pattern(m_rev1);
        RecordList list;
        f2->CompareParams(f1.get(), list.Get());
        std::vector<std::string> records = RecordTexts(list);
        EXPECT_NE(std::find(records.begin(), records.end(), "m700||0|2|0"), records.end());
        EXPECT_EQ(std::find(records.begin(), records.end(), "m443||0|-|-"), records.end());
    }
}

TEST_F(LinearPatternReader, ParameterScoresAndRecords)
{
    auto f1 = Pattern(m_rev1);
    auto f2 = Pattern(m_rev2);
    RecordList list;
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), 13.0 / 18.0);
    EXPECT_EQ(RecordTexts(list), (std::vector<std::string>{"m110|m109|0|3|4", "m112|m109|0|m199|m867",
                                                           "m113|m109|1|0.010000|0.012000", "m700||0|0|1",
                                                           "m443||0|-|(3, 1)"}));
    const long lookups = m_messages.Map().GetLookupCount();
    EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), 13.0 / 18.0);
    EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    // Direction 2 off on one side: its switch differs, nothing else of it is compared; with
    // direction 2 off the skipped instance is (5, 1).
    R(f2)->twoDirections.value = false;
    RecordList off;
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), off.Get()), 7.0 / 13.0);
    EXPECT_EQ(RecordTexts(off), (std::vector<std::string>{"m110|m109|0|3|4", "m112|m109|0|m199|m867",
                                                          "m113|m109|1|0.010000|0.012000", "m700||0|0|1",
                                                          "m443||0|-|(5, 1)", "m114||0|m1|m2"}));
    // Two one-direction patterns compare the switch and nothing else of direction 2.
    R(f1)->twoDirections.value = false;
    R(f1)->count2.value = 7;
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), nullptr), 8.0 / 13.0);
    modLinearPattern bare(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(f1->CompareParams(&bare, nullptr), 0.0);
}

TEST_F(LinearPatternReader, GeometryComparesDirections)
{
    auto f1 = Pattern(m_rev1);
    auto f2 = Pattern(m_rev2);
    // An edge against a sketch's line: not compared; the second directions are the same axis.
    RecordList list;
    EXPECT_DOUBLE_EQ(f1->CompareReferences(f2.get(), list.Get()), 1.0);
    EXPECT_EQ(list.Size(), 0);
    // The sketch's line against itself, and the edge against itself.
    EXPECT_DOUBLE_EQ(f2->CompareReferences(Pattern(m_rev2).get(), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(f1->CompareReferences(Pattern(m_rev1).get(), nullptr), 1.0);
    // Direction 2 along another axis in revision 2: pass 2 differs.
    Parameter(m_rev2, "Studs", "Direction2")->text = "Axis1";
    auto moved = Pattern(m_rev2);
    RecordList list2;
    EXPECT_DOUBLE_EQ(f1->CompareReferences(moved.get(), list2.Get()), 0.0);
    EXPECT_EQ(RecordTexts(list2), std::vector<std::string>{"m599|m119|0|-|-"});
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
    // Reference planes as direction 1: named entities, compared by their names.
    Parameter(m_rev1, "Studs", "Direction")->text = "Right Plane";
    Parameter(m_rev2, "Studs", "Direction")->text = "Right Plane";
    Parameter(m_rev2, "Studs", "Direction2")->text = "AxisY";
    auto plane1 = Pattern(m_rev1);
    auto plane2 = Pattern(m_rev2);
    EXPECT_EQ(Text(R(plane1)->reference1), "m721");
    RecordList same;
    EXPECT_DOUBLE_EQ(plane1->CompareReferences(plane2.get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    Parameter(m_rev2, "Studs", "Direction")->text = "Front Plane";
    auto front = Pattern(m_rev2);
    RecordList names;
    EXPECT_DOUBLE_EQ(plane1->CompareReferences(front.get(), names.Get()), 0.5);
    EXPECT_EQ(RecordTexts(names), std::vector<std::string>{"m597||0|Right Plane|Front Plane"});
}

TEST_F(LinearPatternReader, WrittenValuesRebuildTheInstances)
{
    auto f1 = Pattern(m_rev1);
    auto f2 = Pattern(m_rev2);
    const double before = PartVolume(m_rev1);
    ASSERT_GT(before, 0.0);
    f1->CopyValues(f2.get());
    EXPECT_EQ(R(f1)->count1.value, 4);
    EXPECT_EQ(Skipped(R(f1)), std::vector<long>{5});
    EXPECT_TRUE(f1->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Studs", "Count")->number, 4);
    EXPECT_DOUBLE_EQ(Parameter(m_rev1, "Studs", "Spacing")->number, 0.012);
    EXPECT_EQ(Parameter(m_rev1, "Studs", "SkippedInstances")->text, "4");
    long code = -1;
    FeatureNamed(m_rev1, "Studs")->GetErrorCode(&code);
    EXPECT_EQ(code, 0);
    // 4 x 2 less the seed and one skipped: one stud more than 3 x 2, in the body and its copy.
    EXPECT_NEAR(PartVolume(m_rev1), before + 2 * StudVolume(), 1e-12);
    // Only the directions' references differ now.
    ASSERT_TRUE(f1->ReadDefinition());
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), nullptr), 17.0 / 18.0);
    // A count the modeller refuses: false, and the held definition answers the host's value.
    R(f1)->count1.value = 5000;
    EXPECT_FALSE(f1->WriteDefinition());
}

}  // namespace linear_pattern_test
}  // namespace halvory::test
