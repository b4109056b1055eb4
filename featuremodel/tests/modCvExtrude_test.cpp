// The extrude reader on two revisions of one part: what it reads from the host, the scores and
// records of its parameter and reference comparisons, and values copied from one revision and
// written into the other, checked against the other revision's volume.
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include "featuremodel/tests/FeatureReaderFixture.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISketch.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace extrude_test {

using com::ComPtr;
namespace requestlog = platform::requestlog;

std::vector<std::string> Records(RecordList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Size(); ++i)
        out.push_back(Describe(list.At(i)));
    return out;
}

int Count(const std::string& request)
{
    int n = 0;
    for (const std::string& name : requestlog::Names())
        n += name == request;
    return n;
}

using ExtrudeReader = FeatureReaderTest;

TEST_F(ExtrudeReader, ReadsTheDefinitionAndTheProfile)
{
    auto base = MakeExtrude<modBossExtrude>(m_rev2, "Base");
    auto wall = MakeExtrude<modBossThin>(m_rev2, "Wall");
    auto pocket = MakeExtrude<modCutExtrude>(m_rev2, "Pocket");
    auto mid = MakeExtrude<modBossExtrude>(m_rev2, "Mid");
    modCvExtrude* b = Reader(base);
    ASSERT_NE(b->definition, nullptr);
    EXPECT_EQ(base->GetName(), "Base");
    EXPECT_DOUBLE_EQ(b->depth[0].value, 0.025);
    EXPECT_TRUE(b->flags[modCvExtrude::kBase].value);
    EXPECT_TRUE(b->flags[modCvExtrude::kBoss].value);
    EXPECT_TRUE(b->flags[modCvExtrude::kMerge].value);
    EXPECT_FALSE(b->flags[modCvExtrude::kThin].value);
    // The profile sketch is the feature's first sub-feature; its four corners let the corner
    // flag be read (the host has it off), the circles of the others do not.
    ASSERT_NE(b->profileSketch.value, nullptr);
    EXPECT_TRUE(b->profileCheck.value);
    long corners = -1, smooth = -1, open = -1;
    b->profileSketch.value->GetJointCounts(2, &corners, &smooth, &open);
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(smooth, 0);
    EXPECT_EQ(open, 0);
    modCvExtrude* w = Reader(wall);
    EXPECT_TRUE(w->flags[modCvExtrude::kThin].value);
    EXPECT_FALSE(w->flags[modCvExtrude::kBoss].value == false);
    EXPECT_EQ(w->thinType.value, 3);
    EXPECT_DOUBLE_EQ(w->wallThickness[0].value, 0.001);
    EXPECT_DOUBLE_EQ(w->wallThickness[1].value, 0.0005);
    EXPECT_FALSE(Reader(pocket)->flags[modCvExtrude::kBoss].value);
    EXPECT_EQ(Reader(pocket)->endCondition[0].value, 1);
    EXPECT_EQ(Reader(mid)->endCondition[0].value, 6);
    EXPECT_EQ(wall->GetFeatureType(), qmsrvFeatBossThin);
}

TEST_F(ExtrudeReader, ParameterScoresAndRecords)
{
    struct Case {
        const char* name1;
        const char* name2;
        double score;
        std::vector<std::string> records;
        // Values set on both readers before the comparison (this feature's first).
        void (*tweak)(modCvExtrude*, modCvExtrude*) = nullptr;
    };
    const Case cases[] = {
        {"Base", "Base", 12.0 / 13.0, {"m25|m22|1|0.020000|0.025000"}},
        {"Pocket", "Pocket", 11.0 / 12.0, {"m27|m22|0|m41|m42"}},
        {"Tapered", "Tapered", 11.0 / 13.0, {"m23|m22|0|m2|m1", "m26|m22|3|-|0.050000"}},
        {"Mid", "Mid", 11.0 / 12.0, {"m27|m22|0|m41|m47"}},
        {"Wall", "Wall", 15.0 / 17.0, {"m207||0|m279|m278", "m35|m37|1|-|0.000500"}},
        {"Post", "POST", 1.0, {}},
        {"Slot", "Slot", 1.0, {}},
        {"Base", "Island", 11.0 / 13.0, {"m30||0|m1|m2", "m25|m22|1|0.020000|0.010000"}},
        // Mid plane in both directions: direction 1's depths under message 25 without a
        // qualifier, direction 2's not at all (draft, outward, angle and end condition only).
        {"Base", "Base", 16.0 / 17.0, {"m25||1|0.020000|0.025000"},
         [](modCvExtrude* a, modCvExtrude* b) {
             for (modCvExtrude* r : {a, b}) {
                 r->flags[modCvExtrude::kTwoDirections].value = true;
                 r->endCondition[0].value = r->endCondition[1].value = 6;
             }
             a->depth[1].value = 0.003;
             b->depth[1].value = 0.004;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        auto f1 = MakeExtrude<modBossExtrude>(m_rev1, c.name1);
        auto f2 = MakeExtrude<modBossExtrude>(m_rev2, c.name2);
        if (c.tweak) c.tweak(Reader(f1), Reader(f2));
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), c.score);
        EXPECT_EQ(Records(list), c.records);
        // Without a list the same score, and no text is looked up.
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), c.score);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    }
}

TEST_F(ExtrudeReader, DirectionsCountAsOneItemWhenTheirOperatorIsZero)
{
    auto f1 = MakeExtrude<modBossExtrude>(m_rev1, "Base");
    auto f2 = MakeExtrude<modBossExtrude>(m_rev2, "Base");
    modCvExtrude* a = Reader(f1);
    modCvExtrude* b = Reader(f2);
    // Two directions on both sides, direction 1 different, direction 2 equal.
    a->flags[modCvExtrude::kTwoDirections].value = b->flags[modCvExtrude::kTwoDirections].value = true;
    a->depth[1].value = b->depth[1].value = 0.003;
    a->flags[modCvExtrude::kTwoDirections].op = modParamOpNone;
    RecordList list;
    // Start condition, five flags and the side flag (flag 0 is not compared with operator 0),
    // then the directions as one matching item.
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), 8.0 / 8.0);
    EXPECT_EQ(Records(list), std::vector<std::string>{"m25|m22|1|0.020000|0.025000"});
    // With operator 3 the directions count item by item: direction 1 has 5, direction 2 has 5.
    a->flags[modCvExtrude::kTwoDirections].op = modParamOpEqual;
    EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), 17.0 / 18.0);
    // A one-direction extrusion against a two-direction one: flag 0 differs, direction 2 is
    // not compared.
    a->flags[modCvExtrude::kTwoDirections].value = false;
    RecordList list2;
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list2.Get()), 11.0 / 13.0);
    EXPECT_EQ(Records(list2), (std::vector<std::string>{"m33||0|m2|m1", "m25|m22|1|0.020000|0.025000"}));
}

TEST_F(ExtrudeReader, OffsetEndConditionsCompareTheirFlagsAndTheOffset)
{
    auto f1 = MakeExtrude<modBossExtrude>(m_rev1, "Base");
    auto f2 = MakeExtrude<modBossExtrude>(m_rev2, "Base");
    for (modCvExtrude* r : {Reader(f1), Reader(f2)})
        r->endCondition[0].value = 5;
    Reader(f2)->flags[modCvExtrude::kOffsetA1].value = true;
    RecordList list;
    // 8 + draft, outward, angle, end condition, offset A, offset B, offset: 15, two differ.
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), 13.0 / 15.0);
    EXPECT_EQ(Records(list), (std::vector<std::string>{"m789|m22|0|m2|m1", "m455|m22|1|0.020000|0.025000"}));
    // An end condition outside the host's values has no text.
    Reader(f2)->endCondition[0].value = 9;
    RecordList list2;
    f1->CompareParams(f2.get(), list2.Get());
    EXPECT_EQ(Records(list2), std::vector<std::string>{"m27|m22|0|m46|"});
}

TEST_F(ExtrudeReader, ReferencesCompareSketchesAndContoursAndCloseTheirAccess)
{
    auto base1 = MakeExtrude<modBossExtrude>(m_rev1, "Base");
    auto base2 = MakeExtrude<modBossExtrude>(m_rev2, "Base");
    auto slot1 = MakeExtrude<modCutExtrude>(m_rev1, "Slot");
    auto pocket2 = MakeExtrude<modCutExtrude>(m_rev2, "Pocket");
    requestlog::Scope log;
    RecordList list;
    EXPECT_DOUBLE_EQ(base1->CompareReferences(base2.get(), list.Get()), 1.0);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(Count("IExtrudeFeatureData2::AccessSelections"), 2);
    EXPECT_EQ(Count("IExtrudeFeatureData2::ReleaseSelectionAccess"), 2);
    // A square profile against a round one: the sketches differ.
    RecordList list2;
    EXPECT_LT(slot1->CompareReferences(pocket2.get(), list2.Get()), 1.0);
    ASSERT_GE(list2.Size(), 1);
    EXPECT_EQ(std::string(list2.At(0)->qualifier.GetString()), "m39");
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

// Two bodies of their own (boxes) and a cut that acts on one of them (scope on, one body) in
// revision 1 and on both (scope off) in revision 2.
std::string WriteTwoBodyPart(const TempDir& dir, int revision)
{
    PartFile part;
    part.AddBodyFeature("Boss", "Block", part.AddBody(BRepPrimAPI_MakeBox(0.05, 0.04, 0.02).Shape(), "Block"));
    part.AddBodyFeature("Boss", "Island",
                        part.AddBody(BRepPrimAPI_MakeBox(gp_Pnt(0.1, 0, 0), 0.02, 0.02, 0.01).Shape(), "Island"));
    host::FeatureRecord& slot = part.AddFeature("Cut", "Slot", {});
    for (const host::ParameterSpec& p : *host::FindFeatureType("Cut")->parameters)
        slot.parameters.emplace_back(p.name, host::ParameterValue{p.kind, p.defaultNumber, p.defaultText});
    for (auto& [name, value] : slot.parameters) {
        if (name == "ScopeFlag")
            value.number = revision == 1 ? 1 : 0;
        if (name == "ScopeBodyCount")
            value.number = revision == 1 ? 1 : 0;
        if (name == "MergeResult")
            value.number = 0;
    }
    const std::string path = dir.File("bodies" + std::to_string(revision) + ".crvprt");
    part.Write(path);
    return path;
}

TEST_F(ExtrudeReader, ScopeOfACutCountsInPartsOfSeveralBodies)
{
    host::HostDocument* one = Open(WriteTwoBodyPart(m_dir, 1));
    host::HostDocument* two = Open(WriteTwoBodyPart(m_dir, 2));
    ASSERT_TRUE(one && two);
    m_tool->AddOpenDocs();
    ASSERT_EQ(Wrapper(one)->GetSolidBodyCount(), 2);
    auto slot1 = MakeExtrude<modCutExtrude>(one, "Slot");
    auto slot2 = MakeExtrude<modCutExtrude>(two, "Slot");
    RecordList list;
    // The sketches (none on either side), the reference pairs (none) and the contours agree;
    // the scope flags differ and hide the counts.
    EXPECT_DOUBLE_EQ(slot1->CompareReferences(slot2.get(), list.Get()), 3.0 / 4.0);
    EXPECT_EQ(Records(list), std::vector<std::string>{"m778||0|m777|m776"});
    RecordList list2;
    EXPECT_DOUBLE_EQ(slot1->CompareReferences(slot1.get(), list2.Get()), 1.0);
    EXPECT_EQ(list2.Size(), 0);
    // Parts of one body leave the scope out.
    auto base1 = MakeExtrude<modCutExtrude>(m_rev1, "Pocket");
    auto base2 = MakeExtrude<modCutExtrude>(m_rev2, "Pocket");
    requestlog::Scope log;
    base1->CompareReferences(base2.get(), nullptr);
    EXPECT_EQ(Count("IExtrudeFeatureData2::GetScopeFlag"), 0);
}

TEST_F(ExtrudeReader, StartReferencesAndDirectionReferencesOfTheHost)
{
    host::HostDocument* one = Open(WriteStartPart(m_dir, 1));
    host::HostDocument* two = Open(WriteStartPart(m_dir, 2));
    ASSERT_TRUE(one && two);
    m_tool->AddOpenDocs();
    // Both revisions rebuild: every extrusion stands where its references put it.
    for (host::HostDocument* doc : {one, two})
        for (const char* name : {"Riser", "Lean", "Post"}) {
            long error = -1;
            FeatureNamed(doc, name)->GetErrorCode(&error);
            EXPECT_EQ(error, 0) << name;
        }
    struct Case {
        const char* name;
        double score;
        std::vector<std::string> records;
    };
    // Items: the profile sketch, the start (its type and the entity's two, or a vertex's
    // position), the direction references (their count, and when equal their types and the
    // entities'), the contours.
    const Case cases[] = {
        {"Riser", 5.0 / 6.0, {"m1166|m39|0|-|-"}},
        {"Lean", 5.0 / 6.0, {"m1201||0|2|1"}},
        {"Post", 6.0 / 7.0, {"m1205|m39|0|-|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f1 = MakeExtrude<modBossExtrude>(one, c.name);
        auto f2 = MakeExtrude<modBossExtrude>(two, c.name);
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareReferences(f2.get(), list.Get()), c.score);
        EXPECT_EQ(Records(list), c.records);
        // Every reference the host handed out went back: the same feature against itself is
        // the same in every reference.
        RecordList same;
        EXPECT_DOUBLE_EQ(f1->CompareReferences(f1.get(), same.Get()), 1.0);
        EXPECT_EQ(same.Size(), 0);
    }
}

TEST_F(ExtrudeReader, OtherFeatureWithoutReaderScoresZero)
{
    auto f1 = MakeExtrude<modBossExtrude>(m_rev1, "Base");
    ComPtr<IFeature> host2 = FeatureNamed(m_rev2, "Base");
    modBossExtrude bare(host2.Get(), m_rev2->AsModelDoc());
    RecordList list;
    EXPECT_DOUBLE_EQ(f1->CompareParams(&bare, list.Get()), 0.0);
    EXPECT_DOUBLE_EQ(f1->CompareReferences(&bare, list.Get()), 0.0);
    EXPECT_EQ(list.Size(), 0);
    // A reader without a definition keeps its defaults and neither reads nor writes.
    modBossExtrude none(nullptr, nullptr);
    none.reader = new modCvExtrude(&none);
    EXPECT_FALSE(none.ReadDefinition());
    EXPECT_FALSE(none.WriteDefinition());
    EXPECT_EQ(none.GetName(), "");
    EXPECT_EQ(none.colour.value, static_cast<unsigned long>(-1));
}

TEST_F(ExtrudeReader, CopiedValuesRebuildToTheOtherRevision)
{
    const double volume2 = PartVolume(m_rev2);
    ASSERT_GT(volume2, 0.0);
    ASSERT_GT(std::abs(PartVolume(m_rev1) - volume2), 1e-9);
    const char* names[] = {"Base", "Pocket", "Tapered", "Mid", "Wall", "Rim", "Island", "Slot"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto f1 = MakeExtrude<modBossExtrude>(m_rev1, name);
        auto f2 = MakeExtrude<modBossExtrude>(m_rev2, name);
        f1->CopyValues(f2.get());
        EXPECT_TRUE(f1->WriteDefinition());
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), 1.0);
    }
    // The post is "POST" in revision 2: same values, only the name differs.
    EXPECT_NEAR(PartVolume(m_rev1), volume2, 1e-12);
}

TEST_F(ExtrudeReader, ExcludedValuesStayAndARefusedWriteKeepsTheHostValues)
{
    auto f1 = MakeExtrude<modBossExtrude>(m_rev1, "Base");
    auto f2 = MakeExtrude<modBossExtrude>(m_rev2, "Base");
    Reader(f2)->depth[0].op = modParamOpExcluded;
    Reader(f2)->draftAngle[0].value = 5e-10;
    Reader(f1)->flags[modCvExtrude::kDraftOutward1].value = true;
    f1->CopyValues(f2.get());
    EXPECT_DOUBLE_EQ(Reader(f1)->depth[0].value, 0.02);
    EXPECT_EQ(Reader(f1)->depth[0].op, modParamOpEqual);
    // A draft angle within 1e-9 of zero takes the outward flag with it.
    EXPECT_FALSE(Reader(f1)->flags[modCvExtrude::kDraftOutward1].value);

    // A depth the host does not take: refused, and the held definition is the host's again.
    const double volume = PartVolume(m_rev1);
    Reader(f1)->depth[0].value = -0.01;
    EXPECT_FALSE(f1->WriteDefinition());
    double held = 0.0;
    Reader(f1)->definition->GetDepth(-1, &held);
    EXPECT_DOUBLE_EQ(held, 0.02);
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), volume);
    EXPECT_TRUE(f1->ReadDefinition());
    EXPECT_DOUBLE_EQ(Reader(f1)->depth[0].value, 0.02);
}

}  // namespace extrude_test
}  // namespace halvory::test
