// Rips, break and closed corners, folds, unfolds and lofted bends added to the sample bracket:
// the part stays parametric (the rip and the corners name nothing they can be made on), their
// definitions answer their values, the edges, faces, features and sketches they name, and take
// new values. Unfolds, folds and lofted bends rebuild the part; the bend lists of the flat
// pattern and of the whole-part bend features own the faces of the part's bends.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/ISheetMetalDefinitions.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace sheet_fold_test {

using com::ComPtr;
using host::FeatureRecord;
using host::HostDocument;

FeatureRecord& AddKept(host::DocumentModel& model, const std::string& type, const std::string& name,
                       const std::vector<std::pair<std::string, host::ParameterValue>>& values)
{
    FeatureRecord f;
    f.id = model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    for (const host::ParameterSpec& p : *host::FindFeatureType(type)->parameters) {
        host::ParameterValue v{p.kind, p.defaultNumber, p.defaultText};
        for (const auto& [k, given] : values)
            if (k == p.name)
                v = given;
        f.parameters.emplace_back(p.name, v);
    }
    model.features.push_back(f);
    return model.features.back();
}

class SheetMetalFold : public HostTest {
protected:
    HostDocument* OpenBracket()
    {
        host::DocumentModel model;
        EXPECT_TRUE(host::ReadDocumentFile(SamplePath("sheetmetal.crvprt"), model).ok);
        long base = -1, flange = -1;
        for (const FeatureRecord& f : model.features) {
            if (f.name == "Base-Flange1")
                base = f.id;
            if (f.name == "Edge-Flange1")
                flange = f.id;
        }
        const std::uint64_t cap = platform::FeatureFaceTag(base, platform::kTagStartCap);
        const std::uint64_t top = platform::FeatureFaceTag(base, platform::kTagSegment + 1);
        using V = host::ParameterValue;
        FeatureRecord& rip = AddKept(model, "Rip", "Rip1", {{"Gap", V{host::kParamDouble, -1.0, ""}}, {"EdgeOptions", V{host::kParamText, 0, "1"}}});
        const std::uint64_t end = platform::FeatureFaceTag(flange, 5), inner = platform::FeatureFaceTag(flange, 6);
    rip.references = {{1, {end, inner}, 0}, {1, {end, platform::FeatureFaceTag(flange, 7)}, 0}};
        FeatureRecord& corner = AddKept(model, "BreakCornerFeat", "Break-Corner1", {{"BreakType", V{host::kParamLong, 2, ""}}});
        corner.references = {{1, {end, inner}, 0}, {2, {top}, 0}};
        FeatureRecord& closed = AddKept(model, "CornerFeat", "Closed-Corner1", {});
        closed.references = {{2, {cap}, 0}, {2, {top}, 0}};
        FeatureRecord& fold = AddKept(model, "UnFold", "Unfold1", {{"Features", V{host::kParamText, 0, "Edge-Flange1, Nothing, Edge-Flange2"}}});
        fold.references = {{2, {top}, 0}};
        AddKept(model, "LoftedBend", "Lofted-Bend1", {{"Sketch", V{host::kParamText, 0, "Sketch1"}}});
        const std::string path = m_dir.File("bracket-kept.crvprt");
        EXPECT_TRUE(host::WriteDocumentFile(path, model).ok);
        return Open(path);
    }
};

TEST_F(SheetMetalFold, KeptFeaturesLeaveThePartParametricAndAnswerWhatTheyName)
{
    HostDocument* doc = OpenBracket();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(host::IsParametricPart(doc->Model()));
    EXPECT_EQ(doc->Bodies().size(), 1u);
    // The rip and the break corner name edges that are no corners of two walls or of the
    // sheet's thickness (not made); the closed corner's faces have nothing across them to be
    // carried on to (failed).
    const std::pair<const char*, long> codes[] = {{"Rip1", platform::kRebuildUnsupported},
                                                  {"Break-Corner1", platform::kRebuildUnsupported},
                                                  {"Closed-Corner1", platform::kRebuildFailed}};
    for (const auto& [name, expected] : codes) {
        long code = -1;
        FeatureNamed(doc, name)->GetErrorCode(&code);
        EXPECT_EQ(code, expected) << name;
    }
    // The unfold names a feature the part does not hold; the lofted bend has one profile.
    long unfoldCode = -1, loftedCode = -1;
    FeatureNamed(doc, "Unfold1")->GetErrorCode(&unfoldCode);
    FeatureNamed(doc, "Lofted-Bend1")->GetErrorCode(&loftedCode);
    EXPECT_EQ(unfoldCode, platform::kRebuildReferenceMissing);
    EXPECT_EQ(loftedCode, platform::kRebuildProfile);
    long code = -1;
    FeatureNamed(doc, "Flat-Pattern1")->GetErrorCode(&code);
    EXPECT_EQ(code, 0);

    auto rip = KindDefinition<IRipFeatureData>(doc, "Rip1");
    ASSERT_TRUE(rip);
    long n = -1;
    ASSERT_EQ(rip->GetEdgeCount(&n), S_OK);
    ASSERT_EQ(n, 2);
    IUnknown* edges[3] = {};
    EXPECT_EQ(rip->GetEdges(3, edges), S_FALSE);
    ASSERT_TRUE(edges[0] && edges[1]);
    EXPECT_EQ(edges[2], nullptr);
    long option = -1;
    EXPECT_EQ(rip->GetEdgeOption(edges[0], &option), S_OK);
    EXPECT_EQ(option, 1);
    // An option the text does not give is 2 (both sides).
    EXPECT_EQ(rip->GetEdgeOption(edges[1], &option), S_OK);
    EXPECT_EQ(option, 2);
    EXPECT_EQ(rip->GetEdgeOption(nullptr, &option), E_INVALIDARG);
    for (IUnknown* e : edges)
        if (e)
            e->Release();
    EXPECT_EQ(rip->SetGap(-2.0), E_INVALIDARG);

    // The corner's entities in the references' order: an edge, then a face.
    auto corner = KindDefinition<IBreakCornerFeatureData>(doc, "Break-Corner1");
    ASSERT_EQ(corner->GetEntityCount(&n), S_OK);
    ASSERT_EQ(n, 2);
    IUnknown* entities[2] = {};
    ASSERT_EQ(corner->GetEntities(2, entities), S_OK);
    ComPtr<IUnknown> first = ComPtr<IUnknown>::Attach(entities[0]);
    ComPtr<IUnknown> second = ComPtr<IUnknown>::Attach(entities[1]);
    ComPtr<IEdge> edge;
    ComPtr<IFace2> face;
    EXPECT_EQ(first->QueryInterface(IID_OF(IEdge), reinterpret_cast<void**>(edge.Put())), S_OK);
    EXPECT_EQ(second->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put())), S_OK);
    EXPECT_EQ(corner->SetBreakType(3), E_INVALIDARG);
    EXPECT_EQ(corner->SetSize(-0.001), E_INVALIDARG);

    auto closed = KindDefinition<IClosedCornerFeatureData>(doc, "Closed-Corner1");
    ASSERT_EQ(closed->GetEntityCount(&n), S_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(closed->SetCornerType(4), E_INVALIDARG);

    // The unfold's features: the two named that exist, in order; its fixed face.
    auto fold = KindDefinition<IFoldFeatureData>(doc, "Unfold1");
    ASSERT_EQ(fold->GetFeatureCount(&n), S_OK);
    ASSERT_EQ(n, 2);
    IUnknown* features[2] = {};
    ASSERT_EQ(fold->GetFeatures(2, features), S_OK);
    for (int i = 0; i < 2; ++i) {
        ComPtr<IFeature> f;
        ASSERT_EQ(features[i]->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(f.Put())), S_OK);
        BSTR name = nullptr;
        f->GetName(&name);
        EXPECT_EQ(Take(name), i == 0 ? "Edge-Flange1" : "Edge-Flange2");
        features[i]->Release();
    }
    ComPtr<IUnknown> fixed;
    EXPECT_EQ(fold->GetFixedEntity(fixed.Put()), S_OK);
    EXPECT_TRUE(fixed);

    // The lofted bend's one named sketch.
    auto lofted = KindDefinition<ILoftedBendFeatureData>(doc, "Lofted-Bend1");
    ASSERT_EQ(lofted->GetReferenceCount(&n), S_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(lofted->SetFacetType(2), E_INVALIDARG);
    EXPECT_EQ(lofted->SetThickness(0.0), E_INVALIDARG);
}

TEST_F(SheetMetalFold, KeptFeaturesTakeNewValuesAndTheBodyStays)
{
    HostDocument* doc = OpenBracket();
    ASSERT_TRUE(doc);
    const double volume = PartVolume(doc);
    ComPtr<IFeatureData> data;
    auto corner = KindDefinition<IBreakCornerFeatureData>(doc, "Break-Corner1", &data);
    ASSERT_EQ(corner->SetSize(0.004), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    FeatureNamed(doc, "Break-Corner1")->ModifyDefinition(data.Get(), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    double size = 0.0;
    KindDefinition<IBreakCornerFeatureData>(doc, "Break-Corner1")->GetSize(&size);
    EXPECT_DOUBLE_EQ(size, 0.004);
    EXPECT_NEAR(PartVolume(doc), volume, 1e-15);
    // A made feature that a new value would leave unmade still refuses it.
    ComPtr<IFeatureData> flangeData;
    auto flange = KindDefinition<IEdgeFlangeFeatureData>(doc, "Edge-Flange1", &flangeData);
    ASSERT_EQ(flange->SetUseOffset(VARIANT_TRUE), S_OK);
    ASSERT_EQ(flange->SetOffsetEndCondition(5), S_OK);  // an offset of no kind the flange makes
    ok = VARIANT_TRUE;
    FeatureNamed(doc, "Edge-Flange1")->ModifyDefinition(flangeData.Get(), &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
    long code = -1;
    FeatureNamed(doc, "Edge-Flange1")->GetErrorCode(&code);
    EXPECT_EQ(code, 0);
}

// The bracket (four bends, K-factor 0.4) with an unfold of both edge flanges, a fold of the
// second, whole-part bend lists, and a lofted bend between two half circles above it.
constexpr double kT = 0.002, kR = 0.003, kW = 0.04, kK = 0.4, kPiValue = 3.141592653589793;
double Developed(double angle) { return angle * (kR + kK * kT); }
double Ring(double angle) { return angle / 2 * ((kR + kT) * (kR + kT) - kR * kR); }
// The bracket's flats: the base flange's three less its bends, the flanges of 20 and 15 mm.
constexpr double kFlats = (0.05 - (kR + kT)) + (0.03 - (kR + kT) - kR) + (0.04 - kR) + 0.02 + 0.015;

TEST_F(SheetMetalFold, UnfoldsFoldsAndLoftedBendsRebuildTheBracket)
{
    host::DocumentModel model;
    ASSERT_TRUE(host::ReadDocumentFile(SamplePath("sheetmetal.crvprt"), model).ok);
    long base = -1;
    for (const FeatureRecord& f : model.features)
        if (f.name == "Base-Flange1")
            base = f.id;
    using V = host::ParameterValue;
    const std::uint64_t top = platform::FeatureFaceTag(base, platform::kTagSegment + 1);
    // The flat pattern lists its bends as "UiBend" sub-features; the whole-part bend lists
    // follow the part's bends too.
    for (FeatureRecord& f : model.features)
        if (f.typeName == "FlatPattern")
            for (FeatureRecord& sub : f.subFeatures) {
                sub.typeName = "UiBend";
                sub.parameters.clear();
            }
    // Processing with no bend lying flat changes nothing.
    AddKept(model, "ProcessBends", "Process-Bends1", {});
    const size_t process = model.features.size() - 1;
    for (const char* name : {"ProcessBend1", "ProcessBend2", "ProcessBend3"})
        AddKept(model, "OneBend", name, {});
    FeatureRecord& unfold = AddKept(model, "UnFold", "Unfold1", {{"Features", V{host::kParamText, 0, "Edge-Flange1, Edge-Flange2"}}});
    unfold.references = {{2, {top}, 0}};
    AddKept(model, "Fold", "Fold1", {{"Features", V{host::kParamText, 0, "Edge-Flange2"}}});
    const double r = 0.02, h = 0.05;
    for (const double z : {0.2, 0.2 + h}) {
        FeatureRecord& sketch = AddKept(model, "ProfileFeature", z < 0.21 ? "Loft-Sketch1" : "Loft-Sketch2", {});
        platform::SketchData arc;
        arc.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.05, 0.0, z, 1};
        arc.segments.push_back({1, platform::kSegmentArc, {0, 0, r, 0, -r, 0}, false, ""});
        sketch.sketch = arc;
    }
    AddKept(model, "LoftedBend", "Lofted-Bend1",
            {{"Sketch", V{host::kParamText, 0, "Loft-Sketch1"}}, {"Sketch2", V{host::kParamText, 0, "Loft-Sketch2"}},
             {"Thickness", V{host::kParamDouble, kT, ""}}});
    // The process bends' list, moved under it once every id is given out.
    model.features[process].subFeatures.assign(model.features.begin() + long(process) + 1, model.features.begin() + long(process) + 4);
    model.features.erase(model.features.begin() + long(process) + 1, model.features.begin() + long(process) + 4);
    // The flat pattern stays the last feature.
    auto flatPattern = std::find_if(model.features.begin(), model.features.end(), [](const FeatureRecord& f) { return f.typeName == "FlatPattern"; });
    ASSERT_NE(flatPattern, model.features.end());
    std::rotate(flatPattern, flatPattern + 1, model.features.end());
    const std::string path = m_dir.File("bracket-unfolded.crvprt");
    ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
    host::DocumentModel check;
    host::FileResult read = host::ReadDocumentFile(path, check);
    ASSERT_TRUE(read.ok) << read.message;
    long errors = 0, warnings = 0;
    HostDocument* doc = Open(path, &errors, &warnings);
    ASSERT_TRUE(doc) << errors << " " << warnings;
    ASSERT_TRUE(host::IsParametricPart(doc->Model()));
    for (const char* name : {"Unfold1", "Fold1", "Process-Bends1", "Lofted-Bend1", "Flat-Pattern1"}) {
        long code = -1;
        FeatureNamed(doc, name)->GetErrorCode(&code);
        EXPECT_EQ(code, 0) << name;
    }
    // The first edge flange lies flat, the second is bent back; the lofted bend is a body of
    // its own, formed, its material outside the half circle.
    ASSERT_EQ(doc->Bodies().size(), 2u);
    const double sheet = kW * (kT * (kFlats + Developed(kPiValue / 2)) + 2 * Ring(kPiValue / 2) + Ring(kPiValue / 3));
    const double lofted = h * kPiValue / 2 * (2 * r * kT + kT * kT);
    EXPECT_NEAR(PartVolume(doc), sheet + lofted, 1e-12);

    // Each list's k-th bend owns the faces of the part's k-th bend: none for the flange lying
    // flat, the inner and outer face for the others.
    auto tagsOf = [&](const char* name) {
        const FeatureRecord* f = doc->FindFeatureByName(name);
        return f ? f->faceTags : std::vector<std::uint64_t>{1};
    };
    const char* bends[] = {"SketchBend1", "SketchBend2", "Bend3", "Bend4"};
    const char* flat[] = {"FlatBend1", "FlatBend2", "FlatBend3", "FlatBend4"};
    const char* processed[] = {"ProcessBend1", "ProcessBend2", "ProcessBend3"};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(bends[k]);
        EXPECT_EQ(tagsOf(bends[k]).size(), k == 2 ? 0u : 2u);
        EXPECT_EQ(tagsOf(flat[k]), tagsOf(bends[k]));
        if (k < 3) {
            EXPECT_EQ(tagsOf(processed[k]), tagsOf(bends[k]));
        }
    }

    // Flattened, every bend unrolls, the one lying flat among them.
    ComPtr<IFeatureData> data;
    auto pattern = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1", &data);
    ASSERT_TRUE(pattern);
    ASSERT_EQ(pattern->SetFlattened(VARIANT_TRUE), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    FeatureNamed(doc, "Flat-Pattern1")->ModifyDefinition(data.Get(), &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    const double developed = kFlats + 3 * Developed(kPiValue / 2) + Developed(kPiValue / 3);
    EXPECT_NEAR(PartVolume(doc), kW * kT * developed + lofted, 1e-12);
}

// The flat pattern's corner values and a bend's relief, as its flange gives them.
TEST_F(SheetMetalFold, FlatPatternCornerValuesAndBendReliefs)
{
    HostDocument* doc = OpenSample("sheetmetal.crvprt");
    auto flat = KindDefinition<IFlatPatternFeatureData>(doc, "Flat-Pattern1");
    ASSERT_TRUE(flat);
    IUnknown* owner = reinterpret_cast<IUnknown*>(1);
    VARIANT_BOOL on = VARIANT_TRUE;
    EXPECT_EQ(flat->GetCornerTreatment(&owner, &on), S_OK);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(on, VARIANT_FALSE);
    EXPECT_EQ(flat->SetTreatmentType(3), E_INVALIDARG);
    EXPECT_EQ(flat->SetReliefType(2), E_INVALIDARG);
    long type = -1;
    EXPECT_EQ(flat->GetReliefType(&type), S_OK);
    EXPECT_EQ(type, 0);
    auto bend = KindDefinition<IOneBendFeatureData>(doc, "Bend4");
    ASSERT_TRUE(bend);
    VARIANT_BOOL relief = VARIANT_FALSE;
    EXPECT_EQ(bend->GetUseDefaultRelief(&relief), S_OK);
    EXPECT_EQ(relief, VARIANT_TRUE);
    EXPECT_EQ(bend->GetReliefType(&type), S_OK);
    EXPECT_EQ(type, 1);
    // A base flange's bend has no relief; its reversed depth is the flange's.
    auto baseBend = KindDefinition<IOneBendFeatureData>(doc, "SketchBend1");
    EXPECT_EQ(baseBend->GetReliefType(&type), E_INVALIDARG);
    VARIANT_BOOL reversed = VARIANT_TRUE;
    EXPECT_EQ(baseBend->GetReverseDirection(&reversed), S_OK);
    EXPECT_EQ(reversed, VARIANT_FALSE);
}

}  // namespace sheet_fold_test
}  // namespace halvory::test
