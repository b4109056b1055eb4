// The sketch and table pattern readers on two revisions of a plate: what they read (seeds, the
// driving sketch, the reference and its kind, the table), the scores and records of their
// parameter and geometry comparisons, and the geometry-only choice written back.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvSketchPattern.h"
#include "featuremodel/modCvTablePattern.h"
#include "featuremodel/tests/PatternBodyReaderFixture.h"
#include "platform/host/app/HostObjects.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace sketch_pattern_test {

class SketchTableReaders : public PatternBodyReaderTest {
protected:
    std::unique_ptr<modFeature> Sketch(host::HostDocument* doc)
    {
        return Make<modSketchPattern, modCvSketchPattern>(doc, "Grid");
    }
    std::unique_ptr<modFeature> Table(host::HostDocument* doc)
    {
        return Make<modTablePattern, modCvTablePattern>(doc, "Table");
    }
    static modCvSketchPattern* S(const std::unique_ptr<modFeature>& f) { return static_cast<modCvSketchPattern*>(f->reader); }
    static modCvTablePattern* T(const std::unique_ptr<modFeature>& f) { return static_cast<modCvTablePattern*>(f->reader); }
    // The plate's edges and vertices as references: the top's front edge and its front left corner.
    void ReferTo(host::HostDocument* doc, const char* feature, long kind)
    {
        const long plate = Record(doc, "Plate")->id;
        const std::uint64_t top = platform::FeatureFaceTag(plate, platform::kTagEndCap);
        const std::uint64_t front = platform::FeatureFaceTag(plate, platform::kTagSegment + 1);
        const std::uint64_t left = platform::FeatureFaceTag(plate, platform::kTagSegment + 4);
        Record(doc, feature)->references = {kind == 0 ? platform::EntityReference{1, {top, front}, 0}
                                                      : platform::EntityReference{3, {top, front, left}, 0}};
        // The host answers references on the body the rebuild made before the feature (also
        // when the feature then fails: an edge's middle puts revision 1's pegs off the plate).
        doc->Regenerate();
    }
};

TEST_F(SketchTableReaders, TheHostBuildsBothRevisions)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Plate", "Peg", "Pin", "Grid", "Table", "Mirrored", "Doubled", "Grown"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
    // Revision 1: three pegs of the sketch, one mirrored, three pockets; the body doubled and
    // scaled by 2.
    EXPECT_NEAR(PartVolume(m_rev1), 2 * 8 * MarkedVolume(4, 3), 1e-12);
    // Revision 2: four pegs of the sketch, the mirrored one inside the plate; four pockets.
    EXPECT_NEAR(PartVolume(m_rev2), 2 * 27 * MarkedVolume(4, 4), 1e-12);
}

TEST_F(SketchTableReaders, ReadSeedsSketchReferenceAndTable)
{
    struct Case {
        host::HostDocument* doc;
        long sketchPoints, referenceOff, tableInstances;
    };
    const Case cases[] = {{m_rev1, 3, 0, 3}, {m_rev2, 4, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc == m_rev1 ? "revision 1" : "revision 2");
        auto sketch = Sketch(c.doc);
        auto table = Table(c.doc);
        for (int pass = 0; pass < 2; ++pass) {
            // A second read gives the same values, not the seed list twice.
            if (pass == 1) {
                ASSERT_TRUE(sketch->ReadDefinition());
                ASSERT_TRUE(table->ReadDefinition());
            }
            for (modPatternSeeds* seeds : {&S(sketch)->seeds, &T(table)->seeds}) {
                EXPECT_EQ(seeds->kind.value, modSeedFeatures);
                EXPECT_EQ(seeds->count.value, 1);
                EXPECT_EQ(seeds->features.value.GetSize(), 1);
                EXPECT_EQ(seeds->bodyCount.value, 0);
            }
            EXPECT_EQ(S(sketch)->sketchNumber.value, c.sketchPoints);
            EXPECT_EQ(S(sketch)->referenceOff.value, c.referenceOff);
            // The sketch's first point is the reference.
            EXPECT_EQ(S(sketch)->referenceKind.value, 1);
            EXPECT_EQ(T(table)->instanceCount.value, c.tableInstances);
            // The table places by its reference point, never by the centroid here.
            EXPECT_FALSE(T(table)->referenceOn.value);
            EXPECT_EQ(T(table)->referenceOff.value, 1);
            EXPECT_EQ(T(table)->referenceKind.value, 0);
        }
    }
    // Without a definition nothing is read, nothing written, and the geometry scores 0.
    modSketchPattern bareSketch(nullptr, nullptr);
    bareSketch.reader = new modCvSketchPattern(&bareSketch);
    modTablePattern bareTable(nullptr, nullptr);
    bareTable.reader = new modCvTablePattern(&bareTable);
    for (modFeature* bare : {static_cast<modFeature*>(&bareSketch), static_cast<modFeature*>(&bareTable)}) {
        EXPECT_FALSE(bare->ReadDefinition());
        EXPECT_FALSE(bare->WriteDefinition());
    }
    auto sketch = Sketch(m_rev1);
    auto table = Table(m_rev1);
    EXPECT_DOUBLE_EQ(sketch->CompareReferences(&bareSketch, nullptr), 0.0);
    EXPECT_DOUBLE_EQ(table->CompareReferences(&bareTable, nullptr), 0.0);
    // The other feature without a reader.
    modSketchPattern none(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(sketch->CompareParams(&none, nullptr), 0.0);
}

TEST_F(SketchTableReaders, ParameterScoresAndRecords)
{
    struct Case {
        std::unique_ptr<modFeature> a, b;
        double score;
        std::vector<std::string> records;
    };
    Case cases[] = {
        // Another sketch with four points, placed by its first point instead of the centroid.
        {Sketch(m_rev1), Sketch(m_rev2), 5.0 / 7.0, {"m221||0|3|4", "m139||0|m132|m133"}},
        {Sketch(m_rev2), Sketch(m_rev2), 1.0, {}},
        // Tables of 2 and 3 points: 3 and 4 instances.
        {Table(m_rev1), Table(m_rev2), 7.0 / 8.0, {"m196||0|3|4"}},
    };
    for (Case& c : cases) {
        RecordList list;
        EXPECT_DOUBLE_EQ(c.a->CompareParams(c.b.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(c.a->GetParamScore(c.b.get()), c.score);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    }
}

TEST_F(SketchTableReaders, GeometryComparesSketchesReferencesAndPoints)
{
    auto s1 = Sketch(m_rev1);
    auto s2 = Sketch(m_rev2);
    // One equal (empty) face seed step and three comparisons: the sketches differ, the
    // reference is off in one pattern only, the reference points agree (both the seed's place).
    RecordList list;
    EXPECT_DOUBLE_EQ(s1->CompareReferences(s2.get(), list.Get()), 3.0 / 4.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m137|m138|0|-|-"});
    EXPECT_DOUBLE_EQ(s1->CompareReferences(s2.get(), nullptr), 3.0 / 4.0);
    EXPECT_DOUBLE_EQ(S(s1)->referenceX.value, 0.01);
    EXPECT_DOUBLE_EQ(S(s2)->referenceZ.value, 0.01);

    // Tables of 2 and 3 points with the same reference point: positions 0 to 2 are compared
    // and agree; the third table point is not compared. Asked again, the same.
    auto t1 = Table(m_rev1);
    auto t2 = Table(m_rev2);
    for (int pass = 0; pass < 3; ++pass) {
        RecordList same;
        EXPECT_DOUBLE_EQ(t1->CompareReferences(t2.get(), same.Get()), 1.0);
        EXPECT_EQ(same.Size(), 0);
        EXPECT_EQ(T(t1)->coordinates.GetSize(), 9);
        EXPECT_EQ(T(t2)->coordinates.GetSize(), 12);
    }
    // A moved second point: its position records the difference.
    Parameter(m_rev2, "Table", "Points")->text = "0.09 0.03 0.01 0.07 0.04 0.01 0.07 0.03 0.01";
    auto moved = Table(m_rev2);
    RecordList points;
    EXPECT_DOUBLE_EQ(t1->CompareReferences(moved.get(), points.Get()), (1.0 + 2.0 + 2.0 / 3.0) / 4.0);
    EXPECT_EQ(RecordTexts(points), std::vector<std::string>{"m756[2]||10|-|-"});
    auto* pair = dynamic_cast<qmTplCompareInfo<qmposition>*>(points.At(0));
    ASSERT_NE(pair, nullptr);
    EXPECT_DOUBLE_EQ(pair->value1.value.y, 0.05);
    EXPECT_DOUBLE_EQ(pair->value2.value.y, 0.04);
    // Every access the comparisons opened is closed again.
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(SketchTableReaders, ReferenceKindsAndEntities)
{
    // Both sketch patterns placed by their reference, as both tables are.
    Parameter(m_rev1, "Grid", "UseCentroid")->number = 0;
    struct Case {
        const char* feature;
        long kind1, kind2;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // An edge against a vertex: one record of the kinds and no entity comparison. The
        // sketch patterns' reference points (the edge's middle, the corner) differ in x, and
        // their sketches differ.
        {"Grid", 0, 2, (1.0 + 0.0 + 0.0 + 2.0 / 3.0) / 4.0,
         {"m137|m138|0|-|-", "m133||0|m199|m201", "m134||1|0.050000|-"}},
        {"Table", 0, 2, (1.0 + 1.0 + 0.0 + 1.0) / 4.0, {"m133||0|m199|m201"}},
        // The same corner on both sides: kinds and positions agree.
        {"Grid", 2, 2, (1.0 + 0.0 + 1.0 + 1.0) / 4.0, {"m137|m138|0|-|-"}},
        {"Table", 2, 2, 1.0, {}},
        // Two edges: the same edge of the two plates.
        {"Table", 0, 0, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " " + std::to_string(c.kind1) + "/" + std::to_string(c.kind2));
        ReferTo(m_rev1, c.feature, c.kind1);
        ReferTo(m_rev2, c.feature, c.kind2);
        const bool sketch = std::string(c.feature) == "Grid";
        auto a = sketch ? Sketch(m_rev1) : Table(m_rev1);
        auto b = sketch ? Sketch(m_rev2) : Table(m_rev2);
        EXPECT_EQ(sketch ? S(a)->referenceKind.value : T(a)->referenceKind.value, c.kind1);
        EXPECT_EQ(sketch ? S(b)->referenceKind.value : T(b)->referenceKind.value, c.kind2);
        RecordList list;
        EXPECT_DOUBLE_EQ(a->CompareReferences(b.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
    }
    // The reference off in one of them: the reference scores 1 without a record.
    Parameter(m_rev2, "Table", "UseCentroid")->number = 1;
    ReferTo(m_rev1, "Table", 0);
    auto a = Table(m_rev1);
    auto b = Table(m_rev2);
    EXPECT_EQ(T(b)->referenceOff.value, 0);
    RecordList list;
    EXPECT_DOUBLE_EQ(a->CompareReferences(b.get(), list.Get()), 1.0);
    EXPECT_EQ(list.Size(), 0);
}

TEST_F(SketchTableReaders, WrittenChoicesAndReferencesRebuild)
{
    // The geometry-only choice is written and read back; the pegs stay where they were.
    auto s1 = Sketch(m_rev1);
    auto t1 = Table(m_rev1);
    S(s1)->geometryPattern.value = true;
    T(t1)->geometryPattern.value = true;
    EXPECT_TRUE(s1->WriteDefinition());
    EXPECT_TRUE(t1->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Grid", "GeometryPattern")->number, 1.0);
    EXPECT_EQ(Parameter(m_rev1, "Table", "GeometryPattern")->number, 1.0);
    EXPECT_NEAR(PartVolume(m_rev1), 2 * 8 * MarkedVolume(4, 3), 1e-12);
    // Copied back from revision 2, then read again.
    auto s2 = Sketch(m_rev2);
    s1->CopyValues(s2.get());
    EXPECT_FALSE(S(s1)->geometryPattern.value);
    S(s2)->geometryPattern.op = modParamOpExcluded;
    S(s1)->geometryPattern.value = true;
    s1->CopyValues(s2.get());
    EXPECT_TRUE(S(s1)->geometryPattern.value);

    // Placed by the plate's front left corner instead of the centroid: the seed moves by
    // (10, 10) mm to each sketch point, so the first point makes a peg too.
    Parameter(m_rev1, "Grid", "UseCentroid")->number = 0;
    ReferTo(m_rev1, "Grid", 2);
    EXPECT_NEAR(PartVolume(m_rev1), 2 * 8 * MarkedVolume(5, 3), 1e-12);
    auto moved = Sketch(m_rev1);
    RecordList list;
    moved->CompareReferences(Sketch(m_rev1).get(), list.Get());
    EXPECT_DOUBLE_EQ(S(moved)->referenceX.value, 0.0);
    EXPECT_DOUBLE_EQ(S(moved)->referenceZ.value, 0.01);
}

TEST_F(SketchTableReaders, TableCountsTheHostCannotMean)
{
    namespace requestlog = platform::requestlog;
    requestlog::Scope log;
    // A count below 0 is no coordinate: one instance, the seed.
    requestlog::InjectAnswer("ITablePatternFeatureData::GetCoordinateCount", -6, 1);
    EXPECT_EQ(T(Table(m_rev1))->instanceCount.value, 1);
    auto t1 = Table(m_rev1);
    auto t2 = Table(m_rev2);
    // Seven values asked of a table of six: the host fills none, and only the reference point
    // is compared; of a table of nine it fills seven, of which the two whole points are kept.
    requestlog::InjectAnswer("ITablePatternFeatureData::GetCoordinateCount", 7);
    RecordList list;
    EXPECT_DOUBLE_EQ(t1->CompareReferences(t2.get(), list.Get()), 1.0);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(T(t1)->coordinates.GetSize(), 3);
    EXPECT_EQ(T(t2)->coordinates.GetSize(), 9);
    requestlog::ClearInjections();
}

}  // namespace sketch_pattern_test
}  // namespace halvory::test
