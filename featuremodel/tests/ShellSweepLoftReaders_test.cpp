// The shell, sweep, loft and curve-driven pattern readers on two revisions of a part each: what
// they read, the scores and records of their comparisons, and values written back that the host
// rebuilds to the other revision's volume.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "featuremodel/modCvCurveDrivenPattern.h"
#include "featuremodel/modCvLoft.h"
#include "featuremodel/modCvShell.h"
#include "featuremodel/modCvSweep.h"
#include "featuremodel/tests/SolidReaderFixture.h"
#include "platform/host/IFace2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/geometry/PartRebuild.h"

namespace halvory::test {

namespace solid_parts {
platform::SketchData Flat(double x0, double y0, double x1, double y1, double z);
platform::EntityReference Face(std::uint64_t a);
}  // namespace solid_parts

namespace shell_sweep_loft_test {

using namespace solid_parts;
using platform::FeatureFaceTag;

constexpr double kPi = 3.14159265358979323846;

// A sketch feature of its own (a guide curve or a pattern's curve).
void Sketch(host::DocumentModel& model, const std::string& name, const platform::SketchData& sketch)
{
    Add(model, model.features, "ProfileFeature", name, {}).sketch = sketch;
}

platform::SketchData Round(double cx, double cy, double r, double z)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    s.segments = {{1, platform::kSegmentArc, {cx, cy, cx + r, cy, cx + r, cy}, false, ""}};
    return s;
}

// A block 60 x 40 x 30 mm hollowed with its top removed; the front and right walls carry
// thicknesses of their own (revision 2 against revision 1):
//   Hollow   2 mm, own 4 and 4 mm -> 3 mm, own 4 and 4.5 mm
std::string ShellPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    const long block = WithSketch(model, "Boss", "Block", Flat(0, 0, 0.06, 0.04, 0), {{"Depth", Num(0.03)}}).id;
    host::FeatureRecord& shell =
        Add(model, model.features, "Shell", "Hollow",
            {{"Thickness", Num(rev2 ? 0.003 : 0.002)}, {"FaceThicknesses", Text(rev2 ? "0.004 0.0045" : "0.004 0.004")}});
    shell.references = {Face(FeatureFaceTag(block, platform::kTagEndCap)),
                        Face(FeatureFaceTag(block, platform::kTagSegment + 1)),
                        Face(FeatureFaceTag(block, platform::kTagSegment + 2))};
    return Write(dir, model, "shell" + std::to_string(revision) + ".crvprt");
}

// A thin sweep of a 10 mm square standing in the plane x = x0 along a 60 mm line in x, its centre
// 15 mm up (and `lift` more).
host::FeatureRecord& ThinSweep(host::DocumentModel& model, const std::string& name, double x0, double y0,
                               std::map<std::string, host::ParameterValue> values, double lift = 0)
{
    values["Thin"] = Bool(true);
    platform::SketchData profile;
    profile.placement = {0, 1, 0, 0, 0, 1, 1, 0, 0, x0, 0, lift, 1};
    profile.segments = {Line(1, y0, 0.01, y0 + 0.01, 0.01), Line(2, y0 + 0.01, 0.01, y0 + 0.01, 0.02),
                        Line(3, y0 + 0.01, 0.02, y0, 0.02), Line(4, y0, 0.02, y0, 0.01)};
    host::FeatureRecord& sweep = WithSketch(model, "Sweep", name, profile, values);
    platform::SketchData path;
    path.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.015 + lift, 1};
    path.segments = {Line(1, x0, y0 + 0.005, x0 + 0.06, y0 + 0.005)};
    Add(model, sweep.subFeatures, "ProfileFeature", "Path of " + name).sketch = path;
    return sweep;
}

// A sketch in the plane y = y0 (x, z) holding one line.
platform::SketchData Upright(double y0, double x1, double z1, double x2, double z2)
{
    platform::SketchData s;
    s.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, y0, 0, 1};
    s.segments = {Line(1, x1, z1, x2, z2)};
    return s;
}

// A 5 mm circle about (30, 50) mm on the plate, swept 40 mm up, with guide curves: the first
// runs from the circle's edge out to 10 mm and sizes it, the others are kept.
host::FeatureRecord& GuidedSweep(host::DocumentModel& model, const std::string& name, const std::string& guides,
                                 std::map<std::string, host::ParameterValue> values)
{
    values["GuideCurves"] = Text(guides);
    host::FeatureRecord& sweep = WithSketch(model, "Sweep", name, Round(0.03, 0.05, 0.005, 0.01), values);
    Add(model, sweep.subFeatures, "ProfileFeature", "Path of " + name).sketch = Upright(0.05, 0.03, 0.01, 0.03, 0.05);
    return sweep;
}

// Sweeps on a plate 200 x 100 x 10 mm:
//   Rail   thin, walls on both sides 1 + 2 mm -> 2 + 1 mm, twisted by an angle 0.5 -> by turns 1
//   Tube   thin, a 1 mm wall outside -> inside its square (host wall values 0 -> 1)
//   Horn   a circle flaring to reach its first guide, guides "Flare, Back" -> "Flare, Back,
//          Side", following the path -> the path and the first guide (twist types 0 -> 2)
std::string SweepPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.2, 0.1, 0), {{"Depth", Num(0.01)}});
    // The rail is raised clear of the plate: its twisted corners do not reach it.
    ThinSweep(model, "Rail", 0.12, 0.02,
              {{"ThinType", Long(3)}, {"Thickness", Num(rev2 ? 0.002 : 0.001)}, {"Thickness2", Num(rev2 ? 0.001 : 0.002)},
               {"TwistType", Long(rev2 ? 9 : 8)}, {"TwistAngle", Num(rev2 ? 1.0 : 0.5)}},
              0.02);
    ThinSweep(model, "Tube", 0.12, 0.06, {{"ThinType", Long(rev2 ? 1 : 0)}, {"Thickness", Num(0.001)}});
    Sketch(model, "Flare", Upright(0.05, 0.035, 0.01, 0.04, 0.05));
    Sketch(model, "Back", Upright(0.05, 0.025, 0.01, 0.022, 0.05));
    platform::SketchData side;
    side.placement = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0.03, 0, 0, 1};
    side.segments = {Line(1, 0.055, 0.01, 0.058, 0.05)};
    Sketch(model, "Side", side);
    GuidedSweep(model, "Horn", rev2 ? "Flare, Back, Side" : "Flare, Back", {{"TwistType", Long(rev2 ? 2 : 0)}});
    return Write(dir, model, "sweep" + std::to_string(revision) + ".crvprt");
}

// Lofts: four 10 x 10 mm squares standing round the z axis, 20 to 30 mm out:
//   Ring   open -> closed back to its first section, guides G1-G3 -> G1-G4, the first end along
//          a direction at 0.1 -> 0.2 rad
//   Pair   two of the squares raised 50 mm, closed (which two sections cannot be)
std::string LoftPart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    for (int g = 1; g <= 4; ++g)
        Sketch(model, "G" + std::to_string(g), Round(0.1 * g, 0.2, 0.005, 0));
    auto square = [](int i, double z) {
        const double t = kPi / 2 * i, c = std::cos(t), s = std::sin(t);
        platform::SketchData q;
        q.placement = {c, s, 0, 0, 0, 1, s, -c, 0, 0, 0, z, 1};
        q.segments = {Line(1, 0.02, 0, 0.03, 0), Line(2, 0.03, 0, 0.03, 0.01), Line(3, 0.03, 0.01, 0.02, 0.01),
                      Line(4, 0.02, 0.01, 0.02, 0)};
        return q;
    };
    host::FeatureRecord& ring = WithSketch(
        model, "Blend", "Ring", square(0, 0),
        {{"SectionCount", Long(4)}, {"Closed", Bool(rev2)}, {"GuideCurves", Text(rev2 ? "G1, G2, G3, G4" : "G1, G2, G3")},
         {"StartConstraint", Long(1)}, {"StartAngle", Num(rev2 ? 0.2 : 0.1)}});
    for (int i = 1; i < 4; ++i)
        Add(model, ring.subFeatures, "ProfileFeature", "Section " + std::to_string(i + 1)).sketch = square(i, 0);
    host::FeatureRecord& pair = WithSketch(model, "Blend", "Pair", square(0, 0.05), {{"Closed", Bool(true)}});
    Add(model, pair.subFeatures, "ProfileFeature", "Pair 2").sketch = square(1, 0.05);
    return Write(dir, model, "loft" + std::to_string(revision) + ".crvprt");
}

// A plate 200 x 100 x 10 mm with a peg (r 2 mm, 5 mm high) at (20, 50) mm:
//   Pegs   along the line "Track" (20, 50) -> (100, 50): 3 at 20 mm -> along the arc "Track"
//          from (20, 50) about (60, 50) to (100, 50), 4 equally spaced; the line "Across"
//          (20, 50) -> (20, 90) serves as a second direction
std::string CurvePart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    WithSketch(model, "Boss", "Plate", Flat(0, 0, 0.2, 0.1, 0), {{"Depth", Num(0.01)}});
    WithSketch(model, "Boss", "Peg", Round(0.02, 0.05, 0.002, 0.01), {{"Depth", Num(0.005)}});
    platform::SketchData track;
    track.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.01, 1};
    if (rev2)
        track.segments = {{1, platform::kSegmentArc, {0.06, 0.05, 0.02, 0.05, 0.1, 0.05}, false, ""}};
    else
        track.segments = {Line(1, 0.02, 0.05, 0.1, 0.05)};
    Sketch(model, "Track", track);
    platform::SketchData across;
    across.placement = track.placement;
    across.segments = {Line(1, 0.02, 0.05, 0.02, 0.09)};
    Sketch(model, "Across", across);
    Add(model, model.features, "CurvePattern", "Pegs",
        {{"SeedFeatures", Text("Peg")}, {"Curve", Text("Track")}, {"Count", Long(rev2 ? 4 : 3)},
         {"Spacing", Num(0.02)}, {"EqualSpacing", Bool(rev2)}});
    return Write(dir, model, "curve" + std::to_string(revision) + ".crvprt");
}

double PegVolume() { return kPi * 0.002 * 0.002 * 0.005; }

class ShellSweepLoftReaders : public SolidReaderTest {
protected:
    template <class R>
    static R* As(const std::unique_ptr<modFeature>& f)
    {
        return static_cast<R*>(f->reader);
    }
    static host::ParameterValue* Parameter(host::HostDocument* doc, const char* feature, const char* name)
    {
        host::FeatureRecord* f = doc->FindFeatureByName(feature);
        if (!f)
            return nullptr;
        for (auto& [k, v] : f->parameters)
            if (k == name)
                return &v;
        return nullptr;
    }
    static long ErrorCode(host::HostDocument* doc, const char* name)
    {
        long code = -1;
        FeatureNamed(doc, name)->GetErrorCode(&code);
        return code;
    }
};

TEST_F(ShellSweepLoftReaders, ShellsReadTheirOwnThicknessesOnceAndCompareThemFaceByFace)
{
    OpenRevisions(ShellPart);
    auto f1 = Make<modShell, modCvShell>(m_rev1, "Hollow");
    auto f2 = Make<modShell, modCvShell>(m_rev2, "Hollow");
    modCvShell* a = As<modCvShell>(f1);
    modCvShell* b = As<modCvShell>(f2);
    ASSERT_NE(a->definition, nullptr);
    EXPECT_DOUBLE_EQ(a->thickness.value, 0.002);
    EXPECT_FALSE(a->option.value);
    EXPECT_EQ(a->faceCount.value, 1);
    EXPECT_EQ(a->ownFaceCount.value, 2);
    EXPECT_EQ(a->hasOwn.value, 1);
    EXPECT_EQ(a->hasOwn.op, modParamOpNone);
    // A second read replaces the own thicknesses: one per face still.
    ASSERT_TRUE(b->ReadDefinition());
    ASSERT_EQ(b->ownThicknesses.GetSize(), 2);
    EXPECT_DOUBLE_EQ(b->ownThicknesses[0]->value, 0.004);
    EXPECT_DOUBLE_EQ(b->ownThicknesses[1]->value, 0.0045);

    // Option and counts agree; the thickness differs, as a length.
    RecordList params;
    EXPECT_DOUBLE_EQ(a->CompareParams(f2.get(), params.Get()), 3.0 / 4.0);
    EXPECT_EQ(RecordTexts(params), std::vector<std::string>{"m215||1|0.002000|0.003000"});
    EXPECT_DOUBLE_EQ(a->CompareParams(f1.get(), nullptr), 1.0);
    // The removed faces agree, the own-thickness faces agree, their first thicknesses agree and
    // their second do not; a second comparison gives the same.
    for (int pass = 0; pass < 2; ++pass) {
        RecordList faces;
        EXPECT_DOUBLE_EQ(a->CompareReferences(f2.get(), faces.Get()), 3.0 / 4.0);
        EXPECT_EQ(RecordTexts(faces), std::vector<std::string>{"m197<2> m219|m1687|1|0.004000|0.004500"});
        EXPECT_EQ(a->shellFaces.value.GetSize(), 0);
        EXPECT_EQ(a->ownFaces.value.GetSize(), 0);
        EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
        EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
    }
    // Without own thicknesses on the other side the thickness is compared as a plain value and
    // the match counts the own values equal to it.
    b->hasOwn.value = 0;
    b->ownFaceCount.value = 0;
    a->ownFaceCount.op = modParamOpNone;
    a->thickness.value = 0.004;
    b->thickness.value = 0.004;
    RecordList rule;
    EXPECT_DOUBLE_EQ(a->CompareParams(f2.get(), rule.Get()), 4.0 / 4.0);
    EXPECT_TRUE(RecordTexts(rule).empty());

    // No definition: option on, nothing written, no faces compared.
    modShell none(nullptr, nullptr);
    none.reader = new modCvShell(&none);
    auto* n = static_cast<modCvShell*>(none.reader);
    EXPECT_FALSE(n->ReadDefinition());
    EXPECT_TRUE(n->option.value);
    EXPECT_EQ(n->hasOwn.op, modParamOpEqual);
    EXPECT_FALSE(n->WriteDefinition());
    EXPECT_DOUBLE_EQ(n->CompareReferences(f1.get(), nullptr), 0.0);
}

TEST_F(ShellSweepLoftReaders, AWrittenShellRebuildsToTheOtherRevisionsVolume)
{
    OpenRevisions(ShellPart);
    auto f1 = Make<modShell, modCvShell>(m_rev1, "Hollow");
    auto f2 = Make<modShell, modCvShell>(m_rev2, "Hollow");
    const double target = PartVolume(m_rev2);
    ASSERT_GT(target, 0.0);
    ASSERT_GT(PartVolume(m_rev1), 0.0);
    EXPECT_GT(std::abs(PartVolume(m_rev1) - target), 1e-7);
    // Read twice before the write: the own thicknesses still go back, one per face.
    ASSERT_TRUE(f1->ReadDefinition());
    f1->CopyValues(f2.get());
    EXPECT_TRUE(f1->WriteDefinition());
    EXPECT_EQ(platform::NumberList(Parameter(m_rev1, "Hollow", "FaceThicknesses")->text),
              (std::vector<double>{0.004, 0.0045}));
    EXPECT_DOUBLE_EQ(Parameter(m_rev1, "Hollow", "Thickness")->number, 0.003);
    EXPECT_EQ(ErrorCode(m_rev1, "Hollow"), 0);
    EXPECT_NEAR(PartVolume(m_rev1), target, 1e-12);
}

TEST_F(ShellSweepLoftReaders, SweepsCompareTwistsAndWallsByTheirSums)
{
    OpenRevisions(SweepPart);
    auto r1 = Make<modSweep, modCvSweep>(m_rev1, "Rail");
    auto r2 = Make<modSweep, modCvSweep>(m_rev2, "Rail");
    auto t1 = Make<modSweep, modCvSweep>(m_rev1, "Tube");
    auto t2 = Make<modSweep, modCvSweep>(m_rev2, "Tube");
    modCvSweep* a = As<modCvSweep>(r1);
    ASSERT_NE(a->definition, nullptr);
    ASSERT_NE(a->sketch.value, nullptr);
    EXPECT_EQ(a->entityCount.value, 0);
    EXPECT_EQ(a->typeA.value, 8);
    EXPECT_DOUBLE_EQ(a->angle.value, 0.5);
    EXPECT_TRUE(a->thin.value);
    EXPECT_EQ(a->wall.type.value, 3);
    EXPECT_DOUBLE_EQ(a->wall.first.value, 0.001);
    EXPECT_DOUBLE_EQ(a->wall.second.value, 0.002);
    EXPECT_TRUE(a->derivedB.value);
    EXPECT_EQ(a->selection.value, 9);
    EXPECT_FALSE(a->derivedE.value);
    // Host wall value 1: type 0, reversed.
    modCvSweep* b = As<modCvSweep>(t2);
    EXPECT_EQ(b->wall.type.value, 0);
    EXPECT_TRUE(b->wall.reversed.value);
    EXPECT_FALSE(As<modCvSweep>(t1)->wall.reversed.value);

    // The walls sum to 3 mm on both sides: only the twist type and its angle differ.
    RecordList rail;
    EXPECT_DOUBLE_EQ(r1->CompareParams(r2.get(), rail.Get()), 14.0 / 16.0);
    EXPECT_EQ(RecordTexts(rail), (std::vector<std::string>{"m224||0|m1153|m1154", "m1170||3|0.500000|1.000000"}));
    RecordList tube;
    EXPECT_DOUBLE_EQ(t1->CompareParams(t2.get(), tube.Get()), 15.0 / 16.0);
    EXPECT_EQ(RecordTexts(tube), std::vector<std::string>{"m856||0|m2|m1"});
    // Profile sketch and path agree; the two sweeps' profiles do not.
    EXPECT_DOUBLE_EQ(r1->CompareReferences(r2.get(), nullptr), 1.0);
    RecordList other;
    EXPECT_LT(r1->CompareReferences(t1.get(), other.Get()), 1.0);
    EXPECT_FALSE(RecordTexts(other).empty());
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(ShellSweepLoftReaders, SweepsWithGuidesCompareTheGuidesTheyShare)
{
    OpenRevisions(SweepPart);
    auto h1 = Make<modSweep, modCvSweep>(m_rev1, "Horn");
    auto h2 = Make<modSweep, modCvSweep>(m_rev2, "Horn");
    modCvSweep* a = As<modCvSweep>(h1);
    modCvSweep* b = As<modCvSweep>(h2);
    ASSERT_NE(a->definition, nullptr);
    EXPECT_EQ(a->entityCount.value, 2);
    EXPECT_EQ(b->entityCount.value, 3);
    // Guides: no silent on/off value B, the smooth-faces value read instead.
    EXPECT_FALSE(a->derivedB.value);
    EXPECT_EQ(a->typeA.value, 0);
    EXPECT_EQ(b->typeA.value, 2);
    EXPECT_EQ(ErrorCode(m_rev1, "Horn"), 0);
    EXPECT_EQ(ErrorCode(m_rev2, "Horn"), 0);
    // The horn flares from 5 mm to the first guide's 10 mm over 40 mm: the faces it made (its
    // side and its top; its foot lies on the plate) have the frustum's side and top areas.
    for (host::HostDocument* doc : {m_rev1, m_rev2}) {
        com::ComPtr<IFeature> horn = FeatureNamed(doc, "Horn");
        long n = 0;
        horn->GetFaceCount(&n);
        std::vector<IFace2*> faces(size_t(std::max(n, 0L)), nullptr);
        horn->GetFaces(n, faces.data());
        double area = 0;
        for (IFace2* f : faces) {
            double x = 0;
            f->GetArea(&x);
            area += x;
            f->Release();
        }
        EXPECT_NEAR(area, kPi * 0.015 * std::hypot(0.04, 0.005) + kPi * 1e-4, 1e-9);
    }

    RecordList params;
    h1->CompareParams(h2.get(), params.Get());
    EXPECT_EQ(RecordTexts(params), (std::vector<std::string>{"m223||0|2|3", "m224||0|m280|m282"}));
    // The two guides both have agree pair by pair; the third is only counted (in the count).
    RecordList refs;
    EXPECT_DOUBLE_EQ(h1->CompareReferences(h2.get(), refs.Get()), 1.0);
    EXPECT_TRUE(RecordTexts(refs).empty());
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(ShellSweepLoftReaders, WrittenSweepsRebuildToTheOtherRevisionsVolume)
{
    OpenRevisions(SweepPart);
    auto r1 = Make<modSweep, modCvSweep>(m_rev1, "Rail");
    auto r2 = Make<modSweep, modCvSweep>(m_rev2, "Rail");
    auto t1 = Make<modSweep, modCvSweep>(m_rev1, "Tube");
    auto t2 = Make<modSweep, modCvSweep>(m_rev2, "Tube");
    const double target = PartVolume(m_rev2);
    const double before = PartVolume(m_rev1);
    ASSERT_GT(target, 0.0);
    // The square's 10 mm less 2 mm inside and 1 mm outside against less 1 mm inside and 2 mm
    // outside, and a wall outside against one inside: the revisions differ.
    EXPECT_GT(std::abs(before - target), 1e-7);
    auto h1 = Make<modSweep, modCvSweep>(m_rev1, "Horn");
    auto h2 = Make<modSweep, modCvSweep>(m_rev2, "Horn");
    r1->CopyValues(r2.get());
    t1->CopyValues(t2.get());
    h1->CopyValues(h2.get());
    EXPECT_TRUE(r1->WriteDefinition());
    EXPECT_TRUE(t1->WriteDefinition());
    // The horn now turns with its first guide as well: it flares the same.
    EXPECT_TRUE(h1->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Horn", "TwistType")->number, 2);
    EXPECT_EQ(ErrorCode(m_rev1, "Horn"), 0);
    EXPECT_EQ(Parameter(m_rev1, "Tube", "ThinType")->number, 1);
    EXPECT_EQ(Parameter(m_rev1, "Rail", "TwistType")->number, 9);
    EXPECT_DOUBLE_EQ(Parameter(m_rev1, "Rail", "Thickness")->number, 0.002);
    EXPECT_DOUBLE_EQ(Parameter(m_rev1, "Rail", "Thickness2")->number, 0.001);
    EXPECT_EQ(ErrorCode(m_rev1, "Rail"), 0);
    EXPECT_NEAR(PartVolume(m_rev1), target, 1e-12);
    // The tube's wall inside its square: 60 mm of (10^2 - 8^2) mm^2 above the plate.
    ASSERT_TRUE(t1->ReadDefinition());
    EXPECT_TRUE(As<modCvSweep>(t1)->wall.reversed.value);
}

TEST_F(ShellSweepLoftReaders, LoftsCompareGuidesAndEndAnglesAndCloseOnlyPastTwoSections)
{
    OpenRevisions(LoftPart);
    auto f1 = Make<modLoft, modCvLoft>(m_rev1, "Ring");
    auto f2 = Make<modLoft, modCvLoft>(m_rev2, "Ring");
    modCvLoft* a = As<modCvLoft>(f1);
    modCvLoft* b = As<modCvLoft>(f2);
    ASSERT_NE(a->definition, nullptr);
    EXPECT_EQ(a->sectionCount.value, 4);
    EXPECT_EQ(a->indexedCount.value, 3);
    EXPECT_EQ(b->indexedCount.value, 4);
    EXPECT_FALSE(a->closing.value);
    EXPECT_TRUE(b->closing.value);
    EXPECT_EQ(a->endType1.value, 1);
    EXPECT_DOUBLE_EQ(a->angle1.value, 0.1);
    EXPECT_TRUE(a->endFlag1.value);
    // A second read replaces the guides' types and kinds.
    ASSERT_TRUE(b->ReadDefinition());
    EXPECT_EQ(b->indexedTypes.value.GetSize(), 4);
    ASSERT_EQ(b->indexedKinds.value.GetSize(), 4);
    EXPECT_EQ(b->indexedKinds.value[3], 9);
    EXPECT_TRUE(b->IndexedEntitiesClosed());

    RecordList params;
    const double score = a->CompareParams(f2.get(), params.Get());
    EXPECT_EQ(RecordTexts(params),
              (std::vector<std::string>{"m1221||3|0.100000|0.200000", "m249||0|3|4", "m254||0|m2|m1"}));
    // Three of the guides' types are compared, every one equal.
    EXPECT_DOUBLE_EQ(score, 15.0 / 18.0);
    // Angles within the tolerance agree.
    b->angle1.value = 0.1 + 1e-10;
    RecordList close;
    a->CompareParams(f2.get(), close.Get());
    EXPECT_EQ(RecordTexts(close).size(), 2u);
    // First ends of constraints 1 and 2: no angle or reversal compared for that end, its value
    // and flag still are.
    b->endType1.value = 2;
    RecordList ends;
    a->CompareParams(f2.get(), ends.Get());
    EXPECT_EQ(RecordTexts(ends), (std::vector<std::string>{"m249||0|3|4", "m254||0|m2|m1", "m261||0|m273|m274"}));
    b->endType1.value = 1;
    // Sections and the guides the two have in common agree; every access opened is ended.
    EXPECT_DOUBLE_EQ(a->CompareReferences(f2.get(), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(a->CompareReferences(f2.get(), nullptr), 1.0);
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
}

TEST_F(ShellSweepLoftReaders, AWrittenLoftClosesAndRebuildsToTheOtherRevisionsVolume)
{
    OpenRevisions(LoftPart);
    auto f1 = Make<modLoft, modCvLoft>(m_rev1, "Ring");
    auto f2 = Make<modLoft, modCvLoft>(m_rev2, "Ring");
    const double target = PartVolume(m_rev2);
    ASSERT_GT(target, 0.0);
    EXPECT_GT(std::abs(PartVolume(m_rev1) - target), 1e-7);
    f1->CopyValues(f2.get());
    EXPECT_TRUE(As<modCvLoft>(f1)->closing.value);
    EXPECT_TRUE(f1->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Ring", "Closed")->number, 1);
    EXPECT_EQ(ErrorCode(m_rev1, "Ring"), 0);
    EXPECT_NEAR(PartVolume(m_rev1), target, 1e-12);
    // Two sections keep the host's closing option whatever the reader holds.
    auto pair = Make<modLoft, modCvLoft>(m_rev1, "Pair");
    EXPECT_EQ(As<modCvLoft>(pair)->sectionCount.value, 2);
    As<modCvLoft>(pair)->closing.value = false;
    EXPECT_TRUE(pair->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Pair", "Closed")->number, 1);
}

TEST_F(ShellSweepLoftReaders, CurvePatternsCompareTheirCurvesAndSpacing)
{
    OpenRevisions(CurvePart);
    auto f1 = Make<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_rev1, "Pegs");
    auto f2 = Make<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_rev2, "Pegs");
    modCvCurveDrivenPattern* a = As<modCvCurveDrivenPattern>(f1);
    modCvCurveDrivenPattern* b = As<modCvCurveDrivenPattern>(f2);
    ASSERT_NE(a->definition, nullptr);
    EXPECT_EQ(a->seeds.features.value.GetSize(), 1);
    EXPECT_EQ(a->count1.value, 3);
    EXPECT_DOUBLE_EQ(a->spacing1.value, 0.02);
    EXPECT_FALSE(a->equalSpacing1.value);
    EXPECT_EQ(b->count1.value, 4);
    EXPECT_TRUE(b->equalSpacing1.value);
    EXPECT_DOUBLE_EQ(b->spacing1.value, 0.0);
    EXPECT_FALSE(b->twoDirections.value);
    // A second read replaces the seeds.
    ASSERT_TRUE(a->ReadDefinition());
    EXPECT_EQ(a->seeds.features.value.GetSize(), 1);

    // The counts and the spacing switches differ; the spacing is not compared.
    RecordList params;
    EXPECT_DOUBLE_EQ(a->CompareParams(f2.get(), params.Get()), 12.0 / 14.0);
    EXPECT_EQ(RecordTexts(params), (std::vector<std::string>{"m436|m444|0|3|4", "m435|m444|0|m2|m1"}));
    // A line against an arc: the curves' texts differ before the "@".
    RecordList curves;
    EXPECT_DOUBLE_EQ(a->CompareReferences(f2.get(), curves.Get()), 0.0);
    EXPECT_EQ(RecordTexts(curves), std::vector<std::string>{"m598|m444|0|m591@Track|m592@Track"});
    EXPECT_EQ(*m_rev1->SelectionAccesses(), 0);
    EXPECT_EQ(*m_rev2->SelectionAccesses(), 0);
    // The same line on both sides: one kind and one geometry comparison, both equal.
    EXPECT_DOUBLE_EQ(a->CompareCurveReference(f1.get(), nullptr, 1), 1.0);
}

TEST_F(ShellSweepLoftReaders, AWrittenCurvePatternRebuildsItsInstances)
{
    OpenRevisions(CurvePart);
    auto f1 = Make<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_rev1, "Pegs");
    auto f2 = Make<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_rev2, "Pegs");
    const double target = PartVolume(m_rev2);
    const double before = PartVolume(m_rev1);
    EXPECT_NEAR(target - before, PegVolume(), 1e-12);
    f1->CopyValues(f2.get());
    EXPECT_TRUE(f1->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Pegs", "Count")->number, 4);
    EXPECT_EQ(Parameter(m_rev1, "Pegs", "EqualSpacing")->number, 1);
    EXPECT_NEAR(PartVolume(m_rev1), target, 1e-12);
    // Instance 2 (from 0) skipped: one peg less, shown by row and column.
    modCvCurveDrivenPattern* a = As<modCvCurveDrivenPattern>(f1);
    a->skipped.items.value.RemoveAll();
    a->skipped.items.value.Add(3);
    EXPECT_TRUE(f1->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev1, "Pegs", "SkippedInstances")->text, "2");
    EXPECT_NEAR(PartVolume(m_rev1), target - PegVolume(), 1e-12);
    ASSERT_TRUE(f1->ReadDefinition());
    ASSERT_TRUE(f1->ReadDefinition());
    EXPECT_EQ(a->skipped.items.value.GetSize(), 1);
    EXPECT_EQ(std::string(a->skipped.text.value.GetString()), "(3, 1)");
}

TEST_F(ShellSweepLoftReaders, CurvePatternsReadTheirSecondDirection)
{
    OpenRevisions(CurvePart);
    const double plate = PartVolume(m_rev1) - 3 * PegVolume();
    Parameter(m_rev1, "Pegs", "TwoDirections")->number = 1;
    Parameter(m_rev1, "Pegs", "Count2")->number = 2;
    Parameter(m_rev1, "Pegs", "Spacing2")->number = 0.02;
    Parameter(m_rev1, "Pegs", "Curve2")->text = "Across";
    Parameter(m_rev1, "Pegs", "SkippedInstances")->text = "4";
    VARIANT_BOOL ok = 5;
    m_rev1->ForceRebuild3(VARIANT_FALSE, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    // Three by two less instance (3, 1).
    EXPECT_NEAR(PartVolume(m_rev1), plate + 5 * PegVolume(), 1e-12);
    auto f1 = Make<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_rev1, "Pegs");
    auto f2 = Make<modCurveDrivenPattern, modCvCurveDrivenPattern>(m_rev2, "Pegs");
    modCvCurveDrivenPattern* a = As<modCvCurveDrivenPattern>(f1);
    EXPECT_TRUE(a->twoDirections.value);
    EXPECT_EQ(a->count2.value, 2);
    EXPECT_DOUBLE_EQ(a->spacing2.value, 0.02);
    EXPECT_EQ(std::string(a->skipped.text.value.GetString()), "(3, 1)");
    // Both curves of each side compared: two lines each, the same.
    EXPECT_DOUBLE_EQ(f1->CompareReferences(f1.get(), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(a->CompareCurveReference(f1.get(), nullptr, 2), 1.0);
    // Against one direction only: the switch differs and nothing else of direction 2 counts.
    RecordList params;
    f1->CompareParams(f2.get(), params.Get());
    const std::vector<std::string> texts = RecordTexts(params);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("m445") != std::string::npos; }),
              0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "m446||0|m1|m2"), 1);
    // Copied to the one-direction pattern, the switch comes with direction 2's values, but the
    // switch is never written: direction 2's values go back, the host's switch stays off.
    f2->CopyValues(f1.get());
    modCvCurveDrivenPattern* b = As<modCvCurveDrivenPattern>(f2);
    EXPECT_TRUE(b->twoDirections.value);
    EXPECT_EQ(b->count2.value, 2);
    b->skipped.items.value.RemoveAll();
    EXPECT_TRUE(f2->WriteDefinition());
    EXPECT_EQ(Parameter(m_rev2, "Pegs", "TwoDirections")->number, 0);
    EXPECT_EQ(Parameter(m_rev2, "Pegs", "Count2")->number, 2);
}

}  // namespace shell_sweep_loft_test
}  // namespace halvory::test
