// The revolve reader on two revisions of a part: what it reads, the scores and records of its
// parameter and reference comparisons, and values copied from one revision and written into the
// other, checked against the other revision's volume.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvRevolve.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISketch.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace revolve_test {

namespace requestlog = platform::requestlog;

int Requests(const std::string& request)
{
    int n = 0;
    for (const std::string& name : requestlog::Names())
        n += name == request;
    return n;
}

class RevolveReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteRevolvePart);
    }
    std::unique_ptr<modFeature> Revolve(host::HostDocument* doc, const char* name)
    {
        return Make<modBossRevolve, modCvRevolve>(doc, name);
    }
    static modCvRevolve* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvRevolve*>(f->reader); }
};

TEST_F(RevolveReader, ReadsTypeFlagsAnglesWallsAndProfile)
{
    auto turned = Revolve(m_rev2, "Turned");
    auto groove = Revolve(m_rev1, "Groove");
    auto sleeve = Revolve(m_rev1, "Sleeve");
    modCvRevolve* t = R(turned);
    ASSERT_NE(t->definition, nullptr);
    EXPECT_EQ(t->revolveType.value, 0);
    EXPECT_TRUE(t->boss.value);
    EXPECT_FALSE(t->thin.value);
    EXPECT_TRUE(t->merge.value);
    EXPECT_FALSE(t->featureFlag.value);
    EXPECT_DOUBLE_EQ(t->angle[0].value, 1.5 * M_PI);
    EXPECT_NE(t->profileSketch.value, nullptr);
    EXPECT_FALSE(R(groove)->boss.value);
    modCvRevolve* s = R(sleeve);
    EXPECT_TRUE(s->thin.value);
    EXPECT_EQ(s->thinType.value, 3);
    EXPECT_DOUBLE_EQ(s->wallThickness[0].value, 0.001);
    EXPECT_DOUBLE_EQ(s->wallThickness[1].value, 0.002);
    // Every feature of the part was made.
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Turned", "Groove", "Sleeve"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
}

TEST_F(RevolveReader, ParameterScoresAndRecords)
{
    struct Case {
        const char* name1;
        const char* name2;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // 360 against 270 degrees.
        {"Turned", "Turned", 4.0 / 5.0, {"m68|m67|3|6.283185|4.712389"}},
        {"Groove", "Groove", 1.0, {}},
        // 1 + 2 mm against 1.5 + 1.5 mm: the sums agree.
        {"Sleeve", "Sleeve", 1.0, {}},
        {"Turned", "Groove", 4.0 / 5.0, {"m71||0|m1|m2"}},
        // A thin revolution against a plain one: the thin flags differ, the walls are not compared.
        {"Sleeve", "Groove", 3.0 / 5.0, {"m71||0|m1|m2", "m72||0|m1|m2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        auto f1 = Revolve(m_rev1, c.name1);
        auto f2 = Revolve(m_rev2, c.name2);
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), c.score);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    }
}

TEST_F(RevolveReader, DirectionsWallsAndTheReverseOperator)
{
    auto f1 = Revolve(m_rev1, "Turned");
    auto f2 = Revolve(m_rev2, "Turned");
    modCvRevolve* a = R(f1);
    modCvRevolve* b = R(f2);
    // Mid plane against two directions: the type differs and only angle 1 is compared.
    a->revolveType.value = 1;
    b->revolveType.value = 2;
    b->angle[0].value = a->angle[0].value;
    b->angle[1].value = 0.3;
    RecordList list;
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), 4.0 / 5.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m70||0|m293|m294"});
    // Two directions on both sides: angle 2 counts as well.
    a->revolveType.value = 2;
    a->angle[1].value = 0.2;
    RecordList list2;
    EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list2.Get()), 5.0 / 6.0);
    EXPECT_EQ(RecordTexts(list2), std::vector<std::string>{"m68|m69|3|0.200000|0.300000"});
    // Operator 0 on the reverse flag (which then counts nothing): the angles are one item,
    // matched by angle 2 when angle 1 differs.
    a->reversed.op = modParamOpNone;
    a->angle[0].value = 0.3;
    a->angle[1].value = 0.3;
    EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), 4.0 / 4.0);
    b->angle[1].value = 0.4;
    EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), 3.0 / 4.0);
    // An unknown revolve type has no text.
    a->reversed.op = modParamOpEqual;
    a->revolveType.value = 7;
    RecordList list3;
    f1->CompareParams(f2.get(), list3.Get());
    ASSERT_GE(list3.Size(), 1);
    EXPECT_EQ(RecordTexts(list3)[0], "m70||0||m294");
}

TEST_F(RevolveReader, ReferencesCompareTheAxisAndCloseTheirAccess)
{
    auto turned1 = Revolve(m_rev1, "Turned");
    auto turned2 = Revolve(m_rev2, "Turned");
    auto groove1 = Revolve(m_rev1, "Groove");
    auto groove2 = Revolve(m_rev2, "Groove");
    requestlog::Scope log;
    RecordList list;
    // Merge flags, sketches, axis types and the axis lines agree.
    EXPECT_DOUBLE_EQ(turned1->CompareReferences(turned2.get(), list.Get()), 1.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{});
    // The axis step and the scope step each open both accesses.
    EXPECT_EQ(Requests("IRevolveFeatureData2::AccessSelections"), 4);
    EXPECT_EQ(Requests("IRevolveFeatureData2::ReleaseSelectionAccess"), 4);
    // A sketch line against a reference axis: the sketch of revision 2 has no axis line, and
    // only the axis types are compared.
    RecordList list2;
    const double score = groove1->CompareReferences(groove2.get(), list2.Get());
    EXPECT_EQ(RecordTexts(list2), (std::vector<std::string>{"m77|m78|0|-|-", "m1303||0|m867|m864"}));
    EXPECT_DOUBLE_EQ(score, 1.0 / 3.0);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(RevolveReader, CopiedValuesRebuildToTheOtherRevision)
{
    const double volume2 = PartVolume(m_rev2);
    ASSERT_GT(volume2, 0.0);
    ASSERT_GT(std::abs(PartVolume(m_rev1) - volume2), 1e-9);
    for (const char* name : {"Turned", "Groove", "Sleeve"}) {
        SCOPED_TRACE(name);
        auto f1 = Revolve(m_rev1, name);
        auto f2 = Revolve(m_rev2, name);
        f1->CopyValues(f2.get());
        EXPECT_TRUE(f1->WriteDefinition());
        EXPECT_EQ(f1->GetHostStatus(), 0);
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), 1.0);
    }
    EXPECT_NEAR(PartVolume(m_rev1), volume2, 1e-12);
}

TEST_F(RevolveReader, ARefusedWriteAnswersFalseAndKeepsTheHostValues)
{
    auto f1 = Revolve(m_rev1, "Turned");
    const double volume = PartVolume(m_rev1);
    R(f1)->angle[0].value = -1.0;
    EXPECT_FALSE(f1->WriteDefinition());
    double held = 0.0;
    R(f1)->definition->GetAngle(-1, &held);
    EXPECT_DOUBLE_EQ(held, 2 * M_PI);
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), volume);
    // The reader's own value stays as it was until it reads again.
    EXPECT_DOUBLE_EQ(R(f1)->angle[0].value, -1.0);
    EXPECT_TRUE(f1->ReadDefinition());
    EXPECT_DOUBLE_EQ(R(f1)->angle[0].value, 2 * M_PI);
    // Excluded values are not copied.
    auto f2 = Revolve(m_rev2, "Turned");
    R(f2)->angle[0].op = modParamOpExcluded;
    f1->CopyValues(f2.get());
    EXPECT_DOUBLE_EQ(R(f1)->angle[0].value, 2 * M_PI);
    // Without a host feature nothing is read or written; another feature without a reader
    // scores 0 by its parameters and is not compared by its references.
    modBossRevolve none(nullptr, nullptr);
    none.reader = new modCvRevolve(&none);
    EXPECT_FALSE(none.ReadDefinition());
    EXPECT_FALSE(none.WriteDefinition());
    modBossRevolve bare(FeatureNamed(m_rev2, "Turned").Get(), m_rev2->AsModelDoc());
    EXPECT_DOUBLE_EQ(f1->CompareParams(&bare, nullptr), 0.0);
    EXPECT_DOUBLE_EQ(f1->CompareReferences(&bare, nullptr), 1.0);
}

}  // namespace revolve_test
}  // namespace halvory::test
