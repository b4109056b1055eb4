#pragma once
// Triangle meshes of real solids, tessellated by OCCT (or read from STL with OCCT's reader),
// handed to the kernel the way the wall-thickness tool feeds a host tessellation. OCCT stays
// inside OcctMeshes.cpp.

#include <array>
#include <string>
#include <vector>

class qmtklLibBody;

namespace halvory::test {

using Point = std::array<double, 3>;

struct MeshFace {
    std::vector<Point> nodes;                 // this face's own nodes
    std::vector<std::array<int, 3>> triangles; // indices into nodes, outward order
};

struct Mesh {
    std::vector<MeshFace> faces;
    size_t TriangleCount() const;
};

// Analytic solids in millimetres; deflection is the chord tolerance of the tessellation.
Mesh MeshBox(double dx, double dy, double dz, double deflection);
Mesh MeshCylinder(double radius, double height, double deflection);
Mesh MeshTorus(double major, double minor, double deflection);
// An open-topped box with walls of the given thickness (outer size dx x dy x dz).
Mesh MeshHousing(double dx, double dy, double dz, double wall, double deflection);
// One face holding every triangle of the file; empty when the file cannot be read.
Mesh ReadStlMesh(const std::string& path);
std::vector<std::string> StlModels();

// As the tool does: per face AddFace, per triangle three face-level AddVertex and one
// AddFacet plus ComputeNormal, then BuildTopology. Vertices merge within each face only.
void BuildFaceByFace(qmtklLibBody& body, const Mesh& mesh);
// As the STL reader does: body-level vertices shared across faces, then BuildTopology.
void BuildMerged(qmtklLibBody& body, const Mesh& mesh);

} // namespace halvory::test
