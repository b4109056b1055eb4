/*
 * Builds OCCT shapes for tests, hands them to the host as BREP text and measures bodies that come
 * back the same way. Because BodyOfShape goes through text, the host's body shares no topology
 * with the shape it came from; VolumeOf and AreaOf read a body's text into a fresh shape and
 * integrate over that. The Nearest functions search the OCCT shape itself, so a test can name a
 * sub-shape by a point instead of an index.
 */
#include "MIL/tests/MilOcctShapes.h"

#include <sstream>
#include <string>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Elips.hxx>

#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

com::ComPtr<IBody2> BodyOfShape(const TopoDS_Shape& shape)
{
    std::ostringstream text;
    BRepTools::Write(shape, text);
    com::ComPtr<IBody2> body;
    if (FAILED(platform::BodyFromBrepText(text.str(), body.Put()))) return {};
    return body;
}

TopoDS_Shape OcctBox(double dx, double dy, double dz) { return BRepPrimAPI_MakeBox(dx, dy, dz).Shape(); }
TopoDS_Shape OcctCylinder(double r, double h) { return BRepPrimAPI_MakeCylinder(r, h).Shape(); }
TopoDS_Shape OcctCone(double r1, double r2, double h) { return BRepPrimAPI_MakeCone(r1, r2, h).Shape(); }
TopoDS_Shape OcctSphere(double r) { return BRepPrimAPI_MakeSphere(r).Shape(); }
TopoDS_Shape OcctTorus(double major, double minor) { return BRepPrimAPI_MakeTorus(major, minor).Shape(); }

TopoDS_Shape OcctFilletedBlock()
{
    TopoDS_Shape box = OcctBox(10, 10, 10);
    BRepFilletAPI_MakeFillet fillet(box);
    TopTools_IndexedMapOfShape edges;
    // The map holds each edge once, 12 for the box, where walking face by face would meet every
    // edge twice. Its indices start at 1.
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    // With radius 1.5 the fillets take 3 off each 10 wide side, leaving flat squares of 7 by 7.
    for (int i = 1; i <= edges.Extent(); ++i) fillet.Add(1.5, TopoDS::Edge(edges(i)));
    return fillet.Shape();
}

TopoDS_Shape OcctEllipticPrism()
{
    // The second direction puts the major radius 4 along x, leaving 2 along y. Swept by 3, the
    // prism's volume is 4 * 2 * 3 * pi, about 75.4.
    gp_Elips ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 4, 2);
    TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(ellipse).Edge()).Wire();
    TopoDS_Face face = BRepBuilderAPI_MakeFace(wire).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 3)).Shape();
}

TopoDS_Shape OcctBSplineSheet()
{
    TColgp_Array2OfPnt poles(1, 5, 1, 4);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 4; ++j) {
            // Only the poles (3, 2) and (3, 3) are raised, on top of a tilt of 0.1 per row: pole
            // (3, 2) is at (2, 1.2, 1.8). The surface is drawn towards inner poles but does not
            // pass through them.
            const double bump = (i == 3 && (j == 2 || j == 3)) ? 1.5 : 0.0;
            poles(i, j) = gp_Pnt(i - 1.0, (j - 1.0) * 1.2, bump + 0.1 * i);
        }
    TColStd_Array1OfReal uKnots(1, 2), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 2), vMults(1, 2);
    uKnots(1) = 0;
    uKnots(2) = 1;
    vKnots(1) = 0;
    vKnots(2) = 1;
    // Each end knot is repeated degree + 1 times, 5 for degree 4 and 4 for degree 3, which makes a
    // single patch clamped at its corners. The counts must fit the poles: 5 + 5 - 4 - 1 = 5 and 4
    // + 4 - 3 - 1 = 4.
    uMults(1) = uMults(2) = 5;
    vMults(1) = vMults(2) = 4;
    Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 4, 3);
    return BRepBuilderAPI_MakeFace(surface, 1e-7).Face();
}

TopoDS_Shape OcctRectangleSheet(double x0, double y0)
{
    gp_Pnt p[4] = {gp_Pnt(x0, y0, 0), gp_Pnt(x0 + 4, y0, 0), gp_Pnt(x0 + 4, y0 + 3, 0), gp_Pnt(x0, y0 + 3, 0)};
    BRepBuilderAPI_MakeWire wire;
    // The remainder closes the outline: the last edge joins p[3] to p[0].
    for (int i = 0; i < 4; ++i) wire.Add(BRepBuilderAPI_MakeEdge(p[i], p[(i + 1) % 4]).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire()).Face();
}

TopoDS_Shape OcctModel(const char* relative)
{
    TopoDS_Shape shape;
    BRep_Builder builder;
    const std::string path = std::string("/usr/share/opencascade/data/") + relative;
    if (!BRepTools::Read(shape, path.c_str(), builder)) return {};
    TopExp_Explorer solids(shape, TopAbs_SOLID);
    // Further solids in the model are ignored; a model without a solid is returned whole.
    return solids.More() ? solids.Current() : shape;
}


TopoDS_Edge NearestEdge(const TopoDS_Shape& shape, double x, double y, double z, double* distance)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_EDGE, all);
    const TopoDS_Vertex probe = BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex();
    TopoDS_Edge best;
    // Stays at 1e300, with a null edge as the result, when the shape has no edges. The strict
    // comparison below keeps the edge with the lowest index on a tie.
    double bestDistance = 1e300;
    for (int i = 1; i <= all.Extent(); ++i) {
        BRepExtrema_DistShapeShape d(probe, all(i));
        if (d.IsDone() && d.Value() < bestDistance) {
            bestDistance = d.Value();
            best = TopoDS::Edge(all(i));
        }
    }
    if (distance) *distance = bestDistance;
    return best;
}

TopoDS_Face NearestFace(const TopoDS_Shape& shape, double x, double y, double z, double* distance)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_FACE, all);
    const TopoDS_Vertex probe = BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex();
    TopoDS_Face best;
    double bestDistance = 1e300;
    for (int i = 1; i <= all.Extent(); ++i) {
        // Measures to the single bounded face, not to the solid, so a point inside still has a
        // distance: the centre of a 10 x 10 x 10 box gives 5, not 0.
        BRepExtrema_DistShapeShape d(probe, all(i));
        if (d.IsDone() && d.Value() < bestDistance) {
            bestDistance = d.Value();
            best = TopoDS::Face(all(i));
        }
    }
    if (distance) *distance = bestDistance;
    return best;
}

TopoDS_Vertex NearestVertex(const TopoDS_Shape& shape, double x, double y, double z, double* distance)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_VERTEX, all);
    const gp_Pnt p(x, y, z);
    TopoDS_Vertex best;
    double bestDistance = 1e300;
    for (int i = 1; i <= all.Extent(); ++i) {
        // Vertices are compared point to point, so no distance solver can fail here.
        const double d = BRep_Tool::Pnt(TopoDS::Vertex(all(i))).Distance(p);
        if (d < bestDistance) {
            bestDistance = d;
            best = TopoDS::Vertex(all(i));
        }
    }
    if (distance) *distance = bestDistance;
    return best;
}

double VolumeOf(IBody2* body)
{
    std::string text;
    if (FAILED(platform::BodyToBrepText(body, &text))) return -1;
    std::istringstream in(text);
    TopoDS_Shape shape;
    BRep_Builder builder;
    BRepTools::Read(shape, in, builder);
    GProp_GProps props;
    // The integral follows the orientation of the faces, so a solid turned inside out gives a
    // negative volume. Density is 1, which makes the mass the volume.
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

double AreaOf(IBody2* body)
{
    std::string text;
    // The result is negative so that it cannot be taken for an area.
    if (!body || FAILED(platform::BodyToBrepText(body, &text))) return -1;
    std::istringstream in(text);
    TopoDS_Shape shape;
    BRep_Builder builder;
    BRepTools::Read(shape, in, builder);
    GProp_GProps props;
    // For the default OcctBox the sum is 2 * (10 * 20 + 10 * 30 + 20 * 30) = 2200.
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

}  // namespace halvory::test
