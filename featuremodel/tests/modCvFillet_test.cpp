// The fillet and variable fillet readers on two revisions of a part: what they read by fillet
// type, the scores and records of their parameter and reference comparisons, and values copied
// from one revision and written into the other.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvFillet.h"
#include "featuremodel/modCvVariableFillet.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::test {
namespace fillet_test {

namespace requestlog = platform::requestlog;

class FilletReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteFilletPart);
    }
    std::unique_ptr<modFeature> Fillet(host::HostDocument* doc, const char* name)
    {
        return Make<modFillet, modCvFillet>(doc, name);
    }
    std::unique_ptr<modFeature> Var(host::HostDocument* doc, const char* name)
    {
        return Make<modVariableFillet, modCvVariableFillet>(doc, name);
    }
    static modCvFillet* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvFillet*>(f->reader); }
    static modCvVariableFillet* V(const std::unique_ptr<modFeature>& f)
    {
        return static_cast<modCvVariableFillet*>(f->reader);
    }
    static std::vector<double> Radii(const modCvFillet* r)
    {
        return std::vector<double>(r->itemRadii.value.begin(), r->itemRadii.value.end());
    }
    static std::vector<double> Values(const QMFpArray<modParam<double>*>& list)
    {
        std::vector<double> out;
        for (const modParam<double>* p : list)
            out.push_back(p->value);
        return out;
    }
};

TEST_F(FilletReader, ReadsTheValuesOfItsType)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Round", "Multi", "Face", "Var"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
    auto round = Fillet(m_rev2, "Round");
    ASSERT_NE(R(round)->definition, nullptr);
    EXPECT_EQ(R(round)->filletType.value, 0);
    EXPECT_DOUBLE_EQ(R(round)->radius.value, 0.004);
    EXPECT_EQ(R(round)->overflowType.value, 0);
    EXPECT_TRUE(R(round)->propagate.value);
    EXPECT_FALSE(R(round)->multipleRadius.value);
    EXPECT_EQ(R(round)->itemCount.value, 0);
    EXPECT_TRUE(Radii(R(round)).empty());
    auto multi1 = Fillet(m_rev1, "Multi");
    auto multi2 = Fillet(m_rev2, "Multi");
    EXPECT_TRUE(R(multi1)->multipleRadius.value);
    EXPECT_EQ(R(multi1)->itemCount.value, 3);
    EXPECT_EQ(Radii(R(multi1)), (std::vector<double>{0.001, 0.002, 0.003}));
    EXPECT_EQ(Radii(R(multi2)), (std::vector<double>{0.001, 0.002}));
    // A second read gives the same radii, not a second set.
    EXPECT_TRUE(R(multi1)->ReadDefinition());
    EXPECT_EQ(Radii(R(multi1)), (std::vector<double>{0.001, 0.002, 0.003}));
    auto face = Fillet(m_rev2, "Face");
    EXPECT_EQ(R(face)->filletType.value, 2);
    EXPECT_DOUBLE_EQ(R(face)->radius.value, 0.002);
    EXPECT_EQ(R(face)->holdLineCount.value, 0);
    // The face fillet rounds the edge where its two side faces meet: suppressing it gives back
    // the square corner, r^2 (1 - pi / 4) over the tower's 20 mm.
    const double filleted = PartVolume(m_rev2);
    ASSERT_TRUE(face->reader->Suppress());
    EXPECT_NEAR(PartVolume(m_rev2) - filleted, 0.002 * 0.002 * (1 - M_PI / 4) * 0.02, 1e-12);
    ASSERT_TRUE(face->reader->Unsuppress());
    EXPECT_NEAR(PartVolume(m_rev2), filleted, 1e-15);

    auto var = Var(m_rev2, "Var");
    ASSERT_NE(V(var)->definition, nullptr);
    EXPECT_EQ(V(var)->itemCount.value, 1);
    EXPECT_EQ(Values(V(var)->firstRadii), std::vector<double>{0.002});
    EXPECT_EQ(Values(V(var)->secondRadii), std::vector<double>{0.006});
    EXPECT_TRUE(V(var)->propagate.value);
    EXPECT_EQ(V(var)->controlPointCount.value, 0);
    // Without a definition: the defaults, nothing written.
    auto lost = Fillet(m_rev2, "Face");
    R(lost)->definition->Release();
    R(lost)->definition = nullptr;
    EXPECT_FALSE(lost->ReadDefinition());
    EXPECT_EQ(R(lost)->filletType.value, 0);
    EXPECT_DOUBLE_EQ(R(lost)->radius.value, 10.0);
    EXPECT_EQ(R(lost)->overflowType.value, 0);
    EXPECT_FALSE(R(lost)->propagate.value);
    EXPECT_FALSE(lost->WriteDefinition());
    EXPECT_DOUBLE_EQ(lost->CompareReferences(face.get(), nullptr), 1.0);

    // A second read replaces the entries of the first.
    EXPECT_TRUE(V(var)->ReadDefinition());
    EXPECT_EQ(Values(V(var)->firstRadii), std::vector<double>{0.002});
    EXPECT_EQ(Values(V(var)->secondRadii), std::vector<double>{0.006});
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(FilletReader, ParameterScoresAndRecords)
{
    struct Case {
        const char* name;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // Type, flags 51, 50, 774, 52, choice 49 and the radius.
        {"Round", 6.0 / 7.0, {"m54||1|0.003000|0.004000"}},
        // Radii 1, 2, 3 against 1, 2: two equal, three counted, no record.
        {"Multi", 8.0 / 9.0, {}},
        // Type 0 against type 2: only the type and flag 51.
        {"Face", 1.0 / 2.0, {"m421||0|m418|m420"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f1 = Fillet(m_rev1, c.name);
        auto f2 = Fillet(m_rev2, c.name);
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), c.score);
        EXPECT_DOUBLE_EQ(f1->CompareParams(f1.get(), nullptr), 1.0);
    }
    // Two face fillets: the type, flag 51, the radius and flags 1115 and 1155.
    auto face2 = Fillet(m_rev2, "Face");
    double total = 0.0;
    double equal = 0.0;
    EXPECT_DOUBLE_EQ(face2->CompareParams(face2.get(), nullptr), 1.0);
    modCvFillet::CompareRadiusLists(R(face2)->itemRadii, R(face2)->itemRadii, nullptr, &total, &equal, nullptr);
    EXPECT_EQ(total, 0.0);

    // The radius lists: a pair that differs counts both radii, unmatched ones one each; a list
    // whose operator is not 3 counts nothing.
    modParam<QMFpArray<double>> a{QMFpArray<double>()};
    modParam<QMFpArray<double>> b{QMFpArray<double>()};
    for (double r : {0.001, 0.002, 0.003})
        a.value.Add(r);
    for (double r : {0.001, 0.0025})
        b.value.Add(r);
    RecordList radii;
    total = equal = 0.0;
    int length = 1;
    EXPECT_TRUE(modCvFillet::CompareRadiusLists(a, b, radii.Get(), &total, &equal, &length));
    EXPECT_EQ(equal, 1.0);
    EXPECT_EQ(total, 4.0);
    EXPECT_EQ(RecordTexts(radii), std::vector<std::string>{"m54 [2]||1|0.002000|0.002500"});
    a.op = modParamOpLess;
    EXPECT_FALSE(modCvFillet::CompareRadiusLists(a, b, radii.Get(), &total, &equal, &length));
    EXPECT_EQ(total, 4.0);

    // Without a count wanted the radius is looked for among the other's per-item radii: 3 mm is
    // one of 1, 2, 3 mm, so only flag 50 differs.
    auto multi1 = Fillet(m_rev1, "Multi");
    auto round1 = Fillet(m_rev1, "Round");
    auto round2 = Fillet(m_rev2, "Round");
    R(multi1)->itemCount.op = modParamOpNone;
    EXPECT_DOUBLE_EQ(multi1->CompareParams(round1.get(), nullptr), 7.0 / 8.0);
    EXPECT_DOUBLE_EQ(multi1->CompareParams(round2.get(), nullptr), 6.0 / 8.0);
    R(round1)->itemCount.op = modParamOpNone;
    EXPECT_DOUBLE_EQ(round1->CompareParams(round2.get(), nullptr), 7.0 / 8.0);
    EXPECT_DOUBLE_EQ(round1->CompareParams(multi1.get(), nullptr), 7.0 / 8.0);
}

TEST_F(FilletReader, VariableFilletScoresAndRecords)
{
    auto var1 = Var(m_rev1, "Var");
    auto var2 = Var(m_rev2, "Var");
    RecordList list;
    // Item count, choices 87 and 204, flag 88, count 1124, the first and second radii.
    EXPECT_DOUBLE_EQ(var1->CompareParams(var2.get(), list.Get()), 6.0 / 7.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m91||1|0.005000|0.006000"});
    EXPECT_DOUBLE_EQ(var1->CompareParams(var1.get(), nullptr), 1.0);

    // Lists of 3 and 2 first radii: with a list the count difference counts and is recorded.
    auto extra = [](QMFpArray<modParam<double>*>& to, double value) { to.Add(new modParam<double>(value)); };
    extra(V(var1)->firstRadii, 0.003);
    extra(V(var1)->firstRadii, 0.004);
    extra(V(var2)->firstRadii, 0.003);
    RecordList counts;
    EXPECT_DOUBLE_EQ(var1->CompareParams(var2.get(), counts.Get()), 7.0 / 9.0);
    EXPECT_EQ(RecordTexts(counts), (std::vector<std::string>{"m3m90||0|3|2", "m91||1|0.005000|0.006000"}));
    EXPECT_DOUBLE_EQ(var1->CompareParams(var2.get(), nullptr), 7.0 / 8.0);

    // Without a count wanted one match of an item's pair of radii among the other's, whichever
    // end each radius is at.
    auto a = Var(m_rev1, "Var");
    auto b = Var(m_rev2, "Var");
    V(a)->itemCount.op = modParamOpNone;
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), nullptr), 4.0 / 5.0);
    EXPECT_DOUBLE_EQ(a->CompareParams(a.get(), nullptr), 1.0);
    V(b)->firstRadii[0]->value = 0.005;
    V(b)->secondRadii[0]->value = 0.002;
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), nullptr), 1.0);
    // Nothing counted: 0.0.
    for (modParam<int>* p : {&V(a)->itemCount, &V(a)->overflowType, &V(a)->transitionType})
        p->op = modParamOpNone;
    V(a)->propagate.op = modParamOpNone;
    V(a)->controlPointCount.op = modParamOpNone;
    V(a)->itemCount.value = 0;
    EXPECT_DOUBLE_EQ(a->CompareParams(b.get(), nullptr), 0.0);
    modVariableFillet bare(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(a->CompareParams(&bare, nullptr), 0.0);
}

TEST_F(FilletReader, ReferencesByFilletType)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2}) {
        auto* wrapper = dynamic_cast<CCvPartDoc*>(m_tool->FindDoc(doc->AsModelDoc()));
        ASSERT_NE(wrapper, nullptr);
        ASSERT_TRUE(wrapper->CollectBodyFaces());
    }
    auto recorded = [](std::unique_ptr<modFeature> f) {
        f->reader->RecordFaceIndices();
        return f;
    };
    auto round1 = recorded(Fillet(m_rev1, "Round"));
    auto round2 = recorded(Fillet(m_rev2, "Round"));
    auto multi1 = recorded(Fillet(m_rev1, "Multi"));
    auto multi2 = recorded(Fillet(m_rev2, "Multi"));
    auto face1 = recorded(Fillet(m_rev1, "Face"));
    auto face2 = recorded(Fillet(m_rev2, "Face"));
    // The four counts agree; the faces made (a 3 against a 4 mm round) are not the same face.
    RecordList list;
    EXPECT_DOUBLE_EQ(round1->CompareReferences(round2.get(), list.Get()), 4.0 / 5.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m40|m39|0|-|-"});
    EXPECT_DOUBLE_EQ(round1->CompareReferences(round1.get(), nullptr), 1.0);
    // Three edges against two: the edge count differs and the faces are not compared.
    RecordList edges;
    EXPECT_DOUBLE_EQ(multi1->CompareReferences(multi2.get(), edges.Get()), 3.0 / 4.0);
    EXPECT_EQ(RecordTexts(edges), std::vector<std::string>{"m48||0|3|2"});
    // Face fillets: the two face sets, the hold-line count, flag 1155 and the faces.
    EXPECT_DOUBLE_EQ(face2->CompareReferences(face2.get(), nullptr), 1.0);
    // Other types on the two sides: nothing compared.
    EXPECT_DOUBLE_EQ(face1->CompareReferences(face2.get(), nullptr), 1.0);
    R(face2)->filletType.value = 0;
    RecordList sets;
    // Read as type 0, the face fillet names no edge: its faces are its two face sets.
    EXPECT_DOUBLE_EQ(face1->CompareReferences(face2.get(), sets.Get()), 3.0 / 4.0);
    EXPECT_EQ(RecordTexts(sets), std::vector<std::string>{"m48||0|1|0"});
    modFillet bare(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(round1->CompareReferences(&bare, nullptr), 0.0);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(FilletReader, CopiedValuesRebuildToTheOtherRevision)
{
    const double volume2 = PartVolume(m_rev2);
    for (const char* name : {"Round", "Var"}) {
        SCOPED_TRACE(name);
        auto f1 = std::string(name) == "Var" ? Var(m_rev1, name) : Fillet(m_rev1, name);
        auto f2 = std::string(name) == "Var" ? Var(m_rev2, name) : Fillet(m_rev2, name);
        f1->CopyValues(f2.get());
        EXPECT_TRUE(f1->WriteDefinition());
        EXPECT_TRUE(f1->ReadDefinition());
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), nullptr), 1.0);
    }
    // What still differs: revision 1 rounds a third tower edge by 3 mm.
    const double corner = 0.003 * 0.003 * (1 - M_PI / 4) * 0.02;
    EXPECT_NEAR(PartVolume(m_rev1), volume2 - corner, 1e-12);

    // Per-item radii are written item by item.
    auto multi = Fillet(m_rev1, "Multi");
    const double before = PartVolume(m_rev1);
    R(multi)->itemRadii.value[2] = 0.0025;
    EXPECT_TRUE(multi->WriteDefinition());
    EXPECT_NEAR(PartVolume(m_rev1) - before, (0.003 * 0.003 - 0.0025 * 0.0025) * (1 - M_PI / 4) * 0.02, 1e-12);
    EXPECT_TRUE(multi->ReadDefinition());
    EXPECT_EQ(Radii(R(multi)), (std::vector<double>{0.001, 0.002, 0.0025}));
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
}

TEST_F(FilletReader, CopyTakesOnlySetValues)
{
    auto round = Fillet(m_rev1, "Round");
    auto multi = Fillet(m_rev2, "Multi");
    // An excluded list is not copied into an empty one.
    R(multi)->itemRadii.op = modParamOpExcluded;
    R(multi)->radius.op = modParamOpExcluded;
    round->CopyValues(multi.get());
    EXPECT_TRUE(Radii(R(round)).empty());
    EXPECT_DOUBLE_EQ(R(round)->radius.value, 0.003);
    EXPECT_TRUE(R(round)->multipleRadius.value);
    R(multi)->itemRadii.op = modParamOpEqual;
    round->CopyValues(multi.get());
    EXPECT_EQ(Radii(R(round)), (std::vector<double>{0.001, 0.002}));
    // A held list takes the source's radii where both have one.
    auto multi1 = Fillet(m_rev1, "Multi");
    R(multi)->itemRadii.value[0] = 0.0015;
    multi1->CopyValues(multi.get());
    EXPECT_EQ(Radii(R(multi1)), (std::vector<double>{0.0015, 0.002, 0.003}));

    // Variable fillets: an empty list takes every entry, a held one the set entries.
    auto var1 = Var(m_rev1, "Var");
    auto var2 = Var(m_rev2, "Var");
    V(var2)->secondRadii[0]->op = modParamOpExcluded;
    var1->CopyValues(var2.get());
    EXPECT_EQ(Values(V(var1)->secondRadii), std::vector<double>{0.005});
    V(var1)->ReadDefinition();
    V(var1)->definition->Release();
    V(var1)->definition = nullptr;
    EXPECT_FALSE(V(var1)->ReadDefinition());
    EXPECT_EQ(V(var1)->firstRadii.GetSize(), 0);
    var1->CopyValues(var2.get());
    EXPECT_EQ(Values(V(var1)->firstRadii), std::vector<double>{0.002});
    EXPECT_EQ(V(var1)->secondRadii[0]->op, modParamOpExcluded);
}

TEST_F(FilletReader, ALinkedFeatureStopsWritesAndReferences)
{
    auto round1 = Fillet(m_rev1, "Round");
    auto round2 = Fillet(m_rev2, "Round");
    auto var1 = Var(m_rev1, "Var");
    const double volume = PartVolume(m_rev1);
    R(round1)->radius.value = 0.005;
    {
        requestlog::Scope log;
        requestlog::InjectAnswer("IFeature::IsFrozen", -1);
        EXPECT_FALSE(round1->WriteDefinition());
        EXPECT_FALSE(var1->WriteDefinition());
        EXPECT_DOUBLE_EQ(round1->CompareReferences(round2.get(), nullptr), 1.0);
        // Per-item radii are not read either.
        auto multi = Fillet(m_rev1, "Multi");
        EXPECT_EQ(R(multi)->itemCount.value, 3);
        EXPECT_TRUE(Radii(R(multi)).empty());
        auto var = Var(m_rev1, "Var");
        EXPECT_EQ(V(var)->firstRadii.GetSize(), 0);
    }
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), volume);
    double held = 0.0;
    R(round1)->definition->GetDefaultRadius(&held);
    EXPECT_DOUBLE_EQ(held, 0.003);
    // A refused write: the host keeps its values, so does the held definition.
    R(round1)->radius.value = -1.0;
    EXPECT_FALSE(round1->WriteDefinition());
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), volume);
}

TEST_F(FilletReader, WritingBackWhatWasReadKeepsAFaceFilletAsItWas)
{
    // A face fillet's overflow type is never read: writing the reader's initial -1 would make
    // the host refuse the fillet.
    auto face = Fillet(m_rev2, "Face");
    ASSERT_EQ(R(face)->filletType.value, 2);
    EXPECT_EQ(R(face)->overflowType.value, -1);
    const double volume = PartVolume(m_rev2);
    EXPECT_TRUE(face->WriteDefinition());
    long code = -1;
    FeatureNamed(m_rev2, "Face")->GetErrorCode(&code);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(PartVolume(m_rev2), volume, 1e-15);
    double radius = 0.0;
    R(face)->definition->GetDefaultRadius(&radius);
    EXPECT_DOUBLE_EQ(radius, 0.002);
    // A constant-radius fillet still takes its radius.
    auto round = Fillet(m_rev2, "Round");
    R(round)->radius.value = 0.003;
    EXPECT_TRUE(round->WriteDefinition());
    EXPECT_LT(std::abs(PartVolume(m_rev2) - volume), 1e-6);
    EXPECT_GT(std::abs(PartVolume(m_rev2) - volume), 1e-12);
}

}  // namespace fillet_test
}  // namespace halvory::test
