// Guarded body operations and body measures against OCCT's own Booleans, defeaturing and mass
// properties.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "MIL/CV/MDL/MILDeleteMark.h"
#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilAttribFixture.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"
#include "platform/host/geometry/BodyStore.h"

namespace milbodyoperations_test_file {
namespace {

using namespace halvory::test;
namespace requestlog = halvory::platform::requestlog;

// Integrates over the solid with unit density, so the mass is the volume. A shape with no solid in
// it gives 0, which the split rows rely on when the plane misses the block and one side is empty.
double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Each entry is cast to IBody2 without a check, so only lists that hold nothing but bodies may be
// passed. An empty list gives 0 and can be compared directly with an empty OCCT result.
double ListVolume(const MILEntityList& list)
{
    double v = 0;
    for (int i = 0; i < list.GetCount(); ++i) v += VolumeOf(static_cast<IBody2*>(list.GetAt(i)));
    return v;
}

// The first three numbers are the low corner and the last three are edge lengths, not the opposite
// corner: Block(4, 4, 4, 6, 6, 6) runs from 4 to 10 on each axis.
TopoDS_Shape Block(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// The height is fixed at 12, so z0 decides where both ends lie. With z0 = -2 the pin runs from -2
// to 10 and sticks out of a 6 high block at both ends, which keeps its caps from being coplanar
// with the block's faces.
TopoDS_Shape Pin(double z0 = 0)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 3, z0), gp::DZ()), 1.5, 12).Shape();
}

// The pin of the samples: 8 mm across, 20 mm long, its top edge chamfered by 0.5 mm.
TopoDS_Shape SamplePin()
{
    // Lengths here are in metres, so the volume is only about 1e-6. Absolute tolerances that suit
    // the larger blocks would accept almost anything for this shape.
    const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 0.004, 0.02).Shape();
    BRepFilletAPI_MakeChamfer chamfer(shaft);
    for (TopExp_Explorer ex(shaft, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge e = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(e)) continue;
        TopoDS_Vertex a, b;
        TopExp::Vertices(e, a, b);
        // Both ends of the top circle are one vertex, so testing the first end is enough to find
        // it. The bottom circle fails the height test and stays sharp, which makes the pin
        // asymmetric along its axis.
        if (!a.IsNull() && std::abs(BRep_Tool::Pnt(a).Z() - 0.02) < 1e-9) chamfer.Add(0.0005, e);
    }
    return chamfer.Shape();
}

// The block with a round hole of radius 3 through it about (10, 10).
TopoDS_Shape Holed()
{
    // The drill runs from z = -1 to 11, past both faces of the 10 high block, so the cut has no
    // coplanar caps to resolve. The hole leaves 4000 - 90 pi, about 3717.26, of the block's
    // volume.
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 3, 12).Shape();
    return BRepAlgoAPI_Cut(Block(0, 0, 0, 20, 20, 10), drill).Shape();
}

// The host face whose point nearest to p is p itself.
MILFace FaceAt(IBody2* body, const mil_position& p)
{
    // Neither the status nor the distance is checked: a point off the body still leads to
    // whichever face is nearest. Pass a point inside a face, away from its edges, because a tie
    // between faces is settled by their order in the body.
    MILFace face;
    MILBody(body).ClosestFace(p, face);
    return face;
}

// Class of tests that may use the process-wide modeller and delete marks.
class MILBodyOps : public MilWrapperTest {
protected:
    // The base fixture is set up first. The modeller is only created here, not made current: a
    // test that needs it builds a MIL_MODELER from it, and a test that must run without one simply
    // leaves that out.
    void SetUp() override
    {
        MilWrapperTest::SetUp();
        prefix = FreshPrefix();
        MILSetAttribPrefix(prefix.c_str());
        halvory::platform::CreateModeler(modeler.Put());
    }
    // Undoes the process-wide state before the base fixture goes. If the modeller stayed set,
    // SplitWithoutAModellerAsksNothing would depend on which test ran before it.
    void TearDown() override
    {
        MIL_MODELER::ClearModeller();
        MILReleaseDeleteMark();
        MILFreeCacheAttribs();
        MILFreeAttribPrefix();
        MilWrapperTest::TearDown();
    }
    // A member rather than a local, so the characters handed to MILSetAttribPrefix stay alive
    // until MILFreeAttribPrefix has run.
    std::string prefix;
    ComPtr<IModeler> modeler;
};

// OCCT computes the expected volumes from the same shapes that the bodies are built from. For the
// two blocks the overlap is a cube of edge 2, so the union is 216 + 216 - 8 = 424, the common part
// 8 and the cut 208.
TEST_F(MILBodyOps, BooleansMatchOcct)
{
    const TopoDS_Shape a = Block(0, 0, 0, 6, 6, 6), b = Block(4, 4, 4, 6, 6, 6), pin = Pin(-2);
    struct Row {
        const char* name;
        TopoDS_Shape tool;
        double united, common, cut;
    };
    const Row rows[] = {
        {"overlapping block", b, Volume(BRepAlgoAPI_Fuse(a, b).Shape()), Volume(BRepAlgoAPI_Common(a, b).Shape()),
         Volume(BRepAlgoAPI_Cut(a, b).Shape())},
        {"pin through", pin, Volume(BRepAlgoAPI_Fuse(a, pin).Shape()), Volume(BRepAlgoAPI_Common(a, pin).Shape()),
         Volume(BRepAlgoAPI_Cut(a, pin).Shape())},
    };
    // Every operation below starts from newly made bodies, because Unite changes its body in place
    // and would otherwise spoil the input of the next one.
    for (const Row& r : rows) {
        {
            ComPtr<IBody2> body = BodyOfShape(a), tool = BodyOfShape(r.tool);
            const MILBody united = MILBody(body.Get()).Unite(MILBody(tool.Get()));
            ASSERT_EQ(united, body.Get()) << r.name;  // changed in place
            EXPECT_NEAR(VolumeOf(body.Get()), r.united, 1e-6) << r.name;
            Bnd_Box occt;
            // The two false arguments leave triangulation and shape tolerances out of the box. A
            // box widened by tolerances could differ from the body's own by more than the 1e-6
            // allowed below.
            BRepBndLib::AddOptimal(BRepAlgoAPI_Fuse(a, r.tool).Shape(), occt, false, false);
            double x0, y0, z0, x1, y1, z1;
            occt.Get(x0, y0, z0, x1, y1, z1);
            const mil_box box = united.GetBox().value;
            EXPECT_NEAR(box.x.low, x0, 1e-6) << r.name;
            EXPECT_NEAR(box.y.high, y1, 1e-6) << r.name;
            EXPECT_NEAR(box.z.low, z0, 1e-6) << r.name;
            EXPECT_NEAR(box.z.high, z1, 1e-6) << r.name;
        }
        {
            ComPtr<IBody2> body = BodyOfShape(a), tool = BodyOfShape(r.tool);
            MILEntityList list;
            const MILResult<bool> common = MILBody(body.Get()).Intersect(MILBody(tool.Get()), list);
            EXPECT_EQ(common.status, MIL_STATUS_OK);
            EXPECT_TRUE(common.value);
            EXPECT_NEAR(ListVolume(list), r.common, 1e-6) << r.name;
            list.RemoveAll();
        }
        {
            ComPtr<IBody2> body = BodyOfShape(a), tool = BodyOfShape(r.tool);
            MILEntityList list;
            EXPECT_TRUE(MILBody(body.Get()).Subtract(MILBody(tool.Get()), list).value);
            EXPECT_NEAR(ListVolume(list), r.cut, 1e-6) << r.name;
            list.RemoveAll();
        }
    }
    EXPECT_EQ(Reported(), Texts{});

    // Disjoint bodies: the union is this body (the second piece is not answered); the
    // intersection answers nothing: false, status 0, list untouched.
    ComPtr<IBody2> body = BodyOfShape(a), far = BodyOfShape(Block(20, 0, 0, 1, 1, 1));
    EXPECT_EQ(MILBody(body.Get()).Unite(MILBody(far.Get())), body.Get());
    // 216 is the volume of the 6 cube alone, so the far block's volume of 1 has not been added.
    EXPECT_NEAR(VolumeOf(body.Get()), 216, 1e-6);
    // The small block is put in the list beforehand, so that a count of 1 after the call shows the
    // list was neither cleared nor added to.
    ComPtr<IBody2> other = BodyOfShape(a), keep = BodyOfShape(Block(0, 0, 0, 1, 1, 1));
    MILEntityList list;
    list.Add(keep.Get());
    const MILResult<bool> none = MILBody(other.Get()).Intersect(MILBody(far.Get()), list);
    EXPECT_EQ(none.status, MIL_STATUS_OK);
    EXPECT_FALSE(none.value);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(MILBody(other.Get()).Intersects(MILBody(far.Get())));
    // A tool that misses answers the body itself for a subtraction.
    list.RemoveAll();
    EXPECT_TRUE(MILBody(other.Get()).Subtract(MILBody(far.Get()), list).value);
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveAll();
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILBodyOps, FailingRequestsKeepTheCallersBody)
{
    const TopoDS_Shape holed = Holed();
    struct Case {
        const char* request;
        double injectedAnswer;  // < 0: inject a failure instead
        const char* text;
        // The lambdas in the table capture nothing and so convert to this plain function pointer.
        // Each one reduces its result to the status, which lets operations with different result
        // types share one loop.
        int (*call)(const MILBody& body, const MILBody& tool, MILEntityList& faces);
    };
    static const Case cases[] = {
        {"IBody2::IOperations", -1, "CV API Failure: [ IBody::IOperations in MDLBody::Unite() ]",
         [](const MILBody& b, const MILBody& t, MILEntityList&) { return MDLBody(b).Unite(t).status; }},
        {"IBody2::ICopy", -1, "CV API Failure: [ IBody::IOperations in MDLBody::Intersect() ]",
         [](const MILBody& b, const MILBody& t, MILEntityList&) { MILEntityList l; return b.Intersect(t, l).status; }},
        // The modeller computes a result but says it failed its check (error 3), or that it
        // failed (error 2): both fail, though every face of the result has a surface.
        {"IBody2::IOperations", 3, "CV API Failure: [ IBody::IOperations in MDLBody::Unite() ]",
         [](const MILBody& b, const MILBody& t, MILEntityList&) { return MDLBody(b).Unite(t).status; }},
        {"IBody2::IOperations", 2, "CV API Failure: [ IBody::IOperations in MDLBody::Unite() ]",
         [](const MILBody& b, const MILBody& t, MILEntityList&) { return MDLBody(b).Unite(t).status; }},
        {"IBody2::IOperations", 3, "CV API Failure: [ IBody::IOperations in MDLBody::Intersect() ]",
         [](const MILBody& b, const MILBody& t, MILEntityList&) { MILEntityList l; return b.Intersect(t, l).status; }},
        {"IBody2::IDeleteFaces2", -1, "CV API Failure: [ IBody::IDeleteFaces2 in MDLBody::DeleteFaces() ]",
         [](const MILBody& b, const MILBody&, MILEntityList& f) { return b.DeleteFaces(f, 0).status; }},
        {"IBody2::IDeleteFaces2", 0, "CV API Failure: [ IBody::IDeleteFaces2 in MDLBody::DeleteFaces() ]",
         [](const MILBody& b, const MILBody&, MILEntityList& f) { return b.DeleteFaces(f, 0).status; }},
        {"IBody2::IDeleteBlends", -1, "CV API Failure: [ IBody::IDeleteBlends in MDLBody::DeleteBlends() ]",
         [](const MILBody& b, const MILBody&, MILEntityList& f) { return b.DeleteBlends(f).status; }},
        {"IBody2::ICreateBodyFromFaces", -1,
         "CV API Failure: [ IBody::ICreateBodyFromFaces in MDLBody::CreateBodyFromFaces() ]",
         [](const MILBody&, const MILBody&, MILEntityList& f) { return MDLBody::CreateBodyFromFaces(f).status; }},
    };
    for (const Case& c : cases) {
        // The tool overlaps the corner of the block from (10, 10, 5) to (20, 20, 10), so the
        // Booleans have a real result to turn down. New bodies are made for each case so that no
        // case inherits another's changes.
        ComPtr<IBody2> host = BodyOfShape(holed), tool = BodyOfShape(Block(10, 10, 5, 20, 20, 20));
        const MILBody body(host.Get());
        const double before = body.GetVolume().value;
        MILEntityList faces;
        faces.Add(FaceAt(host.Get(), mil_position(13, 10, 5)).GetHostPtr());  // the hole's wall
        // The test is for below 0, not for 0, because 0 is itself an answer to inject: one
        // IDeleteFaces2 row has the request succeed but answer 0, and that must fail just like a
        // failed request.
        if (c.injectedAnswer < 0)
            requestlog::InjectFailure(c.request, E_FAIL, 1);
        else
            requestlog::InjectAnswer(c.request, c.injectedAnswer, 1);
        EXPECT_EQ(c.call(body, MILBody(tool.Get()), faces), MIL_STATUS_API_FAILURE) << c.text;
        // Reading the reported texts also empties them, so each case sees only its own. Only the
        // last one is compared, which leaves room for other texts reported earlier in the same
        // call.
        Texts texts = Reported();
        ASSERT_FALSE(texts.empty()) << c.text;
        EXPECT_EQ(texts.back(), c.text);
        EXPECT_NEAR(body.GetVolume().value, before, 1e-9) << c.text;
        // This matters for the deletion rows, where the face in the list was the one to be
        // deleted: a mark left behind by a failed call could make a later deletion take this face
        // as well.
        EXPECT_FALSE(MILHasDeleteMark(MDLFace(static_cast<IFace2*>(faces.GetAt(0))))) << c.text;
        // An injection that the call did not use up would otherwise hit a request of the next
        // case, or one made while its bodies are built.
        requestlog::ClearInjections();
        faces.RemoveAll();
    }
    // A subtraction whose result the modeller calls invalid: status 1 and an empty list.
    ComPtr<IBody2> host = BodyOfShape(holed), tool = BodyOfShape(Block(10, 10, 5, 20, 20, 20));
    // Gives the list an old entry, so that a count of 0 after the call proves the list was emptied
    // and not merely left unfilled.
    ComPtr<IBody2> held = BodyOfShape(Block(0, 0, 0, 1, 1, 1));
    MILEntityList list;
    list.Add(held.Get());
    requestlog::InjectAnswer("IBody2::IOperations", 3, 1);
    EXPECT_EQ(MILBody(host.Get()).Subtract(MILBody(tool.Get()), list).status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Reported(), Texts{"CV API Failure: [ IBody::IOperations in MDLBody::Subtract() ]"});
    // A Boolean request that fails answers no body: false, status 0, nothing reported.
    requestlog::InjectFailure("IBody2::IOperations", E_FAIL, 1);
    const MILResult<bool> none = MILBody(host.Get()).Intersect(MILBody(tool.Get()), list);
    EXPECT_EQ(none.status, MIL_STATUS_OK);
    EXPECT_FALSE(none.value);
    // The failure is set again because the Intersect call has used up the first one.
    requestlog::InjectFailure("IBody2::IOperations", E_FAIL, 1);
    EXPECT_FALSE(MILBody(host.Get()).Subtract(MILBody(tool.Get()), list).value);
    EXPECT_EQ(Reported(), Texts{});
    // Null body or tool.
    EXPECT_EQ(MDLBody().Unite(MDLBody(tool.Get())).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(MDLBody(tool.Get()).Subtract(MDLBody(), list).status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(MDLBody().DeleteFaces(list, 0).status, MIL_STATUS_NULL_ENTITY);
    // One text for each of the three calls above, whether the null body is the one called on or
    // the tool.
    EXPECT_EQ(Reported(), Texts(3, "Accessing Null Entity"));
}

// The same faces are removed twice, once through the wrapper and once through OCCT's defeaturing,
// and the volumes are compared. For the hole wall both should close the hole and give back the
// full 20 x 20 x 10 block, volume 4000.
TEST_F(MILBodyOps, DeletionsMatchOcctDefeaturing)
{
    struct Row {
        const char* name;
        TopoDS_Shape shape;
        bool blends;
        // Left empty in the fillets row, where faces are chosen by surface type instead.
        std::vector<mil_position> at;  // points on the faces to delete
    };
    const Row rows[] = {
        {"hole wall", Holed(), false, {mil_position(13, 10, 5)}},
        {"fillets", OcctFilletedBlock(), true, {}},
    };
    for (const Row& r : rows) {
        ComPtr<IBody2> host = BodyOfShape(r.shape);
        const MILBody body(host.Get());
        MILEntityList faces;
        BRepAlgoAPI_Defeaturing occt;
        occt.SetShape(r.shape);
        for (const ComPtr<IFace2>& f : FacesOf(host.Get())) {
            const MILFace face(f.Get());
            double uv[4];
            face.GetUVBounds(uv);
            mil_position p;
            mil_unit_vector n;
            // The middle of the parameter range gives a point well inside the face. That point is
            // the link between the two models: NearestFace uses it below to find the matching face
            // of the OCCT shape, and a point on an edge could lead to a neighbour.
            face.GetSurface().EvalAtUVParam(0.5 * (uv[0] + uv[1]), 0.5 * (uv[2] + uv[3]), p, n);
            bool take = false;
            for (const mil_position& q : r.at) take = take || face.IsOnFace(q, false).value;
            // Blends: every face that is not a plane.
            if (r.blends) take = face.GetSurface().SurfaceType() != 0;
            if (!take) continue;
            faces.Add(f.Get());
            double gap = 1;
            occt.AddFaceToRemove(NearestFace(r.shape, p.x, p.y, p.z, &gap));
        }
        // Without this check a selection that found nothing would go on to compare two untouched
        // bodies.
        ASSERT_GT(faces.GetCount(), 0) << r.name;
        occt.Build();
        ASSERT_TRUE(occt.IsDone()) << r.name;
        // A face of another body in the list is marked for the call, never deleted.
        ComPtr<IBody2> other = BodyOfShape(OcctBox(3, 3, 3));
        faces.Add(FacesOf(other.Get()).front().Get());
        const MILResult<bool> done = r.blends ? body.DeleteBlends(faces) : body.DeleteFaces(faces, 0);
        EXPECT_EQ(done.status, MIL_STATUS_OK) << r.name;
        EXPECT_TRUE(done.value) << r.name;
        // The tolerance is relative, since the two rows use shapes of different size.
        EXPECT_NEAR(body.GetVolume().value, Volume(occt.Shape()), 1e-6 * Volume(occt.Shape())) << r.name;
        EXPECT_NEAR(MILBody(other.Get()).GetVolume().value, 27, 1e-9);
        // No mark the call set is left anywhere.
        for (IBody2* b : {host.Get(), other.Get()})
            for (const ComPtr<IFace2>& f : FacesOf(b)) EXPECT_FALSE(MILHasDeleteMark(MDLFace(f.Get()))) << r.name;
        faces.RemoveAll();
    }
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILBodyOps, BodiesFromFaces)
{
    ComPtr<IBody2> host = BodyOfShape(OcctBox(1, 2, 3));
    MILEntityList faces;
    MILBody made;
    EXPECT_FALSE(MILBody::CreateBodyFromFaces(faces, made));
    // An empty list is not an error: the form above answers false, yet the status is still OK.
    EXPECT_EQ(MDLBody::CreateBodyFromFaces(faces).status, MIL_STATUS_OK);
    for (const ComPtr<IFace2>& f : FacesOf(host.Get())) faces.Add(f.Get());
    ASSERT_TRUE(MILBody::CreateBodyFromFaces(faces, made));
    // All six faces of the 1 x 2 x 3 box close up into a solid of volume 6. The next check shows
    // that it is a new body and not the box the faces came from.
    EXPECT_NEAR(made.GetVolume().value, 6, 1e-9);
    EXPECT_NE(made, host.Get());
    faces.RemoveAll();
    faces.Add(FacesOf(host.Get()).front().Get());
    made = MILBody::CreateBodyFromFaces(faces);
    ASSERT_FALSE(made.IsNull());
    // One face alone encloses nothing, so the result is a sheet body and not a solid.
    EXPECT_TRUE(made.IsSheet());
    faces.RemoveAll();
    EXPECT_EQ(Reported(), Texts{});
}

// Inner collects the pieces on the side the normal points to, outer those behind the plane. For
// the block cut at z = 3 with the normal up, inner is 4 x 6 x 5 = 120 and outer 4 x 6 x 3 = 72. A
// plane that misses the block still counts as success, with the whole block on one side.
TEST_F(MILBodyOps, SplitByPlaneGivesOcctsHalfSpaceCuts)
{
    struct Row {
        const char* name;
        TopoDS_Shape shape;
        gp_Pnt p;
        gp_Dir n;
        int inner, outer;
    };
    const Row rows[] = {
        {"block across z", Block(0, 0, 0, 4, 6, 8), gp_Pnt(2, 3, 3), gp::DZ(), 1, 1},
        {"block slanted", Block(0, 0, 0, 4, 6, 8), gp_Pnt(2, 3, 4), gp_Dir(1, 1, 1), 1, 1},
        {"pin through the middle", SamplePin(), gp_Pnt(0, 0, 0.01), gp::DZ(), 1, 1},
        {"pin along its axis", SamplePin(), gp_Pnt(0, 0, 0.01), gp::DX(), 1, 1},
        {"plane missing the block", Block(0, 0, 0, 4, 6, 8), gp_Pnt(0, 0, 20), gp::DZ(), 0, 1},
    };
    // Building this object makes the modeller current for the process; SplitByPlane answers false
    // without one.
    const MIL_MODELER modeller(modeler.Get());
    for (const Row& r : rows) {
        ComPtr<IBody2> host = BodyOfShape(r.shape);
        const MILBody body(host.Get());
        const double whole = body.GetVolume().value;
        MILEntityList inner, outer;
        const MILResult<bool> split = body.SplitByPlane(mil_position(r.p.X(), r.p.Y(), r.p.Z()),
                                                        mil_vector(r.n.X(), r.n.Y(), r.n.Z()), inner, outer);
        EXPECT_EQ(split.status, MIL_STATUS_OK);
        EXPECT_TRUE(split.value) << r.name;
        EXPECT_EQ(inner.GetCount(), r.inner) << r.name;
        EXPECT_EQ(outer.GetCount(), r.outer) << r.name;
        // OCCT: the parts on the normal's side and on the other.
        const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(r.p, r.n)).Face();
        // These points only tell MakeHalfSpace which side of the plane to fill. Their distance of
        // 100 has no effect on the result, as the half space is unbounded.
        const gp_Pnt ahead = r.p.Translated(gp_Vec(r.n) * 100), behind = r.p.Translated(gp_Vec(r.n) * -100);
        const double front = Volume(BRepAlgoAPI_Common(r.shape, BRepPrimAPI_MakeHalfSpace(plane, ahead).Solid()).Shape());
        const double back = Volume(BRepAlgoAPI_Common(r.shape, BRepPrimAPI_MakeHalfSpace(plane, behind).Solid()).Shape());
        // The tolerance is scaled by the whole volume because the rows mix blocks of 192 with pins
        // of about 1e-6. A fixed 1e-6 would let any split of the pin pass.
        EXPECT_NEAR(ListVolume(inner), front, 1e-6 * whole) << r.name;
        EXPECT_NEAR(ListVolume(outer), back, 1e-6 * whole) << r.name;
        EXPECT_NEAR(body.GetVolume().value, whole, 1e-12) << r.name;  // the body itself is kept
        inner.RemoveAll();
        outer.RemoveAll();
    }
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILBodyOps, SplitWithoutAModellerAsksNothing)
{
    ComPtr<IBody2> host = BodyOfShape(OcctBox());
    MILEntityList inner, outer;
    // Cleared after the body is built, so that the empty log checked below speaks for the two
    // split calls alone.
    requestlog::Clear();
    const MILResult<bool> split = MILBody(host.Get()).SplitByPlane(mil_position(1, 1, 1), mil_vector(0, 0, 1), inner, outer);
    // A missing modeller is not treated as a failure: the status stays OK and only the value says
    // that nothing was split.
    EXPECT_EQ(split.status, MIL_STATUS_OK);
    EXPECT_FALSE(split.value);
    EXPECT_FALSE(MILBody(host.Get()).TrySplitByPlane(mil_position(1, 1, 1), mil_vector(0, 0, 1), inner, outer));
    EXPECT_TRUE(requestlog::Names().empty());
    EXPECT_EQ(inner.GetCount() + outer.GetCount(), 0);
}

TEST_F(MILBodyOps, MirrorInvariance)
{
    const MIL_MODELER modeller(modeler.Get());
    // A U: two arms standing on a base.
    const TopoDS_Shape u = BRepAlgoAPI_Cut(Block(0, 0, 0, 6, 2, 4), Block(2, -1, 1, 2, 4, 4)).Shape();
    struct Row {
        const char* name;
        TopoDS_Shape shape;
        mil_position p;
        mil_vector n;
        bool invariant;
    };
    // The false rows fail in different ways. Off centre, the halves are 72 and 120. Across the
    // pin, the chamfer takes only about 0.6 percent off the upper half's volume, so this row needs
    // a fine distinction. Through both arms of the U, the upper side falls into two pieces. A
    // plane that misses has nothing on one side.
    const Row rows[] = {
        {"block mid x", Block(0, 0, 0, 4, 6, 8), mil_position(2, 3, 4), mil_vector(1, 0, 0), true},
        {"block mid z", Block(0, 0, 0, 4, 6, 8), mil_position(2, 3, 4), mil_vector(0, 0, 1), true},
        {"block off centre", Block(0, 0, 0, 4, 6, 8), mil_position(1.5, 3, 4), mil_vector(1, 0, 0), false},
        {"pin about its axis plane", SamplePin(), mil_position(0, 0, 0), mil_vector(0, 1, 0), true},
        {"pin across (chamfered top)", SamplePin(), mil_position(0, 0, 0.01), mil_vector(0, 0, 1), false},
        {"U mid", u, mil_position(3, 1, 2), mil_vector(1, 0, 0), true},
        {"U through both arms", u, mil_position(3, 1, 2), mil_vector(0, 0, 1), false},
        {"plane missing", Block(0, 0, 0, 4, 6, 8), mil_position(10, 3, 4), mil_vector(1, 0, 0), false},
    };
    for (const Row& r : rows) {
        ComPtr<IBody2> host = BodyOfShape(r.shape);
        // The normal comes before the point here, the reverse of SplitByPlane.
        EXPECT_EQ(MILBody(host.Get()).IsMirrorInvariant(r.n, r.p), r.invariant) << r.name;
    }
    // The comparison is purely relative, with no absolute allowance near zero: 0 and 1e-12 count
    // as different. At 0.01, a difference of 1 on 100 passes and one of 1.5 does not.
    EXPECT_TRUE(within_relative(0, 0, 0.01));
    EXPECT_FALSE(within_relative(0, 1e-12, 0.01));
    EXPECT_TRUE(within_relative(100, 101, 0.01));
    EXPECT_FALSE(within_relative(100, 101.5, 0.01));
}

TEST_F(MILBodyOps, TrialsBeforeTheRealStep)
{
    const TopoDS_Shape a = Block(0, 0, 0, 6, 2, 2);
    // A tool that cuts the bar in two: the single-result subtraction refuses, the body stays.
    ComPtr<IBody2> host = BodyOfShape(a), slicer = BodyOfShape(Block(2, -1, -1, 1, 4, 4));
    const MILBody body(host.Get());
    EXPECT_FALSE(body.SubtractIfSingleResult(MILBody(slicer.Get())));
    EXPECT_NEAR(body.GetVolume().value, 24, 1e-9);
    MILEntityList pieces;
    EXPECT_TRUE(body.SubtractAfterTrial(MILBody(slicer.Get()), pieces));
    EXPECT_EQ(pieces.GetCount(), 2);
    EXPECT_NEAR(ListVolume(pieces), 20, 1e-6);
    pieces.RemoveAll();
    // A notch leaves one piece.
    ComPtr<IBody2> bar = BodyOfShape(a), notch = BodyOfShape(Block(2, -1, 1, 1, 4, 4));
    EXPECT_TRUE(MILBody(bar.Get()).SubtractIfSingleResult(MILBody(notch.Get())));
    EXPECT_NEAR(MILBody(bar.Get()).GetVolume().value, 22, 1e-6);
    // Combining: one body from overlapping ones, none from apart ones (two results).
    ComPtr<IBody2> c = BodyOfShape(a), over = BodyOfShape(Block(5, 0, 0, 3, 2, 2));
    EXPECT_TRUE(MILBody(c.Get()).CombineIfSingle(MILBody(over.Get())));
    EXPECT_NEAR(MILBody(c.Get()).GetVolume().value, 32, 1e-6);
    ComPtr<IBody2> d = BodyOfShape(a), apart = BodyOfShape(Block(10, 0, 0, 1, 1, 1));
    // Unlike Unite, which answers its own body for disjoint input, this call refuses and leaves
    // the bar as it was.
    EXPECT_FALSE(MILBody(d.Get()).CombineIfSingle(MILBody(apart.Get())));
    EXPECT_NEAR(MILBody(d.Get()).GetVolume().value, 24, 1e-9);
    // A null body gives false without a report, as the check for no texts at the end of the test
    // confirms.
    EXPECT_FALSE(MILBody().CombineIfSingle(MILBody(apart.Get())));
    // Try forms.
    ComPtr<IBody2> e = BodyOfShape(a), f = BodyOfShape(Block(1, 1, 1, 1, 1, 4));
    EXPECT_TRUE(MILBody(e.Get()).TryUnite(MILBody(f.Get())));
    MILEntityList list;
    // A new bar is needed because TryUnite has changed e. The tool reaches from z = 1 to 5 but the
    // bar ends at 2, so the common part is a unit cube.
    ComPtr<IBody2> g = BodyOfShape(a);
    EXPECT_TRUE(MILBody(g.Get()).TryIntersect(MILBody(f.Get()), list));
    EXPECT_NEAR(ListVolume(list), 1, 1e-6);
    list.RemoveAll();
    EXPECT_EQ(Reported(), Texts{});
}

TEST_F(MILBodyOps, Measures)
{
    ComPtr<IBody2> host = BodyOfShape(Holed());
    const MILBody body(host.Get());
    const double expected = Volume(Holed());
    EXPECT_NEAR(body.GetVolume().value, expected, 1e-9 * expected);
    double v = 0;
    EXPECT_TRUE(body.HasVolume(v));
    EXPECT_NEAR(v, expected, 1e-9 * expected);
    GProp_GProps area;
    BRepGProp::SurfaceProperties(Holed(), area);
    EXPECT_NEAR(body.TotalFaceArea(), area.Mass(), 1e-7 * area.Mass());

    // A failing mass request passes its failure on; the value stays 0.
    requestlog::InjectFailure("IBody2::IGetMassProperties", E_FAIL, 1);
    const MILResult<double> failed = body.GetVolume();
    EXPECT_EQ(failed.status, MIL_STATUS_API_FAILURE);
    EXPECT_EQ(failed.value, 0);
    EXPECT_EQ(MILBody().GetVolume().status, MIL_STATUS_NULL_ENTITY);
    EXPECT_EQ(MILBody().TotalFaceArea(), 0);
    // Drops the texts of the failing calls above, which are not under test here.
    Reported();
    ComPtr<IBody2> sheet = BodyOfShape(OcctRectangleSheet());
    EXPECT_FALSE(MILBody(sheet.Get()).HasVolume(v));
    // v still held the volume of the holed block, so 0 shows that the call overwrites it even when
    // it answers false.
    EXPECT_EQ(v, 0);

    // Nearest face: inside the hole, the wall.
    MILFace face;
    // The point is 1 from the hole's axis and so 2 from its wall, while the top and bottom faces
    // are at least 5 away. The nearest point lies straight out along x, at 13.
    const mil_position near = body.ClosestFace(mil_position(11, 10, 5), face).value;
    EXPECT_EQ(face.GetSurface().SurfaceType(), 1);
    EXPECT_NEAR(near.x, 13, 1e-7);
    // A corner point is as near to three faces: the first in the body's order wins.
    MILEntityList faces;
    body.AllFaces(faces);
    MILFace first;
    body.ClosestFace(mil_position(-1, -1, -1), first);
    // Walks the faces in the body's order and stops at the first one that touches the corner at
    // the origin, which is the face ClosestFace must have chosen.
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace f(static_cast<IFace2*>(faces.GetAt(i)));
        if (distance(f.GetClosestPointOn(mil_position(-1, -1, -1)).value, mil_position(0, 0, 0)) < 1e-9) {
            EXPECT_EQ(first, f);
            break;
        }
    }
    // A face whose nearest point cannot be had is passed over.
    requestlog::InjectFailure("IFace2::IGetClosestPointOn", E_FAIL, 1);
    MILFace second;
    body.ClosestFace(mil_position(-1, -1, -1), second);
    EXPECT_NE(second, first);
    EXPECT_LT(distance(body.ClosestPoint(mil_position(-1, -1, -1), second), mil_position(0, 0, 0)), 1e-9);
    Reported();
    faces.RemoveAll();
}

TEST_F(MILBodyOps, ReflectionAndFacePlaneSplit)
{
    const MIL_MODELER modeller(modeler.Get());
    ComPtr<IBody2> host = BodyOfShape(Block(1, 0, 0, 2, 3, 4));
    const MILBody body(host.Get());
    // The body is reflected in place. With the plane at x = 5, each x becomes 10 - x, so the range
    // 1 to 3 turns into 7 to 9 and y is unchanged.
    EXPECT_TRUE(body.ReflectAboutPlane(mil_vector(1, 0, 0), mil_position(5, 0, 0)));
    const mil_box box = body.GetBox().value;
    EXPECT_NEAR(box.x.low, 7, 1e-9);
    EXPECT_NEAR(box.x.high, 9, 1e-9);
    EXPECT_NEAR(box.y.high, 3, 1e-9);
    // The plane of the top face: the whole block lies behind it.
    ComPtr<IBody2> holed = BodyOfShape(Holed());
    const MILBody block(holed.Get());
    // The point (1, 1, 10) is on the top face well clear of the hole and of the outer edges, so
    // the choice of face is not a tie.
    const MILFace top = FaceAt(holed.Get(), mil_position(1, 1, 10));
    MILEntityList inner, outer;
    EXPECT_TRUE(block.SplitByFacePlane(top, inner, outer));
    // As in SplitByPlane, inner is the side the normal points to. The top face's normal points out
    // of the block, so that side is empty and the one outer piece is the whole block.
    EXPECT_EQ(inner.GetCount(), 0);
    EXPECT_EQ(outer.GetCount(), 1);
    inner.RemoveAll();
    outer.RemoveAll();
}

}  // namespace
}  // namespace milbodyoperations_test_file
