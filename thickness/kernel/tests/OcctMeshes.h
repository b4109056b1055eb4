#pragma once
// Triangle meshes of real solids, tessellated by OCCT (or read from STL with OCCT's reader),
// handed to the kernel the way the wall-thickness tool feeds a host tessellation. OCCT stays
// inside OcctMeshes.cpp.

#include <array>
#include <memory>
#include <string>
#include <vector>

class qmtklLibBody;
class TopoDS_Shape;

namespace halvory::test {

using Point = std::array<double, 3>;

struct MeshFace {
    std::vector<Point> nodes;                 // this face's own nodes
    std::vector<std::array<int, 3>> triangles; // indices into nodes, outward order
};

struct Mesh {
    std::vector<MeshFace> faces;
    std::shared_ptr<const void> shape; // the exact solid, for RayDistance (null for STL)
    size_t TriangleCount() const;
};

// The exact solid of a mesh, made ready once for the many points and rays a test asks about
// (OCCT's classifier and intersector each build their search structures over the whole solid).
// A mesh without one (read from STL) contains no point and meets no ray.
class ExactSolid {
public:
    explicit ExactSolid(const Mesh& mesh);
    ~ExactSolid();
    ExactSolid(const ExactSolid&) = delete;
    ExactSolid& operator=(const ExactSolid&) = delete;

    // Whether the point lies in the solid or on its boundary.
    bool Contains(const double point[3]) const;
    // Distance along the unit direction from origin to the first point of the solid's boundary
    // beyond minimum; -1 when the ray leaves without meeting it.
    double RayDistance(const double origin[3], const double direction[3], double minimum) const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Any OCCT solid, tessellated with the chord tolerance deflection.
Mesh MeshOfShape(const TopoDS_Shape& shape, double deflection);

// Analytic solids in millimetres; deflection is the chord tolerance of the tessellation.
Mesh MeshBox(double dx, double dy, double dz, double deflection);
Mesh MeshCylinder(double radius, double height, double deflection);
Mesh MeshTorus(double major, double minor, double deflection);
// An open-topped box with walls of the given thickness (outer size dx x dy x dz).
Mesh MeshHousing(double dx, double dy, double dz, double wall, double deflection);
// A tube (outer radius R, inner r, length along z), a hollow sphere, a plate with a rib
// standing on it (T profile) and an L-shaped corner of two plates.
Mesh MeshTube(double outer, double inner, double length, double deflection);
Mesh MeshHollowSphere(double outer, double inner, double deflection);
Mesh MeshRibbedPlate(double deflection);
Mesh MeshCorner(double deflection);
// A sheet of n x n squares, two triangles each, in the z = 0 plane with a box of thickness
// added below it: a closed slab of size n x n x thickness with fine top facets.
Mesh MeshFineSlab(int n, double thickness);
// Two concentric tubes in one shape (outer tube 20/15, inner tube 10/5, 10 long along z): a
// cut across them has a ring with an island inside its hole.
Mesh MeshNestedTubes(double deflection);

// The first body of a part file the sample generator wrote (its BREP text), in millimetres and
// tessellated; empty when the file cannot be read.
Mesh MeshSampleBody(const std::string& path, double deflection);

// The exact solid cut by the plane: the total length of the section's edges
// (BRepAlgoAPI_Section) and the area of the section's faces (the solid's common part with
// the plane).
struct ExactSection {
    double length = 0;
    double area = 0;
};
ExactSection SectionOf(const Mesh& mesh, const double point[3], const double normal[3]);

// One face holding every triangle of the file; empty when the file cannot be read.
Mesh ReadStlMesh(const std::string& path);
std::vector<std::string> StlModels();

// The meshes the ray benchmark times: hollow spheres (3 mm wall) and fine slabs from about
// 10^3 to 10^6 facets, then the STL models of occt-misc. nominalFacets tells the size before
// the mesh is made (the STL models' counts as read); make builds it.
struct BenchmarkMesh {
    std::string name;
    long nominalFacets;
    Mesh (*make)(const std::string& arg);
    std::string arg; // the STL path, or the size parameter in text
};
std::vector<BenchmarkMesh> BenchmarkMeshes();

// As the tool does: per face AddFace, per triangle three face-level AddVertex and one
// AddFacet plus ComputeNormal, then BuildTopology. Vertices merge within each face only.
// inward: triangles handed over reversed, so that the facet normals point into the material
// as the thickness methods need.
void BuildFaceByFace(qmtklLibBody& body, const Mesh& mesh, bool inward = false);
// As the STL reader does: body-level vertices shared across faces, then BuildTopology.
void BuildMerged(qmtklLibBody& body, const Mesh& mesh, bool inward = false);

} // namespace halvory::test
