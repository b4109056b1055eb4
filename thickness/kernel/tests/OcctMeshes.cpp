/*
 * Makes triangle meshes for the kernel's tests and loads them into a kernel body. Solids are built
 * with OCCT primitives and Booleans, or read from a file, then meshed into plain node and index
 * lists; the fine slab is written out directly. A mesh made from an OCCT solid carries that solid
 * along behind a void pointer, and the exact section, containment and ray queries cast it back, so
 * a mesh without one gives them an empty answer. The build functions feed the lists to a body and
 * finish with its topology.
 */
#include "thickness/kernel/tests/OcctMeshes.h"

#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <nlohmann/json.hpp>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <gp_Pln.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>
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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace halvory::test {

size_t Mesh::TriangleCount() const
{
    size_t n = 0;
    for (const MeshFace& f : faces)
        n += f.triangles.size();
    return n;
}

namespace {

// Meshes the shape in place and copies the triangulation out, one MeshFace per OCCT face that has
// one. Nodes on an edge between two faces appear in both lists, since a face has its own
// numbering.
Mesh Tessellate(const TopoDS_Shape& shape, double deflection)
{
    // The constructor does the meshing and leaves the triangles on the shape's faces, so it must
    // run before the loop reads them. Deflection is absolute, not relative to edge size, the
    // angular limit is 0.3 radians, and meshing stays on one thread.
    BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, 0.3, Standard_False);
    Mesh mesh;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face face = TopoDS::Face(ex.Current());
        TopLoc_Location loc;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
        if (tri.IsNull())
            continue;
        MeshFace out;
        // Nodes are stored in the face's local frame; without its location a moved face would land
        // in the wrong place.
        const gp_Trsf trsf = loc.Transformation();
        for (int i = 1; i <= tri->NbNodes(); ++i) {
            const gp_Pnt p = tri->Node(i).Transformed(trsf);
            out.nodes.push_back({p.X(), p.Y(), p.Z()});
        }
        // OCCT winds triangles by the underlying surface, not by the face. On a reversed face two
        // corners are swapped, so that 1, 2, 3 becomes 1, 3, 2 and the winding is outward again.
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
    mesh.shape = std::make_shared<TopoDS_Shape>(shape);
    return mesh;
}

// Several tests mesh the same solids with the same deflection, or read the same STL models:
// in the test program each mesh is made once and copied out (the copy costs far less than OCCT's
// Booleans, mesher and reader under the sanitizers). Each copy has an exact solid of its own,
// with its triangulation, as a fresh one would: OCCT's Booleans on a test's solid may settle its
// tolerances. The benchmarks, which make each mesh once and report the process's peak memory,
// keep none.
Mesh Kept(const std::string& key, const std::function<Mesh()>& make)
{
#ifdef HALVORY_KEEP_TEST_MESHES
    static std::map<std::string, Mesh> kept;
    auto it = kept.find(key);
    // make runs at the first request for a key, so the key must hold every input that shapes the
    // mesh; two solids under one key would give the second caller the first one's mesh.
    if (it == kept.end())
        it = kept.emplace(key, make()).first;
    Mesh mesh = it->second;
    // The copied Mesh still points at the kept solid, so its pointer is replaced by a deep copy;
    // STL meshes have no solid and skip this.
    if (mesh.shape)
        mesh.shape = std::make_shared<TopoDS_Shape>(
            BRepBuilderAPI_Copy(*static_cast<const TopoDS_Shape*>(mesh.shape.get()), Standard_True, Standard_True)
                .Shape());
    return mesh;
#else
    (void)key;
    return make();
#endif
}

// Builds the lookup key from the kind of solid and its sizes. Seventeen significant digits tell
// any two different doubles apart, and the space before each value keeps 1, 23 from reading like
// 12, 3. A box of 10, 20, 5 at deflection 0.5 gives "box 10 20 5 0.5".
std::string Key(const char* kind, std::initializer_list<double> values)
{
    std::string key = kind;
    char text[32];
    for (double v : values) {
        std::snprintf(text, sizeof text, " %.17g", v);
        key += text;
    }
    return key;
}

// The triangles of an STL file as OCCT reads them, in one face.
Mesh ReadStlFile(const std::string& path)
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

} // namespace

Mesh MeshOfShape(const TopoDS_Shape& shape, double deflection)
{
    return Tessellate(shape, deflection);
}

Mesh MeshTube(double outer, double inner, double length, double deflection)
{
    return Kept(Key("tube", {outer, inner, length, deflection}), [=] {
        BRepAlgoAPI_Cut cut(BRepPrimAPI_MakeCylinder(outer, length).Shape(), BRepPrimAPI_MakeCylinder(inner, length).Shape());
        return Tessellate(cut.Shape(), deflection);
    });
}

Mesh MeshHollowSphere(double outer, double inner, double deflection)
{
    return Kept(Key("hollow sphere", {outer, inner, deflection}), [=] {
        BRepAlgoAPI_Cut cut(BRepPrimAPI_MakeSphere(outer).Shape(), BRepPrimAPI_MakeSphere(inner).Shape());
        return Tessellate(cut.Shape(), deflection);
    });
}

Mesh MeshRibbedPlate(double deflection)
{
    return Kept(Key("ribbed plate", {deflection}), [=] {
        // Plate 100 x 60 x 5; rib 4 thick and 20 high along the middle of the top.
        const TopoDS_Shape plate = BRepPrimAPI_MakeBox(100, 60, 5).Shape();
        const TopoDS_Shape rib = BRepPrimAPI_MakeBox(gp_Pnt(0, 28, 5), gp_Pnt(100, 32, 25)).Shape();
        BRepAlgoAPI_Fuse fuse(plate, rib);
        // Merges the coplanar pieces a Boolean leaves, here the ends of plate and rib, so that the
        // T-shaped end is one face.
        fuse.SimplifyResult();
        return Tessellate(fuse.Shape(), deflection);
    });
}

Mesh MeshCorner(double deflection)
{
    return Kept(Key("corner", {deflection}), [=] {
        // Two 6 mm plates meeting at a right angle, 80 mm long legs, 40 mm wide.
        const TopoDS_Shape floor = BRepPrimAPI_MakeBox(80, 40, 6).Shape();
        const TopoDS_Shape wall = BRepPrimAPI_MakeBox(6, 40, 80).Shape();
        BRepAlgoAPI_Fuse fuse(floor, wall);
        fuse.SimplifyResult();
        return Tessellate(fuse.Shape(), deflection);
    });
}

// Writes the slab without OCCT, so it has no exact solid and the exact queries have nothing to
// answer from. thickness is expected positive: the bottom lies at z = -thickness.
Mesh MeshFineSlab(int n, double thickness)
{
    Mesh mesh;
    MeshFace top;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            top.nodes.push_back({double(i), double(j), 0.0});
    // Must match the push order above, i outer and j inner: with n = 2, node(1, 2) is 1 * 3 + 2 =
    // 5, the sixth node pushed.
    auto node = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            top.triangles.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
            top.triangles.push_back({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
        }
    mesh.faces.push_back(std::move(top));
    // The rest of the closed slab: five faces of two triangles each, outward.
    const double N = n, t = -thickness;
    // Corners 0 to 3 are the bottom and 4 to 7 the top, in the same order, so corner k + 4 lies
    // above corner k. The quads below run counter-clockwise seen from outside; the first, 0 3 2 1,
    // faces down.
    const Point c[8] = {{0, 0, t}, {N, 0, t}, {N, N, t}, {0, N, t}, {0, 0, 0}, {N, 0, 0}, {N, N, 0}, {0, N, 0}};
    const int quads[5][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads) {
        MeshFace f;
        for (int k : q)
            f.nodes.push_back(c[k]);
        f.triangles.push_back({0, 1, 2});
        f.triangles.push_back({0, 2, 3});
        mesh.faces.push_back(std::move(f));
    }
    return mesh;
}

Mesh MeshBox(double dx, double dy, double dz, double deflection)
{
    return Kept(Key("box", {dx, dy, dz, deflection}), [=] {
        return Tessellate(BRepPrimAPI_MakeBox(dx, dy, dz).Shape(), deflection);
    });
}

Mesh MeshCylinder(double radius, double height, double deflection)
{
    return Kept(Key("cylinder", {radius, height, deflection}), [=] {
        return Tessellate(BRepPrimAPI_MakeCylinder(radius, height).Shape(), deflection);
    });
}

Mesh MeshTorus(double major, double minor, double deflection)
{
    return Kept(Key("torus", {major, minor, deflection}), [=] {
        return Tessellate(BRepPrimAPI_MakeTorus(major, minor).Shape(), deflection);
    });
}

Mesh MeshHousing(double dx, double dy, double dz, double wall, double deflection)
{
    return Kept(Key("housing", {dx, dy, dz, wall, deflection}), [=] {
        const TopoDS_Shape outer = BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
        // The cavity starts one wall above the floor and reaches 1 mm past the top, so the two
        // boxes share no top plane. A 50 x 40 x 30 box with 2 mm walls gets a cavity 46 x 36 x 28.
        const TopoDS_Shape inner =
            BRepPrimAPI_MakeBox(gp_Pnt(wall, wall, wall), gp_Pnt(dx - wall, dy - wall, dz + 1)).Shape();
        BRepAlgoAPI_Cut cut(outer, inner);
        return Tessellate(cut.Shape(), deflection);
    });
}

Mesh MeshNestedTubes(double deflection)
{
    return Kept(Key("nested tubes", {deflection}), [=] {
        BRepAlgoAPI_Cut outer(BRepPrimAPI_MakeCylinder(20, 10).Shape(), BRepPrimAPI_MakeCylinder(15, 10).Shape());
        BRepAlgoAPI_Cut inner(BRepPrimAPI_MakeCylinder(10, 10).Shape(), BRepPrimAPI_MakeCylinder(5, 10).Shape());
        BRepAlgoAPI_Fuse both(outer.Shape(), inner.Shape());
        return Tessellate(both.Shape(), deflection);
    });
}

ExactSection SectionOf(const Mesh& mesh, const double point[3], const double normal[3])
{
    ExactSection out;
    if (!mesh.shape)
        return out;
    const auto& shape = *static_cast<const TopoDS_Shape*>(mesh.shape.get());
    const gp_Pln plane(gp_Pnt(point[0], point[1], point[2]), gp_Dir(normal[0], normal[1], normal[2]));
    BRepAlgoAPI_Section section(shape, plane);
    section.Build();
    GProp_GProps lengths;
    BRepGProp::LinearProperties(section.Shape(), lengths);
    out.length = lengths.Mass();
    // The area needs a bounded face rather than an infinite plane. This one reaches 10000 mm from
    // point in both in-plane directions, so a part of the solid farther out would not be counted.
    const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(plane, -1e4, 1e4, -1e4, 1e4).Face();
    BRepAlgoAPI_Common common(shape, sheet);
    GProp_GProps areas;
    BRepGProp::SurfaceProperties(common.Shape(), areas);
    out.area = areas.Mass();
    return out;
}

Mesh MeshSampleBody(const std::string& path, double deflection)
{
    std::ifstream in(path, std::ios::binary);
    const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    if (file.is_discarded() || !file.contains("bodies") || file["bodies"].empty())
        return Mesh();
    std::istringstream brep(file["bodies"][0].value("brep", std::string()));
    TopoDS_Shape shape;
    BRep_Builder builder;
    BRepTools::Read(shape, brep, builder);
    if (shape.IsNull())
        return Mesh();
    // The host keeps its geometry in metres.
    gp_Trsf toMillimetres;
    // Scaling comes before meshing, so deflection counts in millimetres: a wall of 0.005 becomes
    // 5.
    toMillimetres.SetScaleFactor(1000);
    return Tessellate(BRepBuilderAPI_Transform(shape, toMillimetres, true).Shape(), deflection);
}

// Each of the two is made ready over the solid when first asked.
struct ExactSolid::Parts {
    TopoDS_Shape shape;
    BRepClass3d_SolidClassifier classifier;
    IntCurvesFace_ShapeIntersector intersector;
    bool classifierLoaded = false;
    bool intersectorLoaded = false;
};

ExactSolid::ExactSolid(const Mesh& mesh)
{
    if (!mesh.shape)
        return;
    m_parts = std::make_unique<Parts>();
    m_parts->shape = *static_cast<const TopoDS_Shape*>(mesh.shape.get());
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares it.
ExactSolid::~ExactSolid() = default;

// Loads the classifier on the first call although the method is const: the change is behind
// m_parts. Calls on one object must therefore not overlap between threads.
bool ExactSolid::Contains(const double point[3]) const
{
    if (!m_parts)
        return false;
    BRepClass3d_SolidClassifier& classifier = m_parts->classifier;
    if (!m_parts->classifierLoaded) {
        classifier.Load(m_parts->shape);
        m_parts->classifierLoaded = true;
    }
    classifier.Perform(gp_Pnt(point[0], point[1], point[2]), 1e-6);
    return classifier.State() == TopAbs_IN || classifier.State() == TopAbs_ON;
}

double ExactSolid::RayDistance(const double origin[3], const double direction[3], double minimum) const
{
    if (!m_parts)
        return -1;
    IntCurvesFace_ShapeIntersector& intersector = m_parts->intersector;
    if (!m_parts->intersectorLoaded) {
        intersector.Load(m_parts->shape, 1e-7);
        m_parts->intersectorLoaded = true;
    }
    // gp_Dir scales the direction to unit length, so a parameter on the line is a distance from
    // origin.
    const gp_Lin line(gp_Pnt(origin[0], origin[1], origin[2]), gp_Dir(direction[0], direction[1], direction[2]));
    // minimum leaves out the surface the ray starts on: from the bottom of a plate 5 thick,
    // looking up with minimum 0.001, the hit at 0 is dropped and the result is 5.
    intersector.Perform(line, minimum, 1e9);
    if (!intersector.IsDone() || intersector.NbPnt() == 0)
        return -1;
    double best = 1e300;
    for (int i = 1; i <= intersector.NbPnt(); ++i)
        best = std::min(best, intersector.WParameter(i));
    return best;
}

Mesh ReadStlMesh(const std::string& path)
{
    return Kept("stl " + path, [&] { return ReadStlFile(path); });
}

// Lists the cases with a builder and its argument instead of finished meshes. make is a plain
// function pointer, so its lambda can capture nothing and gets the size as text, parsed when the
// mesh is built.
std::vector<BenchmarkMesh> BenchmarkMeshes()
{
    std::vector<BenchmarkMesh> out;
    // Deflection of the hollow sphere (outer 25, inner 22) and its facet count.
    const std::pair<const char*, long> spheres[] = {
        {"0.2", 2350}, {"0.02", 23742}, {"0.002", 236290}, {"0.00047", 1000000}};
    for (const auto& [deflection, facets] : spheres)
        out.push_back({std::string("sphere defl ") + deflection, facets,
                       [](const std::string& a) { return MeshHollowSphere(25, 22, std::stod(a)); }, deflection});
    // A slab has 2 * n * n top triangles plus 10 for the other five faces: n = 22 gives 978, n =
    // 707 gives 999708.
    for (int n : {22, 70, 223, 707})
        out.push_back({"slab " + std::to_string(n) + "x" + std::to_string(n), 2L * n * n + 10,
                       [](const std::string& a) { return MeshFineSlab(std::stoi(a), 3.0); }, std::to_string(n)});
    for (const std::string& path : StlModels()) {
        Mesh mesh = ReadStlMesh(path);
        out.push_back({path.substr(path.find_last_of('/') + 1), long(mesh.TriangleCount()),
                       [](const std::string& a) { return ReadStlMesh(a); }, path});
    }
    return out;
}

std::vector<std::string> StlModels()
{
    std::vector<std::string> out;
    const std::filesystem::path dir = "/usr/share/opencascade/data/stl";
    std::error_code ec;
    // With the error code a missing directory gives an empty range instead of an exception.
    // Directory order is unspecified, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".stl")
            out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

void BuildFaceByFace(qmtklLibBody& body, const Mesh& mesh, bool inward)
{
    int faceId = 1, facetId = 0;
    // Row 1 swaps the last two corners, which flips the normal: with inward, triangle 4, 7, 9 goes
    // in as 4, 9, 7.
    const size_t order[2][3] = {{0, 1, 2}, {0, 2, 1}};
    for (const MeshFace& mf : mesh.faces) {
        qmtklLibFace* face = body.AddFace(faceId++, nullptr);
        for (const auto& t : mf.triangles) {
            qmtklLibVertex* v[3];
            for (int k = 0; k < 3; ++k) {
                const Point& p = mf.nodes[size_t(t[order[inward][k]])];
                v[k] = face->AddVertex(p[0], p[1], p[2], nullptr);
            }
            // facetId advances even when AddFacet returns null, so an id stays the triangle's
            // position counted over the whole mesh: if the first face has 12 triangles, the second
            // starts at id 12.
            if (qmtklLibFacet* f = face->AddFacet(v[0], v[1], v[2], facetId++, nullptr))
                f->ComputeNormal();
        }
    }
    body.BuildTopology();
}

void BuildMerged(qmtklLibBody& body, const Mesh& mesh, bool inward)
{
    int faceId = 1, facetId = 0;
    for (const MeshFace& mf : mesh.faces) {
        qmtklLibFace* face = body.AddFace(faceId++, nullptr);
        // Maps this face's node numbers to body vertices. It starts fresh for each face because
        // triangle indices count from 0 within their own face.
        std::vector<qmtklLibVertex*> nodes;
        nodes.reserve(mf.nodes.size());
        for (const Point& p : mf.nodes)
            nodes.push_back(body.AddVertex(p[0], p[1], p[2], nullptr));
        for (const auto& t : mf.triangles)
            if (qmtklLibFacet* f = face->AddFacet(nodes[size_t(t[0])], nodes[size_t(t[inward ? 2 : 1])],
                                                  nodes[size_t(t[inward ? 1 : 2])], facetId++, nullptr))
                f->ComputeNormal();
    }
    body.BuildTopology();
}

} // namespace halvory::test
