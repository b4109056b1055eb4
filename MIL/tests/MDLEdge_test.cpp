/*
 * Holds the MDLEdge and MDLVertex wrappers against OCCT and checks how they report failing
 * requests. The parameterised test turns each OCCT shape into a host body, walks its edges and
 * finds the OCCT edge for each by its middle point, so no shared numbering is needed. The fixture
 * tests work on one box edge, its start vertex and the box's faces. They use the request log to
 * refuse requests or replace answers, then compare the returned status and the reported texts.
 * Reported() hands over the texts gathered since its last call, so each check covers only the
 * steps after the previous one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>

#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLVertex.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/IVertex.h"

namespace mdledge_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// For values that should agree almost exactly, such as parameters and end points. Results of a
// projection or a numerical integration are held to 1e-6 instead.
constexpr double kTol = 1e-7;

// One row of the shape table. The shape is given as a function, so it is built when its test runs
// and not while the program's static data is set up.
struct ShapeCase {
    const char* name;
    TopoDS_Shape (*make)();
    bool sheet;
};

// OcctBox and OcctCone take arguments elsewhere, so these give the table functions without
// parameters. Makers that already fit are listed directly.
TopoDS_Shape Box() { return OcctBox(); }
TopoDS_Shape Cylinder() { return OcctCylinder(); }
TopoDS_Shape Cone() { return OcctCone(3, 0, 4); }
TopoDS_Shape Rectangle() { return OcctRectangleSheet(); }
TopoDS_Shape CrankArm() { return OcctModel("occ/CrankArm.brep"); }

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
const ShapeCase kShapes[] = {
    {"box", Box, false},
    {"cylinder", Cylinder, false},
    {"cone_with_apex", Cone, false},
    {"filleted_block", OcctFilletedBlock, false},
    {"rectangle_sheet", Rectangle, true},
    {"bspline_sheet", OcctBSplineSheet, true},
    {"crank_arm", CrankArm, false},
};

// Runs the wrapper fixture once for each row of kShapes.
class MDLEdgeShapes : public MilWrapperTest, public ::testing::WithParamInterface<ShapeCase> {};

// Every edge (and its vertices) held against the OCCT edge under its middle point.
TEST_P(MDLEdgeShapes, ValuesMatchOcct)
{
    const TopoDS_Shape shape = GetParam().make();
    ASSERT_FALSE(shape.IsNull());
    ComPtr<IBody2> body = BodyOfShape(shape);
    ASSERT_TRUE(body);
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    // Maps each OCCT edge to the faces that use it; the size of that list is later the expected
    // number of adjacent faces and co-edges.
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    const auto edges = EdgesOf(body.Get());
    ASSERT_FALSE(edges.empty());
    for (const auto& hostEdge : edges) {
        const MDLEdge edge(hostEdge.Get());
        double t0 = 0, t1 = 0;
        mil_position start, end;
        ASSERT_TRUE(edge.GetStartEndParamsPos(&t0, &t1, &start, &end).value);
        mil_position mid;
        mil_unit_vector tangent;
        // The middle parameter keeps the point away from the vertices, where several edges meet
        // and the nearest one would be ambiguous. With t0 = 0 and t1 = 10 it is taken at 5.
        ASSERT_TRUE(edge.GetParamInfo(0.5 * (t0 + t1), &mid, &tangent).value);
        // Starts at 1 so that a gap that was never written fails the 1e-6 check below instead of
        // passing as a perfect match.
        double gap = 1;
        const TopoDS_Edge occtEdge = NearestEdge(shape, mid.x, mid.y, mid.z, &gap);
        ASSERT_LT(gap, 1e-6);
        BRepAdaptor_Curve occt(occtEdge);
        EXPECT_NEAR(t0, occt.FirstParameter(), kTol);
        EXPECT_NEAR(t1, occt.LastParameter(), kTol);
        // OCCT is evaluated at the host's parameters, so this tests that both sides place the same
        // point at the same parameter, not just that the ends coincide.
        const gp_Pnt a = occt.Value(t0), b = occt.Value(t1);
        EXPECT_LT(distance(start, mil_position(a.X(), a.Y(), a.Z())), kTol);
        EXPECT_LT(distance(end, mil_position(b.X(), b.Y(), b.Z())), kTol);
        gp_Pnt q;
        gp_Vec d1;
        occt.D1(0.5 * (t0 + t1), q, d1);
        // The dot product with a unit tangent equals the derivative's length only if both point
        // the same way. For d1 = (0, 0, 5) the tangent (0, 0, 1) gives 5, while a reversed one
        // gives -5 and fails.
        EXPECT_NEAR(dot(tangent, mil_vector(d1.X(), d1.Y(), d1.Z())), d1.Magnitude(), 1e-6);

        MILResult<double> length = edge.GetLength();
        EXPECT_EQ(length.status, MIL_STATUS_OK);
        EXPECT_NEAR(length.value, GCPnts_AbscissaPoint::Length(occt, 1e-10), 1e-6);

        EXPECT_TRUE(edge.IsPointOn(mid).value);
        // Host edges run with their curves: the start point is the OCCT edge's first vertex.
        EXPECT_TRUE(edge.QueryFlag().value);
        if (!BRep_Tool::IsClosed(occtEdge)) {
            // With FORWARD orientation the first vertex is the one at the lower parameter,
            // whichever way a face runs along the edge.
            const gp_Pnt first = BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(occtEdge.Oriented(TopAbs_FORWARD))));
            EXPECT_LT(distance(start, mil_position(first.X(), first.Y(), first.Z())), 1e-6);
        }
        // About 0.87 from the middle, the root of 3 * 0.25, and so far outside the tolerances used
        // here. A shape added to the table must not have an edge passing through this point.
        const mil_position off(mid.x + 0.5, mid.y + 0.5, mid.z + 0.5);
        EXPECT_FALSE(edge.IsPointOn(off).value);
        mil_position closest;
        double param = 0;
        // A point already on the edge must project onto itself and give back the parameter it was
        // evaluated at.
        ASSERT_TRUE(edge.GetClosestPointOn(mid, closest, param).value);
        EXPECT_LT(distance(closest, mid), 1e-6);
        EXPECT_NEAR(param, 0.5 * (t0 + t1), 1e-6);

        // Faces either side, as many as OCCT counts (a seam's one face twice is not a host edge).
        const int occtFaces = facesOfEdge.FindFromKey(occtEdge).Extent();
        MDLFace f1, f2;
        ASSERT_TRUE(edge.GetAdjFaces(f1, f2).value);
        EXPECT_FALSE(f1.IsNull());
        // An edge with one face, such as the border of a sheet, fills f1 and leaves f2 null.
        EXPECT_EQ(f2.IsNull(), occtFaces == 1);
        MILEntityList coedges;
        // One co-edge for each adjacent face, so an inner edge of a solid gives 2 and a sheet's
        // border gives 1.
        EXPECT_EQ(edge.GetAllCoEdges(coedges).value, occtFaces);
        MDLCoEdge first = edge.GetFirstCoEdge().value;
        // Compares host pointers: the first co-edge must be the very object that heads the full
        // list.
        EXPECT_EQ(first.GetHostPtr(), coedges.GetAt(0));
        coedges.RemoveAll();
        // Only success is checked here, since the sense itself differs from edge to edge. The box
        // test below checks its value.
        EXPECT_TRUE(edge.EdgeInFaceSense(f1).ok());

        // Vertices: the OCCT edge's ends; a closed edge has none and its request fails.
        const bool closed = BRep_Tool::IsClosed(occtEdge) || occt.IsClosed();
        MILResult<MDLVertex> sv = edge.GetStartVertex();
        MILResult<MDLVertex> ev = edge.GetEndVertex();
        if (closed) {
            EXPECT_TRUE(sv.value.IsNull());
            EXPECT_TRUE(ev.value.IsNull());
            // Drops the texts of the two vertex requests that were expected to fail; otherwise the
            // empty check after the loop would trip over them.
            Reported();
        } else {
            ASSERT_FALSE(sv.value.IsNull());
            ASSERT_FALSE(ev.value.IsNull());
            EXPECT_LT(distance(sv.value.GetPoint().value, start), kTol);
            EXPECT_LT(distance(ev.value.GetPoint().value, end), kTol);
            MILEntityList around;
            const int n = sv.value.GetEdges(around).value;
            // The vertex must list at least the edge it was reached from.
            EXPECT_GE(n, 1);
            EXPECT_TRUE(around.Find(edge.GetHostPtr()));
            // Asking again adds nothing: edges are added uniquely.
            EXPECT_EQ(sv.value.GetEdges(around).value, n);
            around.RemoveAll();
        }
    }
    // Covers the whole walk, so an unexpected report from any edge fails the shape.
    EXPECT_EQ(Reported(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Bodies, MDLEdgeShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Sets up a box with one edge, that edge's start vertex and the list of faces. A failed ASSERT in
// SetUp keeps the test body from running on null handles.
class MDLEdgeTest : public MilWrapperTest {
protected:
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        body = BodyOfShape(OcctBox());
        ASSERT_TRUE(body);
        edge = EdgesOf(body.Get()).front().Get();
        vertex = edge.GetStartVertex().value;
        ASSERT_FALSE(vertex.IsNull());
        faces = FacesOf(body.Get());
        // Drops whatever the setup reported, so that a test sees only its own texts.
        Reported();
    }
    ComPtr<IBody2> body;
    MDLEdge edge;
    MDLVertex vertex;
    std::vector<ComPtr<IFace2>> faces;
};

TEST_F(MDLEdgeTest, BoxCornerAndEdgeTopology)
{
    MILEntityList around;
    around.Add(body.Get());  // entries already there stay and count
    // Three edges meet at a box corner, and the body already in the list makes 4.
    EXPECT_EQ(vertex.GetEdges(around).value, 4);
    around.RemoveAll();
    MILEntityList coedges;
    coedges.Add(body.Get());
    // Two co-edges, one for each side of the edge, plus the body already in the list.
    EXPECT_EQ(edge.GetAllCoEdges(coedges).value, 3);
    coedges.RemoveAll();
    EXPECT_TRUE(vertex.GetEntity().value != nullptr);
    EXPECT_TRUE(edge.GetEntity().value != nullptr);

    // The sense is true only for the host's answer 1; a face away from the edge fails.
    MDLFace f1, f2;
    ASSERT_TRUE(edge.GetAdjFaces(f1, f2).value);
    const bool s1 = edge.EdgeInFaceSense(f1).value, s2 = edge.EdgeInFaceSense(f2).value;
    // In a solid the two faces beside an edge run along it in opposite directions, so exactly one
    // sense is true.
    EXPECT_NE(s1, s2);
    // The answer -1 is not zero but is not 1 either, so it must read as false, and without a
    // report.
    requestlog::InjectAnswer("IEdge::IEdgeInFaceSense", -1, 1);
    EXPECT_FALSE(edge.EdgeInFaceSense(f1).value);
    // Takes the first of the four box faces that do not touch the edge and stops, so that exactly
    // one text is expected below.
    for (const auto& face : faces) {
        if (face.Get() == f1.GetHostPtr() || face.Get() == f2.GetHostPtr()) continue;
        EXPECT_EQ(edge.EdgeInFaceSense(MDLFace(face.Get())).status, MIL_STATUS_API_FAILURE);
        break;
    }
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IEdge::IEdgeInFaceSense in MDLEdge::EdgeInFaceSense() ]"});

    // The box is never asked of the host.
    requestlog::Clear();
    MILResult<mil_box> box = edge.GetBox();
    EXPECT_EQ(box.status, MIL_STATUS_OK);
    EXPECT_TRUE(box.value.is_empty());
    EXPECT_TRUE(requestlog::Names().empty());
}

TEST_F(MDLEdgeTest, CurveParamsOutputsAreOptional)
{
    // With all four outputs null the call still has to succeed, and the log shows that the host
    // was asked nonetheless.
    EXPECT_TRUE(edge.GetStartEndParamsPos(nullptr, nullptr, nullptr, nullptr).value);
    EXPECT_TRUE(Logged("IEdge::IGetCurveParams"));
    double values[MDL_EDGE_CURVE_PARAMS] = {};
    EXPECT_TRUE(edge.GetCurveParams(values).value);
    // A line's parameter is its arc length.
    EXPECT_NEAR(values[7] - values[6], distance(mil_position(values[0], values[1], values[2]),
                                                mil_position(values[3], values[4], values[5])), 1e-9);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MDLEdgeTest, AdjacentFacesLeftAloneWhenTheHostFails)
{
    // Both outputs start with real faces, so a wrapper that cleared them before asking the host
    // would be caught.
    MDLFace f1(faces[0].Get()), f2(faces[1].Get());
    requestlog::InjectFailure("IEdge::IGetTwoAdjacentFaces2", E_FAIL, 1);
    MILResult<bool> r = edge.GetAdjFaces(f1, f2);
    EXPECT_EQ(r.status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(f1.GetHostPtr(), faces[0].Get());
    EXPECT_EQ(f2.GetHostPtr(), faces[1].Get());
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IEdge::IGetTwoAdjacentFaces2 in MDLEdge::GetAdjFaces() ]"});
}

TEST_F(MDLEdgeTest, FailingRequestsReportTheirTexts)
{
    // Ties a refused request to the one text it must produce. The lambdas capture nothing, so they
    // convert to plain function pointers, and each uses the argument it needs.
    struct Case {
        const char* request;
        const char* text;
        int (*call)(const MDLEdge&, const MDLVertex&);
    };
    // Texts are compared whole, and each names the wrapper that made the request, not always the
    // one called. GetStartEndParamsPos reports under GetCurveParams, and GetLength reports its
    // parameter request under its own name but its curve request under GetCurve.
    static const Case cases[] = {
        {"IVertex::QueryInterface", "CV API Failure: [ IVertex::QueryInterface in MDLVertex::GetEntity() ]",
         [](const MDLEdge&, const MDLVertex& v) { return v.GetEntity().status; }},
        {"IEdge::QueryInterface", "CV API Failure: [ IEdge::QueryInterface in MDLEdge::GetEntity() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetEntity().status; }},
        {"IVertex::IGetPoint", "CV API Failure: [ IVertex::IGetPoint in MDLVertex::GetPoint() ]",
         [](const MDLEdge&, const MDLVertex& v) { return v.GetPoint().status; }},
        {"IEdge::IGetCurveParams", "CV API Failure: [ IEdge::IGetCurveParams in MDLEdge::GetCurveParams() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetStartEndParamsPos(nullptr, nullptr, nullptr, nullptr).status; }},
        {"IEdge::IEvaluate", "CV API Failure: [ IEdge::IEvaluate in MDLEdge::GetParamInfo() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetParamInfo(0, nullptr, nullptr).status; }},
        {"IEdge::IGetCurveParams", "CV API Failure: [ IEdge::IGetCurveParams in MDLEdge::GetLength() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetLength().status; }},
        {"IEdge::IGetClosestPointOn", "CV API Failure: [ IEdge::IGetClosesePointOn in MDLEdge::GetClosestPointOn() ]",
         [](const MDLEdge& e, const MDLVertex&) { mil_position p; double t; return e.GetClosestPointOn(p, p, t).status; }},
        {"IEdge::IGetCurve", "CV API Failure: [ IEdge::IGetCurve in MDLEdge::GetCurve() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetLength().status; }},
        {"IEdge::EnumCoEdges", "CV API Failure: [ IEdge::EnumCoEdges in MDLEdge::GetFirstCoEdge() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetFirstCoEdge().status; }},
        {"IEnumCoEdges::Next", "CV API Failure: [ IEnumCoEdges::Next in MDLEdge::GetFirstCoEdge() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetFirstCoEdge().status; }},
        {"IEdge::EnumCoEdges", "CV API Failure: [ IEdge::EnumCoEdges in MDLEdge::GetAllCoEdges() ]",
         [](const MDLEdge& e, const MDLVertex&) { MILEntityList l; return e.GetAllCoEdges(l).status; }},
        {"IEdge::IGetStartVertex", "CV API Failure: [ IEdge::IGetStartVertex in MDLEdge::GetStartVertex() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetStartVertex().status; }},
        {"IEdge::IGetEndVertex", "CV API Failure: [ IEdge::IGetEndVertex in MDLEdge::GetEndVertex() ]",
         [](const MDLEdge& e, const MDLVertex&) { return e.GetEndVertex().status; }},
    };
    for (const Case& c : cases) {
        requestlog::InjectFailure(c.request, E_FAIL, 1);
        EXPECT_EQ(c.call(edge, vertex), MIL_STATUS_API_FAILURE) << c.text;
        EXPECT_EQ(Reported(), Texts{c.text});
        // Keeps an injection that was not used up from reaching the next case.
        requestlog::ClearInjections();
    }
    // Silent ones: a failing query is an answer, not a fault.
    requestlog::InjectFailure("IEdge::IGetParameterAtPoint", E_FAIL, 1);
    MILResult<bool> on = edge.IsPointOn(mil_position());
    EXPECT_EQ(on.status, MIL_STATUS_OK);
    EXPECT_FALSE(on.value);
    // The parameter flag is true only for the answer 0; a refused request reads false, unreported.
    struct FlagCase {
        bool fail;
        double answer;
        bool flag;
    };
    const FlagCase flags[] = {{false, 0, true}, {false, 1, false}, {false, -1, false}, {true, 0, false}};
    for (const FlagCase& f : flags) {
        if (f.fail)
            requestlog::InjectFailure("IEdge::IsParamReversed", E_FAIL, 1);
        else
            requestlog::InjectAnswer("IEdge::IsParamReversed", f.answer, 1);
        MILResult<bool> flag = edge.QueryFlag();
        EXPECT_EQ(flag.status, MIL_STATUS_OK);
        EXPECT_EQ(flag.value, f.flag) << f.answer << " " << f.fail;
    }
    requestlog::InjectFailure("IVertex::EnumEdges", E_FAIL, 1);
    MILEntityList list;
    MILResult<int> around = vertex.GetEdges(list);
    EXPECT_EQ(around.status, MIL_STATUS_OK);
    // A refused enumeration gives 0 with status OK, so a caller cannot tell it from a vertex
    // without edges.
    EXPECT_EQ(around.value, 0);
    requestlog::InjectFailure("IEnumEdges::Next", E_FAIL, -1);
    EXPECT_EQ(vertex.GetEdges(list).value, 0);
    requestlog::ClearInjections();
    // A co-edge walk stops at the first refused fetch and keeps what came before.
    requestlog::InjectFailure("IEnumCoEdges::Next", E_FAIL, 1);
    // The result counts the entries already in the list, so 0 also relies on the refused walks
    // above having added nothing.
    EXPECT_EQ(edge.GetAllCoEdges(list).value, 0);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MDLEdgeTest, NullHandlesReportUnderTheirOwnCalls)
{
    // A default-built edge wraps no host object.
    const MDLEdge null;
    // The outputs stay uninitialised because only the statuses are read afterwards.
    double values[MDL_EDGE_CURVE_PARAMS];
    MDLFace f1, f2;
    MILEntityList list;
    mil_position p;
    double t;
    const int statuses[] = {
        null.GetEntity().status,           null.GetCurveParams(values).status,
        null.GetStartEndParamsPos(&t, &t, &p, &p).status, null.GetParamInfo(0, &p, nullptr).status,
        null.GetLength().status,           null.GetBox().status,
        null.GetClosestPointOn(p, p, t).status, null.IsPointOn(p).status,
        null.EdgeInFaceSense(f1).status,   null.GetCurve().status,
        null.GetFirstCoEdge().status,      null.GetAllCoEdges(list).status,
        null.GetAdjFaces(f1, f2).status,   null.GetStartVertex().status,
        null.GetEndVertex().status,        null.QueryFlag().status,
        MDLVertex().GetEntity().status,
        MDLVertex().GetPoint().status,     MDLVertex().GetEdges(list).status,
    };
    for (int s : statuses) EXPECT_EQ(s, MIL_STATUS_NULL_ENTITY);
    // Builds one copy of the text for each call: 19 calls, 19 texts. A wrapper that reported once
    // itself and again through another wrapper would make the list too long.
    EXPECT_EQ(Reported(), Texts(std::size(statuses), "Accessing Null Entity"));
}

}  // namespace
}  // namespace mdledge_test_file
