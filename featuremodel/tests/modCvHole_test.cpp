// The simple hole reader on two revisions of a plate: what it reads, the scores and records of
// its parameters (depth by end condition, draft), its placement by the hole points, and values
// written back and rebuilt.
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvHole.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/ISolidFeatureDefinitions.h"

namespace halvory::test {
namespace simple_hole_test {

class SimpleHoleReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteHolePlate);
    }
    std::unique_ptr<modFeature> Hole(host::HostDocument* doc, const char* name)
    {
        return Make<modHole, modCvHole>(doc, name);
    }
    static modCvHole* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvHole*>(f->reader); }
};

TEST_F(SimpleHoleReader, ReadsDepthDiameterDraftAndEnd)
{
    auto blind1 = Hole(m_rev1, "Blind");
    auto blind2 = Hole(m_rev2, "Blind");
    auto drafted = Hole(m_rev2, "Drafted");
    ASSERT_NE(R(blind1)->definition, nullptr);
    EXPECT_DOUBLE_EQ(R(blind1)->depth.value, 0.008);
    EXPECT_DOUBLE_EQ(R(blind1)->diameter.value, 0.005);
    EXPECT_EQ(R(blind1)->endCondition.value, 0);
    EXPECT_FALSE(R(blind1)->draft.value);
    EXPECT_EQ(R(blind2)->endCondition.value, 5);
    EXPECT_DOUBLE_EQ(R(blind2)->depth.value, 0.005);
    EXPECT_TRUE(R(drafted)->draft.value);
    EXPECT_DOUBLE_EQ(R(drafted)->draftAngle.value, 2.0 * M_PI / 180);
    EXPECT_FALSE(R(drafted)->draftOutward.value);
    // A feature without a host feature has no definition: zero values, and read says so.
    modHole bare(nullptr, m_rev1->AsModelDoc());
    bare.reader = new modCvHole(&bare);
    auto* b = static_cast<modCvHole*>(bare.reader);
    b->depth.value = 1.0;
    b->endCondition.value = 3;
    EXPECT_FALSE(b->ReadDefinition());
    EXPECT_DOUBLE_EQ(b->depth.value, 0.0);
    EXPECT_EQ(b->endCondition.value, 0);
    EXPECT_FALSE(b->WriteDefinition());
}

TEST_F(SimpleHoleReader, ParameterScoresAndRecords)
{
    struct Pair {
        const char* name;
        int revA;
        int revB;
        double score;
        std::vector<std::string> records;
    };
    const Pair pairs[] = {
        // End condition 0 against 5: no depth, the end conditions by their texts.
        {"Blind", 1, 2, 2.0 / 3.0, {"m62||0|m41|m46"}},
        // Both offset from a surface: the offset depth and both flags count.
        {"Blind", 2, 2, 1.0, {}},
        // A draft on one side only: neither its angle nor its direction.
        {"Drafted", 1, 2, 3.0 / 4.0, {"m61||0|m2|m1"}},
        {"Drafted", 2, 1, 3.0 / 4.0, {"m61||0|m1|m2"}},
        {"Drafted", 2, 2, 1.0, {}},
        {"Moved", 1, 2, 1.0, {}},
    };
    for (const Pair& c : pairs) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.revA) + "/" + std::to_string(c.revB));
        auto a = Hole(c.revA == 1 ? m_rev1 : m_rev2, c.name);
        auto b = Hole(c.revB == 1 ? m_rev1 : m_rev2, c.name);
        RecordList list;
        EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        EXPECT_DOUBLE_EQ(a->GetParamScore(b.get()), c.score);
    }
    // Two blind holes differing only in depth: one record of kind 1, 3 of 4.
    auto moved1 = Hole(m_rev1, "Moved");
    auto moved2 = Hole(m_rev2, "Moved");
    R(moved2)->depth.value = 0.009;
    RecordList depth;
    EXPECT_DOUBLE_EQ(moved1->CompareParams(moved2.get(), depth.Get()), 3.0 / 4.0);
    EXPECT_EQ(RecordTexts(depth), std::vector<std::string>{"m57||1|0.008000|0.009000"});
    // Drafts on both sides compare their angles (kind 3) and directions.
    auto drafted = Hole(m_rev2, "Drafted");
    auto other = Hole(m_rev2, "Drafted");
    R(other)->draftAngle.value = 0.05;
    R(other)->draftOutward.value = true;
    R(other)->endFlag1.value = true;
    RecordList drafts;
    EXPECT_DOUBLE_EQ(drafted->CompareParams(other.get(), drafts.Get()), 4.0 / 6.0);
    EXPECT_EQ(RecordTexts(drafts), (std::vector<std::string>{"m59||3|0.034907|0.050000", "m60||0|m2|m1"}));
    // Under end condition 5 both flags count.
    auto blind2 = Hole(m_rev2, "Blind");
    auto flagged = Hole(m_rev2, "Blind");
    R(flagged)->endFlag2.value = true;
    RecordList flags;
    EXPECT_DOUBLE_EQ(blind2->CompareParams(flagged.get(), flags.Get()), 5.0 / 6.0);
    EXPECT_EQ(RecordTexts(flags), std::vector<std::string>{"m1302||0|m2|m1"});
    EXPECT_DOUBLE_EQ(blind2->CompareParams(nullptr, nullptr), 0.0);
    // An end condition not compared (operator 0) counts nothing and leaves no record.
    auto blind1 = Hole(m_rev1, "Blind");
    R(blind1)->endCondition.op = modParamOpNone;
    RecordList uncompared;
    EXPECT_DOUBLE_EQ(blind1->CompareParams(blind2.get(), uncompared.Get()), 1.0);
    EXPECT_EQ(uncompared.Size(), 0);
    EXPECT_DOUBLE_EQ(blind2->CompareSubType(flagged.get(), nullptr), -1.0);
}

TEST_F(SimpleHoleReader, PlacementByTheHolePoints)
{
    auto blind1 = Hole(m_rev1, "Blind");
    auto blind2 = Hole(m_rev2, "Blind");
    RecordList same;
    EXPECT_DOUBLE_EQ(blind1->CompareReferences(blind2.get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    // Moved 2 mm: the sketch positions differ, and so do the placed points.
    auto moved1 = Hole(m_rev1, "Moved");
    auto moved2 = Hole(m_rev2, "Moved");
    RecordList moved;
    EXPECT_DOUBLE_EQ(moved1->CompareReferences(moved2.get(), moved.Get()), 0.0);
    EXPECT_EQ(RecordTexts(moved), (std::vector<std::string>{"m63||10|-|-", "m65|m66|0|-|-"}));
    // Holes at different points of their sketches.
    RecordList apart;
    EXPECT_DOUBLE_EQ(blind1->CompareReferences(moved1.get(), apart.Get()), 0.0);
    EXPECT_EQ(apart.Size(), 2);
    // Without a placement sketch (no host feature), or with a sketch that holds no point (the
    // plate's own), only the placement counts, as different, on either side.
    modHole bare(nullptr, m_rev1->AsModelDoc());
    bare.reader = new modCvHole(&bare);
    auto plate = Make<modHole, modCvHole>(m_rev1, "Plate");
    for (modFeature* lone : {static_cast<modFeature*>(&bare), plate.get()}) {
        RecordList one;
        EXPECT_DOUBLE_EQ(lone->CompareReferences(blind1.get(), one.Get()), 0.0);
        EXPECT_EQ(RecordTexts(one), std::vector<std::string>{"m65|m66|0|-|-"});
        RecordList other;
        EXPECT_DOUBLE_EQ(blind1->CompareReferences(lone, other.Get()), 0.0);
        EXPECT_EQ(RecordTexts(other), std::vector<std::string>{"m65|m66|0|-|-"});
    }
    EXPECT_DOUBLE_EQ(bare.CompareReferences(&bare, nullptr), 0.0);
}

TEST_F(SimpleHoleReader, ANewDiameterAndDepthRebuildToTheNewHole)
{
    const double before = PartVolume(m_rev1);
    ASSERT_GT(before, 0.0);
    auto moved = Hole(m_rev1, "Moved");
    R(moved)->diameter.value = 0.004;
    R(moved)->depth.value = 0.012;
    EXPECT_TRUE(moved->WriteDefinition());
    auto cylinder = [](double r, double h) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(BRepPrimAPI_MakeCylinder(r, h).Shape(), props);
        return props.Mass();
    };
    EXPECT_NEAR(PartVolume(m_rev1), before + cylinder(0.0025, 0.008) - cylinder(0.002, 0.012), 1e-12);
    auto reread = Hole(m_rev1, "Moved");
    EXPECT_DOUBLE_EQ(reread->CompareParams(moved.get(), nullptr), 1.0);
    // Refused: the held definition is the host's again, the reader keeps its values.
    R(moved)->diameter.value = -0.001;
    EXPECT_FALSE(moved->WriteDefinition());
    double held = 0.0;
    R(moved)->definition->GetDiameter(&held);
    EXPECT_DOUBLE_EQ(held, 0.004);
    EXPECT_DOUBLE_EQ(R(moved)->diameter.value, -0.001);
}

}  // namespace simple_hole_test
}  // namespace halvory::test
