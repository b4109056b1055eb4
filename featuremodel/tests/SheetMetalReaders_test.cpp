// The sheet-metal readers on two revisions of a bent plate made by the stand-in host: what they
// read, the scores and records of their parameter and entity comparisons, the bend allowance
// they keep, and values written back that rebuild the plate and its flat pattern.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/modCvBaseFlange.h"
#include "featuremodel/modCvBendAllowance.h"
#include "featuremodel/modCvEdgeFlange.h"
#include "featuremodel/modCvHem.h"
#include "featuremodel/modCvJog.h"
#include "featuremodel/modCvMiterFlange.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {
namespace sheet_readers_test {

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

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kT = 0.002, kR = 0.003, kK = 0.4;

platform::SketchData Placed(std::array<double, 13> placement, std::vector<platform::SketchSegmentData> lines)
{
    platform::SketchData s;
    s.placement = placement;
    s.segments = std::move(lines);
    return s;
}

// A plate of 2 mm bent up at its corner (inner radius 3 mm), 100 mm wide (the base flange's
// depth), with (revision 2 against revision 1):
//   Base-Flange1   an L profile, 100 x 40 mm; depth 100 -> 120 mm
//   Edge-Flange1   20 mm off the upright's end; its own allowance, K-factor 0.45 -> a bend
//                  allowance of 6 mm
//   Hem1           along the flange's far edge: open (gap 1 mm) -> closed
//   Jog1           10 mm on the first flat, 30 mm from its end; its jog point on the side of
//                  x < 30 mm -> x > 30 mm
//   Edge-Flange2   15 mm off the first end; an offset of 2 mm from its edge in revision 2 (the
//                  sheet runs on by it)
//   Miter-Flange1  along three -> four edges where the first flange meets the plate's first cap
//                  (its flats, then its bend's inner and outer face); kept, not made
//   Flat-Pattern1  not flattened
std::string BentPlate(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    Add(model, model.features, "SheetMetal", "Sheet-Metal1", {{"Thickness", Num(kT)}, {"BendRadius", Num(kR)}, {"KFactor", Num(kK)}});
    const platform::SketchData profile = Placed({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {Line(1, 0, 0, 0.1, 0), Line(2, 0.1, 0, 0.1, 0.04)});
    FeatureRecord& base = WithSketch(model, "SMBaseFlange", "Base-Flange1", profile,
                                     {{"Thickness", Num(kT)}, {"BendRadius", Num(kR)}, {"Depth", Num(rev2 ? 0.12 : 0.1)}});
    const long baseId = base.id;
    Add(model, base.subFeatures, "SketchBend", "SketchBend1");

    std::map<std::string, host::ParameterValue> own = {{"Length", Num(0.02)}, {"Angle", Num(kHalfTurn / 2)}, {"BendRadius", Num(kR)},
                                                       {"UseDefaultAllowance", Bool(false)}};
    if (rev2) {
        own["BendAllowanceType"] = Long(3);
        own["BendAllowance"] = Num(0.006);
    } else {
        own["BendAllowanceType"] = Long(2);
        own["KFactor"] = Num(0.45);
    }
    FeatureRecord& flange1 = Add(model, model.features, "EdgeFlange", "Edge-Flange1", own);
    const long flange1Id = flange1.id;
    flange1.references = {{2, {FeatureFaceTag(baseId, 5)}, 0}};
    Add(model, flange1.subFeatures, "OneBend", "Bend1");

    FeatureRecord& hem = Add(model, model.features, "Hem", "Hem1",
                             {{"HemType", Long(rev2 ? 1 : 0)}, {"Gap", Num(0.001)}, {"Length", Num(0.008)}});
    hem.references = {{1, {FeatureFaceTag(flange1Id, 5), FeatureFaceTag(flange1Id, 6)}, 0}};
    Add(model, hem.subFeatures, "OneBend", "Bend2");

    // On the first flat's sketch face (y = 0, normal -y): sketch x along the model's x, sketch
    // y along its z.
    const platform::SketchData jogLine = Placed({1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1}, {Line(1, 0.03, 0, 0.03, 0.1)});
    FeatureRecord& jog = WithSketch(model, "Jog", "Jog1", jogLine,
                                    {{"Offset", Num(0.01)}, {"Angle", Num(kHalfTurn / 2)}, {"JogPoint", Text(rev2 ? "0.06 0.05" : "0.01 0.05")}});
    jog.references = {{2, {FeatureFaceTag(baseId, platform::kTagSegment + 1)}, 0}};
    Add(model, jog.subFeatures, "OneBend", "Bend3");
    Add(model, jog.subFeatures, "OneBend", "Bend4");

    std::map<std::string, host::ParameterValue> second = {{"Length", Num(0.015)}, {"Angle", Num(kHalfTurn / 2)}, {"BendRadius", Num(kR)}};
    if (rev2) {
        second["UseOffset"] = Bool(true);
        second["OffsetDistance"] = Num(0.002);
    }
    FeatureRecord& flange2 = Add(model, model.features, "EdgeFlange", "Edge-Flange2", second);
    flange2.references = {{2, {FeatureFaceTag(baseId, 4)}, 0}};
    Add(model, flange2.subFeatures, "OneBend", "Bend5");

    const platform::SketchData miterProfile = Placed({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {Line(1, 0, 0, 0, 0.01)});
    FeatureRecord& miter = WithSketch(model, "SMMiteredFlange", "Miter-Flange1", miterProfile, {{"GapDistance", Num(0.0005)}});
    const std::uint64_t cap = FeatureFaceTag(baseId, platform::kTagStartCap);
    for (std::uint32_t face : {6u, 7u, platform::kTagBend, platform::kTagBend + 1})
        if (face != platform::kTagBend + 1 || rev2)
            miter.references.push_back({1, {cap, FeatureFaceTag(flange1Id, face)}, 0});
    Add(model, miter.subFeatures, "SketchBend", "MiterBend1");

    Add(model, model.features, "FlatPattern", "Flat-Pattern1", {{"Flattened", Bool(false)}});
    return Write(dir, model, "plate" + std::to_string(revision) + ".crvprt");
}

class SheetMetalReaders : public SolidReaderTest {
protected:
    void SetUp() override
    {
        SolidReaderTest::SetUp();
        OpenRevisions(BentPlate);
    }
    // The feature as the collectors make it, with the reader of its host type.
    std::unique_ptr<modFeature> Feature(host::HostDocument* doc, const char* name)
    {
        ComPtr<IFeature> f = FeatureNamed(doc, name);
        EXPECT_TRUE(f) << name;
        BSTR type = nullptr;
        if (f)
            f->GetTypeName2(&type);
        const std::string t = Take(type);
        if (t == "SMBaseFlange")
            return Make<modBaseFlange, modCvBaseFlange>(doc, name);
        if (t == "SMMiteredFlange")
            return Make<modMiterFlange, modCvMiterFlange>(doc, name);
        if (t == "EdgeFlange")
            return Make<modEdgeFlange, modCvEdgeFlange>(doc, name);
        if (t == "Hem")
            return Make<modHem, modCvHem>(doc, name);
        return Make<modJog, modCvJog>(doc, name);
    }
    template <class R>
    static R* As(const std::unique_ptr<modFeature>& f)
    {
        return dynamic_cast<R*>(f->reader);
    }
    // The x and z extent of the part's body.
    static std::array<double, 2> Extent(host::HostDocument* doc)
    {
        double box[6] = {};
        EXPECT_EQ(doc->Bodies().size(), 1u);
        if (!doc->Bodies().empty())
            doc->Bodies()[0]->IGetBodyBox(box);
        return {box[3] - box[0], box[5] - box[2]};
    }
    static void Flatten(host::HostDocument* doc)
    {
        ComPtr<IFeatureData> data;
        auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1", &data);
        ASSERT_TRUE(flat);
        ASSERT_EQ(flat->SetFlattened(VARIANT_TRUE), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        FeatureNamed(doc, "Flat-Pattern1")->ModifyDefinition(data.Get(), &ok);
        ASSERT_EQ(ok, VARIANT_TRUE);
    }
};

TEST_F(SheetMetalReaders, ReadTheirDefinitionsSketchesBendsAndAllowances)
{
    for (host::HostDocument* doc : {m_rev1, m_rev2})
        for (const char* name : {"Base-Flange1", "Edge-Flange1", "Hem1", "Jog1", "Flat-Pattern1"}) {
            long code = -1;
            FeatureNamed(doc, name)->GetErrorCode(&code);
            EXPECT_EQ(code, 0) << name;
        }
    auto base = Feature(m_rev2, "Base-Flange1");
    modCvBaseFlange* b = As<modCvBaseFlange>(base);
    ASSERT_TRUE(b && b->definition);
    EXPECT_DOUBLE_EQ(b->length1.value, kR);
    EXPECT_DOUBLE_EQ(b->length2.value, kT);
    EXPECT_TRUE(b->IsOpenProfile());
    EXPECT_EQ(b->directionCount.value, 1);
    EXPECT_EQ(b->extentKind1.value, 1);
    EXPECT_DOUBLE_EQ(b->extentLength1.value, 0.12);
    EXPECT_EQ(b->subFeatureCount.value, 1);
    ASSERT_EQ(b->subFeatureNames.value.GetSize(), 1);
    EXPECT_EQ(com::ToString(b->subFeatureNames.value[0]), "SketchBend1");

    auto flange1 = Feature(m_rev1, "Edge-Flange1");
    auto flange2 = Feature(m_rev2, "Edge-Flange1");
    modCvEdgeFlange* e1 = As<modCvEdgeFlange>(flange1);
    modCvEdgeFlange* e2 = As<modCvEdgeFlange>(flange2);
    EXPECT_DOUBLE_EQ(e1->firstExtentLength.value, 0.02);
    EXPECT_EQ(e1->firstExtentKind.value, 1);
    EXPECT_TRUE(e1->ownAllowance.value);
    ASSERT_TRUE(e1->bendAllowance.value && e2->bendAllowance.value);
    EXPECT_EQ(e1->bendAllowance.value->kind.value, 2);
    EXPECT_DOUBLE_EQ(e1->bendAllowance.value->number2.value, 0.45);
    EXPECT_EQ(e2->bendAllowance.value->kind.value, 3);
    EXPECT_DOUBLE_EQ(e2->bendAllowance.value->length3.value, 0.006);
    EXPECT_EQ(e1->subFeatureCount.value, 1);
    // The second extent: an offset of 2 mm, made.
    auto offset = Feature(m_rev2, "Edge-Flange2");
    modCvEdgeFlange* o = As<modCvEdgeFlange>(offset);
    EXPECT_TRUE(o->secondExtentSwitch.value);
    EXPECT_EQ(o->secondExtentKind.value, 1);
    EXPECT_DOUBLE_EQ(o->secondExtentLength.value, 0.002);
    long code = -1;
    FeatureNamed(m_rev2, "Edge-Flange2")->GetErrorCode(&code);
    EXPECT_EQ(code, 0);

    auto hem = Feature(m_rev1, "Hem1");
    modCvHem* h = As<modCvHem>(hem);
    EXPECT_EQ(h->hemKind.value, 0);
    EXPECT_DOUBLE_EQ(h->length1.value, 0.008);
    EXPECT_DOUBLE_EQ(h->length3.value, 0.001);
    EXPECT_FALSE(h->ownAllowance.value);

    auto miter1 = Feature(m_rev1, "Miter-Flange1");
    auto miter2 = Feature(m_rev2, "Miter-Flange1");
    EXPECT_EQ(As<modCvMiterFlange>(miter1)->entityCount.value, 3);
    EXPECT_EQ(As<modCvMiterFlange>(miter2)->entityCount.value, 4);
    EXPECT_DOUBLE_EQ(As<modCvMiterFlange>(miter1)->length2.value, 0.0005);
    EXPECT_NE(As<modCvMiterFlange>(miter1)->profileSketch.value, nullptr);

    // The jog's side: the normal of the plane through its line and its point, towards y < 0
    // for a point at x < 30 mm and y > 0 for one beyond the line.
    auto jog1 = Feature(m_rev1, "Jog1");
    auto jog2 = Feature(m_rev2, "Jog1");
    EXPECT_EQ(As<modCvJog>(jog1)->subFeatureCount.value, 2);
    EXPECT_DOUBLE_EQ(As<modCvJog>(jog1)->extentLength.value, 0.01);
    const std::pair<modCvJog*, double> sides[] = {{As<modCvJog>(jog1), -1.0}, {As<modCvJog>(jog2), 1.0}};
    for (const auto& [jog, y] : sides) {
        ComPtr<IMathVector> side = ComPtr<IMathVector>::Attach(jog->JogSide());
        ASSERT_TRUE(side);
        double xyz[3] = {9, 9, 9};
        side->GetArrayData(xyz);
        EXPECT_NEAR(xyz[0], 0.0, 1e-12);
        EXPECT_NEAR(xyz[1], y, 1e-12);
        EXPECT_NEAR(xyz[2], 0.0, 1e-12);
    }
}

TEST_F(SheetMetalReaders, ParameterAndEntityScoresAndRecords)
{
    struct Case {
        const char* name;
        bool entities;
        double score;
        std::vector<std::string> records;
        // Values set on both features' readers before the comparison (revision 1's first).
        void (*tweak)(const std::unique_ptr<modFeature>&, const std::unique_ptr<modFeature>&) = nullptr;
    };
    const Case cases[] = {
        // The depth: 100 -> 120 mm.
        {"Base-Flange1", false, 9.0 / 10.0, {"m701|m456|1|0.100000|0.120000"}},
        // No end condition runs to an entity: nothing to compare.
        {"Base-Flange1", true, 1.0, {}},
        // Both use their own allowance: the allowances count as one parameter, of kinds 2 and 3.
        {"Edge-Flange1", false, 14.0 / 15.0, {"m743||0|m617|m618"}},
        // The edge it is bent off is 100 -> 120 mm long.
        {"Edge-Flange1", true, 0.0, {"m199|m39|0|-|-"}},
        {"Edge-Flange2", false, 13.0 / 14.0, {"m482||0|m2|m1"}},
        // The second extent counts only under equal kinds: positions 2 and 3 leave the switches
        // out; both switches on with extent kinds 1 and 4 leave the lengths and flags out.
        {"Edge-Flange2", false, 12.0 / 13.0, {"m480||0|m522|m523"},
         [](const std::unique_ptr<modFeature>& a, const std::unique_ptr<modFeature>& b) {
             As<modCvEdgeFlange>(a)->kind1.value = 2;
             As<modCvEdgeFlange>(b)->kind1.value = 3;
         }},
        {"Edge-Flange2", false, 14.0 / 15.0, {"m483||0|m516|m519"},
         [](const std::unique_ptr<modFeature>& a, const std::unique_ptr<modFeature>& b) {
             modCvEdgeFlange* x = As<modCvEdgeFlange>(a);
             modCvEdgeFlange* y = As<modCvEdgeFlange>(b);
             x->secondExtentSwitch.value = y->secondExtentSwitch.value = true;
             x->secondExtentKind.value = 1;
             y->secondExtentKind.value = 4;
             x->secondExtentLength.value = 0.001;
             x->secondExtentFlag.value = !y->secondExtentFlag.value;
         }},
        // Not made in revision 2: no attached edge, one parameter that differs, no record.
        {"Edge-Flange2", true, 0.0, {}},
        // Open against closed: the length is compared, the gap is not.
        {"Hem1", false, 7.0 / 8.0, {"m494||0|m547|m548"}},
        {"Hem1", true, 0.0, {"m199<1>|m39|0|-|-"}},
        {"Jog1", false, 1.0, {}},
        // The same face; jog points on opposite sides of the line.
        {"Jog1", true, 0.5, {"m755|m754|0|-|-"}},
        {"Miter-Flange1", false, 1.0, {}},
        // Three edges against four, the first three the same.
        {"Miter-Flange1", true, 0.5, {"m553||0|3|4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.entities ? " entities" : " parameters"));
        auto a = Feature(m_rev1, c.name);
        auto b = Feature(m_rev2, c.name);
        if (c.tweak) c.tweak(a, b);
        RecordList list;
        const double score = c.entities ? a->reader->CompareReferences(b.get(), list.Get())
                                        : a->reader->CompareParams(b.get(), list.Get());
        EXPECT_NEAR(score, c.score, 1e-12);
        EXPECT_EQ(RecordTexts(list), c.records);
        // Without a list the same score, and every access opened is ended.
        const double unlisted = c.entities ? a->reader->CompareReferences(b.get(), nullptr) : a->reader->CompareParams(b.get(), nullptr);
        EXPECT_DOUBLE_EQ(unlisted, score);
        EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
        EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
        // A feature against itself matches.
        RecordList none;
        EXPECT_DOUBLE_EQ(c.entities ? a->reader->CompareReferences(a.get(), none.Get()) : a->reader->CompareParams(a.get(), none.Get()), 1.0);
        EXPECT_EQ(none.Size(), 0);
    }
}

TEST_F(SheetMetalReaders, BendAllowancesCompareTheirKindAndTheValueOfIt)
{
    auto flange = Feature(m_rev1, "Edge-Flange1");
    modCvBendAllowance* held = As<modCvEdgeFlange>(flange)->bendAllowance.value;
    ASSERT_TRUE(held && held->Host());
    struct Side {
        long kind;
        const char* text;
        double number2, length3, length4;
    };
    struct Case {
        const char* what;
        Side a, b;
        double score;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"lengths within the tolerance", {3, "", 0, 1.0, 0}, {3, "", 0, 1.0 + 1e-10, 0}, 1.0, {}},
        {"kinds 2 and 3", {2, "", 0.4, 0, 0}, {3, "", 0, 0.006, 0}, 0.0, {"m743||0|m617|m618"}},
        {"both kind 0", {0, "", 1, 2, 3}, {0, "", 4, 5, 6}, 1.0, {}},
        {"both kind 7", {7, "", 1, 2, 3}, {7, "", 4, 5, 6}, 1.0, {}},
        {"tables named apart", {1, "Steel", 0, 0, 0}, {1, "Brass", 0, 0, 0}, 0.5, {"m744||0|Steel|Brass"}},
        {"K-factors", {2, "", 0.4, 0, 0}, {2, "", 0.45, 0, 0}, 0.5, {"m609||0|0.400000|0.450000"}},
        {"deductions", {4, "", 0, 0, 0.001}, {4, "", 0, 0, 0.002}, 0.5, {"m745||1|0.001000|0.002000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modCvBendAllowance a(nullptr);
        modCvBendAllowance b(nullptr);
        for (auto [to, from] : {std::pair{&a, &c.a}, std::pair{&b, &c.b}}) {
            to->kind.value = from->kind;
            to->text.value = from->text;
            to->number2.value = from->number2;
            to->length3.value = from->length3;
            to->length4.value = from->length4;
        }
        RecordList list;
        EXPECT_NEAR(a.Compare(&b, list.Get()), c.score, 1e-12);
        EXPECT_EQ(RecordTexts(list), c.records);
        EXPECT_DOUBLE_EQ(a.Compare(&b, nullptr), c.score);
    }
    RecordList list;
    EXPECT_DOUBLE_EQ(held->Compare(nullptr, list.Get()), 0.0);
    EXPECT_EQ(list.Size(), 0);
    // Without a host object nothing is read or written.
    modCvBendAllowance empty(nullptr);
    EXPECT_FALSE(empty.Read());
    EXPECT_FALSE(empty.Write());
    EXPECT_EQ(empty.kind.value, 0);
    // A bend table's name goes into the host object and comes back.
    held->kind.value = 1;
    held->text.value = "Table A";
    EXPECT_TRUE(held->Write());
    held->text.value = "";
    EXPECT_TRUE(held->Read());
    EXPECT_EQ(held->kind.value, 1);
    EXPECT_STREQ(held->text.value.GetString(), "Table A");
    // The accessors copy value and operator, whatever the kind; a field marked not applied (7)
    // is not written, so the host object keeps its own value of it.
    held->SetTypeParam(modParam<long>(2, modParamOpExcluded));
    held->SetKFactorParam(modParam<double>(0.35, modParamOpExcluded));
    held->SetAllowanceParam(modParam<double>(0.004, modParamOpNotEqual));
    held->SetDeductionParam(modParam<double>(0.001));
    held->SetTableParam(modParam<CString>(CString("Table B"), modParamOpExcluded));
    EXPECT_EQ(held->GetTypeParam().value, 2);
    EXPECT_EQ(held->GetTypeParam().op, modParamOpExcluded);
    EXPECT_DOUBLE_EQ(held->GetKFactorParam().value, 0.35);
    EXPECT_EQ(held->GetAllowanceParam().op, modParamOpNotEqual);
    EXPECT_DOUBLE_EQ(held->GetAllowanceParam().value, 0.004);
    EXPECT_DOUBLE_EQ(held->GetDeductionParam().value, 0.001);
    EXPECT_STREQ(held->GetTableParam().value.GetString(), "Table B");
    struct Write {
        long kind;
        int op;
        long hostKind;  // afterwards
        double hostK;
    };
    double hostK = 0.0;
    held->Host()->GetKFactor(&hostK);
    const Write writes[] = {
        // Neither the kind nor its value applied: the host object keeps both.
        {2, modParamOpExcluded, 1, hostK},
        {2, modParamOpEqual, 2, 0.35},
    };
    for (const Write& w : writes) {
        held->kind = modParam<long>(w.kind, w.op);
        held->number2 = modParam<double>(0.35, w.op);
        EXPECT_TRUE(held->Write());
        long kind = 0;
        double k = 0.0;
        held->Host()->GetType(&kind);
        held->Host()->GetKFactor(&k);
        EXPECT_EQ(kind, w.hostKind);
        EXPECT_DOUBLE_EQ(k, w.hostK);
    }
}

TEST_F(SheetMetalReaders, ExtentKindsThatDifferCompareNothingBehindThem)
{
    auto a = Feature(m_rev1, "Base-Flange1");
    auto b = Feature(m_rev2, "Base-Flange1");
    modCvBaseFlange* second = As<modCvBaseFlange>(b);
    // Mid plane against blind: no qualifier, no extent length, no direction flag.
    second->extentKind1.value = 5;
    RecordList list;
    EXPECT_NEAR(a->reader->CompareParams(b.get(), list.Get()), 7.0 / 8.0, 1e-12);
    EXPECT_EQ(RecordTexts(list), (std::vector<std::string>{"m452||0|m516|m520"}));
    // Both mid plane: the lengths under 701 with 456; the direction flags are not compared.
    As<modCvBaseFlange>(a)->extentKind1.value = 5;
    As<modCvBaseFlange>(a)->direction1Flag.value = true;
    RecordList both;
    EXPECT_NEAR(a->reader->CompareParams(b.get(), both.Get()), 8.0 / 9.0, 1e-12);
    EXPECT_EQ(RecordTexts(both), (std::vector<std::string>{"m701|m456|1|0.100000|0.120000"}));
    // Two directions, both offsets from a surface: the flags of kind 4 and their lengths.
    for (modCvBaseFlange* r : {As<modCvBaseFlange>(a), second}) {
        r->extentKind1.value = 1;
        r->direction1Flag.value = false;
        r->directionCount.value = 2;
        r->extentKind2.value = 4;
        r->extentLength2.value = 0.005;
    }
    second->kind4Flag2.value = true;
    RecordList two;
    EXPECT_NEAR(a->reader->CompareParams(b.get(), two.Get()), 11.0 / 13.0, 1e-12);
    EXPECT_EQ(RecordTexts(two), (std::vector<std::string>{"m701|m456|1|0.100000|0.120000", "m463|m465|0|m2|m1"}));
    // Closed profiles: six parameters at most.
    for (modCvBaseFlange* r : {As<modCvBaseFlange>(a), second})
        r->profileCount1.value = 0;
    EXPECT_DOUBLE_EQ(a->reader->CompareParams(b.get(), nullptr), 1.0);
}

TEST_F(SheetMetalReaders, WrittenLengthsAndAllowancesRebuildTheFlatPattern)
{
    Flatten(m_rev1);
    const std::array<double, 2> flat = Extent(m_rev1);
    EXPECT_NEAR(flat[1], 0.1, 1e-9);
    auto flange = Feature(m_rev1, "Edge-Flange1");
    modCvEdgeFlange* e = As<modCvEdgeFlange>(flange);
    // The flange 10 mm longer: the flat pattern grows by as much.
    e->firstExtentLength.value = 0.03;
    EXPECT_TRUE(e->WriteDefinition());
    EXPECT_NEAR(Extent(m_rev1)[0], flat[0] + 0.01, 1e-9);
    double length = 0.0;
    KindDefinition<IEdgeFlangeFeatureData>(m_rev1, "Edge-Flange1")->GetLength(&length);
    EXPECT_DOUBLE_EQ(length, 0.03);
    // The flange's own K-factor written under access: its bend unrolls longer by the quarter
    // turn times the thickness times the change.
    e->bendAllowance.value->number2.value = 0.5;
    EXPECT_TRUE(e->WriteDefinition());
    EXPECT_NEAR(Extent(m_rev1)[0], flat[0] + 0.01 + kHalfTurn / 2 * kT * 0.05, 1e-9);
    ComPtr<IBendAllowance> allowance;
    KindDefinition<IEdgeFlangeFeatureData>(m_rev1, "Edge-Flange1")->GetBendAllowance(allowance.Put());
    double k = 0.0;
    allowance->GetKFactor(&k);
    EXPECT_DOUBLE_EQ(k, 0.5);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    // The base flange 10 mm deeper: the flat pattern as wide.
    auto base = Feature(m_rev1, "Base-Flange1");
    As<modCvBaseFlange>(base)->extentLength1.value = 0.11;
    EXPECT_TRUE(base->reader->WriteDefinition());
    EXPECT_NEAR(Extent(m_rev1)[1], 0.11, 1e-9);
    // A hem and a jog written as read change nothing.
    const std::array<double, 2> before = Extent(m_rev1);
    for (const char* name : {"Hem1", "Jog1"}) {
        auto f = Feature(m_rev1, name);
        EXPECT_TRUE(f->reader->WriteDefinition()) << name;
    }
    EXPECT_NEAR(Extent(m_rev1)[0], before[0], 1e-12);
}

TEST_F(SheetMetalReaders, RefusedWritesKeepThePartAndTheReadersValues)
{
    const double volume = PartVolume(m_rev1);
    auto hem = Feature(m_rev1, "Hem1");
    modCvHem* h = As<modCvHem>(hem);
    // A tear-drop hem without a radius cannot be made: the host refuses it.
    h->hemKind.value = 2;
    h->angle.value = 1.0;
    h->length2.value = 0.0;
    EXPECT_FALSE(h->WriteDefinition());
    EXPECT_EQ(h->hemKind.value, 2);
    long type = -1;
    h->definition->GetType(&type);
    EXPECT_EQ(type, 0);
    EXPECT_NEAR(PartVolume(m_rev1), volume, 1e-15);
    // Without a definition nothing is read or written.
    auto none = std::make_unique<modHem>(nullptr, m_rev1->AsModelDoc());
    none->reader = new modCvHem(none.get());
    EXPECT_FALSE(none->reader->ReadDefinition());
    EXPECT_FALSE(none->reader->WriteDefinition());
    EXPECT_DOUBLE_EQ(none->reader->CompareReferences(hem.get(), nullptr), 0.0);
    EXPECT_DOUBLE_EQ(hem->reader->CompareReferences(none.get(), nullptr), 0.0);
}

TEST_F(SheetMetalReaders, EmptyEntityListsAndMissingJogSidesMatchOnlyTheirLike)
{
    // Two miter flanges along no edges: the counts match and so do the lists.
    auto m1 = Feature(m_rev1, "Miter-Flange1");
    auto m2 = Feature(m_rev2, "Miter-Flange1");
    As<modCvMiterFlange>(m1)->entityCount.value = 0;
    As<modCvMiterFlange>(m2)->entityCount.value = 0;
    RecordList miters;
    EXPECT_DOUBLE_EQ(m1->reader->CompareReferences(m2.get(), miters.Get()), 1.0);
    EXPECT_EQ(miters.Size(), 0);
    // One along none: the counts and the lists differ.
    As<modCvMiterFlange>(m2)->entityCount.value = 4;
    EXPECT_DOUBLE_EQ(m1->reader->CompareReferences(m2.get(), nullptr), 0.0);
    // Two hems along no edges.
    auto h1 = Feature(m_rev1, "Hem1");
    auto h2 = Feature(m_rev1, "Hem1");
    As<modCvHem>(h1)->entityCount.value = 0;
    As<modCvHem>(h2)->entityCount.value = 0;
    EXPECT_DOUBLE_EQ(h1->reader->CompareReferences(h2.get(), nullptr), 1.0);
    As<modCvHem>(h2)->entityCount.value = 1;
    EXPECT_DOUBLE_EQ(h1->reader->CompareReferences(h2.get(), nullptr), 0.0);

    // A jog without its sketch has no side: it differs from a jog that has one, and matches
    // another without.
    auto j1 = Feature(m_rev1, "Jog1");
    auto j2 = Feature(m_rev1, "Jog1");
    auto drop = [](modCvJog* j) {
        j->profileSketch.value->Release();
        j->profileSketch.value = nullptr;
    };
    drop(As<modCvJog>(j1));
    EXPECT_EQ(As<modCvJog>(j1)->JogSide(), nullptr);
    RecordList one;
    EXPECT_DOUBLE_EQ(j1->reader->CompareReferences(j2.get(), one.Get()), 0.5);
    EXPECT_EQ(RecordTexts(one), (std::vector<std::string>{"m755|m754|0|-|-"}));
    drop(As<modCvJog>(j2));
    EXPECT_DOUBLE_EQ(j1->reader->CompareReferences(j2.get(), nullptr), 1.0);
    // Nor has a jog that keeps no jog point.
    for (auto& f : m_rev2->Model().features)
        if (f.name == "Jog1")
            for (auto& [name, value] : f.parameters)
                if (name == "JogPoint")
                    value.text.clear();
    auto j3 = Feature(m_rev2, "Jog1");
    ASSERT_NE(As<modCvJog>(j3)->profileSketch.value, nullptr);
    EXPECT_EQ(As<modCvJog>(j3)->JogSide(), nullptr);
    EXPECT_DOUBLE_EQ(j1->reader->CompareReferences(j3.get(), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(j3->reader->CompareReferences(Feature(m_rev1, "Jog1").get(), nullptr), 0.5);
}

TEST_F(SheetMetalReaders, SketchTransformsMovePointsIntoTheModelAndBack)
{
    auto jog = Feature(m_rev1, "Jog1");
    ISketch* sketch = As<modCvJog>(jog)->profileSketch.value;
    ASSERT_TRUE(sketch);
    ComPtr<IMathUtility> math;
    ASSERT_EQ(m_app->GetMathUtility(math.Put()), S_OK);
    const double local[3] = {0.01, 0.05, 0.0};
    ComPtr<IMathPoint> point;
    math->CreatePoint(local, point.Put());
    // The jog's sketch lies on y = 0: its x is the model's x, its y the model's z.
    ComPtr<IMathPoint> moved = ComPtr<IMathPoint>::Attach(TransformPointBySketch(sketch, point.Get(), math.Get()));
    ASSERT_TRUE(moved);
    double xyz[3] = {};
    moved->GetArrayData(xyz);
    EXPECT_NEAR(xyz[0], 0.01, 1e-12);
    EXPECT_NEAR(xyz[1], 0.0, 1e-12);
    EXPECT_NEAR(xyz[2], 0.05, 1e-12);
    ComPtr<IMathTransform> inverse = ComPtr<IMathTransform>::Attach(GetSketchTransform(sketch, math.Get(), true));
    ASSERT_TRUE(inverse);
    ComPtr<IMathPoint> back;
    moved->MultiplyTransform(inverse.Get(), back.Put());
    back->GetArrayData(xyz);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(xyz[i], local[i], 1e-12) << i;
    EXPECT_EQ(TransformPointBySketch(nullptr, point.Get(), math.Get()), nullptr);
    EXPECT_EQ(TransformPointBySketch(sketch, nullptr, math.Get()), nullptr);
    EXPECT_EQ(TransformPointBySketch(sketch, point.Get(), nullptr), nullptr);
    EXPECT_EQ(GetSketchTransform(sketch, nullptr, false), nullptr);

    ComPtr<IMathVector> v = ComPtr<IMathVector>::Attach(MakeVectorBetween(1, 2, 3, 4, 6, 8, math.Get()));
    ASSERT_TRUE(v);
    v->GetArrayData(xyz);
    EXPECT_DOUBLE_EQ(xyz[0], 3.0);
    EXPECT_DOUBLE_EQ(xyz[1], 4.0);
    EXPECT_DOUBLE_EQ(xyz[2], 5.0);
    EXPECT_EQ(MakeVectorBetween(1, 2, 3, 4, 6, 8, nullptr), nullptr);

    struct Order {
        double p1[3], p2[3];
        bool swapped;
    };
    const Order orders[] = {
        {{0, 2, 1}, {0, 1, 2}, true},    // the first above the second
        {{3, 1, 1}, {2, 1, 2}, true},    // level, the first to the right
        {{2, 1, 1}, {3, 1, 2}, false},   // level, the first to the left
        {{5, 0, 1}, {0, 1, 2}, false},   // the first below
    };
    for (const Order& o : orders) {
        double a[3] = {o.p1[0], o.p1[1], o.p1[2]};
        double b[3] = {o.p2[0], o.p2[1], o.p2[2]};
        OrderPointPair(a[0], a[1], a[2], b[0], b[1], b[2]);
        const double* first = o.swapped ? o.p2 : o.p1;
        const double* second = o.swapped ? o.p1 : o.p2;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a[i], first[i]);
            EXPECT_EQ(b[i], second[i]);
        }
    }
}

}  // namespace sheet_readers_test
}  // namespace halvory::test
