#pragma once
// Single OCCT faces on a plane, a cylinder and a B-spline surface, tessellated by OCCT, with
// the surface's own measures (distance, projection, points by parameter) for the tests of the
// surface remesher. OCCT stays inside OcctSurfacePatches.cpp.

#include "thickness/kernel/tests/OcctMeshes.h"

#include <memory>
#include <string>

namespace halvory::test {

struct SurfacePatch {
    std::string name;
    MeshFace mesh;                        // the face's tessellation, in the face's orientation
    bool reversed = false;                // the face (and its triangles) reversed
    std::shared_ptr<const void> surface;  // the face's surface
    double deflection = 0;                // the chord tolerance of the tessellation
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0; // the face's parameter range
};

// A tilted plane 40 x 30; half a cylinder of radius 10 and length 30 (concave: reversed, its
// triangles and normals face the axis); a B-spline patch of about 40 x 30 with a bump and a
// hollow. Tessellated with the chord tolerance deflection and an angle of one degree.
SurfacePatch PlanePatch(double deflection);
SurfacePatch CylinderPatch(double deflection, bool concave);
SurfacePatch BSplinePatch(double deflection);

// Distance from p to the patch's surface within the face's parameter range.
double SurfaceDistance(const SurfacePatch& patch, const Point& p);
// The point of the surface nearest p.
Point ProjectOnSurface(const SurfacePatch& patch, const Point& p);
// The unit normal of the surface at its point nearest p, facing as the face does.
Point SurfaceNormal(const SurfacePatch& patch, const Point& p);
// The surface point at (u, v).
Point SurfacePoint(const SurfacePatch& patch, double u, double v);
// The surface sampled on an nu x nv grid of cells over the face's parameter range, two
// triangles a cell, facing as the tessellation does.
MeshFace GridOf(const SurfacePatch& patch, int nu, int nv);

} // namespace halvory::test
