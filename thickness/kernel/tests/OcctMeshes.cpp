#include "thickness/kernel/tests/OcctMeshes.h"

#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <filesystem>

namespace halvory::test {

size_t Mesh::TriangleCount() const
{
    size_t n = 0;
    for (const MeshFace& f : faces)
        n += f.triangles.size();
    return n;
}

namespace {

Mesh Tessellate(const TopoDS_Shape& shape, double deflection)
{
    BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, 0.3, Standard_False);
    Mesh mesh;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face face = TopoDS::Face(ex.Current());
        TopLoc_Location loc;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
        if (tri.IsNull())
            continue;
        MeshFace out;
        const gp_Trsf trsf = loc.Transformation();
        for (int i = 1; i <= tri->NbNodes(); ++i) {
            const gp_Pnt p = tri->Node(i).Transformed(trsf);
            out.nodes.push_back({p.X(), p.Y(), p.Z()});
        }
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= tri->NbTriangles(); ++i) {
            int a, b, c;
            tri->Triangle(i).Get(a, b, c);
            if (reversed)
                std::swap(b, c);
            out.triangles.push_back({a - 1, b - 1, c - 1});
        }
        mesh.faces.push_back(std::move(out));
    }
    return mesh;
}

} // namespace

Mesh MeshBox(double dx, double dy, double dz, double deflection)
{
    return Tessellate(BRepPrimAPI_MakeBox(dx, dy, dz).Shape(), deflection);
}

Mesh MeshCylinder(double radius, double height, double deflection)
{
    return Tessellate(BRepPrimAPI_MakeCylinder(radius, height).Shape(), deflection);
}

Mesh MeshTorus(double major, double minor, double deflection)
{
    return Tessellate(BRepPrimAPI_MakeTorus(major, minor).Shape(), deflection);
}

Mesh MeshHousing(double dx, double dy, double dz, double wall, double deflection)
{
    const TopoDS_Shape outer = BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
    const TopoDS_Shape inner =
        BRepPrimAPI_MakeBox(gp_Pnt(wall, wall, wall), gp_Pnt(dx - wall, dy - wall, dz + 1)).Shape();
    BRepAlgoAPI_Cut cut(outer, inner);
    return Tessellate(cut.Shape(), deflection);
}

Mesh ReadStlMesh(const std::string& path)
{
    Mesh mesh;
    Handle(Poly_Triangulation) tri = RWStl::ReadFile(path.c_str());
    if (tri.IsNull())
        return mesh;
    MeshFace out;
    for (int i = 1; i <= tri->NbNodes(); ++i) {
        const gp_Pnt p = tri->Node(i);
        out.nodes.push_back({p.X(), p.Y(), p.Z()});
    }
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
        int a, b, c;
        tri->Triangle(i).Get(a, b, c);
        out.triangles.push_back({a - 1, b - 1, c - 1});
    }
    mesh.faces.push_back(std::move(out));
    return mesh;
}

std::vector<std::string> StlModels()
{
    std::vector<std::string> out;
    const std::filesystem::path dir = "/usr/share/opencascade/data/stl";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".stl")
            out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

void BuildFaceByFace(qmtklLibBody& body, const Mesh& mesh)
{
    int faceId = 1, facetId = 0;
    for (const MeshFace& mf : mesh.faces) {
        qmtklLibFace* face = body.AddFace(faceId++, nullptr);
        for (const auto& t : mf.triangles) {
            qmtklLibVertex* v[3];
            for (int k = 0; k < 3; ++k) {
                const Point& p = mf.nodes[size_t(t[size_t(k)])];
                v[k] = face->AddVertex(p[0], p[1], p[2], nullptr);
            }
            if (qmtklLibFacet* f = face->AddFacet(v[0], v[1], v[2], facetId++, nullptr))
                f->ComputeNormal();
        }
    }
    body.BuildTopology();
}

void BuildMerged(qmtklLibBody& body, const Mesh& mesh)
{
    int faceId = 1, facetId = 0;
    for (const MeshFace& mf : mesh.faces) {
        qmtklLibFace* face = body.AddFace(faceId++, nullptr);
        std::vector<qmtklLibVertex*> nodes;
        nodes.reserve(mf.nodes.size());
        for (const Point& p : mf.nodes)
            nodes.push_back(body.AddVertex(p[0], p[1], p[2], nullptr));
        for (const auto& t : mf.triangles)
            if (qmtklLibFacet* f = face->AddFacet(nodes[size_t(t[0])], nodes[size_t(t[1])], nodes[size_t(t[2])],
                                                  facetId++, nullptr))
                f->ComputeNormal();
    }
    body.BuildTopology();
}

} // namespace halvory::test
