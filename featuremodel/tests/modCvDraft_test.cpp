// The draft reader on two revisions of a part: what it reads, the scores and records of its
// parameter and reference comparisons (neutral planes with their faces, parting lines with
// their edges), its own faces by type, and values copied from one revision and written into the
// other.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvDraft.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/app/HostObjects.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace draft_test {

namespace requestlog = platform::requestlog;

class DraftReader : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(WriteDraftPart);
    }
    std::unique_ptr<modFeature> Draft(host::HostDocument* doc, const char* name)
    {
        return Make<modDraft, modCvDraft>(doc, name);
    }
    static modCvDraft* R(const std::unique_ptr<modFeature>& f) { return static_cast<modCvDraft*>(f->reader); }
};

TEST_F(DraftReader, ReadsTypeAngleAndChoices)
{
    auto taper = Draft(m_rev2, "Taper");
    auto parting = Draft(m_rev1, "Parting");
    modCvDraft* t = R(taper);
    ASSERT_NE(t->definition, nullptr);
    EXPECT_EQ(t->draftType.value, 0);
    EXPECT_DOUBLE_EQ(t->angle.value, 5 * M_PI / 180);
    EXPECT_EQ(t->propagation.value, 0);
    EXPECT_FALSE(t->reversed.value);
    // The parting flag is read for parting-line drafts only.
    EXPECT_TRUE(t->partingFlag.value);
    modCvDraft* p = R(parting);
    EXPECT_EQ(p->draftType.value, 1);
    EXPECT_FALSE(p->partingFlag.value);
    EXPECT_DOUBLE_EQ(p->angle.value, 0.05);
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Taper", "Parting"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
}

TEST_F(DraftReader, ParameterScoresAndRecords)
{
    struct Case {
        const char* name1;
        const char* name2;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"Taper", "Taper", 4.0 / 5.0, {"m20||3|0.052360|0.087266"}},
        {"Parting", "Parting", 1.0, {}},
        // A neutral-plane draft against a parting-line draft: types, angles and propagation.
        {"Taper", "Parting", 1.0 / 3.0, {"m18||0|m295|m296", "m20||3|0.052360|0.050000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name1) + " / " + c.name2);
        auto f1 = Draft(m_rev1, c.name1);
        auto f2 = Draft(m_rev2, c.name2);
        RecordList list;
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), list.Get()), c.score);
        EXPECT_EQ(RecordTexts(list), c.records);
        const long lookups = m_messages.Map().GetLookupCount();
        EXPECT_DOUBLE_EQ(f1->GetParamScore(f2.get()), c.score);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    }
    // A step draft against a parting-line draft: neither step kinds nor flags.
    auto step = Draft(m_rev1, "Parting");
    auto parting = Draft(m_rev2, "Parting");
    R(step)->draftType.value = 3;
    R(step)->stepKind.value = 6;
    RecordList list;
    EXPECT_DOUBLE_EQ(step->CompareParams(parting.get(), list.Get()), 2.0 / 3.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m18||0|m426|m296"});
    // Two step drafts compare their step kinds; the direction flag's qualifier is 921.
    R(parting)->draftType.value = 3;
    R(parting)->stepKind.value = 3;
    R(parting)->reversed.value = true;
    RecordList list2;
    EXPECT_DOUBLE_EQ(step->CompareParams(parting.get(), list2.Get()), 4.0 / 6.0);
    EXPECT_EQ(RecordTexts(list2), (std::vector<std::string>{"m427||0|m429|m428", "m19|m921|0|m2|m1"}));
}

TEST_F(DraftReader, ReferencesCompareNeutralPlanesAndPartingLines)
{
    auto taper1 = Draft(m_rev1, "Taper");
    auto taper2 = Draft(m_rev2, "Taper");
    auto parting1 = Draft(m_rev1, "Parting");
    auto parting2 = Draft(m_rev2, "Parting");
    RecordList list;
    // The same neutral plane (a face: its type and its shape agree), one face to draft against
    // two.
    EXPECT_DOUBLE_EQ(taper1->CompareReferences(taper2.get(), list.Get()), 2.0 / 3.0);
    EXPECT_EQ(RecordTexts(list), std::vector<std::string>{"m914||0|1|2"});
    // The same direction of pull and two edges each, the second moved from the front to the
    // back: the first edge and its value agree (the pull's face counts its type and its shape).
    RecordList list2;
    EXPECT_DOUBLE_EQ(parting1->CompareReferences(parting2.get(), list2.Get()), 5.0 / 6.0);
    EXPECT_EQ(RecordTexts(list2), std::vector<std::string>{"m918 2|m754|0|-|-"});
    RecordList same;
    EXPECT_DOUBLE_EQ(parting1->CompareReferences(parting1.get(), same.Get()), 1.0);
    EXPECT_EQ(same.Size(), 0);
    // A step draft and a parting-line draft compare their parting lines; a neutral-plane draft
    // against either compares nothing.
    R(parting1)->draftType.value = 3;
    EXPECT_DOUBLE_EQ(parting1->CompareReferences(parting2.get(), nullptr), 5.0 / 6.0);
    EXPECT_DOUBLE_EQ(taper1->CompareReferences(parting2.get(), nullptr), 1.0);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(DraftReader, OwnFacesByType)
{
    // A neutral-plane draft's faces are those its definition drafts.
    auto taper = Draft(m_rev2, "Taper");
    int count = -1;
    IFace2** faces = nullptr;
    ASSERT_TRUE(taper->reader->GetOwnFaces(&count, &faces));
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(faces[i], nullptr);
        double area = 0.0;
        faces[i]->GetArea(&area);
        EXPECT_GT(area, 0.0);
        faces[i]->Release();
    }
    delete[] faces;
    // A parting-line draft's are the faces the host lists for it: the two it turned.
    auto parting = Draft(m_rev1, "Parting");
    long listed = -1;
    FeatureNamed(m_rev1, "Parting")->GetFaceCount(&listed);
    ASSERT_EQ(listed, 2);
    ASSERT_TRUE(parting->reader->GetOwnFaces(&count, &faces));
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i)
        faces[i]->Release();
    delete[] faces;
    // A neutral-plane draft listing no faces: none, no array, true.
    host::FeatureRecord* record = m_rev1->FindFeatureByName("Taper");
    record->references.resize(1);
    auto empty = Draft(m_rev1, "Taper");
    ASSERT_TRUE(empty->reader->GetOwnFaces(&count, &faces));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(faces, nullptr);
    // Without a definition: false.
    modDraft none(nullptr, nullptr);
    none.reader = new modCvDraft(&none);
    EXPECT_FALSE(none.reader->GetOwnFaces(&count, &faces));
}

TEST_F(DraftReader, CopiedValuesRebuildToTheOtherRevision)
{
    // The references of revision 2 first, so that the two parts differ by their values only.
    for (const char* name : {"Taper", "Parting"})
        m_rev1->FindFeatureByName(name)->references = m_rev2->FindFeatureByName(name)->references;
    for (auto& [name, value] : m_rev1->FindFeatureByName("Taper")->parameters)
        if (name == "FaceCount")
            value.number = 2;
    VARIANT_BOOL ok = 0;
    m_rev1->ForceRebuild3(VARIANT_FALSE, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    const double volume2 = PartVolume(m_rev2);
    ASSERT_GT(volume2, 0.0);
    ASSERT_GT(std::abs(PartVolume(m_rev1) - volume2), 1e-12);
    for (const char* name : {"Taper", "Parting"}) {
        SCOPED_TRACE(name);
        auto f1 = Draft(m_rev1, name);
        auto f2 = Draft(m_rev2, name);
        f1->CopyValues(f2.get());
        EXPECT_TRUE(f1->WriteDefinition());
        EXPECT_TRUE(f1->ReadDefinition());
        EXPECT_DOUBLE_EQ(f1->CompareParams(f2.get(), nullptr), 1.0);
    }
    EXPECT_NEAR(PartVolume(m_rev1), volume2, 1e-12);
}

TEST_F(DraftReader, ARefusedWriteKeepsTheHostValues)
{
    auto f1 = Draft(m_rev1, "Taper");
    const double volume = PartVolume(m_rev1);
    R(f1)->propagation.value = 9;
    EXPECT_FALSE(f1->WriteDefinition());
    short held = -1;
    R(f1)->definition->GetPropagation(&held);
    EXPECT_EQ(held, 0);
    EXPECT_DOUBLE_EQ(PartVolume(m_rev1), volume);
    EXPECT_EQ(R(f1)->propagation.value, 9);
    // Excluded values and the parting flag are not copied; the step kind only between steps.
    auto f2 = Draft(m_rev2, "Parting");
    R(f2)->angle.op = modParamOpExcluded;
    R(f2)->stepKind.value = 6;
    f1->CopyValues(f2.get());
    EXPECT_EQ(R(f1)->draftType.value, 1);
    EXPECT_DOUBLE_EQ(R(f1)->angle.value, 3 * M_PI / 180);
    EXPECT_EQ(R(f1)->stepKind.value, 0);
    EXPECT_TRUE(R(f1)->partingFlag.value);
    modDraft bare(FeatureNamed(m_rev2, "Taper").Get(), m_rev2->AsModelDoc());
    EXPECT_DOUBLE_EQ(f1->CompareParams(&bare, nullptr), 0.0);
    EXPECT_DOUBLE_EQ(f1->CompareReferences(&bare, nullptr), 0.0);
}

}  // namespace draft_test
}  // namespace halvory::test
