// The hole-wizard reader on two revisions of a plate: what it reads by hole type, the scores
// and records of holes of the same and of different types, the thread-hole score, placement
// sketches, host gets that fail, and values written back and rebuilt.
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvHole.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace wzd_hole_test {

namespace requestlog = platform::requestlog;

const double kDrill = 118.0 * M_PI / 180;

class WzdHoleReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteHolePlate);
    }
    std::unique_ptr<modFeature> Hole(host::HostDocument* doc, const char* name)
    {
        return Make<modWzdHole, modCvWzdHole>(doc, name);
    }
    static modCvWzdHole* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvWzdHole*>(f->reader); }
    static std::vector<double> Dimensions(const std::unique_ptr<modFeature>& f)
    {
        std::vector<double> out;
        for (modParam<double>* p : R(f)->dimensions)
            out.push_back(p->value);
        return out;
    }
    // The text the host definition of the named feature holds now.
    static std::string HostText(host::HostDocument* doc, const char* name, HRESULT (IWizardHoleFeatureData::*get)(BSTR*))
    {
        com::ComPtr<IWizardHoleFeatureData> d = KindDefinition<IWizardHoleFeatureData>(doc, name);
        BSTR text = nullptr;
        if (d)
            (d.Get()->*get)(&text);
        std::string out = com::ToString(text);
        SysFreeString(text);
        return out;
    }
};

// The volume OCCT gives a cylinder of that radius and height.
double CylinderVolume(double radius, double height)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(BRepPrimAPI_MakeCylinder(radius, height).Shape(), props);
    return props.Mass();
}

std::vector<double> Padded(std::vector<double> values)
{
    values.resize(modCvWzdHole::kDimensionCount, 0.0);
    return values;
}

TEST_F(WzdHoleReader, ReadsTheDimensionsOfItsType)
{
    auto plain = Hole(m_rev1, "Plain");
    auto bored = Hole(m_rev1, "Bored");
    auto sunk = Hole(m_rev2, "Sunk");
    auto tapped = Hole(m_rev1, "Tapped");
    auto drilled = Hole(m_rev1, "Drilled");
    ASSERT_NE(R(plain)->definition, nullptr);
    EXPECT_EQ(R(plain)->holeType.value, 0);
    EXPECT_EQ(R(plain)->endCondition.value, 0);
    EXPECT_EQ(R(plain)->GetHoleCategory(), 0);
    EXPECT_EQ(Dimensions(plain), Padded({0.006, 0.01}));
    // A type of category 0 reads no texts (the host holds its default standard).
    EXPECT_EQ(R(plain)->holeText[0].value, "");
    EXPECT_EQ(HostText(m_rev1, "Plain", &IWizardHoleFeatureData::GetStandard), "ISO");

    EXPECT_EQ(R(bored)->holeType.value, 10);
    EXPECT_EQ(R(bored)->GetHoleCategory(), 1);
    EXPECT_EQ(Dimensions(bored), Padded({0.005, 0.012, 0.009, 0.004, kDrill, 0.0}));
    EXPECT_EQ(R(bored)->holeText[0].value, "ISO");
    EXPECT_EQ(R(bored)->holeText[1].value, "Socket head cap screw");
    EXPECT_EQ(R(bored)->holeText[2].value, "M5");
    EXPECT_EQ(R(bored)->countersinkChoice.value, 0);
    EXPECT_EQ(R(bored)->tapChoice.value, 0);

    // Type 29: "Thru Hole Dia.", "Thru Hole Depth", "C'Sink Dia.", "C'Sink Angle", "Head Clearance".
    EXPECT_EQ(R(sunk)->GetHoleCategory(), 2);
    EXPECT_EQ(Dimensions(sunk), Padded({0.004, 0.01, 0.008, M_PI / 2, 0.0}));
    EXPECT_EQ(R(sunk)->countersinkChoice.value, 1);
    EXPECT_EQ(R(sunk)->tapChoice.value, 0);

    EXPECT_EQ(R(tapped)->GetHoleCategory(), 4);
    EXPECT_EQ(Dimensions(tapped), Padded({0.0042, 0.012, 0.005, 0.008}));
    EXPECT_EQ(R(tapped)->tapChoice.value, 1);
    EXPECT_EQ(R(tapped)->holeText[2].value, "M5");

    EXPECT_EQ(Dimensions(drilled), Padded({0.0042, 0.01, 0.005}));
    for (const char* name : {"Plain", "Bored", "Sunk", "Tapped", "Drilled", "Blind", "Drafted", "Moved"})
        for (host::HostDocument* doc : {m_rev1, m_rev2}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
}

TEST_F(WzdHoleReader, ParameterScoresAndRecords)
{
    struct Case {
        const char* name;
        double score;
        double paramScore;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"Plain", 3.0 / 4.0, 3.0 / 4.0, {"m153||1|0.006000|0.006500"}},
        {"Bored", 10.0 / 11.0, 7.0 / 8.0, {"m168||1|0.004000|0.005000"}},
        // "Drill Angle" of type 24 has no counterpart in type 29.
        {"Sunk", 9.0 / 12.0, 6.0 / 8.0, {"m187||0|m392|m397", "m794||0|m795|m796"}},
        // Type 48 sets no thread depth: it is not compared (the score without records does).
        {"Tapped", 8.0 / 9.0, 4.0 / 6.0, {"m187||0|m401|m401"}},
        // Only "Depth" pairs; four names have no counterpart.
        {"Drilled", 2.0 / 7.0, 2.0 / 5.0, {"m187||0|m370|m374"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f1 = Hole(m_rev1, c.name);
        auto f2 = Hole(m_rev2, c.name);
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), nullptr), c.score);
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), c.paramScore);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
        EXPECT_DOUBLE_EQ(f1->CompareParams(f1.get(), nullptr), 1.0);
    }
    // An angle that differs is recorded with kind 3.
    auto bored1 = Hole(m_rev1, "Bored");
    auto bored2 = Hole(m_rev2, "Bored");
    R(bored2)->Dimension(4)->value = M_PI / 2;
    RecordList angles;
    EXPECT_DOUBLE_EQ(bored1->CompareParams(bored2.get(), angles.Get()), 9.0 / 11.0);
    EXPECT_EQ(RecordTexts(angles), (std::vector<std::string>{"m168||1|0.004000|0.005000", "m164||3|2.059489|1.570796"}));
    // A hole of another type without a reader of this kind: 0.
    EXPECT_DOUBLE_EQ(bored1->CompareParams(nullptr, nullptr), 0.0);
}

TEST_F(WzdHoleReader, EndConditionsOtherThanBlindLeaveTheDepthsOut)
{
    auto a = Hole(m_rev1, "Bored");
    auto b = Hole(m_rev1, "Bored");
    R(b)->endCondition.value = 1;
    R(b)->Dimension(1)->value = 0.03;  // "Hole Depth"
    R(b)->Dimension(3)->value = 0.006; // "C'Bore Depth" still counts
    RecordList list;
    // Type, end condition, three texts, and five names without "Hole Depth".
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), list.Get()), 8.0 / 10.0);
    EXPECT_EQ(RecordTexts(list), (std::vector<std::string>{"m188||0|m41|m42", "m168||1|0.004000|0.006000"}));
    R(a)->endCondition.op = modParamOpNone;
    RecordList uncompared;
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), uncompared.Get()), 8.0 / 9.0);
    EXPECT_EQ(RecordTexts(uncompared), std::vector<std::string>{"m168||1|0.004000|0.006000"});
    // Between a type-0 and a type-25 hole the names pair across the groups.
    auto plain = Hole(m_rev1, "Plain");
    auto through = Hole(m_rev1, "Plain");
    R(through)->holeType.value = 25;
    EXPECT_EQ(CountUnmatchedHoleParams(0, 25), 0);
    RecordList types;
    EXPECT_DOUBLE_EQ(plain->CompareParams(through.get(), types.Get()), 3.0 / 4.0);
    EXPECT_EQ(RecordTexts(types), std::vector<std::string>{"m187||0|m369|m393"});
}

TEST_F(WzdHoleReader, SubTypesAndPlacements)
{
    auto sunk1 = Hole(m_rev1, "Sunk");
    auto sunk2 = Hole(m_rev2, "Sunk");
    RecordList list;
    EXPECT_DOUBLE_EQ(sunk1->CompareSubType(sunk2.get(), list.Get()), 0.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m187||0|24|29"});
    EXPECT_DOUBLE_EQ(sunk1->CompareSubType(sunk1.get(), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(R(sunk1)->GetSubTypeScore(sunk2.get()), 0.0);
    EXPECT_DOUBLE_EQ(R(sunk1)->GetSubTypeScore(sunk1.get()), 1.0);
    R(sunk1)->holeType.op = modParamOpNone;
    EXPECT_DOUBLE_EQ(sunk1->CompareSubType(sunk2.get(), nullptr), -1.0);
    EXPECT_DOUBLE_EQ(R(sunk1)->GetSubTypeScore(sunk2.get()), -1.0);
    R(sunk1)->holeType.op = modParamOpExcluded;
    EXPECT_DOUBLE_EQ(R(sunk1)->GetSubTypeScore(sunk2.get()), -2.0);
    EXPECT_DOUBLE_EQ(R(sunk1)->GetSubTypeScore(nullptr), 0.0);

    // The same placement sketch in both revisions; two holes placed apart differ by their
    // sketches (one point each).
    auto plain1 = Hole(m_rev1, "Plain");
    auto plain2 = Hole(m_rev2, "Plain");
    auto bored2 = Hole(m_rev2, "Bored");
    RecordList same;
    EXPECT_DOUBLE_EQ(plain1->CompareReferences(plain2.get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    RecordList apart;
    EXPECT_DOUBLE_EQ(plain1->CompareReferences(bored2.get(), apart.Get()), 1.0 / 2.0);
    EXPECT_EQ(RecordTexts(apart), std::vector<std::string>{"m189|m190|0|-|-"});
}

// Against a tapped hole of type 1 a diameter of this hole is compared with the major diameter
// and, when that fails, with the minor one; what earlier names matched keeps counting.
TEST_F(WzdHoleReader, ThreadHoleScoreKeepsEarlierMatches)
{
    auto drilled1 = Hole(m_rev1, "Drilled");  // type 1: minor 4.2, depth 10, major 5 mm
    struct Case {
        int type;
        std::vector<double> dims;
        double score;
    };
    const Case cases[] = {
        // "Diameter" matches the major one, "C-Bore Diameter" neither: 1 of 2, then "Depth",
        // type and end condition: 3 of 5.
        {2, {0.005, 0.01, 0.009, 0.004}, 3.0 / 5.0},
        // "C-Bore Diameter" matches the minor one.
        {2, {0.005, 0.01, 0.0042, 0.004}, 4.0 / 5.0},
        // "Hole Dia." and "C'Bore Dia."; "Hole Depth" pairs with "Depth".
        {10, {0.005, 0.01, 0.009, 0.004, kDrill, 0.0}, 3.0 / 5.0},
        // The first diameter fails both, the second matches the major one.
        {10, {0.009, 0.01, 0.005, 0.004, kDrill, 0.0}, 3.0 / 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto hole = Hole(m_rev1, "Bored");
        R(hole)->holeType.value = c.type;
        for (size_t i = 0; i < c.dims.size(); ++i)
            R(hole)->Dimension(int(i))->value = c.dims[i];
        EXPECT_DOUBLE_EQ(R(hole)->GetParamScoreWithThreadHole(drilled1.get()), c.score);
        EXPECT_DOUBLE_EQ(hole->GetParamScore(drilled1.get()), c.score);
    }
    // Type 5 against type 1 goes this way, type 1 against type 5 does not.
    auto drilled2 = Hole(m_rev2, "Drilled");
    EXPECT_DOUBLE_EQ(drilled2->GetParamScore(drilled1.get()), 3.0 / 4.0);
    EXPECT_DOUBLE_EQ(drilled1->GetParamScore(drilled2.get()), 2.0 / 5.0);
    // A diameter not compared (operator 0) is not tried at all.
    R(drilled2)->Dimension(0)->op = modParamOpNone;
    EXPECT_DOUBLE_EQ(drilled2->GetParamScore(drilled1.get()), 2.0 / 3.0);
}

TEST_F(WzdHoleReader, FailedHostGetsLeaveThePresets)
{
    std::vector<std::string> gets = {"GetType", "GetEndCondition", "GetStandard", "GetFastenerType", "GetFastenerSize",
                                     "GetCountersinkChoice", "GetTapChoice"};
#define HALVORY_TEST_GET(name) gets.push_back("Get" #name);
    HALVORY_WIZARD_HOLE_VALUES(HALVORY_TEST_GET)
#undef HALVORY_TEST_GET
    ASSERT_EQ(gets.size(), 37u);
    requestlog::Scope scope;
    for (const std::string& get : gets)
        if (get != "GetType")
            requestlog::InjectFailure("IWizardHoleFeatureData::" + get);
    // The type is read; every other get fails.
    auto tapped = Hole(m_rev1, "Tapped");
    EXPECT_EQ(R(tapped)->holeType.value, 33);
    EXPECT_EQ(R(tapped)->endCondition.value, -1);
    EXPECT_EQ(R(tapped)->tapChoice.value, 0);
    EXPECT_EQ(R(tapped)->holeText[0].value, "");
    EXPECT_EQ(Dimensions(tapped), Padded({}));
    auto sunk = Hole(m_rev2, "Sunk");
    EXPECT_EQ(R(sunk)->countersinkChoice.value, 0);
    EXPECT_EQ(Dimensions(sunk), Padded({}));
    // Every get fails: type -1 has no names and category 0.
    requestlog::InjectFailure("IWizardHoleFeatureData::GetType");
    auto plain = Hole(m_rev1, "Plain");
    EXPECT_EQ(R(plain)->holeType.value, -1);
    EXPECT_EQ(R(plain)->endCondition.value, -1);
    EXPECT_EQ(R(plain)->GetHoleCategory(), 0);
    EXPECT_EQ(Dimensions(plain), Padded({}));
    EXPECT_TRUE(plain->ReadDefinition());
    // Two unread holes still compare: type and end condition agree, no names.
    auto bored = Hole(m_rev1, "Bored");
    EXPECT_DOUBLE_EQ(plain->CompareParams(bored.get(), nullptr), 1.0);
}

TEST_F(WzdHoleReader, WritesTextsOnlyOutsideTheFirstTenTypes)
{
    // Plain made a countersunk hole (type 3): its texts are not put, the host keeps its own.
    auto plain = Hole(m_rev1, "Plain");
    modCvWzdHole* p = R(plain);
    p->holeType.value = 3;
    // "Diameter", "Depth", "C-Sink Angle", "C-Sink Diameter"
    const std::vector<double> sunk = {0.006, 0.01, M_PI / 2, 0.01};
    for (size_t i = 0; i < sunk.size(); ++i)
        p->Dimension(int(i))->value = sunk[i];
    for (auto& text : p->holeText)
        text.value = "changed";
    EXPECT_TRUE(plain->WriteDefinition());
    EXPECT_EQ(HostText(m_rev1, "Plain", &IWizardHoleFeatureData::GetStandard), "ISO");
    EXPECT_EQ(HostText(m_rev1, "Plain", &IWizardHoleFeatureData::GetFastenerSize), "");
    auto reread = Hole(m_rev1, "Plain");
    EXPECT_EQ(R(reread)->holeType.value, 3);
    EXPECT_EQ(Dimensions(reread), Padded(sunk));
    // A type-10 hole puts them.
    auto bored = Hole(m_rev1, "Bored");
    R(bored)->holeText[0].value = "ANSI Metric";
    R(bored)->holeText[1].value = "Hex bolt";
    R(bored)->holeText[2].value = "M6";
    EXPECT_TRUE(bored->WriteDefinition());
    EXPECT_EQ(HostText(m_rev1, "Bored", &IWizardHoleFeatureData::GetStandard), "ANSI Metric");
    EXPECT_EQ(HostText(m_rev1, "Bored", &IWizardHoleFeatureData::GetFastenerType), "Hex bolt");
    EXPECT_EQ(HostText(m_rev1, "Bored", &IWizardHoleFeatureData::GetFastenerSize), "M6");
    long code = -1;
    FeatureNamed(m_rev1, "Plain")->GetErrorCode(&code);
    EXPECT_EQ(code, 0);
}

TEST_F(WzdHoleReader, ANewDiameterAndDepthRebuildToTheNewHole)
{
    const double before = PartVolume(m_rev1);
    ASSERT_GT(before, 0.0);
    auto plain = Hole(m_rev1, "Plain");
    R(plain)->Dimension(0)->value = 0.007;
    R(plain)->Dimension(1)->value = 0.012;
    EXPECT_TRUE(plain->WriteDefinition());
    const double expected = before + CylinderVolume(0.003, 0.01) - CylinderVolume(0.0035, 0.012);
    EXPECT_NEAR(PartVolume(m_rev1), expected, 1e-12);
    // A hole the host cannot make is refused, and the held definition is the host's again.
    const double volume = PartVolume(m_rev1);
    R(plain)->Dimension(0)->value = -0.001;
    EXPECT_FALSE(plain->WriteDefinition());
    double held = 0.0;
    R(plain)->definition->GetDiameter(&held);
    EXPECT_DOUBLE_EQ(held, 0.007);
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), volume);
}

TEST_F(WzdHoleReader, CopiedValuesRebuildToTheOtherRevision)
{
    const double volume2 = PartVolume(m_rev2);
    ASSERT_GT(std::abs(PartVolume(m_rev1) - volume2), 1e-9);
    for (const char* name : {"Plain", "Bored", "Sunk", "Tapped", "Drilled"}) {
        SCOPED_TRACE(name);
        auto f1 = Hole(m_rev1, name);
        auto f2 = Hole(m_rev2, name);
        f1->CopyValues(f2.get());
        EXPECT_TRUE(f1->WriteDefinition());
        auto reread = Hole(m_rev1, name);
        EXPECT_EQ(Dimensions(reread), Dimensions(f2));
        EXPECT_DOUBLE_EQ(reread->GetParamScore(f2.get()), 1.0);
    }
    for (const char* name : {"Blind", "Drafted", "Moved"}) {
        SCOPED_TRACE(name);
        auto f1 = Make<modHole, modCvHole>(m_rev1, name);
        auto f2 = Make<modHole, modCvHole>(m_rev2, name);
        f1->CopyValues(f2.get());
        // The end condition is not copied.
        auto* h1 = static_cast<modCvHole*>(f1->reader);
        auto* h2 = static_cast<modCvHole*>(f2->reader);
        EXPECT_EQ(h1->endCondition.value, 0);
        h1->endCondition = h2->endCondition;
        EXPECT_TRUE(f1->WriteDefinition());
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), nullptr), 1.0);
    }
    // Moved only moved: the volumes agree.
    EXPECT_NEAR(PartVolume(m_rev1), volume2, 1e-12);
    // A value excluded on the other side is not copied; type and end condition always are.
    auto bored1 = Hole(m_rev1, "Bored");
    auto sunk2 = Hole(m_rev2, "Sunk");
    R(sunk2)->Dimension(0)->op = modParamOpExcluded;
    R(sunk2)->endCondition.op = modParamOpExcluded;
    bored1->CopyValues(sunk2.get());
    EXPECT_DOUBLE_EQ(R(bored1)->Dimension(0)->value, 0.005);
    EXPECT_DOUBLE_EQ(R(bored1)->Dimension(2)->value, 0.008);
    EXPECT_EQ(R(bored1)->holeType.value, 29);
    EXPECT_EQ(R(bored1)->endCondition.op, modParamOpExcluded);
    EXPECT_EQ(R(bored1)->holeText[1].value, "Socket head cap screw");
}

}  // namespace wzd_hole_test
}  // namespace halvory::test
