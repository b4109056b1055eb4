// The readers of bends, sketched and lofted bends, the sheet-metal feature, the flat pattern,
// rips, corners and folds on two revisions of a bent sheet made by the stand-in host: what they
// read, their scores and records, and values written back that rebuild the sheet.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvBend.h"
#include "featuremodel/modCvBreakCorner.h"
#include "featuremodel/modCvFold.h"
#include "featuremodel/modCvRip.h"
#include "featuremodel/modCvSheetMetal.h"
#include "featuremodel/modCvSketchedBend.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {
namespace sheet_bends_test {

using com::ComPtr;
using host::FeatureRecord;
using platform::FeatureFaceTag;
using solid_parts::Add;
using solid_parts::Bool;
using solid_parts::Line;
using solid_parts::Long;
using solid_parts::Num;
using solid_parts::Text;
using solid_parts::WithSketch;
using solid_parts::Write;

constexpr double kQuarter = 1.5707963267948966;
constexpr double kR = 0.003;

platform::SketchData Placed(std::array<double, 13> placement, std::vector<platform::SketchSegmentData> lines)
{
    platform::SketchData s;
    s.placement = placement;
    s.segments = std::move(lines);
    return s;
}

// A sheet bent four times, 100 mm wide (revision 2 against revision 1):
//   Sheet-Metal1     thickness 2 -> 1.5 mm, K-factor 0.5 -> 0.44, bend radius 3 mm
//   Base-Flange1     an L profile, 100 x 40 mm (its bend "SketchBend1")
//   Edge-Flange1     20 mm off the upright's end ("Bend2")
//   Sketched-Bend1   on the first flat, 30 mm from its end: 90 -> 60 degrees ("Bend3")
//   Edge-Flange2     15 mm off the first end, turned the other way ("Bend4")
//   Rip1             along two edges of the first flange: the default gap -> 2 mm; options 0, 0
//                    -> 0, 1
//   Break-Corner1    chamfers on two edges and the first flat's face: 1 -> 2 mm
//   Break-Corner2    on a face alone: the first flat's -> the upright's
//   Closed-Corner1   the base flange's two caps, type 1 -> 2
//   Unfold1, Fold1   Sketched-Bend1 -> Sketched-Bend1 and Edge-Flange2: laid flat, bent back
//   Lofted-Bend1     between two half circles of 20 mm, 50 mm apart, faceted by a chord
//                    tolerance of 0.123456 mm; a body of its own
//   Process-Bends1   its own K-factor 0.4, one bend
//   Flat-Pattern1    not flattened; its bends "UiBend1" to "UiBend4"
std::string FourBends(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    const double t = rev2 ? 0.0015 : 0.002;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    Add(model, model.features, "SheetMetal", "Sheet-Metal1",
        {{"Thickness", Num(t)}, {"BendRadius", Num(kR)}, {"KFactor", Num(rev2 ? 0.44 : 0.5)}, {"ReliefType", Long(2)}});
    const platform::SketchData profile = Placed({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {Line(1, 0, 0, 0.1, 0), Line(2, 0.1, 0, 0.1, 0.04)});
    FeatureRecord& base = WithSketch(model, "SMBaseFlange", "Base-Flange1", profile, {{"Thickness", Num(t)}, {"BendRadius", Num(kR)}, {"Depth", Num(0.1)}});
    const long baseId = base.id;
    Add(model, base.subFeatures, "SketchBend", "SketchBend1");
    FeatureRecord& flange1 = Add(model, model.features, "EdgeFlange", "Edge-Flange1", {{"Length", Num(0.02)}, {"Angle", Num(kQuarter)}});
    const long flange1Id = flange1.id;
    flange1.references = {{2, {FeatureFaceTag(baseId, 5)}, 0}};
    Add(model, flange1.subFeatures, "OneBend", "Bend2");
    const platform::SketchData line = Placed({1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1}, {Line(1, 0.03, 0, 0.03, 0.1)});
    FeatureRecord& bend = WithSketch(model, "SM3dBend", "Sketched-Bend1", line, {{"Angle", Num(rev2 ? kQuarter * 2 / 3 : kQuarter)}});
    bend.references = {{2, {FeatureFaceTag(baseId, platform::kTagSegment + 1)}, 0}};
    Add(model, bend.subFeatures, "OneBend", "Bend3");
    FeatureRecord& flange2 = Add(model, model.features, "EdgeFlange", "Edge-Flange2",
                                 {{"Length", Num(0.015)}, {"Angle", Num(kQuarter)}, {"FlipDirection", Bool(true)}});
    flange2.references = {{2, {FeatureFaceTag(baseId, 4)}, 0}};
    Add(model, flange2.subFeatures, "OneBend", "Bend4");

    const std::uint64_t edgeA[2] = {FeatureFaceTag(flange1Id, 5), FeatureFaceTag(flange1Id, 6)};
    const std::uint64_t edgeB[2] = {FeatureFaceTag(baseId, platform::kTagStartCap), FeatureFaceTag(flange1Id, 6)};
    FeatureRecord& rip = Add(model, model.features, "Rip", "Rip1",
                             {{"Gap", Num(rev2 ? 0.002 : -1.0)}, {"EdgeOptions", Text(rev2 ? "0 1" : "0 0")}});
    rip.references = {{1, {edgeA[0], edgeA[1]}, 0}, {1, {edgeB[0], edgeB[1]}, 0}};
    FeatureRecord& corner = Add(model, model.features, "BreakCornerFeat", "Break-Corner1", {{"Size", Num(rev2 ? 0.002 : 0.001)}});
    corner.references = {{1, {edgeA[0], edgeA[1]}, 0}, {2, {FeatureFaceTag(baseId, platform::kTagSegment + 1)}, 0}, {1, {edgeB[0], edgeB[1]}, 0}};
    FeatureRecord& faceCorner = Add(model, model.features, "BreakCornerFeat", "Break-Corner2", {{"Size", Num(0.001)}});
    faceCorner.references = {{2, {FeatureFaceTag(baseId, platform::kTagSegment + (rev2 ? 2 : 1))}, 0}};
    FeatureRecord& closed = Add(model, model.features, "CornerFeat", "Closed-Corner1", {{"CornerType", Long(rev2 ? 2 : 1)}});
    closed.references = {{2, {FeatureFaceTag(baseId, platform::kTagStartCap)}, 0}, {2, {FeatureFaceTag(baseId, platform::kTagEndCap)}, 0}};
    for (const char* type : {"UnFold", "Fold"}) {
        FeatureRecord& fold = Add(model, model.features, type, type == std::string("Fold") ? "Fold1" : "Unfold1",
                                  {{"Features", Text(rev2 ? "Edge-Flange2, Sketched-Bend1" : "Sketched-Bend1")}});
        fold.references = {{2, {FeatureFaceTag(baseId, platform::kTagSegment + 1)}, 0}};
    }
    FeatureRecord& lofted = Add(model, model.features, "LoftedBend", "Lofted-Bend1",
                                {{"Faceted", Bool(true)}, {"FacetType", Long(1)}, {"ChordTolerance", Num(0.000123456)}, {"Thickness", Num(t)},
                                 {"Sketch", Text("Loft-Sketch1")}, {"Sketch2", Text("Loft-Sketch2")}});
    for (const double z : {0.3, 0.35}) {
        FeatureRecord& s = Add(model, lofted.subFeatures, "ProfileFeature", z < 0.32 ? "Loft-Sketch1" : "Loft-Sketch2");
        s.sketch = Placed({1, 0, 0, 0, 1, 0, 0, 0, 1, 0.05, 0.02, z, 1}, {{1, platform::kSegmentArc, {0, 0, 0.02, 0, -0.02, 0}, false, ""}});
    }
    FeatureRecord& process = Add(model, model.features, "ProcessBends", "Process-Bends1",
                                 {{"UseDefaultAllowance", Bool(false)}, {"KFactor", Num(0.4)}, {"ReliefLength", Num(0.001)}});
    Add(model, process.subFeatures, "OneBend", "ProcessBend1");
    FeatureRecord& flat = Add(model, model.features, "FlatPattern", "Flat-Pattern1", {{"Flattened", Bool(false)}});
    for (const char* name : {"UiBend1", "UiBend2", "UiBend3", "UiBend4"})
        Add(model, flat.subFeatures, "UiBend", name);
    return Write(dir, model, "bends" + std::to_string(revision) + ".crvprt");
}

class SheetMetalBends : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(FourBends);
    }
    // The feature as the collectors make it: the kind on the host feature, then its reader.
    std::unique_ptr<modFeature> Feature(host::HostDocument* doc, const char* name)
    {
        const std::string n = name;
        if (n == "Sheet-Metal1")
            return Make<modSheetMetal, modCvSheetMetal>(doc, name);
        if (n == "Sketched-Bend1")
            return Make<modSketchedBend, modCvSketchedBend>(doc, name);
        if (n == "Flat-Pattern1")
            return Make<modFlatPattern, modCvFlatPattern>(doc, name);
        if (n == "Closed-Corner1")
            return Make<modClosedCorner, modCvClosedCorner>(doc, name);
        if (n == "Fold1")
            return Make<modFold, modCvFold>(doc, name);
        if (n == "Unfold1")
            return Make<modUnFold, modCvFold>(doc, name);
        if (n == "Process-Bends1")
            return Make<modProcessBend, modCvProcessBend>(doc, name);
        ComPtr<IFeature> f = FeatureNamed(doc, name);
        EXPECT_TRUE(f) << name;
        m_held.push_back(f);
        if (n == "Rip1")
            return std::make_unique<modRip>(f.Get(), doc->AsModelDoc());
        if (n.rfind("Break-Corner", 0) == 0)
            return std::make_unique<modBreakCorner>(f.Get(), doc->AsModelDoc());
        return std::make_unique<modLoftedBend>(f.Get(), doc->AsModelDoc());
    }
    // The first bend sub-feature of `owner`, made as the collectors make it: its parent the
    // sheet-metal feature.
    std::unique_ptr<modFeature> Bend(host::HostDocument* doc, const char* owner, modFeature* parent)
    {
        ComPtr<IFeature> sub;
        FeatureNamed(doc, owner)->GetFirstSubFeature(sub.Put());
        while (sub) {
            BSTR type = nullptr;
            sub->GetTypeName2(&type);
            const std::string t = Take(type);
            if (t == "OneBend" || t == "SketchBend")
                break;
            ComPtr<IFeature> next;
            sub->GetNextSubFeature(next.Put());
            sub = next;
        }
        EXPECT_TRUE(sub) << owner;
        m_held.push_back(sub);
        auto bend = std::make_unique<modOneBend>(sub.Get(), doc->AsModelDoc());
        bend->parent = parent;
        bend->reader = new modCvOneBend(bend.get());
        return bend;
    }
    template <class R>
    static R* As(const std::unique_ptr<modFeature>& f)
    {
        return dynamic_cast<R*>(f->reader);
    }
    // The sheet's extent along x: the wider of the part's two bodies (the sheet and the lofted
    // bend).
    static double Width(host::HostDocument* doc)
    {
        EXPECT_EQ(doc->Bodies().size(), 2u);
        double widest = 0.0;
        for (const auto& body : doc->Bodies()) {
            double box[6] = {};
            body->IGetBodyBox(box);
            widest = std::max(widest, box[3] - box[0]);
        }
        return widest;
    }
    // The volume of the lofted bend's body (the one above z = 0.29).
    static double LoftedVolume(host::HostDocument* doc)
    {
        for (const auto& body : doc->Bodies()) {
            double box[6] = {}, mass[12] = {};
            body->IGetBodyBox(box);
            if (box[2] > 0.29 && body->IGetMassProperties(1.0, mass) == S_OK)
                return mass[3];
        }
        ADD_FAILURE() << "no lofted bend";
        return 0.0;
    }
    // A half circle of 20 mm faceted by a chord tolerance, thickened by 2 mm outside and
    // lofted 50 mm: each facet a trapezoid between the apothems a and a + t, the ends square
    // to their facets.
    static double FacetedVolume(double tolerance)
    {
        const double r = 0.02, t = 0.002, h = 0.05, pi = 2 * kQuarter;
        const double n = std::ceil(pi / (2 * std::acos(1 - tolerance / r)));
        const double phi = pi / 2 / n, a = r * std::cos(phi);
        return h * (n * std::tan(phi) * (2 * a * t + t * t) - t * t * std::tan(phi));
    }
};

TEST_F(SheetMetalBends, ReadersTakeWhatTheHostHolds)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Base-Flange1", "Edge-Flange1", "Sketched-Bend1", "Edge-Flange2", "Unfold1", "Fold1", "Lofted-Bend1",
                                 "Process-Bends1", "Flat-Pattern1"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
    auto sheet = Feature(m_rev2, "Sheet-Metal1");
    modCvSheetMetal* s = As<modCvSheetMetal>(sheet);
    ASSERT_TRUE(s->definition);
    EXPECT_DOUBLE_EQ(s->bendRadius.value, kR);
    EXPECT_DOUBLE_EQ(s->thickness.value, 0.0015);
    ASSERT_TRUE(s->bendAllowance.value);
    EXPECT_EQ(s->bendAllowance.value->kind.value, 2);
    EXPECT_DOUBLE_EQ(s->bendAllowance.value->number2.value, 0.44);
    EXPECT_TRUE(s->autoRelief.value);
    EXPECT_EQ(s->reliefType.value, 2);
    EXPECT_DOUBLE_EQ(s->reliefRatio.value, 0.0);  // not read for the tear relief

    // The bends: an edge flange's (type 0, with its relief), the sketched bend's (type 1) and
    // the base flange's (type 2), named after the sheet-metal feature they belong to.
    struct Case {
        const char* owner;
        long type;
        double angle;
        const char* name;
    } cases[] = {{"Edge-Flange1", 0, kQuarter, "Bend2@Sheet-Metal1"},
                 {"Sketched-Bend1", 1, kQuarter * 2 / 3, "Bend3@Sheet-Metal1"},
                 {"Base-Flange1", 2, kQuarter, "SketchBend1@Sheet-Metal1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        auto bend = Bend(m_rev2, c.owner, sheet.get());
        modCvOneBend* b = As<modCvOneBend>(bend);
        ASSERT_TRUE(b->definition);
        EXPECT_EQ(bend->GetName(), c.name);
        EXPECT_EQ(b->bendType.value, c.type);
        EXPECT_NEAR(b->angle.value, c.angle, 1e-12);
        EXPECT_DOUBLE_EQ(b->radius.value, kR);
        EXPECT_TRUE(b->defaultAllowance.value);
        EXPECT_EQ(b->bendAllowance.value, nullptr);
        EXPECT_TRUE(b->defaultRelief.value);
    }

    auto sketched = Feature(m_rev2, "Sketched-Bend1");
    modCvSketchedBend* k = As<modCvSketchedBend>(sketched);
    EXPECT_EQ(k->position.value, 1);
    EXPECT_NEAR(k->angle.value, kQuarter * 2 / 3, 1e-12);
    EXPECT_TRUE(k->defaultRadius.value);
    EXPECT_FALSE(k->ownAllowance.value);
    EXPECT_NE(k->bendAllowance.value, nullptr);  // read whenever the host gives one
    ASSERT_EQ(k->subFeatureCount.value, 1);
    EXPECT_EQ(com::ToString(k->subFeatureNames.value[0]), "Bend3");

    auto flat = Feature(m_rev1, "Flat-Pattern1");
    modCvFlatPattern* p = As<modCvFlatPattern>(flat);
    EXPECT_FALSE(p->flattened.value);
    EXPECT_TRUE(p->mergeFaces.value);
    EXPECT_FALSE(p->simplifyBends.value);
    EXPECT_FALSE(p->cornerTreatment.value);
    EXPECT_EQ(p->subFeatureCount.value, 4);

    auto process = Feature(m_rev1, "Process-Bends1");
    modCvBend* pb = As<modCvBend>(process);
    EXPECT_DOUBLE_EQ(pb->length.value, 0.001);
    EXPECT_FALSE(pb->defaultAllowance.value);
    ASSERT_TRUE(pb->bendAllowance.value);
    EXPECT_DOUBLE_EQ(pb->bendAllowance.value->number2.value, 0.4);
    EXPECT_EQ(pb->subFeatureCount.value, 1);

    auto rip1 = Feature(m_rev1, "Rip1");
    auto rip2 = Feature(m_rev2, "Rip1");
    EXPECT_TRUE(As<modCvRip>(rip1)->distanceUnset.value);
    EXPECT_FALSE(As<modCvRip>(rip2)->distanceUnset.value);
    EXPECT_DOUBLE_EQ(As<modCvRip>(rip2)->distance.value, 0.002);

    auto corner = Feature(m_rev2, "Break-Corner1");
    modCvBreakCorner* bc = As<modCvBreakCorner>(corner);
    EXPECT_EQ(bc->cornerKind.value, 3);
    EXPECT_EQ(bc->cornerOption.value, 1);
    EXPECT_DOUBLE_EQ(bc->optionValue1.value, 0.002);
    EXPECT_DOUBLE_EQ(bc->optionValue2.value, 0.0);

    auto closed = Feature(m_rev2, "Closed-Corner1");
    modCvClosedCorner* cc = As<modCvClosedCorner>(closed);
    EXPECT_EQ(cc->entityCount.value, 2);
    EXPECT_EQ(cc->cornerType.value, 2);
    EXPECT_DOUBLE_EQ(cc->gap.value, 0.0001);
    EXPECT_DOUBLE_EQ(cc->overlapRatio.value, 0.5);

    auto fold = Feature(m_rev2, "Unfold1");
    EXPECT_EQ(fold->GetFeatureType(), qmsrvFeatUnFold);
    EXPECT_EQ(As<modCvFold>(fold)->featureCount.value, 2);
    EXPECT_EQ(As<modCvFold>(fold)->features.value.GetSize(), 2);

    // The chord tolerance as the document shows it in millimetres with two decimals.
    auto lofted = Feature(m_rev1, "Lofted-Bend1");
    modCvLoftedBend* l = As<modCvLoftedBend>(lofted);
    ASSERT_TRUE(l->definition);
    EXPECT_TRUE(l->faceted.value);
    EXPECT_EQ(l->facetType.value, 1);
    EXPECT_DOUBLE_EQ(l->bendCount.value, 4.0);
    EXPECT_DOUBLE_EQ(l->shownTolerance.value, 0.12);
    EXPECT_DOUBLE_EQ(l->thickness.value, 0.002);
}

TEST_F(SheetMetalBends, ScoresAndRecordsOfTheTwoRevisions)
{
    struct Case {
        const char* name;
        bool entities;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // The thickness and the K-factor (the allowance pair, one parameter).
        // The thickness and the K-factor (the allowance pair, one parameter); both reliefs are
        // tears, so the ratio is not compared.
        {"Sheet-Metal1", false, 3.0 / 5.0, {"m842||1|0.002000|0.001500", "m609||0|0.500000|0.440000"}},
        {"Sheet-Metal1", true, 1.0, {}},
        // Both on the default radius: the own radius is not compared.
        {"Sketched-Bend1", false, 6.0 / 7.0, {"m807||3|1.570796|1.047198"}},
        // The same fixed face, its point moved along x by the thinner sheet; the same sketch.
        {"Sketched-Bend1", true, 5.0 / 6.0, {"m812||1|0.013429|0.014042"}},
        {"Flat-Pattern1", false, 1.0, {}},
        {"Flat-Pattern1", true, 1.0, {}},
        // The default gap against 2 mm: the gaps are not compared.
        {"Rip1", false, 0.0, {"m499||0|m1|m2"}},
        // The edges moved with the thinner sheet; options 0 against 1 at the second.
        {"Rip1", true, 2.0 / 5.0, {"m578<1>|m582|0|-|-", "m757|m583m1107 2|0|-|-", "m578<2>|m582|0|-|-"}},
        {"Break-Corner1", false, 2.0 / 3.0, {"m837||1|0.001000|0.002000"}},
        // Two edges and one face on each side; the edges moved, the end face is paired.
        {"Break-Corner1", true, 2.0 / 4.0, {"m762<1>|m39|0|-|-", "m762<2>|m39|0|-|-"}},
        // No edges and one face on each side, the faces apart: the list sizes match, the face
        // pair is recorded.
        {"Break-Corner2", true, 2.0 / 3.0, {"m763<1>|m39|0|-|-"}},
        {"Closed-Corner1", false, 0.5, {"m823||0|m824|m825"}},
        {"Closed-Corner1", true, 1.0, {}},
        {"Fold1", false, 0.0, {"m841||0|1|2", "m840||0|-|Edge-Flange2"}},
        {"Unfold1", true, 1.0, {}},
        {"Lofted-Bend1", false, 0.5, {"m842||1|0.002000|0.001500"}},
        // The same two profile sketches on both sides.
        {"Lofted-Bend1", true, 1.0, {}},
        // The same fixed face.
        {"Fold1", true, 1.0, {}},
        {"Process-Bends1", false, 1.0, {}},
        // Neither has a profile sketch.
        {"Process-Bends1", true, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.entities ? " entities" : " parameters"));
        auto a = Feature(m_rev1, c.name);
        auto b = Feature(m_rev2, c.name);
        RecordList list;
        const double score = c.entities ? a->reader->CompareReferences(b.get(), list.Get()) : a->reader->CompareParams(b.get(), list.Get());
        EXPECT_NEAR(score, c.score, 1e-12);
        EXPECT_EQ(RecordTexts(list), c.records);
        const double unlisted = c.entities ? a->reader->CompareReferences(b.get(), nullptr) : a->reader->CompareParams(b.get(), nullptr);
        EXPECT_DOUBLE_EQ(unlisted, score);
        EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
        EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
    }
}

TEST_F(SheetMetalBends, BendReadersCompareByTheirTypes)
{
    auto sheet = Feature(m_rev1, "Sheet-Metal1");
    auto a = Bend(m_rev1, "Sketched-Bend1", sheet.get());
    auto b = Bend(m_rev1, "Sketched-Bend1", sheet.get());
    modCvOneBend* x = As<modCvOneBend>(a);
    modCvOneBend* y = As<modCvOneBend>(b);
    // Type 1 with the default allowance and relief on both sides, only the order apart: A, B,
    // D, E, F, G and I compared.
    y->order.value = 3;
    RecordList list;
    EXPECT_NEAR(a->reader->CompareParams(b.get(), list.Get()), 6.0 / 7.0, 1e-12);
    EXPECT_EQ(RecordTexts(list), (std::vector<std::string>{"m605||0|0|3"}));
    EXPECT_DOUBLE_EQ(x->total, 7.0);
    EXPECT_DOUBLE_EQ(x->equal, 6.0);
    EXPECT_NEAR(a->reader->CompareParams(b.get(), nullptr), 6.0 / 7.0, 1e-12);
    y->order.value = x->order.value;

    struct Case {
        const char* what;
        long type1, type2;
        bool relief;  // both bends on their own relief of type 2
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // Types 0 and 2: only A differs; C, I and O are not compared.
        {"types 0 and 2", 0, 2, false, 5.0 / 6.0, {"m892||0|m880|m882"}},
        // Both 2: C and O join.
        {"both 2", 2, 2, false, 1.0, {}},
        // Both 0 on their own relief of type 2: C, I and J; K to N are not.
        {"both 0, relief type 2", 0, 0, true, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x->bendType.value = c.type1;
        y->bendType.value = c.type2;
        for (modCvOneBend* r : {x, y}) {
            r->defaultRelief.value = !c.relief;
            r->reliefType.value = 2;
            r->reliefByRatio.value = !c.relief;  // would differ if K were compared
        }
        y->reliefByRatio.value = false;
        RecordList records;
        EXPECT_NEAR(a->reader->CompareParams(b.get(), records.Get()), c.score, 1e-12);
        EXPECT_EQ(RecordTexts(records), c.records);
    }
    EXPECT_DOUBLE_EQ(x->total, 9.0);  // A, B, C, D, E, F, G, I, J and nothing of K to N

    // The flat pattern's bends, flatten bends and a reader against no reader.
    auto ui = std::make_unique<modUiBend>(nullptr, m_rev1->AsModelDoc());
    ui->reader = new modCvUiBend(ui.get());
    RecordList none;
    EXPECT_DOUBLE_EQ(ui->reader->CompareParams(ui.get(), none.Get()), 1.0);
    EXPECT_DOUBLE_EQ(ui->reader->CompareReferences(ui.get(), none.Get()), 1.0);
    EXPECT_FALSE(ui->reader->WriteDefinition());
    EXPECT_EQ(none.Size(), 0);
    auto flatten = std::make_unique<modFlattenBend>(nullptr, m_rev1->AsModelDoc());
    flatten->reader = new modCvFlattenBend(flatten.get());
    EXPECT_DOUBLE_EQ(flatten->reader->CompareReferences(ui.get(), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(a->reader->CompareParams(ui.get(), nullptr), 0.0);
    auto plain = std::make_unique<modUiBend>(nullptr, m_rev1->AsModelDoc());
    EXPECT_DOUBLE_EQ(a->reader->CompareParams(plain.get(), nullptr), 0.0);
}

TEST_F(SheetMetalBends, FlatPatternsRipsAndFoldsCompareWhatTheirSettingsAsk)
{
    auto f1 = Feature(m_rev1, "Flat-Pattern1");
    auto f2 = Feature(m_rev2, "Flat-Pattern1");
    modCvFlatPattern* p = As<modCvFlatPattern>(f1);
    modCvFlatPattern* q = As<modCvFlatPattern>(f2);
    // C off on both sides: A, L, B, C, M and N whatever the rest holds.
    q->treatmentType.value = 2;
    q->cornerRelief.value = true;
    RecordList six;
    EXPECT_DOUBLE_EQ(f1->reader->CompareParams(f2.get(), six.Get()), 1.0);
    EXPECT_EQ(six.Size(), 0);
    q->simplifyBends.value = true;
    EXPECT_NEAR(f1->reader->CompareParams(f2.get(), nullptr), 5.0 / 6.0, 1e-12);
    q->simplifyBends.value = false;
    // C on, J off, E 1 against 2: E differs and F is not compared; C and D on with G 0 against
    // 1: G differs, neither H nor I is compared.
    for (modCvFlatPattern* r : {p, q})
        r->cornerTreatment.value = r->cornerRelief.value = true;
    p->treatmentType.value = 1;
    p->treatmentSize.value = 0.5;
    p->reliefType.value = 0;
    q->reliefType.value = 1;
    RecordList two;
    EXPECT_NEAR(f1->reader->CompareParams(f2.get(), two.Get()), 8.0 / 10.0, 1e-12);
    // G 0 has no text of its own.
    EXPECT_EQ(RecordTexts(two), (std::vector<std::string>{"m903||0|m900|m901", "m908||0||m832"}));
    // Equal E, F 0.5 against 1: F under message 906 for E 1, under 907 for E 0 and 2, and not
    // compared for any other E.
    q->reliefType.value = 0;
    const std::pair<long, const char*> sizeMessages[] = {{0, "m907"}, {1, "m906"}, {2, "m907"}, {3, nullptr}};
    for (const auto& [type, message] : sizeMessages) {
        p->treatmentType.value = q->treatmentType.value = type;
        RecordList size;
        f1->reader->CompareParams(f2.get(), size.Get());
        std::vector<std::string> sizes;
        for (const std::string& text : RecordTexts(size))
            if (text.rfind("m906|", 0) == 0 || text.rfind("m907|", 0) == 0)
                sizes.push_back(text.substr(0, 4));
        EXPECT_EQ(sizes, message ? std::vector<std::string>{message} : std::vector<std::string>{}) << "E " << type;
    }
    p->treatmentType.value = 1;
    q->treatmentType.value = 2;
    q->reliefType.value = 1;

    // Rips with options 1 and 2 against 0 and 1: at the first edge one side against the other
    // (message 757, the position after message 583's text); at the second, the texts of the
    // two sides' options (message 758).
    for (auto& [k, v] : m_rev1->FindFeatureByName("Rip1")->parameters)
        if (k == "EdgeOptions")
            v.text = "1 2";
    auto r1 = Feature(m_rev1, "Rip1");
    auto r2 = Feature(m_rev2, "Rip1");
    RecordList options;
    EXPECT_NEAR(r1->reader->CompareReferences(r2.get(), options.Get()), 1.0 / 5.0, 1e-12);
    EXPECT_EQ(RecordTexts(options), (std::vector<std::string>{"m757|m583m1107 1|0|-|-", "m578<1>|m582|0|-|-",
                                                              "m758|m1107 2|0|m585|m584", "m578<2>|m582|0|-|-"}));
    EXPECT_EQ(As<modCvRip>(r1)->reservedValue.value, 2);
    EXPECT_EQ(As<modCvRip>(r2)->reservedValue.value, 2);
    // A rip against itself: equal edges and options.
    EXPECT_DOUBLE_EQ(r1->reader->CompareReferences(r1.get(), nullptr), 1.0);

    // A fold and an unfold are not compared with each other; unfolds compare their lists.
    auto fold = Feature(m_rev1, "Fold1");
    auto unfold1 = Feature(m_rev1, "Unfold1");
    auto unfold2 = Feature(m_rev2, "Unfold1");
    EXPECT_NE(fold->GetFeatureType(), unfold1->GetFeatureType());
    RecordList lists;
    EXPECT_DOUBLE_EQ(unfold1->reader->CompareParams(unfold2.get(), lists.Get()), 0.0);
    EXPECT_EQ(RecordTexts(lists), (std::vector<std::string>{"m841||0|1|2", "m840||0|-|Edge-Flange2"}));
    EXPECT_DOUBLE_EQ(fold->reader->CompareReferences(unfold1.get(), nullptr), 1.0);
}

TEST_F(SheetMetalBends, WrittenSheetValuesRebuildEveryBendByTheFormula)
{
    // Flattened, the sheet's x extent is the flats and each bend's developed length,
    // angle x (radius + K x thickness).
    ComPtr<IFeatureData> data;
    auto flat = KindDefinition<IFlatPatternFeatureData>(m_rev1, "Flat-Pattern1", &data);
    ASSERT_TRUE(flat);
    ASSERT_EQ(flat->SetFlattened(VARIANT_TRUE), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    FeatureNamed(m_rev1, "Flat-Pattern1")->ModifyDefinition(data.Get(), &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    const double before = Width(m_rev1);
    auto sheet = Feature(m_rev1, "Sheet-Metal1");
    modCvSheetMetal* s = As<modCvSheetMetal>(sheet);
    ASSERT_TRUE(s->bendAllowance.value);
    // The K-factor 0.5 -> 0.3: the base flange's and the two edge flanges' quarter turns unroll
    // shorter by K's change x thickness each. The sketched bend, centred on its line, takes its
    // developed length out of the flat it lies on: the flat keeps its length.
    s->bendAllowance.value->number2.value = 0.3;
    EXPECT_TRUE(s->WriteDefinition());
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    const double t = 0.002;
    EXPECT_NEAR(Width(m_rev1), before - 3 * kQuarter * 0.2 * t, 1e-9);
    ComPtr<IBendAllowance> allowance;
    KindDefinition<ISheetMetalFeatureData>(m_rev1, "Sheet-Metal1")->GetBendAllowance(allowance.Put());
    double k = 0.0;
    allowance->GetKFactor(&k);
    EXPECT_DOUBLE_EQ(k, 0.3);
    // The radius 3 -> 4 mm: the bends on the default radius report it and are rebuilt with it.
    s->bendRadius.value = 0.004;
    EXPECT_TRUE(s->WriteDefinition());
    for (const char* owner : {"Edge-Flange1", "Sketched-Bend1", "Edge-Flange2"}) {
        auto bend = Bend(m_rev1, owner, sheet.get());
        EXPECT_DOUBLE_EQ(As<modCvOneBend>(bend)->radius.value, 0.004) << owner;
    }
    auto base = Bend(m_rev1, "Base-Flange1", sheet.get());
    EXPECT_DOUBLE_EQ(As<modCvOneBend>(base)->radius.value, kR);
    // The two edge flanges bend on that radius and unroll a quarter turn x 1 mm longer each; the
    // base flange keeps its own radius and the sketched bend its flat's length.
    EXPECT_NEAR(Width(m_rev1), before - 3 * kQuarter * 0.2 * t + 2 * kQuarter * 0.001, 1e-9);
    // The K-factor back and again: the same change each way.
    s->bendAllowance.value->number2.value = 0.5;
    EXPECT_TRUE(s->WriteDefinition());
    const double wide = Width(m_rev1);
    s->bendAllowance.value->number2.value = 0.3;
    EXPECT_TRUE(s->WriteDefinition());
    EXPECT_NEAR(Width(m_rev1), wide - 3 * kQuarter * 0.2 * t, 1e-9);
}

TEST_F(SheetMetalBends, WritesPutBackOnlyWhatWasReadAndKeepUnchangedLengthsExact)
{
    // The flat pattern read with C off and written unchanged leaves the host's other values.
    auto flatDef = KindDefinition<IFlatPatternFeatureData>(m_rev1, "Flat-Pattern1");
    ASSERT_EQ(flatDef->SetTreatmentSize(0.004), S_OK);
    ASSERT_EQ(flatDef->SetReliefType(1), S_OK);
    {
        ComPtr<IFeatureData> data;
        auto d = KindDefinition<IFlatPatternFeatureData>(m_rev1, "Flat-Pattern1", &data);
        d->SetTreatmentSize(0.004);
        d->SetReliefType(1);
        VARIANT_BOOL ok = VARIANT_FALSE;
        FeatureNamed(m_rev1, "Flat-Pattern1")->ModifyDefinition(data.Get(), &ok);
        ASSERT_EQ(ok, VARIANT_TRUE);
    }
    auto flat = Feature(m_rev1, "Flat-Pattern1");
    EXPECT_TRUE(flat->reader->WriteDefinition());
    auto after = KindDefinition<IFlatPatternFeatureData>(m_rev1, "Flat-Pattern1");
    double size = 0.0;
    long type = -1;
    after->GetTreatmentSize(&size);
    after->GetReliefType(&type);
    EXPECT_DOUBLE_EQ(size, 0.004);
    EXPECT_EQ(type, 1);

    // The lofted bend written unchanged keeps its chord tolerance exactly, though the reader
    // holds it as the document shows it (0.12 mm); a changed number is read in millimetres.
    // The host rebuilds the sheet with the facets the tolerance asks for: as few equal chords of
    // the half circle as stay within it, the material outside them.
    auto lofted = Feature(m_rev1, "Lofted-Bend1");
    modCvLoftedBend* l = As<modCvLoftedBend>(lofted);
    EXPECT_TRUE(l->WriteDefinition());
    double tolerance = 0.0;
    KindDefinition<ILoftedBendFeatureData>(m_rev1, "Lofted-Bend1")->GetChordTolerance(&tolerance);
    EXPECT_DOUBLE_EQ(tolerance, 0.000123456);
    EXPECT_NEAR(LoftedVolume(m_rev1), FacetedVolume(0.000123456), 1e-15);
    l->shownTolerance.value = 0.25;
    EXPECT_TRUE(l->WriteDefinition());
    KindDefinition<ILoftedBendFeatureData>(m_rev1, "Lofted-Bend1")->GetChordTolerance(&tolerance);
    EXPECT_NEAR(tolerance, 0.00025, 1e-15);
    EXPECT_NEAR(LoftedVolume(m_rev1), FacetedVolume(0.00025), 1e-15);
    EXPECT_GT(FacetedVolume(0.000123456) - FacetedVolume(0.00025), 1e-9);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);

    // A sketched bend on the default radius does not write its own radius, and two such bends
    // do not compare it.
    auto b1 = Feature(m_rev1, "Sketched-Bend1");
    auto b2 = Feature(m_rev1, "Sketched-Bend1");
    modCvSketchedBend* k = As<modCvSketchedBend>(b1);
    ASSERT_TRUE(k->defaultRadius.value);
    As<modCvSketchedBend>(b2)->radius.value = 0.009;
    EXPECT_DOUBLE_EQ(b1->reader->CompareParams(b2.get(), nullptr), 1.0);
    k->radius.value = 0.009;
    EXPECT_TRUE(k->WriteDefinition());
    double radius = 0.0;
    KindDefinition<ISketchedBendFeatureData>(m_rev1, "Sketched-Bend1")->GetBendRadius(&radius);
    EXPECT_DOUBLE_EQ(radius, 0.001);
    // Off on both sides the radii count.
    As<modCvSketchedBend>(b2)->defaultRadius.value = false;
    k->defaultRadius.value = false;
    k->radius.value = 0.002;
    RecordList list;
    EXPECT_NEAR(b1->reader->CompareParams(b2.get(), list.Get()), 7.0 / 8.0, 1e-12);
    EXPECT_EQ(RecordTexts(list), (std::vector<std::string>{"m809||1|0.002000|0.009000"}));

    // Rips and break corners written: the default gap goes back as -1; the corner's size by
    // its type. Both name edges that are no corners the host makes them on: kept, not made.
    auto rip = Feature(m_rev1, "Rip1");
    As<modCvRip>(rip)->distance.value = 0.5;
    rip->reader->WriteDefinition();
    double gap = 0.0;
    KindDefinition<IRipFeatureData>(m_rev1, "Rip1")->GetGap(&gap);
    EXPECT_DOUBLE_EQ(gap, -1.0);
    auto corner = Feature(m_rev1, "Break-Corner1");
    modCvBreakCorner* c = As<modCvBreakCorner>(corner);
    c->cornerOption.value = 2;
    c->optionValue2.value = 0.0025;
    corner->reader->WriteDefinition();
    double cornerSize = 0.0;
    long cornerType = 0;
    KindDefinition<IBreakCornerFeatureData>(m_rev1, "Break-Corner1")->GetSize(&cornerSize);
    KindDefinition<IBreakCornerFeatureData>(m_rev1, "Break-Corner1")->GetBreakType(&cornerType);
    EXPECT_DOUBLE_EQ(cornerSize, 0.0025);
    EXPECT_EQ(cornerType, 2);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);

    // Relief types 2 and 3 with both flags on: the type differs and the ratio is not compared.
    auto s1 = Feature(m_rev1, "Sheet-Metal1");
    auto s2 = Feature(m_rev1, "Sheet-Metal1");
    As<modCvSheetMetal>(s2)->reliefType.value = 3;
    As<modCvSheetMetal>(s2)->reliefRatio.value = 0.7;
    RecordList types;
    EXPECT_NEAR(s1->reader->CompareParams(s2.get(), types.Get()), 4.0 / 5.0, 1e-12);
    EXPECT_EQ(RecordTexts(types), (std::vector<std::string>{"m846||0|m525|m526"}));

    // Without a definition: the initial values, and nothing written.
    std::unique_ptr<modFeature> bare = std::make_unique<modSheetMetal>(nullptr, m_rev1->AsModelDoc());
    bare->reader = new modCvSheetMetal(bare.get());
    EXPECT_FALSE(bare->reader->ReadDefinition());
    EXPECT_FALSE(bare->reader->WriteDefinition());
    EXPECT_EQ(As<modCvSheetMetal>(bare)->reliefType.value, 4);
    auto sheet = Feature(m_rev1, "Sheet-Metal1");
    EXPECT_DOUBLE_EQ(sheet->reader->CompareReferences(bare.get(), nullptr), 0.0);
    // No allowance on this side: the pair differs, unrecorded.
    RecordList unrecorded;
    bare->reader->CompareParams(sheet.get(), unrecorded.Get());
    for (const std::string& r : RecordTexts(unrecorded))
        EXPECT_EQ(r.find("m609"), std::string::npos) << r;
}

}  // namespace sheet_bends_test
}  // namespace halvory::test
