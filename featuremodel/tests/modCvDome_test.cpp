// The dome and rib readers on two revisions of a part each: what they read, the scores and
// records of their comparisons (a dome's direction, sketch and faces among them), and values
// copied from one revision and written into the other.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvDome.h"
#include "featuremodel/modCvRib.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {
namespace dome_test {

// The volume of a spherical cap of height h on a circle of radius a.
double CapVolume(double a, double h)
{
    return M_PI * h * (3 * a * a + h * h) / 6;
}

class DomeReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteDomePart);
    }
    // Domes make their own reader.
    std::unique_ptr<modFeature> Dome(host::HostDocument* doc, const char* name)
    {
        com::ComPtr<IFeature> f = FeatureNamed(doc, name);
        EXPECT_TRUE(f) << name;
        m_held.push_back(f);
        return std::make_unique<modDome>(f.Get(), doc->AsModelDoc());
    }
    static modCvDome* R(const std::unique_ptr<modFeature>& f) { return dynamic_cast<modCvDome*>(f->reader); }
};

TEST_F(DomeReader, ReadsItsFlagsAndHeight)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Cap", "Caps"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
    auto cap1 = Dome(m_rev1, "Cap");
    auto cap2 = Dome(m_rev2, "Cap");
    ASSERT_NE(R(cap1), nullptr);
    ASSERT_NE(R(cap1)->definition, nullptr);
    EXPECT_FALSE(R(cap1)->flag1.value);
    EXPECT_FALSE(R(cap1)->flag2.value);
    EXPECT_DOUBLE_EQ(R(cap1)->distance.value, 0.005);
    EXPECT_DOUBLE_EQ(R(cap2)->distance.value, 0.006);
    // The direction edge changes nothing of the shape: the two caps differ by their heights.
    EXPECT_NEAR(PartVolume(m_rev2) - PartVolume(m_rev1),
                CapVolume(0.005, 0.006) - CapVolume(0.005, 0.005) + CapVolume(0.005, 0.004), 1e-12);
    modDome bare(nullptr, nullptr);
    ASSERT_NE(bare.reader, nullptr);
    EXPECT_FALSE(bare.reader->ReadDefinition());
    EXPECT_FALSE(bare.reader->WriteDefinition());
}

TEST_F(DomeReader, ParametersAndReferences)
{
    auto cap1 = Dome(m_rev1, "Cap");
    auto cap2 = Dome(m_rev2, "Cap");
    auto caps1 = Dome(m_rev1, "Caps");
    auto caps2 = Dome(m_rev2, "Caps");
    RecordList params;
    EXPECT_DOUBLE_EQ(cap1->CompareParams(cap2.get(), params.Get()), 2.0 / 3.0);
    EXPECT_EQ(RecordTexts(params), std::vector<std::string>{"m15||1|0.005000|0.006000"});
    EXPECT_DOUBLE_EQ(caps1->GetParamScore(caps2.get()), 1.0);

    struct Case {
        const std::unique_ptr<modFeature>& a;
        const std::unique_ptr<modFeature>& b;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // A direction in one dome only; the one face agrees.
        {cap1, cap2, 0.0, {"m1148||0|m1146|m1149"}},
        {cap2, cap1, 0.0, {"m1148||0|m1149|m1146"}},
        // Two faces against three.
        {caps1, caps2, 0.0, {"m1305||0|2|3", "m16|m17|0|-|-"}},
        {cap2, cap2, 1.0, {}},
        {caps1, caps1, 1.0, {}},
        // Other faces: the first post against the second and third.
        {cap1, caps1, 0.0, {"m1305||0|1|2", "m16|m17|0|-|-"}},
    };
    for (const Case& c : cases) {
        RecordList list;
        EXPECT_DOUBLE_EQ(c.a->CompareReferences(c.b.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        EXPECT_DOUBLE_EQ(c.a->CompareReferences(c.b.get(), nullptr), c.score);
    }
    // One face each, on other posts: the faces differ.
    host::FeatureRecord* caps = m_rev1->FindFeatureByName("Caps");
    caps->references.pop_back();
    VARIANT_BOOL ok = 0;
    m_rev1->ForceRebuild3(VARIANT_FALSE, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    auto single = Dome(m_rev1, "Caps");
    auto cap = Dome(m_rev1, "Cap");
    RecordList faces;
    EXPECT_DOUBLE_EQ(cap->CompareReferences(single.get(), faces.Get()), 0.0);
    EXPECT_EQ(RecordTexts(faces), std::vector<std::string>{"m16|m17|0|-|-"});
    // Every access opened is closed again.
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
    modDome bare(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(cap1->CompareReferences(&bare, nullptr), 0.0);
    // A dome without a host feature keeps its defaults: no flags, no height.
    EXPECT_DOUBLE_EQ(cap1->CompareParams(&bare, nullptr), 2.0 / 3.0);
    modRib other(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(cap1->CompareParams(&other, nullptr), 0.0);
}

TEST_F(DomeReader, CopiedHeightRebuildsToTheOtherRevision)
{
    auto cap1 = Dome(m_rev1, "Cap");
    auto cap2 = Dome(m_rev2, "Cap");
    const double before = PartVolume(m_rev1);
    R(cap2)->flag1.op = modParamOpExcluded;
    R(cap2)->flag1.value = true;
    cap1->CopyValues(cap2.get());
    EXPECT_FALSE(R(cap1)->flag1.value);
    EXPECT_TRUE(cap1->WriteDefinition());
    EXPECT_NEAR(PartVolume(m_rev1) - before, CapVolume(0.005, 0.006) - CapVolume(0.005, 0.005), 1e-12);
    EXPECT_TRUE(cap1->ReadDefinition());
    EXPECT_DOUBLE_EQ(R(cap1)->distance.value, 0.006);
    // A height the host refuses: nothing changes, the held definition keeps the host's value.
    const double after = PartVolume(m_rev1);
    R(cap1)->distance.value = -0.001;
    EXPECT_FALSE(cap1->WriteDefinition());
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), after);
    double held = 0.0;
    R(cap1)->definition->GetHeight(&held);
    EXPECT_DOUBLE_EQ(held, 0.006);
}

class RibReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteRibPart);
    }
    std::unique_ptr<modFeature> Rib(host::HostDocument* doc) { return Make<modRib, modCvRib>(doc, "Gusset"); }
    static modCvRib* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvRib*>(f->reader); }
};

// The rib fills the triangle between its line and the corner (legs 30 mm), its thickness
// narrowing by the draft on both faces with the distance s from the line: the integral of
// (1 - s / h) |AB| (t - 2 s tan a) over 0..h, h the corner's distance from the line.
double RibVolume(double thickness, double angle)
{
    const double h = 0.03 / std::sqrt(2.0);
    return 0.03 * 0.03 * (thickness / 2 - std::tan(angle) * h / 3);
}

TEST_F(RibReader, ReadsComparesAndWrites)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2}) {
        long code = -1;
        FeatureNamed(doc, "Gusset")->GetErrorCode(&code);
        EXPECT_EQ(code, 0);
    }
    auto rib1 = Rib(m_rev1);
    auto rib2 = Rib(m_rev2);
    modCvRib* r = R(rib1);
    ASSERT_NE(r->definition, nullptr);
    EXPECT_TRUE(r->flag1.value);
    EXPECT_FALSE(r->flag2.value);
    EXPECT_FALSE(r->flag3.value);
    EXPECT_TRUE(r->flag4.value);
    EXPECT_TRUE(r->flag5.value);
    // Both sides and the second side on: side 2.
    EXPECT_EQ(r->side.value, 2);
    EXPECT_DOUBLE_EQ(r->value1.value, 2.0 * M_PI / 180);
    EXPECT_DOUBLE_EQ(r->value2.value, 0.003);
    EXPECT_EQ(r->choice1.value, 0);
    EXPECT_EQ(r->choice2.value, 0);

    // The rib's own volume, against the part without it.
    const double withRib = PartVolume(m_rev1);
    ASSERT_TRUE(rib1->reader->Suppress());
    EXPECT_NEAR(withRib - PartVolume(m_rev1), RibVolume(0.003, 2.0 * M_PI / 180), 1e-12);
    ASSERT_TRUE(rib1->reader->Unsuppress());

    // Flag 79, angle 84, flag 80, flag 81, side 1112, choice 799 and thickness 85.
    RecordList list;
    EXPECT_DOUBLE_EQ(rib1->CompareParams(rib2.get(), list.Get()), 5.0 / 7.0);
    EXPECT_EQ(RecordTexts(list),
              (std::vector<std::string>{"m84||3|0.034907|0.052360", "m85||1|0.003000|0.004000"}));
    EXPECT_DOUBLE_EQ(rib1->GetParamScore(rib2.get()), 5.0 / 7.0);
    // Undrafted on one side: neither the angle nor flag 80; the side's texts.
    R(rib2)->flag1.value = false;
    R(rib2)->flag4.value = false;
    R(rib2)->side.value = 1;
    RecordList sides;
    EXPECT_DOUBLE_EQ(rib1->CompareParams(rib2.get(), sides.Get()), 2.0 / 5.0);
    EXPECT_EQ(RecordTexts(sides), (std::vector<std::string>{"m79||0|m1|m2", "m1112||0|m1111|m1110",
                                                            "m85||1|0.003000|0.004000"}));
    // Extension types are compared only when both run normal to the sketch.
    R(rib2)->choice1.value = 1;
    R(rib2)->choice2.value = 1;
    RecordList choices;
    rib1->CompareParams(rib2.get(), choices.Get());
    EXPECT_EQ(RecordTexts(choices)[2], "m799||0|m1101|m1102");
    // Flag 79, flag 81, side, choice 799, choice 800 (0 against 1) and the thickness.
    R(rib1)->choice1.value = 1;
    EXPECT_DOUBLE_EQ(rib1->CompareParams(rib2.get(), nullptr), 2.0 / 6.0);

    // Copied and written: the other revision's rib.
    auto fresh2 = Rib(m_rev2);
    auto fresh1 = Rib(m_rev1);
    fresh1->CopyValues(fresh2.get());
    EXPECT_TRUE(fresh1->WriteDefinition());
    EXPECT_NEAR(PartVolume(m_rev1), PartVolume(m_rev2), 1e-12);
    EXPECT_TRUE(fresh1->ReadDefinition());
    EXPECT_DOUBLE_EQ(fresh1->CompareParams(fresh2.get(), nullptr), 1.0);
    // No draft without an angle; side and choices are not copied.
    R(fresh2)->value1.value = 0.0;
    R(fresh2)->side.value = 0;
    fresh1->CopyValues(fresh2.get());
    EXPECT_FALSE(R(fresh1)->flag1.value);
    EXPECT_EQ(R(fresh1)->side.value, 2);
    modRib bare(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(rib1->CompareParams(&bare, nullptr), 0.0);
}

}  // namespace dome_test
}  // namespace halvory::test
