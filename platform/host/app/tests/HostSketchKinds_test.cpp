// What a sketch reports beyond its segments (kind flag, value groups), the kind interfaces of
// its segments, the entity type features answer, reference planes, axes and composite curves,
// and a coordinate system's scale.
#include <cmath>
#include <map>
#include <numbers>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "platform/host/IVertex.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ISketch.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace sketchkinds_test {

using com::ComPtr;
using host::FeatureRecord;
using host::ParameterValue;

// Builds a feature record as the document file expects it and appends it to the model. The
// parameters are taken from the type's specification, so a name in values that the specification
// does not list is dropped, and a type without a specification gets no parameters. The reference
// returned points into model.features; finish with it, or copy the id out of it, before the next
// Add, since growing the list may move the records.
FeatureRecord& Add(host::DocumentModel& model, const std::string& type, const std::string& name,
                   const std::map<std::string, ParameterValue>& values = {})
{
    FeatureRecord f;
    f.id = model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    if (const host::FeatureTypeSpec* spec = host::FindFeatureType(type))
        for (const host::ParameterSpec& p : *spec->parameters) {
            // A value given by the caller replaces the default. A parameter it does not give is
            // still written, with the kind, number and text of its specification.
            auto it = values.find(p.name);
            f.parameters.emplace_back(p.name, it != values.end() ? it->second : ParameterValue{p.kind, p.defaultNumber, p.defaultText});
        }
    model.features.push_back(std::move(f));
    return model.features.back();
}

// Wraps text as a parameter value, with its number left at 0. Points and directions are passed
// this way too, as three numbers with blanks between them.
ParameterValue Text(const std::string& v) { return {host::kParamText, 0, v}; }

// Builds one part that holds the kinds of feature under test, writes it to a file, opens that file
// and keeps Sketch1 and its segments. The tests therefore read what came back through the file,
// not the records made here.
class SketchKinds : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
        // Sketch0 is a closed rectangle of 40 x 30 mm whose four sides are numbered 1 to 4. The
        // face tags further down name the block's walls by these numbers.
        FeatureRecord& s0 = Add(model, "ProfileFeature", "Sketch0");
        platform::SketchData rect;
        rect.segments = {{1, platform::kSegmentLine, {0, 0, 0.04, 0}, false, ""},
                         {2, platform::kSegmentLine, {0.04, 0, 0.04, 0.03}, false, ""},
                         {3, platform::kSegmentLine, {0.04, 0.03, 0, 0.03}, false, ""},
                         {4, platform::kSegmentLine, {0, 0.03, 0, 0}, false, ""}};
        s0.sketch = rect;
        // Ten millimetres deep, so the block's top lies at z 0.01. The id is copied out at once
        // because the face tags of the composite curve need it after more records have been added.
        const long block = Add(model, "Boss", "Block", {{"Depth", {host::kParamDouble, 0.01, ""}}, {"Sketch", Text("Sketch0")}}).id;
        FeatureRecord& s1 = Add(model, "ProfileFeature", "Sketch1");
        platform::SketchData sk;
        // Nine numbers for the axes, three for the origin and one for the scale. The axes are
        // those of the model and the origin is at z 0.05, so a sketch point (x, y) lies at (x, y,
        // 0.05) in the model.
        sk.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.05, 1};
        // One segment of each of six kinds, then a construction line as the seventh. The numbers
        // are pairs of x and y: start and end for a line; centre, start and end for an arc;
        // centre, major, minor, start and end for an ellipse; focus, apex, start and end for the
        // parabola. The arc starts where it ends, at (0.055, 0.05), which makes it a full circle.
        sk.segments = {
            {1, platform::kSegmentLine, {0, 0, 0.01, 0}, false, ""},
            {2, platform::kSegmentArc, {0.05, 0.05, 0.055, 0.05, 0.055, 0.05}, false, ""},
            {3, platform::kSegmentEllipse, {0, 0, 0.02, 0, 0, 0.01, 0.02, 0, 0, 0.01}, false, ""},
            {4, platform::kSegmentSpline, {0, 0, 0.01, 0.005, 0.02, 0}, false, ""},
            {5, platform::kSegmentText, {0.03, 0.03}, false, "AB"},
            {6, platform::kSegmentParabola, {0, 0.01, 0, 0, -0.02, 0.01, 0.02, 0.01}, false, ""},
            {7, platform::kSegmentLine, {0, 0, 0, 0.01}, true, ""},
        };
        // The one free point, which belongs to no segment. The tests for value group 0, for the
        // way back to the sketch and for hole points all use it.
        sk.points = {{1, 0.01, 0.02}};
        s1.sketch = sk;
        // The normal has length 2 and the axis below has a direction of length 3, so the tests can
        // tell that the answers are brought to length 1.
        Add(model, "RefPlane", "Plane1", {{"Origin", Text("0 0 0.02")}, {"Normal", Text("0 0 2")}});
        Add(model, "RefAxis", "Axis1", {{"Origin", Text("1 2 3")}, {"Direction", Text("0 3 0")}});
        Add(model, "CoordSys", "Coordinate System1", {{"Origin", Text("0.01 0 0")}, {"Scale", {host::kParamDouble, 3, ""}}});
        // An edge is named by the two faces it lies between, here the wall of side 1 and the end
        // cap. The second reference uses tag 999, which is no face of this block, so one segment
        // out of two references is left in the curve.
        Add(model, "CompositeCurve", "Curve1").references = {
            {1, {platform::FeatureFaceTag(block, platform::kTagSegment + 1), platform::FeatureFaceTag(block, platform::kTagEndCap)}, 0},
            {1, {platform::FeatureFaceTag(block, 999), platform::FeatureFaceTag(block, platform::kTagEndCap)}, 0}};
        Add(model, "Helix", "Helix1");
        const std::string path = m_dir.File("kinds.crvprt");
        ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
        m_doc = Open(path);
        ASSERT_TRUE(m_doc);
        ComPtr<IUnknown> specific;
        // A sketch feature hands out its sketch as its specific feature, and that object is then
        // asked for ISketch.
        ASSERT_EQ(FeatureNamed(m_doc, "Sketch1")->GetSpecificFeature2(specific.Put()), S_OK);
        m_sketch = specific.As<ISketch>();
        ASSERT_TRUE(m_sketch);
        long n = 0;
        m_sketch->GetSketchSegmentCount(&n);
        // The call fills an array of the size it is told. Attach takes over the reference that
        // comes with each pointer, so it is released once, when m_segments is cleared.
        std::vector<ISketchSegment*> raw(size_t(n), nullptr);
        m_sketch->GetSketchSegments(n, raw.data());
        for (auto* p : raw)
            m_segments.push_back(ComPtr<ISketchSegment>::Attach(p));
    }
    // The references to the sketch and its segments are dropped before the base fixture tears down
    // what they belong to.
    void TearDown() override
    {
        m_segments.clear();
        m_sketch = {};
        HostTest::TearDown();
    }

    host::HostDocument* m_doc = nullptr;
    ComPtr<ISketch> m_sketch;
    std::vector<ComPtr<ISketchSegment>> m_segments;
};

// Reads a point as three numbers, in the model when model is true and in the sketch otherwise. A
// null point, or a call that writes nothing, leaves three times -1, which then fails the
// comparison in the caller.
std::vector<double> Coordinates(ISketchPoint* p, bool model)
{
    std::vector<double> xyz(3, -1.0);
    if (p)
        model ? p->GetModelPosition(xyz.data()) : p->GetCoordinates(xyz.data());
    return xyz;
}

// Walks the value groups in order: points, lines, arcs, ellipses, parabolas. For each it checks
// the count, the values and that nothing is written past the end. The spline and the text of the
// fixture appear in none of them.
TEST_F(SketchKinds, ValueGroupsListEachKindOfElementWithItsWidth)
{
    // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, so a call that succeeds without writing its
    // answer is noticed.
    VARIANT_BOOL is3D = 5;
    EXPECT_EQ(m_sketch->Is3D(&is3D), S_OK);
    EXPECT_EQ(is3D, VARIANT_FALSE);
    const double pi = std::numbers::pi;
    // Points are widened to x, y, z with z 0 and come first, and a segment ends with its
    // construction flag. A line has 2 x 3 + 1 = 7 values, and there are two lines, the second with
    // flag 1. The arc adds its radius 0.005. The ellipse adds its half lengths 0.02 and 0.01 and
    // the angles 0 and pi/2. The parabola adds 0.01, the distance from focus to apex, and 0.02 and
    // -0.02, which match its ends' distances from the axis.
    const std::vector<std::vector<double>> expected = {
        {0.01, 0.02, 0},
        {0, 0, 0, 0.01, 0, 0, 0, /**/ 0, 0, 0, 0, 0.01, 0, 1},
        {0.05, 0.05, 0, 0.055, 0.05, 0, 0.055, 0.05, 0, 0.005, 0},
        {0, 0, 0, 0.02, 0, 0, 0, 0.01, 0, 0.02, 0, 0, 0, 0.01, 0, 0.02, 0.01, 0, pi / 2, 0},
        {0, 0.01, 0, 0, 0, 0, -0.02, 0.01, 0, 0.02, 0.01, 0, 0.01, 0.02, -0.02, 0},
    };
    for (long group = 0; group < kSketchValueGroupCount; ++group) {
        SCOPED_TRACE(group);
        long count = -1;
        ASSERT_EQ(m_sketch->GetValueGroupCount(group, &count), S_OK);
        const auto& want = expected[size_t(group)];
        // Count times width must give the whole expected list; for the lines that is 2 x 7 = 14.
        ASSERT_EQ(count * kSketchValueGroupWidths[group], long(want.size()));
        // One slot more than the group needs, filled with 42. The slot must still hold 42 after
        // the call, which shows that the sketch stopped at the end of its values.
        std::vector<double> values(want.size() + 1, 42.0);
        ASSERT_EQ(m_sketch->GetValueGroup(group, count, values.data()), S_OK);
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(values[i], want[i], 1e-12) << i;
        EXPECT_EQ(values.back(), 42.0);
    }
    // Asked for fewer elements than it has, the sketch fills only those.
    std::vector<double> one(14, 42.0);
    // One of the two lines is asked for, so seven values are written: index 6 holds the first
    // line's flag and index 7 keeps its 42.
    m_sketch->GetValueGroup(1, 1, one.data());
    EXPECT_EQ(one[6], 0.0);
    EXPECT_EQ(one[7], 42.0);
    m_sketch->GetValueGroup(1, -3, one.data());
    long count = 7;
    // The groups run from 0 to 4. Both neighbours of that range are refused, and count keeps the 7
    // it had.
    EXPECT_EQ(m_sketch->GetValueGroupCount(5, &count), E_INVALIDARG);
    EXPECT_EQ(m_sketch->GetValueGroupCount(-1, &count), E_INVALIDARG);
    EXPECT_EQ(count, 7);
}

// Asks each of the seven segments for each of the six kind interfaces, then uses one segment of
// each kind to check the values its interface gives.
TEST_F(SketchKinds, SegmentsAnswerOnlyTheInterfaceOfTheirKind)
{
    const GUID kinds[] = {IID_OF(ISketchLine), IID_OF(ISketchArc), IID_OF(ISketchEllipse),
                          IID_OF(ISketchSpline), IID_OF(ISketchText), IID_OF(ISketchParabola)};
    // The index into kinds that each segment must answer. The last segment is the construction
    // line and so answers as a line again, index 0.
    const int expectedKind[] = {0, 1, 2, 3, 4, 5, 0};
    ASSERT_EQ(m_segments.size(), 7u);
    for (size_t s = 0; s < m_segments.size(); ++s)
        for (int k = 0; k < 6; ++k) {
            void* p = nullptr;
            const HRESULT hr = m_segments[s]->QueryInterface(kinds[k], &p);
            EXPECT_EQ(hr == S_OK, k == expectedKind[s]) << s << " " << k;
            if (p) {
                // The kind object answers its own kind only.
                void* q = nullptr;
                // Asks for the next kind in the list, with the last one wrapping round to the
                // first. The cast holds because a COM interface begins with the methods of
                // IUnknown.
                EXPECT_EQ(static_cast<IUnknown*>(p)->QueryInterface(kinds[(k + 1) % 6], &q), E_NOINTERFACE);
                // Gives back the reference that the successful QueryInterface added.
                static_cast<IUnknown*>(p)->Release();
            }
        }

    auto line = m_segments[0].As<ISketchLine>();
    ComPtr<ISketchPoint> end;
    ASSERT_EQ(line->GetEndPoint(end.Put()), S_OK);
    EXPECT_EQ(Coordinates(end.Get(), false), (std::vector<double>{0.01, 0, 0}));
    // The same point in the model: the placement of the sketch adds its z of 0.05 and changes
    // nothing else.
    EXPECT_EQ(Coordinates(end.Get(), true), (std::vector<double>{0.01, 0, 0.05}));
    long sketchId = 0, pointId = 0;
    // An end point made for a segment has no id to give, so GetID is not implemented for it.
    EXPECT_EQ(end->GetID(&sketchId, &pointId), E_NOTIMPL);
    ComPtr<ISketch> owner;
    ASSERT_EQ(end->GetSketch(owner.Put()), S_OK);
    // The pointers themselves are compared: the point leads to the same sketch object the fixture
    // holds, not to a second one.
    EXPECT_EQ(owner.Get(), m_sketch.Get());

    auto arc = m_segments[1].As<ISketchArc>();
    double radius = 0, normal[3] = {};
    long direction = 0, circle = 0;
    arc->GetRadius(&radius);
    arc->GetRotationDir(&direction);
    arc->IsCircle(&circle);
    arc->GetNormalVector(normal);
    // The distance from the centre (0.05, 0.05) to the start (0.055, 0.05).
    EXPECT_NEAR(radius, 0.005, 1e-15);
    EXPECT_EQ(direction, 1);
    // Answered 1 because the arc's start and end are the same point.
    EXPECT_EQ(circle, 1);
    EXPECT_EQ(std::vector<double>(normal, normal + 3), (std::vector<double>{0, 0, 1}));
    ComPtr<ISketchPoint> centre;
    arc->GetCenterPoint(centre.Put());
    EXPECT_EQ(Coordinates(centre.Get(), false), (std::vector<double>{0.05, 0.05, 0}));

    auto ellipse = m_segments[2].As<ISketchEllipse>();
    ComPtr<ISketchPoint> minor;
    ellipse->GetMinorPoint(minor.Put());
    EXPECT_EQ(Coordinates(minor.Get(), false), (std::vector<double>{0, 0.01, 0}));

    auto spline = m_segments[3].As<ISketchSpline>();
    long n = 0;
    spline->GetPointCount(&n);
    // Six numbers in the segment are three points of x and y.
    ASSERT_EQ(n, 3);
    ISketchPoint* raw[3] = {};
    spline->GetPoints(3, raw);
    std::vector<ComPtr<ISketchPoint>> points;
    for (auto* p : raw)
        points.push_back(ComPtr<ISketchPoint>::Attach(p));
    EXPECT_EQ(Coordinates(points[1].Get(), false), (std::vector<double>{0.01, 0.005, 0}));

    auto text = m_segments[4].As<ISketchText>();
    long curves = -1;
    text->GetCurveCount(&curves);
    // The text segment is recognised as text but offers no curves.
    EXPECT_EQ(curves, 0);

    auto parabola = m_segments[5].As<ISketchParabola>();
    ComPtr<ISketchPoint> apex, focus;
    parabola->GetApexPoint(apex.Put());
    parabola->GetFocalPoint(focus.Put());
    EXPECT_EQ(Coordinates(apex.Get(), false), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Coordinates(focus.Get(), false), (std::vector<double>{0, 0.01, 0}));
}

// A sketch asked for its feature must answer with the feature object itself, under IFeature and
// under the host's own id. The free point leads to the same sketch, checked here by its name.
TEST_F(SketchKinds, SketchesAndTheirPointsLeadBackToTheSketchFeature)
{
    ComPtr<IFeature> feature = FeatureNamed(m_doc, "Sketch1");
    for (const GUID& id : {IID_OF(IFeature), host::kHostFeatureId}) {
        void* p = nullptr;
        ASSERT_EQ(m_sketch->QueryInterface(id, &p), S_OK);
        // Raw pointers are compared, so FeatureNamed and the sketch have to hand out one and the
        // same object for the feature.
        EXPECT_EQ(p, static_cast<void*>(feature.Get()));
        static_cast<IUnknown*>(p)->Release();
    }
    ISketchPoint* raw = nullptr;
    m_sketch->GetSketchPoints(1, &raw);
    ComPtr<ISketchPoint> point = ComPtr<ISketchPoint>::Attach(raw);
    ComPtr<ISketch> owner;
    ASSERT_EQ(point->GetSketch(owner.Put()), S_OK);
    BSTR name = nullptr;
    owner->GetName(&name);
    EXPECT_EQ(Take(name), "Sketch1");
}

// A free point of a sketch is where a hole placed by the sketch is made: it answers as a hole
// point, through its sketch point (sketch coordinates) and directly (in the model).
TEST_F(SketchKinds, FreePointsAnswerAsHolePoints)
{
    // The fixture's sketch has a single free point, so an array of one is enough.
    ISketchPoint* raw = nullptr;
    m_sketch->GetSketchPoints(1, &raw);
    ComPtr<ISketchPoint> point = ComPtr<ISketchPoint>::Attach(raw);
    ComPtr<ISketchHole> hole = point.As<ISketchHole>();
    ASSERT_TRUE(hole);
    // Going from the point to the hole and back must end at the same pointer, as COM asks of an
    // object with several interfaces.
    EXPECT_EQ(hole.As<ISketchPoint>().Get(), point.Get());
    ComPtr<ISketchPoint> own;
    ASSERT_EQ(hole->GetSketchPoint(own.Put()), S_OK);
    EXPECT_EQ(own.Get(), point.Get());
    double xyz[3] = {-1, -1, -1};
    ASSERT_EQ(hole->GetPosition(xyz), S_OK);
    EXPECT_DOUBLE_EQ(xyz[0], 0.01);
    EXPECT_DOUBLE_EQ(xyz[1], 0.02);
    // The point is (0.01, 0.02) in the sketch; the placement puts it at z 0.05 in the model.
    EXPECT_DOUBLE_EQ(xyz[2], 0.05);
    EXPECT_EQ(hole->GetPosition(nullptr), E_POINTER);
    // Both are named requests.
    platform::requestlog::Scope scope;
    // The next call of this name fails, once. The array must keep the position read before, since
    // a failed call writes nothing.
    platform::requestlog::InjectFailure("ISketchHole::GetPosition", E_FAIL, 1);
    EXPECT_EQ(hole->GetPosition(xyz), E_FAIL);
    EXPECT_DOUBLE_EQ(xyz[2], 0.05);
    ComPtr<ISketchPoint> again;
    hole->GetSketchPoint(again.Put());
    // The failed request is logged as well as the one that succeeded, and in the order in which
    // they were made.
    EXPECT_EQ(platform::requestlog::Names(), (std::vector<std::string>{"ISketchHole::GetPosition", "ISketchHole::GetSketchPoint"}));
    // A point of a segment is no hole point.
    ComPtr<ISketchSegment> line = m_segments[0];
    ComPtr<ISketchLine> kind = line.As<ISketchLine>();
    ComPtr<ISketchPoint> start;
    // The guard lets a missing line interface show up as a failed assertion on start, rather than
    // as a call through null.
    if (kind)
        kind->GetStartPoint(start.Put());
    ASSERT_TRUE(start);
    EXPECT_FALSE(start.As<ISketchHole>());
}

// Asks features for IEntity and checks the selection type of each. Then the block is selected as
// an entity and looked up again through the selection manager.
TEST_F(SketchKinds, FeaturesAnswerTheirSelectionTypeAsEntities)
{
    // Sketch, plane and axis have numbers of their own. The composite curve and the helix share
    // 26, and the block and the coordinate system share 22.
    const struct {
        const char* feature;
        long type;
    } rows[] = {{"Sketch1", 9}, {"Block", 22}, {"Plane1", 4}, {"Axis1", 5}, {"Curve1", 26}, {"Helix1", 26}, {"Coordinate System1", 22}};
    for (const auto& r : rows) {
        ComPtr<IEntity> entity = FeatureNamed(m_doc, r.feature).As<IEntity>();
        ASSERT_TRUE(entity) << r.feature;
        long type = -1;
        EXPECT_EQ(entity->GetSelectionType(&type), S_OK);
        EXPECT_EQ(type, r.type) << r.feature;
        // Asked again, the entity answers its feature.
        EXPECT_TRUE(entity.As<IFeature>()) << r.feature;
    }
    ComPtr<IEntity> block = FeatureNamed(m_doc, "Block").As<IEntity>();
    VARIANT_BOOL done = 0;
    // The 2 given here is the mark that the two queries of the selection manager ask with.
    // VARIANT_FALSE starts a new selection, so the count under that mark must be 1.
    ASSERT_EQ(block->Select4(VARIANT_FALSE, 2, &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    ComPtr<ISelectionMgr> selection;
    m_doc->GetSelectionManager(selection.Put());
    long count = 0;
    selection->GetSelectedObjectCount2(2, &count);
    EXPECT_EQ(count, 1);
    ComPtr<IUnknown> selected;
    // Selected objects are counted from 1.
    selection->GetSelectedObject6(1, 2, selected.Put());
    EXPECT_EQ(selected.As<IFeature>().Get(), FeatureNamed(m_doc, "Block").Get());
}

TEST_F(SketchKinds, PlanesAxesAndCurvesAnswerTheirGeometry)
{
    ComPtr<IFeature> plane = FeatureNamed(m_doc, "Plane1");
    ComPtr<IRefPlane> planeValues = plane.As<IRefPlane>();
    ASSERT_TRUE(planeValues);
    double p[9] = {};
    ASSERT_EQ(planeValues->GetPlaneValues(p), S_OK);
    // Origin, normal, and a direction in the plane, three numbers each. The normal was written as
    // (0, 0, 2) and is answered as (0, 0, 1).
    EXPECT_EQ(std::vector<double>(p, p + 9), (std::vector<double>{0, 0, 0.02, 0, 0, 1, 1, 0, 0}));
    ComPtr<IUnknown> specific;
    ASSERT_EQ(FeatureNamed(m_doc, "Axis1")->GetSpecificFeature2(specific.Put()), S_OK);
    ComPtr<IRefAxis> axis = specific.As<IRefAxis>();
    ASSERT_TRUE(axis);
    double a[6] = {};
    axis->GetAxisValues(a);
    // A point of the axis and its direction, which was written as (0, 3, 0).
    EXPECT_EQ(std::vector<double>(a, a + 6), (std::vector<double>{1, 2, 3, 0, 1, 0}));
    EXPECT_FALSE(FeatureNamed(m_doc, "Block").As<IRefPlane>());
    // A helix has no specific feature to offer. That is answered with S_FALSE, which still counts
    // as success under SUCCEEDED.
    EXPECT_EQ(FeatureNamed(m_doc, "Helix1")->GetSpecificFeature2(specific.Put()), S_FALSE);

    // The composite curve keeps the edge its first reference names; the second names nothing.
    ASSERT_EQ(FeatureNamed(m_doc, "Curve1")->GetSpecificFeature2(specific.Put()), S_OK);
    ComPtr<IReferenceCurve> curve = specific.As<IReferenceCurve>();
    ASSERT_TRUE(curve);
    long n = 0;
    curve->GetSegmentCount(&n);
    ASSERT_EQ(n, 1);
    IEdge* raw = nullptr;
    curve->GetSegments(1, &raw);
    ComPtr<IEdge> edge = ComPtr<IEdge>::Attach(raw);
    double params[12] = {};
    ASSERT_EQ(edge->IGetCurveParams(params), S_OK);
    // The bottom side of the block's top face: y 0, z 0.01, x from 0 to 0.04 either way.
    EXPECT_NEAR(params[1], 0, 1e-9);
    EXPECT_NEAR(params[2], 0.01, 1e-9);
    EXPECT_NEAR(std::fabs(params[3] - params[0]), 0.04, 1e-9);

    double t[16] = {};
    ASSERT_EQ(m_doc->GetCoordinateSystemTransformByName(Bstr("Coordinate System1"), t), S_OK);
    // The same layout as a sketch placement: the origin starts at index 9 and the scale is at
    // index 12.
    EXPECT_EQ(t[9], 0.01);
    EXPECT_EQ(t[12], 3.0);
}

// A revolution about a reference axis: made about the axis feature, which its definition
// answers with selection type 5.
TEST_F(HostTest, RevolutionsTurnAboutAReferenceAxis) {
  // The section is a rectangle from 10 to 20 mm beside the axis and 30 mm high, so a full turn
  // gives a ring.
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  FeatureRecord& s = Add(model, "ProfileFeature", "Section");
  platform::SketchData rect;
  rect.segments = {{1, platform::kSegmentLine, {0.01, 0, 0.02, 0}, false, ""},
                   {2, platform::kSegmentLine, {0.02, 0, 0.02, 0.03}, false, ""},
                   {3, platform::kSegmentLine, {0.02, 0.03, 0.01, 0.03}, false, ""},
                   {4, platform::kSegmentLine, {0.01, 0.03, 0.01, 0}, false, ""}};
  s.sketch = rect;
  Add(model, "RefAxis", "AxisY", {{"Origin", Text("0 0 0")}, {"Direction", Text("0 1 0")}});
  Add(model, "Revolution", "Ring", {{"Sketch", Text("Section")}, {"Axis", Text("AxisY")}});
  const std::string path = m_dir.File("ring.crvprt");
  ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
  host::HostDocument* doc = Open(path);
  ASSERT_TRUE(doc);
  const double pi = std::numbers::pi;
  // The ring between the radii 0.02 and 0.01 is pi x 3e-4 x 0.03, about 2.83e-5. The tolerance is
  // a millionth of that.
  EXPECT_NEAR(PartVolume(doc), pi * (4e-4 - 1e-4) * 0.03, 1e-6 * pi * 3e-4 * 0.03);
  ComPtr<IFeatureData> data;
  ASSERT_EQ(FeatureNamed(doc, "Ring")->GetDefinition(data.Put()), S_OK);
  ComPtr<IRevolveFeatureData2> rev;
  ASSERT_EQ(data->QueryInterface(IID_OF(IRevolveFeatureData2), reinterpret_cast<void**>(rev.Put())), S_OK);
  long type = -1;
  EXPECT_EQ(rev->GetAxisType(&type), S_OK);
  EXPECT_EQ(type, 5);
  ComPtr<IUnknown> axis;
  ASSERT_EQ(rev->GetAxis(axis.Put()), S_OK);
  ComPtr<IFeature> feature = axis.As<IFeature>();
  ASSERT_TRUE(feature);
  BSTR name = nullptr;
  feature->GetName(&name);
  EXPECT_EQ(Take(name), "AxisY");
  // Half a turn about it halves the ring.
  VARIANT_BOOL ok = 0;
  // The angle is changed in the definition; the part follows when ModifyDefinition takes that
  // definition.
  rev->SetAngle(-1, pi);
  FeatureNamed(doc, "Ring")->ModifyDefinition(data.Get(), &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_NEAR(PartVolume(doc), pi * (4e-4 - 1e-4) * 0.03 / 2, 1e-6 * pi * 3e-4 * 0.03);
}

// A vertex chamfer and a parting-line draft on two stacked blocks: their definitions answer the
// vertex, the reference of pull, the parting line and its flip, and the body has their volume.
TEST_F(HostTest, VertexChamfersAndPartingLineDraftsAnswerWhatTheyName) {
  using platform::FeatureFaceTag;
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  // Adds a 40 x 30 mm rectangle at height z. Both blocks use the same numbers for their sides, so
  // a wall of the upper block stands exactly over the wall of the same number below.
  auto sketch = [&](const char* name, double z) {
    FeatureRecord& s = Add(model, "ProfileFeature", name);
    platform::SketchData rect;
    rect.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
    rect.segments = {{1, platform::kSegmentLine, {0, 0, 0.04, 0}, false, ""},
                     {2, platform::kSegmentLine, {0.04, 0, 0.04, 0.03}, false, ""},
                     {3, platform::kSegmentLine, {0.04, 0.03, 0, 0.03}, false, ""},
                     {4, platform::kSegmentLine, {0, 0.03, 0, 0}, false, ""}};
    s.sketch = rect;
  };
  const ParameterValue depth{host::kParamDouble, 0.01, ""};
  sketch("Lower", 0);
  const long lower = Add(model, "Boss", "Block", {{"Sketch", Text("Lower")}, {"Depth", depth}}).id;
  // A vertex is named by three faces that meet in it: the bottom, the wall y = 0 (side 1) and the
  // wall x = 0 (side 4). They meet at the origin.
  Add(model, "Chamfer", "Corner", {{"ChamferType", {host::kParamLong, 19, ""}}, {"VertexDistance", {host::kParamDouble, 0.002, ""}}})
      .references = {{3, {FeatureFaceTag(lower, platform::kTagStartCap), FeatureFaceTag(lower, platform::kTagSegment + 1),
                          FeatureFaceTag(lower, platform::kTagSegment + 4)}, 0}};
  sketch("Upper", 0.01);
  const long upper = Add(model, "Boss", "Top", {{"Sketch", Text("Upper")}, {"Depth", depth}}).id;
  // The first reference is the top face, which gives the direction of pull. The second is the edge
  // between the two walls at x = 0.04, where the blocks meet at z 0.01; this is the parting line.
  // EdgeFlips holds one number for that one line.
  Add(model, "Draft", "Parting", {{"DraftType", {host::kParamLong, 1, ""}}, {"Angle", {host::kParamDouble, 0.05, ""}},
                                  {"OtherFaces", {host::kParamBool, 0, ""}}, {"EdgeFlips", Text("1")}})
      .references = {{2, {FeatureFaceTag(upper, platform::kTagEndCap)}, 0},
                     {1, {FeatureFaceTag(lower, platform::kTagSegment + 2), FeatureFaceTag(upper, platform::kTagSegment + 2)}, 0}};
  const std::string path = m_dir.File("parting.crvprt");
  ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
  host::HostDocument* doc = Open(path);
  ASSERT_TRUE(doc);
  for (const char* name : {"Block", "Corner", "Top", "Parting"}) {
    long error = -1;
    FeatureNamed(doc, name)->GetErrorCode(&error);
    EXPECT_EQ(error, 0) << name;
  }
  // The wedge is a triangle 10 mm high and 0.01 x tan 0.05 wide, along 30 mm, about 7.5e-8. The
  // corner is a pyramid with three edges of 2 mm, 0.002 cubed / 6, about 1.3e-9.
  const double wedge = 0.5 * 1e-4 * std::tan(0.05) * 0.03, corner = 8e-9 / 6;
  // The absolute value accepts a wedge that is added as well as one that is cut away. The
  // tolerance, about 7.5e-11, is far below the corner's volume, so a missing chamfer would still
  // fail.
  EXPECT_NEAR(std::abs(PartVolume(doc) - (2 * 0.04 * 0.03 * 0.01 - corner)), wedge, 1e-3 * wedge);

  ComPtr<IFeatureData> data;
  ASSERT_EQ(FeatureNamed(doc, "Corner")->GetDefinition(data.Put()), S_OK);
  ComPtr<IChamferFeatureData2> chamfer;
  ASSERT_EQ(data->QueryInterface(IID_OF(IChamferFeatureData2), reinterpret_cast<void**>(chamfer.Put())), S_OK);
  ComPtr<IUnknown> vertex;
  ASSERT_EQ(chamfer->GetVertex(vertex.Put()), S_OK);
  ComPtr<IVertex> v = vertex.As<IVertex>();
  ASSERT_TRUE(v);
  double at[3] = {1, 1, 1};
  v->IGetPoint(at);
  // The squared distance from the origin. The definition gives the vertex where it was before the
  // chamfer cut it off.
  EXPECT_NEAR(at[0] * at[0] + at[1] * at[1] + at[2] * at[2], 0, 1e-20);

  ComPtr<IFeatureData> draftData;
  ASSERT_EQ(FeatureNamed(doc, "Parting")->GetDefinition(draftData.Put()), S_OK);
  ComPtr<IDraftFeatureData> draft;
  ASSERT_EQ(draftData->QueryInterface(IID_OF(IDraftFeatureData), reinterpret_cast<void**>(draft.Put())), S_OK);
  short lines = -1, faces = -1, flip = 5;
  draft->GetPartingLineCount(&lines);
  draft->GetFaceCount(&faces);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(faces, 0);
  EXPECT_EQ(draft->GetPartingLineFlip(0, &flip), S_OK);
  // The flip written as 1 comes back as -1, the number of VARIANT_TRUE.
  EXPECT_EQ(flip, -1);
  // There is one parting line, so 0 is its only index.
  EXPECT_EQ(draft->GetPartingLineFlip(1, &flip), E_INVALIDARG);
  ComPtr<IUnknown> pull, plane;
  long pullType = -1, planeType = -1;
  EXPECT_EQ(draft->GetPartingLineReference(pull.Put(), &pullType), S_OK);
  EXPECT_EQ(pullType, 2);
  // A draft of this type has no neutral plane; the answer is S_FALSE and not an error.
  EXPECT_EQ(draft->GetNeutralPlane(plane.Put(), &planeType), S_FALSE);
  IUnknown* edges[1] = {};
  ASSERT_EQ(draft->GetPartingLines(1, edges), S_OK);
  ComPtr<IUnknown> edge = ComPtr<IUnknown>::Attach(edges[0]);
  ComPtr<IEdge> asEdge = edge.As<IEdge>();
  ASSERT_TRUE(asEdge);
  double length = 0;
  asEdge->GetLength(&length);
  // The parting line runs along the whole 30 mm of the wall.
  EXPECT_NEAR(length, 0.03, 1e-9);
  // The draft lists the face it turned (the block's right side) as its own.
  long count = -1;
  FeatureNamed(doc, "Parting")->GetFaceCount(&count);
  EXPECT_EQ(count, 1);
}

}  // namespace sketchkinds_test

namespace sketchjoints_test {

using com::ComPtr;

// Makes a line from its two ends; construction marks it as such a line.
platform::SketchSegmentData JointLine(long id, double x0, double y0, double x1, double y1, bool construction = false)
{
    return {id, platform::kSegmentLine, {x0, y0, x1, y1}, construction, ""};
}

// Makes an arc from centre, start and end, in this order.
platform::SketchSegmentData JointArc(long id, double cx, double cy, double sx, double sy, double ex, double ey)
{
    return {id, platform::kSegmentArc, {cx, cy, sx, sy, ex, ey}, false, ""};
}

class SketchJoints : public HostTest {};

// Puts one sketch for each case into a single part, then checks how many segment ends meet at a
// corner, run on smoothly or stay open.
TEST_F(SketchJoints, EndsMeetAtCornersSmoothlyOrNotAtAll)
{
    struct Case {
        const char* name;
        std::vector<platform::SketchSegmentData> segments;
        // Chooses the segments to count. In the cases below 0 takes them all, 1 takes the
        // construction lines, and 2 is asked of sketches made of plain segments.
        long sort;
        long corners, smooth, open;
    };
    // In the slot the half circles start and end level with the lines, so its four joints are
    // smooth. The circle closes on itself and has no joint. In Axis the construction line starts
    // at a corner of the rectangle, but with sort 1 the rectangle does not count, so both its ends
    // are open. In All the line starts at the middle of a side, which is no end to meet, so it has
    // two open ends as well.
    const std::vector<Case> cases = {
        {"Rectangle", {JointLine(1, 0, 0, 4, 0), JointLine(2, 4, 0, 4, 3), JointLine(3, 4, 3, 0, 3), JointLine(4, 0, 3, 0, 0)}, 2, 4, 0, 0},
        // Two lines and two half circles: a slot, tangent all round.
        {"Slot", {JointLine(1, 0, 0, 4, 0), JointArc(2, 4, 1, 4, 0, 4, 2), JointLine(3, 4, 2, 0, 2), JointArc(4, 0, 1, 0, 2, 0, 0)}, 2, 0, 4, 0},
        {"Angle", {JointLine(1, 0, 0, 4, 0), JointLine(2, 4, 0, 4, 3)}, 2, 1, 0, 2},
        {"Circle", {JointArc(1, 0, 0, 1, 0, 1, 0)}, 2, 0, 0, 0},
        {"Axis", {JointLine(1, 0, 0, 4, 0), JointLine(2, 4, 0, 4, 3), JointLine(3, 4, 3, 0, 3), JointLine(4, 0, 3, 0, 0),
                  JointLine(5, 0, 0, 0, 9, true)}, 1, 0, 0, 2},
        {"All", {JointLine(1, 0, 0, 4, 0), JointLine(2, 4, 0, 4, 3), JointLine(3, 4, 3, 0, 3), JointLine(4, 0, 3, 0, 0),
                 JointLine(5, 2, 3, 2, 9, true)}, 0, 4, 0, 2},
    };
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
    for (const Case& c : cases) {
        host::FeatureRecord f;
        f.id = model.NextFeatureId();
        f.typeName = "ProfileFeature";
        f.name = c.name;
        f.sketch = platform::SketchData{};
        f.sketch->segments = c.segments;
        model.features.push_back(f);
    }
    const std::string path = m_dir.File("joints.crvprt");
    ASSERT_TRUE(host::WriteDocumentFile(path, model).ok);
    host::HostDocument* doc = Open(path);
    ASSERT_TRUE(doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IFeature> feature = FeatureNamed(doc, c.name);
        ComPtr<IUnknown> specific;
        feature->GetSpecificFeature2(specific.Put());
        ComPtr<ISketch> sketch = specific.As<ISketch>();
        ASSERT_TRUE(sketch);
        long corners = -1, smooth = -1, open = -1;
        EXPECT_EQ(sketch->GetJointCounts(c.sort, &corners, &smooth, &open), S_OK);
        EXPECT_EQ(corners, c.corners);
        EXPECT_EQ(smooth, c.smooth);
        EXPECT_EQ(open, c.open);
        // Another sort is refused and nothing is written.
        long untouched = 7;
        // The sorts end at 2. One variable serves for all three answers, so a write to any of them
        // would show.
        EXPECT_EQ(sketch->GetJointCounts(3, &untouched, &untouched, &untouched), E_INVALIDARG);
        EXPECT_EQ(untouched, 7);
        // The sketch hands out its feature.
        ComPtr<IUnknown> owner;
        EXPECT_EQ(sketch->GetSketchFeature(owner.Put()), S_OK);
        ComPtr<IFeature> asFeature = owner.As<IFeature>();
        // The same object that was looked up by name, not another one for the same sketch.
        EXPECT_EQ(asFeature.Get(), feature.Get());
    }
}

}  // namespace sketchjoints_test
}  // namespace halvory::test
