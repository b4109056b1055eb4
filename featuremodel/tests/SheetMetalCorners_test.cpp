// Rips, closed corners and break corners the stand-in host makes, read and written back through
// their readers: each value written rebuilds the part, and the body's volume follows the
// closed forms (a rip takes gap x thickness x height out of a wall; a closed corner gives back
// all of its gap but its own; a chamfered or rounded corner loses its triangle or its
// quarter-round's complement across the thickness).
#include <cmath>
#include <string>

#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modCvFold.h"
#include "featuremodel/modCvRip.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {
namespace sheet_corners_test {

using host::FeatureRecord;
using platform::FeatureFaceTag;
using solid_parts::Add;
using solid_parts::Line;
using solid_parts::Long;
using solid_parts::Num;
using solid_parts::Text;
using solid_parts::WithSketch;
using solid_parts::Write;

constexpr double kA = 0.06, kB = 0.04, kH = 0.03, kT = 0.002;
const double kShelled = kA * kB * kH - (kA - 2 * kT) * (kB - 2 * kT) * (kH - kT);

platform::SketchData Rectangle()
{
    platform::SketchData s;
    s.segments = {Line(1, 0, 0, kA, 0), Line(2, kA, 0, kA, kB), Line(3, kA, kB, 0, kB), Line(4, 0, kB, 0, 0)};
    return s;
}

// Revision 1, an open box 60 x 40 x 30 mm shelled 2 mm:
//   Rip1            the front-right corner, out of the front wall, 1 mm
//   Rip2            the back-left corner, out of the back wall, 2 mm
//   Closed-Corner1  the back wall's end at Rip2 carried on, butt, 0.5 mm short of the left wall
// Revision 2, a plate 60 x 40 x 2 mm (sheet metal):
//   Break-Corner1   its top face's four corners chamfered 3 mm
std::string BoxAndPlate(const TempDir& dir, int revision)
{
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    const platform::SketchData footprint = Rectangle();
    if (revision == 1) {
        const long box = WithSketch(model, "Boss", "Boss1", footprint, {{"Depth", Num(kH)}}).id;
        auto wall = [&](std::uint32_t segment) { return FeatureFaceTag(box, platform::kTagSegment + segment); };
        FeatureRecord& shell = Add(model, model.features, "Shell", "Shell1", {{"Thickness", Num(kT)}});
        shell.references = {{2, {FeatureFaceTag(box, platform::kTagEndCap)}, 0}};
        FeatureRecord& rip1 = Add(model, model.features, "Rip", "Rip1", {{"Gap", Num(0.001)}, {"EdgeOptions", Text("0")}});
        rip1.references = {{1, {wall(1), wall(2)}, 0}};
        FeatureRecord& rip2 = Add(model, model.features, "Rip", "Rip2", {{"Gap", Num(0.002)}, {"EdgeOptions", Text("0")}});
        rip2.references = {{1, {wall(3), wall(4)}, 0}};
        const long rip2Id = rip2.id;
        FeatureRecord& closed = Add(model, model.features, "CornerFeat", "Closed-Corner1", {{"CornerType", Long(1)}, {"Gap", Num(0.0005)}});
        // The faces Rip2 made, in the order of x: the left wall's face, the bottom's rim under
        // the gap, the back wall's end.
        closed.references = {{2, {FeatureFaceTag(rip2Id, platform::kTagReference)}, 2}};
    } else {
        Add(model, model.features, "SheetMetal", "Sheet-Metal1", {{"Thickness", Num(kT)}, {"BendRadius", Num(0.001)}});
        const long plate = WithSketch(model, "SMBaseFlange", "Base-Flange1", footprint, {{"Thickness", Num(kT)}, {"BendRadius", Num(0.001)}}).id;
        FeatureRecord& corner = Add(model, model.features, "BreakCornerFeat", "Break-Corner1", {{"BreakType", Long(1)}, {"Size", Num(0.003)}});
        corner.references = {{2, {FeatureFaceTag(plate, platform::kTagEndCap)}, 0}};
    }
    return Write(dir, model, "corners" + std::to_string(revision) + ".crvprt");
}

class SheetMetalCorners : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(BoxAndPlate);
    }
    static double Volume(host::HostDocument* doc)
    {
        EXPECT_EQ(doc->Bodies().size(), 1u);
        if (doc->Bodies().empty())
            return -1;
        double v[12] = {};
        EXPECT_EQ(doc->Bodies()[0]->IGetMassProperties(1.0, v), S_OK);
        return v[3];
    }
    // A feature of a kind that makes its own reader.
    template <class Kind>
    std::unique_ptr<modFeature> Own(host::HostDocument* doc, const char* name)
    {
        m_held.push_back(FeatureNamed(doc, name));
        return std::make_unique<Kind>(m_held.back().Get(), doc->AsModelDoc());
    }
    long Error(host::HostDocument* doc, const char* name)
    {
        long code = -1;
        FeatureNamed(doc, name)->GetErrorCode(&code);
        return code;
    }
};

TEST_F(SheetMetalCorners, RipsAndClosedCornersWrittenRebuildTheBox)
{
    for (const char* name : {"Rip1", "Rip2", "Closed-Corner1"})
        EXPECT_EQ(Error(m_rev1, name), 0) << name;
    // Rip2's 2 mm gap closed to 0.5 mm: the box lost 1 + 0.5 mm of wall at its two corners.
    EXPECT_NEAR(Volume(m_rev1), kShelled - (0.001 + 0.0005) * kT * kH, 1e-9 * kShelled);

    auto rip = Own<modRip>(m_rev1, "Rip1");
    modCvRip* r = static_cast<modCvRip*>(rip->reader);
    EXPECT_FALSE(r->distanceUnset.value);
    EXPECT_DOUBLE_EQ(r->distance.value, 0.001);
    r->distance.value = 0.003;
    EXPECT_TRUE(rip->WriteDefinition());
    EXPECT_NEAR(Volume(m_rev1), kShelled - (0.003 + 0.0005) * kT * kH, 1e-9 * kShelled);
    // The default gap (-1) is 0.1 mm.
    r->distanceUnset.value = true;
    EXPECT_TRUE(rip->WriteDefinition());
    EXPECT_NEAR(Volume(m_rev1), kShelled - (0.0001 + 0.0005) * kT * kH, 1e-9 * kShelled);

    // The closed corner's gap 0.5 -> 1.5 mm; then overlapping (not made): refused, the body and
    // the definition as they were.
    auto closed = Make<modClosedCorner, modCvClosedCorner>(m_rev1, "Closed-Corner1");
    modCvClosedCorner* c = static_cast<modCvClosedCorner*>(closed->reader);
    EXPECT_EQ(c->cornerType.value, 1);
    EXPECT_DOUBLE_EQ(c->gap.value, 0.0005);
    c->gap.value = 0.0015;
    EXPECT_TRUE(closed->reader->WriteDefinition());
    const double written = kShelled - (0.0001 + 0.0015) * kT * kH;
    EXPECT_NEAR(Volume(m_rev1), written, 1e-9 * kShelled);
    c->cornerType.value = 2;
    c->overlapRatio.value = 0.5;
    EXPECT_FALSE(closed->reader->WriteDefinition());
    EXPECT_NEAR(Volume(m_rev1), written, 1e-9 * kShelled);
    long type = 0;
    KindDefinition<IClosedCornerFeatureData>(m_rev1, "Closed-Corner1")->GetCornerType(&type);
    EXPECT_EQ(type, 1);
    // A gap the rip's opening cannot give (2 mm): refused as well.
    c->cornerType.value = 1;
    c->gap.value = 0.002;
    EXPECT_FALSE(closed->reader->WriteDefinition());
    EXPECT_NEAR(Volume(m_rev1), written, 1e-9 * kShelled);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
}

TEST_F(SheetMetalCorners, BreakCornersWrittenRebuildThePlate)
{
    const double plate = kA * kB * kT, pi = std::acos(-1.0);
    EXPECT_EQ(Error(m_rev2, "Break-Corner1"), 0);
    EXPECT_NEAR(Volume(m_rev2), plate - 4 * 0.003 * 0.003 / 2 * kT, 1e-9 * plate);
    auto corner = Own<modBreakCorner>(m_rev2, "Break-Corner1");
    modCvBreakCorner* b = static_cast<modCvBreakCorner*>(corner->reader);
    EXPECT_EQ(b->cornerOption.value, 1);
    EXPECT_DOUBLE_EQ(b->optionValue1.value, 0.003);
    // The type's copy carries its operator too.
    b->cornerOption.op = modParamOpExcluded;
    EXPECT_EQ(b->GetTypeParam().value, 1);
    EXPECT_EQ(b->GetTypeParam().op, modParamOpExcluded);
    b->cornerOption.op = modParamOpEqual;
    // Rounded by 4 mm.
    b->cornerOption.value = 2;
    b->optionValue2.value = 0.004;
    EXPECT_TRUE(corner->WriteDefinition());
    const double rounded = plate - 4 * (1 - pi / 4) * 0.004 * 0.004 * kT;
    EXPECT_NEAR(Volume(m_rev2), rounded, 1e-9 * plate);
    // Rounds wider than the plate: refused, the plate as it was.
    b->optionValue2.value = 0.03;
    EXPECT_FALSE(corner->WriteDefinition());
    EXPECT_NEAR(Volume(m_rev2), rounded, 1e-9 * plate);
    double size = 0;
    KindDefinition<IBreakCornerFeatureData>(m_rev2, "Break-Corner1")->GetSize(&size);
    EXPECT_DOUBLE_EQ(size, 0.004);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

}  // namespace sheet_corners_test
}  // namespace halvory::test
