// The circular pattern reader on two revisions of a plate: what it reads (seeds of features,
// faces and bodies, the axis, skipped instances), the scores and records of its parameter and
// geometry comparisons, and values written back that the host rebuilds.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvCircularPattern.h"
#include "featuremodel/tests/PatternReaderFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace circular_pattern_test {

class CircularPatternReader : public PatternReaderTest {
protected:
    std::unique_ptr<modFeature> Pattern(host::HostDocument* doc, const char* name)
    {
        return Make<modCircularPattern, modCvCircularPattern>(doc, name);
    }
    static modCvCircularPattern* R(const std::unique_ptr<modFeature>& f)
    {
        return static_cast<modCvCircularPattern*>(f->reader);
    }
    static std::vector<long> Skipped(const modCvCircularPattern* r)
    {
        std::vector<long> out;
        for (long n : r->skipped.items.value)
            out.push_back(n);
        return out;
    }
    static std::vector<std::string> SeedNames(const modCvCircularPattern* r)
    {
        std::vector<std::string> out;
        for (IFeature* f : r->seeds.features.value) {
            BSTR name = nullptr;
            f->GetName(&name);
            out.push_back(com::ToString(name));
            SysFreeString(name);
        }
        return out;
    }
    static long FaceCount(host::HostDocument* doc, const char* name)
    {
        long n = -1;
        FeatureNamed(doc, name)->GetFaceCount(&n);
        return n;
    }
};

TEST_F(CircularPatternReader, TheHostBuildsEveryPattern)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Plate", "Hub", "Hole", "Holes", "Knob", "Knobs", "Stud", "Studs", "Copies"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
    // Six holes, then eight less the two skipped; the copy of the body lies apart from it.
    EXPECT_EQ(FaceCount(m_rev1, "Holes"), 5 * 2);
    EXPECT_EQ(FaceCount(m_rev2, "Holes"), 5 * 2);
    EXPECT_EQ(m_rev1->Bodies().size(), 2u);
}

TEST_F(CircularPatternReader, ReadsSeedsAxisAndSkippedInstances)
{
    struct Case {
        const char* name;
        long kind, count, features, faces, bodies, axis, instances;
        double angle;
        std::vector<long> skipped;
        const char* text;
    };
    const double turn = 2 * M_PI;
    const Case cases[] = {
        {"Holes", 0, 1, 1, 0, 0, 0, 6, turn / 6, {}, ""},
        {"Holes", 0, 1, 1, 0, 0, 1, 8, turn / 8, {2, 5}, "(2),(5)"},
        // One seed feature and one seed face.
        {"Knobs", 2, 2, 1, 1, 0, 0, 2, turn / 2, {}, ""},
        // The body alone.
        {"Copies", 3, 1, 0, 0, 1, 0, 2, turn / 2, {}, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(i));
        auto f = Pattern(i == 1 ? m_rev2 : m_rev1, c.name);
        modCvCircularPattern* r = R(f);
        ASSERT_NE(r->definition, nullptr);
        EXPECT_EQ(r->seeds.kind.value, c.kind);
        EXPECT_EQ(r->seeds.count.value, c.count);
        EXPECT_EQ(r->seeds.featureCount.value, c.features);
        EXPECT_EQ(r->seeds.faceCount.value, c.faces);
        EXPECT_EQ(r->seeds.bodyCount.value, c.bodies);
        EXPECT_EQ(r->seeds.features.value.GetSize(), c.features);
        EXPECT_EQ(r->axisType.value, c.axis);
        EXPECT_EQ(r->totalInstances.value, c.instances);
        EXPECT_DOUBLE_EQ(r->angle.value, c.angle);
        EXPECT_FALSE(r->equalSpacing.value);
        EXPECT_EQ(Skipped(r), c.skipped);
        EXPECT_EQ(std::string(r->skipped.text.value.GetString()), c.text);
        // A second read gives the same values, not the lists twice.
        ASSERT_TRUE(r->ReadDefinition());
        EXPECT_EQ(r->seeds.features.value.GetSize(), c.features);
        EXPECT_EQ(Skipped(r), c.skipped);
        EXPECT_EQ(std::string(r->skipped.text.value.GetString()), c.text);
    }
    EXPECT_EQ(SeedNames(R(Pattern(m_rev2, "Holes"))), std::vector<std::string>{"Hole"});
    // Without a definition nothing is read and the new values stay.
    modCircularPattern none(nullptr, nullptr);
    none.reader = new modCvCircularPattern(&none);
    EXPECT_FALSE(none.reader->ReadDefinition());
    EXPECT_FALSE(none.reader->WriteDefinition());
    EXPECT_EQ(static_cast<modCvCircularPattern*>(none.reader)->totalInstances.value, 0);
}

TEST_F(CircularPatternReader, ParameterScoresAndRecords)
{
    struct Case {
        const char* name1;
        const char* name2;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"Holes",
         "Holes",
         8.0 / 13.0,
         {"m98||0|m200|m199", "m99||0|6|8", "m700||0|0|2", "m443||0|-|(2), (5)", "m101||3|1.047198|0.785398"}},
        // Two patterns of bodies: the seed features and the geometry-only choice are left out.
        {"Copies", "Copies", 1.0, {}},
        // Seeds of features against seeds of features and faces.
        {"Holes", "Knobs", 6.0 / 13.0, {"m719||0|m716|m718", "m102||0|Hole|Knob", "m99||0|6|2", "m700||0|0|2",
                                        "m443||0|-|(2), (5)", "m101||3|1.047198|3.141593"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        auto f1 = Pattern(m_rev1, c.name1);
        auto f2 = Pattern(m_rev2, c.name2);
        if (std::string(c.name2) == "Knobs") {
            // The skipped instances of revision 2's holes, to show both lists' records.
            R(f2)->skipped.items.value.Add(2);
            R(f2)->skipped.items.value.Add(5);
        }
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), c.score);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    }
    // Skipped instances in another order are the same; a list not compared counts nothing.
    auto a = Pattern(m_rev2, "Holes");
    auto b = Pattern(m_rev2, "Holes");
    R(b)->skipped.items.value.RemoveAll();
    R(b)->skipped.items.value.Add(5);
    R(b)->skipped.items.value.Add(2);
    RecordList same;
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    R(a)->skipped.items.value.Add(3);
    RecordList more;
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), more.Get()), 11.0 / 13.0);
    EXPECT_EQ(RecordTexts(more), (std::vector<std::string>{"m700||0|3|2", "m443||0|(3)|-"}));
    R(a)->skipped.items.op = modParamOpExcluded;
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), nullptr), 1.0);
    // The other feature without a reader.
    modCircularPattern bare(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(a->CompareParams(&bare, nullptr), 0.0);
}

TEST_F(CircularPatternReader, GeometryComparesSeedsAndAxes)
{
    struct Case {
        const char* name1;
        const char* name2;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // A reference axis against an edge: the kinds differ, so the axis step scores 1.
        {"Holes", "Holes", 1.0, {}},
        // The same seed face, the same axis.
        {"Knobs", "Knobs", 1.0, {}},
        // Two reference axes apart.
        {"Holes", "Copies", 0.0, {"m104|m105|0|-|-"}},
        // The bodies of the two revisions differ; their counts and the axes agree.
        {"Copies", "Copies", 2.0 / 3.0, {"m713|m39|0|-|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        auto f1 = Pattern(m_rev1, c.name1);
        auto f2 = Pattern(m_rev2, c.name2);
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareReferences(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        EXPECT_DOUBLE_EQ(f1->CompareReferences(f2.get(), nullptr), c.score);
        // Faces and bodies are held only while a comparison runs; every access opened is closed.
        EXPECT_EQ(R(f1)->seeds.faces.value.GetSize(), 0);
        EXPECT_EQ(R(f2)->seeds.bodies.value.GetSize(), 0);
        EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
        EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
    }
    // Another face of the knob as seed face, then two: the sets differ, then the counts.
    struct FaceCase {
        const char* faces;
        double score;
        std::vector<std::string> records;
    };
    const FaceCase faceCases[] = {
        {"Knob:2", 2.0 / 3.0, {"m709|m39|0|-|-"}},
        {"Knob:1, Knob:2", 0.5, {"m708||0|1|2"}},
    };
    for (const FaceCase& c : faceCases) {
        SCOPED_TRACE(c.faces);
        Parameter(m_rev2, "Knobs", "SeedFaces")->text = c.faces;
        auto f1 = Pattern(m_rev1, "Knobs");
        auto f2 = Pattern(m_rev2, "Knobs");
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareReferences(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
    }
    // Two edges of one shape: the hub's top edge against itself.
    auto e1 = Pattern(m_rev2, "Holes");
    auto e2 = Pattern(m_rev2, "Holes");
    EXPECT_DOUBLE_EQ(e1->CompareReferences(e2.get(), nullptr), 1.0);
    // Without the other's definition: 0.
    modCircularPattern bare(nullptr, nullptr);
    bare.reader = new modCvCircularPattern(&bare);
    EXPECT_DOUBLE_EQ(e1->CompareReferences(&bare, nullptr), 0.0);
}

TEST_F(CircularPatternReader, WrittenCountAndAngleRebuildTheInstances)
{
    auto f1 = Pattern(m_rev1, "Holes");
    auto f2 = Pattern(m_rev2, "Holes");
    const double before = PartVolume(m_rev1);
    ASSERT_GT(before, 0.0);
    // Eight holes at 45 degrees; the skipped instances are not copied.
    f1->CopyValues(f2.get());
    EXPECT_EQ(R(f1)->totalInstances.value, 8);
    EXPECT_TRUE(R(f1)->skipped.items.value.GetSize() == 0);
    EXPECT_TRUE(f1->WriteDefinition());
    EXPECT_EQ(FaceCount(m_rev1, "Holes"), 7 * 2);
    // Two more holes, in the body and in its copy.
    EXPECT_NEAR(PartVolume(m_rev1), before - 2 * 2 * HoleVolume(), 1e-12);
    // The definition held after the write answers the written values.
    ASSERT_TRUE(f1->ReadDefinition());
    EXPECT_EQ(R(f1)->totalInstances.value, 8);
    EXPECT_DOUBLE_EQ(R(f1)->angle.value, M_PI / 4);
    // Skipped instances read as 0-based {1, 4} are stored {2, 5} and written back as {1, 4}.
    EXPECT_EQ(Skipped(R(f2)), (std::vector<long>{2, 5}));
    const double skipping = PartVolume(m_rev2);
    EXPECT_TRUE(f2->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev2, "Holes", "SkippedInstances")->text, "1 4");
    EXPECT_NEAR(PartVolume(m_rev2), skipping, 1e-12);
    R(f2)->skipped.items.value.RemoveAll();
    R(f2)->skipped.items.value.Add(3);
    EXPECT_TRUE(f2->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev2, "Holes", "SkippedInstances")->text, "2");
    EXPECT_EQ(FaceCount(m_rev2, "Holes"), 6 * 2);
    EXPECT_NEAR(PartVolume(m_rev2), skipping - 2 * HoleVolume(), 1e-12);
}

}  // namespace circular_pattern_test
}  // namespace halvory::test
