/*
 * Checks MDLBody's queries and changes against shapes built or loaded with OCCT. Expected measures
 * come from OCCT itself or from the known sizes of simple boxes and cylinders. Each wrapper call
 * returns a status with a value and reports a text when it fails; Reported() hands over the texts
 * gathered since it was last called, so its checks also show that nothing else was reported in
 * between. Failures are injected into single host requests, and the request log tells which
 * requests a call made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/MILOption.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

class MDLBodyQueries : public MilWrapperTest {};

TEST_F(MDLBodyQueries, MeasuresMatchOcct)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
    };
    const Case cases[] = {{"cylinder", OcctCylinder(2, 5)}, {"filleted_block", OcctFilletedBlock()},
                          {"crank_arm", OcctModel("occ/CrankArm.brep")}};
    for (const Case& c : cases) {
        ComPtr<IBody2> host = BodyOfShape(c.shape);
        ASSERT_TRUE(host) << c.name;
        const MDLBody body(host.Get());
        GProp_GProps props;
        BRepGProp::VolumeProperties(c.shape, props);
        mil_position centre;
        double volume = 0;
        ASSERT_TRUE(body.GetMassProperties(&centre, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr).value);
        // The tolerance is relative to the volume. For the cylinder of radius 2 and height 5 the
        // volume is about 62.83, so the two may differ by about 6.3e-5.
        EXPECT_NEAR(volume, props.Mass(), 1e-6 * props.Mass()) << c.name;
        EXPECT_NEAR(centre.x, props.CentreOfMass().X(), 1e-6) << c.name;
        EXPECT_NEAR(centre.z, props.CentreOfMass().Z(), 1e-6) << c.name;
        EXPECT_TRUE(body.IsValid().value);
        EXPECT_FALSE(body.CheckIfSheet().value);
        EXPECT_EQ(Reported(), Texts{});
        // Closed edges have no vertices: the host answers null, which is not a failure.
        // OCCT's vertices that end an edge which is not closed.
        // Seams are not host edges.
        TopTools_IndexedMapOfShape ends;
        // Keeps the faces beside each edge, because whether an edge is a seam can only be asked
        // together with a face.
        TopTools_IndexedDataMapOfShapeListOfShape facesOf;
        TopExp::MapShapesAndAncestors(c.shape, TopAbs_EDGE, TopAbs_FACE, facesOf);
        for (int i = 1; i <= facesOf.Extent(); ++i) {
            const TopoDS_Edge edge = TopoDS::Edge(facesOf.FindKey(i));
            const TopoDS_Vertex first = TopExp::FirstVertex(edge), last = TopExp::LastVertex(edge);
            bool seam = false;
            // An edge is closed on a face when it bounds that face from both sides, as the line
            // along a cylinder's side does.
            for (const TopoDS_Shape& f : facesOf(i)) seam = seam || BRep_Tool::IsClosed(edge, TopoDS::Face(f));
            // For the plain cylinder the seam is skipped and both circles start and end at the
            // same vertex, so no vertex is expected at all.
            if (seam || BRep_Tool::Degenerated(edge) || first.IsSame(last)) continue;
            // The map keeps a vertex once however many edges share it, so its extent is the number
            // of distinct vertices.
            ends.Add(first);
            ends.Add(last);
        }
        MILEntityList vertices;
        EXPECT_EQ(body.GetAllVertices(vertices).value, ends.Extent()) << c.name;
        vertices.RemoveAll();
        EXPECT_EQ(Reported(), Texts{}) << c.name;
    }
}

TEST_F(MDLBodyQueries, BoxVerticesSheetAndValidity)
{
    ComPtr<IBody2> host = BodyOfShape(OcctBox(10, 20, 30));
    const MDLBody body(host.Get());
    const mil_box box = body.GetBox().value;
    EXPECT_NEAR(box.x.low, 0, 1e-6);
    EXPECT_NEAR(box.z.high, 30, 1e-6);
    MILEntityList list;
    // The list starts with the body itself, so 8 box vertices make 9 items. The second call finds
    // them all present and adds nothing.
    list.Add(host.Get());
    EXPECT_EQ(body.GetAllVertices(list).value, 9);
    EXPECT_EQ(body.GetAllVertices(list).value, 9);
    list.RemoveAll();
    // For this solid the first edge comes back as a null wrapper, while the first face exists.
    EXPECT_TRUE(body.GetFirstEdge().value.IsNull());
    EXPECT_FALSE(body.GetFirstFace().value.IsNull());
    EXPECT_TRUE(body.Discard().value);
    requestlog::Clear();
    // Every output may be null; the request still goes to the host, as the log shows.
    EXPECT_TRUE(body.GetMassProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr).value);
    EXPECT_TRUE(Logged("IBody2::IGetMassProperties"));
    mil_position top;
    ASSERT_TRUE(body.GetExtremePoint(mil_vector(0, 0, 1), top).value);
    // The whole top face is extreme in this direction, so only z is determined and x and y are
    // left unchecked.
    EXPECT_NEAR(top.z, 30, 1e-6);

    // Switch 0 on: validity by surfaces, the host's check is never asked.
    requestlog::Clear();
    EXPECT_TRUE(body.IsValid().value);
    EXPECT_FALSE(Logged("IBody2::Check"));
    // Switches option 0 off, after which IsValid relies on the host's own check.
    ASSERT_TRUE(MILSetOption(0, 0));
    EXPECT_TRUE(body.IsValid().value);
    EXPECT_TRUE(Logged("IBody2::Check"));
    requestlog::InjectFailure("IBody2::Check", E_FAIL, 1);
    MILResult<bool> failed = body.IsValid();
    // IsValid turns a failed check into the answer false and keeps its status OK. The failure
    // shows only in the reported text, which names MILCheck because IsValid goes through it.
    EXPECT_EQ(failed.status, MIL_STATUS_OK);
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IBody::Check in MDLBody::MILCheck() ]"});

    ComPtr<IBody2> sheet = BodyOfShape(OcctRectangleSheet());
    EXPECT_TRUE(MDLBody(sheet.Get()).CheckIfSheet().value);
    MDLBody copy = body.Copy().value;
    ASSERT_FALSE(copy.IsNull());
    // The copy is a separate host body, and wrappers compare by the body they hold.
    EXPECT_NE(copy, body);
}

TEST_F(MDLBodyQueries, TransformsMoveTheBody)
{
    ComPtr<IBody2> host = BodyOfShape(OcctCylinder(1, 10));  // axis along z from the origin
    const MDLBody body(host.Get());
    mil_position before, after;
    body.GetMassProperties(&before, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A null transform succeeds and leaves the body where it is.
    EXPECT_TRUE(body.Trandform(nullptr).value);
    body.GetMassProperties(&after, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_LT(distance(before, after), 1e-9);
    const mil_transform shift = mil_transform::translation(mil_vector(1, 2, 3));
    EXPECT_TRUE(body.Trandform(&shift).value);
    body.GetMassProperties(&after, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_LT(distance(after, mil_position(before.x + 1, before.y + 2, before.z + 3)), 1e-9);

    // The axis point goes to the origin and the axis along x; back returns the body.
    mil_transform forward, back;
    // After the shift the cylinder's axis starts at (1, 2, 3) and runs along z. The call moves the
    // body itself and also hands out both transforms, so the caller can undo the move with back.
    ASSERT_TRUE(body.AlignToXAxis(mil_position(1, 2, 3), mil_vector(0, 0, 1), forward, back).value);
    const mil_box aligned = body.GetBox().value;
    EXPECT_NEAR(aligned.x.high - aligned.x.low, 10, 1e-6);
    // Across the axis the box measures the diameter, 2 for radius 1.
    EXPECT_NEAR(aligned.y.high - aligned.y.low, 2, 1e-6);
    // The sum equals the length of 10 only if the origin lies within the body's range along x. A
    // range of 0 to 10 gives 10, while 5 to 15 would give 20.
    EXPECT_NEAR(std::fabs(aligned.x.low) + std::fabs(aligned.x.high), 10, 1e-6);
    EXPECT_TRUE(body.Trandform(&back).value);
    body.GetMassProperties(&after, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_LT(distance(after, mil_position(before.x + 1, before.y + 2, before.z + 3)), 1e-6);
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MDLBodyQueries, IntersectionEdgesOfOverlappingBlocks)
{
    ComPtr<IBody2> a = BodyOfShape(OcctBox(10, 10, 10));
    ComPtr<IBody2> b = BodyOfShape(OcctBox(10, 10, 10));
    const mil_transform shift = mil_transform::translation(mil_vector(5, 5, 5));
    // The second cube now spans 5 to 15 on each axis and overlaps the first between 5 and 10, so
    // their surfaces cross.
    ASSERT_TRUE(MDLBody(b.Get()).Trandform(&shift).value);
    MILEntityList edges;
    MILResult<bool> r = MDLBody(a.Get()).GetIntersectionEdges(MDLBody(b.Get()), edges);
    EXPECT_EQ(r.status, MIL_STATUS_OK);
    EXPECT_TRUE(r.value);
    EXPECT_GT(edges.GetCount(), 0);
    // Emptied so that the count of 0 checked after the failure means that nothing was added.
    edges.RemoveAll();
    EXPECT_EQ(MDLBody(a.Get()).GetIntersectionEdges(MDLBody(), edges).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(Reported(), Texts{"Accessing Null Entity"});
    // A failing fetch of the pairs adds nothing and reports its own text.
    requestlog::InjectFailure("IBody2::IGetIntersectionEdges", E_FAIL, 1);
    // The request for the number of edges still succeeds here; the fetch that follows it fails.
    // The table in the next test covers a failure of the count.
    r = MDLBody(a.Get()).GetIntersectionEdges(MDLBody(b.Get()), edges);
    EXPECT_EQ(r.status, MIL_STATUS_API_FAILURE);
    EXPECT_FALSE(r.value);
    EXPECT_EQ(edges.GetCount(), 0);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IBody::IGetIntersectionEdges in MDLBody::GetIntersectionEdges() ]"});
    requestlog::ClearInjections();
}

TEST_F(MDLBodyQueries, FailingRequestsReportTheirTexts)
{
    ComPtr<IBody2> host = BodyOfShape(OcctBox());
    ComPtr<IBody2> tool = BodyOfShape(OcctBox(5, 5, 5));
    const MDLBody body(host.Get());
    // One row for each host request: the request to fail, the exact text expected, and a call that
    // reaches it. The lambdas capture nothing, so they convert to plain function pointers, and
    // each returns just the status.
    struct Case {
        const char* request;
        const char* text;
        int (*call)(const MDLBody&, const MDLBody&);
    };
    static const Case cases[] = {
        {"IBody2::IGetMassProperties", "CV API Failure: [ IBody::IGetMassProperties in MDLBody::GetMassProperties() ]",
         [](const MDLBody& b, const MDLBody&) {
             return b.GetMassProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr).status; }},
        {"IBody2::IGetBodyBox", "CV API Failure: [ IBody::IGetBodyBox in MDLBody::GetBox() ]",
         [](const MDLBody& b, const MDLBody&) { return b.GetBox().status; }},
        {"IBody2::IGetFirstFace", "CV API Failure: [ IBody::IGetFirstFace in MDLBody::GetFirstFace() ]",
         [](const MDLBody& b, const MDLBody&) { return b.GetFirstFace().status; }},
        {"IBody2::IGetIntersectionEdgeCount", "CV API Failure: [ IBody::IGetIntersectionEdgeCount in MDLBody::GetIntersectionEdges() ]",
         [](const MDLBody& b, const MDLBody& t) { MILEntityList l; return b.GetIntersectionEdges(t, l).status; }},
        {"IBody2::RemoveRedundantTopology", "CV API Failure: [ IBody::RemoveRedundantTopology in MDLBody::RemoveRedundantTopology() ]",
         [](const MDLBody& b, const MDLBody&) { return b.RemoveRedundantTopology().status; }},
        {"IBody2::ISetXform", "CV API Failure: [ IBody::ISetXformin MDLBody::Trandform() ]",
         [](const MDLBody& b, const MDLBody&) { return b.Trandform(nullptr).status; }},
        {"IBody2::ICopy", "CV API Failure: [ IBody::ICopy in MDLBody::Copy() ]",
         [](const MDLBody& b, const MDLBody&) { return b.Copy().status; }},
        {"IBody2::Check", "CV API Failure: [ IBody::Check in MDLBody::MILCheck() ]",
         [](const MDLBody& b, const MDLBody&) { bool v; return b.MILCheck(v).status; }},
        {"IBody2::GetExtremePoint", "CV API Failure: [ IBody::GetExtremePoint in MDLBody::GetExtremePoint() ]",
         [](const MDLBody& b, const MDLBody&) { mil_position p; return b.GetExtremePoint(mil_vector(1, 0, 0), p).status; }},
        {"IBody2::GetType", "CV API Failure: [ IBody::GetType in MDLBody::CheckIfSheet() ]",
         [](const MDLBody& b, const MDLBody&) { return b.CheckIfSheet().status; }},
    };
    for (const Case& c : cases) {
        // Fails a single request, so exactly one text is expected. The injections are cleared
        // after each row to keep a failure that was not used up from reaching the next one.
        requestlog::InjectFailure(c.request, E_FAIL, 1);
        EXPECT_EQ(c.call(body, MDLBody(tool.Get())), MIL_STATUS_API_FAILURE) << c.text;
        EXPECT_EQ(Reported(), Texts{c.text});
        requestlog::ClearInjections();
    }
    // The request succeeds here but answers type 0, which does not count as a sheet.
    requestlog::InjectAnswer("IBody2::GetType", 0, 1);
    EXPECT_FALSE(body.CheckIfSheet().value);

    const MDLBody null;
    MILEntityList list;
    EXPECT_EQ(null.GetAllVertices(list).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(null.GetFirstEdge().status, MIL_STATUS_NULL_ENTITY);
    // These two treat a null body as an ordinary case and keep the status OK, unlike the two
    // queries before them.
    EXPECT_EQ(null.HasSurfaceOnEveryFace().status, MIL_STATUS_OK);
    EXPECT_EQ(null.IsValid().status, MIL_STATUS_OK);
    EXPECT_TRUE(null.Discard().value);
    // Five calls on the null body leave four texts, so at least one of them reports nothing.
    EXPECT_EQ(Reported(), Texts(4, "Accessing Null Entity"));
}

}  // namespace
