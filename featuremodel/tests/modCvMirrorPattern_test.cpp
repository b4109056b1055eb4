// The mirror pattern and mirror solid readers on two revisions of a plate: what they read, the
// scores and records of their parameter and geometry comparisons, and what they write.
#include <string>
#include <vector>

#include "featuremodel/modCvMirrorPattern.h"
#include "featuremodel/modCvMirrorSolid.h"
#include "featuremodel/tests/PatternBodyReaderFixture.h"
#include "platform/host/app/HostObjects.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace mirror_pattern_test {

class MirrorReaders : public PatternBodyReaderTest {
protected:
    std::unique_ptr<modFeature> Pattern(host::HostDocument* doc)
    {
        return Make<modMirrorPattern, modCvMirrorPattern>(doc, "Mirrored");
    }
    std::unique_ptr<modFeature> Solid(host::HostDocument* doc)
    {
        return Make<modMirrorSolid, modCvMirrorSolid>(doc, "Doubled");
    }
    static modCvMirrorPattern* P(const std::unique_ptr<modFeature>& f) { return static_cast<modCvMirrorPattern*>(f->reader); }
    static modCvMirrorSolid* M(const std::unique_ptr<modFeature>& f) { return static_cast<modCvMirrorSolid*>(f->reader); }
};

TEST_F(MirrorReaders, ReadSeedsEntitiesAndBodies)
{
    struct Case {
        host::HostDocument* doc;
        const char* entityText;
    };
    for (const Case& c : {Case{m_rev1, "m198"}, Case{m_rev2, "m197"}}) {
        auto pattern = Pattern(c.doc);
        for (int pass = 0; pass < 2; ++pass) {
            // Read again: the same seeds, not twice as many.
            if (pass == 1) {
                ASSERT_TRUE(pattern->ReadDefinition());
            }
            EXPECT_EQ(P(pattern)->seeds.kind.value, modSeedFeatures);
            EXPECT_EQ(P(pattern)->seeds.featureCount.value, 1);
            EXPECT_EQ(P(pattern)->seeds.features.value.GetSize(), 1);
            EXPECT_EQ(P(pattern)->seeds.faceCount.value, 0);
            EXPECT_FALSE(P(pattern)->geometryPattern.value);
            EXPECT_EQ(std::string(P(pattern)->mirrorEntityText.value.GetString()), c.entityText);
        }
        auto solid = Solid(c.doc);
        EXPECT_EQ(M(solid)->bodyCount.value, 1);
        EXPECT_TRUE(M(solid)->mergeSolids.value);
        EXPECT_FALSE(M(solid)->knitSurfaces.value);
        EXPECT_TRUE(solid->ReadDefinition());
        EXPECT_EQ(M(solid)->bodies.value.GetSize(), 0);
    }
    modMirrorPattern barePattern(nullptr, nullptr);
    barePattern.reader = new modCvMirrorPattern(&barePattern);
    modMirrorSolid bareSolid(nullptr, nullptr);
    bareSolid.reader = new modCvMirrorSolid(&bareSolid);
    EXPECT_FALSE(barePattern.ReadDefinition());
    EXPECT_FALSE(barePattern.WriteDefinition());
    EXPECT_FALSE(bareSolid.ReadDefinition());
    // The mirror solid writes nothing and answers true, also without a definition.
    EXPECT_TRUE(bareSolid.WriteDefinition());
    EXPECT_DOUBLE_EQ(Pattern(m_rev1)->CompareReferences(&barePattern, nullptr), 0.0);
    EXPECT_DOUBLE_EQ(Solid(m_rev1)->CompareReferences(&bareSolid, nullptr), 0.0);
    modMirrorSolid none(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(Solid(m_rev1)->CompareParams(&none, nullptr), 0.0);
}

TEST_F(MirrorReaders, PatternAboutAFaceAgainstOneAboutAPlane)
{
    auto p1 = Pattern(m_rev1);
    auto p2 = Pattern(m_rev2);
    // The entity's text differs; its kind decides that no entity is compared.
    RecordList params;
    EXPECT_DOUBLE_EQ(p1->CompareParams(p2.get(), params.Get()), 4.0 / 5.0);
    EXPECT_EQ(RecordTexts(params), std::vector<std::string>{"m123||0|m198|m197"});
    EXPECT_DOUBLE_EQ(p1->GetParamScore(p2.get()), 4.0 / 5.0);
    // No seed faces on either side still weighs one equal comparison.
    RecordList geometry;
    EXPECT_DOUBLE_EQ(p1->CompareReferences(p2.get(), geometry.Get()), 1.0);
    EXPECT_EQ(geometry.Size(), 0);
    // Two planes apart, then the same face on both sides.
    Parameter(m_rev2, "Mirrored", "MirrorPlane")->text = "RightPlane";
    RecordList planes;
    EXPECT_DOUBLE_EQ(p1->CompareReferences(Pattern(m_rev2).get(), planes.Get()), 1.0 / 2.0);
    EXPECT_EQ(RecordTexts(planes), std::vector<std::string>{"m125|m126|0|-|-"});
    Parameter(m_rev1, "Mirrored", "MirrorPlane")->text = "";
    Record(m_rev1, "Mirrored")->references = Record(m_rev2, "Mirrored")->references;
    Parameter(m_rev2, "Mirrored", "MirrorPlane")->text = "";
    // The top faces of the two parts as they stand (scaled by 2 and 3) differ; a face against
    // itself agrees.
    RecordList faces;
    EXPECT_DOUBLE_EQ(Pattern(m_rev1)->CompareReferences(Pattern(m_rev2).get(), faces.Get()), 1.0 / 2.0);
    EXPECT_EQ(RecordTexts(faces), std::vector<std::string>{"m124|m126|0|-|-"});
    RecordList same;
    EXPECT_DOUBLE_EQ(Pattern(m_rev1)->CompareReferences(Pattern(m_rev1).get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(MirrorReaders, MirrorSolidsAboutEqualPlanes)
{
    auto s1 = Solid(m_rev1);
    auto s2 = Solid(m_rev2);
    RecordList params;
    EXPECT_DOUBLE_EQ(s1->CompareParams(s2.get(), params.Get()), 1.0);
    EXPECT_EQ(params.Size(), 0);
    // The bodies differ (scaled by 2 and by 3 later); the counts, the selection types and the
    // planes agree.
    RecordList list;
    EXPECT_DOUBLE_EQ(s1->CompareReferences(s2.get(), list.Get()), 4.0 / 5.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m714|m39|0|-|-"});
    EXPECT_DOUBLE_EQ(s1->CompareReferences(s2.get(), nullptr), 4.0 / 5.0);
    EXPECT_EQ(M(s1)->bodies.value.GetSize(), 0);
    RecordList same;
    EXPECT_DOUBLE_EQ(s1->CompareReferences(Solid(m_rev1).get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
    // One without a mirror entity: the selection types differ (-1 against a plane), nothing
    // else about the entity is compared.
    Parameter(m_rev2, "Doubled", "MirrorPlane")->text = "";
    RecordList missing;
    EXPECT_DOUBLE_EQ(s1->CompareReferences(Solid(m_rev2).get(), missing.Get()), 1.0 / 3.0);
    ASSERT_EQ(missing.Size(), 2);
    EXPECT_EQ(std::string(missing.At(1)->name.GetString()), "m127");
    // Knitting on one side: one of the two choices differs.
    Parameter(m_rev2, "Doubled", "KnitSurfaces")->number = 1;
    RecordList knit;
    EXPECT_DOUBLE_EQ(s1->CompareParams(Solid(m_rev2).get(), knit.Get()), 1.0 / 2.0);
    ASSERT_EQ(knit.Size(), 1);
    EXPECT_EQ(std::string(knit.At(0)->name.GetString()), "m723");
}

TEST_F(MirrorReaders, WrittenChoiceRebuildsAndTheSolidWritesNothing)
{
    auto p1 = Pattern(m_rev1);
    P(p1)->geometryPattern.value = true;
    EXPECT_TRUE(p1->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Mirrored", "GeometryPattern")->number, 1.0);
    EXPECT_NEAR(PartVolume(m_rev1), 2 * 8 * MarkedVolume(4, 3), 1e-12);
    ASSERT_TRUE(p1->ReadDefinition());
    EXPECT_TRUE(P(p1)->geometryPattern.value);
    // Copied from revision 2 unless marked not set there.
    auto p2 = Pattern(m_rev2);
    P(p2)->geometryPattern.op = modParamOpExcluded;
    p1->CopyValues(p2.get());
    EXPECT_TRUE(P(p1)->geometryPattern.value);
    P(p2)->geometryPattern.op = modParamOpEqual;
    p1->CopyValues(p2.get());
    EXPECT_FALSE(P(p1)->geometryPattern.value);

    auto s1 = Solid(m_rev1);
    auto s2 = Solid(m_rev2);
    M(s2)->knitSurfaces.value = true;
    s1->CopyValues(s2.get());
    EXPECT_FALSE(M(s1)->knitSurfaces.value);
    platform::requestlog::Scope log;
    EXPECT_TRUE(s1->WriteDefinition());
    EXPECT_TRUE(platform::requestlog::Names().empty());
}

TEST_F(MirrorReaders, BodyCountsBelowZeroAreNone)
{
    namespace requestlog = platform::requestlog;
    requestlog::Scope log;
    requestlog::InjectAnswer("IMirrorSolidFeatureData::GetBodyCount", -2);
    auto s1 = Solid(m_rev1);
    auto s2 = Solid(m_rev2);
    EXPECT_EQ(M(s1)->bodyCount.value, 0);
    // No bodies asked for or compared: the selection types and the planes alone.
    RecordList list;
    EXPECT_DOUBLE_EQ(s1->CompareReferences(s2.get(), list.Get()), 1.0);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(M(s1)->bodies.value.GetSize(), 0);
    requestlog::ClearInjections();
}

}  // namespace mirror_pattern_test
}  // namespace halvory::test
