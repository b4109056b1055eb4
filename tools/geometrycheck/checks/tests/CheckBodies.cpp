#include "tools/geometrycheck/checks/tests/CheckBodies.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <ShapeAnalysis_CheckSmallFace.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MILEntityList.h"
#include "MIL/tests/MilOcctShapes.h"

namespace halvory::test {

namespace {

TopoDS_Shape Fused(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    BRepAlgoAPI_Fuse fuse(a, b);
    return fuse.Shape();
}

TopoDS_Shape BoxAt(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

}  // namespace

TopoDS_Shape ShiftedBoxes(double shift) { return Fused(BoxAt(0, 0, 0, 10, 10, 10), BoxAt(0, shift, 10, 10, 10, 10)); }

TopoDS_Shape BoxWithCornerBlock(double side)
{
    return Fused(BoxAt(0, 0, 0, 10, 10, 10), BoxAt(10 - side, 10 - side, 10, side, side, side));
}

TopoDS_Shape BoxWithPad(double dx, double dy, double dz)
{
    return Fused(BoxAt(0, 0, 0, 10, 10, 10), BoxAt(5 - dx / 2, 5 - dy / 2, 10, dx, dy, dz));
}

TopoDS_Shape RectangleSheet(double dx, double dy)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, dx, 0, dy).Face();
}

OcctMeasures::OcctMeasures(const TopoDS_Shape& shape) : m_shape(shape)
{
    TopExp::MapShapes(shape, TopAbs_EDGE, m_edges);
    TopExp::MapShapes(shape, TopAbs_FACE, m_faces);
    m_lengths.assign(m_edges.Extent() + 1, 0.0);
    m_edgeFaces.assign(m_edges.Extent() + 1, {});
    m_perimeters.assign(m_faces.Extent() + 1, 0.0);
    m_areas.assign(m_faces.Extent() + 1, 0.0);
    m_faceEdges.assign(m_faces.Extent() + 1, {});

    ShapeAnalysis_Edge analysis;
    for (int e = 1; e <= m_edges.Extent(); ++e) {
        const TopoDS_Edge& edge = TopoDS::Edge(m_edges(e));
        Handle(Geom_Curve) curve;
        double first = 0, last = 0;
        if (BRep_Tool::Degenerated(edge) || !analysis.Curve3d(edge, curve, first, last, false)) continue;
        GeomAdaptor_Curve adaptor(curve, first, last);
        m_lengths[e] = GCPnts_AbscissaPoint::Length(adaptor, first, last);
    }
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
    for (int e = 1; e <= m_edges.Extent(); ++e) {
        const int i = ancestors.FindIndex(m_edges(e));
        if (i == 0) continue;
        for (const TopoDS_Shape& face : ancestors(i)) m_edgeFaces[e].push_back(m_faces.FindIndex(face));
    }
    for (int f = 1; f <= m_faces.Extent(); ++f) {
        TopTools_IndexedMapOfShape faceEdges;
        TopExp::MapShapes(m_faces(f), TopAbs_EDGE, faceEdges);
        for (int k = 1; k <= faceEdges.Extent(); ++k) {
            const int e = m_edges.FindIndex(faceEdges(k));
            if (BRep_Tool::Degenerated(TopoDS::Edge(faceEdges(k)))) continue;
            m_faceEdges[f].insert(e);
            m_perimeters[f] += m_lengths[e];
        }
        GProp_GProps props;
        BRepGProp::SurfaceProperties(m_faces(f), props);
        m_areas[f] = props.Mass();
    }
}

bool OcctMeasures::IsSpotFace(int face, double tol) const
{
    ShapeAnalysis_CheckSmallFace check;
    return check.CheckSpotFace(TopoDS::Face(m_faces(face)), tol) != 0;
}

int OcctMeasures::EdgeOf(IEdge* host) const
{
    const MILEdge edge(host);
    double t0 = 0, t1 = 0;
    if (!edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).ok()) return 0;
    mil_position middle;
    if (!edge.GetParamInfo(0.5 * (t0 + t1), &middle, nullptr).ok()) return 0;
    double distance = 1.0;
    const TopoDS_Edge nearest = NearestEdge(m_shape, middle.x, middle.y, middle.z, &distance);
    if (nearest.IsNull() || distance > 1e-9) return 0;
    return m_edges.FindIndex(nearest);
}

int OcctMeasures::FaceOf(IFace2* host) const
{
    MILEntityList edges;
    MILFace(host).GetEdges(edges);
    std::set<int> numbers;
    for (int i = 0; i < edges.GetCount(); ++i) numbers.insert(EdgeOf(static_cast<IEdge*>(edges.GetAt(i))));
    // The host shows no seam: a closed face without edges is the shape's only face.
    if (numbers.empty()) return m_faces.Extent() == 1 ? 1 : 0;
    for (int f = 1; f <= m_faces.Extent(); ++f)
        if (m_faceEdges[f] == numbers) return f;
    return 0;
}

}  // namespace halvory::test
