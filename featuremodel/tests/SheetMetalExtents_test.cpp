// The sheet-metal readers' extent references on parts the stand-in host rebuilds: base flanges
// running to a block's face and to its corner, an edge flange up to a corner, an edge flange
// whose offset runs to a face, a jog up to a face; the references each reader is handed, and
// the scores and records of their entity comparisons between two revisions.
#include <string>
#include <vector>

#include "featuremodel/modCvBaseFlange.h"
#include "featuremodel/modCvEdgeFlange.h"
#include "featuremodel/modCvJog.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IVertex.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {
namespace sheet_extents_test {

using com::ComPtr;
using host::FeatureRecord;
using platform::FeatureFaceTag;
using solid_parts::Add;
using solid_parts::Bool;
using solid_parts::Line;
using solid_parts::Long;
using solid_parts::Num;
using solid_parts::WithSketch;
using solid_parts::Write;

constexpr double kQuarterTurn = 3.14159265358979323846 / 2;
constexpr double kT = 0.002, kR = 0.003;

platform::SketchData Square(double x0, double y0, double x1, double y1, double z)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    s.segments = {Line(1, x0, y0, x1, y0), Line(2, x1, y0, x1, y1), Line(3, x1, y1, x0, y1), Line(4, x0, y1, x0, y0)};
    return s;
}

// An L of 2 mm sheet (100 mm along x, 40 mm up y, its material inside the corner) beside two
// blocks, with (revision 2 against revision 1):
//   Boss-Extrude1  a block at x 100-120, y 100-120 mm from z = -20 to 30 mm -> -30 to 40 mm
//   Boss-Extrude2  a block at x 200-220, y -30 to -10 mm, z -20 to 30 mm
//   Base-Flange1   up to the first block's top, and back to its bottom corner at x = 120,
//                  y = 100 mm
//   Edge-Flange1   off the upright's end, bent to +x, up to the first block's top corner at
//                  x = 120, y = 100 mm
//   Jog1           on the first flat's sketch face, 30 mm along, up to the second block's face
//                  at y = -10 -> y = -30 mm
//   Edge-Flange2   off the first end, offset up to the first block's bottom -> its top; kept,
//                  not made
std::string BlockedSheet(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    const long block = WithSketch(model, "Boss", "Boss-Extrude1", Square(0.1, 0.1, 0.12, 0.12, rev2 ? -0.03 : -0.02),
                                  {{"Depth", Num(rev2 ? 0.07 : 0.05)}})
                           .id;
    const long shelf = WithSketch(model, "Boss", "Boss-Extrude2", Square(0.2, -0.03, 0.22, -0.01, -0.02), {{"Depth", Num(0.05)}}).id;
    const std::uint64_t top = FeatureFaceTag(block, platform::kTagEndCap), bottom = FeatureFaceTag(block, platform::kTagStartCap);
    const std::uint64_t front = FeatureFaceTag(block, platform::kTagSegment + 1), right = FeatureFaceTag(block, platform::kTagSegment + 2);
    Add(model, model.features, "SheetMetal", "Sheet-Metal1", {{"Thickness", Num(kT)}, {"BendRadius", Num(kR)}, {"KFactor", Num(0.4)}});

    platform::SketchData profile;
    profile.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    profile.segments = {Line(1, 0, 0, 0.1, 0), Line(2, 0.1, 0, 0.1, 0.04)};
    FeatureRecord& base = WithSketch(model, "SMBaseFlange", "Base-Flange1", profile,
                                     {{"Thickness", Num(kT)}, {"BendRadius", Num(kR)}, {"EndCondition", Long(3)},
                                      {"DirectionCount", Long(2)}, {"EndCondition2", Long(2)}});
    const long baseId = base.id;
    base.references = {{2, {top}, 0}, {3, {bottom, front, right}, 0}};
    Add(model, base.subFeatures, "SketchBend", "SketchBend1");

    FeatureRecord& flange = Add(model, model.features, "EdgeFlange", "Edge-Flange1",
                                {{"Angle", Num(kQuarterTurn)}, {"BendRadius", Num(kR)}, {"EndCondition", Long(2)}});
    flange.references = {{2, {FeatureFaceTag(baseId, 5)}, 0}, {3, {top, front, right}, 0}};
    Add(model, flange.subFeatures, "OneBend", "Bend1");

    platform::SketchData jogLine;
    jogLine.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
    jogLine.segments = {Line(1, 0.03, -0.02, 0.03, 0.03)};
    FeatureRecord& jog = WithSketch(model, "Jog", "Jog1", jogLine, {{"Angle", Num(kQuarterTurn)}, {"EndCondition", Long(3)}});
    jog.references = {{2, {FeatureFaceTag(baseId, platform::kTagSegment + 1)}, 0},
                      {2, {FeatureFaceTag(shelf, platform::kTagSegment + (rev2 ? 1 : 3))}, 0}};
    Add(model, jog.subFeatures, "OneBend", "Bend2");
    Add(model, jog.subFeatures, "OneBend", "Bend3");

    FeatureRecord& offset = Add(model, model.features, "EdgeFlange", "Edge-Flange2",
                                {{"Length", Num(0.01)}, {"Angle", Num(kQuarterTurn)}, {"BendRadius", Num(kR)}, {"UseOffset", Bool(true)},
                                 {"OffsetEndCondition", Long(3)}});
    offset.references = {{2, {FeatureFaceTag(baseId, 4)}, 0}, {2, {rev2 ? top : bottom}, 0}};
    Add(model, offset.subFeatures, "OneBend", "Bend4");
    return Write(dir, model, "blocked" + std::to_string(revision) + ".crvprt");
}

class SheetMetalExtents : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(BlockedSheet);
    }
    std::unique_ptr<modFeature> Feature(host::HostDocument* doc, const char* name)
    {
        if (std::string(name) == "Base-Flange1")
            return Make<modBaseFlange, modCvBaseFlange>(doc, name);
        if (std::string(name) == "Jog1")
            return Make<modJog, modCvJog>(doc, name);
        return Make<modEdgeFlange, modCvEdgeFlange>(doc, name);
    }
    static double Position(IUnknown* entity, int axis)
    {
        ComPtr<IVertex> v;
        if (!entity || FAILED(entity->QueryInterface(IID_OF(IVertex), reinterpret_cast<void**>(v.Put()))) || !v)
            return 1e300;
        double xyz[3] = {};
        v->IGetPoint(xyz);
        return xyz[axis];
    }
};

TEST_F(SheetMetalExtents, DefinitionsHandOutTheEntitiesTheirEndsRunTo)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const auto& [name, error] : std::vector<std::pair<const char*, long>>{
                 {"Base-Flange1", 0}, {"Edge-Flange1", 0}, {"Jog1", 0}, {"Edge-Flange2", 7}}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, error) << name;
        }
    // The base flange: a face (kind 3) for direction 1, the block's bottom corner (kind 1) for
    // direction 2.
    auto base = KindDefinition<IBaseFlangeFeatureData>(m_rev2, "Base-Flange1");
    ASSERT_TRUE(base);
    ComPtr<IUnknown> end1, end2;
    long kind1 = 0, kind2 = 0;
    EXPECT_EQ(base->GetEndReference(VARIANT_TRUE, end1.Put()), S_OK);
    EXPECT_EQ(base->GetEndReferenceType(VARIANT_TRUE, &kind1), S_OK);
    EXPECT_EQ(base->GetEndReference(VARIANT_FALSE, end2.Put()), S_OK);
    EXPECT_EQ(base->GetEndReferenceType(VARIANT_FALSE, &kind2), S_OK);
    EXPECT_TRUE(end1 && end2);
    EXPECT_EQ(kind1, 3);
    EXPECT_EQ(kind2, 1);
    EXPECT_NEAR(Position(end2.Get(), 2), -0.03, 1e-9);
    // The edge flange's corner; no offset; the jog's face.
    auto flange = KindDefinition<IEdgeFlangeFeatureData>(m_rev1, "Edge-Flange1");
    ComPtr<IUnknown> corner, none;
    EXPECT_EQ(flange->GetEndReference(corner.Put()), S_OK);
    EXPECT_NEAR(Position(corner.Get(), 2), 0.03, 1e-9);
    long kind = -5;
    EXPECT_EQ(flange->GetOffsetReference(none.Put()), S_FALSE);
    EXPECT_FALSE(none);
    EXPECT_EQ(flange->GetOffsetReferenceType(&kind), S_FALSE);
    EXPECT_EQ(kind, -5);
    auto jog = KindDefinition<IJogFeatureData>(m_rev1, "Jog1");
    ComPtr<IUnknown> face;
    EXPECT_EQ(jog->GetEndReference(face.Put()), S_OK);
    EXPECT_EQ(jog->GetEndReferenceType(&kind), S_OK);
    EXPECT_EQ(kind, 3);
    // The offset of a flange that was not made still names its face.
    auto offset = KindDefinition<IEdgeFlangeFeatureData>(m_rev1, "Edge-Flange2");
    ComPtr<IUnknown> offsetFace;
    EXPECT_EQ(offset->GetOffsetReference(offsetFace.Put()), S_OK);
    EXPECT_EQ(offset->GetOffsetReferenceType(&kind), S_OK);
    EXPECT_EQ(kind, 3);

    // The readers take the extent kinds.
    auto b = Feature(m_rev1, "Base-Flange1");
    EXPECT_EQ(dynamic_cast<modCvBaseFlange*>(b->reader)->extentKind1.value, 3);
    EXPECT_EQ(dynamic_cast<modCvBaseFlange*>(b->reader)->extentKind2.value, 2);
    auto e = Feature(m_rev1, "Edge-Flange1");
    EXPECT_EQ(dynamic_cast<modCvEdgeFlange*>(e->reader)->firstExtentKind.value, 2);
    auto o = Feature(m_rev1, "Edge-Flange2");
    EXPECT_EQ(dynamic_cast<modCvEdgeFlange*>(o->reader)->secondExtentKind.value, 3);
}

TEST_F(SheetMetalExtents, EntityComparisonsFollowTheEndReferences)
{
    struct Case {
        const char* name;
        double score, self;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // Faces of one kind, the block's top moved; its bottom corner moved.
        {"Base-Flange1", 3.0 / 5.0, 1.0, {"m727|m39|0|-|-", "m734||9|-|-"}},
        // The sheet is wider, so the edge it is bent off is longer; the corner moved.
        {"Edge-Flange1", 0.0, 1.0, {"m199|m39|0|-|-", "m735||9|-|-"}},
        // Up to the second block's far face instead of its near one.
        {"Jog1", 4.0 / 5.0, 1.0, {"m737|m39|0|-|-"}},
        // Not made, so bent off no edge, not even against itself; its offset's face differs.
        {"Edge-Flange2", 2.0 / 4.0, 3.0 / 4.0, {"m737|m39|0|-|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Feature(m_rev1, c.name);
        auto b = Feature(m_rev2, c.name);
        RecordList list;
        EXPECT_NEAR(a->reader->CompareReferences(b.get(), list.Get()), c.score, 1e-12);
        EXPECT_EQ(RecordTexts(list), c.records);
        EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
        EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
        RecordList none;
        EXPECT_DOUBLE_EQ(a->reader->CompareReferences(a.get(), none.Get()), c.self);
        EXPECT_EQ(none.Size(), 0);
    }
}

}  // namespace sheet_extents_test
}  // namespace halvory::test
