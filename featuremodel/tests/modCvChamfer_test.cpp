// The chamfer reader on two revisions of a part: what it reads by chamfer type, the scores and
// records of its parameter comparison, its own score that treats related types alike, the
// chamfered entities, and values copied from one revision and written into the other.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvChamfer.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace chamfer_test {

class ChamferReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteChamferPart);
    }
    std::unique_ptr<modFeature> Chamfer(host::HostDocument* doc, const char* name)
    {
        return Make<modChamfer, modCvChamfer>(doc, name);
    }
    static modCvChamfer* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvChamfer*>(f->reader); }
};

TEST_F(ChamferReader, ReadsTheValuesOfItsType)
{
    auto slant = Chamfer(m_rev1, "Slant");
    auto even1 = Chamfer(m_rev1, "Even");
    auto even2 = Chamfer(m_rev2, "Even");
    auto corner = Chamfer(m_rev2, "Corner");
    auto single = Chamfer(m_rev1, "Single");
    modCvChamfer* s = R(slant);
    ASSERT_NE(s->definition, nullptr);
    EXPECT_EQ(s->chamferType.value, 1);
    EXPECT_DOUBLE_EQ(s->angle.value, M_PI / 4);
    EXPECT_DOUBLE_EQ(s->distance[0].value, 0.001);
    EXPECT_FALSE(s->flagA.value);
    EXPECT_TRUE(s->flagB.value);
    // Equal distances: distance 2 holds distance 1.
    EXPECT_TRUE(R(even1)->equalDistances.value);
    EXPECT_DOUBLE_EQ(R(even1)->distance[1].value, 0.001);
    EXPECT_FALSE(R(even2)->equalDistances.value);
    EXPECT_DOUBLE_EQ(R(even2)->distance[1].value, 0.002);
    EXPECT_DOUBLE_EQ(R(corner)->vertexDistance[0].value, 0.002);
    EXPECT_DOUBLE_EQ(R(corner)->vertexDistance[1].value, 0.003);
    EXPECT_DOUBLE_EQ(R(corner)->vertexDistance[2].value, 0.005);
    // One distance: the angle and the other distances are 0.
    EXPECT_EQ(R(single)->chamferType.value, 18);
    EXPECT_DOUBLE_EQ(R(single)->distance[0].value, 0.0015);
    EXPECT_DOUBLE_EQ(R(single)->distance[1].value, 0.0);
    EXPECT_DOUBLE_EQ(R(single)->angle.value, 0.0);
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Slant", "Even", "Corner", "Single"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
}

TEST_F(ChamferReader, ParameterScoresAndRecords)
{
    struct Case {
        const char* name1;
        const char* name2;
        double score;
        std::vector<std::string> records;
        double ownScore;
    };
    const Case cases[] = {
        {"Slant", "Slant", 4.0 / 5.0, {"m9||3|0.785398|0.523599"}, 9.0 / 10.0},
        // Equal distances against 1 and 2 mm.
        {"Even", "Even", 4.0 / 6.0, {"m775||0|m1|m2", "m11||1|0.001000|0.002000"}, 8.0 / 10.0},
        {"Corner", "Corner", 6.0 / 7.0, {"m12||1|0.004000|0.005000"}, 9.0 / 10.0},
        // One distance: only the types and flags are compared here; the own score sees the
        // distances (distance 2 against the other's distance 1).
        {"Single", "Single", 1.0, {}, 8.0 / 10.0},
        // Type 18 against type 2: the type only (18 has no text).
        {"Single", "Even", 2.0 / 3.0, {"m8||0||m290"}, 8.0 / 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        auto f1 = Chamfer(m_rev1, c.name1);
        auto f2 = Chamfer(m_rev2, c.name2);
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), c.ownScore);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    }
}

TEST_F(ChamferReader, OwnScoreTreatsOneDistanceAsTwoEqualOnes)
{
    // A type-2 chamfer of equal distances (1 mm) against a type-18 one of 1 mm: the types count
    // as equal and this distance 2 meets the other's distance 1; only the equal-distance flags
    // differ.
    auto even = Chamfer(m_rev1, "Even");
    auto single = Chamfer(m_rev2, "Single");
    R(single)->distance[0].value = 0.001;
    EXPECT_DOUBLE_EQ(even->GetParamScore(single.get()), 9.0 / 10.0);
    RecordList list;
    EXPECT_DOUBLE_EQ(even->CompareParams(single.get(), list.Get()), 2.0 / 3.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m8||0|m290|"});
    // Type 19 against type 3 of equal vertex distances likewise.
    auto corner = Chamfer(m_rev1, "Corner");
    modCvChamfer* c = R(corner);
    c->equalDistances.value = true;
    c->vertexDistance[1].value = c->vertexDistance[2].value = 0.002;
    auto other = Chamfer(m_rev2, "Single");
    modCvChamfer* o = R(other);
    o->chamferType.value = 19;
    o->distance[0].value = 0.0;
    o->vertexDistance[0].value = 0.002;
    o->equalDistances.value = true;
    EXPECT_DOUBLE_EQ(corner->GetParamScore(other.get()), 1.0);
    // Two equal one-distance chamfers score alike on both sides.
    auto single1 = Chamfer(m_rev1, "Single");
    R(single1)->distance[0].value = 0.001;
    EXPECT_DOUBLE_EQ(single1->GetParamScore(single.get()), 1.0);
    EXPECT_DOUBLE_EQ(single->GetParamScore(single1.get()), 1.0);
    // A type operator of 0 leaves the types out.
    c->chamferType.op = modParamOpNone;
    o->vertexDistance[0].value = 0.004;
    EXPECT_DOUBLE_EQ(corner->GetParamScore(other.get()), 6.0 / 9.0);
}

TEST_F(ChamferReader, ChamferedEntitiesItemByItem)
{
    // The second revision's angle chamfer measures its distance on the edge's other face.
    host::FeatureRecord* slant = m_rev2->FindFeatureByName("Slant");
    ASSERT_NE(slant, nullptr);
    for (auto& [name, value] : slant->parameters)
        if (name == "FlippedEdges")
            value.text = "1";
    VARIANT_BOOL ok = 0;
    m_rev2->ForceRebuild3(VARIANT_FALSE, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    auto slant1 = Chamfer(m_rev1, "Slant");
    auto slant2 = Chamfer(m_rev2, "Slant");
    RecordList list;
    // Lists A, B and C: A has one edge whose flag differs; the counts agree, so the recorded
    // face copies count a fourth item (none are recorded here: they agree).
    EXPECT_DOUBLE_EQ(slant1->CompareReferences(slant2.get(), list.Get()), 3.0 / 4.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m780|m1107 1|0|m2|"});
    RecordList same;
    EXPECT_DOUBLE_EQ(slant1->CompareReferences(slant1.get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);

    // Vertex chamfers at the same corner.
    auto corner1 = Chamfer(m_rev1, "Corner");
    auto corner2 = Chamfer(m_rev2, "Corner");
    RecordList vertices;
    EXPECT_DOUBLE_EQ(corner1->CompareReferences(corner2.get(), vertices.Get()), 1.0);
    EXPECT_EQ(vertices.Size(), 0);
    // Types 18 or 19 on either side, or a vertex chamfer against an edge chamfer: not compared.
    auto single2 = Chamfer(m_rev2, "Single");
    EXPECT_DOUBLE_EQ(slant1->CompareReferences(single2.get(), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(corner1->CompareReferences(slant2.get(), nullptr), 1.0);
    // A list whose counts differ: its count record, no match, and no face step (T stays 3).
    auto even1 = Chamfer(m_rev1, "Even");
    host::FeatureRecord* even = m_rev2->FindFeatureByName("Even");
    even->references.push_back(even->references.front());
    even->references.back().faces = {platform::FeatureFaceTag(m_rev2->FindFeatureByName("Block")->id, platform::kTagSegment + 4),
                                     platform::FeatureFaceTag(m_rev2->FindFeatureByName("Block")->id, platform::kTagSegment + 1)};
    m_rev2->ForceRebuild3(VARIANT_FALSE, &ok);
    auto even2 = Chamfer(m_rev2, "Even");
    RecordList counts;
    EXPECT_DOUBLE_EQ(even1->CompareReferences(even2.get(), counts.Get()), 2.0 / 3.0);
    EXPECT_EQ(RecordTexts(counts), std::vector<std::string>{"m48||0|1|2"});
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(ChamferReader, CopiedValuesRebuildToTheOtherRevision)
{
    const double volume2 = PartVolume(m_rev2);
    ASSERT_GT(volume2, 0.0);
    ASSERT_GT(std::abs(PartVolume(m_rev1) - volume2), 1e-12);
    for (const char* name : {"Slant", "Even", "Corner", "Single"}) {
        SCOPED_TRACE(name);
        auto f1 = Chamfer(m_rev1, name);
        auto f2 = Chamfer(m_rev2, name);
        f1->CopyValues(f2.get());
        EXPECT_TRUE(f1->WriteDefinition());
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), nullptr), 1.0);
        EXPECT_TRUE(f1->ReadDefinition());
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), 1.0);
    }
    EXPECT_NEAR(PartVolume(m_rev1), volume2, 1e-12);
}

TEST_F(ChamferReader, ARefusedWriteKeepsTheHostValues)
{
    auto f1 = Chamfer(m_rev1, "Even");
    const double volume = PartVolume(m_rev1);
    // A vertex chamfer on an edge is not made.
    R(f1)->chamferType.value = 3;
    EXPECT_FALSE(f1->WriteDefinition());
    long held = 0;
    R(f1)->definition->GetType(&held);
    EXPECT_EQ(held, 2);
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), volume);
    EXPECT_EQ(R(f1)->chamferType.value, 3);
    // Excluded values are not copied; the other's reader must be a chamfer's.
    auto f2 = Chamfer(m_rev2, "Even");
    R(f2)->distance[1].op = modParamOpExcluded;
    f1->CopyValues(f2.get());
    EXPECT_DOUBLE_EQ(R(f1)->distance[1].value, 0.001);
    EXPECT_EQ(R(f1)->chamferType.value, 2);
    modChamfer bare(FeatureNamed(m_rev2, "Even").Get(), m_rev2->AsModelDoc());
    EXPECT_DOUBLE_EQ(f1->CompareParams(&bare, nullptr), 0.0);
    EXPECT_DOUBLE_EQ(f1->GetParamScore(&bare), 0.0);
    EXPECT_DOUBLE_EQ(f1->CompareReferences(&bare, nullptr), 0.0);
}

}  // namespace chamfer_test
}  // namespace halvory::test
