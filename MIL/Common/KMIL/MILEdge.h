#pragma once

// Modeller-independent edge and the operations on lists of edges: the host edge wrapper's
// forwarders, the edge's ends, faces and tangent neighbours, and the chain tests of edges
// joined end to end.

#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/Common/KMIL/MILHandle.h"

class MILCoEdge;
class MILCurve;
class MILFace;
class MILVertex;

class MILEdge : public MILHandle<MDLEdge> {
public:
    using MILHandle::MILHandle;
    using MILHandle::operator=;
    MILEdge() = default;

    // Record forwarders.
    MILResult<MDLEntity> GetEntity() const;
    MILResult<bool> GetParamInfo(double t, mil_position* point, mil_unit_vector* tangent) const;
    MILResult<bool> GetStartEndParamsPos(double* startParam, double* endParam, mil_position* startPoint,
                                         mil_position* endPoint) const;
    // Always the empty box.
    MILResult<mil_box> GetBox() const;
    MILResult<double> GetLength() const;
    MILResult<bool> GetClosestPointOn(const mil_position& point, mil_position& nearest, double& param) const;
    MILResult<bool> IsPointOn(const mil_position& point) const;
    MILResult<bool> EdgeInFaceSense(const MILFace& face) const;
    MILResult<int> GetAllCoEdges(MILEntityList& list) const;
    // The two faces of the edge (the second null on a sheet's boundary).
    MILResult<bool> AdjFaces(MILFace& first, MILFace& second) const;
    void GetAdjFaces(MILFace& first, MILFace& second) const;

    // Value and handle forwarders.
    bool QueryFlag() const;
    MILCurve Curve() const;
    MILCoEdge FirstCoEdge() const;
    MILVertex StartVertex() const;
    MILVertex EndVertex() const;
    MDLEntity Entity() const;
    // 2 when the edge's end points could be read, else 0.
    int GetEndPoints(mil_position& start, mil_position& end) const;

    // One output of GetStartEndParamsPos each, with its status.
    MILResult<double> GetStartParam() const;
    MILResult<double> GetEndParam() const;
    MILResult<mil_position> GetStartPoint() const;
    MILResult<mil_position> GetEndPoint() const;
    // The mid point of the edge's first co-edge.
    MILResult<mil_position> GetMidPoint() const;

    // The layer's curve kind (0 line, 1 circle, 2 ellipse, other host kinds as they are) in kind,
    // 8 until read; the value is the recognised flag. Lines and circles, and ellipses when
    // acceptEllipse, come from the host. Other curves are recognised once: the recognised
    // curve's text is cached on the edge and trusted afterwards; a recognised line, circle or
    // ellipse gives 0, 1 or 2 with the flag set, anything else the host kind with the flag
    // clear. A cached text that does not parse counts as none.
    MILResult<bool> GetCurveType(int& kind, bool acceptEllipse) const;
    // The line, circle or ellipse of the edge: from the cached text when the curve was
    // recognised (from a fresh recognition when the cache holds no readable text), else from
    // the host curve. Status 3 for an edge of another kind.
    MILResult<bool> GetLineParams(mil_position& root, mil_vector& direction) const;
    MILResult<bool> GetCircleParams(mil_position& centre, mil_vector& axis, double& radius) const;
    // From a recognised ellipse: the major axis is the stored semi-axis (not normalised), the
    // minor axis its cross product with the stored normal.
    MILResult<bool> GetEllipseParams(mil_position& centre, double& majorRadius, mil_vector& majorAxis,
                                     double& minorRadius, mil_vector& minorAxis) const;
    // GetCurveType with ellipses, mapped to the layer's curve kinds; 8 on failure.
    int CurveType() const;

    // Adds the face of each co-edge of the edge, each once; always true.
    bool GetFaces(MILEntityList& list) const;
    // Adds once each the other edges that meet this one at an end of one of its co-edges, in
    // the co-edge's loop, with tangents parallel there (TangentAtCommonEnd). False for a null
    // edge or when the host cannot enumerate the edge's co-edges.
    bool GetTangentNeighbours(MILEntityList& list) const;

    // A new handle on the host edge (one reference more while it lives).
    MDLEdge GetMDLEdge() const;
};

// Whether the two edges' curves are of the same layer kind (host kinds, no recognition).
bool SameCurveType(const MILEdge& a, const MILEdge& b);
// Whether p and q have an end in common (same_point), tried start of p against start and end of
// q, then end of p against both; point, when given, receives p's end that matched.
bool EdgesShareEnd(const MILEdge& p, const MILEdge& q, mil_position* point);
// Whether each two consecutive edges of the list (host edges) share an end; closed tells
// whether the chain also comes back to its first edge. False for an empty list.
bool IsChain(const MILEntityList& edges, bool& closed);
// The edges of the list (host edges) in chain order, from one end of the chain to the other,
// added to ordered with a reference each. False for an empty list and for edges that do not
// form one chain.
bool OrderAsChain(const MILEntityList& edges, MILEntityList& ordered);
