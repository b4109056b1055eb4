// Entity, sketch, segment, plane and coordinate-system comparison on two revisions of one part
// made by the stand-in host: revision 2 has one sketch segment more, its post's circle grows
// from 5 to 6 mm, its reference plane lies higher and its coordinate system is moved and scaled.
#include <cstdint>
#include <map>

#include "featuremodel/CompareParam.h"
#include "featuremodel/EntityCompare.h"
#include "featuremodel/EntityParamCompare.h"
#include "featuremodel/modEntityRef.h"
#include "featuremodel/modSketchSegmentRef.h"
#include "featuremodel/tests/FeatureModelFixture.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISketch.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace revisions_test {

using com::ComPtr;
using host::DocumentModel;
using host::FeatureRecord;
using host::ParameterValue;
namespace requestlog = platform::requestlog;

// The record holds a kind, a number and a text. The side that does not match the kind stays empty
// or zero.
ParameterValue Num(double v) { return {host::kParamDouble, v, ""}; }
ParameterValue Text(const std::string& v) { return {host::kParamText, 0, v}; }

// Fills the record from the type's specification, so it gets each parameter the type declares, in
// the declared order, with a default where the caller gives no value. A name in values that the
// specification lacks is dropped without a message, so a misspelt key shows up as a default.
FeatureRecord& AddFeature(DocumentModel& model, std::vector<FeatureRecord>& list, const std::string& type,
                          const std::string& name, const std::map<std::string, ParameterValue>& values = {})
{
    FeatureRecord f;
    f.id = model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    // A type the host does not know leaves the record without parameters, whatever values were
    // passed.
    if (const host::FeatureTypeSpec* spec = host::FindFeatureType(type))
        for (const host::ParameterSpec& p : *spec->parameters) {
            auto it = values.find(p.name);
            f.parameters.emplace_back(p.name, it != values.end() ? it->second : ParameterValue{p.kind, p.defaultNumber, p.defaultText});
        }
    list.push_back(std::move(f));
    // The reference points into the vector and may dangle as soon as another feature is added to
    // the same list. Callers must finish with it, or copy what they need, before that.
    return list.back();
}

// Coordinates are start x, start y, end x, end y in metres, so 0.04 is 40 mm.
platform::SketchSegmentData Line(long id, double x0, double y0, double x1, double y1, bool construction = false)
{
    return {id, platform::kSegmentLine, {x0, y0, x1, y1}, construction, ""};
}

// Both revisions add the same features in the same order and differ in values alone. Keep it so:
// an extra feature in one revision would shift the sequence in which ids are handed out, and
// Base's id goes into the face tags used further down.
std::string WritePart(const TempDir& dir, int revision)
{
    const bool rev2 = revision == 2;
    DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
    FeatureRecord& s1 = AddFeature(model, model.features, "ProfileFeature", "Sketch1");
    platform::SketchData sk1;
    // A closed rectangle of 40 by 30 mm, each line starting where the one before it ends. Segment
    // order matters, because the tests pick lines by index.
    sk1.segments = {Line(1, 0, 0, 0.04, 0), Line(2, 0.04, 0, 0.04, 0.03), Line(3, 0.04, 0.03, 0, 0.03), Line(4, 0, 0.03, 0, 0)};
    // The additional segment is a construction diagonal placed after the four sides, so indexes 0
    // to 3 mean the same lines in both revisions.
    if (rev2)
        sk1.segments.push_back(Line(5, 0, 0, 0.04, 0.03, true));
    // Must happen before the next feature goes into model.features, since that may move the record
    // s1 refers to.
    s1.sketch = sk1;
    // Just the id is kept, because a reference to Base would not survive the features added after
    // it.
    const long base = AddFeature(model, model.features, "Boss", "Base", {{"Depth", Num(0.01)}, {"Sketch", Text("Sketch1")}}).id;
    AddFeature(model, model.features, "Boss", "Post", {{"Depth", Num(0.005)}});
    // Sketch2 goes below Post, not into the top-level list. This relies on Post still being the
    // last feature, so nothing may be added between the two calls.
    FeatureRecord& s2 = AddFeature(model, model.features.back().subFeatures, "ProfileFeature", "Sketch2");
    platform::SketchData sk2;
    // Nine numbers of an identity rotation, three of translation and one of scale. The z shift of
    // 0.01 equals Base's depth, which puts the circle at the height of Base's top.
    sk2.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.01, 1};
    const double r = rev2 ? 0.006 : 0.005;
    // The arc lists centre, start and end. With start equal to end it is a full circle: in
    // revision 2 the centre is (0.02, 0.015) and both ends are at (0.026, 0.015).
    sk2.segments = {{1, platform::kSegmentArc, {0.02, 0.015, 0.02 + r, 0.015, 0.02 + r, 0.015}, false, ""}};
    sk2.points = {{1, 0.02, 0.015}};
    s2.sketch = sk2;
    // The normal stays the same and the origin rises from 20 to 25 mm, so a difference found here
    // comes from the position.
    AddFeature(model, model.features, "RefPlane", "Plane1",
               {{"Origin", Text(rev2 ? "0 0 0.025" : "0 0 0.02")}, {"Normal", Text("0 0 1")}});
    AddFeature(model, model.features, "RefAxis", "Axis1", {{"Origin", Text("0 0 0")}, {"Direction", Text("0 0 1")}});
    AddFeature(model, model.features, "CoordSys", "Coordinate System1",
               {{"Origin", Text(rev2 ? "0.01 0 0" : "0 0 0")}, {"Scale", Num(rev2 ? 2.0 : 1.0)}});
    AddFeature(model, model.features, "Helix", "Helix1");
    // Curve1 runs along two top edges of the base: the second one differs in revision 2.
    auto topEdge = [&](std::uint32_t side) {
        // An edge is named by the two faces that meet in it: the side face grown from the given
        // sketch segment and the end cap. The tags contain Base's id, which is why it was kept.
        return platform::EntityReference{1, {platform::FeatureFaceTag(base, platform::kTagSegment + side),
                                             platform::FeatureFaceTag(base, platform::kTagEndCap)}, 0};
    };
    AddFeature(model, model.features, "CompositeCurve", "Curve1").references = {topEdge(1), topEdge(rev2 ? 3 : 2)};
    // Has no references, which gives the tests a curve with zero segments.
    AddFeature(model, model.features, "CompositeCurve", "Curve0");
    // The same type as Helix1 in other letter case, for the test that matches curve kinds without
    // regard to case.
    AddFeature(model, model.features, "hELIX", "Helix2");
    const std::string path = dir.File("rev" + std::to_string(revision) + ".crvprt");
    host::FileResult written = host::WriteDocumentFile(path, model);
    // A fatal assertion needs a function returning void, so a failed write is only noted here.
    // SetUp then stops the test if the document does not open.
    EXPECT_TRUE(written.ok) << written.message;
    return path;
}

// Each test works on its own freshly written and opened pair of documents, so injected answers or
// changes in one test cannot reach the files of another.
class Revisions : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_rev1 = Open(WritePart(m_dir, 1));
        m_rev2 = Open(WritePart(m_dir, 2));
        // A fatal failure in SetUp keeps the test body from running, so the tests use both
        // documents without checking them again.
        ASSERT_TRUE(m_rev1 && m_rev2);
    }

    // The lookup by name does not reach Sketch2, which lies below Post, so that one name falls
    // back to Post's first sub-feature. A miss is reported but not fatal, and the caller then gets
    // an empty pointer.
    ComPtr<IFeature> Feature(host::HostDocument* doc, const char* name)
    {
        ComPtr<IFeature> f = FeatureNamed(doc, name);
        if (!f && std::string(name) == "Sketch2")
            FeatureNamed(doc, "Post")->GetFirstSubFeature(f.Put());
        EXPECT_TRUE(f) << name;
        return f;
    }

    // The feature's references held by the host: leaks of any view made from it keep it up.
    static ULONG References(IFeature* f)
    {
        // Release returns the count that remains, so adding one reference and dropping it again
        // reads the count without changing it.
        f->AddRef();
        return f->Release();
    }

    // Goes through the feature's specific object and asks it for the sketch interface. The result
    // is empty when the feature has no specific object.
    static ComPtr<ISketch> SketchOf(IFeature* f)
    {
        ComPtr<IUnknown> specific;
        f->GetSpecificFeature2(specific.Put());
        return specific ? specific.As<ISketch>() : ComPtr<ISketch>();
    }

    // Asks for the count first, then lets the host fill an array of that size. Slots start as
    // null, so an entry the host leaves out stays an empty pointer.
    static std::vector<ComPtr<ISketchSegment>> Segments(ISketch* sketch)
    {
        long n = 0;
        sketch->GetSketchSegmentCount(&n);
        std::vector<ISketchSegment*> raw(size_t(n), nullptr);
        sketch->GetSketchSegments(n, raw.data());
        std::vector<ComPtr<ISketchSegment>> out;
        // The host hands over one reference with each pointer, and Attach takes it without adding
        // another. Wrapping the pointers in the ordinary way would leave each segment one
        // reference too high.
        for (auto* p : raw)
            out.push_back(ComPtr<ISketchSegment>::Attach(p));
        return out;
    }

    // Takes ownership of the whole list before choosing, so the faces not returned are released on
    // the way out. A feature without faces gives an empty pointer.
    static ComPtr<IFace2> FirstFace(IFeature* f)
    {
        long n = 0;
        f->GetFaceCount(&n);
        std::vector<IFace2*> raw(size_t(n), nullptr);
        f->GetFaces(n, raw.data());
        std::vector<ComPtr<IFace2>> faces;
        for (auto* p : raw)
            faces.push_back(ComPtr<IFace2>::Attach(p));
        return faces.empty() ? ComPtr<IFace2>() : faces[0];
    }

    // Like FirstFace for any position. An index past the end gives an empty pointer, which callers
    // must check.
    static ComPtr<IFace2> FaceAt(IFeature* f, size_t index)
    {
        long n = 0;
        f->GetFaceCount(&n);
        std::vector<IFace2*> raw(size_t(n), nullptr);
        f->GetFaces(n, raw.data());
        std::vector<ComPtr<IFace2>> faces;
        for (auto* p : raw)
            faces.push_back(ComPtr<IFace2>::Attach(p));
        return index < faces.size() ? faces[index] : ComPtr<IFace2>();
    }

    // Takes over each edge of the face before picking one, so the others are released. Index 0 of
    // the same face in both revisions is expected to be the same edge.
    static ComPtr<IEdge> EdgeOf(IFace2* face, long index)
    {
        long n = 0;
        face->GetEdgeCount(&n);
        std::vector<IEdge*> raw(size_t(n), nullptr);
        face->GetEdges(n, raw.data());
        std::vector<ComPtr<IEdge>> edges;
        for (auto* p : raw)
            edges.push_back(ComPtr<IEdge>::Attach(p));
        return index < long(edges.size()) ? edges[size_t(index)] : ComPtr<IEdge>();
    }

    host::HostDocument* m_rev1 = nullptr;
    host::HostDocument* m_rev2 = nullptr;
    // Must live as long as the test, because it supplies the texts that the expected records spell
    // as "m" and the message number: message 70 reads "m70".
    MessageMapScope m_messages;
};

// The type is one count, and the geometry or curve kind is a second one that is reached just when
// the types agree. An edge against a face therefore ends at 1 and 0, while two different edges end
// at 2 and 1.
TEST_F(Revisions, EntityReferencesCountTheTypeThenTheGeometry)
{
    ComPtr<IFace2> face1 = FirstFace(Feature(m_rev1, "Base").Get()), face2 = FirstFace(Feature(m_rev2, "Base").Get());
    ASSERT_TRUE(face1 && face2);
    ComPtr<IEdge> edge1 = EdgeOf(face1.Get(), 0), edge2 = EdgeOf(face2.Get(), 0), other = EdgeOf(face2.Get(), 1);
    ASSERT_TRUE(edge1 && edge2 && other);
    ComPtr<IVertex> vertex1, vertex2;
    edge1->IGetStartVertex(vertex1.Put());
    edge2->IGetStartVertex(vertex2.Put());

    // The pointers are borrowed, so the ComPtrs above must outlive the table. In a record, the
    // first field is the description, the second the qualifier, and the last two are the texts of
    // both sides. An empty string means no record is expected.
    struct Case {
        const char* what;
        IUnknown *a, *b;
        double total, equal;
        const char* record;
    };
    ComPtr<IFeature> base1 = Feature(m_rev1, "Base"), post2 = Feature(m_rev2, "Post");
    ComPtr<IFeature> plane1 = Feature(m_rev1, "Plane1"), plane2 = Feature(m_rev2, "Plane1");
    ComPtr<IFeature> axis1 = Feature(m_rev1, "Axis1"), axis2 = Feature(m_rev2, "Axis1");
    ComPtr<IFeature> sketch1 = Feature(m_rev1, "Sketch1"), sketch2 = Feature(m_rev2, "Sketch1");
    ComPtr<IFeature> helix = Feature(m_rev1, "Helix1"), curve = Feature(m_rev2, "Curve1"), helix2 = Feature(m_rev2, "Helix2");
    ComPtr<IFace2> otherFace = FaceAt(base1.Get(), 1);
    ASSERT_TRUE(otherFace);
    // Example: Plane1 agrees in type (1 of 1) but lies at 20 against 25 mm, which makes 2 counted
    // and 1 equal, with the general qualifier m39. Where types or curve kinds differ, the record
    // names both instead. Base against Post agrees in type and adds no second count, so it passes
    // with 1 and 1.
    const Case cases[] = {
        {"the same face", face1.Get(), face2.Get(), 2, 2, ""},
        {"other faces", face1.Get(), otherFace.Get(), 2, 1, "m70|m39|0|-|-"},
        {"edge against face", edge1.Get(), face2.Get(), 1, 0, "m70||0|m199|m197"},
        {"the same edge", edge1.Get(), edge2.Get(), 2, 2, ""},
        {"other edges", edge1.Get(), other.Get(), 2, 1, "m70|m39|0|-|-"},
        {"the same vertex", vertex1.Get(), vertex2.Get(), 2, 2, ""},
        {"vertex against edge", vertex1.Get(), edge2.Get(), 1, 0, "m70||0|m201|m199"},
        {"plane moved", plane1.Get(), plane2.Get(), 2, 1, "m70|m39|0|-|-"},
        {"same axis", axis1.Get(), axis2.Get(), 2, 2, ""},
        {"plane against axis", plane1.Get(), axis2.Get(), 1, 0, "m70||0|m198|m244"},
        {"sketch with a segment more", sketch1.Get(), sketch2.Get(), 2, 1, "m70|m39|0|-|-"},
        {"same sketch", sketch1.Get(), sketch1.Get(), 2, 2, ""},
        {"two body features", base1.Get(), post2.Get(), 1, 1, ""},
        {"helix against composite curve", helix.Get(), curve.Get(), 2, 1, "m70||0|m415|m413"},
        {"sketch against feature", sketch1.Get(), base1.Get(), 1, 0, "m70||0|m242|m1147"},
        {"null against null", nullptr, nullptr, 1, 1, ""},
        {"null against edge", nullptr, edge1.Get(), 1, 0, "m70||0|-|m199"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modEntityRef a(c.a), b(c.b);
        RecordList records;
        double total = 0, equal = 0;
        CompareEntityRefs(a, b, 70, records.Get(), &total, &equal);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(equal, c.equal);
        if (*c.record) {
            ASSERT_EQ(records.Size(), 1);
            EXPECT_EQ(Describe(records.At(0)), c.record);
        } else {
            EXPECT_EQ(records.Size(), 0);
        }
        // The second pass has no record list. It must count the same and look up no message at
        // all, so texts are loaded just when a record is written.
        const long lookups = m_messages.Map().GetLookupCount();
        double total2 = 0, equal2 = 0;
        CompareEntityRefs(a, b, 70, nullptr, &total2, &equal2);
        EXPECT_EQ(total2, total);
        EXPECT_EQ(equal2, equal);
        EXPECT_EQ(m_messages.Map().GetLookupCount(), lookups);
    }
}

// With selection type 23 the second count comes from the feature names. Base against Post gives 2
// and 1, and the record carries the two names without a qualifier.
TEST_F(Revisions, FeaturesAnsweredByNameOrByTheirFacesFollowTheirType)
{
    ComPtr<IFeature> base = Feature(m_rev1, "Base"), post = Feature(m_rev2, "Post");
    // The features are fetched before this scope, so the injected type affects the references
    // built from them and not the lookup by name.
    requestlog::Scope log;
    requestlog::InjectAnswer("IEntity::GetSelectionType", 23);
    modEntityRef a(base.Get()), b(post.Get()), c(post.Get());
    ASSERT_EQ(a.type, 23);
    EXPECT_EQ(a.GetTypeName(), "m245");
    EXPECT_EQ(a.GetFeatureName(), "Base");
    EXPECT_EQ(a.GetCurveKindName(), "");
    RecordList records;
    double total = 0, equal = 0;
    CompareEntityRefs(a, b, 80, records.Get(), &total, &equal);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(equal, 1);
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(Describe(records.At(0)), "m80||0|Base|Post");
    // The comparison adds to the totals it is given, so they are cleared before the next pair.
    // Here both sides are the same Post, and type and name agree.
    total = equal = 0;
    CompareEntityRefs(b, c, 80, records.Get(), &total, &equal);
    EXPECT_EQ(equal, 2);
}

// With selection type 27 the second count comes from the faces. Base agrees with Base of the other
// revision because its solid is unchanged, while Base against Post leaves faces without a partner
// and gives 2 and 1.
TEST_F(Revisions, FeaturesComparedByTheirFacesAgreeWhenEveryFaceHasAPartner)
{
    ComPtr<IFeature> base1 = Feature(m_rev1, "Base"), base2 = Feature(m_rev2, "Base"), post = Feature(m_rev2, "Post");
    requestlog::Scope log;
    requestlog::InjectAnswer("IEntity::GetSelectionType", 27);
    modEntityRef a(base1.Get()), b(base2.Get()), c(post.Get());
    ASSERT_EQ(a.type, 27);
    RecordList records;
    double total = 0, equal = 0;
    CompareEntityRefs(a, b, 80, records.Get(), &total, &equal);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(equal, 2);
    EXPECT_EQ(records.Size(), 0);
    total = equal = 0;
    CompareEntityRefs(a, c, 80, records.Get(), &total, &equal);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(equal, 1);
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(Describe(records.At(0)), "m80|m39|0|-|-");
}

// A composite curve counts three things: the type, the curve kind and the segments taken together.
// The total stays 3 however many segments there are, even for two empty curves.
TEST_F(Revisions, CompositeCurvesCompareSegmentBySegment)
{
    ComPtr<IFeature> c1 = Feature(m_rev1, "Curve1"), c2 = Feature(m_rev2, "Curve1");
    ComPtr<IFeature> empty1 = Feature(m_rev1, "Curve0"), empty2 = Feature(m_rev2, "Curve0");
    ComPtr<IUnknown> specific;
    ASSERT_EQ(c1->GetSpecificFeature2(specific.Put()), S_OK);
    ComPtr<IReferenceCurve> curve = specific.As<IReferenceCurve>();
    ASSERT_TRUE(curve);
    long n = 0;
    curve->GetSegmentCount(&n);
    // Makes sure both edge references were resolved. Otherwise the case with the moved second edge
    // would compare less than it claims to.
    ASSERT_EQ(n, 2);
    struct Case {
        const char* what;
        IFeature *a, *b;
        double total, equal;
        const char* record;
    };
    // Curve1 shares its first edge between revisions and differs in the second, which costs one
    // count: 3 and 2. A different number of segments costs the same single count.
    const Case cases[] = {
        {"same curve", c1.Get(), c1.Get(), 3, 3, ""},
        {"second edge moved", c1.Get(), c2.Get(), 3, 2, "m82|m39|0|-|-"},
        {"two empty curves", empty1.Get(), empty2.Get(), 3, 3, ""},
        {"empty against two segments", empty1.Get(), c2.Get(), 3, 2, "m82|m39|0|-|-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modEntityRef a(c.a), b(c.b);
        ASSERT_EQ(a.type, 26);
        EXPECT_EQ(a.GetTypeName(), "m413");
        RecordList records;
        double total = 0, equal = 0;
        CompareEntityRefs(a, b, 82, records.Get(), &total, &equal);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(equal, c.equal);
        if (*c.record) {
            ASSERT_EQ(records.Size(), 1);
            EXPECT_EQ(Describe(records.At(0)), c.record);
        } else {
            EXPECT_EQ(records.Size(), 0);
        }
    }
    // Unbelievable segment counts make the curves differ without reading them.
    requestlog::Scope log;
    // The curve is compared with itself, which gives 3 and 3 in the table above. The lost count
    // can therefore come from the rejected segment number alone.
    requestlog::InjectAnswer("IReferenceCurve::GetSegmentCount", 2147483647.0);
    modEntityRef a(c1.Get()), b(c1.Get());
    double total = 0, equal = 0;
    CompareEntityRefs(a, b, 82, nullptr, &total, &equal);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(equal, 2);
}

// Helix1 and Helix2 spell their type differently and still share the kind m415. Base is forced to
// type 26 but has no curve kind, so its type name is empty.
TEST_F(Revisions, CurveKindsAreMatchedWithoutRegardToCase)
{
    ComPtr<IFeature> helix = Feature(m_rev1, "Helix1"), helix2 = Feature(m_rev2, "Helix2"), base = Feature(m_rev1, "Base");
    requestlog::Scope log;
    requestlog::InjectAnswer("IEntity::GetSelectionType", 26);
    modEntityRef a(helix.Get()), b(helix2.Get()), c(base.Get());
    EXPECT_EQ(b.GetTypeName(), "m415");
    EXPECT_EQ(c.GetTypeName(), "");
    RecordList records;
    double total = 0, equal = 0;
    CompareEntityRefs(a, b, 81, records.Get(), &total, &equal);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(equal, 2);
    // The totals are deliberately not cleared: the first pair left 2 and 2, and this one adds 2
    // counted and 1 equal, which makes 4 and 3.
    CompareEntityRefs(a, c, 81, records.Get(), &total, &equal);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(equal, 3);
    ASSERT_EQ(records.Size(), 1);
    // The last field is empty because Base has no curve kind name to show.
    EXPECT_EQ(Describe(records.At(0)), "m81||0|m415|");
}

// Lists are matched by feature name, not by object: Post of revision 1 pairs with Post of revision
// 2, and Base is left over. The result is 1 for equal, 0 for different and -1 when the operator
// rules out a comparison.
TEST_F(Revisions, FeatureListsCompareByTheFeaturesNames)
{
    // Taken before any name is read, so each string the comparisons obtain must be freed again by
    // the last check.
    const long strings = SysLiveStringCount();
    ComPtr<IFeature> base = Feature(m_rev1, "Base"), post = Feature(m_rev1, "Post"), post2 = Feature(m_rev2, "Post");
    QMFpArray<IFeature*> first, second;
    first.Add(base.Get());
    first.Add(post.Get());
    second.Add(post2.Get());
    RecordList records;
    double total = 0, equal = 0;
    EXPECT_EQ(CompareParam(60, modParam<QMFpArray<IFeature*>>(first), modParam<QMFpArray<IFeature*>>(second), records.Get(),
                           &total, &equal),
              0);
    // The whole list is one count, not one for each feature. The record names Base, with "-" for
    // its missing partner.
    EXPECT_EQ(total, 1);
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(Describe(records.At(0)), "m60||0|Base|-");
    // A feature that gives no name is left out.
    requestlog::Scope log;
    // With Base's name failing, the first list shrinks to Post and matches the second one, so the
    // result turns from 0 to 1 and no record appears.
    requestlog::InjectFailure("IFeature::GetName", E_FAIL, 1);
    double t2 = 0, e2 = 0;
    RecordList left;
    EXPECT_EQ(CompareParam(60, modParam<QMFpArray<IFeature*>>(first), modParam<QMFpArray<IFeature*>>(second), left.Get(), &t2, &e2), 1);
    EXPECT_EQ(e2, 1);
    EXPECT_EQ(left.Size(), 0);
    EXPECT_EQ(CompareParam(60, modParam<QMFpArray<IFeature*>>(first, modParamOpNone), modParam<QMFpArray<IFeature*>>(second),
                           nullptr, &t2, &e2),
              -1);
    // The total is still 1 from the call before: a pair ruled out by its operator adds nothing.
    EXPECT_EQ(t2, 1);
    EXPECT_EQ(SysLiveStringCount(), strings);
}

// The kind is counted first and the geometry after it when the kinds agree. The kind is what the
// caller states, 0 for a line and 1 for an arc in these cases, and the comparison uses it to
// decide how to read the segment.
TEST_F(Revisions, SketchSegmentsCompareTheirKindsAndGeometry)
{
    ComPtr<ISketch> circle1 = SketchOf(Feature(m_rev1, "Sketch2").Get()), circle2 = SketchOf(Feature(m_rev2, "Sketch2").Get());
    ComPtr<ISketch> lines1 = SketchOf(Feature(m_rev1, "Sketch1").Get()), lines2 = SketchOf(Feature(m_rev2, "Sketch1").Get());
    ASSERT_TRUE(circle1 && circle2 && lines1 && lines2);
    auto arc1 = Segments(circle1.Get()), arc2 = Segments(circle2.Get());
    auto l1 = Segments(lines1.Get()), l2 = Segments(lines2.Get());
    // The size checks guard the fixed indexes below. Index 4 exists in revision 2 alone.
    ASSERT_EQ(arc1.size(), 1u);
    ASSERT_EQ(l2.size(), 5u);

    struct Case {
        const char* what;
        modSketchSegmentRef a, b;
        double total, equal;
        const char* record;
    };
    // The 5 and 6 mm arcs share the kind and differ in geometry, which gives 2 and 1. Line against
    // arc stops at 1 and 0 and writes no record, unlike other differences. A line passed as an
    // arc, or a null segment, counts as differing geometry.
    const Case cases[] = {
        {"arcs 5 and 6 mm", {1, arc1[0].Get()}, {1, arc2[0].Get()}, 2, 1, "m90|m39|0|-|-"},
        {"the same arc", {1, arc1[0].Get()}, {1, arc1[0].Get()}, 2, 2, ""},
        {"the same line", {0, l1[2].Get()}, {0, l2[2].Get()}, 2, 2, ""},
        {"other lines", {0, l1[0].Get()}, {0, l2[1].Get()}, 2, 1, "m90|m39|0|-|-"},
        {"line against arc", {0, l1[0].Get()}, {1, arc2[0].Get()}, 1, 0, ""},
        {"a line reported as an arc", {1, l1[0].Get()}, {1, arc2[0].Get()}, 2, 1, "m90|m39|0|-|-"},
        {"kind 6", {6, l1[0].Get()}, {6, l2[0].Get()}, 1, 1, "m90|m39|0|-|-"},
        {"no segment", {0, nullptr}, {0, l2[0].Get()}, 2, 1, "m90|m39|0|-|-"},
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(c0.what);
        // The table is const, so Compare runs on a copy of the case.
        Case c = c0;
        RecordList records;
        double total = 0, equal = 0;
        c.a.Compare(c.b, GetMessageText(90), records.Get(), &total, &equal);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(equal, c.equal);
        if (*c.record) {
            ASSERT_EQ(records.Size(), 1);
            EXPECT_EQ(Describe(records.At(0)), c.record);
        } else {
            EXPECT_EQ(records.Size(), 0);
        }
    }
    // The text joins the name of the segment's kind and the name of its sketch with "@". A part
    // that cannot be read becomes "-" or stays empty, as the null segment shows.
    EXPECT_EQ(modSketchSegmentRef(1, arc1[0].Get()).GetText(), "m592@Sketch2");
    EXPECT_EQ(modSketchSegmentRef(0, l2[4].Get()).GetText(), "m591@Sketch1");
    EXPECT_EQ(modSketchSegmentRef(6, nullptr).GetText(), "-@");
    requestlog::Scope log;
    requestlog::InjectFailure("ISketchSegment::GetType", E_FAIL, 1);
    // The stated kind is 0, yet the text starts with "-" once the host fails to give a type. So
    // the text takes the kind from the segment itself, not from the stored number.
    EXPECT_EQ(modSketchSegmentRef(0, l1[0].Get()).GetText(), "-@Sketch1");
}

// A sketch is one count however many of its parts differ. A missing partner counts as equal, and
// the operators 0 and 4 count nothing.
TEST_F(Revisions, SketchesCompareFlagGroupsSplinesAndSegments)
{
    ComPtr<ISketch> s1 = SketchOf(Feature(m_rev1, "Sketch1").Get()), s2 = SketchOf(Feature(m_rev2, "Sketch1").Get());
    ComPtr<ISketch> c1 = SketchOf(Feature(m_rev1, "Sketch2").Get()), c2 = SketchOf(Feature(m_rev2, "Sketch2").Get());
    struct Case {
        const char* what;
        ISketch *a, *b;
        int op;
        double total, equal;
    };
    const Case cases[] = {
        {"same", s1.Get(), s1.Get(), 3, 1, 1},  {"a segment more", s1.Get(), s2.Get(), 3, 1, 0},
        {"arc radius", c1.Get(), c2.Get(), 3, 1, 0}, {"null counts as equal", s1.Get(), nullptr, 3, 1, 1},
        {"operator 0", s1.Get(), s2.Get(), 0, 0, 0}, {"operator 4", s1.Get(), s2.Get(), 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordList records;
        double total = 0, equal = 0;
        CompareParam(91, modParam<ISketch*>(c.a, c.op), modParam<ISketch*>(c.b), records.Get(), &total, &equal, 92);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(equal, c.equal);
        // Each unequal count leaves one record: 1 - 0 gives one for the added segment, and 0 - 0
        // gives none for operator 4.
        ASSERT_EQ(records.Size(), int(c.total - c.equal));
        if (records.Size()) {
            EXPECT_EQ(Describe(records.At(0)), "m91|m92|0|-|-");
        }
    }
    // Placements: both post sketches lie at the same height.
    modEntityRef a(Feature(m_rev1, "Sketch2").Get()), b(Feature(m_rev2, "Sketch2").Get());
    ASSERT_EQ(a.type, 9);
    double total = 0, equal = 0;
    // This looks at the placement alone. The circles differ in radius, but both sketches sit 10 mm
    // up with the same rotation and scale, so the pair counts 1 and 1.
    a.CompareSketchTransforms(b, "Placement", nullptr, &total, &equal);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(equal, 1);
}

// The origin moves by 10 mm and the scale goes from 1 to 2, so the qualifier lists m424 and m425.
// The rotation is the same and its text m423 is absent. All of it is a single count.
TEST_F(Revisions, CoordinateSystemsCompareTheirTransformsByName)
{
    ComPtr<IFeature> cs1 = Feature(m_rev1, "Coordinate System1"), cs2 = Feature(m_rev2, "Coordinate System1");
    RecordList records;
    double total = 0, equal = 0;
    EXPECT_EQ(CompareCoordSystems(modParam<IUnknown*>(cs1.Get()), modParam<IUnknown*>(cs2.Get()), records.Get(), &total,
                                  &equal, m_rev1, m_rev2),
              0);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(equal, 0);
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(Describe(records.At(0)), "m213|m422 m424, m425|0|-|-");

    total = equal = 0;
    EXPECT_EQ(CompareCoordSystems(modParam<IUnknown*>(cs1.Get()), modParam<IUnknown*>(cs1.Get()), nullptr, &total, &equal,
                                  m_rev1, m_rev1),
              1);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(equal, 1);
    // Without a second document nothing is counted and the pair passes.
    total = equal = 0;
    EXPECT_EQ(CompareCoordSystems(modParam<IUnknown*>(cs1.Get()), modParam<IUnknown*>(cs2.Get()), records.Get(), &total,
                                  &equal, m_rev1, nullptr),
              1);
    EXPECT_EQ(total, 0);
    // The list still holds the one record from the first comparison, so this call added none.
    EXPECT_EQ(records.Size(), 1);
    // The operator gives -1 here although both documents are present, and the totals stay
    // untouched.
    EXPECT_EQ(CompareCoordSystems(modParam<IUnknown*>(cs1.Get(), modParamOpNone), modParam<IUnknown*>(cs2.Get()), nullptr,
                                  &total, &equal, m_rev1, m_rev2),
              -1);
    EXPECT_EQ(total, 0);
    // A feature that is not a coordinate system gives no transform.
    ComPtr<IFeature> base = Feature(m_rev1, "Base");
    // The pair passes with 1 but counts nothing, so a caller has to look at the total to tell this
    // from two equal transforms.
    EXPECT_EQ(CompareCoordSystems(modParam<IUnknown*>(base.Get()), modParam<IUnknown*>(cs2.Get()), nullptr, &total, &equal,
                                  m_rev1, m_rev2),
              1);
    EXPECT_EQ(total, 0);
}

// Works on plain numbers and needs no host, hence no fixture. Indexes 0 to 8 are the rotation
// (m423), 9 to 11 the translation (m424) and 12 the scale (m425).
TEST(CompareTransforms, TheQualifierNamesEveryGroupThatDiffers)
{
    MessageMapScope messages;
    const double base[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1, 0.2, 0.3, 1};
    struct Case {
        int index;
        double delta;
        const char* qualifier;
    };
    // The tolerance lies between the two small steps: 2e-9 at index 4 is reported as a rotation
    // difference, while 0.5e-9 at index 0 still counts as equal.
    const Case cases[] = {
        {-1, 0, ""}, {4, 2e-9, "m422 m423"}, {11, 1e-3, "m422 m424"}, {12, 1, "m422 m425"}, {0, 0.5e-9, ""},
    };
    for (const Case& c : cases) {
        double other[13];
        std::copy(base, base + 13, other);
        if (c.index >= 0)
            other[c.index] += c.delta;
        RecordList records;
        double total = 0, equal = 0;
        // The result is true exactly when no qualifier is expected.
        EXPECT_EQ(CompareTransforms(base, other, "T", records.Get(), &total, &equal), !*c.qualifier);
        EXPECT_EQ(total, 1);
        EXPECT_EQ(equal, *c.qualifier ? 0 : 1);
        if (*c.qualifier) {
            ASSERT_EQ(records.Size(), 1);
            EXPECT_EQ(Describe(records.At(0)), std::string("T|") + c.qualifier + "|0|-|-");
        }
    }
    double all[13];
    // Shifts all thirteen numbers by 1. Each group must still be named once, although nine
    // rotation values differ, and the names follow the prefix m422 separated by commas.
    for (int i = 0; i < 13; ++i)
        all[i] = base[i] + 1;
    RecordList records;
    double total = 0, equal = 0;
    CompareTransforms(base, all, "T", records.Get(), &total, &equal);
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(Describe(records.At(0)), "T|m422 m423, m424, m425|0|-|-");
}

// Exercises the geometry helpers directly: same edge and vertex across revisions, different ones
// within them, and null arguments, which give false or null instead of failing.
TEST_F(Revisions, EntityHelpersReadTheHostsGeometry)
{
    ComPtr<IFace2> face1 = FirstFace(Feature(m_rev1, "Base").Get()), face2 = FirstFace(Feature(m_rev2, "Base").Get());
    ComPtr<IEdge> e1 = EdgeOf(face1.Get(), 0), e2 = EdgeOf(face2.Get(), 0), e3 = EdgeOf(face2.Get(), 2);
    EXPECT_TRUE(IsSameEdgeCurve(e1.Get(), e2.Get()));
    EXPECT_TRUE(CompareEdgePair(e1.Get(), e2.Get()));
    EXPECT_FALSE(IsSameEdgeCurve(e1.Get(), e3.Get()));
    EXPECT_FALSE(IsSameEdgeCurve(e1.Get(), nullptr));
    ComPtr<IVertex> v1, v2, v3;
    e1->IGetStartVertex(v1.Put());
    e2->IGetStartVertex(v2.Put());
    e2->IGetEndVertex(v3.Put());
    EXPECT_TRUE(IsSameVertex(v1.Get(), v2.Get()));
    EXPECT_TRUE(SameVertexPosition(v1.Get(), v2.Get()));
    // Start and end of one edge are different points, so this shows that the position is compared
    // and not just the presence of a vertex.
    EXPECT_FALSE(IsSameVertex(v1.Get(), v3.Get()));
    EXPECT_FALSE(IsSameVertex(nullptr, v3.Get()));

    // The profile sketch of a feature is its first sketch sub-feature.
    ComPtr<ISketch> profile = ComPtr<ISketch>::Attach(GetFeatureProfileSketch(Feature(m_rev2, "Post").Get()));
    ASSERT_TRUE(profile);
    BSTR name = nullptr;
    profile->GetName(&name);
    EXPECT_EQ(Take(name), "Sketch2");
    // Base refers to Sketch1 by name in a parameter and has no sketch below it, so no profile is
    // found.
    EXPECT_EQ(GetFeatureProfileSketch(Feature(m_rev2, "Base").Get()), nullptr);
    EXPECT_EQ(FindProfileSketch(nullptr), nullptr);

    // A sketch point into the model and back.
    ComPtr<IMathUtility> math;
    m_app->GetMathUtility(math.Put());
    ASSERT_TRUE(math);
    long n = 0;
    profile->GetSketchPointCount(&n);
    // With exactly one point, the address of a single pointer can serve as the array the host
    // fills.
    ASSERT_EQ(n, 1);
    ISketchPoint* raw = nullptr;
    profile->GetSketchPoints(1, &raw);
    ComPtr<ISketchPoint> point = ComPtr<ISketchPoint>::Attach(raw);
    // Starts with values the result cannot have, so a call that writes nothing is noticed.
    double model[3] = {-1, -1, -1};
    // The sketch point (0.02, 0.015) has no height of its own. The z of 0.01 comes from the
    // placement of Sketch2.
    GetSketchPointModelPosition(point.Get(), math.Get(), model);
    EXPECT_NEAR(model[0], 0.02, 1e-12);
    EXPECT_NEAR(model[1], 0.015, 1e-12);
    EXPECT_NEAR(model[2], 0.01, 1e-12);
    double untouched[3] = {7, 7, 7};
    // Without the math utility the output array must keep its old contents, so callers have to
    // preset it.
    GetSketchPointModelPosition(point.Get(), nullptr, untouched);
    EXPECT_EQ(untouched[0], 7);
    ComPtr<IMathPoint> inModel;
    math->CreatePoint(model, inModel.Put());
    // The returned point belongs to the caller, hence Attach. The way back subtracts the 10 mm of
    // the placement, and z returns from 0.01 to 0.
    ComPtr<IMathPoint> back = ComPtr<IMathPoint>::Attach(TransformBySketchInverse(profile.Get(), inModel.Get(), math.Get()));
    ASSERT_TRUE(back);
    double local[3] = {};
    back->GetArrayData(local);
    EXPECT_NEAR(local[0], 0.02, 1e-12);
    EXPECT_NEAR(local[1], 0.015, 1e-12);
    EXPECT_NEAR(local[2], 0.0, 1e-12);
    EXPECT_EQ(TransformBySketchInverse(nullptr, inModel.Get(), math.Get()), nullptr);
}

// Runs the comparisons over pairs of features and then checks that each feature's reference count
// and the number of live strings are back where they started.
TEST_F(Revisions, EveryInterfaceObtainedIsReleased)
{
    std::vector<ComPtr<IFeature>> features;
    // The order is used by index below: eight names for each revision, so feature i pairs with i +
    // 8. Sketch1 is 0 and 8, Post is 3, and the coordinate systems are 6 and 14.
    for (auto* doc : {m_rev1, m_rev2})
        for (const char* name : {"Sketch1", "Sketch2", "Base", "Post", "Plane1", "Axis1", "Coordinate System1", "Curve1"})
            features.push_back(Feature(doc, name));
    std::vector<ULONG> before;
    for (auto& f : features)
        before.push_back(References(f.Get()));
    // Taken once the features are loaded, so the difference at the end comes from the comparisons
    // alone.
    const long strings = SysLiveStringCount();
    {
        // The inner block ends the life of the records, sketches, segments and references before
        // the counts are read again. Moving the checks inside it would report them as leaks.
        RecordList records;
        double total = 0, equal = 0;
        for (size_t i = 0; i < features.size() / 2; ++i) {
            modEntityRef a(features[i].Get()), b(features[i + features.size() / 2].Get());
            CompareEntityRefs(a, b, 1, records.Get(), &total, &equal);
            // Called for planes, axes and bodies as well as sketches, so the path for features
            // without a sketch placement must release what it obtained too.
            a.CompareSketchTransforms(b, "x", records.Get(), &total, &equal);
            a.GetTypeName();
            a.GetFeatureName();
        }
        ComPtr<ISketch> s1 = SketchOf(features[0].Get()), s2 = SketchOf(features[8].Get());
        auto seg1 = Segments(s1.Get()), seg2 = Segments(s2.Get());
        // Bounded by revision 1, which has four segments against five. Looping over the longer
        // list would read past the end of the shorter one.
        for (size_t i = 0; i < seg1.size(); ++i) {
            modSketchSegmentRef a(0, seg1[i].Get()), b(0, seg2[i].Get());
            a.Compare(b, "s", records.Get(), &total, &equal);
            a.GetText();
        }
        CompareCoordSystems(modParam<IUnknown*>(features[6].Get()), modParam<IUnknown*>(features[14].Get()), records.Get(),
                            &total, &equal, m_rev1, m_rev2);
        ComPtr<ISketch> profile = ComPtr<ISketch>::Attach(GetFeatureProfileSketch(features[3].Get()));
    }
    for (size_t i = 0; i < features.size(); ++i)
        EXPECT_EQ(References(features[i].Get()), before[i]) << i;
    EXPECT_EQ(SysLiveStringCount(), strings);
}

// The host is made to report wrong counts for sketches. Negative counts read as none, moderately
// large ones leave preset values in the unfilled part, and huge ones make the sketch count as
// different even from itself.
TEST_F(Revisions, CountsTheHostReportsAreNeverTrustedBeyondWhatItFilled)
{
    ComPtr<ISketch> s1 = SketchOf(Feature(m_rev1, "Sketch1").Get()), s2 = SketchOf(Feature(m_rev2, "Sketch1").Get());
    ComPtr<ISketch> c1 = SketchOf(Feature(m_rev1, "Sketch2").Get()), c2 = SketchOf(Feature(m_rev2, "Sketch2").Get());
    // Returns the equal count alone, since the total must be 1 in each case, including those where
    // the sketch cannot be read.
    auto compare = [&](ISketch* a, ISketch* b) {
        double total = 0, equal = 0;
        CompareParam(91, modParam<ISketch*>(a), modParam<ISketch*>(b), nullptr, &total, &equal, 92);
        EXPECT_EQ(total, 1);
        return equal;
    };
    struct Case {
        const char* request;
        double answer;
        ISketch *a, *b;
        double equal;
    };
    // With -1 groups the 5 and 6 mm circles compare as equal, because the values that tell them
    // apart are not read. At 1000 groups a sketch still equals itself, and Sketch1 still differs
    // from Sketch2. 1 << 24, or 16777216, is already past the accepted size.
    const Case cases[] = {
        // Negative counts read as none: both sketches then have no segments.
        {"ISketch::GetSketchSegmentCount", -4, s1.Get(), s1.Get(), 1},
        // More elements than the host holds: the rest stays as preset on both sides.
        {"ISketch::GetValueGroupCount", 1000, s1.Get(), s1.Get(), 1},
        {"ISketch::GetValueGroupCount", 1000, s1.Get(), c1.Get(), 0},
        {"ISketch::GetValueGroupCount", -1, c1.Get(), c2.Get(), 1},
        // Counts past any believable size make the sketches unreadable, never a huge read.
        {"ISketch::GetValueGroupCount", 2147483647.0, s1.Get(), s1.Get(), 0},
        {"ISketch::GetSketchSegmentCount", 2147483647.0, s1.Get(), s1.Get(), 0},
        {"ISketch::GetValueGroupCount", 1 << 24, s1.Get(), s1.Get(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " " + std::to_string(c.answer));
        // One scope for each case, so an injected count ends with its case and does not reach the
        // next one.
        requestlog::Scope log;
        requestlog::InjectAnswer(c.request, c.answer);
        EXPECT_EQ(compare(c.a, c.b), c.equal);
    }
    // Without injections the same pairs give their own answers.
    EXPECT_EQ(compare(s1.Get(), s1.Get()), 1);
    // The same circles passed under the injected count of -1, so the 0 here shows that their
    // difference is found again once the scope has ended.
    EXPECT_EQ(compare(c1.Get(), c2.Get()), 0);
    EXPECT_EQ(compare(s1.Get(), s2.Get()), 0);
}

}  // namespace revisions_test
}  // namespace halvory::test
