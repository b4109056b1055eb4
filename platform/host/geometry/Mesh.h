// Private: the modeller mesh of a body's topology, shared by face display triangles and
// tessellations. Each topology (Generation) meshes a private copy of its shape, so a mesh
// depends on that body alone.
#pragma once

#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>

namespace halvory::platform::geometry {

struct Generation;

// 1/1000 of the shape's box diagonal (1e-3 for an empty box).
double DefaultMeshTolerance(const TopoDS_Shape& shape);
// Meshes the topology with a chord tolerance (<= 0: the default) and an angle tolerance unless
// it is already meshed with the same values. minSize > 0 keeps every triangle side at least that
// long (the display mesh); 0 leaves it to the mesher. False when the modeller fails.
bool EnsureMesh(Generation& gen, double tolerance, double angle = 0.5, double minSize = 0.0);
// The mesh that a face's display triangles come from when the body has none: the default chord
// tolerance and angle, and no triangle side below five times the tolerance (1/200 of the body's
// box diagonal), so that a B-spline face of thousands of knots is not meshed knot by knot. A
// body whose tolerance lies below 1e-4 is meshed on a copy enlarged to that tolerance and its
// points brought back (the mesher's fixed precisions make a tiny body's faces slow to mesh);
// such a mesh keeps no parameter nodes.
bool EnsureDisplayMesh(Generation& gen);
// The triangles of the face at `faceIndex` (faceMap order, from 0) in the current mesh; null
// when the topology is not meshed or the face got none. `loc` places them.
Handle(Poly_Triangulation) MeshOfFace(const Generation& gen, int faceIndex, TopLoc_Location& loc);
// The nodes of `edge` (a sub-shape of the face, oriented as the face uses it) on that face's
// triangles; null when there are none.
Handle(Poly_PolygonOnTriangulation) MeshOfEdge(const Generation& gen, const TopoDS_Edge& edge,
                                               const Handle(Poly_Triangulation)& triangles,
                                               const TopLoc_Location& loc);

}  // namespace halvory::platform::geometry
