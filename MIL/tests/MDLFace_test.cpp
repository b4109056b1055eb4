/*
 * Holds the MDLFace wrapper against OCCT and checks how it reports failing requests. The
 * parameterised test walks a body's faces through GetNext, finds the OCCT face at a point of each,
 * and compares area, bounds, sense, edges, loops and triangles. The fixture tests use one face of
 * a box and the request log, which refuses requests or replaces the host's answers. Reported()
 * returns the texts gathered since its last call, so the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace mdlface_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// The shape is given as a function, so it is built inside the test that uses it.
struct ShapeCase {
    const char* name;
    TopoDS_Shape (*make)();
};

// Functions without parameters for the table; OcctBox, for one, also accepts sizes.
TopoDS_Shape Box() { return OcctBox(); }
TopoDS_Shape Cylinder() { return OcctCylinder(); }
TopoDS_Shape Sphere() { return OcctSphere(); }
TopoDS_Shape Torus() { return OcctTorus(); }
TopoDS_Shape Rectangle() { return OcctRectangleSheet(); }

// The names end up in the test names, so they must be unique and limited to letters, digits and
// underscores.
const ShapeCase kShapes[] = {
    {"box", Box},       {"cylinder", Cylinder},           {"sphere", Sphere},
    {"torus", Torus},   {"filleted_block", OcctFilletedBlock}, {"rectangle_sheet", Rectangle},
    {"bspline_sheet", OcctBSplineSheet},
};

// Runs the wrapper fixture once for each row of kShapes.
class MDLFaceShapes : public MilWrapperTest, public ::testing::WithParamInterface<ShapeCase> {};

// Each face against the OCCT face it came from, matched by area and a point on it.
TEST_P(MDLFaceShapes, ValuesMatchOcct)
{
    const TopoDS_Shape shape = GetParam().make();
    ComPtr<IBody2> body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    TopTools_IndexedMapOfShape occtFaces;
    TopExp::MapShapes(shape, TopAbs_FACE, occtFaces);
    MDLFace face = MDLFace(FacesOf(body.Get()).front().Get());
    int seen = 0;
    // GetNext gives a null face after the last one, which ends the loop. The count in seen is
    // compared with OCCT's at the end, so a chain that stops early fails.
    for (; !face.IsNull(); face = face.GetNext().value, ++seen) {
        EXPECT_EQ(face.GetBody().value.GetHostPtr(), body.Get());
        double uv[4] = {};
        ASSERT_TRUE(face.GetUVBounds(uv).value);
        const MDLSurface surface = face.GetSurface().value;
        mil_position inside;
        mil_unit_vector normal;
        // Bounds are ordered low U, high U, low V, high V, so {0, 10, 0, 20} is evaluated at (5,
        // 10).
        ASSERT_TRUE(surface.EvalAtUVParam(0.5 * (uv[0] + uv[1]), 0.5 * (uv[2] + uv[3]), inside, normal).value);
        // The middle of the bounds lies on the surface but may miss the trimmed face, for example
        // in a hole. Projecting it gives a point that belongs to the face and can be used for
        // matching.
        const mil_position onFace = face.GetClosestPointOn(inside).value;
        // Starts at 1 so that a gap left unwritten fails the check below.
        double gap = 1;
        const TopoDS_Face occt = NearestFace(shape, onFace.x, onFace.y, onFace.z, &gap);
        ASSERT_LT(gap, 1e-6);
        GProp_GProps props;
        BRepGProp::SurfaceProperties(occt, props);
        // For surface properties the mass is the area. The tolerance is relative: an area of 600
        // may differ by 0.0006.
        EXPECT_NEAR(face.GetArea().value, props.Mass(), 1e-6 * props.Mass());
        double u0, u1, v0, v1;
        BRepTools::UVBounds(occt, u0, u1, v0, v1);
        EXPECT_NEAR(uv[0], u0, 1e-7);
        EXPECT_NEAR(uv[3], v1, 1e-7);
        // A true sense must go with a FORWARD OCCT face and a false one with a REVERSED face.
        EXPECT_EQ(face.GetSense().value, occt.Orientation() == TopAbs_FORWARD);
        const mil_box box = face.GetBox().value;
        EXPECT_FALSE(box.is_empty());
        EXPECT_TRUE(face.IsOnFace(onFace, false).value);

        // The map holds an edge once even if the face uses it twice, so a seam counts as one
        // entry.
        TopTools_IndexedMapOfShape occtEdges;
        TopExp::MapShapes(occt, TopAbs_EDGE, occtEdges);
        int seams = 0;
        // OCCT maps are indexed from 1. Seams and degenerated edges are counted because the host
        // has no edge for them. A full cylinder's side has two circles and a seam, 3 - 1 = 2 host
        // edges; a full sphere has a seam and two degenerated poles, 3 - 3 = 0.
        for (int i = 1; i <= occtEdges.Extent(); ++i)
            if (BRep_Tool::IsClosed(TopoDS::Edge(occtEdges(i)), occt) || BRep_Tool::Degenerated(TopoDS::Edge(occtEdges(i))))
                ++seams;
        MILEntityList edges;
        EXPECT_EQ(face.GetEdges(edges).value, occtEdges.Extent() - seams);
        EXPECT_EQ(face.GetNumEdges().value, edges.GetCount());
        // A face may have no host edges, as on a full sphere, and then there is no first entry to
        // take.
        if (edges.GetCount() > 0) {
            // A point of an edge is on the face, unless edges are excluded.
            MDLEdge edge(static_cast<IEdge*>(edges.GetAt(0)));
            double t0 = 0, t1 = 0;
            edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
            mil_position onEdge;
            edge.GetParamInfo(0.5 * (t0 + t1), &onEdge, nullptr);
            EXPECT_TRUE(face.IsOnFace(onEdge, false).value);
            EXPECT_FALSE(face.IsOnFace(onEdge, true).value);
        }
        edges.RemoveAll();
        MILEntityList loops;
        const int nLoops = face.GetAllLoops(loops).value;
        EXPECT_EQ(nLoops, loops.GetCount());
        // A null first loop and a loop count of 0 must go together.
        EXPECT_EQ(face.GetFirstLoop().value.IsNull(), nLoops == 0);
        loops.RemoveAll();
        EXPECT_EQ(Reported(), Texts{});  // no next face or no loop is an answer, not a failure

        mil_position* corners = nullptr;
        MILResult<int> triangles = face.GetTessTriangles(corners);
        EXPECT_GT(triangles.value, 0);
        // Stops the test before a null array is read below.
        ASSERT_NE(corners, nullptr);
        // Three corners for each triangle, so 12 triangles mean 36 points. Only the status is
        // checked here, not whether the corner lies on the face.
        for (int i = 0; i < 3 * triangles.value; ++i) EXPECT_TRUE(face.IsOnFace(corners[i], false).status == MIL_STATUS_OK);
        // GetTessTriangles hands the array over to its caller, who must free it with delete[].
        delete[] corners;
    }
    EXPECT_EQ(seen, occtFaces.Extent());
}

INSTANTIATE_TEST_SUITE_P(Bodies, MDLFaceShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Gives each test one face of a 10 x 20 x 30 box and keeps the body alive beside it.
class MDLFaceTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        body = BodyOfShape(OcctBox(10, 20, 30));
        ASSERT_TRUE(body);
        face = FacesOf(body.Get()).front().Get();
    }
    ComPtr<IBody2> body;
    MDLFace face;
};

TEST_F(MDLFaceTest, ExtremeSheetSenseAndCallback)
{
    mil_position extreme;
    // Asks for the point of the face that lies furthest along the given direction; it must itself
    // be on the face.
    ASSERT_TRUE(face.GetFaceExtreme(mil_vector(1, 1, 1), extreme).value);
    EXPECT_TRUE(face.IsOnFace(extreme, false).value);
    MDLBody sheet = face.CreateSheetBody().value;
    ASSERT_FALSE(sheet.IsNull());
    // The sheet is a body of its own, so its first face is fetched anew and compared with the
    // source face by area.
    EXPECT_NEAR(MDLFace(FacesOf(sheet.GetHostPtr()).front().Get()).GetArea().value, face.GetArea().value, 1e-9);

    // Only the host's answer 0 means a true sense. Both 1 and -1 must read as false, so testing
    // for one particular non-zero value would not be enough.
    for (double answer : {0.0, 1.0, -1.0}) {
        requestlog::InjectAnswer("IFace2::FaceInSurfaceSense", answer, 1);
        EXPECT_EQ(face.GetSense().value, answer == 0.0);
    }
    EXPECT_TRUE(face.PassToCallback().value);  // the fixture's callback answers 1
    // With no callback installed, passing the face must still give true.
    MILSetErrorCallback(nullptr, nullptr);
    EXPECT_TRUE(face.PassToCallback().value);
}

TEST_F(MDLFaceTest, FailingRequestsReportTheirTexts)
{
    // Ties a refused request to the text it must produce; call returns the status of the wrapper
    // under test.
    struct Case {
        const char* request;
        const char* text;
        int (*call)(const MDLFace&);
    };
    // Requests are injected under IFace2 while the texts say IFace, and both are matched
    // literally. Wrappers that make several requests have a row for each step: GetAllLoops asks
    // for the count, the enumerator and then the items. GetEdges gets its count through
    // GetNumEdges, so that failure carries the other wrapper's name.
    static const Case cases[] = {
        {"IFace2::QueryInterface", "CV API Failure: [ IFace::QueryInterface in MDLFace::GetEntity() ]",
         [](const MDLFace& f) { return f.GetEntity().status; }},
        {"IFace2::FaceInSurfaceSense", "CV API Failure: [ IFace::FaceInSurfaceSense in MDLFace::GetSense() ]",
         [](const MDLFace& f) { return f.GetSense().status; }},
        {"IFace2::IGetBox", "CV API Failure: [ IFace::IGetBox in MDLFace::GetBox() ]",
         [](const MDLFace& f) { return f.GetBox().status; }},
        {"IFace2::IGetUVBounds", "CV API Failure: [ IFace::IGetUVBoundsin MDLFace::GetUVBounds() ]",
         [](const MDLFace& f) { double uv[4]; return f.GetUVBounds(uv).status; }},
        {"IFace2::IGetClosestPointOn", "CV API Failure: [ IFace::IGetClosestPointOn in MDLFace::GetClosestPointOn() ]",
         [](const MDLFace& f) { return f.GetClosestPointOn(mil_position()).status; }},
        {"IFace2::IGetClosestPointOn", "CV API Failure: [ IFace::IGetClosestPointOn in MDLFace::IsOnFace() ]",
         [](const MDLFace& f) { return f.IsOnFace(mil_position(), false).status; }},
        {"IFace2::GetArea", "CV API Failure: [ IFace::GetArea in MDLFace::GetArea() ]",
         [](const MDLFace& f) { return f.GetArea().status; }},
        {"IFace2::IGetSurface", "CV API Failure: [ IFace::IGetSurface in MDLFace::GetSurface() ]",
         [](const MDLFace& f) { return f.GetSurface().status; }},
        {"IFace2::IGetNextFace", "CV API Failure: [ IFace::IGetNextFace in MDLFace::GetNext() ]",
         [](const MDLFace& f) { return f.GetNext().status; }},
        {"IFace2::IGetBody", "CV API Failure: [ IFace::IGetBody in MDLFace::GetBody() ]",
         [](const MDLFace& f) { return f.GetBody().status; }},
        {"IFace2::IGetFirstLoop", "CV API Failure: [ IFace::IGetFirstLoop in MDLFace::GetFirstLoop() ]",
         [](const MDLFace& f) { return f.GetFirstLoop().status; }},
        {"IFace2::GetLoopCount", "CV API Failure: [ IFace::GetLoopCount in MDLFace::GetAllLoops() ]",
         [](const MDLFace& f) { MILEntityList l; return f.GetAllLoops(l).status; }},
        {"IFace2::EnumLoops", "CV API Failure: [ IFace::EnumLoops in MDLFace::GetAllLoops() ]",
         [](const MDLFace& f) { MILEntityList l; return f.GetAllLoops(l).status; }},
        {"IEnumLoops2::Next", "CV API Failure: [ IFace::Next in MDLFace::GetAllLoops() ]",
         [](const MDLFace& f) { MILEntityList l; return f.GetAllLoops(l).status; }},
        {"IFace2::GetEdgeCount", "CV API Failure: [ IFace::GetEdgeCount in MDLFace::GetNumEdges() ]",
         [](const MDLFace& f) { MILEntityList l; return f.GetEdges(l).status; }},
        {"IFace2::GetEdges", "CV API Failure: [ IFace::GetEdges in MDLFace::GetEdges() ]",
         [](const MDLFace& f) { MILEntityList l; return f.GetEdges(l).status; }},
        {"IFace2::RemoveRedundantTopology", "CV API Failure: [ IFace::RemoveRedundantTopology in MDLFace::RemoveRedundantTopology() ]",
         [](const MDLFace& f) { return f.RemoveRedundantTopology().status; }},
        {"IFace2::ICreateSheetBody", "CV API Failure: [ IFace::ICreateSheetBody in MDLFace::CreateSheetBody() ]",
         [](const MDLFace& f) { return f.CreateSheetBody().status; }},
        {"IFace2::GetTessTriangleCount", "CV API Failure: [ IFace::GetTessTriangleCount in MDLFace::GetTessTriangles() ]",
         [](const MDLFace& f) { mil_position* c; return f.GetTessTriangles(c).status; }},
        {"IFace2::IGetTessTriangles", "CV API Failure: [ IFace::IGetTessTriangles in MDLFace::GetTessTriangles() ]",
         [](const MDLFace& f) { mil_position* c; return f.GetTessTriangles(c).status; }},
    };
    for (const Case& c : cases) {
        requestlog::InjectFailure(c.request, E_FAIL, 1);
        EXPECT_EQ(c.call(face), MIL_STATUS_API_FAILURE) << c.text;
        // Exactly one text is allowed, so a failure reported at two levels would not pass.
        EXPECT_EQ(Reported(), Texts{c.text});
        // Keeps an unused injection out of the next case.
        requestlog::ClearInjections();
    }
    // The extreme point's failures are reported but give status 0.
    requestlog::InjectFailure("IBody2::GetExtremePoint", E_FAIL, 1);
    mil_position p;
    MILResult<bool> extreme = face.GetFaceExtreme(mil_vector(0, 0, 1), p);
    EXPECT_EQ(extreme.status, MIL_STATUS_OK);
    // Since the status stays OK, the false value is the only sign a caller gets that p holds no
    // result.
    EXPECT_FALSE(extreme.value);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IBody::GetFacePoint in MDLFace::GetFaceExtreme() ]"});
    // A null face follows the same rule: it is reported, yet the status is OK.
    EXPECT_EQ(MDLFace().GetFaceExtreme(mil_vector(0, 0, 1), p).status, MIL_STATUS_OK);
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});
    // No triangles: a null array and 0.
    requestlog::InjectAnswer("IFace2::GetTessTriangleCount", 0, 1);
    // Starts as a non-null address, which is never read through, so the check below proves that
    // the wrapper itself sets the pointer to null.
    mil_position* corners = reinterpret_cast<mil_position*>(&p);
    EXPECT_EQ(face.GetTessTriangles(corners).value, 0);
    EXPECT_EQ(corners, nullptr);
}

}  // namespace
}  // namespace mdlface_test_file
