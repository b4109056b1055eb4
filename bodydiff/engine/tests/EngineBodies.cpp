/*
 * Builds the test shapes with OCCT, runs the array interface on bodies made from them and cleans
 * up after a comparison. A shape becomes a host body in EngineTest::Make; the Compare functions
 * then fill a group struct, whose destructor gives back references and arrays, and FreeResult
 * empties a record. The fixture clears the attribute prefix and the progress callback before and
 * after a test and puts the saved options back at the end.
 */
#include "bodydiff/engine/tests/EngineBodies.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRep_Tool.hxx>

#include "MIL/MDLAttribDef.h"
#include "MIL/MILEntityList.h"
#include "bodydiff/engine/BodyDiff.h"
#include "bodydiff/facediff/FaceDiffAttributes.h"
#include "bodydiff/results/BdfEdgePair.h"
#include "platform/host/IEdge.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {

// The corner stays at the origin, so blocks of height 30 and 35 share the bottom and the planes of
// the four sides, and just the top moves.
TopoDS_Shape Block(double height) { return BRepPrimAPI_MakeBox(10, 20, height).Shape(); }

TopoDS_Shape BoxShapeOf(double dx, double dy, double dz) { return BRepPrimAPI_MakeBox(dx, dy, dz).Shape(); }

TopoDS_Shape PlateWithHoleOfRadius(double radius, double x)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(20, 20, 2).Shape();
    // The tool runs from z = -1 to z = 3 and sticks out of the plate (0 to 2) on both sides, so no
    // tool face lies in a plate face.
    const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 10, -1), gp::DZ()), radius, 4).Shape();
    return BRepAlgoAPI_Cut(plate, tool).Shape();
}

TopoDS_Shape Cylinder(bool bspline)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    if (!bspline) return cylinder;
    // Rational B-splines give the circle exactly, so the shape stays the same and just the kind of
    // surface and curve changes.
    return BRepBuilderAPI_NurbsConvert(cylinder, true).Shape();
}

TopoDS_Shape ProfilePrism(bool arcTop)
{
    const gp_Pnt a(0, 0, 0), b(10, 0, 0), c(10, 0, 30), d(0, 0, 30);
    BRepBuilderAPI_MakeWire wire;
    // The edges go in around the outline, a to b to c to d and back, because MakeWire needs an
    // edge to touch the wire built so far.
    wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(b, c).Edge());
    if (arcTop)
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(c, gp_Pnt(5, 0, 32), d).Value()).Edge());
    else
        wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(d, a).Edge());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 10, 0)).Shape();
}

TopoDS_Shape Bracket(bool fillet)
{
    const TopoDS_Shape base = BRepPrimAPI_MakeBox(80, 40, 6).Shape();
    const TopoDS_Shape upright = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 6), 6, 40, 34).Shape();
    // The upright stands on the base at z = 6 and reaches 6 + 34 = 40. Fuse does not merge
    // coplanar faces, so where both boxes end in one plane two faces remain; with the two holes
    // this makes 13 faces.
    TopoDS_Shape body = BRepAlgoAPI_Fuse(base, upright).Shape();
    for (const double x : {35.0, 65.0}) {
        // The tool reaches from z = -1 to z = 7, past both faces of the base.
        const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 20, -1), gp::DZ()), 4, 8).Shape();
        body = BRepAlgoAPI_Cut(body, hole).Shape();
    }
    if (!fillet) return body;
    // The inner corner: the edge along y at x = 6, z = 6.
    BRepFilletAPI_MakeFillet make(body);
    for (TopExp_Explorer e(body, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        TopoDS_Vertex v1, v2;
        double f = 0, l = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, f, l);
        if (curve.IsNull()) continue;
        const gp_Pnt p = curve->Value(f), q = curve->Value(l);
        if (std::abs(p.X() - 6) < 1e-9 && std::abs(q.X() - 6) < 1e-9 && std::abs(p.Z() - 6) < 1e-9 &&
            std::abs(q.Z() - 6) < 1e-9)
            make.Add(4, edge);
    }
    return make.Shape();
}

std::vector<IFace2*> HostFaces(const MILBody& body)
{
    std::vector<IFace2*> faces;
    // No reference is added here, so the body must stay alive as long as the pointers are used.
    for (const MILFace& face : FacesOfBody(body)) faces.push_back(face.GetHostPtr());
    return faces;
}

namespace {

template <class T>
void FreeArray(T**& array, int count)
{
    // A null array is skipped, which covers a group that no call has filled. The entries must be
    // non-null, and they are released before the array that holds them goes.
    for (int i = 0; array && i < count; ++i) array[i]->Release();
    delete[] array;
    array = nullptr;
}

}  // namespace

FaceGroups::~FaceGroups()
{
    FreeArray(identical1, nIdentical);
    FreeArray(identical2, nIdentical);
    FreeArray(modified1, nModified);
    FreeArray(modified2, nModified);
    FreeArray(only1, nOnly1);
    FreeArray(only2, nOnly2);
}

int FaceGroups::Occurrences(IFace2* face, bool firstSide) const
{
    int n = 0;
    auto count = [&](IFace2** array, int size) {
        for (int i = 0; array && i < size; ++i) n += array[i] == face ? 1 : 0;
    };
    count(firstSide ? identical1 : identical2, nIdentical);
    count(firstSide ? modified1 : modified2, nModified);
    // The single-side groups have a count of their own, while a pair group has one count for both
    // its arrays.
    count(firstSide ? only1 : only2, firstSide ? nOnly1 : nOnly2);
    return n;
}

bool FaceGroups::AllNull() const
{
    return nIdentical == 0 && nModified == 0 && nOnly1 == 0 && nOnly2 == 0 && !identical1 && !identical2 &&
           !modified1 && !modified2 && !only1 && !only2;
}

EdgeGroups::~EdgeGroups()
{
    FreeArray(identical1, nIdentical);
    FreeArray(identical2, nIdentical);
    FreeArray(modified1, nModified);
    FreeArray(modified2, nModified);
    FreeArray(only1, nOnly1);
    FreeArray(only2, nOnly2);
}

bool CompareFaceArrays(const MILBody& first, const MILBody& second, FaceGroups& g)
{
    std::vector<IFace2*> f1 = HostFaces(first), f2 = HostFaces(second);
    return BodyDiffFaces(static_cast<int>(f1.size()), f1.data(), static_cast<int>(f2.size()), f2.data(), &g.nIdentical,
                         &g.identical1, &g.identical2, &g.nModified, &g.modified1, &g.modified2, &g.nOnly1, &g.only1,
                         &g.nOnly2, &g.only2);
}

bool CompareBodyArrays(const MILBody& first, const MILBody& second, FaceGroups& g)
{
    return BodyDiffBodies(first.GetHostPtr(), second.GetHostPtr(), &g.nIdentical, &g.identical1, &g.identical2,
                          &g.nModified, &g.modified1, &g.modified2, &g.nOnly1, &g.only1, &g.nOnly2, &g.only2);
}

void FreeResult(BdfResult& result)
{
    for (BdfFacePairList* list : {&result.identicalPairs, &result.modifiedPairs, &result.topologyPairs}) {
        // The list holds bare pointers, so the pairs are deleted before it is emptied. A pair must
        // be in one list only, or it would be deleted twice.
        for (int i = 0; i < list->GetCount(); ++i) delete list->GetAt(i);
        list->RemoveAll();
    }
    // An edge without a counterpart is also held as a pair object, so these lists are deleted too;
    // the single faces further down are just taken off their lists.
    for (BdfEdgePairList* list :
         {&result.identicalEdgePairs, &result.modifiedEdgePairs, &result.edgesOnlyInFirst, &result.edgesOnlyInSecond}) {
        for (int i = 0; i < list->GetCount(); ++i) delete list->GetAt(i);
        list->RemoveAll();
    }
    result.onlyInFirst.RemoveAll();
    result.onlyInSecond.RemoveAll();
}

void EngineTest::SetUp()
{
    saved = GetBodyDiffOptions();
    MILFreeAttribPrefix();
    BodyDiffSetProgressCallback(nullptr);
}

void EngineTest::TearDown()
{
    // The marks are read from the bodies, so this comes before the list is cleared.
    for (const MILBody& body : bodies) ExpectNoMarks(body);
    bodies.clear();
    BodyDiffEnd();
    BodyDiffSetProgressCallback(nullptr);
    MILFreeCacheAttribs();
    MILFreeAttribPrefix();
    platform::requestlog::ClearInjections();
    GetBodyDiffOptions() = saved;
}

MILBody EngineTest::Make(const TopoDS_Shape& shape)
{
    const MILBody body = BodyOfShape(shape);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
    // copy kept in bodies lets TearDown check this body.
    EXPECT_FALSE(body.IsNull());
    bodies.push_back(body);
    return body;
}

void EngineTest::ExpectNoMarks(const MILBody& body)
{
    MILEntityList faces, edges;
    body.AllFaces(faces);
    body.AllEdges(edges);
    std::vector<MDLEntity> entities;
    for (int i = 0; i < faces.GetCount(); ++i) entities.push_back(MILFace(static_cast<IFace2*>(faces.GetAt(i))).Entity());
    for (int i = 0; i < edges.GetCount(); ++i) entities.push_back(MILEdge(static_cast<IEdge*>(edges.GetAt(i))).Entity());
    ASSERT_FALSE(entities.empty());
    for (const char* prefix : {"BodyDiff", "TopoDiff", "Optimiser"})
        for (const char* name : {"TRV_AFR_FACEDIFF_ATTRIBUTE", "TRV_AFR_BDFFACEDIFF_ATTRIBUTE", "TRV_AFR_EDGEDIFF_ATTRIBUTE",
                                 "TRV_AFR_EDGE_RESOLVED_ATTRIBUTE"}) {
            // Three prefixes with four names give 12 definitions to look for. An id of 0 stops the
            // check, since finding no text under such a definition would prove nothing.
            const MDLAttribDef definition((std::string(prefix) + name).c_str(), entities.front());
            ASSERT_NE(definition.GetId(), 0);
            int left = 0;
            for (const MDLEntity& entity : entities) {
                char* text = MILGetAttribText(entity, &definition);
                if (text) ++left;
                delete[] text;
            }
            EXPECT_EQ(left, 0) << prefix << name;
        }
}

bool EngineTest::DefinitionsReleased(const MILBody& body)
{
    const MILFace face = body.GetFirstFace();
    bool released = true;
    // An attach that works shows that the definition still exists. The mark it made is removed at
    // once, so that the probe leaves nothing for ExpectNoMarks to find.
    if (AttachFaceDiffAttrib(face, nullptr)) {
        RemoveFaceDiffAttrib(face, true);
        released = false;
    }
    if (AttachBdfFaceDiffAttrib(face, nullptr)) {
        RemoveBdfFaceDiffAttrib(face, true);
        released = false;
    }
    return released;
}

}  // namespace halvory::test
