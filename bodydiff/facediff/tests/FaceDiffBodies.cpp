/*
 * Builds small OCCT shapes, turns them into host bodies and supplies the fixture that the face
 * comparison tests run on. A shape travels as BRep text through BodyOfShape, and Track keeps the
 * resulting body in the fixture's list. Tests then pick faces by position, pair them directly or
 * through MakeCandidate, and read back the statuses left on the edges. SetUp defines the
 * attributes under a fresh prefix; TearDown walks the tracked bodies and frees records first,
 * attributes next and definitions last, so a body that was not tracked is not visited by that
 * cleanup.
 */
#include "bodydiff/facediff/tests/FaceDiffBodies.h"

#include <set>
#include <sstream>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include "MIL/MDLAttribDef.h"
#include "MIL/MILEntityList.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {

MILBody BodyOfShape(const TopoDS_Shape& shape)
{
    std::ostringstream text;
    BRepTools::Write(shape, text);
    com::ComPtr<IBody2> body;
    // A failed conversion comes back as a null body, not as an error, so the caller has to check;
    // Track does so with an EXPECT.
    if (FAILED(platform::BodyFromBrepText(text.str(), body.Put()))) return MILBody();
    return MILBody(body.Get());
}

TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx, double dy, double dz)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, dy, dz));
    // The last argument asks for a copy, so the translation goes into new geometry and the shape
    // passed in stays where it was.
    return BRepBuilderAPI_Transform(shape, move, true).Shape();
}

TopoDS_Shape BoxShape() { return BRepPrimAPI_MakeBox(10, 20, 30).Shape(); }

TopoDS_Shape PlateWithHole()
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(20, 20, 2).Shape();
    // The tool runs from z = -1 to z = 3, one unit past the plate on both sides, so neither of its
    // caps coincides with a plate face during the cut.
    const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 3, 4).Shape();
    return BRepAlgoAPI_Cut(plate, tool).Shape();
}

TopoDS_Shape BossOnPlateAxis() { return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, 2), gp::DZ()), 3, 4).Shape(); }

TopoDS_Shape RectangleSheet() { return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 4, 0, 3).Face(); }

TopoDS_Shape SplitRectangleSheet()
{
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(RectangleSheet());
    // The cutting line overshoots the sheet's y range [0, 3] by one at each end, so it divides the
    // sheet completely.
    tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(2, -1, 0), gp_Pnt(2, 4, 0)).Edge());
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    return splitter.Shape();
}

namespace {

Handle(Geom_BSplineSurface) BumpedSurface()
{
    TColgp_Array2OfPnt poles(1, 5, 1, 4);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) {
            // Only two inner poles are raised, so the border stays a flat rectangle. The surface
            // does not reach the poles: at u = v = 0.5 the weights are 0.375 and 0.75, giving a
            // height of 0.8 * 0.375 * 0.75 = 0.225.
            const double bump = (i == 3 && (j == 2 || j == 3)) ? 0.8 : 0.0;
            poles(i, j) = gp_Pnt(i - 1.0, j - 1.0, bump);
        }
    TColStd_Array1OfReal uKnots(1, 2), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 2), vMults(1, 2);
    uKnots(1) = 0;
    uKnots(2) = 1;
    vKnots(1) = 0;
    vKnots(2) = 1;
    // End multiplicities of degree + 1 make a single patch clamped at its corners; the pole count
    // must agree, here 5 + 5 - 4 - 1 = 5 in u and 4 + 4 - 3 - 1 = 4 in v.
    uMults(1) = uMults(2) = 5;
    vMults(1) = vMults(2) = 4;
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 4, 3);
}

}  // namespace

TopoDS_Shape BSplineSheet() { return BRepBuilderAPI_MakeFace(BumpedSurface(), 1e-7).Face(); }

TopoDS_Shape BSplineSheetRefined()
{
    Handle(Geom_BSplineSurface) surface = BumpedSurface();
    // Knot insertion keeps the shape but raises the u poles from 5 to 6. Changing the surface in
    // place is harmless because BumpedSurface makes a new one on each call.
    surface->InsertUKnot(0.5, 1, 1e-9);
    return BRepBuilderAPI_MakeFace(surface, 1e-7).Face();
}

TopoDS_Shape PerforatedPlate(int n)
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), 0, n, 0, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(i + 0.5, j + 0.5, 0), gp::DZ()), 0.3);
            TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
            // The circle runs counter-clockwise about +Z like the outer boundary; reversed, it
            // bounds a hole instead of a second filled region.
            hole.Reverse();
            face.Add(hole);
        }
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 0.5)).Shape();
}

std::vector<MILFace> FacesOfBody(const MILBody& body)
{
    MILEntityList list;
    body.AllFaces(list);
    std::vector<MILFace> faces;
    for (int i = 0; i < list.GetCount(); ++i) faces.emplace_back(static_cast<IFace2*>(list.GetAt(i)));
    return faces;
}

MILFace FaceNear(const MILBody& body, double x, double y, double z)
{
    MILFace best;
    double bestDistance = 1e300;
    for (const MILFace& face : FacesOfBody(body)) {
        const mil_position p(x, y, z);
        const double d = distance(p, face.GetClosestPointOn(p).value);
        // The strict comparison lets the first face in list order win a tie, so probe points
        // should lie inside a face, not on a shared edge. A body without faces gives a null face.
        if (d < bestDistance) {
            bestDistance = d;
            best = face;
        }
    }
    return best;
}

Candidate MakeCandidate(const MILFace& first, const MILFace& second, bool tolerant)
{
    Candidate c;
    c.pair = tolerant ? std::make_unique<FaceDiffTol>(first, second) : std::make_unique<FaceDiff>(first, second);
    bool recognised1 = false, recognised2 = false;
    const int kind = BDiffFaceKind(first, recognised1);
    // Only the recognised flag of the second face is wanted: both parameter records are made for
    // the first face's kind.
    BDiffFaceKind(second, recognised2);
    c.pair->kind = kind;
    c.pair->box1 = first.GetBox().value;
    c.pair->box2 = second.GetBox().value;
    BDiffSurfParams* p1 = nullptr;
    BDiffSurfParams* p2 = nullptr;
    BDiffMakeSurfParams(first, kind, p1, recognised1);
    BDiffMakeSurfParams(second, kind, p2, recognised2);
    // The candidate owns the parameter records while the pair holds plain pointers to them, so the
    // pair must not outlive the candidate.
    c.params1.reset(p1);
    c.params2.reset(p2);
    c.pair->params1 = p1;
    c.pair->params2 = p2;
    return c;
}

std::vector<int> RecordStatuses(const MILFace& face)
{
    std::vector<int> statuses;
    MILEntityList edges;
    face.GetEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const EDGEDIFF_ATTRIBUTE* a = GetEdgeDiffAttrib(MILEdge(static_cast<IEdge*>(edges.GetAt(i))));
        if (!a) continue;
        for (int j = 0; j < a->items.GetCount(); ++j) statuses.push_back(static_cast<EdgeDiffRecord*>(a->items.GetAt(j))->status);
    }
    return statuses;
}

void FaceDiffTest::SetUp()
{
    saved = GetBodyDiffOptions();
    static int n = 0;
    // The counter gives every test of the process its own prefix, such as FaceDiffTest1_ and then
    // FaceDiffTest2_. It has to be set before the Define calls, which fail without one.
    prefix = "FaceDiffTest" + std::to_string(++n) + "_";
    MILSetAttribPrefix(prefix.c_str());
    // Any entity of the host defines the classes.
    const MILBody probe = BodyOfShape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    ASSERT_FALSE(probe.IsNull());
    const MDLEntity entity = probe.GetFirstFace().Entity();
    ASSERT_TRUE(DefineEdgeDiffAttrib(entity));
    ASSERT_TRUE(DefineEdgeResolvedAttrib(entity));
    ASSERT_TRUE(DefineFaceDiffAttrib(entity));
    ASSERT_TRUE(DefineBdfFaceDiffAttrib(entity));
}

void FaceDiffTest::TearDown()
{
    // The records belong to whoever runs the comparison: here, the test.
    std::set<EdgeDiffRecord*> records;
    for (const MILBody& body : bodies) {
        MILEntityList edges;
        body.AllEdges(edges);
        for (int i = 0; i < edges.GetCount(); ++i)
            if (const EDGEDIFF_ATTRIBUTE* a = GetEdgeDiffAttrib(MILEdge(static_cast<IEdge*>(edges.GetAt(i)))))
                for (int j = 0; j < a->items.GetCount(); ++j) records.insert(static_cast<EdgeDiffRecord*>(a->items.GetAt(j)));
    }
    // A record attached to two edges was met twice; the set makes sure it is deleted once.
    // Deletion waits until the walk is over because a freed record takes itself out of the lists
    // being read.
    for (EdgeDiffRecord* r : records) delete r;
    for (const MILBody& body : bodies) {
        RemoveEdgeDiffAttribs(body, true);
        RemoveEdgeResolvedAttribs(body, true);
        RemoveFaceDiffAttribs(body, true);
        for (const MILFace& face : FacesOfBody(body)) RemoveBdfFaceDiffAttrib(face, true);
    }
    bodies.clear();
    // Definitions go after the attributes, since without them the attributes can no longer be
    // found for removal.
    ReleaseEdgeDiffAttribDef();
    ReleaseEdgeResolvedAttribDef();
    ReleaseFaceDiffAttribDef();
    ReleaseBdfFaceDiffAttribDef();
    MILFreeCacheAttribs();
    MILFreeAttribPrefix();
    platform::requestlog::ClearInjections();
    GetBodyDiffOptions() = saved;
}

MILBody FaceDiffTest::Track(const MILBody& body)
{
    EXPECT_FALSE(body.IsNull());
    // A null body is stored too: the EXPECT reports it but does not stop the test.
    bodies.push_back(body);
    return body;
}

bool FaceDiffTest::Drive(FaceDiff& pair)
{
    if (!pair.SurfacesMatch(GetBodyDiffOptions().checkOrientation)) return false;
    pair.ComputeRelation();
    pair.Compare();
    // keep is read once Compare has run. The true returned below says that the surfaces matched,
    // not that the pair was kept.
    if (pair.keep) pair.RecordEdgePairs();
    return true;
}

}  // namespace halvory::test
