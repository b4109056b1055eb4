#pragma once

// OCCT bodies for the check tests and OCCT's own measures of them, against which the checks'
// findings are held. Only the tests include this header.

#include <set>
#include <vector>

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
    // BRepGProp.
    double Area(int face) const { return m_areas[face]; }
    const std::vector<int>& FacesOfEdge(int edge) const { return m_edgeFaces[edge]; }
    const std::set<int>& EdgesOfFace(int face) const { return m_faceEdges[face]; }
    // ShapeAnalysis_CheckSmallFace's verdict: the face shrinks to a spot within tol.
    bool IsSpotFace(int face, double tol) const;

    // The OCCT numbers of a host edge (by its middle point) and of a host face (by its edges);
    // 0 when none matches.
    int EdgeOf(IEdge* edge) const;
    int FaceOf(IFace2* face) const;

private:
    TopoDS_Shape m_shape;
    TopTools_IndexedMapOfShape m_edges, m_faces;
    std::vector<double> m_lengths, m_perimeters, m_areas;
    std::vector<std::vector<int>> m_edgeFaces;
    std::vector<std::set<int>> m_faceEdges;
};

}  // namespace halvory::test
