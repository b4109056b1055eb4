// The scale reader on two revisions of a plate, and the body-kind and unsupported readers with
// the base's body comparison on two revisions of a part of two bodies.
#include <string>
#include <vector>

#include "featuremodel/modCvBodyKinds.h"
#include "featuremodel/modCvScale.h"
#include "featuremodel/tests/PatternBodyReaderFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeatureBodies.h"
#include "platform/host/app/HostObjects.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace scale_test {

// Runs GoogleTest cases that build feature readers on two opened revisions of a part and check
// what they read, score, record and write back. A reader made by a fixture helper already holds
// the host's values, so a test that changes a host parameter does so first and then makes a fresh
// reader. Comparisons go from the revision 1 feature to the revision 2 feature and fill a record
// list, or take null when only the score matters. Writing goes the other way: reader values are
// set or copied, written to the host definition, and checked through the rebuilt part's volume.
class ScaleReader : public PatternBodyReaderTest {
protected:
    std::unique_ptr<modFeature> Scale(host::HostDocument* doc) { return Make<modScale, modCvScale>(doc, "Grown"); }
    // The cast is unchecked, so this holds only for features whose reader is a modCvScale, as
    // Scale makes them.
    static modCvScale* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvScale*>(f->reader); }
};

TEST_F(ScaleReader, ReadsTypeFlagAndFactors)
{
    // While the scale is uniform its single factor shows up in all three values: 2, 2, 2 in
    // revision 1 and 3, 3, 3 in revision 2.
    for (auto [doc, factor] : {std::pair{m_rev1, 2.0}, std::pair{m_rev2, 3.0}}) {
        auto f = Scale(doc);
        EXPECT_EQ(R(f)->scaleType.value, 1);
        EXPECT_TRUE(R(f)->uniform.value);
        EXPECT_DOUBLE_EQ(R(f)->factorX.value, factor);
        EXPECT_DOUBLE_EQ(R(f)->factorY.value, factor);
        EXPECT_DOUBLE_EQ(R(f)->factorZ.value, factor);
    }
    // Not uniform: each factor as the host keeps it.
    Parameter(m_rev2, "Grown", "Uniform")->number = 0;
    Parameter(m_rev2, "Grown", "FactorY")->number = 4;
    // A new reader is needed to see the two parameters just changed. Z now reads 1 rather than 3,
    // because the common factor no longer stands in for it.
    auto f = Scale(m_rev2);
    EXPECT_FALSE(R(f)->uniform.value);
    EXPECT_DOUBLE_EQ(R(f)->factorY.value, 4.0);
    EXPECT_DOUBLE_EQ(R(f)->factorZ.value, 1.0);
    // Without a definition: type 0, not uniform (unlike a new reader), factors 1.
    modScale bare(nullptr, nullptr);
    // The reader is attached by hand because there is no host feature to make it from. Its
    // starting values can then be told apart from those a failed read leaves.
    bare.reader = new modCvScale(&bare);
    auto* r = static_cast<modCvScale*>(bare.reader);
    EXPECT_TRUE(r->uniform.value);
    EXPECT_FALSE(bare.ReadDefinition());
    EXPECT_FALSE(r->uniform.value);
    EXPECT_EQ(r->scaleType.value, 0);
    EXPECT_DOUBLE_EQ(r->factorX.value, 1.0);
    EXPECT_FALSE(bare.WriteDefinition());
}

TEST_F(ScaleReader, ParameterScoresAndRecords)
{
    // Apart from type1, the values describe revision 2. Revision 1 stays uniform with factor 2,
    // and the Y and Z factors of revision 2 count only when it is not uniform.
    struct Case {
        const char* what;
        double uniform2, factor2, factorY2, factorZ2;
        long type1, type2;
        double score;
        std::vector<std::string> records;
    };
    // Two uniform scales are scored over type, flag and one factor, so 2 against 3 gives 2 of 3.
    // If one side is not uniform, all three factors count and the total is 5: differing flags
    // alone leave 4 of 5, and a Y factor of 3 against 2 leaves 3 of 5.
    const Case cases[] = {
        {"2 against 3", 1, 3, 1, 1, 1, 1, 2.0 / 3.0, {"m214||0|2.000000|3.000000"}},
        {"2 against 2", 1, 2, 1, 1, 1, 1, 1.0, {}},
        {"within 1e-9", 1, 2 + 1e-10, 1, 1, 1, 1, 1.0, {}},
        // Uniform against not uniform with (2, 2, 2): the flags differ, the three factors agree.
        {"uniform against (2, 2, 2)", 0, 2, 2, 2, 1, 1, 4.0 / 5.0, {"m209||0|m1|m2"}},
        {"(2, 2, 2) against (2, 3, 2)", 0, 2, 3, 2, 1, 1, 3.0 / 5.0, {"m209||0|m1|m2", "m211||0|2.000000|3.000000"}},
        {"about the origin against a coordinate system", 1, 2, 1, 1, 1, 2, 2.0 / 3.0, {"m208||0|m270|m271"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parameters stay in the documents from one case to the next, so every case sets all six
        // before its readers are made.
        Parameter(m_rev1, "Grown", "ScaleType")->number = double(c.type1);
        Parameter(m_rev2, "Grown", "ScaleType")->number = double(c.type2);
        Parameter(m_rev2, "Grown", "Uniform")->number = c.uniform2;
        Parameter(m_rev2, "Grown", "Factor")->number = c.factor2;
        Parameter(m_rev2, "Grown", "FactorY")->number = c.factorY2;
        Parameter(m_rev2, "Grown", "FactorZ")->number = c.factorZ2;
        auto a = Scale(m_rev1);
        auto b = Scale(m_rev2);
        RecordList list;
        EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        // The score-only call must give the same result without looking up any message text; the
        // lookup count is taken after the recording comparison, which may use texts.
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(a->GetParamScore(b.get()), c.score);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
        // Only two scales about coordinate systems compare references.
        EXPECT_DOUBLE_EQ(a->CompareReferences(b.get(), nullptr), 1.0);
    }
    // A feature with no reader scores 0 on both comparisons, instead of counting as equal.
    modScale none(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(Scale(m_rev1)->CompareParams(&none, nullptr), 0.0);
    EXPECT_DOUBLE_EQ(Scale(m_rev1)->CompareReferences(&none, nullptr), 0.0);
}

TEST_F(ScaleReader, CoordinateSystemsOfTwoScales)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2}) {
        // Both sides need type 2, otherwise the references are not compared and the score would be
        // 1 whatever the frames are.
        Parameter(doc, "Grown", "ScaleType")->number = 2;
        Parameter(doc, "Grown", "CoordinateSystem")->text = "Frame";
    }
    // The frames lie 10 mm apart.
    RecordList list;
    EXPECT_DOUBLE_EQ(Scale(m_rev1)->CompareReferences(Scale(m_rev2).get(), list.Get()), 0.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m213|m422 m424|0|-|-"});
    RecordList same;
    // Each temporary feature lives until the end of the full expression, so the raw pointer passed
    // from the second one stays valid during the call.
    EXPECT_DOUBLE_EQ(Scale(m_rev1)->CompareReferences(Scale(m_rev1).get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    // Without a reference feature on one side nothing is counted.
    Parameter(m_rev2, "Grown", "CoordinateSystem")->text = "";
    RecordList none;
    EXPECT_DOUBLE_EQ(Scale(m_rev1)->CompareReferences(Scale(m_rev2).get(), none.Get()), 1.0);
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(ScaleReader, WrittenFactorsRebuildTheBody)
{
    auto a = Scale(m_rev1);
    auto b = Scale(m_rev2);
    // The unscaled volume, two marked plates because the body is doubled before it is scaled.
    // Volume grows with the product of the three factors: 2 gives 8 times this, 3 gives 27 times,
    // and 2, 3, 4 gives 24 times.
    const double plate = 2 * MarkedVolume(4, 3);
    ASSERT_NEAR(PartVolume(m_rev1), 8 * plate, 1e-12);
    // Revision 2's factor 3.
    a->CopyValues(b.get());
    EXPECT_DOUBLE_EQ(R(a)->factorX.value, 3.0);
    EXPECT_TRUE(a->WriteDefinition());
    EXPECT_NEAR(PartVolume(m_rev1), 27 * plate, 1e-11);
    EXPECT_EQ(Parameter(m_rev1, "Grown", "Factor")->number, 3.0);
    // Not uniform: 2, 3 and 4 along the axes.
    R(a)->uniform.value = false;
    R(a)->factorX.value = 2;
    R(a)->factorY.value = 3;
    R(a)->factorZ.value = 4;
    EXPECT_TRUE(a->WriteDefinition());
    EXPECT_NEAR(PartVolume(m_rev1), 24 * plate, 1e-11);
    // Reading again replaces the values set above with the host's, so the checks below show what
    // was really stored.
    ASSERT_TRUE(a->ReadDefinition());
    EXPECT_FALSE(R(a)->uniform.value);
    EXPECT_DOUBLE_EQ(R(a)->factorZ.value, 4.0);
    // Copied while uniform, the second and third factors follow the first.
    R(b)->factorY.value = 7;
    a->CopyValues(b.get());
    EXPECT_TRUE(R(a)->uniform.value);
    EXPECT_DOUBLE_EQ(R(a)->factorY.value, 3.0);
    EXPECT_DOUBLE_EQ(R(a)->factorZ.value, 3.0);
    // A type the host refuses leaves the part as it was.
    R(a)->scaleType.value = 5;
    // The volume stays at 24 times the plate, although the copy just before put a uniform factor
    // of 3 in the reader; neither that factor nor the type reaches the part.
    EXPECT_FALSE(a->WriteDefinition());
    EXPECT_NEAR(PartVolume(m_rev1), 24 * plate, 1e-11);
}

class BodyKindReaders : public SolidReaderTest {
protected:
    // This override replaces the base's set-up, so it has to call it before opening the two
    // revisions.
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteBodyPart);
    }
    template <class Kind, class Reader>
    std::unique_ptr<modFeature> Body(host::HostDocument* doc, const char* name)
    {
        return Make<Kind, Reader>(doc, name);
    }
};

TEST_F(BodyKindReaders, BodiesOfTheFeatures)
{
    struct Case {
        const char* name1;
        const char* name2;
        double score;
        std::vector<std::string> records;
    };
    // A difference in body count is recorded with both counts, 0 and 1, while equal counts with
    // differing bodies give a record without values. Two features that both have no body agree and
    // score 1.
    const Case cases[] = {
        {"Base", "Base", 1.0, {}},
        // The imported block with a hole more.
        {"Block", "Block", 0.0, {"m40|m39|0|-|-"}},
        // No body against one.
        {"Stocky", "Base", 0.0, {"m40||0|m203 0|m203 1"}},
        {"Stocky", "Flipped", 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        auto a = Body<modBaseBody, modCvBaseBody>(m_rev1, c.name1);
        auto b = Body<modBaseBody, modCvBaseBody>(m_rev2, c.name2);
        RecordList list;
        EXPECT_DOUBLE_EQ(a->CompareReferences(b.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        // Asked again without a list, the score must be the same; the selection checks below
        // therefore cover both calls.
        EXPECT_DOUBLE_EQ(a->CompareReferences(b.get(), nullptr), c.score);
        // The selection made for the comparison is cleared again.
        EXPECT_TRUE(m_rev1->Selection().empty());
        EXPECT_TRUE(m_rev2->Selection().empty());
    }
    // The imported reader compares bodies too; a suppressed feature is not compared.
    auto block1 = Body<modImported, modCvImported>(m_rev1, "Block");
    auto block2 = Body<modImported, modCvImported>(m_rev2, "Block");
    EXPECT_DOUBLE_EQ(block1->CompareReferences(block2.get(), nullptr), 0.0);
    VARIANT_BOOL done = VARIANT_FALSE;
    // The reader was made before the suppression, so the comparison has to notice the feature's
    // present state. The flag is tested against 0 because VARIANT_TRUE is -1, not 1.
    block2->hostFeature->SetSuppression(0, nullptr, &done);
    ASSERT_NE(done, 0);
    EXPECT_DOUBLE_EQ(block1->CompareReferences(block2.get(), nullptr), 1.0);
    // A body count below 0 is no body.
    {
        platform::requestlog::Scope log;
        // Base against Stocky is normally one body against none and would score 0. With -4 taken
        // as no body, neither side has one and the score is 1 without a record.
        platform::requestlog::InjectAnswer("IFeatureBodies::GetBodyCount", -4);
        auto base1 = Body<modBaseBody, modCvBaseBody>(m_rev1, "Base");
        RecordList none;
        EXPECT_DOUBLE_EQ(base1->CompareReferences(Body<modBaseBody, modCvBaseBody>(m_rev2, "Stocky").get(), none.Get()), 1.0);
        EXPECT_EQ(none.Size(), 0);
        // Cleared so that the comparison below gets the host's own body counts again.
        platform::requestlog::ClearInjections();
    }
    // The other feature without a host feature.
    modBaseBody bare(nullptr, nullptr);
    bare.reader = new modCvBaseBody(&bare);
    // A missing host feature scores 0, unlike the suppressed one above, which scores 1.
    EXPECT_DOUBLE_EQ(block1->CompareReferences(&bare, nullptr), 0.0);
}

TEST_F(BodyKindReaders, TheHostAnswersAFeaturesBodies)
{
    com::ComPtr<IFeature> block = FeatureNamed(m_rev2, "Block");
    com::ComPtr<IFeatureBodies> bodies = block.As<IFeatureBodies>();
    ASSERT_TRUE(bodies);
    // Starts at -1, which no correct answer gives, so a call that leaves the output untouched is
    // noticed.
    long n = -1;
    ASSERT_EQ(bodies->GetBodyCount(&n), S_OK);
    EXPECT_EQ(n, 1);
    IBody2* got[2] = {nullptr, nullptr};
    // Room for two but only one body: the call fills the first slot, leaves the second null and
    // reports the shortfall with S_FALSE.
    EXPECT_EQ(bodies->GetBodies(2, got), S_FALSE);
    EXPECT_EQ(got[0], m_rev2->Bodies()[1].Get());
    EXPECT_EQ(got[1], nullptr);
    // The returned pointer carries a reference that the caller must give back, since a plain array
    // does not release it.
    got[0]->Release();
    EXPECT_EQ(bodies->GetBodies(-1, got), E_INVALIDARG);
    // A feature without faces owns no body; a suppressed one none either.
    long none = -1;
    FeatureNamed(m_rev2, "Stocky").As<IFeatureBodies>()->GetBodyCount(&none);
    EXPECT_EQ(none, 0);
    VARIANT_BOOL done = VARIANT_FALSE;
    block->SetSuppression(0, nullptr, &done);
    // The interface obtained before the suppression remains usable and answers for the feature's
    // new state: the count drops from 1 to 0.
    bodies->GetBodyCount(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(BodyKindReaders, NothingToReadWriteOrCompareByParameters)
{
    auto base = Body<modBaseBody, modCvBaseBody>(m_rev1, "Base");
    auto imported = Body<modImported, modCvImported>(m_rev1, "Block");
    auto stock = Body<modStock, modCvStock>(m_rev1, "Stocky");
    auto mirrored = Body<modMirrorStock, modCvMirrorStock>(m_rev1, "Flipped");
    // Built directly on the host feature and document, without attaching a reader as the other
    // four have.
    modUnsupportedFeat unsupported(FeatureNamed(m_rev1, "Block").Get(), m_rev1->AsModelDoc());
    auto other = Body<modBaseBody, modCvBaseBody>(m_rev2, "Block");
    // With no parameters to tell apart, each of these scores 1 against a feature of another kind
    // and even against null. Reading succeeds, but writing reports false because nothing is
    // written.
    for (modFeature* f : {base.get(), imported.get(), stock.get(), mirrored.get()}) {
        SCOPED_TRACE(std::string(f->GetName().GetString()));
        EXPECT_TRUE(f->ReadDefinition());
        EXPECT_FALSE(f->WriteDefinition());
        RecordList list;
        EXPECT_DOUBLE_EQ(f->CompareParams(other.get(), list.Get()), 1.0);
        EXPECT_EQ(list.Size(), 0);
        EXPECT_DOUBLE_EQ(f->CompareParams(nullptr, nullptr), 1.0);
    }
    // The type stays unsupported although the host feature is the same Block that the imported
    // reader handles. Unlike the four above, this kind reports true for writing as well.
    EXPECT_EQ(unsupported.GetFeatureType(), qmsrvFeatUnsupported);
    EXPECT_EQ(std::string(unsupported.GetName().GetString()), "Block");
    EXPECT_TRUE(unsupported.ReadDefinition());
    EXPECT_TRUE(unsupported.WriteDefinition());
    EXPECT_DOUBLE_EQ(unsupported.CompareParams(other.get(), nullptr), 1.0);
    // Stock parts compare the faces their features made: neither made any.
    auto stock2 = Body<modStock, modCvStock>(m_rev2, "Stocky");
    EXPECT_DOUBLE_EQ(stock->CompareReferences(stock2.get(), nullptr), 1.0);
}

}  // namespace scale_test
}  // namespace halvory::test
