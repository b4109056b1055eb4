#pragma once

// OCCT bodies for the check tests and OCCT's own measures of them, against which the checks'
// findings are held. Only the tests include this header.

#include <set>
#include <string>
#include <vector>

#include <Geom_BSplineCurve.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"

namespace halvory::test {

// A 10 mm cube with a second one fused on its top, shifted sideways by `shift`: short steps at
// both ends and a strip `shift` wide on either side.
TopoDS_Shape ShiftedBoxes(double shift);
// A 10 mm cube with a block of side `side` standing on one corner of its top face.
TopoDS_Shape BoxWithCornerBlock(double side);
// A 10 mm cube with a dx x dy x dz pad standing in the middle of its top face.
TopoDS_Shape BoxWithPad(double dx, double dy, double dz);
// A planar dx x dy rectangle sheet.
TopoDS_Shape RectangleSheet(double dx, double dy);

// A planar disc of radius r bounded by one circular edge.
TopoDS_Shape PlanarDisc(double r);
// A planar side x side square with a round hole of radius r in its middle.
TopoDS_Shape SquareWithHole(double side, double r);
// A planar sheet over [0, 10] x [0, height] whose bottom side is an arc bowing up into it by
// sag at its middle.
TopoDS_Shape ConcaveStrip(double height, double sag);
// A 10 mm cube with one edge chamfered by the distance.
TopoDS_Shape ChamferedCube(double distance);
// A prism of height 5 over an isosceles triangle with the apex angle (degrees) at the origin
// and legs of about 10 along x.
TopoDS_Shape WedgePrism(double apexDegrees);
// A 10 mm cube less a cylinder along x that grazes its top face: the material between the top
// and the cut narrows to a blade of angleDegrees (normals 180 - angleDegrees apart).
TopoDS_Shape GrazingCylinderCut(double angleDegrees);
// Two 10 x 10 planar faces sewn along one edge, opened to the inner angle (degrees).
TopoDS_Shape FoldedSheet(double degrees);
// Two boxes, the second moved by (dx, dy, dz), as one compound.
TopoDS_Shape TwoBoxes(double dx, double dy, double dz);

// The bodies of one of OCCT's sample models (under /usr/share/opencascade/data): its solids, or
// the whole shape when it has none. BREP, STEP and IGES, in the file's own unit. Empty when the
// file cannot be read.
std::vector<TopoDS_Shape> SampleBodies(const std::string& relative);

// A clamped cubic B-spline over the knots 0, 1, 2 with the interior knot of the multiplicity;
// poles holds multiplicity + 4 points.
Handle(Geom_BSplineCurve) CubicWithKnot(int multiplicity, const std::vector<gp_Pnt>& poles);
// The sheet swept from the curve 5 along z: two copies of the curve and two lines.
TopoDS_Shape CurvePrism(const Handle(Geom_Curve)& curve);
// A B-spline sheet, cubic with a knot of multiplicity 3 in one direction (v when alongV) and
// linear in the other; its control rows bend at the knot line, or run straight across it.
TopoDS_Shape KnotLineSheet(bool bent, bool alongV);

// OCCT's view of a shape: its edges and faces numbered, their lengths, perimeters and areas.
class OcctMeasures {
public:
    explicit OcctMeasures(const TopoDS_Shape& shape);

    int EdgeCount() const { return m_edges.Extent(); }
    int FaceCount() const { return m_faces.Extent(); }
    // GCPnts_AbscissaPoint over the curve and range ShapeAnalysis_Edge gives.
    double Length(int edge) const { return m_lengths[edge]; }
    // Sum of the face's edge lengths.
    double Perimeter(int face) const { return m_perimeters[face]; }
    // The same without seam edges, which the host does not show.
    double BoundaryPerimeter(int face) const { return m_boundaryPerimeters[face]; }
    // BRepGProp.
    double Area(int face) const { return m_areas[face]; }
    const std::vector<int>& FacesOfEdge(int edge) const { return m_edgeFaces[edge]; }
    const std::set<int>& EdgesOfFace(int face) const { return m_faceEdges[face]; }
    // ShapeAnalysis_CheckSmallFace's verdict: the face shrinks to a spot within tol.
    bool IsSpotFace(int face, double tol) const;
    // ShapeAnalysis_CheckSmallFace's verdict: the face is a strip at most tol wide.
    bool IsStripFace(int face, double tol) const;
    // Number of wires of the face and whether any of its edges is curved.
    int WireCount(int face) const;
    bool HasCurvedEdge(int face) const;
    // Degrees between the normals of the edge's two faces at the edge's middle
    // (BRepLProp_SLProps, the face orientation applied); 0 for an edge with fewer faces.
    double NormalAngle(int edge) const;
    // Degrees between the arriving and leaving tangents at every corner of every wire of the
    // face, in wire order (BRepTools_WireExplorer, BRepAdaptor_Curve).
    std::vector<double> CornerAngles(int face) const;
    // Whether the edge's curve is a B-spline (GeomAbs_BSplineCurve).
    bool IsBSplineEdge(int edge) const;
    // Whether a B-spline edge or face changes direction at a positional knot: C0 by
    // BRepAdaptor's continuity with more than one C1 interval, and at some knot of multiplicity
    // degree the one-sided derivatives (LocalD1) point different ways.
    bool CurveKinks(int edge) const;
    // A face kinks where a knot line inside the face's parameter box does.
    bool SurfaceKinks(int face) const;

    // The OCCT numbers of a host edge (by its middle point) and of a host face (by its edges);
    // 0 when none matches.
    int EdgeOf(IEdge* edge) const;
    int FaceOf(IFace2* face) const;

private:
    TopoDS_Shape m_shape;
    TopTools_IndexedMapOfShape m_edges, m_faces;
    std::vector<double> m_lengths, m_perimeters, m_boundaryPerimeters, m_areas;
    std::vector<std::set<int>> m_faceBoundaries;
    std::vector<std::vector<int>> m_edgeFaces;
    std::vector<std::set<int>> m_faceEdges;
};

}  // namespace halvory::test
