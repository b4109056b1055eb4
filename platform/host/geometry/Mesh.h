// Private: the modeller mesh of a body, shared by face display triangles and tessellations.
#pragma once

#include <TopoDS_Shape.hxx>

namespace halvory::platform::geometry {

class BodyObj;

// 1/1000 of the shape's box diagonal (1e-3 for an empty box).
double DefaultMeshTolerance(const TopoDS_Shape& shape);
// Meshes the body with a chord tolerance (< 0: the default) and an angle tolerance unless it
// is already meshed with the same values. False when the modeller fails.
bool EnsureMesh(BodyObj& body, double tolerance, double angle = 0.5);

}  // namespace halvory::platform::geometry
