// The fillet and variable fillet readers on two revisions of a part: what they read by fillet
// type, the scores and records of their parameter and reference comparisons, and values copied
// from one revision and written into the other.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvFillet.h"
#include "featuremodel/modCvVariableFillet.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::test {
namespace fillet_test {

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
    // A second read replaces the entries of the first.
    EXPECT_TRUE(V(var)->ReadDefinition());
    EXPECT_EQ(Values(V(var)->firstRadii), std::vector<double>{0.002});
    EXPECT_EQ(Values(V(var)->secondRadii), std::vector<double>{0.006});
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

}  // namespace fillet_test
}  // namespace halvory::test
